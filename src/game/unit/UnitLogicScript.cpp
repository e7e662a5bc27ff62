// The script class "UnitLogic": what level and gameplay scripts see of a unit. Its instances
// hold the unit weakly (see tUnitLogic::fPushScriptInstance).

#include "game/unit/tUnitLogic.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;

void fScriptSetHitPointsMinPercent(tUnitLogic& unit, f32 percent)
{
    unit.fSetHitPointsMinPercent(std::clamp(percent, 0.0f, 1.0f));
}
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
    return static_cast<s32>(unit.fUnitAttributeDestroyValue());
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
    return static_cast<s32>(unit.fRepairCost());
}
s32 fScriptSellValue(tUnitLogic& unit)
{
    return static_cast<s32>(unit.fSellValue());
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
    unit.fSetStageCount(count > 0 ? static_cast<Ekr::u32>(count) : 1u);
}
} // namespace

void tUnitLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptDerivedClass<tUnitLogic, Ekr::tLogic, Ekr::tScriptNoConstructor<tUnitLogic>> unit(vm.fVm());
    unit.fProp("CreationType", &tUnitLogic::fCreationType, &tUnitLogic::fSetCreationType)
        .fProp("Team", &tUnitLogic::fTeam, &tUnitLogic::fSetTeam)
        .fFunc("SetUnitID", &tUnitLogic::fSetUnitId)
        .fFunc("SetCountry", &tUnitLogic::fSetCountry)
        .fProp("UnitID", &tUnitLogic::fUnitId)
        .fProp("Country", &tUnitLogic::fCountry)
        .fProp("UnitType", &tUnitLogic::fUnitType)
        .fProp("HitPoints", &tUnitLogic::fHitPoints, &tUnitLogic::fSetHitPoints)
        .fProp("MaxHitPoints", &tUnitLogic::fMaxHitPoints)
        .fProp("HealthPercent", &tUnitLogic::fHealthPercent)
        .fProp("DamageModifier", &tUnitLogic::fDamageModifier, &tUnitLogic::fSetDamageModifier)
        .fProp("HitPointsModifier", &tUnitLogic::fHitPointsModifier, &tUnitLogic::fSetHitPointsModifier)
        .fProp("HitPointsMinPercent", &tUnitLogic::fHitPointsMinPercent, &fScriptSetHitPointsMinPercent)
        .fProp("TakesDamage", &fScriptTakesDamage, &fScriptSetTakesDamage)
        .fProp("UnitAttributeDestroyValue", &fScriptUnitAttributeDestroyValue)
        .fOverload("Destroy", &fScriptDestroy, 0)
        .fFunc("ForceDestroy", &fScriptForceDestroy)
        .fProp("RepairCost", &fScriptRepairCost)
        .fProp("SellValue", &fScriptSellValue)
        .fProp("DamageTransferModifier", &tUnitLogic::fDamageTransferModifier,
               &tUnitLogic::fSetDamageTransferModifier)
        .fProp("DisableTimeScale", &fScriptDisableTimeScale, &fScriptSetDisableTimeScale)
        .fFunc("SetRandomlyEnabledTargettingTime", &tUnitLogic::fSetRandomTargetingTime)
        .fFunc("SetRandomlyEnabledTargettingChance", &tUnitLogic::fSetRandomTargetingChance)
        .fProp("FriendlyFire", &fScriptFriendlyFire, &fScriptSetFriendlyFire)
        .fProp("StageCount", &fScriptStageCount, &fScriptSetStageCount);
    vm.fRootTable().fBind("UnitLogic", unit);
    vm.fConstTable()
        .fSetInt("CREATIONTYPE_FROMLEVEL", cCreationFromLevel)
        .fSetInt("CREATIONTYPE_GHOST", cCreationGhost)
        .fSetInt("CREATIONTYPE_DISPLAYPURPOSES", cCreationDisplayPurposes)
        .fSetInt("CREATIONTYPE_FROMBUILDSITE", cCreationFromBuildSite)
        .fSetInt("CREATIONTYPE_FROMGENERATOR", cCreationFromGenerator);
}

void tUnitLogic::fPushScriptInstance(HSQUIRRELVM vm)
{
    if (mScriptInstance.fIsNull() || !mScriptInstance.fIsLive() || mScriptInstance.fVm() != vm)
    {
        mScriptInstance = Ekr::fMakeScriptInstance<tUnitLogic>(vm, this);
    }
    sq_pushobject(vm, mScriptInstance.fGetObject());
}

bool tUnitLogic::fBindScriptInstance(const Ekr::tScriptObject& instance)
{
    Ekr::tScriptClassData& data = Ekr::fScriptClassData<tUnitLogic>();
    if (instance.fGetObject()._type != OT_INSTANCE || !instance.fIsLive() || !data.fIsMade())
    {
        return false;
    }
    HSQUIRRELVM vm = instance.fVm();
    sq_pushobject(vm, instance.fGetObject());
    SQUserPointer pointer = nullptr;
    const bool isUnitClass = SQ_SUCCEEDED(sq_getinstanceup(vm, -1, &pointer, data.fTypeTag()));
    if (!isUnitClass)
    {
        sq_reseterror(vm);
    }
    const bool bound = isUnitClass && pointer == nullptr;
    if (bound)
    {
        sq_setinstanceup(vm, -1, this);
        Ekr::fDetachScriptInstance(mScriptInstance);
        mScriptInstance = instance;
    }
    sq_pop(vm, 1);
    return bound;
}

tUnitLogic::~tUnitLogic()
{
    Ekr::fDetachScriptInstance(mScriptInstance);
}
} // namespace Gav
