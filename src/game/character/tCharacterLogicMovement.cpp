// The soldier's movement: root motion handed to the walking controller, velocity from the
// displacement, falling and landing with their events, the parachute's drag and push, the
// parent-relative ride on a carrier, and the launch of a soldier killed by a blast.

#include "game/character/CharacterDevVars.hpp"
#include "game/character/tCharacterLogic.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/stats/SessionStatIds.hpp"

#include "engine/math/tQuaternion.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/unit/tUnitServices.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;
using Standard = Ekr::Physics::tStandard;

// Carries the soldier's transform in a loop between its entity and the controller in mPhysics.
// fPhysicsMT starts from the entity's matrix, steps the controller and records mLastPosition;
// fMoveST writes the controller's transform back to the entity and tilts it to the ground, so the
// next physics step starts from that result. The other methods mostly steer this loop through
// shared state: a blast leaves a pending velocity, cover and the locked facing feed
// fCoverTransform, and mParentRelative suspends the exchange until fClearParentRelativeUntilLand
// ends it.
void tCharacterLogic::fPhysicsMT(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    Ekr::tEntity* owner = fOwnerEntity();
    // Taken before the controller moves, because fResolveUserCollisions needs both ends of this
    // step's movement.
    const tVec3f start = mPhysics.fPosition();
    if (mParentRelative == 0 && owner != nullptr)
    {
        // The frame's root motion moves the soldier; the controller grounds the result.
        tMat3f matrix = owner->fGetMatrix();
        // A lunge moves the soldier in place of its root motion; a destroyed soldier walks no
        // more (what the character controller does with it, a fall or a blast's launch, goes on).
        const Ekr::tSceneSkeleton* skeleton = mAnimatable.fSkeleton();
        if (skeleton != nullptr && mMelee->mLunging == 0 && !fIsDestroyed())
        {
            skeleton->fApplyRefFrameDelta(matrix);
        }
        // Cover is applied on both sides of the controller: here so that it starts from the cover
        // position, and again after fUpdate because the controller may have shifted the soldier
        // away from it.
        matrix = fCoverTransform(matrix);
        fLungeTransform(matrix, dt);
        mPhysics.fSetTransform(matrix);
        mPhysics.fUpdate(*this, dt, fUnderUserControl());
        if (mParachuting != 0 && mChuteOpen != 0)
        {
            // Blends the velocity toward a capped fall and a fixed horizontal speed along the
            // present heading. With a fall speed of 5 and a lerp of 0.1, a v.y of -15 has the
            // target -5 and becomes -14; a fall slower than 5 is its own target and stays as it
            // is.
            tVec3f& v = mPhysics.mVelocity;
            const f32 horizontal = std::sqrt(v.x * v.x + v.z * v.z);
            f32 dx = v.x;
            f32 dz = v.z;
            // Without horizontal motion there is no heading to normalize; dx and dz keep their
            // near-zero values, so the chute adds no sideways drift of its own.
            if (horizontal > 1e-6f)
            {
                dx /= horizontal;
                dz /= horizontal;
            }
            const f32 lerp = CharacterDevVars::gParachuteDecelerateLerp.mValue;
            const f32 spread = CharacterDevVars::gParachuteFallSpread.mValue;
            v.y = (std::max(v.y, -CharacterDevVars::gParachuteFallSpeed.mValue) - v.y) * lerp + v.y;
            v.x = (dx * spread - v.x) * lerp + v.x;
            v.z = (dz * spread - v.z) * lerp + v.z;
        }
        mPhysics.mTransform = fCoverTransform(mPhysics.mTransform);
    }
    if (mParentRelative == 0 && CharacterDevVars::gDoContext.mValue)
    {
        fScanContext();
    }
    if (mParentRelative == 0 && fUnderUserControl() && fOwnedByUser())
    {
        fResolveUserCollisions(start, dt);
    }
    if (mParentRelative == 0)
    {
        fChooseContext();
    }
    // Emptied even for a parent-relative soldier, so no entry lives on into the next step. It has
    // to come after fChooseContext.
    mContextList.clear();
    const tVec3f p = mPhysics.fPosition();
    // Velocity follows from the distance covered only while the soldier is on its feet. In a fall
    // the controller's own velocity must survive, a pending launch must not be overwritten, and a
    // frame of almost no time would divide by zero.
    if (std::fabs(dt) > 0.00001f && !mPhysics.fTestFlag(Standard::STANDARD_PHYSICS_FALLING) &&
        !mPhysics.fTestFlag(Standard::STANDARD_PHYSICS_PENDING_VELOCITY) &&
        CharacterDevVars::gInheritVelocity.mValue)
    {
        tVec3f velocity = (p - mLastPosition) / dt;
        // Limits the upward part alone, so a step up does not turn into a leap: rising 0.1 in 1/60
        // s would give 6 and is cut to 1.5, while downward speed passes unchanged.
        velocity.y = std::min(velocity.y, 1.5f);
        mPhysics.mVelocity = velocity;
    }
    // Recorded even when no velocity was derived, so the next difference spans a single step.
    // fMoveST also reads it for the flight height.
    mLastPosition = p;
}

