#pragma once

// The camera of a player who drives or mans a ground vehicle: it stands at the vehicle's
// default view (the unit's camera values) in the frame of the seat's aim, drops back as the
// vehicle speeds up (a spring towards the row's lag factor times the speed fraction, while
// Gameplay_Vehicle_Camera_EnableDynamics is on) and follows that placement at the row's lag rate
// per 1/30 s. The first frame takes the placement as it is; later frames lag behind it. Tracked
// vehicles use it; the others use the lag camera (tVehicleLagCamera), which shares its pieces.

#include "game/camera/tUseUnitCamera.hpp"

#include "engine/scene/render/tCamera.hpp"

namespace Gav
{
class tUnitLogic;
class tWheeledVehicleLogic;

// A damped spring integrated once per tick with the frame time: the velocity moves by
// ((target - value) x stiffness - velocity x damping) x dt, then the value by velocity x dt.
struct tCameraSpring
{
    Ekr::f32 mValue = 0.0f;
    Ekr::f32 mVelocity = 0.0f;
    Ekr::f32 mStiffness = 10.0f;
    Ekr::f32 mDamping = 5.0f;
    void fStep(Ekr::f32 target, Ekr::f32 dt) noexcept
    {
        mVelocity += ((target - mValue) * mStiffness - mVelocity * mDamping) * dt;
        mValue += mVelocity * dt;
    }
    void fReset() noexcept { mValue = mVelocity = 0.0f; }
};

class tVehicleCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // The vehicle is held while the camera lives; the seat picks its camera state.
    tVehicleCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tWheeledVehicleLogic* vehicle, Ekr::u32 seat);
    ~tVehicleCamera() override;
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    // While active: the steady placement, smoothed, with the shakes folded in, becomes the
    // viewport's camera. A frame of no time changes nothing.
    void fOnTick(Ekr::f32 dt) override;
    void fSetActive(bool active) override;

    // The placement this frame wants, before smoothing.
    Ekr::Gfx::tTripod fSteadyTripod(Ekr::f32 dt);

    // The default placement of the unit's view in a frame: with dir the view's direction turned
    // into the frame and pivot its eye placed by the frame, the eye is pivot + dir x offset and
    // the look-at pivot + dir x max(|direction . eye|, 0.1) (1 without a unit); up is world up.
    static Ekr::Gfx::tTripod fDefaultTripod(const tUnitLogic* unit, const Ekr::Math::tMat3f& frame,
                                            Ekr::f32 distanceOffset);
    // The seat's frame: its camera state's look at the state's position.
    static Ekr::Math::tMat3f fSeatFrame(const tWheeledVehicleLogic& vehicle, Ekr::u32 seat);
    // One smoothing step: the first takes the target, later ones blend the eye and the view
    // direction towards it by (dt / (1/30)) x rate, at most all the way. A rate that is not
    // above 0 follows at once.
    static void fSmooth(Ekr::Gfx::tTripod& smoothed, bool& first, const Ekr::Gfx::tTripod& target, Ekr::f32 dt,
                        Ekr::f32 rate) noexcept;
    // Writes the tripod and the field of view (radians) into the controller's viewport camera,
    // with its shakes.
    static void fWriteView(Ekr::tCameraController& controller, const Ekr::Gfx::tTripod& tripod, Ekr::f32 fov,
                           Ekr::f32 dt);

    tCameraSpring mDistance;
    // Kept beside the distance spring; nothing moves it.
    tCameraSpring mSpare{0.0f, 0.0f, 7.5f, 6.0f};
    Ekr::f32 mDistanceOffset = 0.0f;
    Ekr::f32 mFov = 1.5707964f;
    bool mFirstFrame = true;
    Ekr::Gfx::tTripod mSmoothed;

private:
    Ekr::tRefCounterPtr<tWheeledVehicleLogic> mVehicle;
    Ekr::u32 mSeat;
};
} // namespace Gav
