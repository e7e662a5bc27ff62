#pragma once

// One bank of a weapon station (script class "WeaponBank"): weapons fired together by one
// trigger. The bank makes its weapons from weapon ids by their weapon type, fires them all at
// once or in turn, gathers lock-on targets for a volley, applies its reload rule and reports
// every shot and end of fire to the owner's weapon-state hook. Main thread, except
// fUpdateTargeting, which the station calls on a run-list worker.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/weapon/tScreenTarget.hpp"
#include "game/weapon/tWeapon.hpp"

#include <functional>

namespace Gav
{
class tBankAudioSource;
class tPlayer;
class tWeaponDescTable;
class tWeaponStation;

// What a bank reports of a weapon's fire to the owning unit's replicated weapon state.
struct tWeaponFireRecord
{
    enum tAction : Ekr::u8
    {
        cFire = 1,
        cEnd = 2,
        cLockFire = 3,
        // A bank under a player's control began or stopped charging (the weapon index is 0).
        cChargeBegin = 4,
        cChargeEnd = 5,
    };
    Ekr::u32 mAmmo = 0;
    Ekr::u8 mBankId = 0;
    Ekr::u8 mWeaponIndex = 0;
    Ekr::u8 mAction = cFire;
    // The target's entity when the shot had a target record with one; null otherwise.
    const Ekr::tEntity* mTarget = nullptr;
};

class tWeaponBank : public Ekr::tRefCounter
{
public:
    enum tFireMode : Ekr::s32
    {
        cFireModeAll = 0,
        cFireModeAlternate = 1,
    };
    static constexpr Ekr::s32 cDefaultTriggerButton = 35;

    // Every bank's fire records go to the weapon services.
    // The owner is the unit's logic, null for a bank made from script.
    tWeaponBank(Ekr::tLogic* owner, tWeaponStation* station, Ekr::u32 index) noexcept;
    ~tWeaponBank() override;

    Ekr::u32 fIndex() const noexcept { return mBankId; }
    Ekr::u32 fBankID() const noexcept { return mBankId; }
    tWeaponStation* fStation() const noexcept { return mStation; }
    Ekr::tLogic* fOwner() const noexcept;

    // The weapons, in the order they were added; the first is the parent of the others.
    // Index checks are the caller's.
    Ekr::u32 fWeaponCount() const noexcept { return mWeapons.fCount(); }
    bool fIsValidWeaponIndex(Ekr::s32 index) const noexcept
    {
        return index >= 0 && static_cast<Ekr::u32>(index) < mWeapons.fCount();
    }
    tWeapon& fWeapon(Ekr::u32 index) const noexcept { return *mWeapons[index]; }
    tWeapon* fWeaponPtr(Ekr::u32 index) const noexcept { return mWeapons[index].fGetRawPtr(); }

    // Makes the weapon of that id with the bank's factory and appends it; null (appending
    // nothing) for an unknown id or a weapon type that makes no weapon. The descriptors come
    // from the given table, the game's one by default.
    tWeapon* fAddWeapon(const Ekr::tStringPtr& weaponId, const Ekr::tStringPtr& attachName, bool recursive);
    tWeapon* fAddWeapon(const Ekr::tStringPtr& weaponId, const Ekr::tStringPtr& attachName, bool recursive,
                        tWeaponDescTable& descs);
    tWeapon* fAddWeapon(tWeaponDesc& desc, const Ekr::tStringPtr& attachName, bool recursive);
    // The factory: the class by the descriptor's weapon type (0, 5 direct fire; 1, 6 cannon;
    // 2 mortar; 4 laser burn), null for any other type.
    tWeaponPtr fMakeWeapon(tWeaponDesc& desc, const Ekr::tStringPtr& attachName, bool recursive) const;
    void fClearWeapons();

    // Every weapon's spawn step (the station's refresh). A weapon added before its unit's scene
    // had its muzzles (a script that arms its unit as it makes its logic) takes them here, the
    // scene's objects being there once the unit spawns.
    void fSpawnWeapons();
    // Every weapon takes the carrier's velocity at its first muzzle (a vehicle's turret, each
    // frame).
    void
    fSetCarrierVelocity(const std::function<Ekr::Math::tVec3f(const Ekr::Math::tVec3f& point)>& velocityAt);
    // Ends every weapon and lets the weapons, the owner, the station and the locks go.
    void fDeleteWeapons();
    // Recomputes what the bank takes from its weapons' descriptors: lock types and count, the
    // hold-fire and fire-once flags, the shot delay (the last weapon's).
    void fRefreshFromWeapons();

