/*
 * Carries a fired shot from spawn to impact in steps that share a pending transform (mNextXForm)
 * and a held hit. fCoRenderMT lets fStep choose the next transform, then looks for what lies on
 * the way and only records it. fActST later turns the record into damage, effects and an
 * explosion, or deletes the entity of a finished flight, while fMoveST puts the entity at the
 * pending transform. Once a hit is held no new one is sought until it is dealt or ignored.
 */
#include "game/projectile/tProjectileLogic.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/breakables/tUberBreakableLogic.hpp"
#include "engine/scene/breakables/tUberBreakablePiece.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/projectile/tRayCastQuery.hpp"
#include "game/unit/damage/tExplosionLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/projectile/tProjectileServices.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gRayTraceBehind("Gameplay_Weapon_RayTraceBehind", false);
// Speed limit handed to fPieceImpulse for broken pieces; a value of 0 lifts the limit instead of
// stopping the pieces.
tDevVarFloat gMaxPieceVel("Gameplay_Weapon_MaxUberBreakableVel", 100.0f);
tDevVarFloat gExtraMinSpeed("Gameplay_Weapon_ShellCam_ExtraMinSpeed", 0.0f, -2.0f, 2.0f);
tDevVarFloat gExtraMaxSpeed("Gameplay_Weapon_ShellCam_ExtraMaxSpeed", 0.0f, -2.0f, 2.0f);
// Change of the time multiplier per unit of dt: at 1.2, going from 1 to 2.2 takes a dt total of 1.
tDevVarFloat gSpeedChange("Gameplay_Weapon_ShellCam_SpeedChange", 1.2f);
tDevVarBool gEnableTracers("Perf_EnableTracers", true);
tDevVarS32 gTracerCap("Perf_WeaponTracerCap", 100, -1000000, 1000000);
// Mutes the launch event only; the end event is still posted.
tDevVarBool gNoLaunchSound("Perf_Audio_DisableProjectileAway", false);

constexpr u32 cRunListActST = 0;
constexpr u32 cRunListMoveST = 4;
constexpr u32 cRunListCoRenderMT = 10;
// Serves both as the rejected logic type and as the default answer in fFindHit, so an entity that
// does not answer the query is rejected too.
constexpr s32 cLogicTypeOther = 3;
constexpr u32 cProximityTags = 0x100008;

// Explosions are parented here and not under the projectile, whose own entity is deleted soon
// after the hit. Without a current level, or a level without an entity, the logic's own root is
// used; the result can still be null.
tEntity* fLevelRoot(const tLogic& logic)
{
    if (tLevelLogic* level = tLevelLogic::fCurrent())
    {
        if (tEntity* root = level->fOwnerEntity())
        {
            return root;
        }
    }
    return logic.fRootEntity();
}
} // namespace

const tLogicClassToken tProjectileLogic::cClassToken{"tProjectileLogic"};

// The proximity object exists from construction, so other methods use it without a null check. It
// holds no shape until fSetProximityRadius adds one, and fFindHit then goes straight to the ray.
tProjectileLogic::tProjectileLogic() : mProximity(new tProximity()) {}

tProjectileLogic::~tProjectileLogic() = default;

// Posts the launch sound on each call, so set the shot once per flight. It does not touch the run
// lists: a projectile spawned without a weapon description needs fLaunch afterwards to start
// flying.
void tProjectileLogic::fSetShotData(const tShotData& shot)
{
    mShotData = shot;
    fUpdateSound(true);
}

// A radius of 0 or less leaves the projectile with the ray test alone.
void tProjectileLogic::fSetProximityRadius(f32 radius)
{
    if (radius <= 0.0f)
    {
        return;
    }
    mProximity->fAddSphere(Math::tSpheref(Math::tVec3f(0.0f, 0.0f, 0.0f), radius));
    mProximity->mFilterByLogicEnts = true;
    mProximity->fFilter().fAddTag(cProximityTags);
    const s32 shapes = tShapeEntity::fShapeSpatialSetIndex();
    // A negative shape set index falls back to set 0, since the cast to unsigned would otherwise
    // give a huge index.
    mProximity->mSpatialSetIndices.assign(1, shapes >= 0 ? static_cast<u32>(shapes) : 0u);
}

