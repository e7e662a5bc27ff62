#include "game/weapon/WeaponScriptExports.hpp"

#include "game/weapon/tWeapon.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::WeaponScriptExports
{
using namespace Ekr;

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

void fExportWeapon(tScriptVm& vm)
{
    vm.fRootTable().fBind("Weapon", tScriptClass<tWeapon, tScriptNoConstructor<tWeapon>>(vm.fVm()));
}
} // namespace Gav::WeaponScriptExports
