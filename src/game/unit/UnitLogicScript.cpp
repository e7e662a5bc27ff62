// The script class "UnitLogic": what level and gameplay scripts see of a unit. Its instances
// hold the unit weakly (see tUnitLogic::fPushScriptInstance).

#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tCargo.hpp"
#include "game/unit/tUnitPathServices.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
// The path comes from the shared tUnitPathServices object, which is handed the unit, and not from
// a member of the unit.
Ekr::tScriptObject fScriptUnitPath(tUnitLogic& unit)
{
    return tUnitPathServices::fGet().fUnitPathScript(unit);
}

// The unit's cargo, made on first use; the instance holds a count on it.
Ekr::tScriptObject fScriptCargo(tUnitLogic& unit)
{
    // Because the instance is counted, script can keep the cargo object after it has let go of the
    // unit.
    return Ekr::fMakeCountedScriptInstance(Ekr::fCurrentScriptVm(), &unit.fCargo());
}

// The unit's equipment manager, made on first use.
Ekr::tScriptObject fScriptEquipment(tUnitLogic& unit)
{
    return Ekr::fMakeCountedScriptInstance(Ekr::fCurrentScriptVm(), &unit.fEquipment());
}

using Ekr::f32;
using Ekr::s32;

void fScriptSetHitPointsMinPercent(tUnitLogic& unit, f32 percent)
{
    // A fraction in spite of its name: 0.25 is a quarter, while 25 is cut to 1 and a negative
    // value to 0.
    unit.fSetHitPointsMinPercent(std::clamp(percent, 0.0f, 1.0f));
}
// Flags go to script as 1 or 0, and the setters take any non-zero number as on. The other flag
// pairs below follow the same rule.
s32 fScriptTakesDamage(tUnitLogic& unit)
{
    return unit.fTakesDamage() ? 1 : 0;
}
void fScriptSetTakesDamage(tUnitLogic& unit, s32 on)
{
    unit.fSetTakesDamage(on != 0);
}
s32 fScriptUnitAttributeDestroyValue(tUnitLogic& unit)
{
    // Converted with the saturating helper, since a plain C++ cast of a floating value outside the
    // integer range is undefined. The repair cost and sell value do the same.
    return Ekr::fTruncateSaturated<Ekr::s32>(unit.fUnitAttributeDestroyValue());
}
// A killing hit through the ordinary route; "ForceDestroy" also reaches dead and ghost units.
void fScriptDestroy(tUnitLogic& unit)
{
    unit.fDestroy(false);
}
void fScriptForceDestroy(tUnitLogic& unit)
{
    unit.fDestroy(true);
}
s32 fScriptRepairCost(tUnitLogic& unit)
{
    return Ekr::fTruncateSaturated<Ekr::s32>(unit.fRepairCost());
}
s32 fScriptSellValue(tUnitLogic& unit)
{
    return Ekr::fTruncateSaturated<Ekr::s32>(unit.fSellValue());
}
s32 fScriptDisableTimeScale(tUnitLogic& unit)
{
    return unit.fDisableTimeScale() ? 1 : 0;
}
void fScriptSetDisableTimeScale(tUnitLogic& unit, s32 on)
{
    unit.fSetDisableTimeScale(on != 0);
}
// 1 only while friendly fire is on (stored 0); off and unset both read 0.
s32 fScriptFriendlyFire(tUnitLogic& unit)
{
    return unit.fFriendlyFire() ? 1 : 0;
}
// Script can only choose on or off here; a bool has no way to put the unit back to the unset state
// that the getter also reads as 0.
void fScriptSetFriendlyFire(tUnitLogic& unit, s32 on)
{
    unit.fSetFriendlyFire(on != 0);
}
s32 fScriptStageCount(tUnitLogic& unit)
{
    return static_cast<s32>(unit.fStageCount());
}
void fScriptSetStageCount(tUnitLogic& unit, s32 count)
{
    // A unit is given at least one stage: 3 stays 3, while 0 and -2 both become 1. The test comes
    // before the cast, which would turn -2 into a count of over four billion.
    unit.fSetStageCount(count > 0 ? static_cast<Ekr::u32>(count) : 1u);
}
void fScriptExplodeIntoParts(tUnitLogic& unit)
{
    unit.fExplodeIntoParts();
}
void fScriptExplodeIntoAllParts(tUnitLogic& unit)
{
    unit.fExplodeIntoAllParts();
}
void fScriptSetStateOverride(tUnitLogic& unit, s32 state, s32 keep)
{
    // The state number is passed on as given; any non-zero keep counts as true.
    unit.fSetStateOverride(state, keep != 0);
}
s32 fScriptUsesDamageStates(tUnitLogic& unit)
{
    return unit.fUsesDamageStates() ? 1 : 0;
}
void fScriptSetUsesDamageStates(tUnitLogic& unit, s32 on)
{
    unit.fSetUsesDamageStates(on != 0);
}
s32 fScriptPersistentDamageActive(tUnitLogic& unit)
{
    // Behaviour numbers below 3 count as active: 2 gives 1, 3 gives 0.
    return unit.fPersistentBehaviour() < 3 ? 1 : 0;
}
s32 fScriptIsRegeneratingHealth(tUnitLogic& unit)
{
    return unit.fIsRegeneratingHealth() ? 1 : 0;
}
void fScriptDontStopBullets(tUnitLogic& unit)
{
    // Tags the owner entity and what is below it at the time of the call. A unit without an owner
    // entity is left alone, and nothing is remembered for a later owner.
    if (Ekr::tEntity* owner = unit.fOwnerEntity())
    {
        owner->fAddGameTagsRecursive(tUnitLogic::cTagDontStopBullets);
    }
}
s32 fScriptWeaponStationCount(tUnitLogic& unit)
{
    return static_cast<s32>(unit.fWeaponStationCount());
}
// The station at the index, made with the ones before it; an index outside 0 to 63 is an error.
SQInteger fScriptWeaponStation(HSQUIRRELVM vm)
{
    // A raw Squirrel function, so that bad arguments can raise a script error. Stack slot 1 is the
    // instance the method is called on and slot 2 the first argument.
    tUnitLogic* unit = Ekr::fScriptInstancePointer<tUnitLogic>(vm, 1);
    SQInteger index = 0;
    // The order matters: the stack is checked to hold a second slot before that slot is read as an
    // integer.
    if (unit == nullptr || sq_gettop(vm) < 2 || SQ_FAILED(sq_getinteger(vm, 2, &index)))
    {
        return sq_throwerror(vm, "WeaponStation takes a station index");
    }
    // Compared as signed numbers before the cast below, so that -1 is caught here instead of
    // becoming a huge unsigned index.
    if (index < 0 || index >= static_cast<SQInteger>(tWeaponStation::cMaxBanks))
    {
        return sq_throwerror(vm, "WeaponStation index is outside 0 to 63");
    }
    // The instance counts the station, so script may hold on to it. Returning 1 tells Squirrel
    // that one result is on the stack.
    Ekr::fPushCountedScriptInstance(vm, unit->fWeaponStation(static_cast<Ekr::u32>(index)));
    return 1;
}
s32 fScriptGoalBoxCheck(tUnitLogic& unit)
{
    return unit.fGoalBoxCheck() ? 1 : 0;
}