void tProjectileLogic::fSetLauncher(tEntity* launcher)
{
    mLauncher.fReset(launcher);
}

// These values count only for a shot without a weapon description; fSpawnExplosion prefers the
// description whenever there is one.
void tProjectileLogic::fSetExplosionOverride(f32 fullSize, f32 edgeDamageFraction, f32 growRate,
                                             f32 hitPoints) noexcept
{
    mExplosionOverride = tExplosionOverride{fullSize, edgeDamageFraction, growRate, hitPoints, true};
}

// Joins the flight lists only when there is something to fly: a weapon description or mForceFired.
// The act list is left alone, so it is not affected by a pause made through here. The flag passed
// on means "remove", hence the negation.
void tProjectileLogic::fSetRunListsActive(bool on)
{
    const bool join = on && (mShotData.mDesc || mForceFired);
    fRunListInsertOrRemove(cRunListMoveST, !join);
    fRunListInsertOrRemove(cRunListCoRenderMT, !join);
}

void tProjectileLogic::fOnPause(u32 pauseMask)
{
    // Flight resumes only when every pause bit is clear; a single remaining reason keeps it
    // stopped.
    fSetRunListsActive(pauseMask == 0);
}

void tProjectileLogic::fOnSpawn()
{
    fRunListInsert(cRunListActST);
    fSetRunListsActive(true);
    if (tEntity* owner = fOwnerEntity())
    {
        // Starts the pending transform at the spawn place, so a move step that runs before the
        // first flight step leaves the entity where it is.
        mNextXForm = owner->fGetMatrix();
        // Rays pass every projectile tree, this one's included.
        owner->fAddGameTagsRecursive(cTagProjectileTree);
        // Its effect systems wait, paused, until it flies.
        Effects::tFxSystemCollector(mFxSystems, cTagProjectile).fVisitTree(*owner);
        if (mShotData.mDesc)
        {
            mFxSystems.fPauseAll(false);
        }
        owner->fAddGameTags(cTagProjectile);
    }
}

// Starts a projectile that was spawned before it had its shot. The step of zero length uses up
// mFirstStep, so the shortened first step is spent on it and the next step gets its full frame
// time.
void tProjectileLogic::fLaunch()
{
    mFxSystems.fPauseAll(false);
    fCoRenderMT(0.0f);
    fSetRunListsActive(true);
}

// Also cleans up after a flight that never reached fEnd. The weapon must drop this projectile from
// its live list before the reference to the weapon is released; after an fEnd that reference is
// already empty and the removal is skipped.
void tProjectileLogic::fOnDelete()
{
    fLeaveShellCamera();
    if (mShotData.mWeapon)
    {
        mShotData.mWeapon->fRemoveLiveProjectile(this);
    }
    mShotData.mWeapon.fRelease();
    mHitEntity.fDetach();
    mHitLogicEntity.fDetach();
    if (mTracerCount != 0)
    {
        tProjectileServices::fGet().fStopTracers(*this);
    }
    mTracerCount = 0;
    mFxSystems.fPauseAll(false);
    mFxSystems.fReleaseAll();
    mAudioSource.fRelease();
    mShotData = tShotData();
    mLauncher.fDetach();
    mProximity->fClear();
    tLogic::fOnDelete();
}

// Without an owner entity the pending transform stands in for the position.
Math::tVec3f tProjectileLogic::fPosition() const
{
    const tEntity* owner = fOwnerEntity();
    return owner != nullptr ? owner->fGetPosition() : mNextXForm.fTranslation();
}

// Empty here, so on its own this class leaves mNextXForm where it is and fTraceHit finds a step
// too short to test.
void tProjectileLogic::fStep(f32) {}

void tProjectileLogic::fQueryInstanceVector(Math::tVector4<f32>& out, const tStringPtr& name, u32 index)
{
    static const tStringPtr cSpecialCamTint("SpecialCamTint");
    if (name == cSpecialCamTint && tProjectileServices::fGet().fSpecialCamTint(index, out))
    {
        return;
    }
    tLogic::fQueryInstanceVector(out, name, index);
}

