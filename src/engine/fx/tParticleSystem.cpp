/*
 * Plays a particle system as two halves of a frame that hand work to each other through members.
 * fPrepareFrame submits the quads and box left by the previous step, then fixes mToEmit and has
 * the list make room; fSimulateFrame spends that count, advances the clock and leaves new quads
 * and a new mBounds for the next frame. So drawing runs one step behind simulation, and a step
 * relies on the preparation before it. fFastForward drives the same pair by hand to jump or
 * replay, rewinding the random cursor to mSeed when it restarts.
 */
#include "engine/fx/tParticleSystem.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/fx/EffectRandom.hpp"
#include "engine/fx/tEmitterShape.hpp"
#include "engine/fx/tMeshParticleList.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/fx/tParticleEmissionScale.hpp"
#include "engine/fx/tParticleSystemDef.hpp"
#include "engine/gfx/drawing/StoredMaterials.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <cmath>

namespace Ekr::Effects
{
namespace
{
using Math::tVec3f;

tDevVarBool gFrustumTestParticles("Perf_FrustumTestParticles", false);
tDevVarU32 gParticlesEnabled("Particles_Enabled", 1);
tDevVarBool gRespectPvs("Particles_Perf_RespectPVS", true);

// Relaxed order is enough because the count guards no other data.
std::atomic<s32> gLiveSystems{0};
std::atomic<tParticleSystem::tVisibilityCallback> gVisibilityCallback{nullptr};

constexpr u32 cParticleRunLists[] = {cRunListMoveST, cRunListPreRenderMT};
// One set bit of this mask in the entity's flags is enough to count it as hidden.
constexpr u32 cHiddenForPvs = 0x111;

// NaN fails the first comparison and gives 0, so a zero duration at time zero (0 / 0) still
// samples a graph at a valid time.
f32 fClamp01(f32 t) noexcept
{
    return t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
}

// Euler angles in degrees to the emitter's rotation.
Math::tQuatf fEmitterRotationOf(const tVec3f& degrees) noexcept
{
    if (degrees.x == 0.0f && degrees.y == 0.0f && degrees.z == 0.0f)
    {
        return Math::tQuatf(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // Half angles in radians, as a quaternion needs: 90 degrees about x alone gives a = 0.785 and
    // the result (0.707, 0, 0, 0.707).
    const f32 a = degrees.x * 0.5f * 0.017453292f;
    const f32 b = degrees.y * 0.5f * 0.017453292f;
    const f32 c = degrees.z * 0.5f * 0.017453292f;
    const f32 sa = std::sin(a), ca = std::cos(a);
    const f32 sb = std::sin(b), cb = std::cos(b);
    const f32 sc = std::sin(c), cc = std::cos(c);
    // This is the product of the y, z and x axis quaternions in that order. Each factor has unit
    // length, so the result needs no normalising.
    return Math::tQuatf(sb * ca * sc + sa * cb * cc, cc * ca * sb + sa * cb * sc, ca * cb * sc - sa * cc * sb,
                        ca * cb * cc - sa * sb * sc);
}

Math::tAabbf fSmallBox(f32 half) noexcept
{
    return Math::tAabbf(tVec3f(-half, -half, -half), tVec3f(half, half, half));
}
} // namespace

const tLogicClassToken tParticleSystem::cClassToken{"Effects::tParticleSystem"};

s32 tParticleSystem::fLiveCount() noexcept
{
    return gLiveSystems.load(std::memory_order_relaxed);
}

void tParticleSystem::fSetVisibilityCallback(tVisibilityCallback callback) noexcept
{
    // The release store pairs with the acquire load in fPrepareFrame.
    gVisibilityCallback.store(callback, std::memory_order_release);
}

tParticleSystem::tParticleSystem()
{
    // The list must exist before fCommonSetup, which initialises its geometry, and the random
    // cursor must be seeded before fSetEmitterType passes it on.
    mList = new tQuadParticleList();
    fCommonSetup();
    fSetEmitterType(tEmitterShape::cPoint);
}

tParticleSystem::tParticleSystem(const lip::tParticleSystemDef& def, const tResource* mesh,
                                 tResourceDepot* depot)
{
    if (mesh != nullptr && mesh->fIsLoaded() && !mesh->fIsLoading())
    {
        mList = new tMeshParticleList(mesh->fId().mPath);
    }
    else
    {
        mList = new tQuadParticleList();
    }
    fCommonSetup();
    if (const lip::tLoadInPlaceStringPtr* name = def.mParticleSystemName.get())
    {
        mName = tStringPtr(tStringPtr::fShareId(name->fStringId()));
    }
    fSetLocalSpace(def.mLocalSpace != 0);
    mCameraDepthOffset = def.mCameraDepthOffset;
    mUpdateSpeed = def.mUpdateSpeedMultiplier;
    mLodFactor = def.mLodFactor;
    mGhostFrequency = def.mGhostParticleFrequency;
    mGhostLifetime = def.mGhostParticleLifetime;
    mGraphs.mEmission = tGraphList(def.mState.mEmissionGraphs);
    mGraphs.mPerParticle = tGraphList(def.mState.mPerParticleGraphs);
    mGraphs.mMesh = tGraphList(def.mState.mMeshGraphs);
    for (const u32 id : def.mState.mAttractorIgnoreIds)
    {
        mGraphs.mAttractorIgnoreIds.fPushBack(id);
    }
    mGraphs.mSystemFlags = def.mState.mSystemFlags;
    // Comes after the graphs are copied, because the new shape takes its scale from the emission
    // graphs at once.
    fSetEmitterType(def.mEmitterType);
    // The stored state: the flags word, then the cut-out threshold, the blend factors and the two
    // depth biases, one byte each from the low end.
    const u32 bytes = def.mRenderState[1];
    mRenderState.mFlags = def.mRenderState[0];
    // For example 0xFF010280 gives threshold 128, blend 2, depth bias 1 and slope bias -1; the
    // casts through u8 to s8 keep the sign of the two biases.
    mRenderState.mCutOutThreshold = static_cast<u8>(bytes);
    mRenderState.mSrcDstBlend = static_cast<u8>(bytes >> 8);
    mRenderState.mDepthBias = static_cast<s8>(static_cast<u8>(bytes >> 16));
    mRenderState.mSlopeScaleBias = static_cast<s8>(static_cast<u8>(bytes >> 24));
    mSortMode = def.mSortMode;
    if (const lip::tMaterial* material = def.mMaterial.get())
    {
        fSetMaterial(Gfx::fMakeMaterial(*material, depot).fGetRawPtr());
    }
}

// Runs once per object from either constructor, matching the single decrement in the destructor.
// The list receives the address of mRenderState, so later changes are made in that member in
// place. The flags and blend set here are defaults that a definition's stored state replaces.
void tParticleSystem::fCommonSetup()
{
    gLiveSystems.fetch_add(1, std::memory_order_relaxed);
    mRenderState.mFlags |= Gfx::tRenderState::cNoCulling;
    mRenderState.mSrcDstBlend = 2;
    Gfx::tDefaultAllocators& allocators = Gfx::tDefaultAllocators::fInstance();
    mList->fInitGeometry(allocators.mParticleVerts.fGetRawPtr(), allocators.mIndices.fGetRawPtr(),
                         &mRenderState);
    fSetFlags(cFlagTintLocked, true);
    // The seed is kept beside the cursor so that a restart in fFastForward can rewind to it.
    mSeed = fDrawSeed();
    mRandom.fSeed(mSeed);
}

tParticleSystem::~tParticleSystem()
{
    gLiveSystems.fetch_sub(1, std::memory_order_relaxed);
}

tLogic* tParticleSystem::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

s32 tParticleSystem::fSpatialSetIndex() const
{
    return tSceneGraph::fRenderedSet(1);
}

void tParticleSystem::fJoinRunLists(bool join)
{
    mInRunLists = join;
    fRunListsInsertOrRemove(cParticleRunLists, 2, !join);
}

void tParticleSystem::fOnSpawn()
{
    const bool scenePaused = fSceneGraph() != nullptr && fSceneGraph()->fPauseMask() != 0;
    fJoinRunLists(!mPaused && !scenePaused);
    tRenderableEntity::fOnSpawn();
}

void tParticleSystem::fOnPause(u32 pauseMask)
{
    // The system's own pause counts too, so a scene that resumes does not restart a system paused
    // by itself.
    fJoinRunLists(pauseMask == 0 && !mPaused);
    tRenderableEntity::fOnPause(pauseMask);
}

void tParticleSystem::fSetPaused(bool paused)
{
    // Run list membership stays as it is until the next fOnSpawn or fOnPause; meanwhile both frame
    // methods return early on this flag.
    mPaused = paused;
}

void tParticleSystem::fSetEmitterType(u32 kind)
{
    if (tEmitterShape* shape = tEmitterShape::fCreate(kind, mRandom))
    {
        mShape = shape;
    }
    // An unknown kind on a system without a shape leaves mShape null, which the simulation also
    // allows for.
    if (mShape)
    {
        mShape->mScale =
            mGraphs.mEmission.fV3(tParticleGraphSet::cEmitterScale, mRandom, fClamp01(mTime / mDuration));
    }
}

void tParticleSystem::fSetMaterial(Gfx::tMaterial* material)
{
    mMaterial = material;
    mList->fSetMaterial(*this, material);
}

void tParticleSystem::fSetLocalSpace(bool localSpace) noexcept
{
    mLocalSpace = localSpace;
    // Outside local space the vertices are written in world space; the batch handed over each
    // frame keeps that.
    fSetVerticesInWorldSpace(!localSpace);
}

void tParticleSystem::fUpdateVisible(bool inView) noexcept
{
    const bool hidden = !inView || (gRespectPvs && (fFlags() & cHiddenForPvs) != 0);
    // Hiding applies to endless systems alone. One with a loop limit of 3 stays visible out of
    // view, so it keeps running and can reach its end.
    mVisible = !(hidden && mLoopLimit == -1);
}

void tParticleSystem::fFinishUp(bool finishing)
{
    mFinishing = finishing;
    fUpdateVisible(true);
    // Keeps the frames running even when hidden, so the remaining particles can age and die. The
    // flag is set whatever the argument is, and fReset does not clear it.
    mKeepSimulating = true;
}

bool tParticleSystem::fIsFinished() const
{
    // A positive loop limit must be used up first. With an endless or zero limit an empty list is
    // enough, even before the first emission.
    if (mLoopLimit > 0 && mLoopsDone < mLoopLimit)
    {
        return false;
    }
    return mList->fTotalCount() == 0;
}

// Live particles and the random cursor are left alone, unlike a restart in fFastForward. With
// mHaltAtEnd set, both frame methods stop while mTime lies beyond mDuration. fSimulate wraps the
// clock once per step, so that takes a fast-forward past the end, a shortened duration or a very
// long step.
void tParticleSystem::fReset() noexcept
{
    mTime = 0.0f;
    mCarry = 0.0f;
    mHaltAtEnd = true;
    mPaused = false;
    mEmitting = true;
    mFinishing = false;
    mHasEmitted = false;
    mLoopsDone = 0;
    mEmitterRotation = Math::tQuatf(0.0f, 0.0f, 0.0f, 1.0f);
}

bool tParticleSystem::fIgnoresAttractor(u32 id) const noexcept
{
    const tGrowableArray<u32>& ids = mIgnoreBuilt ? mIgnoreIds : mGraphs.mAttractorIgnoreIds;
    for (const u32 ignored : ids)
    {
        if (ignored == id)
        {
            return true;
        }
    }
    return false;
}

void tParticleSystem::fOwnIgnoreList()
{
    // Copies on the first change, so the graph set's own list stays untouched. From then on
    // fIgnoresAttractor reads the copy, and later edits to the graph set's list have no effect.
    if (!mIgnoreBuilt)
    {
        mIgnoreIds = mGraphs.mAttractorIgnoreIds;
        mIgnoreBuilt = true;
    }
}

void tParticleSystem::fIgnoreAttractor(u32 id)
{
    fOwnIgnoreList();
    mIgnoreIds.fPushBack(id);
}

void tParticleSystem::fStopIgnoringAttractor(u32 id)
{
    fOwnIgnoreList();
    // Walking backwards keeps the indices still to visit valid after an erase. The walk does not
    // stop at the first match, since fIgnoreAttractor can add an id twice.
    for (u32 i = mIgnoreIds.fCount(); i-- > 0;)
    {
        if (mIgnoreIds[i] == id)
        {
            mIgnoreIds.fEraseOrdered(i);
        }
    }
}

void tParticleSystem::fSetAttractors(const tAttractorList& attractors)
{
    // The argument must not be this system's own list, which is emptied here before it is read.
    // Filtering happens once, so a later change to the ignore list takes effect at the next call.
    mAttractors.fSetCount(0);
    fOwnIgnoreList();
    for (const tRefCounterPtr<tParticleAttractor>& attractor : attractors)
    {
        // Null entries are dropped here, which lets fSampleAttractors dereference without a test.
        if (attractor && !fIgnoresAttractor(attractor->mId))
        {
            mAttractors.fPushBack(attractor);
        }
    }
}

void tParticleSystem::fSampleAttractors(f32 t)
{
    for (const tRefCounterPtr<tParticleAttractor>& attractor : mAttractors)
    {
        attractor->fSample(t);
    }
}

void tParticleSystem::fComputeToEmit(f32 dt, f32 t)
{
    const f32 g = tParticleEmissionScale::fCurrent();
    // With mLodFactor 1 and a scale of 0.5 this gives 0.5; with mLodFactor 0.25 it gives 1.25,
    // capped to 1 below.
    f32 lod = 1.0f - mLodFactor + g;
    lod = lod < 1.0f ? lod : 1.0f;
    mToEmit = 0;
    if (!mEmitting || (mFinishing && mHasEmitted && mLoopsDone >= mLoopLimit))
    {
        return;
    }
    const f32 rate = mGraphs.mEmission.fF32(tParticleGraphSet::cSpawnRate, mRandom, t) * mEmissionPercent;
    if (rate > 0.0f)
    {
        mHasEmitted = true;
        f32 n = 0.0f;
        if ((mGraphs.mSystemFlags & tParticleGraphSet::cBurstMode) != 0)
        {
            // In burst mode the rate is a count, not a rate per second, and dt plays no part.
            // Emission then stays off until the clock wraps or a reset or restart turns it on.
            // Bursts of 5 or fewer escape the detail factor: at 0.5 a burst of 8 emits 4, but one
            // of 5 emits 5.
            mEmitting = false;
            n = rate > 5.0f ? rate * lod : rate;
        }
        else
        {
            n = lod * dt * rate;
        }
        const f32 d = mCarry + n;
        if (d < static_cast<f32>(tParticleList::cMaxParticles))
        {
            // The fraction is carried to the next frame, so low rates still emit. At rate 100,
            // factor 1 and dt 0.025 the sum is 2.5: 2 are emitted and 0.5 carried, and the next
            // frame reaches 3. The range test above keeps the conversion to u32 defined.
            mToEmit = d > 0.0f ? static_cast<u32>(d) : 0;
            mCarry = d - static_cast<f32>(mToEmit);
        }
        else
        {
            // A hostile rate (huge, infinite or NaN) fills the list at most.
            mToEmit = tParticleList::cMaxParticles;
            mCarry = 0.0f;
        }
    }
    // Comes after the bookkeeping, so particles suppressed here are dropped, not postponed: the
    // whole part has left the carry and a burst is used up.
    if (mFinishing || gParticlesEnabled.fValue() == 0)
    {
        mToEmit = 0;
    }
}

void tParticleSystem::fPrepareFrame(f32 dt)
{
    if (mPaused)
    {
        return;
    }
    if (!gFrustumTestParticles)
    {
        fUpdateVisible(true);
    }
    else if (mLoopLimit == -1)
    {
        if (const tVisibilityCallback callback = gVisibilityCallback.load(std::memory_order_acquire))
        {
            fUpdateVisible(callback(*this));
        }
    }
    // A hidden system gives up its geometry and its clock stands still, because fSimulateFrame
    // makes the same test.
    if (!mVisible && !mKeepSimulating)
    {
        mList->fReleaseGeometry(*this);
        return;
    }
    if (mHaltAtEnd && mTime > mDuration)
    {
        return;
    }
    // The list and mBounds still hold the previous step's result, so they are submitted before
    // fBeginFrame starts a new frame.
    mList->fPostUpdate(dt, *this, mLocalSpace);
    mList->fSubmit(*this);
    if (mLocalSpace)
    {
        fSetObjectSpaceBox(mBounds);
    }
    else
    {
        fSetWorldSpaceBox(mBounds);
    }
    // The clock has not advanced yet, so the rate is sampled at the time the last step reached.
    // The count must be known before fBeginFrame, which receives it.
    fComputeToEmit(dt * mUpdateSpeed, fClamp01(mTime / mDuration));
    mList->fBeginFrame(*this, mToEmit, mMaterial.fGetRawPtr());
}

void tParticleSystem::fSimulateFrame(f32 dt)
{
    // Repeats the conditions of fPrepareFrame, so a frame that was not prepared does not emit a
    // stale mToEmit.
    if (mPaused || (mHaltAtEnd && mTime > mDuration) || (!mVisible && !mKeepSimulating))
    {
        return;
    }
    fSimulateStep(dt);
}

void tParticleSystem::fSimulateStep(f32 dt)
{
    Math::tMat3f toWorld = fGetMatrix();
    Math::tMat3f toLocal;
    if ((mGraphs.mSystemFlags & tParticleGraphSet::cKeepYUp) != 0)
    {
        // Replacing one axis makes the entity's cached inverse wrong for this matrix, so the
        // inverse is computed anew.
        toWorld.fSetYAxis(tVec3f(0.0f, 1.0f, 0.0f));
        toLocal = toWorld.fInverse();
    }
    else
    {
        toLocal = fWorldToObject();
    }
    mBounds.fInvalidate();
    fSimulate(dt, toWorld, toLocal);
}

void tParticleSystem::fSimulate(f32 dt, const Math::tMat3f& toWorld, const Math::tMat3f& toLocal)
{
    ++mSimulationSteps;
    // The system clock runs on plain dt, while particles, emission and ghosts use dt times
    // mUpdateSpeed; a faster system does not loop sooner.
    mTime += dt;
    const f32 step = dt * mUpdateSpeed;
    // At most one loop is counted per step. With duration 5, time 4.9 and dt 0.2, the clock
    // becomes 0.1 and mLoopsDone rises by one. Setting mEmitting here also arms the next burst.
    if (mTime > mDuration)
    {
        ++mLoopsDone;
        mEmitting = mLoopLimit < 0 || mLoopsDone < mLoopLimit;
        mTime -= mDuration;
        mEmitterRotation = Math::tQuatf(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const f32 t = fClamp01(mTime / mDuration);
    // The graph calls receive the system's random cursor, so adding or reordering them can change
    // the numbers drawn later and thus the replay of a seed.
    mEmitterRotation =
        fEmitterRotationOf(mGraphs.mEmission.fV3(tParticleGraphSet::cEmitterRotation, mRandom, t));
    if (mShape)
    {
        mShape->mScale = mGraphs.mEmission.fV3(tParticleGraphSet::cEmitterScale, mRandom, t);
        mShape->mPosition = mGraphs.mEmission.fV3(tParticleGraphSet::cTranslation, mRandom, t);
        mShape->mRotation = mEmitterRotation;
    }
    mPreviousPosition = mCurrentPosition;
    mCurrentPosition =
        mGraphs.mEmission.fV3(tParticleGraphSet::cTranslation, mRandom, t) + toWorld.fTranslation();
    // With nothing alive there is no trail to continue, so the move since the last step is treated
    // as zero.
    if (mList->fTotalCount() == 0)
    {
        mPreviousPosition = mCurrentPosition;
    }
    tParticleFrameContext context;
    context.mDt = step;
    context.mSystemTime = t;
    context.mMoveGhosts = (mGraphs.mSystemFlags & tParticleGraphSet::cMoveGhosts) != 0;
    context.mLocalSpace = mLocalSpace;
    context.mEmitInVolume = (mGraphs.mSystemFlags & tParticleGraphSet::cEmitInVolume) != 0;
    context.mToWorld = toWorld;
    context.mToLocal = toLocal;
    if (!mLocalSpace)
    {
        // Points from the new position back to the old one: a move from x = 2 to x = 5 under an
        // identity matrix gives -3.
        context.mMoveDelta = toLocal.fXformVector(mPreviousPosition - mCurrentPosition);
    }
    context.mShape = mShape.fGetRawPtr();
    context.mGraphs = &mGraphs;
    context.mRandom = &mRandom;
    context.mAttractors = &mAttractors;
    context.mBounds = &mBounds;
    // Emission comes first so that newborns are sorted and updated in the same step, and sorting
    // comes before fUpdate so that it works on the sorted list.
    mList->fEmit(context, mToEmit);
    mList->fSort(mSortMode);
    mList->fUpdate(context);
    mGhostTimer += step;
    // At 60 per second ghosts are due once more than about 0.0167 has gathered. They are spawned
    // after fUpdate, so their first update falls in the next step. The list is given the whole
    // gathered time before the timer restarts at zero.
    if ((mGraphs.mSystemFlags & tParticleGraphSet::cGhostTrails) != 0 && mGhostTimer > 1.0f / mGhostFrequency)
    {
        mList->fSpawnGhosts(mGhostLifetime, mGhostFrequency, mGhostTimer);
        mGhostTimer = 0.0f;
    }
    // A step that leaves the box invalid gets a tiny one at the emitter's origin, so the entity
    // still receives a valid box.
    if (!mBounds.fIsValid())
    {
        mBounds = mLocalSpace ? fSmallBox(0.001f) : fSmallBox(0.001f).fTransform(toWorld);
    }
}

void tParticleSystem::fFastForward(f32 target, bool restart)
{
    // A target ahead of the clock is reached in one long step from the current state; an earlier
    // target or a forced restart replays from zero.
    if (mTime <= target && !restart)
    {
        const f32 elapsed = target - mTime;
        fSampleAttractors(fClamp01(mTime / mDuration));
        mList->fKillExpiring(elapsed);
        fPrepareFrame(elapsed);
        fSimulateStep(elapsed);
    }
    else
    {
        mList->fClear();
        mTime = 0.0f;
        mCarry = 0.0f;
        mLoopsDone = 0;
        mHasEmitted = false;
        mEmitterRotation = Math::tQuatf(0.0f, 0.0f, 0.0f, 1.0f);
        fSetObjectSpaceBox(fSmallBox(0.25f));
        // A replay draws the same numbers as the first play.
        mRandom.fSeed(mSeed);
        mEmitting = true;
        mFinishing = false;
        if (target > 0.0f)
        {
            // The loop tests after stepping and continues on equality, so it runs 29 or 30 steps
            // depending on rounding. A target of 2.9 is played in steps of about 0.1.
            const f32 step = target / 29.0f;
            f32 played = 0.0f;
            // An infinite target would never be reached; 64 steps are more than any finite one takes.
            u32 steps = 0;
            do
            {
                fSampleAttractors(mTime / mDuration);
                mList->fKillShorterThan(target - played);
                // Each step needs its own preparation, which sets the count that fSimulateStep
                // emits.
                fPrepareFrame(step);
                fSimulateStep(step);
                played += step;
            } while (target >= played && ++steps < 64);
        }
        else
        {
            // A step of zero length still lets a burst appear at time zero, while a continuous
            // rate adds nothing.
            fPrepareFrame(0.0f);
            fSimulateStep(0.0f);
        }
    }
    // The steps can overshoot the target and wrap the clock, so the exact time is set at the end.
    mTime = target;
    if (mLocalSpace)
    {
        fSetObjectSpaceBox(fSmallBox(0.25f));
    }
    else
    {
        fSetWorldSpaceBox(fSmallBox(0.25f));
    }
    // Hands over the last step's quads at once, without waiting for the next fPrepareFrame.
    mList->fSubmit(*this);
}
} // namespace Ekr::Effects
