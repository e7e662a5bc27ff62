#pragma once

// One bank of a weapon station: weapons fired together by one trigger. In this form a bank
// holds its place in the station and its trigger; its weapons come with the weapon classes.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tUnitLogic;
class tWeaponStation;

class tWeaponBank : public Ekr::tRefCounter
{
public:
    tWeaponBank(tUnitLogic* owner, tWeaponStation* station, Ekr::u32 index) noexcept;

    Ekr::u32 fIndex() const noexcept { return mIndex; }
    tWeaponStation* fStation() const noexcept { return mStation; }
    tUnitLogic* fOwner() const noexcept;
    Ekr::u32 fWeaponCount() const noexcept { return 0; }

    // Spawns and deletes the bank's weapons.
    void fSpawnWeapons() {}
    void fDeleteWeapons() {}

    bool fTriggerHeld() const noexcept { return mTriggerHeld; }
    void fSetTriggerHeld(bool held) noexcept { mTriggerHeld = held; }
    void fTick(Ekr::f32) {}

private:
    Ekr::tEntityWeakPtr mOwner;
    tWeaponStation* mStation;
    Ekr::u32 mIndex;
    bool mTriggerHeld = false;
};
using tWeaponBankPtr = Ekr::tRefCounterPtr<tWeaponBank>;
} // namespace Gav
