#pragma once

// The weapon's script classes: "Weapon" and the "WeaponOverrides" it reaches through
// "Overrides".

namespace Ekr
{
class tScriptVm;
}

namespace Gav::WeaponScriptExports
{
void fExportWeaponOverrides(Ekr::tScriptVm& vm);
void fExportWeapon(Ekr::tScriptVm& vm);
} // namespace Gav::WeaponScriptExports