void tCharacterLogic::fSearchCover()
{
    // A soldier already in cover keeps its candidate untouched; otherwise the result of each
    // search replaces the one before.
    if (!mCover)
    {
        mCoverCandidate = tCoverSpot::fFindAtUnit(*this);
    }
}

tMat3f tCharacterLogic::fCoverTransform(const tMat3f& matrix)
{
    tMat3f out = matrix;
    // The current cover comes first. While the soldier is between two covers, with mCover released
    // and mCoverNext waiting, the spot it came from is still the one refreshed.
    tCoverSpot* spot = mCover ? mCover.fGetRawPtr() : mCoverNext ? mCoverPrevious.fGetRawPtr() : nullptr;
    if (spot != nullptr)
    {
        spot->fRefresh(out.fTranslation());
        if (mCover)
        {
            const tVec3f at = spot->fPosition();
            // Pins x and z to the spot but keeps the height, which stays with the controller. A
            // soldier on its way to the next cover is not pinned, or it could not get there.
            out.fSetTranslation(tVec3f(at.x, out.fTranslation().y, at.z));
        }
    }
    else if (mFacingLocked != 0 && mLockedFacing.x != 0.0f && mLockedFacing.z != 0.0f)
    {
        out.fSetOrientation(fGroundDirection(mLockedFacing), tVec3f(0.0f, 1.0f, 0.0f));
    }
    return out;
}

void tCharacterLogic::fLeaveCover(bool enter)
{
    // With true this enters the candidate instead of leaving: the candidate becomes the current
    // cover and its own reference is dropped.
    if (enter)
    {
        mCover = mCoverCandidate;
        mCoverCandidate.fRelease();
        return;
    }
    if (mCoverState != 2 && mCover)
    {
        // Read before mCover is released below. The locked facing holds the soldier's orientation
        // through the exit until fExitCoverCompleted unlocks it.
        mLockedFacing = mCover->fCoverBox().mAxes[2];
        mFacingLocked = 1;
        if (Ekr::tEntity* owner = fOwnerEntity())
        {
            owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_EXIT_COVER));
        }
    }
    mCoverPrevious = mCover;
    mCover.fRelease();
    // State 2 has no exit event or facing lock to wait for, so the exit is completed at once. In
    // other states fExitCoverCompleted has to be called separately; it is bound for scripts.
    if (mCoverState == 2)
    {
        fExitCoverCompleted();
    }
}

void tCharacterLogic::fExitCoverCompleted()
{
    if (mCoverNext)
    {
        // The waiting cover passes through the candidate because fLeaveCover(true) enters from
        // there. mCoverNext is released last, and the lock and the previous spot are dropped
        // whether or not a next cover was waiting.
        mCoverCandidate = mCoverNext;
        fLeaveCover(true);
        mCoverNext.fRelease();
    }
    mFacingLocked = 0;
    mCoverPrevious.fRelease();
}

