/*
 * Creates a unit's weapon banks on demand and passes trigger, refresh and per-frame calls to them
 * in index order. The station keeps the trigger state itself, so a bank made while it is held
 * starts out held.
 */
#include "game/unit/tWeaponStation.hpp"

#include "game/unit/tUnitLogic.hpp"

namespace Gav
{
using namespace Ekr;

tWeaponStation::tWeaponStation(tUnitLogic* owner) noexcept
{
    mOwner.fReset(owner);
}

tWeaponStation::~tWeaponStation()
{
    mOwner.fDetach();
    mBanks.fSetCount(0);
}

tUnitLogic* tWeaponStation::fOwner() const noexcept
{
    return static_cast<tUnitLogic*>(mOwner.fGet());
}

tWeaponBank& tWeaponStation::fEnsureBank(u32 index)
{
    while (index >= mBanks.fCount())
    {
        // The count before the push is the new bank's own slot: index 2 on an empty station makes
        // banks 0, 1 and 2.
        tWeaponBankPtr bank(new tWeaponBank(fOwner(), this, mBanks.fCount()));
        bank->fSetTriggerHeld(mTriggerHeld);
        mBanks.fPushBack(bank);
    }
    return *mBanks[index];
}

void tWeaponStation::fClearBanks()
{
    // Weapons go first, while the list can still reach their banks.
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fDeleteWeapons();
    }
    mBanks.fSetCount(0);
    mOwner.fDetach();
}

void tWeaponStation::fRefresh(bool)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fSpawnWeapons();
    }
}

void tWeaponStation::fSetTriggerHeld(bool held) noexcept
{
    mTriggerHeld = held;
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fSetTriggerHeld(held);
    }
}

void tWeaponStation::fTick(f32 frameTime)
{
    for (u32 i = 0; i < mBanks.fCount(); ++i)
    {
        mBanks[i]->fTick(frameTime);
    }
}
} // namespace Gav
