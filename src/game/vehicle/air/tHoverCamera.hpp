#pragma once

// The camera of a player who flies a helicopter: the helicopter's default view in the frame of
// its camera state (the aim at the body's position), followed at the row's camera response per
// 1/30 s.

#include "game/vehicle/tSmoothedUnitCamera.hpp"

namespace Gav
{
class tHoverLogic;

class tHoverCamera : public tSmoothedUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // The helicopter is held while the camera lives.
    tHoverCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tHoverLogic* helicopter);
    ~tHoverCamera() override;
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;

protected:
    Ekr::Gfx::tTripod fSteady(Ekr::f32 dt) override;
    Ekr::f32 fFollowRate() const override;

private:
    Ekr::tRefCounterPtr<tHoverLogic> mHelicopter;
};
} // namespace Gav
