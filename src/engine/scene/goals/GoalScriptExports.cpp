/*
 * Binds the native goal classes to the script VM, so that scripts can create goals, stack them and
 * steer motion states. Members whose native signature suits script are bound directly; the others
 * go through the small adapters below, which wrap script objects in goal references, cast script
 * integers to u32 or fill in fixed arguments. Bases are bound before the classes derived from
 * them, within each export function and between them: fExportGoals has to run before
 * fExportMotionGoals, whose classes derive from "Goal".
 */
#include "engine/scene/goals/GoalScriptExports.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/goals/tEkrAIGoal.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/goals/tGoalDrivenLogic.hpp"
#include "engine/scene/goals/tMotionGoals.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
using AI::tCompositeGoal;
using AI::tEkrAIGoal;
using AI::tGoal;
using AI::tGoalRef;

tScriptObject fGoalDrivenMasterGoal(tGoalDrivenLogic& logic)
{
    return logic.fMasterGoal();
}
void fGoalDrivenSetMasterGoal(tGoalDrivenLogic& logic, const tScriptObject& goal)
{
    logic.fSetMasterGoal(goal);
}
void fGoalDrivenAddGoal(tGoalDrivenLogic& logic, const tScriptObject& goal)
{
    logic.fAddGoal(goal);
}
// Script receives a copy, so flags changed on it reach the logic only when the object is assigned
// back: read AIData, call SetValue on the result, then set AIData.
AI::tAIData fGoalDrivenAIData(tGoalDrivenLogic& logic)
{
    return logic.fAIDataCopy();
}
void fGoalDrivenSetAIData(tGoalDrivenLogic& logic, const AI::tAIData& data)
{
    logic.fSetAIData(data);
}

// The goal is not looked at: the native version answers with an empty string for every goal.
std::string fGoalDebugTypeName(tGoal&)
{
    return {};
}
void fGoalOnInsertion(tGoal& goal, tLogic* owner)
{
    goal.fOnInsertion(owner);
}
bool fGoalHandleLogicEvent(tGoal& goal, const tLogicEvent& event)
{
    return goal.fHandleLogicEvent(event);
}
// Script sees an integer, 1 or 0. Squirrel treats 0 as false, so the property still works as a
// plain condition.
s32 fGoalActive(tGoal& goal)
{
    return goal.fIsActive() ? 1 : 0;
}
// The logic attached to the owner's entity (the script instance that holds it, when there is
// one); null without one.
tScriptObject fGoalLogic(tGoal& goal)
{
    return fAttachedLogicScriptObject(goal.fOwner());
}

// "AddPotentialGoal" and its kin: a reference to the script goal with the given multiplier.
template <void (tCompositeGoal::*tAdd)(const tGoalRef&)>
void fCompositeAdd(tCompositeGoal& goal, const tScriptObject& other, f32 multiplier)
{
    (goal.*tAdd)(tGoalRef(other, multiplier));
}
// Script passes no argument; the 1 is the request itself. A composite goal with such a request
// marks itself complete as soon as it processes an empty stack, instead of picking another
// potential goal.
void fCompositeSuspendAfterSubGoals(tCompositeGoal& goal)
{
    goal.fSuspendAfterSubGoals(1);
}

// The name arrives as plain text and becomes a tStringPtr here, while the tEkrAIGoal version
// further down gets a tStringPtr from the binding.
void fMotionGoalSetMotionState(AI::tMotionGoal& goal, const char* name, const tScriptObject& parameters)
{
    goal.fSetMotionState(tStringPtr(name), parameters);
}

// Script integers are signed and native levels are not, so levels are expected from 0 up; -1 would
// arrive as 4294967295. The multiplier is fixed at 1 in this and the next three adapters, whereas
// the Add functions of the composite goal take it from the script.
s32 fEkrClearAndPushGoal(tEkrAIGoal& goal, s32 level, const tScriptObject& other)
{
    return goal.fClearAndPushGoal(static_cast<u32>(level), tGoalRef(other, 1.f));
}
void fEkrPushGoal(tEkrAIGoal& goal, const tScriptObject& other)
{
    goal.fPushGoal(tGoalRef(other, 1.f));
}
void fEkrSwitchToGoal(tEkrAIGoal& goal, const tScriptObject& other)
{
    goal.fSwitchToGoal(tGoalRef(other, 1.f));
}
void fEkrPushBelow(tEkrAIGoal& goal, s32 level, const tScriptObject& other)
{
    goal.fPushBelow(static_cast<u32>(level), tGoalRef(other, 1.f));
}
void fEkrSetMotionState(tEkrAIGoal& goal, const tStringPtr& name, const tScriptObject& context, bool timed)
{
    goal.fSetMotionState(name, context, timed);
}
s32 fEkrChildPriority(tEkrAIGoal& goal)
{
    return static_cast<s32>(goal.fChildPriority());
}
void fEkrSetup(tEkrAIGoal& goal, s32 level, const tStringPtr& name, const tScriptObject& instance)
{
    goal.fSetup(static_cast<u32>(level), name, instance);
}
// Same native call as the Ex version with restart fixed at 0. Two script names stand in for a
// default argument.
void fEkrAddMoStateRef(tEkrAIGoal& goal, const tStringPtr& name)
{
    goal.fAddMoStateRef(name, 0);
}
void fEkrAddMoStateRefEx(tEkrAIGoal& goal, const tStringPtr& name, s32 restart)
{
    goal.fAddMoStateRef(name, static_cast<u32>(restart));
}

