/*
 * Runs a turret's behaviour as AI goals, which act on the turret logic when they are activated,
 * processed or suspended. The goals find that logic through fTurret and work mostly on its weapon
 * 0 and bank 0. They don't start one another: a goal that wants a change, such as a reload, sends
 * the turret a game event. Idle, aim and charging share the targeting goal's steps, and the active
 * continuous fire goal extends the plain one. fExportScriptInterface binds the goal classes into
 * the script's root table.
 */
#include "game/turret/tTurretGoals.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/turret/TurretDevVars.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/turret/tTurretServices.hpp"

#include "engine/scene/events/tEventContext.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;
using AI::tGoalRef;

// Looks the turret up on first use, first as the goal's owner and then as the logic of the owner's
// entity, and keeps it. A failed lookup isn't remembered, so the next call tries again; callers
// must handle null.
tTurretLogic* tTurretGoal::fTurret()
{
    if (mTurret == nullptr)
    {
        mTurret = static_cast<tTurretLogic*>(fLogicCast<tTurretLogic>(fOwner()));
        if (mTurret == nullptr)
        {
            mTurret = static_cast<tTurretLogic*>(fLogicCast<tTurretLogic>(fOwnerEntityLogic()));
        }
    }
    return mTurret;
}

// Fraction of the goal's time that has passed: 1.5 elapsed of a total of 6 gives 0.25. A goal
// without a total time reports 0 instead of dividing by zero. The result isn't clamped here.
f32 tTurretGoal::fProgress() const noexcept
{
    return fTotalTime() != 0.0f ? fElapsedTime() / fTotalTime() : 0.0f;
}

// Targeting ------------------------------------------------------------------------------------

namespace
{
// Both tests are needed: a turret can be under user control while its first user is on another
// machine, and that user's input isn't read here.
bool fLocalUserDrives(const tTurretLogic& turret)
{
    return turret.fUnderUserControl() && turret.fFirstUserIsLocal();
}

bool fWeapon0Charges(const tTurretLogic& turret)
{
    const tWeapon* weapon = turret.fWeapon0();
    return weapon != nullptr && weapon->fHasChargeStage();
}

// One step shared by the goals built on tTurretTargetingGoal. A local user's input fires directly
// through fUserFire; otherwise a bank that is ready only leads to an event, and the shooting
// itself is left to the fire goals.
void fTargetingProcess(tTurretLogic& turret, f32 dt)
{
    tWeaponBank* bank = turret.fBank0();
    if (fLocalUserDrives(turret))
    {
        if (fWeapon0Charges(turret))
        {
            turret.fShowCharge(false);
        }
        turret.fUserFire(dt);
    }
    else if (turret.fAICanAct() && bank != nullptr && bank->fAnyReadyToShoot())
    {
        turret.fSendEvent(GAME_EVENT_USER_FIRE_BEGIN);
    }
    // Outside the branches above, so a locally driven turret asks for its reload here too. With no
    // latch, the event goes out again on each step while the bank still needs it.
    if (bank != nullptr && bank->fNeedsReload() && turret.fAICanAct())
    {
        turret.fSendEvent(GAME_EVENT_RELOAD_START);
    }
}
} // namespace

// Takes the local user's fire input at once instead of waiting for the first process step. The
// charge display gets true here, and false from fTargetingProcess on later steps while the same
// conditions hold.
void tTurretTargetingGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    tTurretLogic* turret = fTurret();
    if (turret != nullptr && fLocalUserDrives(*turret))
    {
        if (fWeapon0Charges(*turret))
        {
            turret->fShowCharge(true);
        }
        turret->fUserFire();
    }
}

void tTurretTargetingGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    if (tTurretLogic* turret = fTurret())
    {
        fTargetingProcess(*turret, dt);
    }
}

// The targeting step runs first, so its fire and reload events go out before the target event
// below.
void tTurretIdleGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tTurretTargetingGoal::fOnProcess(self, dt);
    if (tTurretLogic* turret = fTurret())
    {
        // The first argument differs by goal: 0 when idle, 1 in the fire goals, 2 while reloading
        // and 3 when aiming.
        turret->fStartRandomCrewAnim(0, dt);
        if (turret->fShouldPushAimGoal())
        {
            turret->fSendEvent(GAME_EVENT_TARGET_ACQUIRED);
        }
    }
}

void tTurretAimGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tTurretTargetingGoal::fOnProcess(self, dt);
    if (tTurretLogic* turret = fTurret())
    {
        turret->fStartRandomCrewAnim(3, dt);
    }
}

void tTurretChargingGoal::fOnActivate()
{
    // Must come before the call below: for a local user of a weapon with a charge stage, the
    // targeting activation passes true to fShowCharge, and this goal then sets it back to false.
    tTurretTargetingGoal::fOnActivate();
    tTurretLogic* turret = fTurret();
    if (turret != nullptr && turret->fWeapon0() != nullptr && turret->fFirstUserIsLocal())
    {
        turret->fShowCharge(false);
    }
}

void tTurretChargingGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    tTurretLogic* turret = fTurret();
    if (turret != nullptr && turret->fWeapon0() != nullptr && turret->fFirstUserIsLocal())
    {
        turret->fShowCharge(false);
    }
}

// Use and control -------------------------------------------------------------------------------

void tTurretUseGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    fResolve();
}

// Has two separate duties: under user control it reports the state of the second bank, and without
// a user it reports when no bank has a target left.
void tTurretUseGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    tTurretLogic* turret = fTurret();
    tWeaponStation* station = turret != nullptr ? turret->fStation0() : nullptr;
    if (station == nullptr)
    {
        return;
    }
    if (turret->fUnderUserControl() && station->fBankCount() > 1)
    {
        // Index 1 is the second bank, which the count check above guarantees; index 0 is the main
        // one.
        const tWeaponBank* alternative = station->fBankPtr(1);
        if (alternative->fAnyFiring())
        {
            turret->fSendEvent(GAME_EVENT_ALT_FIRE_BEGIN,
                               new tBoolEventContext(alternative->fIsContinuousFire()));
        }
        else if (alternative->fIsContinuousFire())
        {
            // Only a continuous bank gets an end event. One that fires single shots and isn't
            // firing now sends nothing.
            turret->fSendEvent(GAME_EVENT_ALT_FIRE_END);
        }
    }
    if (!turret->fUnderUserControl())
    {
        // One bank with a target is enough. With three banks and a target in bank 1, bank 2 isn't
        // asked. A station without banks leaves this false, so the target counts as lost.
        bool anyTarget = false;
        for (u32 i = 0; i < station->fBankCount(); ++i)
        {
            anyTarget = anyTarget || station->fBankPtr(i)->fAnyHasTarget();
        }
        if (!anyTarget)
        {
            turret->fSendEvent(GAME_EVENT_TARGET_LOST);
        }
    }
}

void tTurretControlGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    fResolve();
}

void tTurretControlGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    tTurretLogic* turret = fTurret();
    if (turret == nullptr)
    {
        return;
    }
    // Without a user the turret follows its master, and none of the user steps below run.
    if (!turret->fUnderUserControl())
    {
        turret->fSetOverchargeEffect(false);
        turret->fSyncWithMaster();
        return;
    }
    tPlayer* driver = turret->fFirstUserPlayer();
    // Set for a remote driver as well as a local one. A missing player turns the effect off.
    turret->fSetOverchargeEffect(driver != nullptr && tTurretServices::fGet().fOverchargeActive(*driver));
    tWeaponStation* station = turret->fStation0();
    if (turret->fFirstUserIsLocal() && turret->fWeapon0() != nullptr && station != nullptr)
    {
        // The lockout is asked on each step, and fire is cancelled before fControlStep runs.
        if (tTurretServices::fGet().fFireLockout())
        {
            turret->fCancelAllWeaponFire();
        }
        turret->fControlStep(dt);
        // Only the second bank is reloaded directly; the goals ask for bank 0's reload with
        // GAME_EVENT_RELOAD_START.
        if (tWeaponBank* alternative = station->fBankPtr(1))
        {
            alternative->fReloadIfNeeded();
        }
    }
}

// Reload, upgrade, repair, disruption -----------------------------------------------------------

void tTurretReloadGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    tTurretLogic* turret = fTurret();
    if (turret != nullptr && turret->fAICanAct())
    {
        turret->fSetTimedReload(true);
        // Records that this goal switched the timed reload on, so that fOnSuspend undoes only what
        // was started here.
        mReloadStarted = 1;
    }
}

void tTurretReloadGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    tTurretLogic* turret = fTurret();
    if (turret == nullptr || !turret->fAICanAct())
    {
        return;
    }
    turret->fStartRandomCrewAnim(2, dt);
    if (tWeapon* weapon = turret->fWeapon0())
    {
        weapon->fSetReloadProgress(fProgress());
        if (turret->fUnderUserControl() && weapon->fHasChargeStage())
        {
            turret->fShowCharge(false);
        }
    }
}

void tTurretReloadGoal::fOnSuspend()
{
    // Doesn't ask fAICanAct again: a reload that was started must be ended even if the turret may
    // no longer act.
    if (mReloadStarted != 0)
    {
        if (tTurretLogic* turret = fTurret())
        {
            turret->fSetTimedReload(false);
        }
        mReloadStarted = 0;
    }
    tEkrAIGoal::fOnSuspend();
}

void tTurretUpgradeGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    tTurretLogic* turret = fTurret();
    // Row -1 stands for no pending upgrade, and then no timer is started.
    if (turret != nullptr && turret->fPendingUpgradeRow() != -1)
    {
        fSetOneShotTimer(turret->fUpgradeDuration());
    }
}

void tTurretUpgradeGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    if (tTurretLogic* turret = fTurret())
    {
        if (const tTurretStatusIndicator* status = turret->fStatusIndicator())
        {
            const_cast<tTurretStatusIndicator*>(status)->fSetStatusProgress(fProgress());
        }
        turret->fUpdateMarkerHealth();
    }
}

void tTurretRepairGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    if (tTurretLogic* turret = fTurret())
    {
        // The starting health is stored before any progress is reported, because fOnProcess passes
        // on only a fraction.
        turret->fSetRepairStartHealth(turret->fHealthPercent());
        turret->fSetSpinRequested(true);
    }
    fSetOneShotTimer(TurretDevVars::gRepairTime.mValue);
}

void tTurretRepairGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    if (tTurretLogic* turret = fTurret())
    {
        turret->fRepairProgress(fProgress());
    }
}

// Runs at every suspension, whether or not the repair time has run out.
void tTurretRepairGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    if (tTurretLogic* turret = fTurret())
    {
        turret->fSetSpinRequested(false);
        turret->fRepairFinished();
    }
}

void tTurretDisruptionGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    if (tTurretLogic* turret = fTurret())
    {
        // The same request that the repair goal makes; each goal pairs true on activation with
        // false on suspension.
        turret->fSetSpinRequested(true);
    }
}

void tTurretDisruptionGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    if (tTurretLogic* turret = fTurret())
    {
        turret->fSetSpinRequested(false);
    }
}

// Fire ------------------------------------------------------------------------------------------

bool tTurretContinuousFireGoal::fStillShouldFire()
{
    const tTurretLogic* turret = fTurret();
    return turret != nullptr && turret->fStillShouldFire();
}

void tTurretContinuousFireGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    tTurretLogic* turret = fTurret();
    // With mSpinningUp at 0 the weapon gets its full rate at once. Otherwise fOnProcess raises the
    // rate with the goal's progress, so a quarter of the way through the scale is 0.25. Scripts
    // can set the field as SpinningUp.
    if (turret != nullptr && turret->fAICanAct() && mSpinningUp == 0)
    {
        if (tWeapon* weapon = turret->fWeapon0())
        {
            weapon->fSetFireRateScale(1.0f);
        }
    }
}

void tTurretContinuousFireGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    tTurretLogic* turret = fTurret();
    if (turret == nullptr || !turret->fAICanAct())
    {
        return;
    }
    turret->fStartRandomCrewAnim(1, dt);
    if (!turret->fStillShouldFire())
    {
        // Doesn't return: the rest of the step still runs, so a reload can be requested in the
        // step that completes the goal.
        fMarkAsComplete();
    }
    tWeapon* weapon = turret->fWeapon0();
    if (mSpinningUp != 0 && weapon != nullptr)
    {
        weapon->fSetFireRateScale(fProgress());
    }
    const tWeaponBank* bank = turret->fBank0();
    if (bank != nullptr && bank->fNeedsReload())
    {
        turret->fSendEvent(GAME_EVENT_RELOAD_START);
    }
}

void tTurretContinuousFireActiveGoal::fOnActivate()
{
    tTurretContinuousFireGoal::fOnActivate();
    tTurretLogic* turret = fTurret();
    tWeaponBank* bank = turret != nullptr ? turret->fBank0() : nullptr;
    // A null bank also covers a null turret, so the turret can be used after this check.
    if (bank == nullptr || !turret->fAICanAct())
    {
        return;
    }
    if (turret->fStillShouldFire())
    {
        if (!bank->fHoldsFire())
        {
            bank->fTryFire();
        }
    }
    else
    {
        // Nothing is left to fire at, so the goal's one-shot timer is dropped instead of a shot
        // being tried.
        fClearOneShotTimer();
    }
}

void tTurretContinuousFireActiveGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tTurretContinuousFireGoal::fOnProcess(self, dt);
    tTurretLogic* turret = fTurret();
    tWeaponBank* bank = turret != nullptr ? turret->fBank0() : nullptr;
    // Banks that work with locks fire their volley step by step here, after the shared step has
    // run.
    if (bank != nullptr && bank->fWantsLocks() && !bank->fHoldsFire())
    {
        bank->fFireLockVolleyStep();
    }
}

void tTurretContinuousFireActiveGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    tTurretLogic* turret = fTurret();
    tWeaponBank* bank = turret != nullptr ? turret->fBank0() : nullptr;
    // Uses the same conditions as the start of fire, so a bank that holds its fire is neither
    // started nor ended by this goal.
    if (bank != nullptr && turret->fAICanAct() && !bank->fHoldsFire())
    {
        bank->fEndFire();
    }
}

