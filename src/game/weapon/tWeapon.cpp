/*
 * Drives one weapon frame by frame: fUpdate refills the reserve, counts down the aim delay, takes
 * over a target, aims, moves the barrel and only then fires. fBeginFire and fEndFire set the flags
 * and the pending shot that fUpdateFire reads, and shots, beams and sounds leave through
 * tWeaponShotServices. A target search hands its result in through the candidate target and the
 * gather ring, which fUpdateTargets takes over. The player and the creation parameters sit in a
 * tWeaponInstance that can outlive the weapon. The clean-up of sounds, effects and entities is in
 * fOnDelete, not in the destructor.
 */
#include "game/weapon/tWeapon.hpp"

#include "game/weapon/tWeaponRumble.hpp"
#include "game/weapon/tWeaponUI.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/player/tPlayer.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/ThirtiethRate.hpp"
#include "game/weapon/tWeaponShotServices.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gParentedTargeting("Perf_Weapons_ParentedTargetting", true);
tDevVarFloat gPitchRotSpeed("Anim_PitchRotSpeed", 5.0f, 0.1f, 60.0f);
tDevVarBool gDisableBarrelSpin("Perf_Audio_DisableBarrelSpin", false);

} // namespace

tDevVarBool& tWeapon::fParentedTargetingVar()
{
    return gParentedTargeting;
}

tWeapon::tWeapon(tWeaponDesc& desc, const tWeaponCreateParams& params)
    : mDesc(&desc), mLockRing(desc.mLockCount), mGatherRing(desc.mLockCount)
{
    // With ordinary limits the barrel starts at its lowest pitch.
    mPitch = std::max(std::min(-360.0f, desc.mMaxPitch), desc.mMinPitch);
    // Limits of -10 and 60 give min(-360, 60) = -360, then max(-360, -10) = -10. The target starts
    // equal, so the barrel rests until something sets another target pitch.
    mTargetPitch = mPitch;
    // A whole interval is already on the clock, so the first shot of continuous fire does not wait
    // for one.
    mFireTime = desc.fFireInterval();
    mContinuous = desc.mContinuousFire;
    // A negative size in the table (-1) is the unlimited clip or pool.
    mAmmo = static_cast<u32>(desc.mClipSize);
    // Every negative size becomes exactly cUnlimitedPool, because fUpdate tests for that one
    // value.
    mPool = desc.mPoolSize < 0 ? cUnlimitedPool : static_cast<f32>(desc.mPoolSize);
    mInstance = new tWeaponInstance();
    mInstance->mParams = params;
    if (fShowsRounds())
    {
        // The rounds are matched to the muzzles in the parameters, so the instance record must be
        // filled in by now.
        fMakeRounds();
    }
}

tWeapon::~tWeapon() = default;

void tWeapon::fSetWeaponUI(tWeaponUI* ui) noexcept
{
    mWeaponUI = ui;
}

void tWeapon::fAddLiveProjectile(tLogic* projectile)
{
    // Entries whose projectile is gone are dropped on each add, which keeps the list from growing
    // over a long fight.
    std::erase_if(mLiveProjectiles, [](const tEntityWeakPtr& live) { return live.fIsNull(); });
    mLiveProjectiles.emplace_back(projectile);
}

void tWeapon::fRemoveLiveProjectile(const tLogic* projectile)
{
    std::erase_if(mLiveProjectiles, [projectile](const tEntityWeakPtr& live)
                  { return live.fIsNull() || live.fGet() == projectile; });
}

u32 tWeapon::fLiveProjectileCount() const noexcept
{
    // Dead entries stay in the list until the next add or remove, so its size alone would count
    // too many.
    return static_cast<u32>(std::count_if(mLiveProjectiles.begin(), mLiveProjectiles.end(),
                                          [](const tEntityWeakPtr& live) { return !live.fIsNull(); }));
}

