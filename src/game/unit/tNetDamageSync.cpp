/*
 * Links a unit and its hit-point component both ways; fUnit's downcast holds because only fAttach
 * sets mUnit.
 */
#include "game/unit/tNetDamageSync.hpp"

#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
void tNetDamageSync::fAttach(tUnitLogic& unit)
{
    unit.fSetHitPointComponent(this);
    mUnit.fReset(&unit);
}

tUnitLogic* tNetDamageSync::fUnit() const noexcept
{
    return static_cast<tUnitLogic*>(mUnit.fGet());
}
} // namespace Gav
