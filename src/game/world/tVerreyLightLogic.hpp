#pragma once

// The signal flare a spawn generator fires as it releases a wave (script class
// "VerreyLightLogic"). The launch spawns the flare's scene under the level, sends it up with a
// random horizontal drift drawn from the objective generator (so every peer launches the same
// flare), and flies it under its own gravity until it has sunk 5 units below its launch height.
// A gravity of 0 or above never brings a flare down: such a launch is refused.

#include "engine/audio/tAudioSource.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tVerreyLightLogic : public tDerivedLogic<tVerreyLightLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::u32 cLaunchSound = 0x935fbc8du;
    // How far below its launch height a flare goes out.
    static constexpr Ekr::f32 cSinkDepth = 5.0f;

    tVerreyLightLogic();
    ~tVerreyLightLogic() override;

    // The flare launched from the point, or null when its scene does not spawn or the gravity
    // would not bring it down.
    static tVerreyLightLogic* fLaunch(const Ekr::Math::tVec3f& point);
    static const Ekr::tFilePathPtr& fScenePath();

    // Joins its lists, then its sound source starts the flare's sound.
    void fOnSpawn() override;
    void fOnDelete() override;
    // Paused: out of the act and move lists; resumed: in both.
    void fOnPause(Ekr::u32 pauseMask) override;
    // Deletes the flare once it has sunk to its end height.
    void fActST(Ekr::f32 dt) override;
    // The ballistic step.
    void fMoveST(Ekr::f32 dt) override;

    const Ekr::Math::tVec3f& fPosition() const noexcept { return mPosition; }
    const Ekr::Math::tVec3f& fVelocity() const noexcept { return mVelocity; }
    const Ekr::Math::tVec3f& fAcceleration() const noexcept { return mAcceleration; }
    Ekr::f32 fEndHeight() const noexcept { return mEndHeight; }
    Ekr::tAudioSource* fSound() const noexcept { return mSound.fGetRawPtr(); }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mAcceleration{0.0f, -9.8f, 0.0f};
    Ekr::f32 mEndHeight = 0.0f;
    Ekr::tAudioSourcePtr mSound;
};
} // namespace Gav
