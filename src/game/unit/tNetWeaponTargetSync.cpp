/*
 * Links one unit weakly, so callers must check the returned pointer for null.
 */
#include "game/unit/tNetWeaponTargetSync.hpp"

#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
void tNetWeaponTargetSync::fAttach(tUnitLogic& unit)
{
    mUnit.fReset(&unit);
}

tUnitLogic* tNetWeaponTargetSync::fUnit() const noexcept
{
    return static_cast<tUnitLogic*>(mUnit.fGet());
}
} // namespace Gav