tLightEffectLogic* tWeapon::fProjectileLight(tEntity& parent)
{
    // While the light exists, later calls return the same one and ignore their parent argument.
    if (mSharedLight.fLogic() == nullptr)
    {
        tLightEffectLogic::fSpawn(mSharedLight, Math::tMat3f::cIdentity, parent,
                                  Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 0.0f, true);
        mSharedLight.fLogic()->fSetOn(false);
    }
    return mSharedLight.fLogic();
}

// There is one record, not a queue: of two shots between collections only the second is reported.
// A null projectile still makes a valid record.
void tWeapon::fSetShotRecord(const Math::tVec3f& velocity, const Math::tVec3f& origin, tEntity* projectile)
{
    mShotRecord.mVelocity = velocity;
    mShotRecord.mOrigin = origin;
    mShotRecord.mValid = 1;
    mShotRecord.mProjectile.fReset(projectile);
}

void tWeapon::fInvalidateShotRecord() noexcept
{
    mShotRecord.mValid = 0;
    mShotRecord.mProjectile.fDetach();
}

void tWeapon::fCollectShotRecord(std::vector<tWeaponShotRecord>& out)
{
    if (mShotRecord.mValid != 0)
    {
        out.push_back(mShotRecord);
    }
    fInvalidateShotRecord();
}

void tWeapon::fAddToVolley(tLogic* projectile)
{
    std::vector<tEntityWeakPtr>& volley = mInstance->mVolley;
    // Three calls on a weapon without continuous fire leave one projectile in the volley; on a
    // continuous one whose shell-camera chance stays open they leave all that still live.
    if (!fIsContinuousFire() || mShellCamEligible == 0)
    {
        volley.clear();
    }
    std::erase_if(volley, [](const tEntityWeakPtr& live) { return live.fIsNull(); });
    volley.emplace_back(projectile);
}

bool tWeapon::fVolleyContains(const tLogic* projectile) const noexcept
{
    for (const tEntityWeakPtr& live : mInstance->mVolley)
    {
        // The null test matters because an expired entry also gives null and would otherwise match
        // a null argument.
        if (projectile != nullptr && live.fGet() == projectile)
        {
            return true;
        }
    }
    return false;
}

u32 tWeapon::fVolleyCount() const noexcept
{
    u32 count = 0;
    for (const tEntityWeakPtr& live : mInstance->mVolley)
    {
        count += live.fIsNull() ? 0u : 1u;
    }
    return count;
}

void tWeapon::fSetSoundEntity(tEntity* entity, bool owned)
{
    // An owned entity is deleted only when a different one replaces it; passing the same entity
    // again changes just the ownership flag.
    if (mSoundEntity && mSoundEntityOwned && mSoundEntity.fGetRawPtr() != entity)
    {
        mSoundEntity->fDelete();
    }
    mSoundEntity = tRefCounterPtr<tEntity>(entity);
    mSoundEntityOwned = owned;
}

void tWeapon::fOnDelete()
{
    // The fire loop is stopped first, while the weapon still holds the sound entity it lets go of
    // below.
    fOnFireStop();
    if (mSoundEntity && mSoundEntityOwned)
    {
        mSoundEntity->fDelete();
    }
    mSoundEntity.fRelease();
    fInvalidateShotRecord();
    mInstance->mVolley.clear();
    mLiveProjectiles.clear();
    // The shared light goes when it is next dark.
    if (tLightEffectLogic* light = mSharedLight.fLogic())
    {
        light->fSetPersistent(false);
    }
    mSharedLight.fRelease();
    fDestroyMuzzleEffects();
    fChargeEffectsOff();
    mRecoilTrack.fClear();
    for (tRefCounterPtr<tEntity>& round : mRounds)
    {
        // A slot is empty once its round has left the muzzle.
        if (round)
        {
            round->fDelete();
        }
    }
    mRounds.clear();
    fDeleteBeams();
    mCurrentTarget.fUnlink();
    mCandidateTarget.fUnlink();
    mCandidateFresh = 0;
    mAITargetOverride.fUnlink();
    mHasTarget = 0;
    mPendingTarget.fRelease();
    mShotPending = 0;
    if (mMeleeWeapon)
    {
        mMeleeWeapon->fOnDelete();
        mMeleeWeapon.fRelease();
    }
    // Projectiles and cameras may still hold the instance, so the parameters go back to their
    // defaults here instead of waiting for its last reference. The player reference in it is left
    // alone.
    mInstance->mParams = tWeaponCreateParams();
}

