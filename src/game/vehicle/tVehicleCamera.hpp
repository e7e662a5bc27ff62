#pragma once

// The camera of a player who drives or mans a tracked vehicle: it stands at the vehicle's
// default view in the frame of the seat's aim, drops back as the vehicle speeds up (a spring
// towards minus the row's lag factor times the speed fraction, while
// Gameplay_Vehicle_Camera_EnableDynamics is on) and follows that placement at the row's lag rate
// per 1/30 s. The other ground vehicles use the lag camera (tVehicleLagCamera).

#include "game/vehicle/tSmoothedUnitCamera.hpp"

namespace Gav
{
class tWheeledVehicleLogic;

class tVehicleCamera : public tSmoothedUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // The vehicle is held while the camera lives; the seat picks its camera state.
    tVehicleCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tWheeledVehicleLogic* vehicle, Ekr::u32 seat);
    ~tVehicleCamera() override;
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;

    // The seat's frame: its camera state's look at the state's position.
    static Ekr::Math::tMat3f fSeatFrame(const tWheeledVehicleLogic& vehicle, Ekr::u32 seat);

    tCameraSpring mDistance;
    // Kept beside the distance spring; nothing moves it.
    tCameraSpring mSpare{0.0f, 0.0f, 7.5f, 6.0f};

protected:
    Ekr::Gfx::tTripod fSteady(Ekr::f32 dt) override;
    Ekr::f32 fFollowRate() const override;

private:
    Ekr::tRefCounterPtr<tWheeledVehicleLogic> mVehicle;
    Ekr::u32 mSeat;
};
} // namespace Gav
