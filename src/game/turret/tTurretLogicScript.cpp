// The script class "TurretLogic" and, after it, the turret's goal classes.

#include "game/turret/tTurretGoals.hpp"
#include "game/turret/tTurretLogic.hpp"

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
namespace
{
using Ekr::s32;

// Bound below as the static "Convert", so a script calls it on the class and hands in the logic,
// instead of calling it on a turret. A null result of fLogicCast stays null through the
// static_cast.
tTurretLogic* fScriptConvert(Ekr::tLogic* logic)
{
    return static_cast<tTurretLogic*>(Ekr::fLogicCast<tTurretLogic>(logic));
}
// Like the wrappers after it, takes the turret as its first parameter, which lets a free function
// be bound as a method of the script instance.
bool fScriptUpgradeMaxed(tTurretLogic& turret, s32 track)
{
    return turret.fUpgradeMaxed(track);
}
bool fScriptUpgradeLocked(tTurretLogic& turret, tPlayer* player, s32 track)
{
    return turret.fUpgradeLocked(player, track);
}
bool fScriptTryToUpgrade(tTurretLogic& turret, tPlayer* player, s32 track)
{
    return turret.fTryToUpgrade(player, track);
}
// The script name is "TryToRepair" while the method behind it is fRepair; the two must be matched
// here, not by name.
bool fScriptTryToRepair(tTurretLogic& turret, tPlayer* player)
{
    return turret.fRepair(player);
}
bool fScriptTryToSell(tTurretLogic& turret, tPlayer* player)
{
    return turret.fTryToSell(player);
}
// fTryToUse is overloaded on a player index and a player pointer, so its bare address would be
// ambiguous in a binding; the parameter type here picks the pointer form. That form returns false
// for a null player and for one already using the turret.
bool fScriptTryToUse(tTurretLogic& turret, tPlayer* player)
{
    return turret.fTryToUse(player);
}
// True means that the last user left, not merely that this player did. With users A and B, ending
// A's use removes A, makes B the driver if A was driving, and returns false; ending B's use then
// returns true.
bool fScriptEndUse(tTurretLogic& turret, tPlayer* player)
{
    return turret.fEndUse(player);
}
bool fScriptSellingDisabled(tTurretLogic& turret)
{
    return turret.fSellingDisabled();
}
void fScriptSetSellingDisabled(tTurretLogic& turret, bool on)
{
    turret.fSetSellingDisabled(on);
}
Ekr::tScriptObject fScriptIdleTarget(tTurretLogic& turret)
{
    return Ekr::fEntityScriptObject(turret.fIdleTarget());
}
void fScriptSetIdleTarget(tTurretLogic& turret, Ekr::tEntity* target)
{
    turret.fSetIdleTarget(target);
}
Ekr::tScriptObject fScriptDeleteCallback(tTurretLogic& turret)
{
    return turret.fDeleteCallback();
}
void fScriptSetDeleteCallback(tTurretLogic& turret, const Ekr::tScriptObject& callback)
{
    turret.fSetDeleteCallback(callback);
}
s32 fScriptTurretType(tTurretLogic& turret)
{
    return turret.mTurretType;
}
void fScriptSetTurretType(tTurretLogic& turret, s32 type)
{
    turret.mTurretType = type;
}
// While this is true, fControlStep ignores the driver's next and previous facing buttons. Direct
// calls to fRotateFacing still turn the turret.
bool fScriptDisableYaw(tTurretLogic& turret)
{
    return turret.mDisableYawConstraintAdjust;
}
// Needs no further call to take effect: fControlStep reads the flag afresh at each step.
void fScriptSetDisableYaw(tTurretLogic& turret, bool on)
{
    turret.mDisableYawConstraintAdjust = on;
}
bool fScriptQuickSwitchCamera(tTurretLogic& turret)
{
    return turret.mQuickSwitchCamera;
}
void fScriptSetQuickSwitchCamera(tTurretLogic& turret, bool on)
{
    turret.mQuickSwitchCamera = on;
}
void fScriptSetMasterGoal(tTurretLogic& turret, const Ekr::tScriptObject& goal)
{
    turret.fSetMasterGoal(goal);
}
} // namespace

Ekr::tScriptObject tTurretLogic::fMakeOwnScriptInstance(HSQUIRRELVM vm)
{
    // Until the turret's script class is made, a turret gets the instance its base class makes, so
    // a script then sees it as a plain unit without the members bound below.
    return Ekr::fScriptClassData<tTurretLogic>().fIsMade() ? Ekr::fMakeScriptInstance<tTurretLogic>(vm, this)
                                                           : tUnitLogic::fMakeOwnScriptInstance(vm);
}

void tTurretLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Scripts find these members by their strings, so renaming one breaks scripts at run time with
    // no compile error. A C++ method can be renamed freely as long as its string stays.
    vm.fRootTable().fBind(
        "TurretLogic",
        Ekr::tScriptDerivedClass<tTurretLogic, tUnitLogic, Ekr::tScriptCountedAlloc<tTurretLogic>>(vm.fVm())
            .fFunc("UpgradeMaxed", &fScriptUpgradeMaxed)
            .fFunc("UpgradeLocked", &fScriptUpgradeLocked)
            .fFunc("QuickSwitchTo", &tTurretLogic::fQuickSwitchTo)
            .fFunc("TryToSell", &fScriptTryToSell)
            .fFunc("TryToRepair", &fScriptTryToRepair)
            .fFunc("TryToUpgrade", &fScriptTryToUpgrade)
            .fFunc("TryToUse", &fScriptTryToUse)
            .fFunc("EndUse", &fScriptEndUse)
            .fProp("SellingDisabled", &fScriptSellingDisabled, &fScriptSetSellingDisabled)
            .fFunc("CanRepair", &tTurretLogic::fCanRepair)
            .fFunc("ShouldRepair", &tTurretLogic::fShouldRepair)
            .fFunc("UpgradeCost", &tTurretLogic::fUpgradeCost)
            .fFunc("UpgradeIcon", &tTurretLogic::fUpgradeIcon)
            .fFunc("UpgradeName", &tTurretLogic::fUpgradeName)
            .fFunc("UpgradeDesc", &tTurretLogic::fUpgradeDesc)
            .fFunc("UpgradeFinished", &tTurretLogic::fUpgradeFinished)
            .fFunc("RepairFinished", &tTurretLogic::fRepairFinished)
            .fFunc("PowerUpTimeScale", &tTurretLogic::fPowerUpTimeScale)
            .fFunc("ApplyMotionStateToSoldiers", &tTurretLogic::fApplyMotionStateToSoldiers)
            .fProp("DisableYawConstraintAdjust", &fScriptDisableYaw, &fScriptSetDisableYaw)
            .fProp("QuickSwitchCamera", &fScriptQuickSwitchCamera, &fScriptSetQuickSwitchCamera)
            .fFunc("ShouldPushAimGoal", &tTurretLogic::fShouldPushAimGoal)
            .fProp("IdleTarget", &fScriptIdleTarget, &fScriptSetIdleTarget)
            .fProp("DeleteCallback", &fScriptDeleteCallback, &fScriptSetDeleteCallback)
            .fProp("TurretType", &fScriptTurretType, &fScriptSetTurretType)
            .fStaticFunc("Convert", &fScriptConvert)
            .fFunc("Disrupted", &tTurretLogic::fDisrupted)
            .fProp("MasterGoal", &tTurretLogic::fMasterGoal, &fScriptSetMasterGoal));
    // Registers the goal classes in the same VM, so one call to this function exports both the
    // turret and its goals.
    TurretGoals::fExportScriptInterface(vm);
}
} // namespace Gav
