/*
 * Runs a group of weapons as one unit: it builds them from descriptors, finds their muzzles, paces
 * their shots with a shared delay, and turns a player's button into firing, charging or lock
 * gathering. fHandleInput only returns a code for firing; the shots themselves go through
 * fTryFire, fFireLockVolleyStep or fEndFire, which all end in fFireWeapons. fUpdate runs the
 * shared delay timer down, and fAnyReadyToShoot needs both that timer and a ready weapon. Limits
 * and flags merged from the descriptors are caches, so fRefreshFromWeapons has to run after the
 * set of weapons changes.
 */
#include "game/weapon/bank/tWeaponBank.hpp"

#include "game/weapon/bank/tBankAudioSource.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/controls/tGameController.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tCannonWeapon.hpp"
#include "game/weapon/tDirectFireWeapon.hpp"
#include "game/weapon/tLaserBurnWeapon.hpp"
#include "game/weapon/tMortarWeapon.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/desc/tWeaponServices.hpp"

#include <algorithm>
#include <utility>

namespace Gav
{
using namespace Ekr;

namespace
{
// Largest remainder of the shot delay, in seconds, that still counts as run down: 0.000001 left is
// ready, 0.001 is not.
constexpr f32 cShotDelayRounding = 1e-5f;
// The name is built on the first call and then reused, so it does not depend on the order in which
// static objects of other files are constructed.
const tStringPtr& fWeaponName()
{
    static const tStringPtr name("weapon");
    return name;
}
const tStringPtr& fShellCasingName()
{
    static const tStringPtr name("shellCasing");
    return name;
}
const tStringPtr& fShellCasingDirName()
{
    static const tStringPtr name("shellCasingDir");
    return name;
}
} // namespace

tWeaponBank::tWeaponBank(tLogic* owner, tWeaponStation* station, u32 index) noexcept
    : mStation(station), mMoStateFunctionName("FireOnce"), mBankId(static_cast<u8>(index))
{
    mOwner.fReset(owner);
}

tWeaponBank::~tWeaponBank()
{
    mWeapons.fSetCount(0);
}

tLogic* tWeaponBank::fOwner() const noexcept
{
    return mOwner.fGet();
}

tWeapon* tWeaponBank::fAddWeapon(const tStringPtr& weaponId, const tStringPtr& attachName, bool recursive)
{
    return fAddWeapon(weaponId, attachName, recursive, tWeaponDescTable::fInstance());
}

// An empty id or one without a descriptor yields null and leaves the bank unchanged.
tWeapon* tWeaponBank::fAddWeapon(const tStringPtr& weaponId, const tStringPtr& attachName, bool recursive,
                                 tWeaponDescTable& descs)
{
    tWeaponDesc* desc = weaponId.fEmpty() ? nullptr : descs.fDesc(weaponId);
    return desc != nullptr ? fAddWeapon(*desc, attachName, recursive) : nullptr;
}

// Returns null, with nothing added, when fMakeWeapon has no class for the descriptor's type. The
// returned raw pointer is backed by the reference in mWeapons, so it should not be kept past
// fClearWeapons or fDeleteWeapons unless the caller takes its own reference.
tWeapon* tWeaponBank::fAddWeapon(tWeaponDesc& desc, const tStringPtr& attachName, bool recursive)
{
    tWeaponPtr weapon = fMakeWeapon(desc, attachName, recursive);
    if (!weapon)
    {
        return nullptr;
    }
    weapon->fInstanceParams().mBankId = mBankId;
    // A weapon added while the trigger is already held has missed fSetTriggerHeld, so it gets the
    // bank's current state here.
    weapon->fSetTriggerHeld(mTriggerHeld);
    // Tested before the push, so the first weapon gets no parent and each later one points to
    // weapon 0, not to its immediate predecessor.
    if (mWeapons.fCount() > 0)
    {
        weapon->fInstanceParams().mParentWeapon = mWeapons[0];
    }
    mWeapons.fPushBack(weapon);
    if (tWeapon::fForceImmediateParticleInitVar())
    {
        weapon->fMakeMuzzleEffects();
    }
    return weapon.fGetRawPtr();
}

void tWeaponBank::fSetCarrierVelocity(
    const std::function<Math::tVec3f(const Math::tVec3f& point)>& velocityAt)
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        // The velocity is sampled at each weapon's own muzzle, because points on a turning carrier
        // move at different speeds.
        mWeapons[i]->fSetCarrierVelocity(velocityAt(mWeapons[i]->fFirstMuzzlePosition()));
    }
}

