#pragma once

// The logic of every flying shot (bullets, shells, rockets, missiles, mines derive from it).
// One flight step is split three ways: the co-render step on the run-list workers computes the
// next transform (the derived class's `fStep`) and finds the hit, by the proximity sphere among
// enemy units and then by a ray swept over the step, writing only this projectile's members;
// the act step on the main thread handles the hit (damage, impact effect, explosion, end) one
// step after it was found, and deletes an ended projectile; the move step moves the entity.
// Effects and tracers go through the host, which the game fills and tests record; the sound
// plays on the projectile's own source unless the host takes it.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/fx/tFxSystemList.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/user/tCameraController.hpp"
#include "game/unit/state/tShotData.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <functional>

namespace Ekr
{
class tAudioSource;
class tEntity;
class tProximity;
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tShellCamera;
class tUnitLogic;

class tProjectileLogic : public tDerivedLogic<tProjectileLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The sound events posted at launch and at the end.
    static constexpr Ekr::u32 cLaunchEvent = 880148599u;
    static constexpr Ekr::u32 cEndEvent = 884225013u;
    // Enum keys of the entity that was hit, and the unit's logic type.
    static constexpr Ekr::s32 cEnumSurfaceType = 26;
    static constexpr Ekr::s32 cEnumBodyPart = 65;
    static constexpr Ekr::s32 cEnumLogicType = 43;
    // Game tags: every projectile tree (rays pass it), the projectile entity itself.
    static constexpr Ekr::u32 cTagProjectileTree = 0x4;
    static constexpr Ekr::u32 cTagProjectile = 0x4000;
    // A breakable whose pieces take no impulse.
    static constexpr Ekr::u32 cTagNoPieceImpulse = 0x10000000;

    // What a projectile asks of the game goes to tProjectileServices.
    // Hands the callback each of the 17 impact effects that shots play by name, in a fixed
    // order, so that the game can register their effect keys at start-up.
    static void fPreloadImpactEffects(const std::function<void(const char* effect)>& callback);
    // The impulse a breakable piece gets: the velocity shortened to the limit, unless the limit
    // lies within 1e-6 of 0 (no clamp).
    static Ekr::Math::tVec3f fPieceImpulse(const Ekr::Math::tVec3f& velocity, Ekr::f32 limit) noexcept;

    // The explosion used without a weapon descriptor, once valid.
    struct tExplosionOverride
    {
        Ekr::f32 mFullSize = 10.0f;
        Ekr::f32 mEdgeDamageFraction = 0.0f;
        Ekr::f32 mGrowRate = 20.0f;
        Ekr::f32 mHitPoints = 20.0f;
        bool mValid = false;
    };

    tProjectileLogic();
    ~tProjectileLogic() override;

    // Copies the shot and starts the launch sound.
    void fSetShotData(const tShotData& shot);
    // A sphere of the radius around the projectile, finding logic entities tagged 0x8 or
    // 0x100000 in the shape set; nothing for a radius of 0 or less.
    void fSetProximityRadius(Ekr::f32 radius);
    void fAttachTracers();
    // For an entity already in a scene graph: one co-render step of 0 s (using up the first
    // step's fraction) and the run lists on.
    void fLaunch();
    // Steers the time multiplier towards the stick's target at the speed-change rate.
    void fUpdateTimeMultiplier(Ekr::f32 stick, Ekr::f32 dt);
    // Ends the flight when the next position lies outside the current level's box.
    void fCheckLevelBounds();
    void fEnd();
    void fSetLauncher(Ekr::tEntity* launcher);
    void fSetSpeed(Ekr::f32 speed) noexcept { mSpeed = speed; }
    // The launch velocity the spawner sets before `fInitPhysics` (kinds with their own motion
    // take it from there).
    void fSetLaunchVelocity(const Ekr::Math::tVec3f& velocity) noexcept { mVelocity = velocity; }
    void fSetExplosionOverride(Ekr::f32 fullSize, Ekr::f32 edgeDamageFraction, Ekr::f32 growRate,
                               Ekr::f32 hitPoints) noexcept;
    void fSetDamageScale(Ekr::f32 scale) noexcept { mDamageScale = scale; }
    void fSetForceFired(bool on) noexcept { mForceFired = on; }
    bool fForceFired() const noexcept { return mForceFired; }
    // Whether a shell camera follows the projectile (shells refuse backward bounces then,
    // rockets note a fast flight in the shot).
    void fSetFollowedByCamera(bool followed) noexcept { mFollowedByCamera = followed; }
    // The shell camera that follows the projectile, held until the flight ends; null lets it
    // go and puts the time multiplier back to 1.
    void fSetShellCamera(tShellCamera* camera);
    tShellCamera* fShellCamera() const noexcept;
    // Explodes where it is, as a hit on nothing (the shell camera stopping short of the ground).
    void fDetonate();
    // Gives the shell camera its way to steer, follow and detonate projectiles; fUninstall
    // takes it away.
    static void fInstallShellCameraServices();
    static void fUninstallShellCameraServices();

    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fActST(Ekr::f32 frameTime) override;
    void fMoveST(Ekr::f32 frameTime) override;
    void fCoRenderMT(Ekr::f32 frameTime) override;
    // "SpecialCamTint" for a viewport: the tint of its post effects (the host's); other names
    // give (0, 0, 0, 0).
    void fQueryInstanceVector(Ekr::Math::tVector4<Ekr::f32>& out, const Ekr::tStringPtr& name,
                              Ekr::u32 index) override;