void fScriptSetCrusherWeapon(tUnitLogic& unit, const Ekr::tStringPtr& weaponId)
{
    unit.fSetCrusherWeapon(weaponId);
}

void fScriptSetShouldUpdateCrusherVolumes(tUnitLogic& unit, s32 on)
{
    unit.fSetShouldUpdateCrusherVolumes(on != 0);
}
s32 fScriptEnableSelection(tUnitLogic& unit)
{
    return unit.fEnableSelection() ? 1 : 0;
}
void fScriptSetEnableSelection(tUnitLogic& unit, s32 on)
{
    unit.fSetSelectable(on != 0);
}
s32 fScriptUnderUserControl(tUnitLogic& unit)
{
    // Player numbers start at 0, so 0 means controlled and a negative number means no player.
    return unit.fControllingPlayer() >= 0 ? 1 : 0;
}
Ekr::tFilePathPtr fScriptUnitTypeIconPath(tUnitLogic& unit)
{
    // This getter and the next two differ only in the column they read from the unit's row.
    return unit.fRowPath(tUnitLogic::cColumnUnitTypeIcon);
}
Ekr::tFilePathPtr fScriptUnitStrategyCamIconPath(tUnitLogic& unit)
{
    return unit.fRowPath(tUnitLogic::cColumnStrategyCamIcon);
}
Ekr::tFilePathPtr fScriptUnitStrategyCamIconTintPath(tUnitLogic& unit)
{
    return unit.fRowPath(tUnitLogic::cColumnStrategyCamIconTint);
}
s32 fScriptHitpointLinkedChildrenCount(tUnitLogic& unit)
{
    return static_cast<s32>(unit.fHitpointLinkedChildrenCount());
}
// A copy of the unit's AI flags.
Ekr::AI::tAIData fScriptAIData(tUnitLogic& unit)
{
    // Script gets the flags by value, so changing them there does not change the unit's own.
    return unit.fAIData();
}

