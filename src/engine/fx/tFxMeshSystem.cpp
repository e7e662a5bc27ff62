/*
 * Turns an emission rate into mesh entities and steps them through their lives. fEmit fills mLive,
 * fEffectsStep ages and moves those entries in their own mTransform and shifts the expired ones to
 * mDead, and fPlace then copies the transforms to the entities and deletes the dead. That order
 * matters within a step, and fFastForward repeats it by hand when it jumps in time. Graph sampling
 * and emission share mRandom, so adding or reordering draws changes what a given seed produces.
 */
#include "engine/fx/tFxMeshSystem.hpp"

#include "engine/fx/EffectRandom.hpp"
#include "engine/fx/tMeshSystemDef.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Effects
{
namespace
{
using Math::tVec3f;

// The length is passed as a literal 3 at both uses, so a list added here needs those calls changed
// too.
constexpr u32 cMeshRunLists[] = {cRunListMoveST, cRunListEffectsMT, cRunListThinkST};

// Reads the scale out of a matrix: an axis stored as (0, 2, 0) gives 2.
tVec3f fAxisLengths(const Math::tMat3f& m) noexcept
{
    return tVec3f(m.fXAxis().fLength(), m.fYAxis().fLength(), m.fZAxis().fLength());
}

// The frame whose third axis is `z`, its first axis as close to world X as it allows.
void fFrameAlong(Math::tMat3f& frame, const tVec3f& z, const tVec3f& scale) noexcept
{
    const tVec3f worldX(1.0f, 0.0f, 0.0f);
    // The double cross product leaves the part of world X at right angles to z. For z = (0, 0, 1)
    // it gives (1, 0, 0), and y becomes (0, 1, 0). Callers pass z at unit length, because y is not
    // normalised afterwards.
    tVec3f x = z.fCross(worldX).fCross(z);
    const f32 length = x.fLength();
    x = length > 0.000001f ? x / length : worldX;
    const tVec3f y = z.fCross(x);
    frame.fSetXAxis(x * scale.x);
    frame.fSetYAxis(y * scale.y);
    frame.fSetZAxis(z * scale.z);
}
} // namespace

const tLogicClassToken tFxMeshParticle::cClassToken{"Effects::tFxMeshParticle"};
const tLogicClassToken tFxMeshSystem::cClassToken{"Effects::tFxMeshSystem"};

tLogic* tFxMeshParticle::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are matched by address, so the text inside them plays no part in the lookup.
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

tFxMeshSystem::tFxMeshSystem() = default;

tFxMeshSystem::tFxMeshSystem(const lip::tMeshSystemDef& def)
{
    // A plain pointer into the definition, read again at spawn and in fSetAttractors, so the
    // definition's data must outlive this system.
    mData = def.mBinaryData.get();
    if (mData != nullptr)
    {
        mGraphs = tGraphList(mData->mGraphs);
        mSystemFlags = mData->mSystemFlags;
    }
    if (const lip::tLoadInPlaceStringPtr* name = def.mFxMeshSystemName.get())
    {
        mName = tStringPtr(tStringPtr::fShareId(name->fStringId()));
    }
    if (const lip::tLoadInPlaceStringPtr* mesh = def.mMeshResourceFile.get())
    {
        const tStringPtr text(tStringPtr::fShareId(mesh->fStringId()));
        if (!text.fEmpty())
        {
            mMeshPath = tFilePathPtr(text.fCStr());
        }
    }
}

tLogic* tFxMeshSystem::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

u32 tFxMeshSystem::fDataEmitterType() const noexcept
{
    return mData != nullptr ? static_cast<u32>(mData->mEmitterType)
                            : static_cast<u32>(tEmitterShape::cSphere);
}

void tFxMeshSystem::fOnSpawn()
{
    // A system spawned into an already paused graph passes the same flag that fOnPause would, so
    // it does not start running early.
    const bool paused = fSceneGraph() != nullptr && fSceneGraph()->fPauseMask() != 0;
    fRunListsInsertOrRemove(cMeshRunLists, 3, paused);
    fSetMesh(mMeshPath);
    mSeed = fDrawSeed();
    // Seeding comes before the emitter is created, since the shape is handed mRandom. mSeed is
    // kept so that fFastForward can restart the sequence.
    mRandom.fSeed(mSeed);
    fSetEmitterType(fDataEmitterType());
    tEntity::fOnSpawn();
}

void tFxMeshSystem::fSetMesh(const tFilePathPtr& path)
{
    mMeshPath = path;
    // The old mesh is let go before the early return, so an empty path or absent depot leaves
    // mMesh null and fEmit makes nothing.
    mMesh.fRelease();
    tResourceDepot* const depot = fSceneDepot();
    if (path.fEmpty() || depot == nullptr)
    {
        return;
    }
    mMesh = depot->fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr(fSceneCompiledPath(path.fView()))});
    // A resource already loaded or on its way, perhaps for another user, is not requested again.
    if (mMesh && !mMesh->fIsLoaded() && !mMesh->fIsLoading())
    {
        mMesh->fLoadDefault(this);
    }
}

