#include "game/camera/tUseUnitCamera.hpp"

#include "game/camera/tTiltShiftCamera.hpp"

#include "engine/base/devvars/tDevVar.hpp"

namespace Gav
{
namespace
{
const Ekr::f32 cUseUnitDofDefault[4] = {30.0f, 30.0f, 30.0f, 1400.0f};
const Ekr::f32 cUseUnitDofMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const Ekr::f32 cUseUnitDofMax[4] = {100000.0f, 100000.0f, 100000.0f, 100000.0f};
Ekr::tDevVarVec4 gUseUnitDof("Renderer_PostEffects_UseUnitCam_DOF", cUseUnitDofDefault, cUseUnitDofMin,
                             cUseUnitDofMax, 3);
} // namespace

Ekr::u32 tUseUnitCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tUseUnitCamera::tUseUnitCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player)
    : tCameraController(viewport), mPlayer(player)
{
}

Ekr::tCameraController* tUseUnitCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}

void tUseUnitCamera::fOnTick(Ekr::f32 dt)
{
    Ekr::Gfx::tViewport* const viewport = fViewport();
    const bool still = mShakeOffset.x == 0.0f && mShakeOffset.y == 0.0f && mShakeOffset.z == 0.0f;
    if (!fIsActive() || viewport == nullptr || dt <= 0.0f || (fShakeCount() == 0 && still))
    {
        return;
    }
    Ekr::Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    camera.fTranslate(Ekr::Math::tVec3f(0.0f) - mShakeOffset);
    const Ekr::Math::tVec3f rest = camera.fEye();
    fUpdateShakes(dt, camera);
    mShakeOffset = camera.fEye() - rest;
    viewport->fSetCamera(camera);
}

void tUseUnitCamera::fDepthOfField(Ekr::f32 (&out)[4]) const
{
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        out[i] = gUseUnitDof.mValue[i];
    }
}

Ekr::u32 tRTSCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tRTSCamera::tRTSCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, bool tiltShift)
    : tUseUnitCamera(viewport, player), mTiltShift(tiltShift)
{
}

Ekr::tCameraController* tRTSCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tRTSCamera::fDepthOfField(Ekr::f32 (&out)[4]) const
{
    if (!mTiltShift)
    {
        tUseUnitCamera::fDepthOfField(out);
        return;
    }
    const tTiltShiftDepthOfField& dof = tTiltShiftCamera::fDepthOfField();
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        out[i] = dof.mValues[i];
    }
}

} // namespace Gav
