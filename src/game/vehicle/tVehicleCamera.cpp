/*
 * Derives a seat camera's placement from the seat's camera state and a distance offset that a
 * spring drives with the vehicle's speed. The base asks for it through fSteady and follows it at
 * fFollowRate; both use the vehicle without a null check, so the camera needs one from
 * construction.
 */
#include "game/vehicle/tVehicleCamera.hpp"

#include "game/vehicle/tWheeledVehicleLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tMat3f;

namespace
{
Ekr::tDevVarBool gCameraDynamics("Gameplay_Vehicle_Camera_EnableDynamics", true);
} // namespace

u32 tVehicleCamera::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

tVehicleCamera::tVehicleCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tWheeledVehicleLogic* vehicle,
                               u32 seat)
    : tSmoothedUnitCamera(viewport, player, vehicle), mVehicle(vehicle), mSeat(seat)
{
}

tVehicleCamera::~tVehicleCamera() = default;

Ekr::tCameraController* tVehicleCamera::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tSmoothedUnitCamera::fQueryDerived(classId);
}

tMat3f tVehicleCamera::fSeatFrame(const tWheeledVehicleLogic& vehicle, u32 seat)
{
    const tUnitCameraState& state = vehicle.fCameraState(seat);
    tMat3f frame = state.mLookMatrix;
    frame.fSetTranslation(state.mPosition);
    return frame;
}

Ekr::Gfx::tTripod tVehicleCamera::fSteady(f32 dt)
{
    const Ekr::Physics::tVehicle& body = mVehicle->fDrivePhysics();
    const f32 top = body.fMaxSpeed();
    // A top speed of 0 counts as standing still, which avoids a division by zero.
    const f32 speed = top > 0.0f ? body.fForwardSpeed() / top : 0.0f;
    if (gCameraDynamics.mValue)
    {
        // With a factor of 2 at half the top speed, forwards or backwards, the spring heads for
        // -1.
        mDistance.fStep(-mVehicle->fLagCameraSpeedFactor() * std::fabs(speed), dt);
    }
    else
    {
        // Clearing the velocity too lets the spring start from rest when the dynamics are switched
        // on again.
        mDistance.fReset();
    }
    mDistanceOffset = mDistance.mValue;
    return fDefaultTripod(mVehicle.fGetRawPtr(), fSeatFrame(*mVehicle, mSeat), mDistanceOffset);
}

f32 tVehicleCamera::fFollowRate() const { return mVehicle->fLagCameraRate(); }

} // namespace Gav
