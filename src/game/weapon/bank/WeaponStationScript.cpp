// The script classes "WeaponStation" and "WeaponBank". Banks and weapons reach scripts as
// counted instances, so a script holding one keeps it alive after its station lets it go.

#include "game/weapon/bank/tWeaponStation.hpp"

#include "engine/script/ScriptStack.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// Bank(index) raises an error for a wrong argument or an index out of range. The limit is
// cMaxBanks and not BankCount: an index beyond the present banks goes to fEnsureBank instead of
// being refused.
SQInteger fScriptBank(HSQUIRRELVM vm)
{
    tWeaponStation* station = fScriptInstancePointer<tWeaponStation>(vm, 1);
    SQInteger index = 0;
    if (station == nullptr || sq_gettop(vm) < 2 || SQ_FAILED(sq_getinteger(vm, 2, &index)))
    {
        return sq_throwerror(vm, "Bank takes a bank index");
    }
    // Checked while the index is still signed: cast to u32 first, -1 would become 4294967295.
    if (index < 0 || index >= static_cast<SQInteger>(tWeaponStation::cMaxBanks))
    {
        // With a limit of 4, index 4 reads "Bank index 4 is outside 0 to 3". Squirrel copies the
        // text when the error is thrown, so the local string may end with this function.
        const std::string message = "Bank index " + std::to_string(index) + " is outside 0 to " +
                                    std::to_string(tWeaponStation::cMaxBanks - 1);
        return sq_throwerror(vm, message.c_str());
    }
    fPushCountedScriptInstance(vm, station->fEnsureBank(static_cast<u32>(index)));
    return 1;
}

s32 fScriptBankCount(tWeaponStation& station)
{
    return static_cast<s32>(station.fBankCount());
}

// Both classes offer Reload and IsContinuousFire to scripts. The station's functions carry
// "Station" in their names, so that an address such as &fScriptReload means one function alone.
void fScriptStationReload(tWeaponStation& station)
{
    station.fReload();
}

void fScriptSpinUp(tWeaponStation& station, bool on)
{
    station.fSpinUp(on);
}

bool fScriptStationIsContinuousFire(tWeaponStation& station)
{
    return station.fIsContinuousFire();
}

s32 fScriptToggleCameraButton(tWeaponStation& station)
{
    return station.mToggleCameraButton;
}

void fScriptSetToggleCameraButton(tWeaponStation& station, s32 action)
{
    station.mToggleCameraButton = action;
}

void fScriptShowHideReticle(tWeaponStation& station, bool show)
{
    station.fShowHideReticle(show);
}

// The HUD's script object; an empty object without a HUD.
tScriptObject fScriptWeaponUI(tWeaponStation& station)
{
    // Without the null check a station that has no HUD would fail here; the script gets an empty
    // object to test instead.
    const tWeaponUI* const ui = station.fWeaponUI();
    return ui != nullptr ? ui->fScriptObject() : tScriptObject();
}

f32 fScriptLockTimer(tWeaponStation& station)
{
    return station.fLockTimer();
}

void fScriptSetLockTimer(tWeaponStation& station, f32 seconds)
{
    station.fSetLockTimer(seconds);
}

// One body serves two script functions: AddWeapon passes true for tRecursive and
// AddWeaponNoRecurse passes false, and the flag goes on to the bank unchanged.
template <bool tRecursive>
SQInteger fScriptAddWeapon(HSQUIRRELVM vm)
{
    tWeaponBank* bank = fScriptInstancePointer<tWeaponBank>(vm, 1);
    const SQChar* id = nullptr;
    // Slot 1 is the bank, slot 2 the id and slot 3 the attach name. Only the id is required, so a
    // call without it, or with one that is not a string, raises an error.
    if (bank == nullptr || sq_gettop(vm) < 2 || SQ_FAILED(sq_getstring(vm, 2, &id)))
    {
        return sq_throwerror(vm, "AddWeapon takes a weapon id and an attach name");
    }
    const SQChar* attach = "";
    // The attach name is optional: left out, or not a string, it counts as empty and the weapon is
    // still added. AddWeapon("rifle") and AddWeapon("rifle", null) therefore do the same.
    if (sq_gettop(vm) >= 3 && SQ_FAILED(sq_getstring(vm, 3, &attach)))
    {
        attach = "";
    }
    fPushCountedScriptInstance(vm, bank->fAddWeapon(tStringPtr(id), tStringPtr(attach), tRecursive));
    return 1;
}

SQInteger fScriptWeapon(HSQUIRRELVM vm)
{
    tWeaponBank* bank = fScriptInstancePointer<tWeaponBank>(vm, 1);
    // Starts out of range, so an index that was never read could not pass for the first weapon.
    SQInteger index = -1;
    if (bank == nullptr || sq_gettop(vm) < 2 || SQ_FAILED(sq_getinteger(vm, 2, &index)))
    {
        return sq_throwerror(vm, "Weapon takes a weapon index");
    }
    // Unlike Bank, an index out of range answers null and raises no error. With two weapons, 0 and
    // 1 give a weapon, while 2 and -1 give null; fWeaponPtr is not called for those.
    const bool valid = index >= 0 && index < static_cast<SQInteger>(bank->fWeaponCount());
    fPushCountedScriptInstance(vm, valid ? bank->fWeaponPtr(static_cast<u32>(index)) : nullptr);
    return 1;
}

