/*
 * Feeds the smoothed unit camera from the vehicle's motion. Each fSteady call steps the springs
 * from the body's spin, velocity and throttle and returns the unsmoothed placement in the seat's
 * frame. fFollowRate gives the rate for following it, and fOnFollowed takes the eye's velocity
 * from the smoothed result.
 */
#include "game/vehicle/tVehicleLagCamera.hpp"

#include "game/vehicle/tVehicleCamera.hpp"
#include "game/vehicle/tWheeledVehicleLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec3f;

namespace
{
Ekr::tDevVarBool gLagDynamics("Gameplay_Vehicle_LagCamera_EnableDynamics", true);
Ekr::tDevVarFloat gLagDistLerp("Gameplay_Vehicle_LagCamera_DistLerp", 0.0f);
Ekr::tDevVarFloat gLagWSubtract("Gameplay_Vehicle_LagCamera_WSubtract", 1.0f);
Ekr::tDevVarFloat gLagWScale("Gameplay_Vehicle_LagCamera_WScale", 2.0f);
Ekr::tDevVarFloat gLagVDamp("Gameplay_Vehicle_LagCamera_VDamp", 1.0f);
Ekr::tDevVarFloat gLagBoostZoom("Gameplay_Vehicle_LagCamera_BoostZoom", 2.4f);
} // namespace

u32 tVehicleLagCamera::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

tVehicleLagCamera::tVehicleLagCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player,
                                     tWheeledVehicleLogic* vehicle, u32 seat)
    : tSmoothedUnitCamera(viewport, player, vehicle), mVehicle(vehicle), mSeat(seat)
{
}

tVehicleLagCamera::~tVehicleLagCamera() = default;

Ekr::tCameraController* tVehicleLagCamera::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tSmoothedUnitCamera::fQueryDerived(classId);
}

f32 tVehicleLagCamera::fTurnFactor(const tVec3f& angularVelocity, const tVec3f& velocity,
                                   const tVec3f& forward) noexcept
{
    tVec3f flat(velocity.x, 0.0f, velocity.z);
    const f32 length = flat.fLength();
    // The length test keeps a standstill or a purely vertical motion from dividing by zero;
    // neither counts as reversing. A velocity of (1, 0, -0.3) against a nose along +z gives -0.287
    // and so returns 0.
    if (length > 1e-6f && (flat / length).fDot(forward) < -0.25f)
    {
        return 0.0f;
    }
    const f32 scale = gLagWScale.mValue;
    const f32 over = std::fabs(angularVelocity.fLength()) - gLagWSubtract.mValue;
    // At an angular speed of 2.5 the defaults give 1 - 1.5 / 2 = 0.25. A scale of zero or less
    // turns the ramp into a switch at the subtracted speed, which avoids the division.
    return scale > 0.0f ? std::clamp(1.0f - over / scale, 0.0f, 1.0f) : (over > 0.0f ? 0.0f : 1.0f);
}

Ekr::Gfx::tTripod tVehicleLagCamera::fSteady(f32 dt)
{
    const Ekr::Physics::tVehicle& body = mVehicle->fDrivePhysics();
    const f32 turn = fTurnFactor(body.mAngularVelocity, body.mVelocity, body.mTransform.fZAxis());
    const f32 lean = body.fDriveInput().mThrottle > 0.0f ? turn : turn * 0.25f;
    mLag.fStep(mVehicle->fLagCameraSpeedFactor() * lean, dt);
    // While this is off, neither the boost spring nor the field of view is touched, so both keep
    // their last values.
    if (gLagDynamics.mValue)
    {
        mBoost.fStep(mVehicle->fBoostFraction(), dt);
        // With the spring at 0.5 and the defaults, the view is 1.571 + (2.4 - 1.571) x 0.5 =
        // 1.985.
        mFov = mBaseFov + (gLagBoostZoom.mValue - mBaseFov) * mBoost.mValue;
    }
    mDistanceValue = gLagDistLerp.mValue;
    return fDefaultTripod(mVehicle.fGetRawPtr(), tVehicleCamera::fSeatFrame(*mVehicle, mSeat), 0.0f);
}

f32 tVehicleLagCamera::fFollowRate() const { return mVehicle->fLagCameraRate(); }

void tVehicleLagCamera::fOnFollowed(const tVec3f& eyeBefore, bool first, f32 dt)
{
    // The first frame takes its target outright, so the eye's jump there is not counted as
    // velocity.
    mEyeVelocity = first ? tVec3f(0.0f, 0.0f, 0.0f) : (mSmoothed.mEye - eyeBefore) / dt * gLagVDamp.mValue;
}

} // namespace Gav