bool tWeapon::fOwnerIsPlayerControlled() const noexcept
{
    const tPlayer* player = fPlayer();
    // A player without a user does not count, so such a weapon is aimed and fired by the AI rules.
    return player != nullptr && player->fUser() != nullptr;
}

bool tWeapon::fCanFire() const noexcept
{
    return mEnabled != 0 && mShellCamActive == 0 && mAmmo != 0 && !fIsReloading();
}

bool tWeapon::fWantsToFire() const noexcept
{
    return (mTriggerHeld != 0 || fHasAITargetOverride()) && mEnabled != 0 && !fNeedsReload();
}

bool tWeapon::fReadyToShoot() const noexcept
{
    if (!fCanFire())
    {
        return false;
    }
    // The AI fire override and a human player skip the target, delay and aim checks, but not
    // fCanFire. For the AI, a weapon already firing skips the aim test too, so a barrel lagging
    // behind a moving target does not break off its fire.
    return mAIFireOverride != 0 || fOwnerIsPlayerControlled() ||
           (fWantsToFire() && mHasTarget != 0 && fAimDelayDone() && (mFiring != 0 || fIsAimingNearTarget()));
}

void tWeapon::fSetEnabled(bool enabled)
{
    mEnabled = enabled ? 1 : 0;
    if (!enabled && fHasChargeStage())
    {
        fResetCharge();
    }
}

void tWeapon::fSetAIFireOverride(bool value)
{
    mAIFireOverride = value ? 1 : 0;
    // Either value ends running fire while a target override is set, not just switching the fire
    // override off.
    if (fHasAITargetOverride() && mFiring != 0)
    {
        fEndFire();
    }
}

void tWeapon::fSetCurrentTarget(tLogic* target)
{
    // Setting the held target again must change nothing: a weapon following its parent does so on
    // every update, and taking the cooldown anew each time could keep it from ever firing.
    if (target != nullptr && target == mCurrentTarget.fGet())
    {
        return;
    }
    mCurrentTarget.fReset(target);
    mHasTarget = target != nullptr ? 1 : 0;
    // A newly taken target waits out its cooldown before the AI fires at it.
    mAimDelay = target != nullptr ? fTakeTargetCooldown(*target) : 0.0f;
}

void tWeapon::fClearCurrentTarget()
{
    // The aim delay keeps its value here, whereas fSetCurrentTarget with null sets it to 0.
    mCurrentTarget.fUnlink();
    mHasTarget = 0;
}

void tWeapon::fSetPitchClamped(f32 pitch) noexcept
{
    // std::clamp needs its lower bound not above the upper. With overrides giving a minimum of 20
    // and a maximum of 10, both bounds become 10 and the maximum wins.
    mPitch = std::clamp(pitch, std::min(fMinPitch(), fMaxPitch()), fMaxPitch());
}

void tWeapon::fSetYawClamped(f32 yaw) noexcept
{
    // Infinities are ignored as well: fmod would turn them into NaN, which passes through the
    // clamp below.
    if (!std::isfinite(yaw))
    {
        return;
    }
    constexpr f32 cPi = 3.14159265f;
    constexpr f32 cTurn = 2.0f * cPi;
    // The remainder keeps the heading of a huge value; the last step keeps pi itself.
    f32 heading = std::fmod(yaw, cTurn);
    // The remainder keeps its sign and is less than one turn in size, so a single correction is
    // enough: 10 leaves 3.717, which becomes -2.566.
    if (heading > cPi)
    {
        heading -= cTurn;
    }
    else if (heading < -cPi)
    {
        heading += cTurn;
    }
    fSetYaw(std::clamp(heading, -cPi, cPi));
}

