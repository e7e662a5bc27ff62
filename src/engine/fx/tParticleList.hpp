#pragma once

// The live particles of one particle system and how they are drawn. The list makes particles
// (emission), ages, moves, colours, sorts and kills them every step, leaves ghost particles
// behind moving ones, and turns them into what the renderer draws. The base does nothing;
// tQuadParticleList draws every particle as a camera-facing quad written into one dynamic vertex
// and index range.
//
// Everything a step needs comes in a tParticleFrameContext the system fills; the list never
// reads the system's definition. Every random number comes from the system's own cursor into
// the random table, so a system's particles do not depend on which worker runs it.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/fx/tGraphList.hpp"
#include "engine/fx/tParticle.hpp"
#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr::Gfx
{
class tRenderableEntity;
class tMaterial;
struct tRenderState;
} // namespace Ekr::Gfx

namespace Ekr::Effects
{
class tEmitterShape;
class tParticleAttractor;

// The graphs and switches of one particle system, read where its definition lies.
struct tParticleGraphSet
{
    enum : u32
    {
        cBurstMode = 0x1,
        cVelocityAlign = 0x2,
        cVelocityStretch = 0x4,
        cGhostTrails = 0x8,
        cKeepYUp = 0x10,
        cMoveGhosts = 0x20,
        cEmitInVolume = 0x40,
    };
    // Emission graphs, sampled at the system's time.
    enum : u32
    {
        cSpawnRate,
        cSpawnSpin,
        cSpawnEnergy,
        cSpawnSize,
        cTranslation,
        cEmitterRotation,
        cEmitterScale,
        cParticleLifetime
    };
    // Per-particle graphs, sampled at the particle's age over its lifetime.
    enum : u32
    {
        cParticleSize,
        cParticleSpin,
        cParticleEnergy,
        cParticleColor,
        cEmitterCutout
    };

    tGraphList mEmission;
    tGraphList mPerParticle;
    tGraphList mMesh;
    tGrowableArray<u32> mAttractorIgnoreIds;
    u32 mSystemFlags = 0;
};

using tAttractorList = tGrowableArray<tRefCounterPtr<tParticleAttractor>>;

struct tParticleFrameContext
{
    f32 mDt = 0.0f;
    // The system's time over its duration, 0 .. 1.
    f32 mSystemTime = 0.0f;
    bool mMoveGhosts = false;
    bool mLocalSpace = false;
    bool mEmitInVolume = false;
    Math::tMat3f mToWorld = Math::tMat3f::cIdentity;
    Math::tMat3f mToLocal = Math::tMat3f::cIdentity;
    // How far the emitter moved since the last step, in emitter space (zero in local space).
    Math::tVec3f mMoveDelta{0.0f, 0.0f, 0.0f};
    tEmitterShape* mShape = nullptr;
    const tParticleGraphSet* mGraphs = nullptr;
    tRandomTable* mRandom = nullptr;
    const tAttractorList* mAttractors = nullptr;
    Math::tAabbf* mBounds = nullptr;
};

class tParticleList : public tThreadSafeRefCounter
{
public:
    // One list never holds more main particles than 16-bit indices can draw as quads.
    static constexpr u32 cMaxParticles = 16384;

    ~tParticleList() override = default;

