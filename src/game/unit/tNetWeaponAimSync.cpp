/*
 * Remembers the unit given at attach and returns it cast to the unit's own type.
 */
#include "game/unit/tNetWeaponAimSync.hpp"

#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
void tNetWeaponAimSync::fAttach(tUnitLogic& unit)
{
    mUnit.fReset(&unit);
}

tUnitLogic* tNetWeaponAimSync::fUnit() const noexcept
{
    return static_cast<tUnitLogic*>(mUnit.fGet());
}
} // namespace Gav
