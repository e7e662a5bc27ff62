#pragma once

// One gun of a unit (script class "Weapon"): a descriptor with this weapon's overrides, the
// clip and reserve pool, reload and charge, fire flags, the current target and the barrel's
// pitch. The bank begins and ends fire and updates it every frame on the main thread; target
// searches on run-list workers write only the candidate target, so every count a worker can
// reach (the weapon, its descriptor, its instance record, target records) is thread-safe.
// Shots, beams and muzzle effects go through the weapon shot services, what the weapon asks of
// its targets through the weapon target services.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/fx/tFxSystemList.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/player/tPlayerWeakPtr.hpp"
#include "game/weapon/tAnimTrackRef.hpp"
#include "game/weapon/tLightEffectLogic.hpp"
#include "game/weapon/tScreenTarget.hpp"
#include "game/weapon/tTargetRing.hpp"
#include "game/weapon/desc/tWeaponCreateParams.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/desc/tWeaponOverrides.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace Ekr
{
class tDebugDraw;
class tEntity;
class tDevVarBool;
class tDevVarFloat;
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tWeapon;
class tWeaponDescTable;
class tWeaponUI;

// What outlives a shot: the controlling player and the creation parameters. Projectiles and
// cameras hold it beyond the weapon.
struct tWeaponInstance : Ekr::tThreadSafeRefCounter
{
    tPlayerWeakPtr mPlayer;
    tWeaponCreateParams mParams;
    // The projectiles of the current volley, which a shell camera follows.
    std::vector<Ekr::tEntityWeakPtr> mVolley;
};

// The last shot, which the station collects each frame: its velocity, its origin in the firing
// unit's frame and its projectile; a continuous tick stores a valid record with zero vectors.
struct tWeaponShotRecord
{
    Ekr::Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mOrigin{0.0f, 0.0f, 0.0f};
    Ekr::u32 mValid = 0;
    Ekr::tEntityWeakPtr mProjectile;
};

class tWeapon : public Ekr::tThreadSafeRefCounter
{
public:
    static constexpr Ekr::u32 cUnlimitedAmmo = 0xFFFFFFFFu;
    static constexpr Ekr::f32 cUnlimitedPool = -1.0f;

    static Ekr::tDevVarBool& fInfiniteAmmoVar();
    static Ekr::tDevVarBool& fParentedTargetingVar();
    // True when the descriptor asks for a clear line of fire and the segment is obstructed.
    bool fLineOfFireBlocked(const Ekr::Math::tVec3f& point) const;
    // The point to aim at on a logic (the origin for null).
    static Ekr::Math::tVec3f fTargetPoint(Ekr::tLogic* target);

    tWeapon(tWeaponDesc& desc, const tWeaponCreateParams& params);
    ~tWeapon() override;
    tWeapon(const tWeapon&) = delete;
    tWeapon& operator=(const tWeapon&) = delete;

    // Operations the weapon classes by type replace.
    // The station spawns its weapons when the unit's weapons change: the recoil track is
    // looked up on the animated entity; may run again.
    virtual void fOnSpawn();
    virtual void fOnDelete();
    virtual bool fBeginFire(tScreenTarget* target, bool remote);
    virtual void fEndFire();
    virtual void fUpdate(Ekr::f32 dt);
    // The fire sounds: the looped sound starts (fire-sound mode 0 without a spin-up below full
    // rate) or the one-shot sound plays (mode 1, or a spin-up); the loop stops at the end.
    static constexpr Ekr::u32 cFireLoopStartEvent = 0x8e7ae68cu;
    static constexpr Ekr::u32 cFireLoopStopEvent = 0xa5f8b31eu;
    static constexpr Ekr::u32 cFireOnceEvent = 0xc94a900du;
    virtual void fOnFireStart();
    virtual void fOnFireStop();
    // Whether a shot from the muzzle plays the fire sound: with one muzzle, in alternate
    // muzzle mode, or in mode 0 from muzzle 0 (from every muzzle for a weapon showing rounds).
    bool fFireSoundDue(Ekr::u32 muzzle) const noexcept;
    bool fFireLoopPlaying() const noexcept { return mFireLoopPlaying != 0; }
    void fPostAudioEvent(Ekr::u32 eventId);
    // The barrel's spin-up (on) or spin-down sound, unless `Perf_Audio_DisableBarrelSpin`.
    void fPlayBarrelSpin(bool on);
    static constexpr Ekr::u32 cBarrelSpinUpEvent = 0xfa83938du;
    static constexpr Ekr::u32 cBarrelSpinDownEvent = 0x5061b3c3u;
    void fSetAudioParam(const char* name, Ekr::f32 value);
    // Muzzle effects. The persistent sets are made once per weapon (for every muzzle with an
    // entity: the muzzle flash, and the overcharge flash, as children of the muzzle, paused;
    // below a damage carrier for a per-muzzle-fire weapon, running at emission 0) with a muzzle
    // light of the descriptor's colour, range and time where its range is above 0, off.
    void fMakeMuzzleEffects();
    // The muzzles came after the weapon was made (tWeaponBank::fSpawnWeapons): what was made for
    // the muzzles it had (its effects, its rounds) is made again for these.
    void fOnMuzzlesFound();
    bool fMuzzleEffectsMade() const noexcept { return mMuzzleEffectsMade != 0; }
    // The systems of a muzzle's set (the overcharge set with alternate); null past the muzzles.
    const Ekr::Effects::tFxSystemList* fMuzzleFx(Ekr::u32 muzzle, bool alternate) const noexcept;
    // The muzzle light of a muzzle; null without one.
    tLightEffectLogic* fMuzzleLight(Ekr::u32 muzzle) const noexcept;
    // After a shot left the muzzle at the transform: the recoil; a continuous weapon resets
    // and unpauses its persistent set there (the overcharge one while overcharged), any other
    // shows the one-shot flash and the second muzzle effect; then the muzzle light flashes.
    void fOnShotFired(Ekr::u32 muzzle, const Ekr::Math::tMat3f& at);
    // The per-muzzle continuous effect on (emission 1 on the set in use, 0 on the other) and off.
    virtual void fBeginMuzzleFire(Ekr::u32 muzzle);
    virtual void fEndMuzzleFire(Ekr::u32 muzzle);
    // The "Recoil" track with "MuzzleID" and "BankID"; false when it is missing or blocked.
    bool fPlayRecoil(Ekr::u32 muzzle);
    const tAnimTrackRef& fRecoilTrack() const noexcept { return mRecoilTrack; }
    static Ekr::tDevVarBool& fForceImmediateParticleInitVar();
    // Visible rounds, for a descriptor that shows them (one per muzzle): fMakeRounds sizes the
    // list to the muzzles (rounds past them deleted) and spawns the descriptor's projectile
    // scene as a child of each muzzle whose slot is empty; fRemoveRounds deletes every round
    // and, when the descriptor shows rounds, makes them again.
    bool fShowsRounds() const noexcept { return mDesc->mClipPerMuzzle != 0; }
    void fMakeRounds();
    void fMakeRound(Ekr::u32 muzzle);
    void fRemoveRounds();
    // The round at the muzzle; null for none.
    Ekr::tEntity* fRound(Ekr::u32 muzzle) const noexcept;
    // The first muzzle that still holds its round; -1 when none does.
    Ekr::s32 fFirstLoadedRound() const noexcept;
    // The round leaves the muzzle: deleted and its slot emptied.
    void fTakeRound(Ekr::u32 muzzle);
    virtual void fBeginUserControl(tPlayer*) {}
    virtual void fEndUserControl() {}
    // Takes one shot at the target through the shot hook (or just uses its rounds).
    virtual void fFire(tScreenTarget* target);
    // The barrel pitch in degrees that reaches the point, written to pitch; true when one
    // exists within the pitch limits. A plain weapon finds none.
    virtual bool fComputePitchTo(const Ekr::Math::tVec3f&, Ekr::f32&) const { return false; }
    // Seconds a shot takes to the point; -1 when unknown.
    virtual Ekr::f32 fTimeToTarget(const Ekr::Math::tVec3f&) const { return -1.0f; }

    tWeaponDesc& fDesc() const noexcept { return *mDesc; }
    tWeaponOverrides& fOverrides() noexcept { return mOverrides; }
    const tWeaponOverrides& fOverrides() const noexcept { return mOverrides; }
    tWeaponCreateParams& fInstanceParams() noexcept { return mInstance->mParams; }
    const tWeaponCreateParams& fInstanceParams() const noexcept { return mInstance->mParams; }
    tWeaponInstance& fInstance() const noexcept { return *mInstance; }

    tPlayer* fPlayer() const noexcept { return mInstance->mPlayer.fGet(); }
    bool fHasPlayer() const noexcept { return fPlayer() != nullptr; }
    // A player controls the weapon and has a user (a human, local or remote).
    bool fOwnerIsPlayerControlled() const noexcept;
    // The owning unit is a copy of another machine's (see fSetRemoteCopyFunction).
    bool fIsRemoteCopy() const noexcept;
    void fTakePlayer(tPlayer* player);
    void fReleasePlayer();
    // The weapon HUD of the station a player holds the weapon from (null without one); the
    // station hands it over with the player.
    void fSetWeaponUI(tWeaponUI* ui) noexcept;
    tWeaponUI* fWeaponUI() const noexcept { return mWeaponUI.fGetRawPtr(); }

    // Fire state.
    bool fHasTarget() const noexcept { return mHasTarget != 0; }
    bool fFiring() const noexcept { return mFiring != 0; }
    bool fWithinReach() const noexcept { return mWithinReach != 0; }
    bool fIsReloading() const noexcept { return mReloading != 0 || mTimedReload != 0; }
    bool fIsContinuousFire() const noexcept { return mDesc->mContinuousFire != 0; }
    // The projectiles flying from this weapon (its shots and their burst children), held weakly;
    // main thread. A projectile leaves the list when it ends.
    void fAddLiveProjectile(Ekr::tLogic* projectile);
    void fRemoveLiveProjectile(const Ekr::tLogic* projectile);
    Ekr::u32 fLiveProjectileCount() const noexcept;
    // The one light effect the explosions of this weapon's shots may share: a persistent light
    // made below the parent on first request; null when it cannot be made.
    tLightEffectLogic* fProjectileLight(Ekr::tEntity& parent);
    // Counts a shot for the second tracer: true every N-th shot, N from the descriptor (its
    // alternate-fire value in that mode; 0 counts as 1).
    bool fTracerDue(bool alternate) noexcept
    {
        const Ekr::u32 every =
            alternate ? mDesc->mOverchargePeriodicTracerInterval : mDesc->mPeriodicTracerInterval;
        ++mTracerShots;
        return mTracerShots % (every != 0 ? every : 1) == 0;
    }
    bool fSpinUp() const noexcept { return mDesc->mSpinUp != 0; }
    bool fRapidFire() const noexcept { return mDesc->mRapidFire != 0; }
    bool fShotPending() const noexcept { return mShotPending != 0; }
    bool fCanFire() const noexcept;
    bool fWantsToFire() const noexcept;
    bool fAimDelayDone() const noexcept { return fHasPlayer() || mAimDelay <= 0.0f; }
    // Whether the barrel is close enough to its target pitch and the aim point within fire range.
    bool fIsAimingNearTarget() const noexcept;
    bool fReadyToShoot() const noexcept;
    void fSetEnabled(bool enabled);
    bool fEnabled() const noexcept { return mEnabled != 0; }
    void fSetAIFireOverride(bool value);
    bool fAIFireOverride() const noexcept { return mAIFireOverride != 0; }
    void fSetTriggerHeld(bool held) noexcept { mTriggerHeld = held ? 1 : 0; }
    void fSetFireRateScale(Ekr::f32 scale) noexcept { mFireRateScale = scale; }
    Ekr::f32 fFireRateScale() const noexcept { return mFireRateScale; }

    // Targets.
    Ekr::tLogic* fCurrentTarget() const noexcept { return mCurrentTarget.fGet(); }
    void fSetCurrentTarget(Ekr::tLogic* target);
    void fClearCurrentTarget();
    // The best target of the last search; taken over by the next update, once: a second
    // update before the next search keeps the current target.
    void fSetCandidateTarget(Ekr::tLogic* target)
    {
        mCandidateTarget.fReset(target);
        mCandidateFresh = 1;
    }
    void fSetAITargetOverride(Ekr::tLogic* target) { mAITargetOverride.fReset(target); }
    Ekr::tLogic* fAITargetOverride() const noexcept { return mAITargetOverride.fGet(); }
    bool fHasAITargetOverride() const noexcept { return !mAITargetOverride.fIsNull(); }
    void fSetAimDistance(Ekr::f32 distance) noexcept { mAimDistance = distance; }

    // Aim. The first muzzle stands at its entity, else at the turret entity (else the owning
    // unit's entity).
    Ekr::Math::tVec3f fFirstMuzzlePosition() const noexcept;
    // Where the first muzzle stands once the turret faces the point: a muzzle off the turret's
    // axis swings round it as the turret turns, so a target's reach and pitch are taken from
    // there, not from wherever the turret faces now (else two targets could each be out of
    // reach only while faced, and the turret turn between them for ever).
    Ekr::Math::tVec3f fMuzzleFacing(const Ekr::Math::tVec3f& point) const noexcept;
    // The muzzle's entity; null for a muzzle the unit's scene gives none.
    Ekr::tEntity* fMuzzleEntity(Ekr::u32 muzzle) const noexcept;
    // The forward axis of the turret entity (else the owner's) made horizontal; (0, 0, 1) when
    // degenerate.
    Ekr::Math::tVec3f fTurretHeading() const noexcept;
    // The horizontal ring of minimum to maximum range (overrides applied) around the first
    // muzzle (facing the point) and, while an aim cone is set, within its half-angle of the cone's axis.
    bool fInReachRing(const Ekr::Math::tVec3f& point) const noexcept;
    // The cone a constrained turret may aim within: a horizontal axis and a half-angle in
    // radians; the axis alone follows a carrier's turn.
    void fSetAimCone(const Ekr::Math::tVec3f& axis, Ekr::f32 halfAngle) noexcept;
    void fSetAimConeAxis(const Ekr::Math::tVec3f& axis) noexcept;
    bool fAimConeSet() const noexcept { return mAimConeSet != 0; }
    // The axis searches measure angles from: the cone's axis while set, else the heading.
    Ekr::Math::tVec3f fAimConeAxis() const noexcept;
    Ekr::f32 fAimDelay() const noexcept { return mAimDelay; }
    // The target point advanced by the target's velocity over the flight time and one
    // fifteenth of a second, when the descriptor leads.
    Ekr::Math::tVec3f fLeadPoint(Ekr::tLogic* target) const;
    // Per update: aim point, direction, distance, the pitch that reaches it and the yaw.
    void fUpdateAim();
    const Ekr::Math::tVec3f& fAimPoint() const noexcept { return mAimPoint; }
    const Ekr::Math::tVec3f& fAimDirection() const noexcept { return mAimDirection; }
    Ekr::f32 fAimDistance() const noexcept { return mAimDistance; }
    // The heading of the aim (radians about the up axis, 0 along +z), worked out by each aim
    // update that has a point to aim at; a turret's replicated aim writes the sender's.
    Ekr::f32 fYaw() const noexcept { return mYaw; }
    void fSetYaw(Ekr::f32 yaw) noexcept { mYaw = yaw; }
    // A heading from outside (a peer's record) within the range an aim update gives, -pi to pi:
    // a turn more or less is the same heading, and a value that is no number is ignored.
    void fSetYawClamped(Ekr::f32 yaw) noexcept;
    // The velocity a shot leaves the first muzzle with: the turret heading raised by the
    // barrel's pitch, times the projectile speed, plus the carrier's velocity; the second from
    // the heading of the yaw instead.
    Ekr::Math::tVec3f fLaunchVelocity() const noexcept;
    // Where a shot leaving the first muzzle with the launch velocity is after t seconds of the
    // weapon's gravity.
    Ekr::Math::tVec3f fShotPointAt(Ekr::f32 t) const noexcept;
    Ekr::Math::tVec3f fLaunchVelocityAtYaw() const noexcept;
    // Points the owner or the player's screen give the aim. A forced point holds until it is
    // cleared; the screen point is aimed at while the screen aim is on.
    void fSetForcedAimPoint(const Ekr::Math::tVec3f& point) noexcept
    {
        mForcedAimPoint = point;
        mForcedAimPointSet = 1;
    }
    void fClearForcedAimPoint() noexcept { mForcedAimPointSet = 0; }
    bool fForcedAimPointSet() const noexcept { return mForcedAimPointSet != 0; }
    const Ekr::Math::tVec3f& fForcedAimPoint() const noexcept { return mForcedAimPoint; }
    void fSetScreenAim(bool active) noexcept { mScreenAimActive = active ? 1 : 0; }
    bool fScreenAim() const noexcept { return mScreenAimActive != 0; }
    void fSetScreenAimPoint(const Ekr::Math::tVec3f& point) noexcept { mScreenAimPoint = point; }
    const Ekr::Math::tVec3f& fScreenAimPoint() const noexcept { return mScreenAimPoint; }
    Ekr::tEntity* fScreenTarget() const noexcept { return mScreenTarget.fGetEntity(); }
    // The player's screen aim, for a player-controlled weapon: off while a shell camera runs;
    // nothing for a remote user; else, when a cast is due, the station's cast from the first
    // muzzle gives the point and the entity hit (false: none).
    using tScreenCast =
        std::function<bool(const Ekr::Math::tVec3f& from, Ekr::Math::tVec3f& point, Ekr::tEntity*& hit)>;
    void fUpdateScreenAim(const tScreenCast& cast);
    // Whether the reticle's cast runs this update: every n-th call, else for a local player's
    // own fire.
    bool fPlayerCastDue(Ekr::s32 every) noexcept;
    bool fReticleOnFriend() const noexcept { return mReticleOnFriend != 0; }
    bool fReticleOnTargetType() const noexcept { return mReticleOnTargetType != 0; }
    // The distance at which the weapon engages a goal box: drawn at spawn between the
    // descriptor's two goal-box engage distances.
    Ekr::f32 fEngageDistance() const noexcept { return mEngageDistance; }
    // Whether the current target is near enough to engage: a goal box within the drawn
    // distance, anything else within the descriptor's engage range (negative: any distance).
    bool fInEngageRange() const noexcept;
    // Straight and ballistic solutions the weapon classes choose from.
    bool fStraightPitchTo(const Ekr::Math::tVec3f& point, Ekr::f32& pitch) const noexcept;
    bool fBallisticPitchTo(const Ekr::Math::tVec3f& point, Ekr::f32& pitch) const noexcept;
    Ekr::f32 fStraightTimeToTarget(const Ekr::Math::tVec3f& point) const noexcept;
    Ekr::f32 fBallisticTimeToTarget(const Ekr::Math::tVec3f& point) const noexcept;
    Ekr::f32 fProjectileSpeed() const noexcept { return mDesc->fProjectileSpeed(&mOverrides); }
    // The descriptor's gravity (overrides applied), -9.8 when it gives none.
    Ekr::f32 fGravity() const noexcept;
    void fSetHighArc(bool high) noexcept { mHighArc = high ? 1 : 0; }
    // The muzzle of the next alternating shot: advances the counter and gives it.
    Ekr::u32 fAdvanceMuzzle() noexcept;
    Ekr::u32 fNextMuzzle() const noexcept { return mNextMuzzle; }
    bool fRemoteFire() const noexcept { return mRemoteFire != 0; }
    // The velocity of what carries the weapon (its bank passes it every frame): shots leave
    // where the carrier will be and inherit it by the descriptor's factor; casings take it.
    void fSetCarrierVelocity(const Ekr::Math::tVec3f& velocity) noexcept { mCarrierVelocity = velocity; }
    const Ekr::Math::tVec3f& fCarrierVelocity() const noexcept { return mCarrierVelocity; }
    // The target search's retarget timer (searches with the line-of-fire flag wait it out).
    Ekr::f32& fRetargetTimer() noexcept { return mRetargetTimer; }
    // The targets the running search accepted (the last of them up to the descriptor's lock
    // count) and the set gathered with the current target, its locks: a new current target
    // takes the gathered set over.
    tTargetRing& fGatherRing() noexcept { return mGatherRing; }
    const tTargetRing& fLockRing() const noexcept { return mLockRing; }
    Ekr::tLogic* fCandidateTarget() const noexcept { return mCandidateTarget.fGet(); }

    // Pitch in degrees, kept within the descriptor's limits (overrides applied).
    Ekr::f32 fPitch() const noexcept { return mPitch; }
    Ekr::f32 fTargetPitch() const noexcept { return mTargetPitch; }
    void fSetTargetPitch(Ekr::f32 pitch) noexcept { mTargetPitch = pitch; }
    Ekr::f32 fMinPitch() const noexcept { return mDesc->fMinPitch(&mOverrides); }
    Ekr::f32 fMaxPitch() const noexcept { return mDesc->fMaxPitch(&mOverrides); }
    void fSetPitchClamped(Ekr::f32 pitch) noexcept;
    void fAddPitch(Ekr::f32 delta) noexcept { fSetPitchClamped(mPitch + delta); }
    void fApproachTargetPitch(Ekr::f32 dt) noexcept;

    // Spread.
    void fSetZoomed(bool zoomed) noexcept { mZoomed = zoomed ? 1 : 0; }
    void fSetMoveSpread(Ekr::f32 spread) noexcept { mMoveSpread = spread; }
    Ekr::f32 fHeat() const noexcept { return mHeat; }
    Ekr::f32 fSpreadLevel() const noexcept { return mHeat > mMoveSpread ? mHeat : mMoveSpread; }

    // Ammunition and reload.
    Ekr::u32 fAmmoCount() const noexcept { return mAmmo; }
    void fSetAmmoCount(Ekr::u32 ammo) noexcept { mAmmo = ammo; }
    Ekr::f32 fPoolCount() const noexcept { return mPool; }
    void fSetPool(Ekr::f32 pool) noexcept { mPool = pool; }
    Ekr::s32 fAmmoMax() const noexcept { return fClipSize(false); }
    Ekr::s32 fClipSize(bool forPlayer) const noexcept;
    Ekr::f32 fReloadTime() const noexcept;
    // With a player, uses refresh the player's ammunition HUD (as do finished reloads, shots and
    // a refill that changes the whole rounds of the pool).
    void fUseAmmo(Ekr::u32 rounds);
    void fRefreshAmmoHud() const noexcept;
    void fUsePool(Ekr::u32 rounds) noexcept;
    void fAddPool(Ekr::u32 rounds) noexcept;
    // The reserve behind the clip is the pool: the amount is added and the sum kept within 0
    // and the largest float; an unlimited pool stays so.
    Ekr::f32 fAmmoReserve() const noexcept { return mPool; }
    void fAddAmmoReserve(Ekr::f32 amount) noexcept;
    bool fNeedsReload() const noexcept;
    bool fCanReload() const noexcept;
    void fStartReload() noexcept;
    void fFinishReload();
    Ekr::f32 fReloadProgress() const noexcept;
    void fSetReloadProgress(Ekr::f32 fraction) noexcept { mReloadTimer = fReloadTime() * fraction; }
    void fSetTimedReload(bool value) noexcept { mTimedReload = value ? 1 : 0; }
    void fAddPoolRefillRate(Ekr::f32 delta) noexcept;
    Ekr::f32 fPoolRefillRate() const noexcept { return mInstance->mParams.mPoolRefillRate; }

    // Charge.
    bool fHasChargeStage() const noexcept { return mDesc->mChargeRate > 0.0f; }
    Ekr::f32 fCharge() const noexcept { return mCharge; }
    Ekr::f32 fChargeThreshold() const noexcept { return mDesc->mChargeThreshold; }
    bool fChargeUp(Ekr::f32 dt);
    void fDischarge(Ekr::f32 dt);
    bool fIsCharged() const noexcept { return mCharge >= mDesc->mChargeThreshold; }
    bool fIsChargedForAutoFire() const noexcept { return mDesc->mFireAtChargeThreshold != 0 && fIsCharged(); }
    void fLockCharge() noexcept { mChargeLocked = 1; }
    void fResetCharge();
    // The charge sounds: the loop starts once while charging and stops with the charge (or
    // when no player with a user holds the weapon, or it reloads); the fully-charged sound
    // plays once a charge.
    static constexpr Ekr::u32 cChargeLoopStartEvent = 0x9b2c162du;
    static constexpr Ekr::u32 cChargeLoopStopEvent = 0x8c3846d3u;
    static constexpr Ekr::u32 cFullyChargedEvent = 0x2cd8c60u;
    void fStartChargeLoop();
    void fStopChargeLoop();
    bool fChargeLoopPlaying() const noexcept { return mChargeLoopPlaying != 0; }
    // The charge effect a muzzle shows: the charging effect while it charges, the charged one
    // once full (when the descriptor has one); null for none.
    Ekr::tEntity* fChargeEffect(Ekr::u32 muzzle) const noexcept;
    // The damage factor the charge gives every shot.
    Ekr::f32 fChargeFactor() const noexcept;

    // Entities of the parameters.
    Ekr::tEntity* fTurretEntity() const noexcept { return mInstance->mParams.mTurretEntity.fGetEntity(); }
    Ekr::tEntity* fSetTurretEntity(Ekr::tEntity* entity);
    // Looks the name up anywhere below the owning unit's entity; null (keeping the old turret)
    // when nothing has it.
    Ekr::tEntity* fSetTurretEntityNamed(const Ekr::tStringPtr& name);
    Ekr::tEntity* fSetAnimatedEntity(Ekr::tEntity* entity);

    // Script members.
    void fSetUseUI() noexcept { mInstance->mParams.mUseUI = 1; }
    void fAddPlayerShotStat(const Ekr::tStringPtr& name);
    const std::vector<Ekr::tStringPtr>& fPlayerShotStats() const noexcept { return mPlayerShotStats; }
    // Makes a plain weapon of that id beside this one; null (keeping the old one) for an empty
    // or unknown id.
    tWeapon* fSetMeleeWeapon(const Ekr::tStringPtr& weaponId, tWeaponDescTable& descs);
    tWeapon* fMeleeWeapon() const noexcept { return mMeleeWeapon.fGetRawPtr(); }
    void fSetIsDebugWeapon(Ekr::s32 value) noexcept { mIsDebugWeapon = value; }
    Ekr::s32 fIsDebugWeapon() const noexcept { return mIsDebugWeapon; }
    Ekr::u32 fBeamCount() const noexcept { return static_cast<Ekr::u32>(mBeams.size()); }
    // Beams the shot hook spawned for the running fire, each a child of its muzzle.
    void fAddBeam(Ekr::tLogic* beam) { mBeams.emplace_back(beam); }
    Ekr::tEntity* fBeam(Ekr::u32 index) const noexcept
    {
        return index < mBeams.size() ? mBeams[index].fGetEntity() : nullptr;
    }
    void fSpawnReloadEffect(Ekr::s32 muzzle);
    // The last shot; invalidated when a player takes or leaves the weapon and at clean-up.
    const tWeaponShotRecord& fShotRecord() const noexcept { return mShotRecord; }
    void fSetShotRecord(const Ekr::Math::tVec3f& velocity, const Ekr::Math::tVec3f& origin,
                        Ekr::tEntity* projectile);
    void fInvalidateShotRecord() noexcept;
    // Appends the last shot's record when valid, then invalidates it.
    void fCollectShotRecord(std::vector<tWeaponShotRecord>& out);
    // The volley: emptied by a shot that starts a new one (any shot of a weapon that is not
    // continuous or whose shell-camera chance has passed), then the shot's projectile joins.
    void fAddToVolley(Ekr::tLogic* projectile);
    bool fVolleyContains(const Ekr::tLogic* projectile) const noexcept;
    void fClearVolley() noexcept { mInstance->mVolley.clear(); }
    Ekr::u32 fVolleyCount() const noexcept;
    // While the player's controller has the volley action (36) go down this frame in the
    // volley controls (input set 5), every projectile of the volley is driven for dt.
    void fDriveVolley(Ekr::f32 dt);
    static constexpr Ekr::u32 cVolleyInputSet = 5;
    static constexpr Ekr::u32 cVolleyAction = 36;
    // A shot opens the shell camera's chance for its volley.
    void fMarkShellCamEligible() noexcept
    {
        mShellCamTimer = 0.0f;
        mShellCamEligible = 1;
    }
    bool fShellCamEligible() const noexcept { return mShellCamEligible != 0; }
    // The shell camera of a player's volley: after the descriptor's delay it follows the
    // volley while the trigger is held (or always in muzzle mode 2); the chance is lost when the
    // trigger is let go for more than the ineligibility time (at once for type 2). Firing is
    // blocked while the camera runs.
    void fUpdateShellCam(Ekr::f32 dt);
    bool fCanShellCam() const noexcept;
    // The camera ended.
    void fClearShellCam() noexcept
    {
        mShellCamActive = 0;
        mShellCamRequested = 0;
    }
    bool fShellCamActive() const noexcept { return mShellCamActive != 0; }
    bool fShellCamRequested() const noexcept { return mShellCamRequested != 0; }
    Ekr::f32 fShellCamTimer() const noexcept { return mShellCamTimer; }
    // The entity of the weapon's sound source: its own, made by the shot code on the first
    // sound and deleted with the weapon, or its bank's shared one (not owned).
    Ekr::tEntity* fSoundEntity() const noexcept { return mSoundEntity.fGetRawPtr(); }
    void fSetSoundEntity(Ekr::tEntity* entity, bool owned = true);

    // Debug drawing under "Debug_Weapons_RenderTargets": a sphere of radius 1 at the first
    // muzzle in the colour of the fire state, then the aim of the weapon's class.
    static Ekr::tDevVarBool& fRenderTargetsVar();
    static Ekr::tDevVarBool& fRenderTargetLinesVar();
    static Ekr::tDevVarBool& fRenderGunObstructionsVar();
    Ekr::Math::tVec4f fDebugStateColour() const noexcept;
    void fDebugDrawTargets(Ekr::tDebugDraw& draw) const;
    // A line from each muzzle to the aim point while a target is held.
    void fDebugDrawMuzzleLines(Ekr::tDebugDraw& draw, const Ekr::Math::tVec4f& colour) const;
    // The predicted flight from the first muzzle in steps of 1/30 s, for the ballistic time to
    // the aim point.
    void fDebugDrawArc(Ekr::tDebugDraw& draw, const Ekr::Math::tVec4f& colour) const;
    virtual void fDebugDrawAim(Ekr::tDebugDraw&, const Ekr::Math::tVec4f&) const {}

private:
    struct tMuzzleFx
    {
        Ekr::Effects::tFxSystemList mFx;
        Ekr::Effects::tFxSystemList mFxAlt;
        tLightEffectHandle mLight;
    };
    void fDestroyMuzzleEffects();
    // Charging: the loop sound, the fully-charged sound at a full charge and the charge
    // effects at the muzzles; off stops the loop and removes every charge effect.
    void fChargeEffectsOn();
    void fChargeEffectsOff();
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mChargingFx;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mChargedFx;
    Ekr::u8 mChargeLoopPlaying = 0;
    Ekr::u8 mChargedSoundPlayed = 0;
    static Ekr::f32 fTakeTargetCooldown(Ekr::tLogic& target);
    std::vector<std::unique_ptr<tMuzzleFx>> mMuzzleFx;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mRounds;
    Ekr::u8 mMuzzleEffectsMade = 0;
    tAnimTrackRef mRecoilTrack;
    Ekr::u32 mTracerShots = 0;
    Ekr::tRefCounterPtr<Ekr::tEntity> mSoundEntity;
    tWeaponShotRecord mShotRecord;
    Ekr::f32 mShellCamTimer = 0.0f;
    Ekr::u8 mShellCamEligible = 0;
    Ekr::u8 mShellCamActive = 0;
    Ekr::u8 mShellCamRequested = 0;
    bool mSoundEntityOwned = true;
    std::vector<Ekr::tEntityWeakPtr> mLiveProjectiles;
    tLightEffectHandle mSharedLight;
    bool fDoesOwnTargeting() const noexcept;
    void fDrawEngageDistance();
    void fUpdateTargets();
    void fUpdateFire(Ekr::f32 dt);
    void fTakePendingShot();
    void fDeleteBeams();
    bool fBeamsRunning() const noexcept;
    void fAimBeams();

    Ekr::tRefCounterPtr<tWeaponDesc> mDesc;
    tWeaponOverrides mOverrides;
    Ekr::tEntityWeakPtr mCurrentTarget;
    Ekr::tEntityWeakPtr mCandidateTarget;
    tTargetRing mLockRing;
    tTargetRing mGatherRing;
    Ekr::tEntityWeakPtr mAITargetOverride;
    Ekr::tRefCounterPtr<tWeaponUI> mWeaponUI;
    std::vector<Ekr::tEntityWeakPtr> mBeams;
    Ekr::f32 mAimDelay = 0.0f;
    Ekr::Math::tVec3f mAimConeAxis{0.0f, 0.0f, 1.0f};
    Ekr::f32 mAimConeHalfAngle = 0.0f;
    Ekr::u8 mAimConeSet = 0;
    Ekr::f32 mTargetPitch = 0.0f;
    Ekr::f32 mPitch = 0.0f;
    Ekr::f32 mFireTime = 0.0f;
    Ekr::f32 mFireRateScale = 1.0f;
    Ekr::f32 mAimDistance = 1e10f;
    Ekr::Math::tVec3f mAimPoint{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mAimDirection{0.0f, 0.0f, 1.0f};
    Ekr::Math::tVec3f mCarrierVelocity{0.0f, 0.0f, 0.0f};
    Ekr::f32 mYaw = 0.0f;
    Ekr::f32 mRetargetTimer = 0.0f;
    Ekr::f32 mEngageDistance = 0.0f;
    Ekr::Math::tVec3f mScreenAimPoint{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mForcedAimPoint{0.0f, 0.0f, 0.0f};
    Ekr::tEntityWeakPtr mScreenTarget;
    Ekr::u8 mForcedAimPointSet = 0;
    Ekr::u8 mScreenAimActive = 0;
    Ekr::u8 mReticleOnFriend = 0;
    Ekr::u8 mReticleOnTargetType = 0;
    Ekr::u8 mPlayerCastCounter = 0;
    Ekr::u32 mNextMuzzle = 0;
    Ekr::u8 mHighArc = 0;
    Ekr::u8 mFireLoopPlaying = 0;
    Ekr::u8 mCandidateFresh = 0;
    Ekr::f32 mHeat = 0.0f;
    Ekr::f32 mMoveSpread = 0.0f;
    Ekr::u8 mHasTarget = 0;
    Ekr::u8 mContinuous = 0;
    Ekr::u8 mWithinReach = 0;
    Ekr::u8 mZoomed = 0;
    Ekr::u8 mFiring = 0;
    Ekr::u8 mRemoteFire = 0;
    Ekr::u8 mTriggerHeld = 0;
    Ekr::u8 mReloading = 0;
    Ekr::u8 mTimedReload = 0;
    Ekr::u8 mAIFireOverride = 0;
    Ekr::u8 mEnabled = 1;
    Ekr::u8 mShotPending = 0;
    tScreenTargetPtr mPendingTarget;
    Ekr::f32 mReloadTimer = 0.0f;
    std::vector<Ekr::tStringPtr> mPlayerShotStats;
    Ekr::tRefCounterPtr<tWeapon> mMeleeWeapon;
    Ekr::s32 mIsDebugWeapon = 0;
    Ekr::f32 mCharge = 0.0f;
    Ekr::u32 mChargeLocked = 0;
    Ekr::u32 mAmmo = 0;
    Ekr::f32 mPool = 0.0f;
    Ekr::tRefCounterPtr<tWeaponInstance> mInstance;
};

using tWeaponPtr = Ekr::tRefCounterPtr<tWeapon>;
} // namespace Gav