void tWeaponBank::fSpawnWeapons()
{
    const tLogic* owner = fOwner();
    tEntity* root = owner != nullptr ? owner->fOwnerEntity() : nullptr;
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        tWeapon& weapon = *mWeapons[i];
        tWeaponCreateParams& params = weapon.fInstanceParams();
        // Covers weapons that found no muzzles when they were made, for instance because the owner
        // had no entity yet. Weapons that already have muzzles skip the search and go straight to
        // fOnSpawn.
        if (root != nullptr && params.mMuzzles.empty())
        {
            if (params.mOwnerEntity.fIsNull())
            {
                params.mOwnerEntity.fReset(root);
                params.mControlUnit.fReset(root);
            }
            // A weapon that finds none keeps what it was made with (its count of muzzles
            // without entities, standing at its turret).
            tWeaponCreateParams found;
            found.mAttachName = params.mAttachName;
            found.mAttachRecursive = params.mAttachRecursive;
            fFindMuzzles(*root, found);
            if (!found.mMuzzles.empty())
            {
                params.mMuzzles = std::move(found.mMuzzles);
                params.mMuzzleCount = found.mMuzzleCount;
                // The muzzle list is replaced before this call and before fOnSpawn, so both work
                // with the entities just found.
                weapon.fOnMuzzlesFound();
            }
        }
        weapon.fOnSpawn();
    }
}

// Builds one record per muzzle entity in three passes: entities are placed by their index or
// appended when they have none, gaps are squeezed out, then casing nodes are attached. An index at
// or above cMaxMuzzles is ignored.
void tWeaponBank::fPlaceMuzzles(const tGrowableArray<tEntity*>& entities,
                                const tGrowableArray<tEntity*>& casings,
                                const tGrowableArray<tEntity*>& casingDirs,
                                std::vector<tWeaponCreateParams::tMuzzle>& muzzles)
{
    using tMuzzle = tWeaponCreateParams::tMuzzle;
    muzzles.clear();
    // The record at the entity's index, the list grown to it; null past the limit.
    const auto fAt = [&muzzles](const tEntity& entity) -> tMuzzle*
    {
        const s32 index = entity.fQueryEnumValue(cEnumMuzzleIndex, -1);
        if (index < 0 || static_cast<u32>(index) >= cMaxMuzzles)
        {
            return nullptr;
        }
        if (muzzles.size() <= static_cast<size_t>(index))
        {
            // Growing may move the records, so a pointer returned earlier by this lambda must not
            // be used after another call to it.
            muzzles.resize(static_cast<size_t>(index) + 1);
        }
        return &muzzles[static_cast<size_t>(index)];
    };
    for (tEntity* entity : entities)
    {
        if (entity->fQueryEnumValue(cEnumMuzzleIndex, -1) < 0)
        {
            muzzles.emplace_back().mEntity.fReset(entity);
        }
        else if (tMuzzle* muzzle = fAt(*entity))
        {
            muzzle->mEntity.fReset(entity);
        }
    }
    // Removes the gaps that sparse indices leave. Entities at 0 and 3 make four records; slot 1
    // takes the record from slot 3, the empty slot 2 is then dropped, and two records remain. The
    // counter stays put after a move because the record moved in may itself be empty.
    for (size_t i = 0; i < muzzles.size();)
    {
        if (muzzles[i].mEntity.fIsNull())
        {
            muzzles[i] = muzzles.back();
            muzzles.pop_back();
        }
        else
        {
            ++i;
        }
    }
    const auto fPlaceNodes = [&](const tGrowableArray<tEntity*>& nodes, tEntityWeakPtr tMuzzle::*slot)
    {
        for (tEntity* node : nodes)
        {
            if (node->fQueryEnumValue(cEnumMuzzleIndex, -1) >= 0)
            {
                if (tMuzzle* muzzle = fAt(*node))
                {
                    (muzzle->*slot).fReset(node);
                }
                continue;
            }
            // A node without an index goes to the first record whose slot is still free; once
            // every record has one, further nodes are dropped.
            for (tMuzzle& muzzle : muzzles)
            {
                if ((muzzle.*slot).fIsNull())
                {
                    (muzzle.*slot).fReset(node);
                    break;
                }
            }
        }
    };
    fPlaceNodes(casings, &tMuzzle::mShellCasing);
    fPlaceNodes(casingDirs, &tMuzzle::mShellCasingDir);
}

