/*
 * Draws a viewport's camera towards a camera entity found by name. Each tick blends from the
 * camera the viewport holds at that moment, so changes made by others in between become part of
 * the approach.
 */
#include "engine/camera/tCameraEntityController.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/files/tCameraEntity.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
tDevVarFloat gBlendRateStart("CameraEntityController_BlendRateStart", 0.15f, 0.0f, 1.0f, 2);
tDevVarFloat gBlendRateGain("CameraEntityController_BlendRateGain", 0.5f, 0.0f, 1.0f, 2);
} // namespace

tCameraEntityController::tCameraEntityController(Gfx::tViewport* viewport, tCameraEntity& camera)
    : tCameraController(viewport), mProgress(gBlendRateStart.mValue), mLink(&camera)
{
}

tRefCounterPtr<tCameraEntityController>
tCameraEntityController::fCreateFor(Gfx::tViewport* viewport, tEntity& root, const tStringPtr& name)
{
    tCameraEntity* const camera = fFindCameraEntity(root, name, false);
    return camera != nullptr
               ? tRefCounterPtr<tCameraEntityController>(new tCameraEntityController(viewport, *camera))
               : tRefCounterPtr<tCameraEntityController>();
}

tCameraEntity* tCameraEntityController::fFindCameraEntity(tEntity& root, const tStringPtr& name,
                                                          bool noRecursion)
{
    // All direct children are tested before any is searched deeper, so a match here wins over one
    // below an earlier child. An entity of that name that is no camera is passed over.
    for (u32 i = 0; i < root.fChildCount(); ++i)
    {
        tEntity* const child = root.fChild(i);
        if (tCameraEntity* camera = fLogicCast<tCameraEntity>(child);
            camera != nullptr && child->fGetNameStr() == name)
        {
            return camera;
        }
    }
    if (noRecursion)
    {
        return nullptr;
    }
    for (u32 i = 0; i < root.fChildCount(); ++i)
    {
        if (tCameraEntity* camera = fFindCameraEntity(*root.fChild(i), name, false))
        {
            return camera;
        }
    }
    return nullptr;
}

u32 tCameraEntityController::fClassId() noexcept
{
    static const u32 id = fNewClassId();
    return id;
}

tCameraController* tCameraEntityController::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}

bool tCameraEntityController::fIsOverlay()
{
    return mLink.fIsNull();
}

void tCameraEntityController::fSetActive(bool active)
{
    // Only a change from active to inactive cuts the link; a call with false before the first
    // activation keeps the entity.
    if (fIsActive() && !active)
    {
        mLink.fUnlink();
    }
    tCameraController::fSetActive(active);
}

void tCameraEntityController::fOnTick(f32 dt)
{
    tCameraEntity* const camera = fLogicCast<tCameraEntity>(mLink.fGet());
    Gfx::tViewport* const viewport = fViewport();
    // The stack ticks inactive controllers too, so activity is tested here. Once the entity is
    // gone the viewport keeps its last camera.
    if (!fIsActive() || camera == nullptr || viewport == nullptr)
    {
        return;
    }
    // The gain below is added without a limit; unclamped, a progress above 1 would carry the
    // camera past the entity. With a start of 0.15, a gain of 0.5 and ticks of 0.1 s, it runs
    // 0.15, 0.20, 0.25 and reaches 1 after 1.7 s.
    mProgress = std::min(std::max(mProgress, 0.0f), 1.0f);
    const Gfx::tCamera& current = viewport->fCamera();
    Gfx::tLens lens = current.fLens();
    lens.fSetPerspectiveAngle(lens.mFieldOfView + (camera->fFieldOfView() - lens.mFieldOfView) * mProgress);
    const Gfx::tTripod target = Gfx::tTripod::fFromMatrix(camera->fGetMatrix());
    const Gfx::tTripod tripod = Gfx::tTripod::fBlendLinear(current.fTripod(), target, mProgress);
    viewport->fSetCamera(Gfx::tCamera(lens, tripod));
    mProgress += gBlendRateGain.mValue * dt;
}
} // namespace Ekr