void tFxMeshSystem::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cMeshRunLists, 3, pauseMask != 0);
    tEntity::fOnPause(pauseMask);
}

void tFxMeshSystem::fSetEmitterType(u32 type)
{
    if (type > cLastEmitterType)
    {
        return;
    }
    // The current shape is replaced only when creation succeeds, so a failed request leaves the
    // emitter usable.
    if (tEmitterShape* shape = tEmitterShape::fCreate(type, mRandom))
    {
        mShape = shape;
    }
}

// Replaces the whole list, sharing the attractors by reference and leaving out those whose id the
// definition ignores. Without a definition nothing is filtered. Entries must not be null.
void tFxMeshSystem::fSetAttractors(const tGrowableArray<tRefCounterPtr<tParticleAttractor>>& attractors)
{
    mAttractors.fSetCount(0);
    for (const tRefCounterPtr<tParticleAttractor>& attractor : attractors)
    {
        bool ignored = false;
        if (mData != nullptr)
        {
            for (const u32 id : mData->mAttractorIgnoreIds)
            {
                ignored = ignored || id == attractor->mId;
            }
        }
        if (!ignored)
        {
            mAttractors.fPushBack(attractor);
        }
    }
}

void tFxMeshSystem::fReset() noexcept
{
    mTime = 0.0f;
    mPaused = false;
    mOneCycleOnly = true;
    // A full carry makes a particle due on the next step even if rate * dt is tiny. Live particles
    // and the random sequence are left alone.
    mCarry = 1.0f;
}

f32 tFxMeshSystem::fNormalisedTime() const noexcept
{
    const f32 t = mTime / mLifetime;
    // Keeps graph lookups within 0 to 1. A NaN, as from 0 / 0, fails the first comparison and
    // becomes 0.
    return t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
}

void tFxMeshSystem::fMoveST(f32 dt)
{
    // Only emission stops here. fEffectsStep and fPlace do not test mPaused, so particles already
    // in flight carry on and die normally.
    if (mPaused || (mOneCycleOnly && mTime > mLifetime))
    {
        return;
    }
    mTime += dt;
    if (mTime > mLifetime)
    {
        mTime -= mLifetime;
    }
    fEmit(dt);
}

// Converts a fractional rate to whole particles and keeps the remainder in mCarry. With a carry of
// 0.75, full emission, rate 10 and dt 0.25, a is 3.25: three are due and 0.25 is carried.
u32 tFxMeshSystem::fTakeEmitCount(f32 dt)
{
    const f32 rate = mGraphs.fF32(cSpawnRate, mRandom, fNormalisedTime());
    const f32 a = mCarry + mEmissionPercent * rate * dt;
    // Written as a negated test so that NaN enters too. It then yields 0 particles and clears the
    // carry, which would otherwise stay NaN for good; a huge rate yields the cap and drops the
    // excess.
    if (!(a < static_cast<f32>(cMaxEmitPerStep)))
    {
        mCarry = 0.0f;
        return a >= static_cast<f32>(cMaxEmitPerStep) ? cMaxEmitPerStep : 0;
    }
    const f32 n = std::floor(a);
    mCarry = a - n;
    return n > 0.0f ? static_cast<u32>(n) : 0;
}

