/*
 * Turns the placement a derived camera asks for into one that follows it smoothly. An active tick
 * enters the base's placement step, and fUpdateTripod gets the target from fSteady, blends
 * mSmoothed towards it and reports to fOnFollowed.
 */
#include "game/vehicle/tSmoothedUnitCamera.hpp"

#include "game/player/view/tPlayerCameraServices.hpp"
#include "game/unit/tUnitCameraServices.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <algorithm>

namespace Gav
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
constexpr f32 cTick = 1.0f / 30.0f;

// The services the base asks while it is built (the player's user) and while it follows the
// unit, installed unless others are.
Ekr::Gfx::tViewport* fWithServices(Ekr::Gfx::tViewport* viewport) noexcept
{
    fInstallUnitCameraServices();
    tCameraServices::fInstallIfNone(tPlayerCameraServices::fInstance());
    return viewport;
}
} // namespace

Ekr::u32 tSmoothedUnitCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

// The viewport passes through fWithServices because arguments are evaluated before the base
// constructor runs; a call in the body would come too late.
tSmoothedUnitCamera::tSmoothedUnitCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tUnitLogic* unit)
    : tUseUnitCamera(fWithServices(viewport), player, unit)
{
}

Ekr::tCameraController* tSmoothedUnitCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tSmoothedUnitCamera::fSetActive(bool active)
{
    // Activating a camera that is already active does not restart the following.
    if (active && !fIsActive())
    {
        mFirstFrame = true;
    }
    tUseUnitCamera::fSetActive(active);
}

void tSmoothedUnitCamera::fSmooth(tTripod& smoothed, bool& first, const tTripod& target, f32 dt, f32 rate) noexcept
{
    // Written as a negated comparison so that a NaN rate also follows at once.
    if (first || !(rate > 0.0f))
    {
        smoothed = target;
        first = false;
        return;
    }
    // At a rate of 0.2, a step of 1/30 s blends by 0.2 and one of 1/15 s by 0.4; from 1/6 s on the
    // cap of 1 holds.
    smoothed = tTripod::fBlendAroundEye(smoothed, target, std::min(dt / cTick * rate, 1.0f));
}

void tSmoothedUnitCamera::fOnTick(f32 dt)
{
    if (fIsActive() && dt > 0.0f)
    {
        fTickPlacement(dt);
    }
}

tTripod tSmoothedUnitCamera::fUpdateTripod(f32 dt, const tTripod&)
{
    const tTripod target = fSteady(dt);
    // Both are saved first, since fSmooth overwrites mSmoothed and clears mFirstFrame.
    const tVec3f before = mSmoothed.mEye;
    const bool first = mFirstFrame;
    fSmooth(mSmoothed, mFirstFrame, target, dt, fFollowRate());
    fOnFollowed(before, first, dt);
    return mSmoothed;
}

} // namespace Gav