void tProjectileLogic::fCoRenderMT(f32 frameTime)
{
    if (mDead)
    {
        return;
    }
    f32 dt = frameTime;
    if (mFirstStep)
    {
        // The fraction is in 255ths of a frame: with 51 and a frame of 0.02 the first step covers
        // 0.02 * 51 / 255 = 0.004.
        dt = dt * static_cast<f32>(mFirstStepFraction) / 255.0f;
        mFirstStep = false;
    }
    // Remembers whether the end was already pending before this step. Only an end raised by this
    // very step leaving the level still gets a hit test; an older one returns below.
    const bool ending = mEndPending;
    mLeftLevel = false;
    fStep(dt);
    // A step that leaves the level's box is still tested for what it meets on its way out: a
    // long step (a slow frame, a recording's 1/30 s) must not carry a shell past its target
    // and out through the ground. Any other end stops the flight here.
    if (mEndPending && (ending || !mLeftLevel))
    {
        return;
    }
    fFindHit(dt);
    // What the step met (or what an earlier step met, whose hit waits for its act step while this
    // step flew on) lies on the way inside the box: the hit is dealt, and the flight ends with
    // it or goes on from there (a bounce, an ignored hit), not at the edge beyond it.
    if (mLeftLevel && !mHitLogicEntity.fIsNull())
    {
        mEndPending = false;
    }
}

// Tries the proximity shapes first and falls back to the ray along the step only if no unit
// qualifies. A held hit blocks both searches, so the first finding stays until the act step
// handles it.
void tProjectileLogic::fFindHit(f32 dt)
{
    tEntity* owner = fOwnerEntity();
    if (owner != nullptr && mProximity->fShapes().fCount() != 0 && mHitEntity.fIsNull())
    {
        mProximity->fUpdate(dt, owner, nullptr);
        // The unit with the lowest logic id wins: the set's own order follows addresses.
        tEntity* best = nullptr;
        mProximity->fTestEachEntity(
            [&](tEntity* entity)
            {
                const tUnitLogic* unit = tUnitLogic::fFromEntity(entity);
                // Passed over are entities without a unit logic, units that cannot be targeted,
                // those whose logic type is or defaults to cLogicTypeOther, the shot's own team,
                // and those fProximityAccepts turns down.
                if (unit == nullptr || !unit->fIsTargetable() ||
                    entity->fQueryEnumValue(cEnumLogicType, cLogicTypeOther) == cLogicTypeOther ||
                    unit->fTeam() == mShotData.fTeam() || !fProximityAccepts(*unit))
                {
                    return true;
                }
                if (best == nullptr || entity->fLogicId() < best->fLogicId())
                {
                    best = entity;
                }
                return true;
            });
        if (best != nullptr)
        {
            // A proximity hit names the unit as both hit and logic entity. Unlike a ray hit it
            // leaves the pending transform, normal and surface type as they were, so the impact
            // effect uses their previous values.
            mHitEntity.fReset(best);
            mHitLogicEntity.fReset(best);
            mHitBodyPart = best->fQueryEnumValue(cEnumBodyPart, -1);
            return;
        }
    }
    fTraceHit();
}