void tCharacterLogic::fResolveUserCollisions(const tVec3f& start, f32 dt)
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // The soldier's missing value reads as 0 and a candidate's as -1, so an entity without the
    // property does not match a soldier without it.
    const s32 filter = owner->fQueryEnumValue(cEnumFilteredCollision, 0);
    // Built on the first call and kept. Later calls just refresh it at the new position, so the
    // radius and filter value read here stay for its lifetime.
    if (!mCollisionProximity)
    {
        mCollisionProximity = Ekr::tRefCounterPtr<Ekr::tProximity>(new Ekr::tProximity());
        mCollisionProximity->fAddSphere(
            Ekr::Math::tSpheref(tVec3f(0.0f, 0.0f, 0.0f), CharacterDevVars::gContextRadius.mValue));
        mCollisionProximity->fFilter().fAddTag(cTagCollision);
        mCollisionProximity->fFilter().fAddProperty(cEnumFilteredCollision, filter);
    }
    tMat3f at = tMat3f::cIdentity;
    at.fSetTranslation(mPhysics.fPosition());
    mCollisionProximity->fRefresh(owner, &at);
    Ekr::tGrowableArray<Ekr::tEntity*> candidates;
    mCollisionProximity->fTestEachEntity(
        [&](Ekr::tEntity* entity)
        {
            if (entity->fHasAnyGameTag(cTagCollision))
            {
                const Ekr::tEntity* unit = entity->fFirstAncestorWithLogic();
                // The unit type comes from the nearest ancestor with logic. Without one it is -1,
                // which the skip test below refuses to compare, since the cast to u32 would make
                // it a huge number.
                const s32 type = unit != nullptr ? unit->fQueryEnumValue(cEnumUnitType, -1) : -1;
                const Ekr::tGrowableArray<u32>& extra = fExtraUnitTypes();
                bool skipped = false;
                for (u32 i = 0; i < extra.fCount() && !skipped; ++i)
                {
                    skipped = type >= 0 && extra[i] == static_cast<u32>(type);
                }
                if (skipped)
                {
                    return true;
                }
                candidates.fPushBack(entity);
            }
            if (entity->fQueryEnumValue(cEnumFilteredCollision, -1) == filter)
            {
                candidates.fPushBack(entity);
            }
            return true;
        });
    // Spheres of radius 1 raised by 1 rest on the soldier's position: at height 0 they span 0 to
    // 2. The pair gives the end and the start of this step.
    const tVec3f up(0.0f, 1.0f, 0.0f);
    mPhysics.fResolveCollisions(*this, dt, Ekr::Math::tSpheref(mPhysics.fPosition() + up, 1.0f),
                                Ekr::Math::tSpheref(start + up, 1.0f), candidates);
}

void tCharacterLogic::fMoveST(f32 frameTime)
{
    const f32 dt = fScaledFrameTime(frameTime);
    if (!fUnderUserControl())
    {
        // Both values follow from the persistent behaviour: none gives gas 1 and fire 0, burning
        // gives 0 and 1, another kind gives 0 and 0. A user's soldier keeps what was set
        // elsewhere.
        mRunGas = fPersistentBehaviour() == 0 ? 1.0f : 0.0f;
        mRunFire = fPersistentBehaviour() == cBehaviourFire ? 1.0f : 0.0f;
    }
    mAnimatable.fMove(dt);
    tUnitServices& host = tUnitServices::fGet();
    // The player whose hit sent the soldier flying keeps its highest flight.
    if ((fKillerPlayer() >= 0 || fKillerSeat() != nullptr) &&
        mPhysics.fTestFlag(Standard::STANDARD_PHYSICS_FALLING))
    {
        // Height above the point of launch that fExplosionReaction stored: launched at 2 and now
        // at 9 counts as 7.
        host.fMaxSeatStat(fKillerPlayer(), fKillerSeat(), SessionStatIds::fHighestFlyingSoldier(),
                          mLastPosition.y - mLaunchHeight);
    }
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr || mParentRelative != 0 || fCreationType() == cCreationDisplayPurposes)
    {
        return;
    }
    // A boss with its physics disabled takes the position alone, so the entity keeps its present
    // orientation.
    if (fUnitType() == cUnitTypeBoss && mPhysics.fTestFlag(Standard::STANDARD_PHYSICS_DISABLE))
    {
        owner->fMoveTo(mPhysics.fPosition());
    }
    else
    {
        owner->fMoveToXForm(mPhysics.mTransform);
    }
    if (fUnderUserControl())
    {
        host.fCountSeatDistance(fOwningPlayer(), fOwningSeat(), fUnitType(), mPhysics.mVelocity, dt);
    }
    // Has to follow the move above, because it tilts the matrix the entity has just received.
    fAlignToGround(dt);
}