// Fills only the muzzle list and count of params. The search starts at the named attach node when
// it exists and at the owner otherwise; mAttachRecursive counts only in the first case.
void tWeaponBank::fFindMuzzles(tEntity& owner, tWeaponCreateParams& params)
{
    tEntity* root = &owner;
    bool searchRecursive = false;
    if (!params.mAttachName.fEmpty())
    {
        if (tEntity* attach = root->fFirstChildWithName(params.mAttachName, true))
        {
            root = attach;
            searchRecursive = params.mAttachRecursive;
        }
    }
    tGrowableArray<tEntity*> muzzles;
    root->fAllChildrenWithName(fWeaponName(), muzzles, searchRecursive);
    if (muzzles.fCount() == 0)
    {
        // A shallow search that finds nothing is repeated through the whole subtree. The flag
        // stays set so that the casing nodes are looked for at the same depth as the muzzles.
        searchRecursive = true;
        root->fAllChildrenWithName(fWeaponName(), muzzles, true);
    }
    tGrowableArray<tEntity*> casings;
    tGrowableArray<tEntity*> casingDirs;
    root->fAllChildrenWithName(fShellCasingName(), casings, searchRecursive);
    root->fAllChildrenWithName(fShellCasingDirName(), casingDirs, searchRecursive);
    fPlaceMuzzles(muzzles, casings, casingDirs, params.mMuzzles);
    // The count is at least 1 even with no muzzle entity, so an empty list and a count of 1 can
    // occur together.
    params.mMuzzleCount = std::max(1u, static_cast<u32>(params.mMuzzles.size()));
}

// Builds the weapon but does not add it to the bank. Owner entity, control unit and muzzles stay
// unset when the owner has no entity; fSpawnWeapons fills them in later.
tWeaponPtr tWeaponBank::fMakeWeapon(tWeaponDesc& desc, const tStringPtr& attachName, bool recursive) const
{
    tWeaponCreateParams params;
    params.mTriggerButton = mTriggerButton;
    params.mBankId = mBankId;
    params.mDamageScale = desc.fDamageScaleB();
    const tLogic* owner = fOwner();
    tEntity* root = owner != nullptr ? owner->fOwnerEntity() : nullptr;
    params.mOwnerEntity.fReset(root);
    params.mControlUnit.fReset(root);
    params.mAttachName = attachName;
    params.mAttachRecursive = recursive;
    if (root != nullptr)
    {
        fFindMuzzles(*root, params);
    }
    // Several types share a class, so the class alone does not identify the type: 0 and 5 both
    // make a tDirectFireWeapon, and fIsMelee tells them apart by the descriptor. A type not listed
    // gives a null pointer, which fAddWeapon passes on as null.
    switch (desc.mWeaponType)
    {
        case 0:
        case 5:
            return tWeaponPtr(new tDirectFireWeapon(desc, params));
        case 1:
        case 6:
            return tWeaponPtr(new tCannonWeapon(desc, params));
        case 2:
            return tWeaponPtr(new tMortarWeapon(desc, params));
        case 4:
            return tWeaponPtr(new tLaserBurnWeapon(desc, params));
        default:
            return tWeaponPtr();
    }
}

// Drops the bank's references only; unlike fDeleteWeapons it does not call fOnDelete and keeps the
// owner, station, locks and audio source.
void tWeaponBank::fClearWeapons()
{
    mWeapons.fSetCount(0);
}

void tWeaponBank::fDeleteWeapons()
{
    // Every weapon hears of its deletion while the owner, station and audio source are still in
    // place; they are let go only afterwards.
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fOnDelete();
    }
    mWeapons.fSetCount(0);
    if (mBankAudioSource)
    {
        mBankAudioSource->fDelete();
        mBankAudioSource.fRelease();
    }
    mOwner.fDetach();
    mStation = nullptr;
    mLocks.fSetCount(0);
}

