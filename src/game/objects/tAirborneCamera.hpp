#pragma once

// The camera of a player who flies an aircraft: the aircraft's default view in a frame along
// its nose with the roll taken out (up as near world up as the nose allows), followed at 0.3
// per 1/30 s; the first frame takes the placement as it is.

#include "game/camera/tUseUnitCamera.hpp"

#include "engine/scene/render/tCamera.hpp"

namespace Gav
{
class tAirborneLogic;

class tAirborneCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // The aircraft is held while the camera lives.
    tAirborneCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tAirborneLogic* aircraft);
    ~tAirborneCamera() override;
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fOnTick(Ekr::f32 dt) override;
    void fSetActive(bool active) override;

    // The frame along the nose without its roll, at the aircraft's position.
    static Ekr::Math::tMat3f fLevelFrame(const Ekr::Math::tMat3f& aircraft) noexcept;

    Ekr::f32 mFov = 1.5707964f;
    bool mFirstFrame = true;
    Ekr::Gfx::tTripod mSmoothed;

private:
    Ekr::tRefCounterPtr<tAirborneLogic> mAircraft;
};
} // namespace Gav