void tFxMeshSystem::fEmit(f32 dt)
{
    const f32 t = fNormalisedTime();
    // Taken before the mesh is checked, so particles due during loading are forgotten rather than
    // released in one burst afterwards.
    const u32 count = fTakeEmitCount(dt);
    // A mesh still loading, refused or taken away gives no particles (spawning one would wait
    // for the load).
    if (mMeshPath.fEmpty() || mShape == nullptr || !mMesh || !mMesh->fIsLoaded() || mMesh->fIsWithdrawn())
    {
        return;
    }
    const Math::tMat3f& world = fGetMatrix();
    const tVec3f scale = fAxisLengths(world);
    for (u32 i = 0; i < count; ++i)
    {
        tRefCounterPtr<tFxMeshParticle> particle(new tFxMeshParticle());
        // The particle is outside the scene graph: the mesh's entities attach below it at once.
        if (particle->fSpawnChildImmediate(mMeshPath) == nullptr)
        {
            // The mesh gives no entity (not there, not loaded): nothing this step.
            return;
        }
        particle->mLifetime = mGraphs.fF32(cMeshLife, mRandom, t);
        particle->mAge = 0.0f;
        const f32 speed = mGraphs.fF32(cSpawnVelocity, mRandom, t);
        particle->mSpawnSize = mGraphs.fV3(cSpawnSize, mRandom, t);
        tVec3f direction;
        tVec3f position;
        mShape->fEmit(direction, position, false);
        direction = world.fXformVector(direction);
        direction.fNormalizeSafe();
        position = world.fXformPoint(position);
        if ((mSystemFlags & cRandomOrientation) != 0)
        {
            const f32 x1 = 2.0f * mRandom.fNextUnit() - 1.0f;
            const f32 x2 = 2.0f * mRandom.fNextUnit() - 1.0f;
            const f32 x3 = 2.0f * mRandom.fNextUnit() - 1.0f;
            // Replaces the emitter's direction before the velocity is computed, so the flight path
            // is randomised as well as the facing. The emitter's position still applies.
            direction = tVec3f(x3, x2, x1);
            direction.fNormalizeSafe();
        }
        particle->mVelocity = direction * speed;
        fFrameAlong(particle->mTransform, direction, scale);
        // Advances each particle by a random part of the step, so those born together do not start
        // in one sheet. At speed 10 and dt 0.1 the offset is up to 1 unit.
        particle->mTransform.fSetTranslation(position + particle->mVelocity * (dt * mRandom.fNextUnit()));
        mLive.fPushBack(particle);
        particle->fReparentDeferred(this);
    }
}

