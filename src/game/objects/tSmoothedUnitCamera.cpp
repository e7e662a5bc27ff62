/*
 * Smooths a unit camera: fOnTick takes the target from fSteady, moves mSmoothed toward it, lets
 * fOnFollowed react, then writes a shaken copy to the viewport.
 */
#include "game/objects/tSmoothedUnitCamera.hpp"

#include "game/unit/tUnitLogic.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
constexpr f32 cTick = 1.0f / 30.0f;
} // namespace

Ekr::u32 tSmoothedUnitCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tSmoothedUnitCamera::tSmoothedUnitCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player)
    : tUseUnitCamera(viewport, player)
{
}

Ekr::tCameraController* tSmoothedUnitCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tSmoothedUnitCamera::fSetActive(bool active)
{
    if (active && !fIsActive())
    {
        mFirstFrame = true;
    }
    tUseUnitCamera::fSetActive(active);
}

tTripod tSmoothedUnitCamera::fDefaultTripod(const tUnitLogic* unit, const tMat3f& frame, f32 distanceOffset)
{
    tVec3f look(0.0f, 0.0f, 1.0f);
    tVec3f eye(0.0f, 0.0f, 0.0f);
    f32 distance = 1.0f;
    if (unit != nullptr)
    {
        unit->fCameraViewLocal(look, eye);
        // The distance along the look direction to the point level with the unit's origin, at
        // least 0.1 so that eye and target never coincide. Look (0, 0, 1) and eye (0, 2, -5) give
        // 5.
        distance = std::max(std::fabs(look.fDot(eye)), 0.1f);
    }
    tVec3f dir = frame.fXformVector(look);
    const f32 length = dir.fLength();
    dir = length > 1e-6f ? dir / length : tVec3f(0.0f, 0.0f, 1.0f);
    const tVec3f pivot = frame.fXformPoint(eye);
    // The offset moves only the eye; the look-at point is measured from the pivot.
    return tTripod{pivot + dir * distanceOffset, pivot + dir * distance, tVec3f(0.0f, 1.0f, 0.0f)};
}

void tSmoothedUnitCamera::fSmooth(tTripod& smoothed, bool& first, const tTripod& target, f32 dt, f32 rate) noexcept
{
    if (first || !(rate > 0.0f))
    {
        smoothed = target;
        first = false;
        return;
    }
    // The rate is the share covered per 1/30 s: a rate of 0.2 at 1/60 s blends 0.1. The cap stops
    // a long step from overshooting.
    smoothed = tTripod::fBlendAroundEye(smoothed, target, std::min(dt / cTick * rate, 1.0f));
}

void tSmoothedUnitCamera::fOnTick(f32 dt)
{
    Ekr::Gfx::tViewport* viewport = fViewport();
    if (!fIsActive() || viewport == nullptr || !(dt > 0.0f))
    {
        return;
    }
    const tTripod target = fSteady(dt);
    // Saved now because fSmooth overwrites the eye and clears the first-frame flag.
    const tVec3f before = mSmoothed.mEye;
    const bool first = mFirstFrame;
    fSmooth(mSmoothed, mFirstFrame, target, dt, fFollowRate());
    fOnFollowed(before, first, dt);
    Ekr::Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    Ekr::Gfx::tLens lens = camera.fLens();
    lens.fSetPerspectiveAngle(mFov);
    camera.fSetTripodAndLens(mSmoothed, lens);
    // Shakes work on the copy, so they do not build up in mSmoothed.
    fUpdateShakes(dt, camera);
    viewport->fSetCamera(camera);
}
} // namespace Gav
