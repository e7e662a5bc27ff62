#pragma once

// The weapon's script classes: "Weapon" and the "WeaponOverrides" it reaches through
// "Overrides", the bank fire-mode constants, and the weapon class of the UI data store
// through which the HUD reads ammunition and art.

namespace Ekr
{
class tScriptVm;
}

namespace Gav::WeaponScriptExports
{
// The weapon class's type name in the UI data store.
inline constexpr const char* cDataStoreName = "class Gav::tWeapon";

void fExportWeaponOverrides(Ekr::tScriptVm& vm);
// Registers "WeaponOverrides" first, then "Weapon", the constants and the data-store class.
void fExportWeapon(Ekr::tScriptVm& vm);
void fExportFuiInterface();
} // namespace Gav::WeaponScriptExports