void tCharacterLogic::fAlignToGround(f32 dt)
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (mGroundNormalProbes.fCount() == 0 || owner == nullptr || fSceneGraph() == nullptr)
    {
        return;
    }
    tVec3f sum(0.0f, 0.0f, 0.0f);
    u32 hits = 0;
    for (u32 i = 0; i < mGroundNormalProbes.fCount(); ++i)
    {
        // Casts from 50 above the probe to 50 below it, so a probe at height 3 searches from 53
        // down to -47. A hit counts when its parameter lies within that segment.
        const tVec3f q = mGroundNormalProbes[i]->fGetPosition();
        const tVec3f top(q.x, q.y + 50.0f, q.z);
        Ekr::tEntityQueryFilter query(nullptr, cTagGround, 0);
        query.fQueryRay(*fSceneGraph(), Ekr::Math::tRayf(top, top + tVec3f(0.0f, -100.0f, 0.0f)));
        if (query.mBestT >= 0.0f && query.mBestT <= 1.0f)
        {
            sum += query.mBestNormal;
            ++hits;
        }
    }
    const f32 length = sum.fLength();
    // Normals that cancel out leave no direction to normalize, so the entity keeps its tilt, just
    // as when no ray hits.
    if (hits == 0 || length <= 0.0f)
    {
        return;
    }
    const tVec3f n = sum / length;
    tMat3f matrix = owner->fGetMatrix();
    tVec3f up = matrix.fYAxis();
    // Moves up a share of the way to the averaged normal: a rate of 6 at 1/60 s covers a tenth.
    // The blend of two unit vectors is shorter than 1, hence the normalization before use.
    up = up + (n - up) * (CharacterDevVars::gGroundNormalLerpRate.mValue * dt);
    const f32 upLength = up.fLength();
    if (upLength <= 0.0f)
    {
        return;
    }
    matrix.fSetOrientationYX(up / upLength, matrix.fXAxis());
    owner->fMoveToXForm(matrix);
}

void tCharacterLogic::fUpdateFalling()
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    // A user's soldier gets neither the fall event nor the parachute push unless the setting
    // allows it.
    if (mPhysics.fTestFlag(Standard::STANDARD_PHYSICS_STARTED_FALLING) &&
        (CharacterDevVars::gAllowPlayerControlledFalling.mValue || !fUnderUserControl()))
    {
        owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_FALL));
        if (mParachuting != 0)
        {
            // The push is drawn x, then y, then z, and again while it has no direction; only its
            // horizontal part is used.
            Ekr::tRandom& random = fRandom();
            tVec3f r;
            do
            {
                r.x = random.fFloatMinusOneToOne();
                r.y = random.fFloatMinusOneToOne();
                r.z = random.fFloatMinusOneToOne();
            } while (std::fabs(r.x) <= 0.00001f && std::fabs(r.y) <= 0.00001f && std::fabs(r.z) <= 0.00001f);
            // Normalized with y included, so the horizontal push varies in strength up to the
            // spread: a direction of (0.6, 0.8, 0) with a spread of 5 pushes 3 along x.
            r.fNormalize();
            const f32 spread = CharacterDevVars::gParachuteInitialSpread.mValue;
            mPhysics.mVelocity += tVec3f(r.x * spread, 0.0f, r.z * spread);
            if (mParachute.fGetRawPtr() != nullptr)
            {
                mParachute->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_FALL));
            }
        }
    }
    if (mPhysics.fTestFlag(Standard::STANDARD_PHYSICS_LANDED))
    {
        // Done before the land event, so its handlers find the soldier free of its carrier and
        // with physics enabled.
        if (mParentRelativeUntilLand != 0)
        {
            fClearParentRelativeUntilLand();
        }
        owner->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_LAND));
        if (mParachute.fGetRawPtr() != nullptr)
        {
            // The chute hears of the landing while it is still held; afterwards its logic pointer
            // and its reference go together, and clearing mParachuting ends the drag in
            // fPhysicsMT.
            mParachute->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_LAND));
            mParachuteLogic = nullptr;
            mParachute.fRelease();
            mParachuting = 0;
        }
        if (mPackage.fGetRawPtr() != nullptr && fTakesDamage())
        {
            mPackage->fHandleLogicEvent(Ekr::tLogicEvent(GAME_EVENT_REAPPLY_MOTION_STATE));
        }
    }
}

