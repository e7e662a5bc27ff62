/*
 * Places a player's camera on a turret and feeds the player's aim input to that turret. The
 * constructor decides whether the turret is first turned to the current view and whether the blend
 * in is skipped. After that each tick goes through the base class, which asks for a blend target
 * or a steady placement; both step the aim once and build the view from an aim frame. Player and
 * turret state is reached through service objects, so those must exist before a camera is made.
 */
#include "game/camera/tTurretCamera.hpp"

#include "game/camera/tCameraControllerStack.hpp"
#include "game/camera/tCameraServices.hpp"
#include "game/camera/tCameraUnitServices.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/camera/tShellCameraServices.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
Ekr::tDevVarFloat gTurretScopeBlend("Gameplay_Turrets_UseCam_ScopeBlend", 0.2f);
const tVec3f cTurretCameraUp(0.0f, 1.0f, 0.0f);
} // namespace

Ekr::u32 tTurretCamera::fClassId() noexcept
{
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tTurretCamera::tTurretCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tLogic* turret)
    : tUseUnitCamera(viewport, player, turret)
{
    // Without a turret the base class's settings stand, and neither the services nor the quick
    // switch are touched.
    if (turret == nullptr)
    {
        return;
    }
    tCameraServices& players = tCameraServices::fGet();
    tCameraUnitServices& units = tCameraUnitServices::fGet();
    mAlignUnit = !players.fForbidsTurretAlign(player) && !units.fRefusesAlign(*turret);
    if (players.fLocalUser(player) != nullptr && viewport != nullptr)
    {
        // The turret is turned along the present view first, and then its aim is read back into
        // mFrame, so the frame holds the aim the turret really took.
        const tTripod& view = viewport->fCamera().fTripod();
        units.fAimTowards(*turret, view.mLookAt - view.mEye);
        fAimFrame(mFrame);
    }
    if ((units.fQuickSwitchCamera(*turret) && players.fQuickSwitching(player)) || players.fInstantCameraSwitch(player))
    {
        players.fClearQuickSwitching(player);
        // The negative start rate is what makes the camera steady on activation instead of
        // blending in.
        mBlendRateStart = -1.0f;
        tCameraControllerStack* const stack = tShellCameraServices::fGet().fCameraStack(player);
        // An index of -1 covers both a missing stack and one without such a camera.
        const Ekr::s32 index = stack != nullptr ? stack->fTopIndexOfClass(tRTSCamera::fClassId()) : -1;
        if (index >= 0)
        {
            (*stack)[static_cast<Ekr::u32>(index)]->fCast<tRTSCamera>()->mReactivateFlags |= tRTSCamera::cKeepPlacement;
        }
    }
}

Ekr::tCameraController* tTurretCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

void tTurretCamera::fOnTick(f32 dt)
{
    if (fMayTick() && dt > 0.0f)
    {
        fTickPlacement(dt);
    }
}

bool tTurretCamera::fAimFrame(tMat3f& frame) const
{
    const Ekr::tLogic* const turret = fTargetUnit();
    tVec3f direction(0.0f, 0.0f, 1.0f);
    // Written as a negated comparison so that a NaN length is refused too. On failure the caller's
    // frame is left untouched.
    if (turret == nullptr || !tCameraUnitServices::fGet().fAimDirection(*turret, direction) ||
        !(direction.fLength() > 1e-6f))
    {
        return false;
    }
    const Ekr::tEntity* const entity = fUnitEntity();
    frame = tMat3f::cIdentity;
    frame.fSetOrientation(direction, cTurretCameraUp);
    frame.fSetTranslation(entity != nullptr ? entity->fGetMatrix().fTranslation() : tVec3f(0.0f, 0.0f, 0.0f));
    return true;
}

void tTurretCamera::fAimStep(f32 dt)
{
    Ekr::tLogic* const turret = fTargetUnit();
    if (turret == nullptr)
    {
        return;
    }
    tCameraUnitServices& units = tCameraUnitServices::fGet();
    if (units.fAutoAimValue(*turret) != 0.0f)
    {
        units.fSetCameraValue(*turret, 1.0f - units.fAimAmount(*turret));
        return;
    }
    tCameraServices& players = tCameraServices::fGet();
    units.fPitchInput(*turret, players.fTurretAimStick(fPlayer()).y, dt);
}

tTripod tTurretCamera::fBlendTarget(f32 dt, const tTripod& tripod)
{
    if (mAlignUnit)
    {
        // fUpdateTripod steps the aim itself, so the step belongs in this branch only; placed
        // above the test it would apply the stick twice in the other case.
        fAimStep(dt);
        return fDefaultTripod(mFrame);
    }
    mInputThreshold = 0.9f;
    return fUpdateTripod(dt, tripod);
}

tTripod tTurretCamera::fUpdateTripod(f32 dt, const tTripod& tripod)
{
    if (fTargetUnit() == nullptr)
    {
        return tripod;
    }
    fAimStep(dt);
    // Starting from mFrame gives a usable frame when fAimFrame fails. The aim is stepped before
    // this, so the view shows this frame's aim.
    tMat3f frame = mFrame;
    fAimFrame(frame);
    tTripod placed = fDefaultTripod(frame);
    mScopeRateStart = gTurretScopeBlend.mValue;
    mScopeRateEnd = gTurretScopeBlend.mValue;
    fApplyScope(frame, placed, dt, tCameraServices::fGet().fAimHeld(fPlayer()));
    return placed;
}
} // namespace Gav
