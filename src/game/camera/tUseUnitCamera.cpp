#include "game/camera/tUseUnitCamera.hpp"

#include "game/camera/tCameraServices.hpp"
#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Gav
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
constexpr f32 cTick = 1.0f / 30.0f;
const tVec3f cWorldUp(0.0f, 1.0f, 0.0f);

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
    Ekr::u32 row = 0;
    if (tGamePostEffectManager* const effects = fPostEffectRow(row))
    {
        mDof = effects->fBase(row).mDof;
    }
}

tGamePostEffectManager* tUseUnitCamera::fPostEffectRow(Ekr::u32& row) const noexcept
{
    const Ekr::Gfx::tViewport* const viewport = fViewport();
    tGamePostEffectManager* const effects = tGamePostEffectManager::fInstance();
    if (viewport == nullptr || effects == nullptr || viewport->fIndex() < 0 ||
        static_cast<Ekr::u32>(viewport->fIndex()) >= effects->fRowCount())
    {
        return nullptr;
    }
    row = static_cast<Ekr::u32>(viewport->fIndex());
    return effects;
}

bool tUseUnitCamera::fMayTick()
{
    if (!fIsActive() || fViewport() == nullptr || fTickSuspended())
    {
        return false;
    }
    return mRunWhilePaused || !tCameraServices::fGet().fScenePaused();
}

void tUseUnitCamera::fWriteDepthOfField(f32 progress)
{
    f32 own[4];
    fDepthOfField(own);
    mDof = Ekr::Math::tVec4f(own[0], own[1], own[2], own[3]);
    Ekr::u32 row = 0;
    if (tGamePostEffectManager* const effects = fPostEffectRow(row))
    {
        effects->fSetDepthOfField(row, mStartDof + (mDof - mStartDof) * progress);
    }
}

Ekr::tCameraController* tUseUnitCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}

