#pragma once

// The entity that plays one particle system of an effect. A tParticleSystemDef spawns it under
// its effect system, which drives it (loops, duration, local space, attractors, pause, emission
// percent, warm-up, finish). It owns a particle list that holds and draws the particles, an
// emitter shape that places newborn ones, its own cursor into the random table and the graphs
// of its definition. The main-thread move list prepares its frame (submits the batch, sets the
// box, decides how many particles to emit, reserves vertex room); the worker pre-render list
// simulates it (emits, sorts, moves, writes vertices, leaves ghosts), touching only what the
// system owns, so results do not depend on the worker count.

#include "engine/fx/tParticleList.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <atomic>

namespace Ekr
{
namespace lip
{
struct tParticleSystemDef;
}

namespace Effects
{
class tEmitterShape;

class tParticleSystem : public Gfx::tRenderableEntity
{
public:
    static const tLogicClassToken cClassToken;

    // A quad list and a point emitter.
    tParticleSystem();
    // A mesh list when the definition's mesh resource is given loaded (its data there, no load
    // pending), else a quad list drawn with the definition's material, whose files come from
    // the depot (none without one).
    explicit tParticleSystem(const lip::tParticleSystemDef& def, const tResource* mesh = nullptr,
                             tResourceDepot* depot = nullptr);
    ~tParticleSystem() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Joins its two run lists unless it or its scene graph is paused, then the renderable's spawn.
    void fOnSpawn() override;
    void fOnPause(u32 pauseMask) override;
    void fMoveST(f32 dt) override { fPrepareFrame(dt); }
    void fPreRenderMT(f32 dt) override { fSimulateFrame(dt); }
    // Always the renderable set that entities marked for the alternate set use.
    s32 fSpatialSetIndex() const override;

    void fPrepareFrame(f32 dt);
    void fSimulateFrame(f32 dt);

    // The effect system's operations.
    void fSetTime(f32 seconds) noexcept { mTime = seconds > mDuration ? 0.0f : seconds; }
    void fFastForward(f32 target, bool restart);
    void fFinishUp(bool finishing);
    bool fIsFinished() const;
    void fSetLocalSpace(bool localSpace) noexcept;
    void fSetAttractors(const tAttractorList& attractors);
    bool fIgnoresAttractor(u32 id) const noexcept;
    void fIgnoreAttractor(u32 id);
    // Every entry of the id leaves the ignore list.
    void fStopIgnoringAttractor(u32 id);
    void fReset() noexcept;
    void fSetPaused(bool paused);
    void fUpdateVisible(bool inView) noexcept;
    // A kind past 5 keeps the shape; the new shape takes the scale graph at the current time.
    void fSetEmitterType(u32 kind);
    // The material drawn with in place of the definition's (null for none).
    void fSetMaterial(Gfx::tMaterial* material);
    Gfx::tMaterial* fMaterial() const noexcept { return mMaterial.fGetRawPtr(); }
    const Gfx::tRenderState& fRenderState() const noexcept { return mRenderState; }

    const tStringPtr& fName() const noexcept { return mName; }
    tParticleList& fList() const noexcept { return *mList; }
    tEmitterShape* fShape() const noexcept { return mShape.fGetRawPtr(); }
    tRandomTable& fRandom() noexcept { return mRandom; }
    u32 fSeed() const noexcept { return mSeed; }
    f32 fTime() const noexcept { return mTime; }
    u32 fToEmit() const noexcept { return mToEmit; }
    bool fEmitting() const noexcept { return mEmitting; }
    bool fVisible() const noexcept { return mVisible; }
    bool fLocalSpace() const noexcept { return mLocalSpace; }
    s32 fLoopsDone() const noexcept { return mLoopsDone; }
    const Math::tAabbf& fBounds() const noexcept { return mBounds; }
    const tParticleGraphSet& fGraphs() const noexcept { return mGraphs; }
    tParticleGraphSet& fGraphs() noexcept { return mGraphs; }
    const tAttractorList& fAttractors() const noexcept { return mAttractors; }
    const Math::tQuatf& fEmitterRotation() const noexcept { return mEmitterRotation; }
    // Simulation steps run since construction (the warm-up counts its own).
    u32 fSimulationSteps() const noexcept { return mSimulationSteps; }

    // The effect system writes these directly.
    f32 mDuration = 5.0f;
    s32 mLoopLimit = -1;
    f32 mEmissionPercent = 1.0f;
    f32 mLodFactor = 1.0f;
    f32 mUpdateSpeed = 1.0f;
    f32 mGhostFrequency = 60.0f;
    f32 mGhostLifetime = 0.5f;
    u8 mSortMode = 0;
    // Handed unchanged from the effect's start-up flags.
    bool mSystemSwitch = false;

    // The live particle systems of the process.
    static s32 fLiveCount() noexcept;
    // The game's frustum test of a system's world box, asked while "Perf_FrustumTestParticles"
    // is on (null: visibility is left as it is).
    using tVisibilityCallback = bool (*)(tParticleSystem& system);
    static void fSetVisibilityCallback(tVisibilityCallback callback) noexcept;

private:
    void fCommonSetup();
    void fComputeToEmit(f32 dt, f32 t);
    // One simulation step: the clock, the shape, the context, emit, sort, update, ghosts, box.
    void fSimulate(f32 dt, const Math::tMat3f& toWorld, const Math::tMat3f& toLocal);
    void fSimulateStep(f32 dt);
    void fSampleAttractors(f32 t);
    void fJoinRunLists(bool join);
    // The ignore list, copied from the definition's at the first change.
    void fOwnIgnoreList();

    tStringPtr mName;
    tRefCounterPtr<Gfx::tMaterial> mMaterial;
    tRefCounterPtr<tParticleList> mList;
    tRefCounterPtr<tEmitterShape> mShape;
    tParticleGraphSet mGraphs;
    tAttractorList mAttractors;
    tGrowableArray<u32> mIgnoreIds;
    bool mIgnoreBuilt = false;
    tRandomTable mRandom;
    u32 mSeed = 0;
    u32 mToEmit = 0;
    bool mEmitting = true;
    bool mFinishing = false;
    bool mLocalSpace = false;
    bool mHasEmitted = false;
    f32 mTime = 0.0f;
    f32 mCarry = 0.0f;
    s32 mLoopsDone = 0;
    bool mHaltAtEnd = false;
    bool mPaused = false;
    bool mVisible = true;
    bool mKeepSimulating = false;
    f32 mGhostTimer = 0.0f;
    Gfx::tRenderState mRenderState;
    Math::tAabbf mBounds{Math::tVec3f(-0.001f, -0.001f, -0.001f), Math::tVec3f(0.001f, 0.001f, 0.001f)};
    Math::tVec3f mPreviousPosition{0.0f, 0.0f, 0.0f};
    Math::tVec3f mCurrentPosition{0.0f, 0.0f, 0.0f};
    Math::tQuatf mEmitterRotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool mInRunLists = false;
    u32 mSimulationSteps = 0;
};
} // namespace Effects
} // namespace Ekr
