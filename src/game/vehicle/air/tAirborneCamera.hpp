#pragma once

// The camera of a player who flies an aircraft: the aircraft's default view in a frame along
// its nose with the roll taken out (up as near world up as the nose allows), followed at 0.3
// per 1/30 s.

#include "game/vehicle/tSmoothedUnitCamera.hpp"

namespace Gav
{
class tAirborneLogic;

class tAirborneCamera : public tSmoothedUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // The aircraft is held while the camera lives.
    tAirborneCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tAirborneLogic* aircraft);
    ~tAirborneCamera() override;
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;

    // The frame along the nose without its roll, at the aircraft's position.
    static Ekr::Math::tMat3f fLevelFrame(const Ekr::Math::tMat3f& aircraft) noexcept;

protected:
    Ekr::Gfx::tTripod fSteady(Ekr::f32 dt) override;
    Ekr::f32 fFollowRate() const override { return 0.3f; }

private:
    Ekr::tRefCounterPtr<tAirborneLogic> mAircraft;
};
} // namespace Gav