Ekr::tEntity* fScriptHitpointLinkedChild(tUnitLogic& unit, s32 index)
{
    // The sign is tested before the cast, so a negative index gives null and is never passed on as
    // a large unsigned number.
    return index >= 0 ? unit.fHitpointLinkedChild(static_cast<Ekr::u32>(index)) : nullptr;
}
void fScriptSetFireEffect(tUnitLogic& unit, s32 slot, const Ekr::tStringPtr& effect)
{
    unit.fSetFireEffect(slot, effect);
}
// An event outside 0..4 is a script error that touches no list.
SQInteger fScriptRegisterForLevelEvent(HSQUIRRELVM vm)
{
    tUnitLogic* unit = Ekr::fScriptInstancePointer<tUnitLogic>(vm, 1);
    SQInteger event = 0;
    // Checked apart from the arguments because the instance holds its unit weakly: script may
    // still have the instance when the unit is gone, and then gets this message.
    if (unit == nullptr)
    {
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    // Three slots are needed: the instance, the event and the function. The event is range-checked
    // as an SQInteger, before the cast to s32 could cut a large number down to one that looks
    // valid.
    if (sq_gettop(vm) < 3 || SQ_FAILED(sq_getinteger(vm, 2, &event)) || event < 0 ||
        event >= tLevelEventCallbacks::cEventCount)
    {
        return sq_throwerror(vm, "RegisterForLevelEvent takes a level event 0 to 4 and a function");
    }
    unit->fRegisterForLevelEvent(static_cast<s32>(event), Ekr::tScriptObject(vm, SQInteger(3)));
    // Zero means that script gets no return value.
    return 0;
}
SQInteger fScriptFireLevelEvent(HSQUIRRELVM vm)
{
    tUnitLogic* unit = Ekr::fScriptInstancePointer<tUnitLogic>(vm, 1);
    SQInteger event = 0;
    if (unit == nullptr)
    {
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    if (sq_gettop(vm) < 2 || SQ_FAILED(sq_getinteger(vm, 2, &event)) || event < 0 ||
        event >= tLevelEventCallbacks::cEventCount)
    {
        return sq_throwerror(vm, "FireLevelEvent takes a level event 0 to 4");
    }
    // The callbacks may delete the unit, so the pointer must not be used after this call.
    unit->fFireLevelEvent(static_cast<s32>(event));
    return 0;
}
// The unit's localisation texts: the country is not used.
Ekr::tLocalizedString fScriptUnitLocName(const char*, const Ekr::tStringPtr& unitId)
{
    return tUnitLogic::fLocNameOf(unitId);
}
Ekr::tLocalizedString fScriptUnitLocClass(const char*, const Ekr::tStringPtr& unitId)
{
    return tUnitLogic::fLocClassOf(unitId);
}
// 1 when the entity's props row gives a helmet.
Ekr::s32 fScriptHasHelmetProp(tUnitLogic& unit)
{
    return unit.fHasHelmetProp() ? 1 : 0;
}
// An instance of a script class derived from "UnitLogic" that script made (and so carries no
// unit) gets a new unit when it is given to an entity as its logic.
Ekr::tLogic* fBackUnitInstance(const Ekr::tScriptObject& instance)
{
    // Uncounted until the holder takes it.
    tUnitLogic* unit = new tUnitLogic();
    // Binding fails when the instance is not of the unit class or already carries a unit. Nobody
    // else refers to the new unit at that point, so it is deleted here, and null tells the caller
    // that there is no logic.
    if (!unit->fBindScriptInstance(instance))
    {
        delete unit;
        return nullptr;
    }
    return unit;
}
} // namespace

// Makes the script side of units: the hook that backs script-made instances, the class with its
// members, and the creation type constants. Members bound with fVar are read and written directly
// in the unit, while those bound with fProp or fFunc pass through a method or one of the wrappers
// above, which is where values are converted or clamped. A new member that needs a range check
// therefore belongs in a wrapper.
void tUnitLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Without this hook, an instance that script makes from a class derived from "UnitLogic" would
    // have no way to get a unit when an entity takes it as its logic.
    Ekr::tLogicHolder::fSetScriptLogicBacker(&fBackUnitInstance);
    // No constructor is exposed, so creating an instance in script does not create a unit;
    // fBackUnitInstance supplies one later.
    Ekr::tScriptDerivedClass<tUnitLogic, Ekr::tLogic, Ekr::tScriptNoConstructor<tUnitLogic>> unit(vm.fVm());
    // In the registration order the game's scripts were written against; members of parts not
    // built yet are left out and join in their place.
    unit.fProp("GoalDriven", &tUnitLogic::fGoalDriven, &tUnitLogic::fSetGoalDriven)
        .fProp("CreationType", &tUnitLogic::fCreationType, &tUnitLogic::fSetCreationType)
        .fProp("AttributeSize", &tUnitLogic::fAttributeSize)
        .fProp("AIData", &fScriptAIData)
        .fProp("Team", &tUnitLogic::fTeam, &tUnitLogic::fSetTeam)
        .fFunc("SetUnitID", &tUnitLogic::fSetUnitID)
        .fFunc("SetCountry", &tUnitLogic::fSetCountry)
        .fFunc("ReloadTimeScaleModifier", &tUnitLogic::fReloadTimeScaleModifier)
        .fProp("UnitID", &tUnitLogic::fUnitId)
        .fProp("Country", &tUnitLogic::fCountry)
        .fProp("UnitType", &tUnitLogic::fUnitType)
        .fProp("UnitTypeIconPath", &fScriptUnitTypeIconPath)
        .fProp("UnitStrategyCamIconPath", &fScriptUnitStrategyCamIconPath)
        .fProp("UnitStrategyCamIconTintPath", &fScriptUnitStrategyCamIconTintPath)
        .fProp("Equipment", &fScriptEquipment)
        .fFunc("SpawnEquip", &tUnitLogic::fSpawnEquipment)
        .fFunc("GoalBoxCheck", &fScriptGoalBoxCheck)
        .fFunc("ReachedEnemyGoal", &tUnitLogic::fReachedEnemyGoal)
        .fFunc("SetDamageTintColor", &tUnitLogic::fSetDamageTintColor)
        .fFunc(
            "FlashCriticalTint",
            +[](tUnitLogic& unit, Ekr::f32 r, Ekr::f32 g, Ekr::f32 b, Ekr::f32 a, Ekr::f32 seconds,
                Ekr::f32 rate) { unit.fFlashCriticalTint(Ekr::Math::tVec4f(r, g, b, a), seconds, rate); })
        .fFunc("EnableRTSCursorPulse", &tUnitLogic::fEnableRTSCursorPulse)
        .fFunc("ExplodeIntoParts", &fScriptExplodeIntoParts)
        .fFunc("ExplodeIntoAllParts", &fScriptExplodeIntoAllParts)
        .fFunc("SetAlternateDebrisMesh", &tUnitLogic::fSetAlternateDebrisMesh)
        .fFunc("SetAlternateDebrisMeshParent", &tUnitLogic::fSetAlternateDebrisMeshParent)
        .fFunc("SetDestroyedEffect", &tUnitLogic::fSetDestroyedEffect)
        .fFunc("SetFireEffect", &fScriptSetFireEffect)
        .fProp("EnableSelection", &fScriptEnableSelection, &fScriptSetEnableSelection)
        .fProp("UnderUserControl", &fScriptUnderUserControl)
        .fProp("HitPoints", &tUnitLogic::fHitPoints, &tUnitLogic::fSetHitPointsAsDecided)
        .fProp("MaxHitPoints", &tUnitLogic::fMaxHitPoints)
        .fProp("HealthPercent", &tUnitLogic::fHealthPercent)
        .fFunc("ResetHitPoints", &tUnitLogic::fResetHitPoints)
        .fVar("DamageModifier", &tUnitLogic::mDamageModifier)
        .fVar("HitPointsModifier", &tUnitLogic::mHitPointsModifier)
        .fVar("OutwardDamageModifier", &tUnitLogic::mOutwardDamageModifier)
        .fProp("HitPointsMinPercent", &tUnitLogic::fHitPointsMinPercent, &fScriptSetHitPointsMinPercent)
        .fVar("UseDefaultEndTransition", &tUnitLogic::mUseDefaultEndTransition)
        .fProp("WeaponStationCount", &fScriptWeaponStationCount)
        .fSquirrelFunc("WeaponStation", &fScriptWeaponStation)
        .fSquirrelFunc("RegisterForLevelEvent", &fScriptRegisterForLevelEvent)
        .fFunc("FindHitpointLinkedChildren", &tUnitLogic::fFindHitpointLinkedChildren)
        .fSquirrelFunc("FireLevelEvent", &fScriptFireLevelEvent)
        .fProp("TakesDamage", &fScriptTakesDamage, &fScriptSetTakesDamage)
        .fFunc("AddHealthBar", &tUnitLogic::fAddHealthBar)
        .fFunc("SetHealthBarColor", &tUnitLogic::fSetHealthBarColor)
        .fFunc("HitpointLinkedChildrenCount", &fScriptHitpointLinkedChildrenCount)
        .fFunc("HitpointLinkedChild", &fScriptHitpointLinkedChild)
        .fVar("FirstWaveLaunch", &tUnitLogic::mFirstWaveLaunch)
        .fStaticFunc("SpawnReplace", &tUnitLogic::fSpawnReplace)
        .fProp("ExtraMode", &tUnitLogic::fExtraMode, &tUnitLogic::fSetExtraMode)
        .fProp("CurrentPersistentEffect", &tUnitLogic::fPersistentKind)
        .fProp("UnitAttributeDestroyValue", &fScriptUnitAttributeDestroyValue)
        .fFunc("DontStopBullets", &fScriptDontStopBullets)
        .fOverload("Destroy", &fScriptDestroy, 0)
        .fFunc("ForceDestroy", &fScriptForceDestroy)
        .fVar("UseDeliveryBoxSpawnAnimation", &tUnitLogic::mUseDeliveryBoxSpawnAnimation)
        .fVar("UseCargoSpawnAnimation", &tUnitLogic::mUseCargoSpawnAnimation)
        .fVar("CargoSpawnAnimation", &tUnitLogic::mCargoSpawnAnimation)
        .fProp("RepairCost", &fScriptRepairCost)
        .fProp("SellValue", &fScriptSellValue)
        .fVar("ChildDamageTintBlend", &tUnitLogic::mChildDamageTintBlend)
        .fVar("DamageTransferModifier", &tUnitLogic::mDamageTransferModifier)
        .fFunc("RemoveFromAliveList", &tUnitLogic::fRemoveFromAliveList)
        .fFunc("SetStateOverride", &fScriptSetStateOverride)
        .fFunc("ReapplyChangeState", &tUnitLogic::fReapplyChangeState)
        .fFunc("CancelAllWeaponFire", &tUnitLogic::fCancelAllWeaponFire)
        .fProp("Pickup", &tUnitLogic::fPickup, &tUnitLogic::fSetPickup)
        .fProp("DisableTimeScale", &fScriptDisableTimeScale, &fScriptSetDisableTimeScale)
        .fFunc("SetPersonalityType", &tUnitLogic::fSetPersonalityType)
        .fFunc("AudioEvent", &tUnitLogic::fAudioEvent)
        .fFunc("LinkChildAudioLogics", &tUnitLogic::fLinkChildAudioLogics)
        .fStaticFunc("UnitLocName", &fScriptUnitLocName)
        .fStaticFunc("UnitLocClass", &fScriptUnitLocClass)
        .fProp("HasHelmetProp", &fScriptHasHelmetProp)
        .fProp("InAlarmZone", &tUnitLogic::fInAlarmZone, &tUnitLogic::fSetInAlarmZone)
        .fFunc("VocDeath", &tUnitLogic::fVocDeath)
        .fProp("UsesDamageStates", &fScriptUsesDamageStates, &fScriptSetUsesDamageStates)
        .fFunc("SetRandomlyEnabledTargettingTime", &tUnitLogic::fSetRandomTargetingTime)
        .fFunc("SetRandomlyEnabledTargettingChance", &tUnitLogic::fSetRandomTargetingChance)
        .fFunc("MovementSpeedModifier", &tUnitLogic::fMovementSpeedModifier)
        .fFunc("AddExplicitTarget", &tUnitLogic::fAddExplicitTarget)
        .fFunc("PersistentDamageActive", &fScriptPersistentDamageActive)
        .fFunc("IsRegeneratingHealth", &fScriptIsRegeneratingHealth)
        .fProp("CrusherWeapon", &tUnitLogic::fCrusherWeaponId, &fScriptSetCrusherWeapon)
        .fFunc("SetShouldUpdateCrusherVolumes", &fScriptSetShouldUpdateCrusherVolumes)
        .fFunc("AddPowerLevel", &tUnitLogic::fAddPowerLevel)
        .fProp("FriendlyFire", &fScriptFriendlyFire, &fScriptSetFriendlyFire)
        .fProp("StageCount", &fScriptStageCount, &fScriptSetStageCount)
        .fProp("ThrottleScale", &tUnitLogic::fThrottleScale, &tUnitLogic::fSetThrottleScale)
        .fProp("Cargo", &fScriptCargo)
        .fProp("UnitPath", &fScriptUnitPath);
    vm.fRootTable().fBind("UnitLogic", unit);
    // Squirrel looks up the const table while compiling, so these names have to be set before a
    // script that uses them is compiled.
    vm.fConstTable()
        .fSetInt("CREATIONTYPE_FROMLEVEL", cCreationFromLevel)
        .fSetInt("CREATIONTYPE_GHOST", cCreationGhost)
        .fSetInt("CREATIONTYPE_DISPLAYPURPOSES", cCreationDisplayPurposes)
        .fSetInt("CREATIONTYPE_FROMBUILDSITE", cCreationFromBuildSite)
        .fSetInt("CREATIONTYPE_FROMGENERATOR", cCreationFromGenerator);
}