// "PotentialEkrAI"([logic]): the native hook. A script class without its own version reaches
// this one with no argument when the goal asks itself for sub-goals.
SQInteger fEkrPotentialEkrAI(HSQUIRRELVM vm)
{
    // Slot 1 of a native closure's stack holds the script's "this"; arguments start at slot 2.
    tEkrAIGoal* goal = fScriptThis<tEkrAIGoal>(vm);
    if (goal == nullptr)
    {
        // Makes the VM raise an error in the calling script, before anything is called on a null
        // goal.
        return SQ_ERROR;
    }
    // The count includes "this": 1 means a call without argument, which passes a null logic, and 2
    // means that a logic was given.
    goal->fPotentialEkrAI(sq_gettop(vm) >= 2 ? fScriptInstancePointer<tLogic>(vm, 2) : nullptr);
    // No value is left for the caller, so the call yields null in script.
    return 0;
}
} // namespace

void fExportGoalDriven(tScriptVm& vm)
{
    // The no-constructor policy keeps script from making a logic with GoalDriven(). The goal
    // classes below are bound without it, as scripts create goals themselves.
    vm.fRootTable().fBind(
        "GoalDriven",
        tScriptDerivedClass<tGoalDrivenLogic, tLogic, tScriptNoConstructor<tGoalDrivenLogic>>(vm.fVm())
            .fProp("MasterGoal", &fGoalDrivenMasterGoal, &fGoalDrivenSetMasterGoal)
            .fFunc("AddGoal", &fGoalDrivenAddGoal)
            .fProp("AIData", &fGoalDrivenAIData, &fGoalDrivenSetAIData)
            .fFunc("MapMotionState", &tGoalDrivenLogic::fMapMotionState)
            .fFunc("SetMapMotionState", &tGoalDrivenLogic::fSetMapMotionState)
            .fFunc("ClearMapMotionStates", &tGoalDrivenLogic::fClearMapMotionStates));
}

