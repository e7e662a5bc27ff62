#include "game/unit/tNetWeaponBankSync.hpp"

#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
void tNetWeaponBankSync::fAttach(tUnitLogic& unit)
{
    unit.fSetStateEvents(this);
    mUnit.fReset(&unit);
}

tUnitLogic* tNetWeaponBankSync::fUnit() const noexcept
{
    return static_cast<tUnitLogic*>(mUnit.fGet());
}
} // namespace Gav
