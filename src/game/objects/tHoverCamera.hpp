#pragma once

// The camera of a player who flies a helicopter: the helicopter's default view in the frame of
// its camera state (the aim at the body's position), followed at the row's camera response per
// 1/30 s; the first frame takes the placement as it is.

#include "game/camera/tUseUnitCamera.hpp"

#include "engine/scene/render/tCamera.hpp"

namespace Gav
{
class tHoverLogic;

class tHoverCamera : public tUseUnitCamera
{
public:
    static Ekr::u32 fClassId() noexcept;

    // The helicopter is held while the camera lives.
    tHoverCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, tHoverLogic* helicopter);
    ~tHoverCamera() override;
    Ekr::tCameraController* fQueryDerived(Ekr::u32 classId) noexcept override;
    void fOnTick(Ekr::f32 dt) override;
    void fSetActive(bool active) override;

    Ekr::f32 mFov = 1.5707964f;
    bool mFirstFrame = true;
    Ekr::Gfx::tTripod mSmoothed;

private:
    Ekr::tRefCounterPtr<tHoverLogic> mHelicopter;
};
} // namespace Gav