// Rebuilds the cached values from scratch, so it can be called repeatedly. The lock limit is the
// largest among the weapons, flags are combined with or, and the shot delay is that of the last
// weapon. Lock types are appended as they come, so one shared by two weapons appears twice. An
// empty bank ends with a delay of -1.
void tWeaponBank::fRefreshFromWeapons()
{
    mLockTypes.fSetCount(0);
    mAnyFireOnceWithoutLocks = 0;
    mMaxLocks = 0;
    mAnyHoldFlag = 0;
    mShotDelay = -1.0f;
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        const tWeaponDesc& desc = mWeapons[i]->fDesc();
        mMaxLocks = std::max(mMaxLocks, static_cast<s32>(desc.mLockCount));
        mAnyFireOnceWithoutLocks |= desc.mFireOnceWithoutLocks;
        for (const u32 type : desc.mLockUnitTypes)
        {
            mLockTypes.fPushBack(type);
        }
        mAnyHoldFlag |= desc.mHoldFire;
        mShotDelay = desc.mFireDelay;
    }
    fPlaceBankAudio();
}

void tWeaponBank::fPlaceBankAudio()
{
    tLogic* owner = fOwner();
    tEntity* entity = owner != nullptr ? owner->fOwnerEntity() : nullptr;
    Math::tVec3f sum(0.0f, 0.0f, 0.0f);
    Math::tVec3f forward(0.0f, 0.0f, 1.0f);
    u32 asking = 0;
    for (u32 i = 0; i < mWeapons.fCount() && entity != nullptr; ++i)
    {
        tWeapon& weapon = *mWeapons[i];
        if (weapon.fDesc().mBankAudio == 0)
        {
            continue;
        }
        if (const tEntity* muzzle = weapon.fMuzzleEntity(0))
        {
            sum = sum + muzzle->fParentRelativeXForm().fTranslation();
            forward = muzzle->fParentRelativeXForm().fZAxis();
        }
        // Created once, for the first weapon that asks, and that weapon's name selects the switch.
        // Later calls reuse the source and only move it.
        if (!mBankAudioSource)
        {
            mBankAudioSource = tRefCounterPtr<tBankAudioSource>(new tBankAudioSource());
            mBankAudioSource->fAttachAndSpawn(entity);
            mBankAudioSource->fSetSwitchByName(tStringPtr("WEAPON_TYPE"), weapon.fDesc().mName);
            mBankAudioSource->fSetAudioParamByName("PLAYER_CONTROL", 0.0f);
        }
        weapon.fSetSoundEntity(mBankAudioSource.fGetRawPtr(), false);
        ++asking;
    }
    if (asking != 0)
    {
        // The source sits at the mean of the positions and faces along the last muzzle read:
        // muzzles at x = -1 and x = 3 put it at x = 1.
        Math::tMat3f placement = Math::tMat3f::cIdentity;
        placement.fSetOrientation(forward, Math::tVec3f(0.0f, 1.0f, 0.0f));
        placement.fSetTranslation(sum / static_cast<f32>(asking));
        mBankAudioSource->fSetParentRelativeXForm(placement);
    }
}

void tWeaponBank::fUpdate(f32 dt)
{
    // The timer keeps running below zero, and how far below tells fTryFire how long the bank has
    // stood ready. The step is stored clamped at zero because it later serves as a clamp bound.
    mShotDelayTimer -= dt;
    mLastStep = std::max(dt, 0.0f);
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fUpdate(dt);
    }
}

void tWeaponBank::fApproachTargetPitch(f32 dt)
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fApproachTargetPitch(dt);
    }
}

// Does not look at the timer itself, so callers wanting the delay respected ask fAnyReadyToShoot
// first. An AI override on any weapon lets a disabled bank fire. The delay restarts even when no
// weapon then manages to shoot.
bool tWeaponBank::fTryFire()
{
    if ((mEnabled == 0 && !fAnyAIFireOverride()) || mWeapons.fCount() == 0)
    {
        return false;
    }
    // When the bank became ready within its last two steps, the time it has stood ready (up to
    // one step) counts toward the next delay: a shot taken a step after the bank became ready
    // (an AI's fire event handed to a goal that fires as it starts) keeps the delay's cadence.
    // A bank that stood ready longer starts a fresh delay.
    const f32 overdue =
        mShotDelayTimer >= -2.0f * mLastStep ? std::clamp(mShotDelayTimer, -mLastStep, 0.0f) : 0.0f;
    // With a delay of 0.5 and a step of 0.03, a timer at -0.02 gives 0.48, one at -0.05 is clamped
    // to give 0.47, and one at -0.2 is too old and gives 0.5.
    mShotDelayTimer = mShotDelay + overdue;
    return fFireWeapons(nullptr, false);
}

