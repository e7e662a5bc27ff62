#pragma once

// A level marker that fires after a delay (script class "TimedSpawnLogic"): it spawns its scene
// file as a child and plays its effect on itself, then waits its repeat time and fires again,
// or, without a repeat time above 0, deletes itself. The first delay is the entity's name read
// as a number (0 to 50000 s; a name that is no number fires at the next frame), else 0.1 s.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <functional>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tTimedSpawnLogic : public tDerivedLogic<tTimedSpawnLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::f32 cMaxDelay = 50000.0f;

    void fOnSpawn() override;
    // Paused: out of the think list; resumed: in it.
    void fOnPause(Ekr::u32 pauseMask) override;
    void fThinkST(Ekr::f32 dt) override;

    // The first delay a marker's name gives.
    static Ekr::f32 fDelayFromName(const char* name) noexcept;
    // The effects the markers of the levels play, each handed to `preload` in a fixed order.
    static void fPreloadEffects(const std::function<void(const Ekr::tStringPtr& effect)>& preload);

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    bool fIsDone() const noexcept { return mDone != 0; }

    Ekr::u32 mDone = 0;
    Ekr::f32 mTime = 0.1f;
    Ekr::f32 mRepeatTime = -1.0f;
    Ekr::tFilePathPtr mFilePath;
    Ekr::tStringPtr mEffectId;

private:
    void fFire();
};
} // namespace Gav