void tProjectileLogic::fTraceHit()
{
    tEntity* owner = fOwnerEntity();
    if (!mHitEntity.fIsNull() || owner == nullptr || owner->fSceneGraph() == nullptr)
    {
        return;
    }
    const Math::tVec3f old = owner->fGetPosition();
    const Math::tVec3f step = mNextXForm.fTranslation() - old;
    // With the switch on, the segment ends at the current position instead of starting there: at z
    // = 10 with a step of 2 it covers 8 to 10, not 10 to 12.
    const Math::tVec3f start = gRayTraceBehind ? old - step : old;
    // The limit is on the squared length, so steps shorter than about 0.003 are not traced.
    if (std::fabs(step.fLengthSquared()) <= 1e-5f)
    {
        return;
    }
    Math::tRayf segment;
    segment.mOrigin = start;
    // The extent is the whole step, not a unit direction, so the hit's t is a fraction of the step
    // and only 0 to 1 lies on the way.
    segment.mExtent = step;
    tRayCastQuery query(3, false);
    query.fCast(*owner->fSceneGraph(), segment, tShapeEntity::fShapeSpatialSetIndex());
    tEntity* hit = query.fClosestEntity();
    const f32 t = query.fClosestT();
    if (hit == nullptr || t < 0.0f || t > 1.0f)
    {
        return;
    }
    mHitSurfaceType = hit->fQueryEnumValue(cEnumSurfaceType, -1);
    mHitEntity.fReset(hit);
    // Scenery without any logic above it is handled as hit itself.
    tEntity* logicEntity = hit->fFirstAncestorWithLogic();
    mHitLogicEntity.fReset(logicEntity != nullptr ? logicEntity : hit);
    // Pulls the pending transform back to the contact: from z = 10 with a step of 4 and t = 0.25
    // it becomes 11 instead of 14.
    mNextXForm.fSetTranslation(start + step * t);
    const Math::tVec3f normal = query.fClosestNormal();
    const f32 length = normal.fLength();
    // A normal of no length would divide by zero, so straight up replaces it; otherwise (0, 0, -2)
    // becomes (0, 0, -1).
    mHitNormal = std::fabs(length) <= 1e-6f ? Math::tVec3f(0.0f, 1.0f, 0.0f) : normal / length;
    mHitBodyPart = hit->fQueryEnumValue(cEnumBodyPart, -1);
}

void tProjectileLogic::fActST(f32)
{
    // An end that is still pending wins over a held hit: fEnd sets mDead, and the entity is
    // deleted in this same act step without dealing damage. After an fEnd called from fOnHit the
    // deletion comes one act step later.
    if (mEndPending)
    {
        fEnd();
    }
    if (mDead)
    {
        if (tEntity* owner = fOwnerEntity())
        {
            owner->fDelete();
        }
        return;
    }
    tEntity* hit = mHitLogicEntity.fGetEntity();
    if (hit == nullptr)
    {
        return;
    }
    // Set by fIgnoreHit. The next hit found is passed over for one act step but stays recorded,
    // and is dealt on the following one.
    if (mHoldNextHit)
    {
        mHoldNextHit = false;
        return;
    }
    // Holds a reference for the length of the call, because dealing the hit may remove the entity
    // from the scene.
    tRefCounterPtr<tEntity> keep(hit);
    fOnHit(hit);
}

// Applies whatever the flight step left in mNextXForm; a position the projectile must not reach
// has to be corrected there before this runs.
void tProjectileLogic::fMoveST(f32)
{
    if (mAudioSource)
    {
        mAudioSource->fSetAudioParamByName("Speed", mTimeMultiplier);
    }
    if (tEntity* owner = fOwnerEntity())
    {
        owner->fMoveToXForm(mNextXForm);
    }
}

// Both handles must be emptied: a remaining mHitEntity would block further searches, and a
// remaining mHitLogicEntity would be dealt again by fActST.
void tProjectileLogic::fIgnoreHit()
{
    mHitEntity.fDetach();
    mHitLogicEntity.fDetach();
    mHitSurfaceType = -1;
    mHoldNextHit = true;
}

void tProjectileLogic::fOnHit(tEntity* entity)
{
    if (const tEntity* shooter = mShotData.fOwnerEntity())
    {
        const tLevelLogic* level = tLevelLogic::fCurrent();
        const tEntity* levelEntity = level != nullptr ? level->fOwnerEntity() : nullptr;
        // A shot passes its shooter, whatever hangs below the shooter and whatever carries it. The
        // level's entity is exempt: scenery without its own logic can resolve to it, and a shooter
        // placed below the level would otherwise ignore such hits.
        if (entity == shooter ||
            (entity != nullptr && shooter->fHasAncestor(entity) && entity != levelEntity) ||
            (entity != nullptr && entity->fHasAncestor(shooter)))
        {
            fIgnoreHit();
            return;
        }
    }
    // Only the position is taken over; effect and explosion get an unrotated transform, and the
    // flight direction reaches the effect separately.
    Math::tMat3f transform = Math::tMat3f::cIdentity;
    transform.fSetTranslation(fPosition());
    if (mShotData.mSource.mRemote != 0)
    {
        const Math::tVec3f at = fPosition();
        const tUnitLogic* shooter = tUnitLogic::fFromEntity(mShotData.fOwnerEntity());
        fLogPrint(LOG_GROUP_NETWORK,
                  "A shot of unit %d replayed from another machine strikes at (%.3f, %.3f, %.3f).\n",
                  shooter != nullptr ? shooter->fNetId() : -1, at.x, at.y, at.z);
    }
    if (entity != nullptr)
    {
        fDealDamage(entity);
    }
    // Effect and explosion must come before fEnd, which can release the weapon and the description
    // that both read.
    fSpawnImpactEffect(transform, mHitNormal);
    fSpawnExplosion(transform);
    fEnd();
}