// Shots released from gathered locks ask fCanFire; all others ask fReadyToShoot.
bool tWeaponBank::fWeaponAble(const tWeapon& weapon, bool lockVolley) const noexcept
{
    return lockVolley ? weapon.fCanFire() : weapon.fReadyToShoot();
}

// Builds the record and hands it to the weapon services. Charge reports from fHandleInput concern
// the whole bank and pass 0 for both weapon index and ammo.
void tWeaponBank::fReport(u32 weaponIndex, u32 ammo, u8 action, const tScreenTarget* target)
{
    tWeaponFireRecord record;
    record.mAmmo = ammo;
    record.mBankId = mBankId;
    record.mWeaponIndex = static_cast<u8>(weaponIndex);
    record.mAction = action;
    record.mTarget = target != nullptr ? target->mEntity.fGetEntity() : nullptr;
    tWeaponServices::fGet().fOnFireRecord(*this, record);
}

// Fires according to mFireMode and returns true when at least one weapon began. target may be null
// for an unguided shot. Neither mEnabled nor the shot delay is checked here; that is left to the
// callers.
bool tWeaponBank::fFireWeapons(tScreenTarget* target, bool lockVolley)
{
    bool fired = false;
    const u32 count = mWeapons.fCount();
    if (mFireMode == cFireModeAll)
    {
        for (u32 i = 0; i < count; ++i)
        {
            tWeapon& weapon = *mWeapons[i];
            // Read before fBeginFire so that the record holds the count from before the shot.
            const u32 ammo = weapon.fAmmoCount();
            if (!fWeaponAble(weapon, lockVolley) || !weapon.fBeginFire(target, false))
            {
                continue;
            }
            fired = true;
            fReport(i, ammo, lockVolley ? tWeaponFireRecord::cLockFire : tWeaponFireRecord::cFire, target);
            if (lockVolley)
            {
                // fEndFire calls this once per lock with the same weapons, so each shot is closed
                // here instead of staying open for the next lock.
                weapon.fEndFire();
            }
        }
    }
    else if (mFireMode == cFireModeAlternate && count > 0)
    {
        // Searches from the weapon whose turn it is and wraps round. With three weapons and
        // mNextWeapon at 3, the start is 0; if weapon 0 is not ready but 1 is, weapon 1 fires and
        // the turn passes to 2. When none is ready the turn does not move.
        const u32 start = static_cast<u32>(std::max(mNextWeapon, 0)) % count;
        for (u32 step = 0; step < count; ++step)
        {
            const u32 i = (start + step) % count;
            if (mWeapons[i]->fReadyToShoot())
            {
                mNextWeapon = static_cast<s32>(i);
                break;
            }
        }
        // The index can stand one past the last weapon after the increment below, and the search
        // leaves it there when nothing is ready.
        if (fIsValidWeaponIndex(mNextWeapon))
        {
            const u32 i = static_cast<u32>(mNextWeapon);
            tWeapon& weapon = *mWeapons[i];
            const u32 ammo = weapon.fAmmoCount();
            if (fWeaponAble(weapon, lockVolley))
            {
                // The turn passes on before the attempt, so a weapon that refuses to begin does
                // not hold up the others.
                ++mNextWeapon;
                if (weapon.fBeginFire(target, false))
                {
                    fired = true;
                    fReport(i, ammo, tWeaponFireRecord::cFire, target);
                }
            }
        }
    }
    return fired;
}