void tFxMeshSystem::fEffectsStep(f32 dt)
{
    mTime += dt;
    const f32 t = fNormalisedTime();
    // Removal below swaps entries and disturbs the age order, so it is restored at each step.
    // Stability keeps particles of equal age in their existing order.
    std::stable_sort(mLive.begin(), mLive.end(),
                     [](const tRefCounterPtr<tFxMeshParticle>& a, const tRefCounterPtr<tFxMeshParticle>& b)
                     { return a->mAge < b->mAge; });
    const Math::tMat3f& world = fGetMatrix();
    const tVec3f scale = fAxisLengths(world);
    tEntity* owner = fParent() != nullptr ? fParent()->fParent() : nullptr;
    const tVec3f ownerScale = owner != nullptr ? fAxisLengths(owner->fGetMatrix()) : tVec3f(1.0f, 1.0f, 1.0f);
    if (mShape)
    {
        mShape->mScale = mGraphs.fV3(cEmitterScale, mRandom, t);
    }
    // The attractors are sampled by the effect system on the main thread; reading them here
    // races with no writer.
    for (u32 i = 0; i < mLive.fCount();)
    {
        tFxMeshParticle& p = *mLive[i];
        p.mAge += dt;
        const f32 f = p.mAge / p.mLifetime;
        // Negated so that a NaN from a zero lifetime also counts as expired.
        if (!(f <= 1.0f))
        {
            // The reference moves to mDead before its slot is overwritten. The last entry fills
            // the gap and i stays put, so that entry still gets its update.
            mDead.fPushBack(mLive[i]);
            mLive[i] = mLive[mLive.fCount() - 1];
            mLive.fSetCount(mLive.fCount() - 1);
            continue;
        }
        Gfx::tRenderableEntity::fSetTintRecursive(p, mGraphs.fV4(cMeshTint, mRandom, f));
        const f32 v = mGraphs.fF32(cMeshVelocity, mRandom, f);
        const tVec3f s = mGraphs.fV3(cMeshScale, mRandom, f).fComponentProduct(p.mSpawnSize);
        const f32 w = mGraphs.fF32(cMeshSpin, mRandom, f);
        tVec3f translation = p.mTransform.fTranslation();
        if ((mSystemFlags & cCollideWithGround) != 0 && translation.y < 0.0f)
        {
            p.mVelocity.y = -p.mVelocity.y;
        }
        for (const tRefCounterPtr<tParticleAttractor>& attractor : mAttractors)
        {
            attractor->fApplyToMeshParticle(dt, translation, p.mVelocity, world);
        }
        // Tilts z towards y, a small-angle turn: with unit axes, w = 1 and dt = 0.1 it is about
        // 5.7 degrees. A particle scaled to zero has no axis to turn and restarts along (0, 0, 1).
        tVec3f z = p.mTransform.fZAxis() + p.mTransform.fYAxis() * (w * dt);
        const f32 length = z.fLength();
        z = length > 0.000001f ? z / length : tVec3f(0.0f, 0.0f, 1.0f);
        fFrameAlong(p.mTransform, z, ownerScale.fComponentProduct(s));
        // The velocity graph multiplies the stored velocity without altering it. Velocity 10, axis
        // scale 2, graph value 0.5 and dt 0.1 move the particle 1 unit.
        translation +=
            tVec3f(p.mVelocity.x * scale.x, p.mVelocity.y * scale.y, p.mVelocity.z * scale.z) * (v * dt);
        p.mTransform.fSetTranslation(translation);
        ++i;
    }
}

void tFxMeshSystem::fPlace()
{
    for (const tRefCounterPtr<tFxMeshParticle>& particle : mLive)
    {
        particle->fSetParentRelativeXForm(particle->mTransform);
    }
    for (const tRefCounterPtr<tFxMeshParticle>& particle : mDead)
    {
        particle->fDelete();
    }
    // mDead keeps the expired particles referenced until their deletion has been requested.
    mDead.fSetCount(0);
}

void tFxMeshSystem::fFastForward(f32 target)
{
    // Every step spawns and places its particles directly; none re-enters the scene graph's tick.
    if (target >= mTime)
    {
        // Going forward covers the whole gap in one step, so cMaxEmitPerStep limits the entire
        // jump.
        const f32 d = target - mTime;
        mTime = target;
        fEmit(d);
        fEffectsStep(d);
        fPlace();
        return;
    }
    // Going back cannot undo motion, so the live particles are retired and the effect is replayed
    // from time 0 with the original seed.
    for (const tRefCounterPtr<tFxMeshParticle>& particle : mLive)
    {
        mDead.fPushBack(particle);
    }
    mLive.fSetCount(0);
    mRandom.fSeed(mSeed);
    mTime = 0.0f;
    mCarry = 0.0f;
    const f32 step = target / 30.0f;
    f32 played = 0.0f;
    // Thirty steps normally reach the target, but rounding in the sum can ask for one more; 64
    // bounds the loop. A target of zero or less plays no step, leaving the retired particles for
    // the next fPlace.
    for (u32 steps = 0; played < target && steps < 64; ++steps)
    {
        mTime += step;
        fEmit(step);
        fEffectsStep(step);
        fPlace();
        played += step;
    }
}
} // namespace Ekr::Effects