    // Per frame: runs the shot delay down and updates every weapon.
    void fUpdate(Ekr::f32 dt);
    // On a run-list worker: every weapon that does its own targeting searches the level's unit
    // lists for its candidate (tWeaponBankTargeting.cpp); only weapon members are written.
    void fUpdateTargeting(Ekr::f32 dt);
    // A live enemy unit that the weapon can reach: positive hit points, alive and damageable,
    // not placed by the level, of another team, its target point in the weapon's reach ring and
    // a pitch that reaches it.
    static bool fIsValidTarget(const tWeapon& weapon, Ekr::s32 team, Ekr::tEntity* entity);
    // Why the entity is no target of the weapon (null when it is one); `point` takes the point
    // aimed at once the entity is a live unit.
    static const char* fRefusal(const tWeapon& weapon, Ekr::s32 team, Ekr::tEntity* entity,
                                Ekr::Math::tVec3f& point);
    // The same, giving the target point it tested.
    static bool fIsValidTargetAt(const tWeapon& weapon, Ekr::s32 team, Ekr::tEntity* entity,
                                 Ekr::Math::tVec3f& point);
    // The best target for the weapon: its descriptor's target types in priority order over the
    // other teams' alive lists; within a priority the smaller whole number of radians off the
    // turret heading wins, then the nearer; ties keep list order. A valid candidate starts as
    // the best with angle and distance 0. Null when none. Each entity that becomes the best is
    // pushed into the gather ring when one is given.
    static Ekr::tLogic* fSearchTargets(const tWeapon& weapon, Ekr::s32 team, Ekr::tLogic* candidate,
                                       tTargetRing* gather = nullptr);
    // The same search without a weapon: the descriptor's range around the position (no aim
    // cone, pitch or line of fire), angles measured from the horizontal axis.
    static Ekr::tLogic* fSearchTargets(const tWeaponDesc& desc, Ekr::s32 team,
                                       const Ekr::Math::tVec3f& position, const Ekr::Math::tVec3f& axis);
    void fApproachTargetPitch(Ekr::f32 dt);

    // Fire decisions. fTryFire re-arms the shot delay and fires every weapon that is ready.
    bool fTryFire();
    bool fFireWeapons(tScreenTarget* target, bool lockVolley);
    void fEndFire();

    // Lock volleys: gathered while the trigger is held by a player, fired on release.
    bool fBeginLockVolley();
    bool fLockVolley() const noexcept { return mLockVolley != 0; }
    void fFireLockVolleyStep();
    bool fCanTakeMoreLocks() const noexcept;
    void fAddLockTarget(tScreenTarget* target);
    void fRemoveLockTarget(const tScreenTarget* target);
    void fClearLocks() { mLocks.fSetCount(0); }
    Ekr::u32 fLockCount() const noexcept { return mLocks.fCount(); }
    const Ekr::tGrowableArray<Ekr::u32>& fLockTypes() const noexcept { return mLockTypes; }

    bool fEnabled() const noexcept { return mEnabled != 0; }
    void fSetEnabled(bool enabled);
    bool fHoldsFire() const noexcept { return mAnyHoldFlag != 0; }
    Ekr::s32 fTriggerButton() const noexcept { return mTriggerButton; }
    void fSetTriggerButton(Ekr::s32 button) noexcept { mTriggerButton = button; }
    bool fWantsLocks() const noexcept { return mMaxLocks > 0; }
    Ekr::s32 fMaxLocks() const noexcept { return mMaxLocks; }
    Ekr::s32 fFireMode() const noexcept { return mFireMode; }
    void fSetFireMode(Ekr::s32 mode) noexcept { mFireMode = mode; }
    Ekr::s32 fNextWeapon() const noexcept { return mNextWeapon; }
    Ekr::f32 fShotDelay() const noexcept { return mShotDelay; }
    Ekr::f32 fShotDelayTimer() const noexcept { return mShotDelayTimer; }
    bool fOnlyReloadWhenAllWeaponsEmpty() const noexcept { return mOnlyReloadWhenAllWeaponsEmpty != 0; }
    void fSetOnlyReloadWhenAllWeaponsEmpty(bool value) noexcept
    {
        mOnlyReloadWhenAllWeaponsEmpty = value ? 1 : 0;
    }
    const Ekr::tStringPtr& fMoStateFunctionName() const noexcept { return mMoStateFunctionName; }
    void fSetMoStateFunctionName(const Ekr::tStringPtr& name) { mMoStateFunctionName = name; }
    void fSetShowLockOnText(bool value) noexcept { mShowLockOnText = value ? 1 : 0; }
    bool fShowLockOnText() const noexcept { return mShowLockOnText != 0; }