// Closes an open lock volley by firing once at every gathered lock, or once without a target if a
// descriptor allows it, and then stops whatever is still firing. Without an open volley only the
// second part runs.
void tWeaponBank::fEndFire()
{
    if (mLockVolley != 0)
    {
        if (mLocks.fCount() > 0)
        {
            // The records stay alive while they are fired at: clearing comes after.
            const tGrowableArray<tScreenTargetPtr> locks = mLocks;
            for (u32 i = 0; i < locks.fCount(); ++i)
            {
                fFireWeapons(locks[i].fGetRawPtr(), true);
            }
            mLocks.fSetCount(0);
            if (mStation != nullptr)
            {
                // The station is told after the bank's own list is empty, so the two agree once
                // this returns.
                mStation->fReleaseBankLocks(mBankId);
            }
        }
        else if (mAnyFireOnceWithoutLocks != 0)
        {
            fFireWeapons(nullptr, false);
        }
    }
    mLockVolley = 0;
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        tWeapon& weapon = *mWeapons[i];
        // Only weapons still firing are ended and reported, so calling this on an idle bank sends
        // no end records.
        if (weapon.fFiring())
        {
            weapon.fEndFire();
            fReport(i, weapon.fAmmoCount(), tWeaponFireRecord::cEnd, nullptr);
        }
    }
}

// Returns true also when a volley is already open, but restarts the delay only when it opens one,
// so holding the button does not keep pushing the first shot back.
bool tWeaponBank::fBeginLockVolley()
{
    // A lock volley is a player's: the bank's weapons carry the station's player.
    if (mEnabled == 0 || mWeapons.fCount() == 0 || mMaxLocks <= 0 || !mWeapons[0]->fHasPlayer())
    {
        return false;
    }
    if (mLockVolley == 0)
    {
        mShotDelayTimer = mShotDelay;
        mLockVolley = 1;
    }
    return true;
}

// Fires at some of the locks while the volley stays open, going round the list in turn. The number
// of shots per step comes from the first weapon's descriptor and is capped by the number of locks.
void tWeaponBank::fFireLockVolleyStep()
{
    if (mLockVolley == 0)
    {
        return;
    }
    const u32 lockCount = mLocks.fCount();
    if (lockCount > 0)
    {
        // Locks may have been removed since the last step, so the cursor is brought back into
        // range first. With three locks, two shots and the cursor at 2, the shots go to locks 2
        // and 0 and the cursor ends at 1.
        mVolleyCursor %= lockCount;
        const u32 shots = mWeapons.fCount() > 0 ? mWeapons[0]->fDesc().mShotsPerTrigger : 0u;
        const u32 n = std::min(lockCount, shots);
        for (u32 k = 0; k < n; ++k)
        {
            const tScreenTargetPtr lock = mLocks[mVolleyCursor];
            fFireWeapons(lock.fGetRawPtr(), false);
            mVolleyCursor = (mVolleyCursor + 1) % lockCount;
        }
    }
    else if (mAnyFireOnceWithoutLocks != 0)
    {
        fFireWeapons(nullptr, false);
    }
}

// Another lock needs an open volley, no weapon reloading, room under the lock limit, and more
// rounds in the fullest weapon than locks already held. With a limit of 6 and 4 rounds at most,
// the fourth lock is the last.
bool tWeaponBank::fCanTakeMoreLocks() const noexcept
{
    if (mLockVolley == 0 || mWeapons.fCount() == 0 || fAnyReloading())
    {
        return false;
    }
    u32 mostAmmo = 0;
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mostAmmo = std::max(mostAmmo, mWeapons[i]->fAmmoCount());
    }
    const u32 locks = mLocks.fCount();
    // Widened to signed 64 bits so that a negative limit is not turned into a huge unsigned
    // number.
    return static_cast<s64>(mMaxLocks) > static_cast<s64>(locks) && mostAmmo > locks;
}

// Adds without checking the limit or looking for duplicates; callers ask fCanTakeMoreLocks
// beforehand.
void tWeaponBank::fAddLockTarget(tScreenTarget* target)
{
    mLocks.fPushBack(tScreenTargetPtr(target));
}

void tWeaponBank::fRemoveLockTarget(const tScreenTarget* target)
{
    for (u32 i = 0; i < mLocks.fCount(); ++i)
    {
        if (mLocks[i].fGetRawPtr() == target)
        {
            // Ordered removal keeps the remaining locks in the sequence in which they are fired
            // at. Only the first match goes, so a target added twice stays once.
            mLocks.fEraseOrdered(i);
            return;
        }
    }
}

void tWeaponBank::fSetEnabled(bool enabled)
{
    mEnabled = enabled ? 1 : 0;
    if (!enabled)
    {
        // Ends fire before the weapons are disabled. Since this goes through fEndFire, locks
        // gathered so far are fired at, whereas fTakePlayer and fReleasePlayer drop them.
        fEndFire();
    }
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fSetEnabled(enabled);
    }
}

