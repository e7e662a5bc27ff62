#pragma once

// A child of an effect system that emits whole meshes as particles: each particle is an entity
// holding the mesh's entities that flies, spins, scales and changes tint over its life, driven
// by the nine graphs of its definition ("Spawn Rate", "Spawn Size", "Spawn Velocity", "Emitter
// Scale", "Mesh Life", "Mesh Scale", "Mesh Velocity", "Mesh Spin", "Mesh Tint"). It runs on its
// own clock, which the effect system sets, pauses and fast-forwards. Its mesh loads in the
// background: nothing is emitted until it has. The move list emits, the
// worker effects list moves the particles (only its own), the think list places them and
// deletes the dead.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/fx/tEmitterShape.hpp"
#include "engine/fx/tGraphList.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
namespace lip
{
struct tMeshSystemDef;
struct tBinaryFxMeshSystemData;
} // namespace lip

namespace Effects
{
class tParticleAttractor;

// One mesh particle: the mesh's entities hang below it.
class tFxMeshParticle : public tEntity
{
public:
    static const tLogicClassToken cClassToken;
    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    f32 mAge = 0.0f;
    f32 mLifetime = 0.0f;
    Math::tVec3f mSpawnSize{1.0f, 1.0f, 1.0f};
    Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    // Taken as the parent-relative matrix in the think step.
    Math::tMat3f mTransform = Math::tMat3f::cIdentity;
};

class tFxMeshSystem : public tEntity
{
public:
    static const tLogicClassToken cClassToken;
    enum : u32
    {
        cSpawnRate,
        cSpawnSize,
        cSpawnVelocity,
        cEmitterScale,
        cMeshLife,
        cMeshScale,
        cMeshVelocity,
        cMeshSpin,
        cMeshTint
    };
    enum : u32
    {
        cBurstEmit = 0x1,
        cCollideWithGround = 0x2,
        cRandomOrientation = 0x4
    };
    // No emitter type above this.
    static constexpr u32 cLastEmitterType = tEmitterShape::cRing;
    // Particles made in one step at most, whatever the rate graph says.
    static constexpr u32 cMaxEmitPerStep = 1024;

    // Without data: no graphs, a sphere emitter.
    tFxMeshSystem();
    explicit tFxMeshSystem(const lip::tMeshSystemDef& def);

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Seeds its cursor, picks its emitter, joins its three run lists.
    void fOnSpawn() override;
    void fOnPause(u32 pauseMask) override;
    void fMoveST(f32 dt) override;
    void fEffectsMT(f32 dt) override { fEffectsStep(dt); }
    void fThinkST(f32) override { fPlace(); }

    void fSetAttractors(const tGrowableArray<tRefCounterPtr<tParticleAttractor>>& attractors);
    void fReset() noexcept;
    void fFastForward(f32 target);
    // A type past 4 keeps the shape.
    void fSetEmitterType(u32 type);
    // Keeps the path and the scene depot's resource of the mesh scene, and asks it to load on
    // this system's behalf without waiting: particles are made only once it has loaded. Spawn
    // sets the definition's mesh; an empty path or no depot holds nothing.
    void fSetMesh(const tFilePathPtr& path);
    const tResourcePtr& fMesh() const noexcept { return mMesh; }
    bool fIsEmpty() const noexcept { return mLive.fCount() == 0; }

    // The particles the coming emission makes (the carry advances even when none can be made).
    u32 fTakeEmitCount(f32 dt);
    void fEmit(f32 dt);
    void fEffectsStep(f32 dt);
    void fPlace();

    const tGrowableArray<tRefCounterPtr<tFxMeshParticle>>& fLive() const noexcept { return mLive; }
    tEmitterShape* fShape() const noexcept { return mShape.fGetRawPtr(); }
    const tStringPtr& fName() const noexcept { return mName; }
    const tFilePathPtr& fMeshPath() const noexcept { return mMeshPath; }
    u32 fSeed() const noexcept { return mSeed; }

    f32 mLifetime = 5.0f;
    f32 mTime = 0.0f;
    f32 mCarry = 0.0f;
    f32 mEmissionPercent = 1.0f;
    bool mPaused = false;
    bool mOneCycleOnly = false;
    u32 mSystemFlags = 0;

private:
    f32 fNormalisedTime() const noexcept;
    u32 fDataEmitterType() const noexcept;

    const lip::tBinaryFxMeshSystemData* mData = nullptr;
    tGraphList mGraphs;
    tStringPtr mName;
    tFilePathPtr mMeshPath;
    tResourcePtr mMesh;
    tRandomTable mRandom;
    u32 mSeed = 0;
    tRefCounterPtr<tEmitterShape> mShape;
    tGrowableArray<tRefCounterPtr<tFxMeshParticle>> mLive;
    tGrowableArray<tRefCounterPtr<tFxMeshParticle>> mDead;
    tGrowableArray<tRefCounterPtr<tParticleAttractor>> mAttractors;
};
} // namespace Effects
} // namespace Ekr
