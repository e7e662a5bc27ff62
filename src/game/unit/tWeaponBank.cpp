/*
 * Ties a bank to its station and slot, and reaches the owning unit through a weak entity pointer.
 */
#include "game/unit/tWeaponBank.hpp"

#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
using namespace Ekr;

tWeaponBank::tWeaponBank(tUnitLogic* owner, tWeaponStation* station, u32 index) noexcept
    : mStation(station), mIndex(index)
{
    mOwner.fReset(owner);
}

tUnitLogic* tWeaponBank::fOwner() const noexcept
{
    return static_cast<tUnitLogic*>(mOwner.fGet());
}
} // namespace Gav