// Reads the trigger for one step and returns what the caller should do; it changes charge and lock
// state but fires nothing itself. The first matching style decides: continuous fire, then
// charging, then single shots or a lock volley. The player comes from the first weapon, and
// without one the answer is cInputNothing.
s32 tWeaponBank::fHandleInput(u32 inputSet, f32 dt)
{
    tPlayer* player = mWeapons.fCount() > 0 ? mWeapons[0]->fPlayer() : nullptr;
    if (player == nullptr)
    {
        return cInputNothing;
    }
    const tGameController& controller = player->fGameController();
    const u32 action = static_cast<u32>(mTriggerButton);
    const bool down = controller.fButtonDown(inputSet, action);
    const bool held = controller.fButtonHeld(inputSet, action);
    const bool up = controller.fButtonUp(inputSet, action);
    const bool pressed = down || held;
    const auto sendToOwner = [this](u32 id)
    {
        tLogic* owner = fOwner();
        if (tEntity* entity = owner != nullptr ? owner->fOwnerEntity() : nullptr)
        {
            entity->fHandleLogicEvent(tLogicEvent(id, nullptr));
        }
    };
    if (mMaxLocks > 0 && mLockVolley == 0 && pressed)
    {
        fBeginLockVolley();
    }
    s32 code = cInputNothing;
    if (fIsContinuousFire())
    {
        if (fAnyFiring())
        {
            code = pressed ? cInputNothing : cInputEndFire;
        }
        else
        {
            code = pressed ? cInputFire : cInputNothing;
        }
    }
    else if (fAnyHasChargeStage())
    {
        const bool reloading = fAnyReloading();
        if (!reloading && down)
        {
            sendToOwner(GAME_EVENT_BEGIN_CHARGING);
            fReport(0, 0, tWeaponFireRecord::cChargeBegin, nullptr);
        }
        else if (!reloading && held)
        {
            // fChargeUp stands first in the condition so that the charge grows on every held step,
            // whether or not the automatic shot is due.
            if (fChargeUp(dt) && fAnyChargedForAutoFire())
            {
                fLockCharge();
                code = cInputFire;
            }
        }
        else if (up)
        {
            sendToOwner(GAME_EVENT_STOP_CHARGING);
            fReport(0, 0, tWeaponFireRecord::cChargeEnd, nullptr);
            if (fAnyCharged())
            {
                fLockCharge();
                code = cInputFire;
            }
        }
        else if (!fAnyFiring())
        {
            // Reached with the button idle, and also while it is pressed during a reload, so
            // charge drains in both cases.
            fDischarge(dt);
        }
    }
    else if (mLockVolley == 0)
    {
        code = down ? cInputFire : cInputNothing;
    }
    else
    {
        // A lock volley fires on release, not on press; while the button is down the code becomes
        // cInputGatherLocks below.
        code = pressed ? cInputNothing : cInputFire;
    }
    // Only cInputFire is held back; cInputEndFire passes whatever the delay. If a lock volley's
    // button is released before the delay is over, the bank goes on gathering and fires on a later
    // step once it is ready.
    if (code == cInputFire && !fAnyReadyToShoot())
    {
        code = cInputNothing;
    }
    if (code == cInputNothing && mLockVolley != 0)
    {
        code = cInputGatherLocks;
    }
    return code;
}

// Locks belong to the player who gathered them, so a change of player discards them without a
// shot. The shot delay is left as it was.
void tWeaponBank::fTakePlayer(tPlayer* player)
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fTakePlayer(player);
    }
    mLocks.fSetCount(0);
    mLockVolley = 0;
}

void tWeaponBank::fReleasePlayer()
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fReleasePlayer();
    }
    mLocks.fSetCount(0);
    mLockVolley = 0;
}

void tWeaponBank::fSetTriggerHeld(bool held) noexcept
{
    // Remembered as well as passed on, because fAddWeapon gives this state to weapons that join
    // later.
    mTriggerHeld = held;
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fSetTriggerHeld(held);
    }
}

void tWeaponBank::fSetAIFireOverride(bool value)
{
    // Makes the shared delay count as run down at once, both when the override is switched on and
    // when it is switched off.
    mShotDelayTimer = -1.0f;
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fSetAIFireOverride(value);
    }
}

