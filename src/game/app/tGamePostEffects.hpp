#pragma once

// The game's post effects and screen overlays, made for the application's screen at start-up and
// ticked every frame with the scene graph's pause. The effects themselves come with the
// renderer's passes; until then it keeps what it is given.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Gav
{
class tGamePostEffects : public Ekr::tRefCounter
{
public:
    void fSetShadowSettings(Ekr::s32 quality, Ekr::u32 shadowsOn) noexcept
    {
        mShadowQuality = quality;
        mShadowsOn = shadowsOn;
    }
    void fSetFrontEnd(bool frontEnd) noexcept { mFrontEnd = frontEnd ? 1 : 0; }
    void fTick(Ekr::f32, Ekr::u16 pauseMask) noexcept
    {
        ++mTicks;
        mLastPauseMask = pauseMask;
    }

    Ekr::s32 mShadowQuality = 0;
    Ekr::u32 mShadowsOn = 0;
    Ekr::u32 mFrontEnd = 0;
    Ekr::u32 mTicks = 0;
    Ekr::u16 mLastPauseMask = 0;
};
using tGamePostEffectsPtr = Ekr::tRefCounterPtr<tGamePostEffects>;
} // namespace Gav
