#pragma once

// One set of weapon banks of a unit: a turret's guns, a vehicle seat's guns, a soldier's
// weapons. A station holds its counted banks by index, its owner and the trigger, keeps the
// range summary of its weapons and forwards the per-frame calls to its banks. A player's station
// keeps the ammunition counters its weapon HUD shows and hands the HUD to its weapons; the rest
// of the player side (screen targets, lock-ons, the reticle) is not here yet.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/player/tPlayerWeakPtr.hpp"
#include "game/unit/tWeaponBank.hpp"
#include "game/weapon/tWeaponUI.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tUnitLogic;

class tWeaponStation : public Ekr::tRefCounter
{
public:
    // The owner is null for a station made from script.
    explicit tWeaponStation(tUnitLogic* owner = nullptr) noexcept;
    ~tWeaponStation() override;

    tUnitLogic* fOwner() const noexcept;
    Ekr::u32 fBankCount() const noexcept { return mBanks.fCount(); }
    tWeaponBank* fBankPtr(Ekr::u32 index) const noexcept
    {
        return index < mBanks.fCount() ? mBanks[index].fGetRawPtr() : nullptr;
    }
    // A station holds at most this many banks.
    static constexpr Ekr::u32 cMaxBanks = 64;
    // Appends banks until the index is valid; an index of cMaxBanks or more is a script error
    // that makes nothing and gives null.
    tWeaponBank* fEnsureBank(Ekr::u32 index);
    bool fIsValidBankIndex(Ekr::s32 index) const noexcept
    {
        return index >= 0 && static_cast<Ekr::u32>(index) < mBanks.fCount();
    }
    // Deletes every bank's weapons, lets the banks go and unlinks the owner.
    void fClearBanks();
    // After the unit's weapons changed: every bank spawns its weapons, then the summary.
    void fRefresh(bool reloadUI);
    // Refreshes every bank from its weapons and gathers the ranges: the outer range is the
    // largest maximum range (overrides applied), the inner the smallest minimum range.
    void fRecomputeSummary();
    Ekr::f32 fOuterRange() const noexcept { return mOuterRange; }
    Ekr::f32 fInnerRange() const noexcept { return mInnerRange; }
    bool fWantsLocks() const noexcept { return mWantsLocks; }

    // Forwards to every bank.
    bool fTryFire();
    void fEndFire();
    void fSetAIFireOverride(bool value);
    void fReloadIfNeeded();
    bool fAnyFiring() const noexcept;
    bool fAnyReadyToShoot() const noexcept;
    bool fAnyInEngageRange() const noexcept;
    // A shell camera follows a volley of one of the banks.
    bool fAnyShellCamera() const noexcept;

    // A player takes the guns: every bank hands its weapons to the player (a null player does
    // nothing, another player's control is released first); the release hands them back to AI.
    // A local player taking the station gets its weapon HUD (made when there is none): its
    // viewport index, user control, and the HUD for every weapon; the release lets the HUD go.
    void fSetPlayer(tPlayer* player);
    void fReleaseControl();
    tPlayer* fPlayer() const noexcept { return mPlayer.fGet(); }
    tWeaponUI* fWeaponUI() const noexcept { return mWeaponUI.fGetRawPtr(); }
    // The HUD the HUD's scripts made for the station (replacing the one it had).
    void fSetWeaponUI(tWeaponUI* ui) noexcept { mWeaponUI = ui; }
    // A player's buttons in the input set become bank fire: the bank's decision, then fire (a
    // lock bank fires its gathered volley), end of fire, or nothing; the decision is answered.
    Ekr::s32 fHandleBankInput(Ekr::u32 bankIndex, Ekr::u32 inputSet, Ekr::f32 dt);
    // Every bank's input in order.
    void fHandleInput(Ekr::u32 inputSet, Ekr::f32 dt);

    // Holds or releases the trigger of every bank.
    void fSetTriggerHeld(bool held) noexcept;
    // The script classes "WeaponStation" and "WeaponBank".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    bool fTriggerHeld() const noexcept { return mTriggerHeld; }
    // Per frame on the main thread: every bank's shot delay and weapons, then, while a player
    // holds the station, the ammunition counters.
    void fUpdate(Ekr::f32 frameTime);

    // What the weapon HUD shows of one bank's ammunition: the fill of its gauge (the reload's
    // progress while one runs, else rounds over clip), its rounds (-1 when unlimited: an
    // overcharged weapon or the infinite-ammunition cheat), its pool, whether it reloads, and
    // whether this is the first frame since the player took the station.
    struct tAmmoHud
    {
        Ekr::f32 mFill = 0.0f;
        Ekr::s32 mAmmo = 0;
        Ekr::f32 mPool = 0.0f;
        bool mReloading = false;
        bool mFirstFrame = false;
    };
    // One record per bank, by bank index; refreshed by the update while a player holds it,
    // and handed to the weapon HUD ("SetAmmoValues", the pool's whole rounds as reserve).
    void fUpdateAmmoHud();
    const std::vector<tAmmoHud>& fAmmoHud() const noexcept { return mAmmoHud; }
    // Per frame, on a run-list worker: the banks' target searches, which touch only their
    // weapons' targeting members.
    void fUpdateTargeting(Ekr::f32 frameTime);

private:
    // Every weapon of every bank takes the HUD (null lets it go).
    void fHandWeaponUI(tWeaponUI* ui);

    Ekr::tGrowableArray<tWeaponBankPtr> mBanks;
    Ekr::tEntityWeakPtr mOwner;
    tPlayerWeakPtr mPlayer;
    tWeaponUIPtr mWeaponUI;
    Ekr::f32 mOuterRange = 0.0f;
    Ekr::f32 mInnerRange = 1e10f;
    bool mWantsLocks = false;
    bool mTriggerHeld = false;
    bool mJustHandedOver = false;
    std::vector<tAmmoHud> mAmmoHud;
};
using tWeaponStationPtr = Ekr::tRefCounterPtr<tWeaponStation>;
} // namespace Gav
