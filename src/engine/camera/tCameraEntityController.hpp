#pragma once

// Moves a viewport's camera onto a camera entity of a level: each frame the camera's pose and
// lens angle go a growing fraction of the way towards the entity's. Each frame starts from the
// camera it produced the frame before, so the approach is geometric at first and reaches the
// entity once the fraction reaches 1. The link to the entity is weak: once the entity is deleted
// the controller does nothing more and reports itself finished.

#include "engine/user/tCameraController.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Ekr
{
class tCameraEntity;
class tEntity;
class tStringPtr;

class tCameraEntityController : public tCameraController
{
public:
    // The blend's progress starts at CameraEntityController_BlendRateStart.
    tCameraEntityController(Gfx::tViewport* viewport, tCameraEntity& camera);

    // A controller for the camera entity of that name below the root (searched at every depth),
    // null when there is none.
    static tRefCounterPtr<tCameraEntityController> fCreateFor(Gfx::tViewport* viewport, tEntity& root,
                                                              const tStringPtr& name);
    // The first direct child of the root that is a camera entity of that name; failing that, and
    // unless told not to, the same search depth-first in each child in order.
    static tCameraEntity* fFindCameraEntity(tEntity& root, const tStringPtr& name, bool noRecursion);

    static u32 fClassId() noexcept;
    tCameraController* fQueryDerived(u32 classId) noexcept override;
    // True once the camera entity is gone, or the link was let go.
    bool fIsOverlay() override;
    // While active and linked: the camera blended towards the entity by the progress, which then
    // grows by CameraEntityController_BlendRateGain per second.
    void fOnTick(f32 dt) override;
    // Deactivation lets the entity go.
    void fSetActive(bool active) override;

    f32 fProgress() const noexcept { return mProgress; }

private:
    f32 mProgress;
    tEntityWeakPtr mLink;
};
} // namespace Ekr
