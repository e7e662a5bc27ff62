/*
 * Publishes weapons to two readers: Squirrel scripts, through classes bound in the root table of a
 * VM, and the HUD, through getters in the process-wide UI data store. Functions with fixed
 * arguments are thin wrappers that take the weapon by reference, while those that may answer null
 * or accept a missing argument read the script stack themselves. fExportWeapon is the full entry:
 * it binds the helper classes, then the weapon and its constants, and ends with the data-store
 * class. The getters receive an untyped pointer and read the live weapon at each call, so nothing
 * is cached here.
 */
#include "game/weapon/WeaponScriptExports.hpp"

#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/tWeaponTagLogic.hpp"
#include "game/weapon/tWeaponUI.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"

namespace Gav::WeaponScriptExports
{
using namespace Ekr;

namespace
{
// The bank fire modes: every weapon at once, or one after the other.
constexpr s32 cFireModeAll = 0;
// Scripts receive both numbers as FIRE_MODE_ constants and can hand them to a bank's FireMode,
// which takes a plain integer, so they have to agree with the bank's own reading of them.
constexpr s32 cFireModeAlternate = 1;

// The binding turns the script's "this" into the reference these wrappers take. An instance
// without a weapon behind it ends in a script error instead of reaching the body.
bool fHasTarget(tWeapon& w)
{
    return w.fHasTarget();
}
bool fIsContinuousFire(tWeapon& w)
{
    return w.fIsContinuousFire();
}
bool fCanFire(tWeapon& w)
{
    return w.fCanFire();
}
bool fFiring(tWeapon& w)
{
    return w.fFiring();
}
bool fWithinReach(tWeapon& w)
{
    return w.fWithinReach();
}
bool fIsAimingNearTarget(tWeapon& w)
{
    return w.fIsAimingNearTarget();
}
bool fSpinUp(tWeapon& w)
{
    return w.fSpinUp();
}
bool fRapidFire(tWeapon& w)
{
    return w.fRapidFire();
}
void fSpawnReloadEffect(tWeapon& w, s32 muzzle)
{
    w.fSpawnReloadEffect(muzzle);
}
void fUseUI(tWeapon& w)
{
    // Takes no argument and switches one way: the weapon's mUseUI becomes 1, and no binding here
    // sets it back.
    w.fSetUseUI();
}
void fAddPlayerShotStat(tWeapon& w, const char* name)
{
    // A null name becomes the empty one, which the weapon does not record: after "kills" and ""
    // its list holds "kills" alone.
    w.fAddPlayerShotStat(tStringPtr(name != nullptr ? name : ""));
}
// The entity functions answer null, not an empty instance, when there is no entity.
template <tEntity* (*tCall)(tWeapon&, HSQUIRRELVM)>
SQInteger fEntityFunc(HSQUIRRELVM vm)
{
    // Slot 1 of a native call's stack is "this"; the script's own arguments start at slot 2, where
    // tCall reads them.
    tWeapon* weapon = fScriptInstancePointer<tWeapon>(vm, 1);
    if (weapon == nullptr)
    {
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    fPushCountedScriptInstance(vm, tCall(*weapon, vm));
    // The count tells Squirrel that the value on top of the stack is the result, so a null entity
    // still returns a value.
    return 1;
}
tEntity* fEntityArg(HSQUIRRELVM vm)
{
    // A stack top of 2 means one argument besides "this". A missing argument gives null, so
    // SetTurretEntity() passes a null entity on to the weapon.
    return sq_gettop(vm) >= 2 ? fScriptInstancePointer<tEntity>(vm, 2) : nullptr;
}
tEntity* fSetTurretEntityNamed(tWeapon& w, HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    // Without a string argument the weapon is not touched: the call answers null and the turret
    // stays as it was.
    if (sq_gettop(vm) < 2 || SQ_FAILED(sq_getstring(vm, 2, &name)))
    {
        return nullptr;
    }
    return w.fSetTurretEntityNamed(tStringPtr(name));
}
tEntity* fSetTurretEntity(tWeapon& w, HSQUIRRELVM vm)
{
    return w.fSetTurretEntity(fEntityArg(vm));
}
tEntity* fTurretEntity(tWeapon& w, HSQUIRRELVM)
{
    return w.fTurretEntity();
}
tEntity* fSetAnimated(tWeapon& w, HSQUIRRELVM vm)
{
    return w.fSetAnimatedEntity(fEntityArg(vm));
}
tEntity* fSetAITargetOverride(tWeapon& w, HSQUIRRELVM vm)
{
    tEntity* entity = fEntityArg(vm);
    w.fSetAITargetOverride(entity);
    // Answers the entity that was passed in, not a state read back from the weapon, because
    // fEntityFunc needs an entity to push.
    return entity;
}
bool fAIFireOverride(tWeapon& w)
{
    return w.fAIFireOverride();
}
void fSetAIFireOverride(tWeapon& w, bool value)
{
    w.fSetAIFireOverride(value);
}
bool fEnabled(tWeapon& w)
{
    return w.fEnabled();
}
void fSetEnabled(tWeapon& w, bool value)
{
    w.fSetEnabled(value);
}
tWeaponOverrides* fOverrides(tWeapon& w)
{
    // The script works on the weapon's own record and not on a copy, so SetDamageMod on the result
    // changes this weapon.
    return &w.fOverrides();
}
// Null for an empty or unknown id; the script keeps a count on the melee weapon it receives.
SQInteger fSetMeleeWeapon(HSQUIRRELVM vm)
{
    tWeapon* weapon = fScriptInstancePointer<tWeapon>(vm, 1);
    if (weapon == nullptr)
    {
        return sq_throwerror(vm, "'this' pointer is NULL!");
    }
    const SQChar* id = nullptr;
    if (sq_gettop(vm) < 2 || SQ_FAILED(sq_getstring(vm, 2, &id)))
    {
        // A missing or non-string id counts as the empty one, so SetMeleeWeapon() and
        // SetMeleeWeapon(5) answer null without a script error and leave the present melee weapon
        // in place.
        id = "";
    }
    fPushCountedScriptInstance(vm, weapon->fSetMeleeWeapon(tStringPtr(id), tWeaponDescTable::fInstance()));
    return 1;
}
s32 fIsDebugWeapon(tWeapon& w)
{
    return w.fIsDebugWeapon();
}
void fSetIsDebugWeapon(tWeapon& w, s32 value)
{
    // An integer and not a flag: the number is kept as given, so a script that writes 7 reads 7
    // back.
    w.fSetIsDebugWeapon(value);
}

// The cast from void* is unchecked. The object put into the data store must have been a tWeapon
// pointer; a pointer to a base class may hold another address.
tWeapon& fWeaponOf(void* instance)
{
    return *static_cast<tWeapon*>(instance);
}

// A descriptor without this path gives the HUD an empty text, and fCStr is not asked of a null
// path.
tLocalizedString fPathText(const tFilePathPtr& path)
{
    return tLocalizedString::fFromCString(path.fNull() ? "" : path.fCStr());
}
} // namespace

void fExportWeaponOverrides(tScriptVm& vm)
{
    // Script writes store the multiplier as given; only the upgrade rows clamp it.
    vm.fRootTable().fBind("WeaponOverrides",
                          tScriptClass<tWeaponOverrides, tScriptNoConstructor<tWeaponOverrides>>(vm.fVm())
                              .fVar("ReloadMultiplier", &tWeaponOverrides::mReloadMultiplier)
                              .fVar("EnableScope", &tWeaponOverrides::mEnableScope)
                              .fFunc("SetDamageMod", &tWeaponOverrides::fSetDamageMod)
                              .fFunc("DamageMod", &tWeaponOverrides::fDamageMod));
}

// A VM that has been reset needs this call again before scripts can use weapons.
void fExportWeapon(tScriptVm& vm)
{
    tWeaponTagLogic::fExportScriptInterface(vm);
    tWeaponUI::fExportScriptInterface(vm);
    // Comes before "Weapon", whose Overrides function hands out instances of this class.
    fExportWeaponOverrides(vm);
    // fFunc binds typed functions, fSquirrelFunc those that read the stack, and fProp a getter and
    // setter used like a field, as in w.Enabled = false. Weapon() in a script makes an instance
    // with no weapon behind it, and calling a function on it raises an error.
    vm.fRootTable().fBind("Weapon",
                          tScriptClass<tWeapon, tScriptNoConstructor<tWeapon>>(vm.fVm())
                              .fFunc("HasTarget", &fHasTarget)
                              .fFunc("IsContinuousFire", &fIsContinuousFire)
                              .fFunc("CanFire", &fCanFire)
                              .fFunc("Firing", &fFiring)
                              .fFunc("WithinReach", &fWithinReach)
                              .fFunc("IsAimingNearTarget", &fIsAimingNearTarget)
                              .fFunc("SpawnReloadEffect", &fSpawnReloadEffect)
                              .fFunc("UseUI", &fUseUI)
                              .fFunc("AddPlayerShotStat", &fAddPlayerShotStat)
                              .fSquirrelFunc("SetTurretEntityNamed", &fEntityFunc<&fSetTurretEntityNamed>)
                              .fSquirrelFunc("SetTurretEntity", &fEntityFunc<&fSetTurretEntity>)
                              .fSquirrelFunc("TurretEntity", &fEntityFunc<&fTurretEntity>)
                              .fSquirrelFunc("SetAnimated", &fEntityFunc<&fSetAnimated>)
                              .fFunc("SpinUp", &fSpinUp)
                              .fFunc("RapidFire", &fRapidFire)
                              .fSquirrelFunc("SetAITargetOverride", &fEntityFunc<&fSetAITargetOverride>)
                              .fProp("AIFireOverride", &fAIFireOverride, &fSetAIFireOverride)
                              .fProp("Enabled", &fEnabled, &fSetEnabled)
                              .fFunc("Overrides", &fOverrides)
                              .fSquirrelFunc("SetMeleeWeapon", &fSetMeleeWeapon)
                              .fProp("IsDebugWeapon", &fIsDebugWeapon, &fSetIsDebugWeapon));
    // Squirrel resolves constants while it compiles, so this has to run before any script that
    // names them is compiled.
    vm.fConstTable()
        .fSetInt("FIRE_MODE_ALL", cFireModeAll)
        .fSetInt("FIRE_MODE_ALTERNATE", cFireModeAlternate);
    // The data store belongs to the process and not to the VM, so exporting to a second VM
    // registers the class there again.
    fExportFuiInterface();
}

void fExportFuiInterface()
{
    using tInt = tDataStoreFunction::tIntFunction;
    using tText = tDataStoreFunction::tTextFunction;
    // Readers find the class by cDataStoreName and each getter by its exact member name. There are
    // only integer and text getters, so isReloading answers 1 or 0.
    tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"ammoCount", tInt([](void* w, tFuiFunctionArgs&)
                                         { return static_cast<s32>(fWeaponOf(w).fAmmoCount()); })})
        .fAddFunction(
            {"poolCount", tInt([](void* w, tFuiFunctionArgs&)
                               { return Ekr::fTruncateSaturated<Ekr::s32>(fWeaponOf(w).fPoolCount()); })})
        .fAddFunction({"ammoMax", tInt([](void* w, tFuiFunctionArgs&) { return fWeaponOf(w).fAmmoMax(); })})
        .fAddFunction({"weaponIcon", tText([](void* w, tFuiFunctionArgs&)
                                           { return fPathText(fWeaponOf(w).fDesc().mWeaponIcon); })})
        .fAddFunction({"ammoIcon", tText([](void* w, tFuiFunctionArgs&)
                                         { return fPathText(fWeaponOf(w).fDesc().mAmmoIcon); })})
        .fAddFunction({"ammoDisplayStyle",
                       tText(
                           [](void* w, tFuiFunctionArgs&)
                           {
                               // Refers to the descriptor's own string; a null style becomes an
                               // empty text, as the paths do.
                               const tStringPtr& style = fWeaponOf(w).fDesc().mAmmoDisplayStyle;
                               return tLocalizedString::fFromCString(style.fNull() ? "" : style.fCStr());
                           })})
        .fAddFunction({"isReloading",
                       tInt([](void* w, tFuiFunctionArgs&) { return fWeaponOf(w).fIsReloading() ? 1 : 0; })})
        .fAddFunction({"ammoArt", tText([](void* w, tFuiFunctionArgs&)
                                        { return fPathText(fWeaponOf(w).fDesc().mAmmoArt); })})
        .fAddFunction({"ammoEmpty", tText([](void* w, tFuiFunctionArgs&)
                                          { return fPathText(fWeaponOf(w).fDesc().mAmmoEmpty); })})
        .fAddFunction({"ammoFront", tText([](void* w, tFuiFunctionArgs&)
                                          { return fPathText(fWeaponOf(w).fDesc().mAmmoFront); })})
        .fAddFunction({"ammoBack", tText([](void* w, tFuiFunctionArgs&)
                                         { return fPathText(fWeaponOf(w).fDesc().mAmmoBack); })});
}
} // namespace Gav::WeaponScriptExports
