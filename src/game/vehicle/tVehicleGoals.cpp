/*
 * Turns goal-stack callbacks into calls on the vehicle that owns the goal. The goals that use the
 * vehicle get it through the cached fVehicle and test it for null, so an owner that is no vehicle
 * leaves them idle. The two waiting goals check their end condition on activation and again after
 * the base class has processed. The two control goals do not complete themselves here: they tick
 * the vehicle while they run and undo their hold on it when suspended.
 */
#include "game/vehicle/tVehicleGoals.hpp"

#include "game/vehicle/tVehicleLogic.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
using namespace Ekr;
using AI::tGoalRef;

namespace
{
tDevVarFloat gShutDownGroundHeight("AAACheats_Vehicle_ShutDownGroundHeight", 2.5f);
} // namespace

tVehicleLogic* tVehicleGoal::fVehicle()
{
    // Only a successful lookup is kept: while the result is null, each further call searches
    // again.
    if (mVehicle == nullptr)
    {
        mVehicle = static_cast<tVehicleLogic*>(fLogicCast<tVehicleLogic>(fOwner()));
        if (mVehicle == nullptr)
        {
            // The goal's direct owner may not be a vehicle itself; the owner's entity logic is
            // then tried.
            mVehicle = static_cast<tVehicleLogic*>(fLogicCast<tVehicleLogic>(fOwnerEntityLogic()));
        }
    }
    return mVehicle;
}

// The wait lasts only while the level holds its vehicles.
void tVehicleWaitForUserInput::fCheckComplete()
{
    if (!tVehicleLogic::fLevelHoldsVehicles())
    {
        fMarkAsComplete();
    }
}

void tVehicleWaitForUserInput::fOnActivate()
{
    fVehicle();
    tEkrAIGoal::fOnActivate();
    // Checked at once, so that the goal need not wait for its first process call when no vehicles
    // are held.
    fCheckComplete();
}

void tVehicleWaitForUserInput::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    fCheckComplete();
}

void tVehicleWaitingForShutdown::fCheckShutdown()
{
    const tVehicleLogic* vehicle = fVehicle();
    // The limit itself does not count: with the default 2.5, a height of 2.4 completes the goal
    // and 2.5 does not. Without a vehicle the goal goes on waiting.
    if (vehicle != nullptr && vehicle->fHeightAboveGround() < gShutDownGroundHeight.mValue)
    {
        fMarkAsComplete();
    }
}

void tVehicleWaitingForShutdown::fOnActivate()
{
    fVehicle();
    tEkrAIGoal::fOnActivate();
    fCheckShutdown();
}

void tVehicleWaitingForShutdown::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    fCheckShutdown();
}

void tVehicleUnderAiControlGoal::fHoldTriggers()
{
    tVehicleLogic* vehicle = fVehicle();
    if (vehicle == nullptr || vehicle->fCreationType() == tUnitLogic::cCreationFromLevel ||
        vehicle->fWaveDisabledAIFire())
    {
        return;
    }
    for (u32 i = 0; i < vehicle->fWeaponStationCount(); ++i)
    {
        vehicle->fWeaponStation(i)->fSetTriggerHeld(true);
    }
}

void tVehicleUnderAiControlGoal::fOnInsertion(Ekr::tLogic* owner)
{
    tEkrAIGoal::fOnInsertion(owner);
    fSetPathfindingMovementGoalType(1);
}

void tVehicleUnderAiControlGoal::fOnActivate()
{
    fVehicle();
    tEkrAIGoal::fOnActivate();
    fHoldTriggers();
}

void tVehicleUnderAiControlGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    // Held again before each AI tick, so a trigger released since the last one is down when
    // fAIControlTick runs.
    fHoldTriggers();
    if (tVehicleLogic* vehicle = fVehicle())
    {
        vehicle->fAIControlTick(dt);
    }
    tEkrAIGoal::fOnProcess(self, dt);
}

void tVehicleUnderAiControlGoal::fOnSuspend()
{
    tEkrAIGoal::fOnSuspend();
    tVehicleLogic* vehicle = fVehicle();
    // Unlike fHoldTriggers, this does not ask whether the wave keeps its fire: triggers held
    // before that was set are still released. Vehicles placed in the level are skipped, as this
    // goal never held their triggers.
    if (vehicle == nullptr || vehicle->fCreationType() == tUnitLogic::cCreationFromLevel)
    {
        return;
    }
    for (u32 i = 0; i < vehicle->fWeaponStationCount(); ++i)
    {
        tWeaponStation& station = *vehicle->fWeaponStation(i);
        station.fSetTriggerHeld(false);
        station.fEndFire();
    }
}

void tVehicleUnderUserControlGoal::fOnActivate()
{
    fVehicle();
    tEkrAIGoal::fOnActivate();
}

void tVehicleUnderUserControlGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    tEkrAIGoal::fOnProcess(self, dt);
    if (tVehicleLogic* vehicle = fVehicle())
    {
        vehicle->fUserControlTick(dt);
    }
}

void tVehicleUnderUserControlGoal::fOnSuspend()
{
    // The players are let out before the base class suspends the goal.
    if (tVehicleLogic* vehicle = fVehicle())
    {
        vehicle->fEjectPlayers();
    }
    tEkrAIGoal::fOnSuspend();
}

namespace VehicleGoals
{
void fExportScriptInterface(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    vm.fRootTable().fBind("VehicleWaitForUserInput",
                          tScriptDerivedClass<tVehicleWaitForUserInput, AI::tEkrAIGoal>(sq));
    vm.fRootTable().fBind("VehicleWaitingForShutdown",
                          tScriptDerivedClass<tVehicleWaitingForShutdown, AI::tEkrAIGoal>(sq));
    vm.fRootTable().fBind("VehicleUnderAiControlGoal",
                          tScriptDerivedClass<tVehicleUnderAiControlGoal, AI::tEkrAIGoal>(sq));
    vm.fRootTable().fBind("VehicleUnderUserControlGoal",
                          tScriptDerivedClass<tVehicleUnderUserControlGoal, AI::tEkrAIGoal>(sq));
}
} // namespace VehicleGoals
} // namespace Gav