// The first index that Weapon answers with null; valid ones run from 0 to one less than this.
s32 fScriptWeaponCount(tWeaponBank& bank)
{
    return static_cast<s32>(bank.fWeaponCount());
}
void fScriptReload(tWeaponBank& bank)
{
    bank.fReload();
}
void fScriptReloadAfterTimer(tWeaponBank& bank)
{
    bank.fReloadAfterTimer();
}
bool fScriptReloading(tWeaponBank& bank)
{
    return bank.fAnyReloading();
}
bool fScriptIsContinuousFire(tWeaponBank& bank)
{
    return bank.fIsContinuousFire();
}
bool fScriptIsMelee(tWeaponBank& bank)
{
    return bank.fIsMelee();
}
s32 fScriptBankID(tWeaponBank& bank)
{
    return static_cast<s32>(bank.fBankID());
}
s32 fScriptFireMode(tWeaponBank& bank)
{
    return bank.fFireMode();
}
// The mode arrives as a plain integer. The names scripts use for it, FIRE_MODE_ALL (0) and
// FIRE_MODE_ALTERNATE (1), are set by fExportWeapon and not by the export below.
void fScriptSetFireMode(tWeaponBank& bank, s32 mode)
{
    bank.fSetFireMode(mode);
}
s32 fScriptTriggerButton(tWeaponBank& bank)
{
    return bank.fTriggerButton();
}
void fScriptSetTriggerButton(tWeaponBank& bank, s32 button)
{
    bank.fSetTriggerButton(button);
}
bool fScriptEnabled(tWeaponBank& bank)
{
    return bank.fEnabled();
}
void fScriptSetEnabled(tWeaponBank& bank, bool enabled)
{
    bank.fSetEnabled(enabled);
}
void fScriptClearWeapons(tWeaponBank& bank)
{
    bank.fClearWeapons();
}
bool fScriptWantsLocks(tWeaponBank& bank)
{
    return bank.fWantsLocks();
}
tStringPtr fScriptMoStateFunctionName(tWeaponBank& bank)
{
    return bank.fMoStateFunctionName();
}
// The getter and setter both go through tStringPtr, so scripts read and write this property as a
// string.
void fScriptSetMoStateFunctionName(tWeaponBank& bank, const tStringPtr& name)
{
    bank.fSetMoStateFunctionName(name);
}
bool fScriptOnlyReloadWhenAllWeaponsEmpty(tWeaponBank& bank)
{
    return bank.fOnlyReloadWhenAllWeaponsEmpty();
}
void fScriptSetOnlyReloadWhenAllWeaponsEmpty(tWeaponBank& bank, bool value)
{
    bank.fSetOnlyReloadWhenAllWeaponsEmpty(value);
}
bool fScriptShowLockOnText(tWeaponBank& bank)
{
    return bank.fShowLockOnText();
}
void fScriptSetShowLockOnText(tWeaponBank& bank, bool value)
{
    bank.fSetShowLockOnText(value);
}
} // namespace

// Binds the bank and the station only. AddWeapon and Weapon hand out tWeapon instances, whose
// class comes from WeaponScriptExports::fExportWeapon, so a VM needs both exports before scripts
// handle a bank's weapons.
void tWeaponStation::fExportScriptInterface(tScriptVm& vm)
{
    // No constructor is bound for a bank: scripts get a working one from a station's Bank
    // function.
    vm.fRootTable().fBind(
        "WeaponBank",
        tScriptClass<tWeaponBank, tScriptNoConstructor<tWeaponBank>>(vm.fVm())
            .fSquirrelFunc("AddWeapon", &fScriptAddWeapon<true>)
            .fSquirrelFunc("AddWeaponNoRecurse", &fScriptAddWeapon<false>)
            .fFunc("WeaponCount", &fScriptWeaponCount)
            .fSquirrelFunc("Weapon", &fScriptWeapon)
            .fFunc("Reload", &fScriptReload)
            .fFunc("ReloadAfterTimer", &fScriptReloadAfterTimer)
            .fFunc("Reloading", &fScriptReloading)
            .fFunc("IsContinuousFire", &fScriptIsContinuousFire)
            .fFunc("IsMelee", &fScriptIsMelee)
            .fFunc("BankID", &fScriptBankID)
            .fProp("FireMode", &fScriptFireMode, &fScriptSetFireMode)
            .fProp("TriggerButton", &fScriptTriggerButton, &fScriptSetTriggerButton)
            .fProp("Enabled", &fScriptEnabled, &fScriptSetEnabled)
            .fFunc("ClearWeapons", &fScriptClearWeapons)
            .fFunc("WantsLocks", &fScriptWantsLocks)
            .fProp("MoStateFunctionName", &fScriptMoStateFunctionName, &fScriptSetMoStateFunctionName)
            .fProp("OnlyReloadWhenAllWeaponsEmpty", &fScriptOnlyReloadWhenAllWeaponsEmpty,
                   &fScriptSetOnlyReloadWhenAllWeaponsEmpty)
            .fProp("ShowLockOnText", &fScriptShowLockOnText, &fScriptSetShowLockOnText));
    // A station, unlike a bank, can be made by a script, which is why it has a counted allocator
    // in place of tScriptNoConstructor.
    vm.fRootTable().fBind("WeaponStation",
                          tScriptClass<tWeaponStation, tScriptCountedAlloc<tWeaponStation>>(vm.fVm())
                              .fSquirrelFunc("Bank", &fScriptBank)
                              .fFunc("BankCount", &fScriptBankCount)
                              .fFunc("Reload", &fScriptStationReload)
                              .fFunc("SpinUp", &fScriptSpinUp)
                              .fFunc("IsContinuousFire", &fScriptStationIsContinuousFire)
                              .fProp("ToggleCameraButton", &fScriptToggleCameraButton,
                                     &fScriptSetToggleCameraButton)
                              .fFunc("ShowHideReticle", &fScriptShowHideReticle)
                              .fFunc("WeaponUI", &fScriptWeaponUI)
                              .fProp("LockTimer", &fScriptLockTimer, &fScriptSetLockTimer));
}
} // namespace Gav