void tWeapon::fApproachTargetPitch(f32 dt) noexcept
{
    // Taking a share of what is left never quite arrives, so within half a degree the step is the
    // whole difference and the barrel lands on the target pitch.
    const f32 d = mTargetPitch - mPitch;
    f32 step = d;
    // The barrel takes the rate's share of the pitch left each second, as a thirtieth of a
    // second takes dt x rate of it: its raise lasts as long at every frame step.
    if (std::fabs(d) > 0.5f)
    {
        // At a rate of 5, a frame of a thirtieth of a second covers 5/30 of the way: 30 degrees
        // off, the barrel moves 5.
        step = d * ThirtiethRate::fShareOfStep(gPitchRotSpeed.fValue() * ThirtiethRate::cThirtieth, dt);
    }
    fSetPitchClamped(mPitch + step);
}

bool tWeapon::fDoesOwnTargeting() const noexcept
{
    // A false result means there is a parent weapon, which fUpdateTargets relies on when it reads
    // the parent's target.
    return !gParentedTargeting || !mInstance->mParams.mParentWeapon;
}

void tWeapon::fUpdateTargets()
{
    if (fDoesOwnTargeting())
    {
        // With no new search result the current target stands; a null candidate that is fresh, by
        // contrast, clears it.
        if (mCandidateFresh == 0)
        {
            return;
        }
        mCandidateFresh = 0;
        tLogic* candidate = mCandidateTarget.fGet();
        // When the search finds the same target again, the locks taken with it stay and the newly
        // gathered set is thrown away.
        if (candidate != mCurrentTarget.fGet())
        {
            if (candidate == nullptr)
            {
                fClearCurrentTarget();
            }
            else
            {
                fSetCurrentTarget(candidate);
                mLockRing.fSwap(mGatherRing);
            }
        }
        mCandidateTarget.fUnlink();
        // After a swap this ring holds the previous target's locks; clearing it lets the next
        // search gather from empty.
        mGatherRing.fClear();
        return;
    }
    // A weapon that follows its parent but does not want to fire keeps the target it has.
    if (fWantsToFire())
    {
        tLogic* parentTarget = mInstance->mParams.mParentWeapon->fCurrentTarget();
        if (parentTarget != nullptr)
        {
            fSetCurrentTarget(parentTarget);
        }
        else
        {
            fClearCurrentTarget();
        }
    }
}

void tWeapon::fUpdate(f32 dt)
{
    tWeaponCreateParams& params = mInstance->mParams;
    // The refill rate is a share of the pool size per second: 0.1 of 200 over half a second adds
    // 10 rounds. An unlimited pool must be skipped, as the clamp would raise its -1 to 0 or more
    // and make it finite.
    if (params.mPoolRefillRate > 0.0f && mPool != cUnlimitedPool)
    {
        const f32 poolSize = static_cast<f32>(mDesc->fPoolSize(&mOverrides));
        const f32 before = std::floor(mPool);
        mPool = std::clamp(mPool + params.mPoolRefillRate * dt * poolSize, 0.0f, std::max(poolSize, 0.0f));
        // The HUD is told only when the whole number changes: 9.2 to 9.8 is silent, 9.8 to 10.1 is
        // not.
        if (std::floor(mPool) != before)
        {
            fRefreshAmmoHud();
        }
    }
    f32 recovery = 0.0f;
    if (fOwnerIsPlayerControlled())
    {
        recovery =
            mZoomed != 0 ? mDesc->fZoomSpreadRecovery(&mOverrides) : mDesc->fSpreadRecovery(&mOverrides);
    }
    // The delay runs down before targets are taken over, so a new target's cooldown is not
    // shortened by the frame that brought it.
    mAimDelay -= dt;
    fUpdateTargets();
    fUpdateAim();
    if (!fOwnerIsPlayerControlled())
    {
        // A copy's barrel stays where the network put it.
        if (fIsRemoteCopy())
        {
            // Equal pitches make the approach below a step of zero, whatever the aim update asked
            // for.
            mTargetPitch = mPitch;
        }
        fApproachTargetPitch(dt);
    }
    fAimBeams();
    fUpdateFire(dt);
    if (mDesc->mShellCam != 0)
    {
        fUpdateShellCam(dt);
    }
    fDriveVolley(dt);
    if (recovery != 0.0f)
    {
        // This comes after firing, so a shot's full heat already cools in its own frame: a
        // recovery of 2 over 0.1 seconds leaves 0.8. Without a human player the recovery is 0 and
        // the heat stays.
        mHeat = std::max(mHeat - recovery * dt, 0.0f);
    }
    // Only mReloading runs on this timer; mTimedReload also blocks firing through fIsReloading but
    // is not ended here.
    if (mReloading != 0)
    {
        mReloadTimer += dt;
        if (mReloadTimer >= fReloadTime())
        {
            fFinishReload();
        }
    }
    if (fHasChargeStage() && (!fOwnerIsPlayerControlled() || fIsReloading()))
    {
        fStopChargeLoop();
    }
    if (fRenderTargetsVar() && fDoesOwnTargeting())
    {
        if (tDebugDraw* draw = tDebugDraw::fInstance())
        {
            fDebugDrawTargets(*draw);
        }
    }
}

