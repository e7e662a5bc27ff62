#pragma once

// One set of weapon banks of a unit: a turret's guns, a vehicle seat's guns, a soldier's
// weapons. In this form a station holds its counted banks, its owner and the trigger; aiming,
// targeting, lock-ons and the weapon display come with the weapon classes.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/unit/tWeaponBank.hpp"

namespace Gav
{
class tUnitLogic;

class tWeaponStation : public Ekr::tRefCounter
{
public:
    // The owner is null for a station made from script.
    explicit tWeaponStation(tUnitLogic* owner) noexcept;
    ~tWeaponStation() override;

    tUnitLogic* fOwner() const noexcept;
    Ekr::u32 fBankCount() const noexcept { return mBanks.fCount(); }
    tWeaponBank* fBankPtr(Ekr::u32 index) const noexcept
    {
        return index < mBanks.fCount() ? mBanks[index].fGetRawPtr() : nullptr;
    }
    // Appends banks until the index is valid.
    tWeaponBank& fEnsureBank(Ekr::u32 index);
    // Deletes every bank's weapons, lets the banks go and unlinks the owner.
    void fClearBanks();
    // After the unit's weapons changed: every bank spawns its weapons.
    void fRefresh(bool reloadUI);

    // Holds or releases the trigger of every bank.
    void fSetTriggerHeld(bool held) noexcept;
    bool fTriggerHeld() const noexcept { return mTriggerHeld; }
    // Per frame, on a run-list worker: touches only the station and its banks.
    void fTick(Ekr::f32 frameTime);

private:
    Ekr::tGrowableArray<tWeaponBankPtr> mBanks;
    Ekr::tEntityWeakPtr mOwner;
    bool mTriggerHeld = false;
};
using tWeaponStationPtr = Ekr::tRefCounterPtr<tWeaponStation>;
} // namespace Gav
