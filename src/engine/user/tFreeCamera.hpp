#pragma once

// A fly-through camera controller for one user. On activation it takes over the viewport's
// current camera, so that the flight starts where the previous camera was; every tick it
// writes its own camera into the viewport. Steering by the user's gamepad is not here yet.

#include "engine/scene/render/tCamera.hpp"
#include "engine/user/tCameraController.hpp"

namespace Ekr
{
class tFreeCamera : public tCameraController
{
public:
    static u32 fClassId() noexcept;

    // Drives the user's viewport and follows the user.
    explicit tFreeCamera(tUser& user);

    tCameraController* fQueryDerived(u32 classId) noexcept override;
    void fSetActive(bool active) override;
    void fOnTick(f32 dt) override;

    const Gfx::tCamera& fCamera() const noexcept { return mCamera; }

private:
    Gfx::tCamera mCamera;
};
} // namespace Ekr