void tCharacterLogic::fSetParentRelative(bool disablePhysics)
{
    // Two flags: the first suspends the controller and the entity moves, the second makes the next
    // landing in fUpdateFalling undo the ride.
    mParentRelative = 1;
    mParentRelativeUntilLand = 1;
    mParentRelativeXform = tMat3f::cIdentity;
    if (disablePhysics)
    {
        mPhysics.fSetFlag(Standard::STANDARD_PHYSICS_DISABLE);
    }
}

void tCharacterLogic::fClearParentRelativeUntilLand()
{
    // Cleared even if fSetParentRelative left physics enabled. The flags are reset without a level
    // too; just the move under the level's entity depends on one.
    mPhysics.fClearFlag(Standard::STANDARD_PHYSICS_DISABLE);
    mParentRelative = 0;
    mParentRelativeUntilLand = 0;
    tLevelLogic* level = tLevelLogic::fCurrent();
    Ekr::tEntity* owner = fOwnerEntity();
    if (level != nullptr && level->fOwnerEntity() != nullptr && owner != nullptr)
    {
        owner->fReparent(level->fOwnerEntity());
    }
}

void tCharacterLogic::fApplyDamage(const tHitRecord& hit, const tDamageResult& result)
{
    // Runs before the base class applies the damage, so a launch and its effects are already in
    // place when the unit's own handling begins.
    fExplosionReaction(hit, result);
    tUnitLogic::fApplyDamage(hit, result);
}

void tCharacterLogic::fExplosionReaction(const tHitRecord& hit, const tDamageResult& result)
{
    if (hit.mDamageType != cDamageTypeExplosion)
    {
        return;
    }
    const tVec3f at = mPhysics.fPosition();
    tVec3f d(at.x - hit.mPosition.x, 0.0f, at.z - hit.mPosition.z);
    const f32 length = d.fLength();
    // A blast right under the soldier (or one without a place) throws it forward.
    if (!std::isfinite(length) || std::fabs(length) <= 1e-6f)
    {
        d = tVec3f(0.0f, 0.0f, 1.0f);
    }
    else
    {
        d /= length;
    }
    const f32 f = result.mFalloff;
    // The kill test comes before the random draw, so other blasts take no number from the
    // generator.
    if (result.mKilled && f > 0.5f)
    {
        const f32 u = fRandom().fFloatZeroToOne();
        if (CharacterDevVars::gExplosionProbability.mValue >= u)
        {
            // Stretches a falloff of 0.5 to 1 over 0 to 1. Near 0.5 the launch is flat and fast,
            // at 1 steep: horizontal speed falls from its maximum to its minimum while vertical
            // speed rises. A falloff of 0.75 gives s = 0.5 and the middle of both ranges.
            const f32 s = 2.0f * f - 1.0f;
            const f32 h = (CharacterDevVars::gExplosionHorzVelMax.mValue -
                           CharacterDevVars::gExplosionHorzVelMin.mValue) *
                              (1.0f - s) +
                          CharacterDevVars::gExplosionHorzVelMin.mValue;
            const f32 v = (CharacterDevVars::gExplosionVertVelMax.mValue -
                           CharacterDevVars::gExplosionVertVelMin.mValue) *
                              s +
                          CharacterDevVars::gExplosionVertVelMin.mValue;
            mPhysics.mPendingVelocity = tVec3f(d.x * h, v, d.z * h);
            mPhysics.mGravity = -CharacterDevVars::gExplosionGravity.mValue;
            // Also keeps fPhysicsMT from replacing the velocity with one derived from the
            // displacement.
            mPhysics.fSetFlag(Standard::STANDARD_PHYSICS_PENDING_VELOCITY);
            mPhysics.mFallTime = 0.0f;
            mLaunchHeight = at.y;
            fStartPersistentEffect(cBehaviourFire, 10.0f);
        }
    }
    // A stunning blast holds the soldier for five seconds.
    if (hit.mWeapon && hit.mWeapon->mAfterEffectKind == PERSISTENT_EFFECT_BEHAVIOR_STUN)
    {
        fHoldPersistentKind(PERSISTENT_EFFECT_BEHAVIOR_STUN, 5.0f);
    }
}

