#pragma once

// The units' answers to the weapons that aim at them and carry them (the weapon target
// services): a unit's aim point, velocity, target cooldown, team and type, whether it is a live
// target, whether the carrying unit or its mobile turret is another machine's copy, and whether
// the level counts targets now. Installed as a unit is made, unless another is already.

namespace Gav::UnitWeaponTargets
{
void fInstall() noexcept;
} // namespace Gav::UnitWeaponTargets
