/*
 * Keeps a particle system's live particles and their ghosts, and turns them into textured quads
 * each frame. fBeginFrame comes first: it sets the limit that fEmit fills up to and allocates the
 * geometry that fUpdate writes into. fUpdate ages, draws, moves and removes particles, then copies
 * the quads out. mLocked tells whether the frame has geometry; without it particles still live,
 * move and grow the bounds but write no quads.
 */
#include "engine/fx/tParticleList.hpp"

#include "engine/fx/tEmitterShape.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Effects
{
using Math::tVec3f;

namespace
{
void fGrowBox(Math::tAabbf* bounds, const tVec3f& point, f32 r) noexcept
{
    if (bounds != nullptr)
    {
        bounds->fGrow(point - tVec3f(r, r, r));
        bounds->fGrow(point + tVec3f(r, r, r));
    }
}

// Truncates instead of rounding, so 0.5 gives 127. Values of 1 and above give 255; negative values
// and NaN fail both comparisons and give 0.
u32 fChannelByte(f32 value) noexcept
{
    const f32 scaled = value * 255.0f;
    return scaled >= 255.0f ? 255u : (scaled > 0.0f ? static_cast<u32>(scaled) : 0u);
}
} // namespace

void tParticleList::fAttract(const tParticleFrameContext& context, tParticle& particle)
{
    if (context.mAttractors == nullptr)
    {
        return;
    }
    // The attractors act in list order, each on the position and velocity the one before it left.
    for (const tRefCounterPtr<tParticleAttractor>& attractor : *context.mAttractors)
    {
        attractor->fApplyToParticle(context.mDt, particle, context.mLocalSpace, context.mToWorld,
                                    context.mToLocal);
    }
}

tQuadParticleList::~tQuadParticleList()
{
    mGeometry.fReleaseRanges();
}

// The first component goes into the lowest byte and the fourth into the highest: (1, 0, 0, 1)
// becomes 0xFF0000FF.
u32 tQuadParticleList::fColourWord(const Math::tVec4f& colour) noexcept
{
    return fChannelByte(colour.x) | (fChannelByte(colour.y) << 8) | (fChannelByte(colour.z) << 16) |
           (fChannelByte(colour.w) << 24);
}

void tQuadParticleList::fInitGeometry(Gfx::tGeometryBufferVRamAllocator* vertices,
                                      Gfx::tIndexBufferVRamAllocator* indices, const Gfx::tRenderState* state)
{
    mVertexCount = 0;
    mIndexCount = 0;
    // Nothing is written until the next fBeginFrame allocates again.
    mLocked = false;
    // Vertices of another size would be copied past their range.
    if (vertices != nullptr && vertices->fStride() != sizeof(tVertex))
    {
        vertices = nullptr;
    }
    mGeometry.fResetDeviceObjects(vertices, indices);
    // A null state leaves the one set earlier in place.
    if (state != nullptr)
    {
        mRenderState = state;
        mGeometry.fSetRenderStateOverride(state);
    }
}

void tQuadParticleList::fBeginFrame(Gfx::tRenderableEntity& owner, u32 toEmit, Gfx::tMaterial* material)
{
    mVertexCount = 0;
    mIndexCount = 0;
    mVertices.fSetCount(0);
    mIndices.fSetCount(0);
    // The inner minimum keeps the sum from overflowing when toEmit is huge. fEmit stops at this
    // limit, so the limit has to be set before it runs.
    fSetMainLimit(std::min(mMain.fCount() + std::min(toEmit, cMaxParticles), cMaxParticles));
    mMain.fReserve(mMainLimit);
    const u32 n = std::min(mGhosts.fCount() + mMain.fCount() + toEmit, cMaxQuads);
    // A quad takes 4 vertices, 6 indices and 2 triangles, so 10 quads ask for 40, 60 and 20.
    // Without a material or without particles no allocation is tried.
    mLocked = material != nullptr && n != 0 && mGeometry.fAllocateGeometry(material, 4 * n, 6 * n, 2 * n);
    mAllocatedQuads = mLocked ? n : 0;
    if (mLocked)
    {
        mVertices.fReserve(4 * n);
        mIndices.fReserve(6 * n);
    }
    // Without geometry the owner loses its batch, so it does not keep the one from an earlier
    // frame.
    owner.fSetRenderBatch(mLocked ? mGeometry.fBatch() : nullptr);
}

void tQuadParticleList::fSetMaterial(Gfx::tRenderableEntity& owner, Gfx::tMaterial* material)
{
    if (material == nullptr)
    {
        owner.fSetRenderBatch(nullptr);
        return;
    }
    mGeometry.fRefreshBatch(material);
    owner.fSetRenderBatch(mGeometry.fBatch());
}

// Without geometry there is nothing to do, as fBeginFrame has already given the owner a null
// batch.
void tQuadParticleList::fSubmit(Gfx::tRenderableEntity& owner)
{
    if (mLocked)
    {
        owner.fSetRenderBatch(mGeometry.fBatch());
    }
}

void tQuadParticleList::fClear()
{
    mMain.fSetCount(0);
    mGhosts.fSetCount(0);
}

void tQuadParticleList::fReleaseGeometry(Gfx::tRenderableEntity& owner)
{
    // With the flag and the quad count cleared, a later fUpdate writes nothing into the released
    // ranges.
    mLocked = false;
    mAllocatedQuads = 0;
    mGeometry.fReleaseRanges();
    owner.fSetRenderBatch(nullptr);
}

// Removes main particles that would pass their lifetime within the given time: age 0.75 and
// lifetime 1 go for a time of 0.5. Ghosts are left to run out.
void tQuadParticleList::fKillExpiring(f32 time)
{
    fKillMatching(
        mMain, [time](const tParticle& p) { return p.mAge + time > p.mLifetime; },
        &fRemoveSwapping<tParticle>);
}

// Compares the whole lifetime, not what remains of it, so the age plays no part.
void tQuadParticleList::fKillShorterThan(f32 time)
{
    fKillMatching(
        mMain, [time](const tParticle& p) { return p.mLifetime < time; }, &fRemoveSwapping<tParticle>);
}

// Mode 2 puts the oldest first, 3 the youngest first and 4 the highest fourth colour component
// first; other modes keep the order. Ghosts are not sorted.
void tQuadParticleList::fSort(u32 mode)
{
    // Stable, so that equal keys keep their order and a replay draws alike.
    switch (mode)
    {
        case 2:
            std::stable_sort(mMain.begin(), mMain.end(),
                             [](const tParticle& a, const tParticle& b) { return a.mAge > b.mAge; });
            break;
        case 3:
            std::stable_sort(mMain.begin(), mMain.end(),
                             [](const tParticle& a, const tParticle& b) { return a.mAge < b.mAge; });
            break;
        case 4:
            std::stable_sort(mMain.begin(), mMain.end(),
                             [](const tParticle& a, const tParticle& b)
                             { return a.mColour.w > b.mColour.w; });
            break;
        default:
            break;
    }
}

void tQuadParticleList::fEmit(const tParticleFrameContext& context, u32 count)
{
    if (context.mShape == nullptr || context.mGraphs == nullptr || context.mRandom == nullptr)
    {
        return;
    }
    tRandomTable& random = *context.mRandom;
    const tParticleGraphSet& graphs = *context.mGraphs;
    const f32 t = context.mSystemTime;
    // Stored sizes are in tenths of the system's axis length: a size of 5 under a unit axis
    // becomes 0.5.
    const f32 xScale = 0.1f * context.mToWorld.fXAxis().fLength();
    const f32 yScale = 0.1f * context.mToWorld.fYAxis().fLength();
    for (u32 i = 0; i < count && mMain.fCount() < mMainLimit; ++i)
    {
        tParticle particle;
        const f32 lifetime = graphs.mEmission.fF32(tParticleGraphSet::cParticleLifetime, random, t);
        // Not below 0.001 s; a NaN from a hostile graph counts as below.
        particle.mLifetime = lifetime > 0.001f ? lifetime : 0.001f;
        // A random part of the step, used below to move the particle along its velocity, so that
        // particles emitted together do not all start at the same distance from the shape.
        const f32 spawnOffset = random.fNextUnit() * context.mDt;
        particle.fSetAngle(graphs.mEmission.fF32(tParticleGraphSet::cSpawnSpin, random, t));
        particle.fSetUnitValue(graphs.mPerParticle.fF32(tParticleGraphSet::cEmitterCutout, random, 0.0f));
        const f32 energy = graphs.mEmission.fF32(tParticleGraphSet::cSpawnEnergy, random, t);
        const Math::tVec2f size = graphs.mEmission.fV2(tParticleGraphSet::cSpawnSize, random, t);
        particle.mSize = Math::tVec2f(size.x * xScale, size.y * yScale);
        particle.mColour = graphs.mPerParticle.fV4(tParticleGraphSet::cParticleColor, random, 0.0f);
        particle.mAge = 0.0f;
        tVec3f direction;
        tVec3f position;
        context.mShape->fEmit(direction, position, context.mEmitInVolume);
        tVec3f velocity = direction * energy;
        // Particles that do not simulate in local space are placed in the world once, here. The
        // random share of the move delta spreads them along the system's path; it is added before
        // the transform, so it counts in the system's own space.
        if (!context.mLocalSpace)
        {
            const f32 u = random.fNextUnit();
            position += context.mMoveDelta * u;
            position = context.mToWorld.fXformPoint(position);
            velocity = context.mToWorld.fXformVector(velocity);
        }
        const f32 startEnergy = graphs.mPerParticle.fF32(tParticleGraphSet::cParticleEnergy, random, 0.0f);
        // With an offset of 0.01, a speed of 4 and an energy of 1 the particle starts 0.04 further
        // on. The stored velocity stays unscaled, since fUpdateArray applies the energy graph
        // afresh each step.
        particle.mPosition = position + velocity * (spawnOffset * startEnergy);
        particle.mVelocity = velocity;
        fAttract(context, particle);
        mMain.fPushBack(particle);
    }
}

void tQuadParticleList::fWriteQuad(const tParticle& particle, const tParticleFrameContext& context, f32 t)
{
    tRandomTable& random = *context.mRandom;
    const tParticleGraphSet& graphs = *context.mGraphs;
    const Math::tVec2f scale = graphs.mPerParticle.fV2(tParticleGraphSet::cParticleSize, random, t);
    const f32 w = particle.mSize.x * scale.x;
    const f32 h = particle.mSize.y * scale.y;
    // A packed angle of 65535 is a full turn, which the spin graph scales: a spin of 0.5 makes it
    // half a turn.
    const f32 rotation = graphs.mPerParticle.fF32(tParticleGraphSet::cParticleSpin, random, t) *
                         static_cast<f32>(particle.mPackedAngle) / 65535.0f * tParticle::cTwoPi;
    const f32 cutout = static_cast<f32>(particle.mPackedUnitValue) / 65535.0f;
    const u32 colour = fColourWord(particle.mColour);
    tVec3f a = particle.mPosition;
    tVec3f b = particle.mPosition;
    // Both ends of the quad start at the particle. Aligning moves only the first end ahead,
    // further as t grows; stretching moves the ends apart by the velocity either way. Aligning
    // wins when both flags are set.
    if ((graphs.mSystemFlags & tParticleGraphSet::cVelocityAlign) != 0)
    {
        a = particle.mPosition + particle.mVelocity * ((w + h) * t);
    }
    else if ((graphs.mSystemFlags & tParticleGraphSet::cVelocityStretch) != 0)
    {
        a = particle.mPosition + particle.mVelocity;
        b = particle.mPosition - particle.mVelocity;
    }
    const f32 r = std::max(w, h);
    // The bounds grow before the test for geometry, so they cover particles that get no quad too.
    fGrowBox(context.mBounds, a, r);
    fGrowBox(context.mBounds, b, r);
    // Keeps the writes inside the allocation: with 10 quads the tenth ends at vertex 40 and fits,
    // an eleventh would end at 44 and is dropped.
    if (!mLocked || mVertexCount + 4 > 4 * mAllocatedQuads)
    {
        return;
    }
    const u16 v = static_cast<u16>(mVertexCount);
    mVertices.fPushBack({a.x, a.y, a.z, colour, -w, h, rotation, cutout});
    mVertices.fPushBack({a.x, a.y, a.z, colour, w, h, rotation, cutout});
    mVertices.fPushBack({b.x, b.y, b.z, colour, w, -h, rotation, cutout});
    mVertices.fPushBack({b.x, b.y, b.z, colour, -w, -h, rotation, cutout});
    // Two triangles share the diagonal from the first to the third corner; the second quad gives
    // 4, 5, 6 and 6, 7, 4. Indices have 16 bits, so vertex numbers must stay below 65536.
    const u16 quad[6] = {
        v, static_cast<u16>(v + 1), static_cast<u16>(v + 2), static_cast<u16>(v + 2), static_cast<u16>(v + 3),
        v};
    for (u16 index : quad)
    {
        mIndices.fPushBack(index);
    }
    mVertexCount += 4;
    mIndexCount += 6;
}

void tQuadParticleList::fUpdateArray(tGrowableArray<tParticle>& particles,
                                     const tParticleFrameContext& context, bool move)
{
    tRandomTable& random = *context.mRandom;
    const tParticleGraphSet& graphs = *context.mGraphs;
    mDead.fSetCount(0);
    for (u32 i = 0; i < particles.fCount(); ++i)
    {
        tParticle& particle = particles[i];
        bool expired = false;
        const f32 t = fAgeParticle(particle, context.mDt, expired);
        if (expired)
        {
            // Only noted here, since removing now would disturb the loop. The expired particle is
            // still drawn and updated in this step.
            mDead.fPushBack(i);
        }
        // Drawn before the colour, cutout and position are renewed, so a new particle first shows
        // the values fEmit gave it.
        fWriteQuad(particle, context, t);
        particle.mColour = graphs.mPerParticle.fV4(tParticleGraphSet::cParticleColor, random, t);
        particle.fSetUnitValue(graphs.mPerParticle.fF32(tParticleGraphSet::cEmitterCutout, random, t));
        if (move)
        {
            const f32 energy = graphs.mPerParticle.fF32(tParticleGraphSet::cParticleEnergy, random, t);
            particle.mPosition += particle.mVelocity * (energy * context.mDt);
            fAttract(context, particle);
        }
    }
    // Goes from the highest index down, so that a removal leaves the smaller indices still to be
    // handled valid.
    for (u32 d = mDead.fCount(); d-- > 0;)
    {
        fRemoveSwapping(particles, mDead[d]);
    }
}

void tQuadParticleList::fUpdate(const tParticleFrameContext& context)
{
    if (context.mGraphs == nullptr || context.mRandom == nullptr)
    {
        return;
    }
    // The main particles write first, so the ghosts are the ones to go without when quads run
    // short.
    fUpdateArray(mMain, context, true);
    fUpdateArray(mGhosts, context, context.mMoveGhosts);
    if (!mLocked)
    {
        return;
    }
    // The quads allocated for particles that were not written draw nothing.
    mIndices.fSetCount(6 * mAllocatedQuads, 0);
    // Only the written vertices are copied, but the full set of indices is: the filled-up ones all
    // name vertex 0 and form triangles without area.
    mGeometry.fCopyVertices(mVertices.fBegin(), mVertices.fCount());
    mGeometry.fCopyIndices(mIndices.fBegin(), mIndices.fCount());
}

void tQuadParticleList::fSpawnGhosts(f32 lifetimeFactor, f32 frequency, f32 elapsed)
{
    // Held in 64 bits because the product below can pass 32: with k at 65536 it does so from 4096
    // particles on.
    const u64 main = mMain.fCount();
    // The frequency comes from the effect's file: the count is held to 2^16 before it is made a
    // whole number.
    const auto ghosts = [&frequency](f32 time) {
        return time * frequency > 0.0f ? static_cast<u32>(std::min(std::floor(time * frequency), 65536.0f))
                                       : 0u;
    };
    u32 k = ghosts(elapsed);
    // Shortens the time by 0.1 until the ghosts fit the limit. At a frequency of 30, a time of
    // 0.25 gives 7 ghosts a particle and 0.15 gives 4. The shortened time also shortens the trail
    // below.
    while (k != 0 && main * k * 16 > cGhostVertexLimit)
    {
        elapsed -= 0.1f;
        k = ghosts(elapsed);
    }
    for (u32 i = 0; i < mMain.fCount(); ++i)
    {
        const tParticle& p = mMain[i];
        for (u32 j = 0; j < k && mGhosts.fCount() < cMaxQuads; ++j)
        {
            // With k = 4 the fractions are 0, 0.25, 0.5 and 0.75: the first ghost lies on the
            // particle and the others trail behind it along its velocity.
            const f32 f = static_cast<f32>(j) / static_cast<f32>(k);
            tParticle ghost(p);
            const f32 lifetime = p.mLifetime * lifetimeFactor;
            ghost.mLifetime = lifetime > 0.001f ? lifetime : 0.001f;
            ghost.mAge = p.mAge * 0.5f;
            ghost.mPosition = p.mPosition - p.mVelocity * (elapsed * f);
            // At rest, a ghost keeps its place even when its array is moved, unless an attractor
            // acts on it, and the align and stretch flags do not lengthen its quad.
            ghost.mVelocity = tVec3f(0.0f, 0.0f, 0.0f);
            mGhosts.fPushBack(ghost);
        }
    }
}
} // namespace Ekr::Effects