void tWeapon::fUpdateFire(f32 dt)
{
    if (mContinuous == 0)
    {
        if (mShotPending != 0)
        {
            fTakePendingShot();
        }
        return;
    }
    const f32 step =
        mInstance->mParams.mOvercharged != 0 ? dt * std::max(mDesc->mOverchargeFireRate, 1.0f) : dt;
    // The scale counts twice: 0.5 adds a quarter of the step and 2 adds four times it. A scale of
    // 0 or less adds the plain step.
    mFireTime += mFireRateScale <= 0.0f ? step : mFireRateScale * step * mFireRateScale;
    const f32 interval = mDesc->fFireInterval(&mOverrides);
    if (mAmmo == 0 || mFireTime < interval || (mShotPending == 0 && mFiring == 0))
    {
        return;
    }
    // The remainder carries over to hold the average rate: with an interval of 0.1, a time of 0.13
    // leaves 0.03. At most one shot leaves per update, so 0.35 leaves 0.25 and the next update
    // fires again.
    mFireTime = std::max(mFireTime - interval, 0.0f);
    const bool beams = fBeamsRunning();
    if (mDesc->mFirePerMuzzle == 0 && !beams)
    {
        fFire(mPendingTarget.fGetRawPtr());
    }
    else
    {
        // Fire begun as remote spends no rounds on this path.
        if (mRemoteFire == 0)
        {
            fUseAmmo(1);
        }
        fSetShotRecord(Math::tVec3f(0.0f, 0.0f, 0.0f), Math::tVec3f(0.0f, 0.0f, 0.0f), nullptr);
        // Running beams are the shot themselves, so this tick only spends the round and stores the
        // record, without the rumble in fFire.
        if (!beams)
        {
            fFire(mPendingTarget.fGetRawPtr());
        }
    }
    mHeat = 1.0f;
}

void tWeapon::fFire(tScreenTarget* target)
{
    // When the services answer false, a round is still used up here, so the clip keeps running
    // down.
    if (!tWeaponShotServices::fGet().fFire(*this, target))
    {
        fUseAmmo(1);
    }
    // Each shot of a local player's weapon rumbles the pad and shakes the camera.
    fPlayWeaponRumble(*this, fPlayer());
}

void tWeapon::fPostAudioEvent(u32 eventId)
{
    tWeaponShotServices::fGet().fPostAudioEvent(*this, eventId);
}

void tWeapon::fPlayBarrelSpin(bool on)
{
    if (!gDisableBarrelSpin)
    {
        fPostAudioEvent(on ? cBarrelSpinUpEvent : cBarrelSpinDownEvent);
    }
}

void tWeapon::fSetAudioParam(const char* name, f32 value)
{
    tWeaponShotServices::fGet().fSetAudioParam(*this, name, value);
}