// Leaves exactly one object on the stack. The instance is kept and reused, so script sees the same
// object each time and fields it has stored in a derived instance are still there.
void tUnitLogic::fPushScriptInstance(HSQUIRRELVM vm)
{
    // A new one is made when there is none yet, when the kept one is no longer live, or when it
    // belongs to another VM, as an object cannot be pushed onto a foreign VM's stack.
    if (mScriptInstance.fIsNull() || !mScriptInstance.fIsLive() || mScriptInstance.fVm() != vm)
    {
        mScriptInstance = fMakeOwnScriptInstance(vm);
    }
    sq_pushobject(vm, mScriptInstance.fGetObject());
}

Ekr::tScriptObject tUnitLogic::fMakeOwnScriptInstance(HSQUIRRELVM vm)
{
    // The instance gets the bare pointer without a count on the unit, which is why the destructor
    // has to detach it.
    return Ekr::fMakeScriptInstance<tUnitLogic>(vm, this);
}

// Ties an existing script instance to this unit, so that script overrides such as "OnTick" belong
// to the unit. Returns false and leaves the unit as it was when the instance is not live, is not
// of the unit class or already has a unit. The VM stack is level again on each way out.
bool tUnitLogic::fBindScriptInstance(const Ekr::tScriptObject& instance)
{
    Ekr::tScriptClassData& data = Ekr::fScriptClassData<tUnitLogic>();
    // These tests come before anything is pushed, so this way out has nothing to pop. The type tag
    // used below also needs the class to have been made.
    if (instance.fGetObject()._type != OT_INSTANCE || !instance.fIsLive() || !data.fIsMade())
    {
        return false;
    }
    HSQUIRRELVM vm = instance.fVm();
    sq_pushobject(vm, instance.fGetObject());
    SQUserPointer pointer = nullptr;
    // Squirrel compares the tag along the chain of base classes, so an instance of a script class
    // derived from "UnitLogic" passes as well.
    const bool isUnitClass = SQ_SUCCEEDED(sq_getinstanceup(vm, -1, &pointer, data.fTypeTag()));
    if (!isUnitClass)
    {
        // The failed lookup leaves an error set in the VM; it is cleared because a mismatch is an
        // ordinary result here and must not show up later as a script error.
        sq_reseterror(vm);
    }
    // A pointer that is already set means another unit stands behind the instance; taking it over
    // would leave that unit with an instance that answers for this one.
    const bool bound = isUnitClass && pointer == nullptr;
    if (bound)
    {
        sq_setinstanceup(vm, -1, this);
        // The former instance is detached before its handle is overwritten. Afterwards the unit no
        // longer knows it, and the destructor could not clear its pointer.
        Ekr::fDetachScriptInstance(mScriptInstance);
        mScriptInstance = instance;
        // Both callbacks are looked up once, here, and kept; they have to be taken again whenever
        // the instance changes.
        mOnTick = Ekr::tScriptFunction(instance, "OnTick");
        mSharedState->mOnStageChanged = Ekr::tScriptFunction(instance, "OnStageChanged");
    }
    // Matches the push above, for the bound and the refused instance alike.
    sq_pop(vm, 1);
    return bound;
}