void tProjectileLogic::fDealDamage(tEntity* entity)
{
    if (tUnitLogic* unit = tUnitLogic::fFromEntity(entity))
    {
        const tWeaponDesc* desc = mShotData.mDesc.fGetRawPtr();
        // A damage scale of practically 0 sends no hit record at all, rather than one with no
        // damage.
        if (desc == nullptr || !unit->fAcceptsShot(mShotData.mSource) || !unit->fIsTargetable() ||
            std::fabs(desc->fDamageScale()) <= 1e-5f)
        {
            return;
        }
        tHitRecordPtr hit(new tHitRecord());
        // The shot fills the record first, so the values set below take precedence over its own.
        mShotData.fApplyTo(*hit);
        hit->mMultiplier = mDamageScale;
        hit->mDamageType = DAMAGE_TYPE_BULLET;
        hit->mPosition = fPosition();
        if (mHitBodyPart != -1)
        {
            hit->mColumnKind = mHitBodyPart;
        }
        unit->fReceiveHit(*hit);
        return;
    }
    // The piece is looked up through the body that was struck, not the entity passed in, which is
    // the nearest ancestor with a logic and may be a different one.
    tEntity* hitEntity = mHitEntity.fGetEntity();
    tUberBreakablePiece* piece = hitEntity != nullptr ? fLogicCast<tUberBreakablePiece>(hitEntity) : nullptr;
    if (piece == nullptr)
    {
        return;
    }
    // The breakable the piece belongs to: the nearest ancestor carrying a breakable logic.
    tEntity* breakable = piece->fParent();
    while (breakable != nullptr && fLogicCast<tUberBreakableLogic>(breakable->fLogic()) == nullptr)
    {
        breakable = breakable->fParent();
    }
    // A breakable carrying this tag keeps its piece unbroken by the shot, and so does a piece with
    // no breakable above it.
    if (breakable == nullptr || breakable->fHasAnyGameTag(cTagNoPieceImpulse))
    {
        return;
    }
    piece->fBreak(fPieceImpulse(fVelocity(), gMaxPieceVel.mValue));
}

// Calls back once per name, in list order. The names are string literals, so the callback may keep
// the pointers.
void tProjectileLogic::fPreloadImpactEffects(const std::function<void(const char* effect)>& callback)
{
    static constexpr const char* cEffects[] = {
        "ac_impact_minirock",
        "dragon_impact_minifireball",
        "Explosion1_Force01",
        "german_bertha_impact",
        "german_minenwerfer_impact",
        "MortarGasExplosion",
        "MortarNapalmExplosion",
        "MortarSmokeExplosion",
        "ShellExplosion1",
        "STARPOWER_COMETEXPLOSION",
        "STARPOWER_CUPCAKEEXPLOSION",
        "STARPOWER_EXPLOSION_BUBBLEPOP",
        "STARPOWER_IMPACT_CASTLE_NUKE",
        "STARPOWER_IMPACT_PEGASUS_MISSILE",
        "WW1_Ger_Bertha_Airburst",
        "WW1_Ger_Big_Bertha_Gas",
        "WW1_Ger_Flak_88_Explosion",
    };
    for (const char* effect : cEffects)
    {
        callback(effect);
    }
}