void tCharacterLogic::fPlaceAt(const tVec3f& position, const tVec3f& facing)
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    tMat3f matrix = owner->fGetMatrix();
    matrix.fSetTranslation(position);
    // A facing with almost no horizontal part keeps the present orientation.
    if (facing.x * facing.x + facing.z * facing.z > 1e-6f)
    {
        matrix.fSetOrientation(fGroundDirection(facing), tVec3f(0.0f, 1.0f, 0.0f));
    }
    owner->fMoveToXForm(matrix);
    mPhysics.fSetTransform(matrix);
    // Without this the jump would count as movement: 100 units in a 1/60 s frame would give a
    // velocity of 6000.
    mLastPosition = position;
}

tVec3f tCharacterLogic::fGroundDirection(tVec3f direction) noexcept
{
    // Flattens before normalizing, so (3, 5, 4) becomes (0.6, 0, 0.8). A vertical or zero
    // direction gives +z.
    direction.y = 0.0f;
    const f32 length = direction.fLength();
    return length > 0.0f ? direction / length : tVec3f(0.0f, 0.0f, 1.0f);
}

// Expects a unit direction. Returns whether the matrix was changed.
bool tCharacterLogic::fTurnToward(tMat3f& matrix, const tVec3f& direction, f32 rate, f32 dt) noexcept
{
    tVec3f f = matrix.fZAxis();
    f = f.fLength() > 0.0f ? f / f.fLength() : tVec3f(0.0f, 0.0f, 1.0f);
    tVec3f up = matrix.fYAxis();
    up = up.fLength() > 0.0f ? up / up.fLength() : tVec3f(0.0f, 1.0f, 0.0f);
    const f32 theta = std::acos(std::clamp(f.fDot(direction), -1.0f, 1.0f));
    tVec3f n = f.fCross(direction);
    const f32 nLength = n.fLength();
    // Parallel and opposite directions have no cross product to serve as an axis. Turning about up
    // lets the soldier make a half turn on the spot.
    n = std::fabs(nLength) <= 1e-6f ? up : n / nLength;
    // The rate is the share of the angle left that a 1/60 s frame turns: a longer or shorter
    // frame turns what as many 1/60 s frames in a row would (so a soldier's walk bends alike at
    // every frame step), and an angle that a 1/60 s frame would leave is left at every step. A
    // frame of no time turns nothing.
    constexpr f32 cSixtieth = 0.016666668f;
    const f32 share = std::min(1.0f, rate);
    if (!(dt > 0.0f) || std::fabs(theta * share) <= 0.001f)
    {
        return false;
    }
    const f32 frames = dt / cSixtieth;
    // A rate of 0.2 over 1/30 s is two frames and turns 1 - 0.8 * 0.8 = 0.36 of the angle. Once
    // rate times frames reaches 1, as with 0.5 over three frames, the whole angle is turned.
    const f32 step =
        share >= 1.0f || rate * frames >= 1.0f ? theta : theta * (1.0f - std::pow(1.0f - share, frames));
    const f32 half = 0.5f * step;
    const Ekr::Math::tQuatf turn(n.x * std::sin(half), n.y * std::sin(half), n.z * std::sin(half),
                                 std::cos(half));
    const tVec3f turned = turn.fRotate(f);
    // Built with the world's up, so a tilt the matrix had is lost when it turns.
    matrix.fSetOrientation(turned, tVec3f(0.0f, 1.0f, 0.0f));
    return true;
}
} // namespace Gav