void tUseUnitCamera::fOnTick(Ekr::f32 dt)
{
    if (!fMayTick())
    {
        return;
    }
    fWriteDepthOfField(1.0f);
    Ekr::Gfx::tViewport* const viewport = fViewport();
    const bool still = mShakeOffset.x == 0.0f && mShakeOffset.y == 0.0f && mShakeOffset.z == 0.0f;
    if (dt <= 0.0f || (fShakeCount() == 0 && still))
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

void tUseUnitCamera::fSetActive(bool active)
{
    if (!active)
    {
        mBlendState = cIdle;
        mInputEnabled = false;
    }
    else if (mBlendRateStart < 0.0f)
    {
        mBlendRemaining = 0.0f;
        mBlendState = cSteady;
        mInputEnabled = true;
    }
    else if (mBlendState != cBlendingIn)
    {
        fReset();
    }
    tCameraController::fSetActive(active);
}

void tUseUnitCamera::fReset()
{
    mBlendState = cBlendingIn;
    mBlendRemaining = 0.0f;
    mBlendTotal = -1.0f;
    mInputEnabled = false;
    if (const Ekr::Gfx::tViewport* viewport = fViewport())
    {
        mCamera.fCopy(viewport->fCamera());
    }
    Ekr::u32 row = 0;
    if (tGamePostEffectManager* const effects = fPostEffectRow(row))
    {
        mStartDof = effects->fCurrentDepthOfField(row);
    }
    const Ekr::tEntity* unit = fUnitEntity();
    tVec3f forward = mAlignUnit        ? mCamera.fTripod().mLookAt - mCamera.fTripod().mEye
                     : unit != nullptr ? unit->fGetMatrix().fZAxis()
                                       : tVec3f(0.0f, 0.0f, 0.0f);
    forward.y = 0.0f;
    const f32 length = forward.fLength();
    forward = length > 1e-6f ? forward / length : tVec3f(0.0f, 0.0f, 1.0f);
    mFrame.fSetOrientation(forward, cWorldUp);
    mFrame.fSetTranslation(unit != nullptr ? unit->fGetMatrix().fTranslation() : tVec3f(0.0f, 0.0f, 0.0f));
}

tVec3f tUseUnitCamera::fAlignStep(const tVec3f& unitForward, const tMat3f& frame, f32 fraction) noexcept
{
    const f32 length = unitForward.fLength();
    const tVec3f from = length > 1e-6f ? unitForward / length : frame.fZAxis();
    const f32 facing = from.fDot(frame.fZAxis());
    const tVec3f goal = facing >= -1.1f && facing <= -0.9f ? frame.fXAxis() : frame.fZAxis();
    const tVec3f moved = from + (goal - from) * std::clamp(fraction, 0.0f, 1.0f);
    const f32 movedLength = moved.fLength();
    return movedLength > 1e-6f ? moved / movedLength : goal;
}

void tUseUnitCamera::fBlendIn(f32 dt, Ekr::Gfx::tCamera& camera)
{
    Ekr::tEntity* unit = fUnitEntity();
    f32 own[4];
    fDepthOfField(own);
    mDof = Ekr::Math::tVec4f(own[0], own[1], own[2], own[3]);
    if (unit != nullptr)
    {
        mFrame.fSetTranslation(unit->fGetMatrix().fTranslation());
    }
    tTripod target = fBlendTarget(dt, camera.fTripod());
    if (mCollide)
    {
        target = fCollideEye(target);
    }
    if (mBlendTotal < 0.0f)
    {
        f32 length = mBlendDistance > 0.0f ? mBlendDistance : (camera.fEye() - target.mEye).fLength();
        if (length < 0.05f)
        {
            length = 7.0f;
        }
        mBlendRemaining = mBlendTotal = length;
    }
    Ekr::Gfx::tLens lens = mCamera.fLens();
    lens.fSetPerspectiveAngle(mFov);
    if (mBlendRemaining <= 0.025f)
    {
        mBlendState = cSteady;
        camera.fSetTripodAndLens(target, lens);
        mAlignUnit = false;
        mInputEnabled = true;
        return;
    }
    const f32 progress = 1.0f - std::clamp(mBlendRemaining / mBlendTotal, 0.0f, 1.0f);
    if (progress > mInputThreshold)
    {
        mInputEnabled = true;
    }
    const tTripod& start = mCamera.fTripod();
    const tTripod blended = mBlendCurve == 1   ? tTripod::fBlendAroundLookAt(start, target, progress)
                            : mBlendCurve == 2 ? tTripod::fBlendLinear(start, target, progress)
                                               : tTripod::fBlendAroundEye(start, target, progress);
    camera.fSetTripodAndLens(blended, lens);
    fWriteDepthOfField(progress);
    const f32 rate = mBlendRateStart + (mBlendRateEnd - mBlendRateStart) * progress;
    mBlendRemaining += rate * (dt / cTick) * (0.0f - mBlendRemaining);
    if (mAlignUnit && unit != nullptr)
    {
        const tMat3f& at = unit->fGetMatrix();
        tMat3f turned = at;
        turned.fSetOrientation(fAlignStep(at.fZAxis(), mFrame, (dt / cTick) * progress), cWorldUp);
        unit->fMoveToXForm(turned);
    }
}

void tUseUnitCamera::fTickPlacement(f32 dt)
{
    Ekr::Gfx::tViewport* const viewport = fViewport();
    if (viewport == nullptr)
    {
        return;
    }
    Ekr::Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    if (mBlendState == cBlendingIn)
    {
        fBlendIn(dt, camera);
    }
    else if (mBlendState == cSteady)
    {
        Ekr::Gfx::tLens lens = camera.fLens();
        lens.fSetPerspectiveAngle(mFov);
        tTripod tripod = fUpdateTripod(dt, camera.fTripod());
        if (mCollide)
        {
            tripod = fCollideEye(tripod);
        }
        camera.fSetTripodAndLens(tripod, lens);
        fWriteDepthOfField(1.0f);
    }
    fUpdateShakes(dt, camera);
    viewport->fSetCamera(camera);
}

void tUseUnitCamera::fDepthOfField(Ekr::f32 (&out)[4]) const
{
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        out[i] = gUseUnitDof.mValue[i];
    }
}

void tUseUnitCamera::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tUseUnitCamera, Ekr::tScriptNoConstructor<tUseUnitCamera>> camera(vm.fVm());
    camera.fStaticFunc(
        "SetDepthOfField",
        +[](f32 x, f32 y, f32 z, f32 w)
        {
            const f32 values[4] = {x, y, z, w};
            gUseUnitDof.fSetFromNumbers(values);
        });
    vm.fRootTable().fBind("UseUnitCamera", camera);
}
} // namespace Gav