// Shortens the velocity to the limit and keeps its direction: (0, 0, 250) with limit 100 gives (0,
// 0, 100), while (0, 0, 60) passes unchanged. A limit of 0 means none.
Math::tVec3f tProjectileLogic::fPieceImpulse(const Math::tVec3f& velocity, f32 limit) noexcept
{
    const f32 length = velocity.fLength();
    return std::fabs(limit) > 1e-6f && length > limit ? velocity * (limit / length) : velocity;
}

// The override name comes first, then the overcharge name for alternate fire if it is set, then
// the description's effect with the shot's overrides. If all this yields an empty name, nothing is
// spawned.
void tProjectileLogic::fSpawnImpactEffect(const Math::tMat3f& transform, const Math::tVec3f& normal)
{
    tStringPtr name = mHitEffectOverride;
    if (name.fEmpty())
    {
        if (const tWeaponDesc* desc = mShotData.mDesc.fGetRawPtr())
        {
            name = mShotData.mAlternateFire && !desc->mOverchargeEffectName.fEmpty()
                       ? desc->mOverchargeEffectName
                       : desc->fEffectName(mShotData.fOverrides());
        }
    }
    if (name.fEmpty())
    {
        return;
    }
    const tEntity* owner = fOwnerEntity();
    const Math::tVec3f forward =
        owner != nullptr ? owner->fGetMatrix().fZAxis() : Math::tVec3f(0.0f, 0.0f, 1.0f);
    tProjectileServices::fGet().fSpawnWeaponEffect(name, transform, mHitSurfaceType, normal, forward,
                                                   mShotData);
}

void tProjectileLogic::fSpawnExplosion(const Math::tMat3f& transform)
{
    const tWeaponDesc* desc = mShotData.mDesc.fGetRawPtr();
    f32 fullSize = 0.0f;
    f32 growRate = 0.0f;
    f32 edge = 0.0f;
    // Stays 0 for a shot with a weapon description; only the override supplies hit points.
    f32 hitPoints = 0.0f;
    if (desc != nullptr)
    {
        const tWeaponOverrides* overrides = mShotData.fOverrides();
        fullSize = desc->fExplosionRadius(overrides);
        growRate = desc->fExplosionGrowRate(overrides);
        edge = desc->fExplosionMinFalloff(overrides);
    }
    else if (mExplosionOverride.mValid)
    {
        fullSize = mExplosionOverride.mFullSize;
        growRate = mExplosionOverride.mGrowRate;
        edge = mExplosionOverride.mEdgeDamageFraction;
        hitPoints = mExplosionOverride.mHitPoints;
    }
    else
    {
        return;
    }
    tEntity* root = fLevelRoot(*this);
    // A radius of practically 0 means the weapon has no explosion.
    if (std::fabs(fullSize) <= 1e-5f || root == nullptr)
    {
        return;
    }
    tRefCounterPtr<tEntity> entity(new tEntity());
    entity->fMoveToXForm(transform);
    tExplosionLogic* explosion = new tExplosionLogic();
    explosion->fSetFullSize(fullSize);
    explosion->fSetGrowRate(growRate);
    explosion->fSetEdgeDamageFraction(edge);
    explosion->fSetHitPoints(hitPoints);
    explosion->fSetShotData(mShotData);
    explosion->fSetDamageScale(mDamageScale);
    if (tWeapon* weapon = mShotData.mWeapon.fGetRawPtr(); weapon != nullptr && mShareWeaponLight)
    {
        explosion->fSetLightEffect(weapon->fProjectileLight(*root));
    }
    if (desc != nullptr && desc->mExplosionLightSize > 0.0f)
    {
        explosion->fSetLight(desc->mExplosionLightSize, desc->mExplosionLightCollapseTime,
                             desc->mExplosionLightColor);
        explosion->fCreateLight(transform);
    }
    entity->fAcquireLogic(explosion);
    entity->fReparentDeferred(root);
}