bool tWeaponBank::fNeedsReload() const noexcept
{
    // Two policies: with the flag set, every weapon must need a reload; otherwise one is enough.
    if (mOnlyReloadWhenAllWeaponsEmpty != 0)
    {
        // Without this test an empty bank would fall through the loop and claim to need a reload.
        if (mWeapons.fCount() == 0)
        {
            return false;
        }
        for (u32 i = 0; i < mWeapons.fCount(); ++i)
        {
            if (!mWeapons[i]->fNeedsReload())
            {
                return false;
            }
        }
        return true;
    }
    return fAny([](const tWeapon& weapon) { return weapon.fNeedsReload(); });
}

void tWeaponBank::fReloadIfNeeded()
{
    if (!fNeedsReload())
    {
        return;
    }
    // Fire is ended before the reload starts, so the end records go out first. fEndFire also
    // settles an open lock volley, but only if some weapon is firing.
    if (fAnyFiring())
    {
        fEndFire();
    }
    fReloadAfterTimer();
}

// Finishes the reload of every weapon directly, while fReloadAfterTimer only starts it.
void tWeaponBank::fReload()
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fFinishReload();
    }
}

void tWeaponBank::fPlayBarrelSpin(bool on)
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fPlayBarrelSpin(on);
    }
}

void tWeaponBank::fCollectShotRecords(std::vector<tWeaponShotRecord>& out)
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fCollectShotRecord(out);
    }
}

void tWeaponBank::fReloadAfterTimer()
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        mWeapons[i]->fStartReload();
    }
}

bool tWeaponBank::fAnyFiring() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fFiring(); });
}

// Leaves out the shared shot delay, unlike fAnyReadyToShoot, so it can be true while the bank is
// still waiting between shots.
bool tWeaponBank::fAnyCanFire() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fCanFire(); });
}

bool tWeaponBank::fAnyReadyToShoot() const noexcept
{
    // The timer has run down when what is left is rounding: a delay of 0.5 s run down by 15 steps
    // of a thirtieth leaves a few hundred-millionths in floats.
    return mShotDelayTimer <= cShotDelayRounding &&
           fAny([](const tWeapon& weapon) { return weapon.fReadyToShoot(); });
}

bool tWeaponBank::fAnyCanReload() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fCanReload(); });
}

bool tWeaponBank::fAnyHasChargeStage() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fHasChargeStage(); });
}

bool tWeaponBank::fAnyHasTarget() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fHasTarget(); });
}

bool tWeaponBank::fAnyInEngageRange() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fInEngageRange(); });
}

bool tWeaponBank::fAnyWantsToFire() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fWantsToFire(); });
}

bool tWeaponBank::fAnyReloading() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fIsReloading(); });
}

bool tWeaponBank::fAnyShellCamActive() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fShellCamActive(); });
}

bool tWeaponBank::fAnyAIFireOverride() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fAIFireOverride(); });
}

bool tWeaponBank::fIsContinuousFire() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fIsContinuousFire(); });
}

bool tWeaponBank::fIsMelee() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fDesc().mWeaponType == 5; });
}

bool tWeaponBank::fChargeUp(f32 dt)
{
    bool reached = false;
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        // Does not stop at the first weapon that reaches its charge, since the rest would then
        // miss this step's time.
        if (mWeapons[i]->fHasChargeStage() && mWeapons[i]->fChargeUp(dt))
        {
            reached = true;
        }
    }
    return reached;
}

void tWeaponBank::fDischarge(f32 dt)
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        if (mWeapons[i]->fHasChargeStage())
        {
            mWeapons[i]->fDischarge(dt);
        }
    }
}

bool tWeaponBank::fAnyChargedForAutoFire() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fIsChargedForAutoFire(); });
}

// The charge stage is tested first, so a weapon without one never counts as charged.
bool tWeaponBank::fAnyCharged() const noexcept
{
    return fAny([](const tWeapon& weapon) { return weapon.fHasChargeStage() && weapon.fIsCharged(); });
}

// fHandleInput calls this just before it asks for the charged shot. Weapons without a charge stage
// are left alone.
void tWeaponBank::fLockCharge()
{
    for (u32 i = 0; i < mWeapons.fCount(); ++i)
    {
        if (mWeapons[i]->fHasChargeStage())
        {
            mWeapons[i]->fLockCharge();
        }
    }
}
} // namespace Gav
