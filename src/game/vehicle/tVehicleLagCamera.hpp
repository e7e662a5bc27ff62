#pragma once

// The camera of a player who drives a wheeled vehicle: the vehicle's default view in the frame
// of the seat's aim, followed at the row's lag rate per 1/30 s. A boost widens the view: a spring
// towards the boost's fraction carries the field of view from its base towards
// Gameplay_Vehicle_LagCamera_BoostZoom while Gameplay_Vehicle_LagCamera_EnableDynamics is on.
// The camera keeps the smoothed eye's velocity.

#include "game/vehicle/tSmoothedUnitCamera.hpp"

namespace Gav
{
class tWheeledVehicleLogic;

class tVehicleLagCamera : public tSmoothedUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    tVehicleLagCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tWheeledVehicleLogic* vehicle,
                      Ekr::u32 seat);
    ~tVehicleLagCamera() override;
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;

    // How much the camera leans into a turn: 1 - (|angular velocity| - WSubtract) / WScale within
    // 0..1 (1 below 1 radian/s, 0 from 3 with the defaults), 0 while the vehicle moves more than a
    // little backwards (its flattened velocity's direction against the forward axis below -0.25).
    static Ekr::f32 fTurnFactor(const Ekr::Math::tVec3f& angularVelocity, const Ekr::Math::tVec3f& velocity,
                                const Ekr::Math::tVec3f& forward) noexcept;

    // The lag spring follows the row's factor times the turn factor (a quarter of it without
    // throttle); nothing places the camera by it.
    tCameraSpring mLag;
    tCameraSpring mSpare{0.0f, 0.0f, 7.5f, 6.0f};
    tCameraSpring mBoost;
    tCameraSpring mSpare2;
    // The vehicle's lag distance value, Gameplay_Vehicle_LagCamera_DistLerp each tick.
    Ekr::f32 mDistanceValue = 0.0f;
    Ekr::f32 mBaseFov = 1.5707964f;
    Ekr::Math::tVec3f mEyeVelocity{0.0f, 0.0f, 0.0f};

protected:
    Ekr::Gfx::tTripod fSteady(Ekr::f32 dt) override;
    Ekr::f32 fFollowRate() const override;
    void fOnFollowed(const Ekr::Math::tVec3f& eyeBefore, bool first, Ekr::f32 dt) override;

private:
    Ekr::tRefCounterPtr<tWheeledVehicleLogic> mVehicle;
    Ekr::u32 mSeat;
};
} // namespace Gav