// Ends the flight without deleting the entity: mDead stops further flight steps and lets the act
// step delete it. A shot without a weapon keeps its description until fOnDelete.
void tProjectileLogic::fEnd()
{
    fUpdateSound(false);
    mDead = true;
    // It ends where it is: the flight step taken while its hit waited for this act step must not
    // carry it on through what it hit (the ground, a wall) in the move step before its deletion.
    if (const tEntity* owner = fOwnerEntity())
    {
        mNextXForm = owner->fGetMatrix();
    }
    fLeaveShellCamera();
    if (mShotData.mWeapon)
    {
        mShotData.mWeapon->fRemoveLiveProjectile(this);
        mShotData.mWeapon.fRelease();
        mShotData.mDesc.fRelease();
    }
    if (mTracerCount != 0)
    {
        tProjectileServices::fGet().fStopTracers(*this);
    }
}

// Posts through the game services when they play projectile sounds, otherwise through a source of
// the projectile's own. The switch is set before the event so that the event plays with it.
void tProjectileLogic::fUpdateSound(bool launch)
{
    tProjectileServices& game = tProjectileServices::fGet();
    if (!game.fPlaysProjectileSounds())
    {
        fUpdateOwnSound(launch);
        return;
    }
    if (launch && gNoLaunchSound)
    {
        return;
    }
    if (launch && mShotData.mDesc)
    {
        game.fAudioSwitch(*this, "WEAPON_TYPE", mShotData.mDesc->mWeaponType);
    }
    else if (!launch && mHitSurfaceType != -1)
    {
        game.fAudioSwitch(*this, "SURFACE_TYPE", mHitSurfaceType);
    }
    game.fPostAudioEvent(*this, launch ? cLaunchEvent : cEndEvent);
}

void tProjectileLogic::fUpdateOwnSound(bool launch)
{
    // The source is made at launch only, and only with an owner entity to attach it to. Without
    // one, the end event has nothing to play on and is dropped.
    if (launch && !mAudioSource)
    {
        if (tEntity* owner = fOwnerEntity())
        {
            mAudioSource = tRefCounterPtr<tAudioSource>(new tAudioSource("Projectile"));
            mAudioSource->fAttachAndSpawn(owner);
        }
    }
    // The mute is checked after the source is made, so a muted launch still leaves a source for
    // the end event.
    if (!mAudioSource || (launch && gNoLaunchSound))
    {
        return;
    }
    if (launch && mShotData.mDesc)
    {
        mAudioSource->fSetSwitchByName(tStringPtr("WEAPON_TYPE"), mShotData.mDesc->mName);
    }
    else if (!launch && mHitSurfaceType >= 0)
    {
        mAudioSource->fSetSwitchByName(tStringPtr("SURFACE_TYPE"),
                                       SURFACE_TYPEEnumToValueString(static_cast<u32>(mHitSurfaceType)));
    }
    mAudioSource->fPostEvent(launch ? cLaunchEvent : cEndEvent);
}

void tProjectileLogic::fAttachTracers()
{
    const tWeaponDesc* desc = mShotData.mDesc.fGetRawPtr();
    if (desc == nullptr)
    {
        return;
    }
    const u32 types = tProjectileServices::fGet().fTracerTypeCount();
    const bool alternate = mShotData.mAlternateFire;
    // A type at or above the service's count means no tracer: with 8 types, 0 to 7 are added and 8
    // or more is skipped.
    const u32 first = alternate ? desc->mOverchargeTracerType : desc->fTracerType(mShotData.fOverrides());
    if (first < types)
    {
        fAddTracer(first);
    }
    if (tWeapon* weapon = mShotData.mWeapon.fGetRawPtr())
    {
        const u32 second = alternate ? desc->mOverchargePeriodicTracerType : desc->mPeriodicTracerType;
        if (second < types && weapon->fTracerDue(alternate))
        {
            fAddTracer(second);
        }
    }
}

void tProjectileLogic::fAddTracer(u32 type)
{
    tProjectileServices& game = tProjectileServices::fGet();
    if (!gEnableTracers || !game.fShowsTracers())
    {
        return;
    }
    // A cap of 0 or less allows no tracer (the budget would divide by it).
    const s32 cap = gTracerCap.mValue;
    if (cap <= 0)
    {
        return;
    }
    const s32 live = game.fLiveTracerCount();
    const f32 r = game.fSubjectiveRand();
    // The chance of a tracer falls as more are live: with a cap of 100 and 75 live the budget is
    // 0.25, so a draw of 0.2 adds one and 0.3 does not. Clamping the live count keeps the budget
    // within 0 to 1.
    const f32 budget = 1.0f - static_cast<f32>(std::min(std::max(live, 0), cap)) / static_cast<f32>(cap);
    // Strictly below: a full budget adds none even for a draw of 0, an empty one adds every
    // tracer.
    if (r < budget && game.fAddTracer(*this, type))
    {
        ++mTracerCount;
    }
}