void tWeapon::fOnFireStart()
{
    // In mode 0 a weapon with a spin-up gets the loop only at full rate and the one-shot sound
    // below it. Modes other than 0 and 1 are silent without a spin-up.
    if (mDesc->mFireSoundMode == 0 && (mDesc->mSpinUp == 0 || mFireRateScale >= 1.0f))
    {
        mFireLoopPlaying = 1;
        fPostAudioEvent(cFireLoopStartEvent);
    }
    else if (mDesc->mFireSoundMode == 1 || mDesc->mSpinUp != 0)
    {
        fPostAudioEvent(cFireOnceEvent);
    }
}

void tWeapon::fOnFireStop()
{
    // Both fEndFire and fOnDelete come here; the flag makes sure one started loop gets one stop
    // event.
    if (mFireLoopPlaying != 0)
    {
        mFireLoopPlaying = 0;
        fPostAudioEvent(cFireLoopStopEvent);
    }
}

bool tWeapon::fFireSoundDue(u32 muzzle) const noexcept
{
    if (mInstance->mParams.mMuzzleCount <= 1 || mDesc->mMuzzleMode == 1)
    {
        return true;
    }
    return mDesc->mMuzzleMode == 0 && (muzzle == 0 || fShowsRounds());
}

void tWeapon::fTakePendingShot()
{
    // The local pointer keeps the target alive through the shot, and the pending state is cleared
    // first so that nothing called from the shot finds it still waiting.
    const tScreenTargetPtr target = mPendingTarget;
    mShotPending = 0;
    mPendingTarget.fRelease();
    fFire(target.fGetRawPtr());
}

bool tWeapon::fBeamsRunning() const noexcept
{
    return std::any_of(mBeams.begin(), mBeams.end(),
                       [](const tEntityWeakPtr& beam) { return !beam.fIsNull(); });
}

void tWeapon::fAimBeams()
{
    tWeaponShotServices& shots = tWeaponShotServices::fGet();
    for (const tEntityWeakPtr& weak : mBeams)
    {
        if (tEntity* beam = weak.fGetEntity())
        {
            // A beam hangs below its muzzle.
            const tEntity* muzzle = beam->fParent();
            shots.fAimBeam(*beam, muzzle != nullptr ? muzzle->fGetPosition() : fFirstMuzzlePosition(),
                           mAimPoint);
        }
    }
}

void tWeapon::fDeleteBeams()
{
    for (tEntityWeakPtr& beam : mBeams)
    {
        if (tEntity* entity = beam.fGetEntity())
        {
            entity->fDelete();
        }
    }
    mBeams.clear();
}

bool tWeapon::fBeginFire(tScreenTarget* target, bool remote)
{
    mFiring = 1;
    mRemoteFire = remote ? 1 : 0;
    if (mDesc->mFirePerMuzzle != 0)
    {
        fOnFireStart();
    }
    // The shot is only queued here; the next fUpdateFire takes it. A local weapon with an empty
    // clip gets false and queues nothing, while remote fire queues its shot whatever this clip
    // holds.
    if (mContinuous == 0 || mAmmo == 0)
    {
        if (!remote && mAmmo == 0)
        {
            return false;
        }
        mPendingTarget = target;
        mShotPending = 1;
        mHeat = 1.0f;
        return true;
    }
    mPendingTarget = target;
    if (tWeaponShotServices& shots = tWeaponShotServices::fGet();
        shots.fSpawnsBeams() && !mDesc->mBeamFile.fEmpty())
    {
        // Spawned beams are appended to the list, so those of an earlier fire have to go first.
        fDeleteBeams();
        shots.fSpawnBeams(*this);
        // Run from the muzzle at once: a beam drawn and searched before the next update would
        // run from the world's origin for a frame.
        fAimBeams();
    }
    // Fire time keeps building while the weapon idles. Five idle seconds at an interval of 0.1
    // would otherwise be a backlog of 50 shots; capped, one is due at once. A smaller time is
    // kept, so tapping the trigger cannot beat the fire rate.
    mFireTime = std::min(mFireTime, mDesc->fFireInterval(&mOverrides));
    if (mDesc->mLockCount != 0)
    {
        mShotPending = 1;
    }
    if (mDesc->mFirePerMuzzle != 0)
    {
        for (u32 m = 0; m < mInstance->mParams.mMuzzleCount; ++m)
        {
            fBeginMuzzleFire(m);
        }
    }
    return true;
}

