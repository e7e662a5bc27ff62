#pragma once

// What a weapon asks of the units it aims at and of the unit that carries it: a target's aim
// point and velocity, its target cooldown, team and unit type, whether it is a live target,
// whether the carrying unit is another machine's copy, and whether the level counts targets
// now. Units install these answers into the weapons' hooks as they are made.

namespace Gav::UnitWeaponTargets
{
void fInstall() noexcept;
} // namespace Gav::UnitWeaponTargets