    virtual u32 fParticleCount() const { return 0; }
    virtual u32 fGhostCount() const { return 0; }
    virtual u32 fTotalCount() const { return 0; }
    virtual void fInitGeometry(Gfx::tGeometryBufferVRamAllocator*, Gfx::tIndexBufferVRamAllocator*,
                               const Gfx::tRenderState*)
    {
    }
    virtual void fBeginFrame(Gfx::tRenderableEntity&, u32, Gfx::tMaterial*) {}
    virtual void fSetMaterial(Gfx::tRenderableEntity&, Gfx::tMaterial*) {}
    virtual void fSubmit(Gfx::tRenderableEntity&) {}
    virtual void fClear() {}
    virtual void fReleaseGeometry(Gfx::tRenderableEntity&) {}
    virtual void fKillExpiring(f32) {}
    virtual void fKillShorterThan(f32) {}
    virtual void fSort(u32) {}
    virtual void fEmit(const tParticleFrameContext&, u32) {}
    virtual void fUpdate(const tParticleFrameContext&) {}
    virtual void fSpawnGhosts(f32, f32, f32) {}
    virtual void fPostUpdate(f32, Gfx::tRenderableEntity&, bool) {}

protected:
    // The particle's age over its lifetime before this step (1 at most), then one step older;
    // `expired` when that age was past the lifetime (the particle is drawn once more at 1).
    static f32 fAgeParticle(tParticle& particle, f32 dt, bool& expired) noexcept
    {
        const f32 t = particle.mAge / particle.mLifetime;
        particle.mAge += dt;
        expired = t > 1.0f;
        return expired ? 1.0f : t;
    }
    // Every attractor of the context acts on the particle, in list order.
    static void fAttract(const tParticleFrameContext& context, tParticle& particle);
    // The removed particle's place takes the last one.
    template <typename tRecord>
    static void fRemoveSwapping(tGrowableArray<tRecord>& particles, u32 index)
    {
        const u32 last = particles.fCount() - 1;
        if (index != last)
        {
            particles[index] = particles[last];
        }
        particles.fSetCount(last);
    }
    // Walks the main particles from the last to the first and removes each that matches.
    template <typename tRecord, typename tMatch, typename tRemove>
    static void fKillMatching(tGrowableArray<tRecord>& particles, tMatch&& match, tRemove&& remove)
    {
        for (u32 i = particles.fCount(); i-- > 0;)
        {
            if (match(particles[i]))
            {
                remove(particles, i);
            }
        }
    }
};

class tQuadParticleList final : public tParticleList
{
public:
    // The particle vertex: position, colour bytes r g b a, the corner's signed half-extent, the
    // rotation in radians and the cutout 0 .. 1.
    struct tVertex
    {
        f32 mX, mY, mZ;
        u32 mColour;
        f32 mCornerX, mCornerY;
        f32 mRotation;
        f32 mCutout;
    };
    static_assert(sizeof(tVertex) == 32);
    // Quads per list that 16-bit indices reach.
    static constexpr u32 cMaxQuads = 16384;
    // Ghost spawning keeps main x ghosts-per-particle x 16 at most this.
    static constexpr u32 cGhostVertexLimit = 65519;

    ~tQuadParticleList() override;

    u32 fParticleCount() const override { return mMain.fCount(); }
    u32 fGhostCount() const override { return mGhosts.fCount(); }
    u32 fTotalCount() const override { return mMain.fCount() + mGhosts.fCount(); }
    void fInitGeometry(Gfx::tGeometryBufferVRamAllocator* vertices, Gfx::tIndexBufferVRamAllocator* indices,
                       const Gfx::tRenderState* state) override;
    void fBeginFrame(Gfx::tRenderableEntity& owner, u32 toEmit, Gfx::tMaterial* material) override;
    void fSetMaterial(Gfx::tRenderableEntity& owner, Gfx::tMaterial* material) override;
    void fSubmit(Gfx::tRenderableEntity& owner) override;
    void fClear() override;
    void fReleaseGeometry(Gfx::tRenderableEntity& owner) override;
    void fKillExpiring(f32 time) override;
    void fKillShorterThan(f32 time) override;
    void fSort(u32 mode) override;
    void fEmit(const tParticleFrameContext& context, u32 count) override;
    void fUpdate(const tParticleFrameContext& context) override;
    void fSpawnGhosts(f32 lifetimeFactor, f32 frequency, f32 elapsed) override;

    bool fLocked() const noexcept { return mLocked; }
    u32 fWrittenVertices() const noexcept { return mVertexCount; }
    u32 fWrittenIndices() const noexcept { return mIndexCount; }
    // What this frame wrote, in order.
    const tGrowableArray<tVertex>& fVertices() const noexcept { return mVertices; }
    const tGrowableArray<u16>& fIndices() const noexcept { return mIndices; }
    const Gfx::tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }
    tGrowableArray<tParticle>& fMain() noexcept { return mMain; }
    tGrowableArray<tParticle>& fGhosts() noexcept { return mGhosts; }
    // The main array takes no particle once it holds this many (set each frame).
    u32 fMainLimit() const noexcept { return mMainLimit; }
    void fSetMainLimit(u32 limit) noexcept { mMainLimit = limit < cMaxParticles ? limit : cMaxParticles; }

    // The colour word of a colour: each channel x 255, clamped to 0 .. 255 and truncated.
    static u32 fColourWord(const Math::tVec4f& colour) noexcept;

private:
    void fUpdateArray(tGrowableArray<tParticle>& particles, const tParticleFrameContext& context, bool move);
    void fWriteQuad(const tParticle& particle, const tParticleFrameContext& context, f32 t);

    tGrowableArray<tParticle> mMain;
    tGrowableArray<tParticle> mGhosts;
    tGrowableArray<u32> mDead;
    tGrowableArray<tVertex> mVertices;
    tGrowableArray<u16> mIndices;
    Gfx::tDynamicGeometry mGeometry;
    const Gfx::tRenderState* mRenderState = nullptr;
    u32 mMainLimit = 0;
    u32 mVertexCount = 0;
    u32 mIndexCount = 0;
    // Quads allocated this frame.
    u32 mAllocatedQuads = 0;
    bool mLocked = false;
};
} // namespace Ekr::Effects
