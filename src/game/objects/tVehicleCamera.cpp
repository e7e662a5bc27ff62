/*
 * Places the viewport's camera behind a vehicle on each active tick. The seat's aim and the unit's
 * view values give a target tripod, the kept tripod is blended towards it, and the result goes to
 * the viewport together with the shakes. Building the target also steps the distance spring, so
 * asking for it twice in a frame would advance the spring twice. The static helpers keep no state;
 * the caller passes in the smoothed tripod and the first-frame flag.
 */
#include "game/objects/tVehicleCamera.hpp"

#include "game/objects/tWheeledVehicleLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
Ekr::tDevVarBool gCameraDynamics("Gameplay_Vehicle_Camera_EnableDynamics", true);
constexpr f32 cTick = 1.0f / 30.0f;
} // namespace

u32 tVehicleCamera::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

tVehicleCamera::tVehicleCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tWheeledVehicleLogic* vehicle,
                               u32 seat)
    : tUseUnitCamera(viewport, player), mVehicle(vehicle), mSeat(seat)
{
}

tVehicleCamera::~tVehicleCamera() = default;

Ekr::tCameraController* tVehicleCamera::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tVehicleCamera::fSetActive(bool active)
{
    // Tested before the base call, so it sees the earlier state. Activating an already active
    // camera keeps its lag instead of jumping to the target.
    if (active && !fIsActive())
    {
        mFirstFrame = true;
    }
    tUseUnitCamera::fSetActive(active);
}

tTripod tVehicleCamera::fDefaultTripod(const tUnitLogic* unit, const tMat3f& frame, f32 distanceOffset)
{
    tVec3f look(0.0f, 0.0f, 1.0f);
    tVec3f eye(0.0f, 0.0f, 0.0f);
    f32 distance = 1.0f;
    if (unit != nullptr)
    {
        unit->fCameraViewLocal(look, eye);
        // An eye at (0, 2, -6) looking along (0, 0, 1) gives 6. The floor keeps the look-at point
        // off the eye.
        distance = std::max(std::fabs(look.fDot(eye)), 0.1f);
    }
    tVec3f dir = frame.fXformVector(look);
    const f32 length = dir.fLength();
    dir = length > 1e-6f ? dir / length : tVec3f(0.0f, 0.0f, 1.0f);
    const tVec3f pivot = frame.fXformPoint(eye);
    // The offset moves the eye alone: at distance 6 and offset -2 the eye stands 8 from the
    // look-at point.
    return tTripod{pivot + dir * distanceOffset, pivot + dir * distance, tVec3f(0.0f, 1.0f, 0.0f)};
}

tMat3f tVehicleCamera::fSeatFrame(const tWheeledVehicleLogic& vehicle, u32 seat)
{
    const tUnitCameraState& state = vehicle.fCameraState(seat);
    tMat3f frame = state.mLookMatrix;
    frame.fSetTranslation(state.mPosition);
    return frame;
}

void tVehicleCamera::fSmooth(tTripod& smoothed, bool& first, const tTripod& target, f32 dt, f32 rate) noexcept
{
    if (first || !(rate > 0.0f))
    {
        smoothed = target;
        first = false;
        return;
    }
    // A dt of 1/60 at rate 0.25 blends by 0.125. The cap stops a long frame from overshooting the
    // target.
    smoothed = tTripod::fBlendAroundEye(smoothed, target, std::min(dt / cTick * rate, 1.0f));
}

void tVehicleCamera::fWriteView(Ekr::tCameraController& controller, const tTripod& tripod, f32 fov, f32 dt)
{
    Ekr::Gfx::tViewport* viewport = controller.fViewport();
    Ekr::Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    Ekr::Gfx::tLens lens = camera.fLens();
    lens.fSetPerspectiveAngle(fov);
    camera.fSetTripodAndLens(tripod, lens);
    // Shakes go into the local camera and not into the tripod, so they never feed the next frame's
    // blend.
    controller.fUpdateShakes(dt, camera);
    viewport->fSetCamera(camera);
}

tTripod tVehicleCamera::fSteadyTripod(f32 dt)
{
    const Ekr::Physics::tVehicle& body = mVehicle->fDrivePhysics();
    const f32 top = body.fMaxSpeed();
    const f32 speed = top > 0.0f ? body.fForwardSpeed() / top : 0.0f;
    if (gCameraDynamics.mValue)
    {
        // The target is negative, which pulls the eye back against the view direction, in reverse
        // too because of the absolute value. A factor of 2 at half the top speed aims for -1.
        mDistance.fStep(-mVehicle->fLagCameraSpeedFactor() * std::fabs(speed), dt);
    }
    else
    {
        mDistance.fReset();
    }
    mDistanceOffset = mDistance.mValue;
    return fDefaultTripod(mVehicle.fGetRawPtr(), fSeatFrame(*mVehicle, mSeat), mDistanceOffset);
}

void tVehicleCamera::fOnTick(f32 dt)
{
    if (!fIsActive() || fViewport() == nullptr || !(dt > 0.0f))
    {
        return;
    }
    const tTripod target = fSteadyTripod(dt);
    fSmooth(mSmoothed, mFirstFrame, target, dt, mVehicle->fLagCameraRate());
    fWriteView(*this, mSmoothed, mFov, dt);
}
} // namespace Gav