    // The flight step of the derived class; the base does not move.
    virtual void fStep(Ekr::f32 dt);
    virtual void fOnHit(Ekr::tEntity* entity);
    // The shell camera's steering; the result is the camera's lean.
    virtual Ekr::f32 fSteer(Ekr::f32 aimX, Ekr::f32 moveY, Ekr::f32 dt);
    // A projectile that may burst in flight says so; the player's volley drive bursts it through
    // fBurst in the frame the drive action goes down. Plain projectiles do not burst.
    virtual bool fCanBurst() const { return false; }
    virtual void fSetTarget(Ekr::tEntity* entity, const Ekr::Math::tVec3f& point);
    virtual Ekr::Math::tVec3f& fVelocity() { return mVelocity; }
    virtual void fSetVelocity(const Ekr::Math::tVec3f& velocity) { mVelocity = velocity; }
    virtual void fInitPhysics() {}
    virtual void fInheritFrom(tProjectileLogic& other);
    virtual void fBurst(Ekr::f32 dt);
    // The swept-ray hit test over the step to the next transform.
    virtual void fTraceHit();
    // The step's hit, when none waits: the first enemy unit in the proximity sphere, else what
    // the swept ray meets.
    void fFindHit(Ekr::f32 dt);

    const tShotData& fShotData() const noexcept { return mShotData; }
    const Ekr::Math::tMat3f& fNextXForm() const noexcept { return mNextXForm; }
    Ekr::tEntity* fHitEntity() const noexcept { return mHitEntity.fGetEntity(); }
    Ekr::tEntity* fHitLogicEntity() const noexcept { return mHitLogicEntity.fGetEntity(); }
    const Ekr::Math::tVec3f& fHitNormal() const noexcept { return mHitNormal; }
    Ekr::s32 fHitSurfaceType() const noexcept { return mHitSurfaceType; }
    Ekr::s32 fHitBodyPart() const noexcept { return mHitBodyPart; }
    Ekr::f32 fTimeMultiplier() const noexcept { return mTimeMultiplier; }
    Ekr::f32 fDamageScale() const noexcept { return mDamageScale; }
    Ekr::u8 fFirstStepFraction() const noexcept { return mFirstStepFraction; }
    bool fIsDead() const noexcept { return mDead; }
    bool fIsEndPending() const noexcept { return mEndPending; }
    bool fHoldsNextHit() const noexcept { return mHoldNextHit; }
    Ekr::u32 fTracerCount() const noexcept { return mTracerCount; }
    const Ekr::Effects::tFxSystemList& fFxSystems() const noexcept { return mFxSystems; }
    Ekr::tEntity* fLauncher() const noexcept { return mLauncher.fGetEntity(); }
    // The source named "Projectile" below the entity, made at launch; null before or without one.
    Ekr::tAudioSource* fAudioSource() const noexcept { return mAudioSource.fGetRawPtr(); }

    Ekr::f32 mMinTimeMultiplier = 0.1f;
    Ekr::f32 mMaxTimeMultiplier = 1.2f;
    Ekr::f32 mUserTimeMultiplier = 1.0f;
    Ekr::tStringPtr mHitEffectOverride;
    bool mOrientParticles = false;

protected:
    // Whether the proximity may take the live enemy unit as the hit; every such unit by default.
    virtual bool fProximityAccepts(const tUnitLogic&) const { return true; }
    // Drops the hit and holds the next one; the flight goes on.
    void fIgnoreHit();
    void fDealDamage(Ekr::tEntity* entity);
    void fSpawnImpactEffect(const Ekr::Math::tMat3f& transform, const Ekr::Math::tVec3f& normal);
    void fSpawnExplosion(const Ekr::Math::tMat3f& transform);
    void fUpdateSound(bool launch);
    // The sound on the projectile's own source: the source made at launch, its switch, the event.
    void fUpdateOwnSound(bool launch);
    void fAddTracer(Ekr::u32 type);
    void fSetRunListsActive(bool on);
    // The flight ends for the shell camera: it lets the projectile go.
    void fLeaveShellCamera();
    // The entity's place now, and the position of the next transform.
    Ekr::Math::tVec3f fPosition() const;

    Ekr::tEntityWeakPtr mHitLogicEntity;
    Ekr::tEntityWeakPtr mHitEntity;
    Ekr::s32 mHitSurfaceType = -1;
    Ekr::Math::tVec3f mHitNormal{0.0f, 1.0f, 0.0f};
    Ekr::s32 mHitBodyPart = -1;
    Ekr::tRefCounterPtr<Ekr::tProximity> mProximity;
    Ekr::tEntityWeakPtr mLauncher;
    tShotData mShotData;
    Ekr::Math::tMat3f mNextXForm = Ekr::Math::tMat3f::cIdentity;
    Ekr::f32 mSpeed = 0.0f;
    Ekr::Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    Ekr::f32 mTimeMultiplier = 1.0f;
    bool mDead = false;
    bool mEndPending = false;
    // The last flight step ended outside the level's box (its end then waits for what the step
    // met on the way out).
    bool mLeftLevel = false;
    bool mHoldNextHit = true;
    bool mShareWeaponLight = false;
    bool mFirstStep = true;
    Ekr::u8 mFirstStepFraction = 255;
    bool mForceFired = false;
    bool mFollowedByCamera = false;
    Ekr::tCameraControllerPtr mShellCamera;
    Ekr::f32 mDamageScale = 1.0f;
    tExplosionOverride mExplosionOverride;
    Ekr::tRefCounterPtr<Ekr::tAudioSource> mAudioSource;
    Ekr::u32 mTracerCount = 0;
    // The effect systems of the projectile's tree, paused until it flies.
    Ekr::Effects::tFxSystemList mFxSystems;
};
} // namespace Gav