void fExportGoals(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    tScriptTable& ai = vm.fNamespace("AI");
    ai.fBind("Goal", tScriptClass<tGoal>(sq)
                         .fFunc("DebugTypeName", &fGoalDebugTypeName)
                         .fFunc("SetTriggerCheckFrequency", &tGoal::fSetTriggerCheckFrequency)
                         .fFunc("ComputePriority", &tGoal::fComputePriority)
                         .fFunc("OnActivate", &tGoal::fOnActivate)
                         .fFunc("OnSuspend", &tGoal::fOnSuspend)
                         .fFunc("OnInsertion", &fGoalOnInsertion)
                         .fFunc("HandleLogicEvent", &fGoalHandleLogicEvent)
                         .fFunc("MarkAsComplete", &tGoal::fMarkAsComplete)
                         .fFunc("Terminate", &tGoal::fTerminate)
                         .fProp("Active", &fGoalActive)
                         .fProp("Logic", &fGoalLogic)
                         .fFunc("ExtraWorldDebugText", &tGoal::fExtraWorldDebugText)
                         .fFunc("SetPathfindingMovementGoalType", &tGoal::fSetPathfindingMovementGoalType));
    // AddImmediateGoal is the odd one among the Add functions: it leads to fPushGoal, which puts
    // the goal on top of the stack at once, without comparing priorities. The multiplier then
    // still scales the priority that later triggered goals have to reach.
    ai.fBind("CompositeGoal",
             tScriptDerivedClass<tCompositeGoal, tGoal>(sq)
                 .fFunc("AddPotentialGoal", &fCompositeAdd<&tCompositeGoal::fAddPotentialGoal>)
                 .fFunc("AddTriggeredGoal", &fCompositeAdd<&tCompositeGoal::fAddTriggeredGoal>)
                 .fFunc("AddImmediateGoal", &fCompositeAdd<&tCompositeGoal::fPushGoal>)
                 .fFunc("AddConcurrentGoal", &fCompositeAdd<&tCompositeGoal::fAddConcurrentGoal>)
                 .fFunc("ClearExistingGoals", &tCompositeGoal::fClearExistingGoals)
                 .fFunc("ClearPotentialGoals", &tCompositeGoal::fClearPotentialGoals)
                 .fFunc("ClearTriggeredGoals", &tCompositeGoal::fClearTriggeredGoals)
                 .fFunc("ClearConcurrentGoals", &tCompositeGoal::fClearConcurrentGoals)
                 .fFunc("SuspendAfterSubGoals", &fCompositeSuspendAfterSubGoals));
    // Bound without members; what script gets is the type itself, to create or derive from.
    ai.fBind("EkrAIOnProcess", tScriptClass<AI::tEkrAIOnProcess>(sq));
    // PotentialEkrAI is bound as a raw Squirrel function because its argument is optional and has
    // to be read from the VM stack. ExitMode, ElapsedTime and TotalTime have a getter only, so
    // script cannot assign them.
    ai.fBind("EkrAIGoal", tScriptDerivedClass<tEkrAIGoal, tCompositeGoal>(sq)
                              .fFunc("ClearAndPushGoal", &fEkrClearAndPushGoal)
                              .fFunc("PushGoal", &fEkrPushGoal)
                              .fFunc("SwitchToGoal", &fEkrSwitchToGoal)
                              .fFunc("PushBelow", &fEkrPushBelow)
                              .fProp("ExitMode", &tEkrAIGoal::fExitMode)
                              .fFunc("SetMotionState", &fEkrSetMotionState)
                              .fFunc("SetOneShotTimer", &tEkrAIGoal::fSetOneShotTimer)
                              .fFunc("AddOneShotTime", &tEkrAIGoal::fAddOneShotTime)
                              .fFunc("ChildPriority", &fEkrChildPriority)
                              .fFunc("Setup", &fEkrSetup)
                              .fFunc("TerminateGoalsNamed", &tEkrAIGoal::fTerminateGoalsNamed)
                              .fFunc("CompleteGoalsNamed", &tEkrAIGoal::fCompleteGoalsNamed)
                              .fFunc("SetOnProcess", &tEkrAIGoal::fSetOnProcess)
                              .fSquirrelFunc("PotentialEkrAI", &fEkrPotentialEkrAI)
                              .fFunc("Persist", &tEkrAIGoal::fPersist)
                              .fFunc("AddMoStateRef", &fEkrAddMoStateRef)
                              .fFunc("AddMoStateRefEx", &fEkrAddMoStateRefEx)
                              .fProp("ElapsedTime", &tEkrAIGoal::fElapsedTime)
                              .fProp("TotalTime", &tEkrAIGoal::fTotalTime));
    // Squirrel resolves constants while it compiles, so a script that uses these names has to be
    // compiled after this has run.
    vm.fConstTable()
        .fConst("EKRAIGOAL_EXIT_HANDLED", tEkrAIGoal::cExitHandled)
        .fConst("EKRAIGOAL_EXIT_SUSPENDED", tEkrAIGoal::cExitSuspended)
        .fConst("EKRAIGOAL_EXIT_COMPLETED", tEkrAIGoal::cExitCompleted)
        .fConst("EKRAIGOAL_NO_TIMER_OVERRIDE", -1.f);
}

void fExportMotionGoals(tScriptVm& vm)
{
    HSQUIRRELVM sq = vm.fVm();
    tScriptTable& ai = vm.fNamespace("AI");
    // SetCompleted is a second name for the call that "Goal" already offers as MarkAsComplete.
    ai.fBind("ScriptableGoal", tScriptDerivedClass<AI::tScriptableGoal, tGoal>(sq)
                                   .fProp("ProcessFrequency", &AI::tScriptableGoal::fProcessFrequency,
                                          &AI::tScriptableGoal::fSetProcessFrequency)
                                   .fFunc("SetCompleted", &tGoal::fMarkAsComplete));
    ai.fBind("MotionGoal", tScriptDerivedClass<AI::tMotionGoal, tGoal>(sq).fFunc("SetMotionState",
                                                                                 &fMotionGoalSetMotionState));
    ai.fBind("TimedMotionGoal",
             tScriptDerivedClass<AI::tTimedMotionGoal, AI::tMotionGoal>(sq).fProp(
                 "TimeToLive", &AI::tTimedMotionGoal::fTimeToLive, &AI::tTimedMotionGoal::fSetTimeToLive));
    // Adds no members of its own; SetMotionState and TimeToLive come from the two motion goal
    // classes bound above.
    ai.fBind("OneShotMotionGoal", tScriptDerivedClass<AI::tOneShotMotionGoal, AI::tTimedMotionGoal>(sq));
}
} // namespace Ekr