void tTurretOneShotFireGoal::fOnActivate()
{
    tEkrAIGoal::fOnActivate();
    tTurretLogic* turret = fTurret();
    tWeaponBank* bank = turret != nullptr ? turret->fBank0() : nullptr;
    if (turret == nullptr || !turret->fAICanAct())
    {
        return;
    }
    // Completes without a shot, before the soldiers are given the firing motion.
    if (bank == nullptr || !bank->fAnyReadyToShoot())
    {
        fMarkAsComplete();
        return;
    }
    turret->fApplyMotionStateToSoldiers(fMotionStateName(), false);
    // A user's shot is only half done here: a lock bank is told to end its fire, while other banks
    // start firing and are ended by fOnSuspend.
    if (turret->fUnderUserControl())
    {
        if (bank->fWantsLocks())
        {
            bank->fEndFire();
        }
        else
        {
            bank->fTryFire();
        }
        return;
    }
    // Without a user the whole shot happens in this call. The lock target goes in between fTryFire
    // and fEndFire, so the order of these steps matters.
    bank->fTryFire();
    tWeapon* weapon = turret->fWeapon0();
    if (bank->fWantsLocks() && weapon != nullptr && weapon->fCurrentTarget() != nullptr)
    {
        const tScreenTargetPtr target(new tScreenTarget());
        target->mEntity.fReset(weapon->fCurrentTarget());
        bank->fAddLockTarget(target.fGetRawPtr());
    }
    bank->fEndFire();
}

void tTurretOneShotFireGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    tTurretLogic* turret = fTurret();
    if (turret == nullptr || !turret->fAICanAct())
    {
        return;
    }
    turret->fStartRandomCrewAnim(1, dt);
    const tWeapon* weapon = turret->fWeapon0();
    // Lets a user with a rapid-fire weapon go on firing while this goal is still active.
    if (turret->fUnderUserControl() && weapon != nullptr && weapon->fRapidFire())
    {
        turret->fUserFire(dt);
    }
}

void tTurretOneShotFireGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    tTurretLogic* turret = fTurret();
    tWeaponBank* bank = turret != nullptr ? turret->fBank0() : nullptr;
    if (bank == nullptr)
    {
        return;
    }
    // Also reached after a shot without a user, so the bank then gets fEndFire a second time.
    bank->fEndFire();
    if (bank->fNeedsReload())
    {
        turret->fSendEvent(GAME_EVENT_RELOAD_START);
    }
}

// Script ----------------------------------------------------------------------------------------

namespace TurretGoals
{
namespace
{
// Scripts see T as derived directly from tEkrAIGoal, even where the C++ class has a goal in
// between, such as tTurretTargetingGoal.
template <typename T>
void fBindGoal(tScriptVm& vm, const char* name)
{
    vm.fRootTable().fBind(name, tScriptDerivedClass<T, AI::tEkrAIGoal>(vm.fVm()));
}
} // namespace

void fExportScriptInterface(tScriptVm& vm)
{
    fBindGoal<tTurretUseGoal>(vm, "TurretUseGoal");
    fBindGoal<tTurretIdleGoal>(vm, "TurretIdleGoal");
    fBindGoal<tTurretAimGoal>(vm, "TurretAimGoal");
    fBindGoal<tTurretChargingGoal>(vm, "TurretChargingGoal");
    fBindGoal<tTurretReloadGoal>(vm, "TurretReloadGoal");
    fBindGoal<tTurretUpgradeGoal>(vm, "TurretUpgradeGoal");
    fBindGoal<tTurretRepairGoal>(vm, "TurretRepairGoal");
    fBindGoal<tTurretDisruptionGoal>(vm, "TurretDisruptionGoal");
    fBindGoal<tTurretControlGoal>(vm, "TurretControlGoal");
    // Bound by hand because scripts also need its function and its spin-up field.
    vm.fRootTable().fBind("TurretContinuousFireGoal",
                          tScriptDerivedClass<tTurretContinuousFireGoal, AI::tEkrAIGoal>(vm.fVm())
                              .fFunc("StillShouldFire", &tTurretContinuousFireGoal::fStillShouldFire)
                              .fVar("SpinningUp", &tTurretContinuousFireGoal::mSpinningUp));
    // Names the goal bound just above as its base. The key starts with "t", unlike the others, and
    // scripts must use it exactly so.
    vm.fRootTable().fBind(
        "tTurretContinuousFireActiveGoal",
        tScriptDerivedClass<tTurretContinuousFireActiveGoal, tTurretContinuousFireGoal>(vm.fVm()));
    fBindGoal<tTurretOneShotFireGoal>(vm, "TurretOneShotFireGoal");
}
} // namespace TurretGoals
} // namespace Gav