void tWeapon::fEndFire()
{
    if (mContinuous != 0)
    {
        // Continuous fire drops its pending shot, so letting go never adds one more.
        mShotPending = 0;
    }
    if (mShotPending != 0)
    {
        // A press and release between two updates still shoots. The shot is taken before the flags
        // below are cleared, so it still sees whether its fire was remote.
        fTakePendingShot();
    }
    fDeleteBeams();
    mFiring = 0;
    mRemoteFire = 0;
    mPendingTarget.fRelease();
    if (mDesc->mFirePerMuzzle != 0 || mContinuous != 0)
    {
        for (u32 m = 0; m < mInstance->mParams.mMuzzleCount; ++m)
        {
            fEndMuzzleFire(m);
        }
    }
    fOnFireStop();
}

void tWeapon::fTakePlayer(tPlayer* player)
{
    mInstance->mPlayer.fReset(player);
    mHeat = 0.0f;
    mMoveSpread = 0.0f;
    fInvalidateShotRecord();
    // Rounds above the player's clip are lost, not returned to the pool: 100 rounds with a clip of
    // 30 become 30. A clip size of -1 converts to the largest count and cuts nothing.
    mAmmo = std::min(mAmmo, static_cast<u32>(fClipSize(true)));
    fBeginUserControl(player);
    fSetAudioParam("PLAYER_CONTROL", 1.0f);
}

void tWeapon::fReleasePlayer()
{
    fClearShellCam();
    mShellCamEligible = 0;
    if (tPlayer* const player = fPlayer())
    {
        tShellCamera::fRemoveAll(player->fCameraStack());
    }
    // Fire ends while the player is still attached, so a shot still pending is fired as that
    // player's.
    fEndFire();
    mAmmo = std::min(mAmmo, static_cast<u32>(mDesc->fAIClipSize(&mOverrides)));
    mForcedAimPointSet = 0;
    mScreenAimActive = 0;
    if (fHasPlayer())
    {
        // This runs before the player is unlinked below, so a weapon class that replaces it can
        // still reach the player.
        fEndUserControl();
    }
    fClearCurrentTarget();
    mInstance->mPlayer.fUnlink();
    fSetAudioParam("PLAYER_CONTROL", 0.0f);
}

void tWeapon::fSpawnReloadEffect(s32 muzzle)
{
    tWeaponShotServices::fGet().fSpawnReloadEffect(*this, muzzle);
}

tEntity* tWeapon::fSetTurretEntity(tEntity* entity)
{
    mInstance->mParams.mTurretEntity.fReset(entity);
    return entity;
}

tEntity* tWeapon::fSetTurretEntityNamed(const tStringPtr& name)
{
    const tEntity* owner = mInstance->mParams.mOwnerEntity.fGetEntity();
    tEntity* found = owner != nullptr && !name.fEmpty() ? owner->fFirstChildWithName(name, true) : nullptr;
    return found != nullptr ? fSetTurretEntity(found) : nullptr;
}

tEntity* tWeapon::fSetAnimatedEntity(tEntity* entity)
{
    mInstance->mParams.mAnimatedEntity.fReset(entity);
    return entity;
}

void tWeapon::fAddPlayerShotStat(const tStringPtr& name)
{
    if (!name.fEmpty())
    {
        mPlayerShotStats.push_back(name);
    }
}

tWeapon* tWeapon::fSetMeleeWeapon(const tStringPtr& weaponId, tWeaponDescTable& descs)
{
    tWeaponDesc* desc = weaponId.fEmpty() ? nullptr : descs.fDesc(weaponId, true);
    if (desc == nullptr)
    {
        return nullptr;
    }
    tWeaponCreateParams params;
    // Only the damage scale is passed on; owner, muzzles and the rest keep the defaults of the
    // parameters.
    params.mDamageScale = desc->mDamageScaleB;
    mMeleeWeapon = new tWeapon(*desc, params);
    return mMeleeWeapon.fGetRawPtr();
}
} // namespace Gav