// Maps the stick linearly between 1 and the limits: with a minimum of 0.5, a stick of -0.5 aims at
// 0.75; with a maximum of 3, a stick of 0.5 aims at 2. A centred stick aims at
// mUserTimeMultiplier.
void tProjectileLogic::fUpdateTimeMultiplier(f32 stick, f32 dt)
{
    f32 target = mUserTimeMultiplier;
    if (stick < 0.0f)
    {
        target = (mMinTimeMultiplier + gExtraMinSpeed.mValue - 1.0f) * (-stick) + 1.0f;
    }
    else if (stick > 0.0f)
    {
        target = (mMaxTimeMultiplier + gExtraMaxSpeed.mValue - 1.0f) * stick + 1.0f;
    }
    const f32 diff = target - mTimeMultiplier;
    const f32 sign = diff > 0.0f ? 1.0f : diff < 0.0f ? -1.0f : 0.0f;
    const f32 step = sign * dt * gSpeedChange.mValue;
    // Moves towards the target by at most dt * gSpeedChange and lands on it exactly instead of
    // swinging around it: with dt 0.1 the multiplier goes from 1 to 1.12 for a target of 2.
    mTimeMultiplier += std::fabs(step) > std::fabs(diff) ? diff : step;
}

// Tests the pending position, so it belongs inside fStep, after the move: fCoRenderMT clears
// mLeftLevel just before that call and reads it just after. A position exactly on the box's face
// still counts as inside.
void tProjectileLogic::fCheckLevelBounds()
{
    const tLevelLogic* level = tLevelLogic::fCurrent();
    if (level == nullptr)
    {
        return;
    }
    const Math::tVec3f& low = level->fBoundsMin();
    const Math::tVec3f& high = level->fBoundsMax();
    // A level without a box (both corners equal) keeps every flight.
    if (low == high)
    {
        return;
    }
    const Math::tVec3f p = mNextXForm.fTranslation();
    if (p.x < low.x || p.y < low.y || p.z < low.z || p.x > high.x || p.y > high.y || p.z > high.z)
    {
        mEndPending = true;
        mLeftLevel = true;
    }
}

f32 tProjectileLogic::fSteer(f32, f32, f32)
{
    return 0.0f;
}

void tProjectileLogic::fSetTarget(tEntity*, const Math::tVec3f&) {}

void tProjectileLogic::fBurst(f32) {}

// Copies the shot directly instead of through fSetShotData, so no second launch sound is posted.
// The explosion and hit effect overrides are not taken over.
void tProjectileLogic::fInheritFrom(tProjectileLogic& other)
{
    mShotData = other.mShotData;
    mLauncher = other.mLauncher;
    mSpeed = other.mSpeed;
    fSetVelocity(other.fVelocity());
    mMaxTimeMultiplier = other.mMaxTimeMultiplier;
    mMinTimeMultiplier = other.mMinTimeMultiplier;
    mTimeMultiplier = other.mTimeMultiplier;
    mShareWeaponLight = other.mShareWeaponLight;
    mDamageScale = other.mDamageScale;
    if (tShellCamera* camera = other.fShellCamera())
    {
        camera->fAddShell(this);
    }
    // The sound goes on from the split projectile's place.
    if (other.mAudioSource)
    {
        mAudioSource = other.mAudioSource;
        // Ownership moves to this projectile, so the other one's later end posts no end event on
        // the source that now belongs here.
        other.mAudioSource.fRelease();
        if (tEntity* owner = fOwnerEntity())
        {
            mAudioSource->fReparentDeferred(owner);
        }
    }
    // A child spawned before it had the shot joins its flight lists now.
    fSetRunListsActive(true);
}
} // namespace Gav