tUnitLogic::~tUnitLogic()
{
    // Script may hold the instance longer than the unit lives. Detaching it keeps its pointer from
    // dangling, and the raw functions above then find a null unit and raise an error.
    Ekr::fDetachScriptInstance(mScriptInstance);
}
} // namespace Gav

namespace Gav
{
// Adds a script function to the unit's list for one event. False, with nothing added, for an event
// out of range or a value that is neither a script closure nor a native one.
bool tUnitLogic::fRegisterForLevelEvent(Ekr::s32 event, const Ekr::tScriptObject& function)
{
    const SQObjectType type = function.fGetObjectCopy()._type;
    if (!tLevelEventCallbacks::fIsEvent(event) || (type != OT_CLOSURE && type != OT_NATIVECLOSURE))
    {
        return false;
    }
    // The table is made at the first accepted registration, so a unit that registers nothing has
    // none, and fFireLevelEvent takes null to mean no callbacks.
    if (!mLevelEvents)
    {
        mLevelEvents = tLevelEventCallbacksPtr(new tLevelEventCallbacks());
    }
    // The unit's script instance is stored as the function's environment, so inside the callback
    // "this" is the unit as script knows it.
    mLevelEvents->fAdd(
        event, Ekr::tScriptFunction(function.fVm(), mScriptInstance.fGetObject(), function.fGetObject()));
    return true;
}

void tUnitLogic::fFireLevelEvent(Ekr::s32 event)
{
    if (mLevelEvents)
    {
        // Held: a function may delete the unit, which lets the table go.
        const tLevelEventCallbacksPtr table = mLevelEvents;
        // Nothing may touch a member after this call, as the unit itself may be gone; the local
        // pointer keeps only the table alive until the function returns.
        table->fFire(event, *this);
    }
}
} // namespace Gav