    // A player's input, read each frame for a player-controlled bank: the trigger action of the
    // input set (a control profile) on the player's game controller. The answer is a fire
    // decision; dt is the frame time a charge bank charges or discharges by.
    enum tInputCode : Ekr::s32
    {
        cInputNothing = 0,
        cInputFire = 1,
        cInputEndFire = 2,
        cInputGatherLocks = 3,
    };
    Ekr::s32 fHandleInput(Ekr::u32 inputSet, Ekr::f32 dt);
    // The source the bank-audio weapons share; null until one asks.
    tBankAudioSource* fBankAudioSource() const noexcept { return mBankAudioSource.fGetRawPtr(); }
    // The muzzle entities in place: an entity's muzzle index (game enumeration 23) is its
    // place, one without joins the end, and empty places are closed (not keeping order); then
    // the shell-casing nodes and their direction nodes, each at its index or in the first
    // muzzle still without one. An index of cMaxMuzzles or more places nothing.
    static constexpr Ekr::s32 cEnumMuzzleIndex = 23;
    static constexpr Ekr::u32 cMaxMuzzles = 64;
    // The muzzles, casings and casing directions below the owner (the params' owner entity),
    // where the params' attachment name says, into the params.
    static void fFindMuzzles(Ekr::tEntity& owner, tWeaponCreateParams& params);
    static void fPlaceMuzzles(const Ekr::tGrowableArray<Ekr::tEntity*>& entities,
                              const Ekr::tGrowableArray<Ekr::tEntity*>& casings,
                              const Ekr::tGrowableArray<Ekr::tEntity*>& casingDirs,
                              std::vector<tWeaponCreateParams::tMuzzle>& muzzles);

    void fTakePlayer(tPlayer* player);
    void fReleasePlayer();
    bool fTriggerHeld() const noexcept { return mTriggerHeld; }
    void fSetTriggerHeld(bool held) noexcept;
    void fSetAIFireOverride(bool value);

    // Reloads.
    bool fNeedsReload() const noexcept;
    void fReloadIfNeeded();
    void fReload();
    void fReloadAfterTimer();
    // Every weapon's barrel spin-up (on) or spin-down sound.
    void fPlayBarrelSpin(bool on);
    // Every weapon's valid last-shot record, appended; each is invalidated.
    void fCollectShotRecords(std::vector<tWeaponShotRecord>& out);

    // Queries over the weapons: true when any weapon answers true.
    bool fAnyFiring() const noexcept;
    bool fAnyCanFire() const noexcept;
    bool fAnyReadyToShoot() const noexcept;
    bool fAnyCanReload() const noexcept;
    bool fAnyHasChargeStage() const noexcept;
    bool fAnyHasTarget() const noexcept;
    bool fAnyInEngageRange() const noexcept;
    bool fAnyWantsToFire() const noexcept;
    bool fAnyReloading() const noexcept;
    bool fAnyShellCamActive() const noexcept;
    bool fAnyAIFireOverride() const noexcept;
    bool fIsContinuousFire() const noexcept;
    bool fIsMelee() const noexcept;

    // Charge: every charge-stage weapon; true when any reached its threshold.
    bool fChargeUp(Ekr::f32 dt);
    void fDischarge(Ekr::f32 dt);
    bool fAnyChargedForAutoFire() const noexcept;
    bool fAnyCharged() const noexcept;
    void fLockCharge();

private:
    void fPlaceBankAudio();
    template <typename tTest>
    bool fAny(tTest test) const noexcept
    {
        for (Ekr::u32 i = 0; i < mWeapons.fCount(); ++i)
        {
            if (test(*mWeapons[i]))
            {
                return true;
            }
        }
        return false;
    }
    bool fWeaponAble(const tWeapon& weapon, bool lockVolley) const noexcept;
    void fReport(Ekr::u32 weaponIndex, Ekr::u32 ammo, Ekr::u8 action, const tScreenTarget* target);

    Ekr::tGrowableArray<tWeaponPtr> mWeapons;
    // Shared by the weapons asking for bank audio (fRefreshFromWeapons makes and places it).
    Ekr::tRefCounterPtr<tBankAudioSource> mBankAudioSource;
    Ekr::tEntityWeakPtr mOwner;
    tWeaponStation* mStation;
    Ekr::tStringPtr mMoStateFunctionName;
    Ekr::u8 mShowLockOnText = 0;
    Ekr::s32 mFireMode = cFireModeAll;
    Ekr::s32 mNextWeapon = 0;
    Ekr::s32 mTriggerButton = cDefaultTriggerButton;
    Ekr::f32 mShotDelayTimer = -1.0f;
    // The time step of the last update: how long the bank may have stood ready before a shot.
    Ekr::f32 mLastStep = 0.0f;
    Ekr::f32 mShotDelay = -1.0f;
    Ekr::u8 mLockVolley = 0;
    Ekr::u8 mAnyFireOnceWithoutLocks = 1;
    Ekr::u8 mEnabled = 1;
    Ekr::u8 mAnyHoldFlag = 0;
    Ekr::u8 mBankId = 0;
    Ekr::tGrowableArray<Ekr::u32> mLockTypes;
    Ekr::tGrowableArray<tScreenTargetPtr> mLocks;
    Ekr::s32 mMaxLocks = 0;
    Ekr::u32 mVolleyCursor = 0;
    Ekr::u32 mOnlyReloadWhenAllWeaponsEmpty = 1;
    bool mTriggerHeld = false;
};
using tWeaponBankPtr = Ekr::tRefCounterPtr<tWeaponBank>;
} // namespace Gav
