/*
 * Keeps the particles of a mesh particle system and the entities that show them. In a frame
 * fBeginFrame sets the limit that fEmit fills up to, fUpdate ages and moves the records, and
 * fPostUpdate turns them into entity transforms and tints. Simulation does not spawn or delete
 * entities: a removed particle's entity waits in mReleased until fPostUpdate or fClear deletes it.
 * Ghosts are copies of main particles in a list of their own, with their own entities.
 */
#include "engine/fx/tMeshParticleList.hpp"

#include "engine/fx/tEmitterShape.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/fx/tParticleAttractor.hpp"
#include "engine/scene/render/tSceneLightingSettings.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Effects
{
using Math::tVec3f;

namespace
{
// Mesh particles' tints also take the scene's flat particle colour.
tDevVarBool gApplyParticleColor("Renderer_MeshParticles_ApplyParticleColor", false);

// Normalised, or the fallback when its length is within 1e-6 of 0.
tVec3f fUnitOr(const tVec3f& v, const tVec3f& fallback) noexcept
{
    // The test is false for a NaN length as well, so that also gives the fallback.
    const f32 length = v.fLength();
    return length > 0.000001f ? v / length : fallback;
}

} // namespace

// The entities hang below the list's owner and go with it.
tMeshParticleList::~tMeshParticleList() = default;

void tMeshParticleList::fBeginFrame(Gfx::tRenderableEntity&, u32 toEmit, Gfx::tMaterial*)
{
    // toEmit is capped before the addition, so a huge request cannot wrap the sum round to a small
    // limit. With 10 particles and 5 to emit, the limit is 15.
    fSetMainLimit(std::min(mMain.fCount() + std::min(toEmit, cMaxParticles), cMaxParticles));
    mMain.fReserve(mMainLimit);
}

// Deletes entities at once instead of queueing them as fRemove does. Those already queued belong
// to no particle any more, so they need the separate loop.
void tMeshParticleList::fClear()
{
    for (tGrowableArray<tMeshParticle>* particles : {&mMain, &mGhosts})
    {
        for (tMeshParticle& particle : *particles)
        {
            if (particle.mEntity)
            {
                particle.mEntity->fDelete();
            }
        }
        particles->fSetCount(0);
    }
    for (const tRefCounterPtr<tEntity>& entity : mReleased)
    {
        entity->fDelete();
    }
    mReleased.fSetCount(0);
}

void tMeshParticleList::fRemove(tGrowableArray<tMeshParticle>& particles, u32 index)
{
    // The entity must be queued before the record is removed, because the record's reference goes
    // with it and nothing else here would remember to delete the entity.
    if (particles[index].mEntity)
    {
        mReleased.fPushBack(particles[index].mEntity);
    }
    fRemoveSwapping(particles, index);
}

// Removes main particles that would pass their lifetime within the given time: at age 0.9 of 1.0,
// a time of 0.2 removes one. One that would just reach its lifetime stays, and ghosts are not
// looked at.
void tMeshParticleList::fKillExpiring(f32 time)
{
    fKillMatching(
        mMain, [time](const tMeshParticle& p) { return p.mAge + time > p.mLifetime; },
        [this](tGrowableArray<tMeshParticle>& particles, u32 index) { fRemove(particles, index); });
}

// Judges the whole lifetime, not what is left of it, so a particle's age makes no difference here.
void tMeshParticleList::fKillShorterThan(f32 time)
{
    fKillMatching(
        mMain, [time](const tMeshParticle& p) { return p.mLifetime < time; },
        [this](tGrowableArray<tMeshParticle>& particles, u32 index) { fRemove(particles, index); });
}

// Fills new records from the graphs and the emitter shape until count or mMainLimit is reached;
// the limit starts at 0, so nothing is emitted before fBeginFrame. The reads share one random
// table, so changing their order changes what each particle gets.
void tMeshParticleList::fEmit(const tParticleFrameContext& context, u32 count)
{
    if (context.mShape == nullptr || context.mGraphs == nullptr || context.mRandom == nullptr)
    {
        return;
    }
    tRandomTable& random = *context.mRandom;
    const tParticleGraphSet& graphs = *context.mGraphs;
    const f32 t = context.mSystemTime;
    // The lengths of the world axes are the system's scale along each axis; a length of 2 for x
    // doubles the x size of the particles.
    const tVec3f scale(context.mToWorld.fXAxis().fLength(), context.mToWorld.fYAxis().fLength(),
                       context.mToWorld.fZAxis().fLength());
    for (u32 i = 0; i < count && mMain.fCount() < mMainLimit; ++i)
    {
        tMeshParticle particle;
        const f32 lifetime = graphs.mEmission.fF32(tParticleGraphSet::cParticleLifetime, random, t);
        // Keeps the lifetime above zero, so that age over lifetime stays defined; a NaN from the
        // graph fails the comparison and becomes 0.001 too.
        particle.mLifetime = lifetime > 0.001f ? lifetime : 0.001f;
        // A random moment within the frame, in seconds. It moves the start along the velocity
        // below, so that particles emitted together do not sit in one shell.
        const f32 spawnOffset = random.fNextUnit() * context.mDt;
        particle.fSetAngle(graphs.mEmission.fF32(tParticleGraphSet::cSpawnSpin, random, t));
        particle.fSetUnitValue(graphs.mPerParticle.fF32(tParticleGraphSet::cEmitterCutout, random, 0.0f));
        const f32 energy = graphs.mEmission.fF32(tParticleGraphSet::cSpawnEnergy, random, t);
        const tVec3f size = graphs.mEmission.fV3(tParticleGraphSet::cSpawnSize, random, t);
        particle.mSize = Math::tVec2f(size.x * scale.x, size.y * scale.y);
        particle.mThird = size.z * scale.z;
        particle.mColour = graphs.mPerParticle.fV4(tParticleGraphSet::cParticleColor, random, 0.0f);
        tVec3f direction;
        tVec3f position;
        context.mShape->fEmit(direction, position, context.mEmitInVolume);
        tVec3f velocity = direction * energy;
        // An axis or drift graph giving the zero vector spins about +Y.
        tVec3f axis = fUnitOr(graphs.mMesh.fV3(0, random, t), tVec3f(0.0f, 1.0f, 0.0f));
        tVec3f drift = fUnitOr(graphs.mMesh.fV3(1, random, t), tVec3f(0.0f, 1.0f, 0.0f));
        tVec3f forward(0.0f, 0.0f, 1.0f);
        if (!context.mLocalSpace)
        {
            // Added before the transform, so the move is taken in the system's own space. A random
            // share of it spreads the particles along the path travelled instead of bunching them
            // at its end.
            position += context.mMoveDelta * random.fNextUnit();
            position = context.mToWorld.fXformPoint(position);
            velocity = context.mToWorld.fXformVector(velocity);
            // The transform may stretch directions, so these three are normalised again, keeping
            // the untransformed one if it collapses to zero. The velocity is not, so the system's
            // scale changes its speed.
            axis = fUnitOr(context.mToWorld.fXformVector(axis), axis);
            drift = fUnitOr(context.mToWorld.fXformVector(drift), drift);
            forward = fUnitOr(context.mToWorld.fXformVector(forward), forward);
        }
        const f32 startEnergy = graphs.mPerParticle.fF32(tParticleGraphSet::cParticleEnergy, random, 0.0f);
        // With a velocity of 10, an offset of 0.01 s and a start energy of 0.5, the particle
        // begins 0.05 ahead of its emission point.
        particle.mPosition = position + velocity * (spawnOffset * startEnergy);
        particle.mVelocity = velocity;
        particle.mAxis = axis;
        particle.mDrift = drift;
        particle.mForward = forward;
        fAttract(context, particle);
        mMain.fPushBack(particle);
    }
}

void tMeshParticleList::fUpdateArray(tGrowableArray<tMeshParticle>& particles,
                                     const tParticleFrameContext& context, bool move)
{
    tRandomTable& random = *context.mRandom;
    const tParticleGraphSet& graphs = *context.mGraphs;
    // mDead is scratch shared by both lists, so each pass has to start it empty.
    mDead.fSetCount(0);
    for (u32 i = 0; i < particles.fCount(); ++i)
    {
        tMeshParticle& particle = particles[i];
        bool expired = false;
        const f32 t = fAgeParticle(particle, context.mDt, expired);
        if (expired)
        {
            // Only noted here: removing during the loop would disturb the indices still to be
            // visited.
            mDead.fPushBack(i);
        }
        particle.mColour = graphs.mPerParticle.fV4(tParticleGraphSet::cParticleColor, random, t);
        // The spin graph multiplies the angle drawn at spawn. A packed 32768 is about 3.14
        // radians, and a graph value of 0.5 makes it 1.57; a particle packed as 0 gets no turn
        // whatever the graph says.
        particle.mAngle = static_cast<f32>(particle.mPackedAngle) / 65535.0f * tParticle::cTwoPi *
                          graphs.mPerParticle.fF32(tParticleGraphSet::cParticleSpin, random, t);
        const tVec3f extent(particle.mSize.x, particle.mSize.y, particle.mThird);
        // Worked out afresh from the spawn size each time, so the graph's factor does not build up
        // over frames.
        particle.mScale =
            extent.fComponentProduct(graphs.mPerParticle.fV3(tParticleGraphSet::cParticleSize, random, t));
        if ((graphs.mSystemFlags & tParticleGraphSet::cVelocityAlign) != 0)
        {
            particle.mForward = particle.mVelocity;
        }
        if (move)
        {
            const f32 energy = graphs.mPerParticle.fF32(tParticleGraphSet::cParticleEnergy, random, t);
            // The energy graph scales this step and leaves the stored velocity as it was.
            particle.mPosition += particle.mVelocity * (energy * context.mDt);
            fAttract(context, particle);
        }
        if (context.mBounds != nullptr)
        {
            context.mBounds->fGrow(particle.mPosition - extent);
            context.mBounds->fGrow(particle.mPosition + extent);
        }
    }
    // From the highest index down, since a removal moves the last particle into the gap. With 1
    // and 4 of five dead, taking 1 first would move 4 into its place and leave index 4 past the
    // end.
    for (u32 d = mDead.fCount(); d-- > 0;)
    {
        fRemove(particles, mDead[d]);
    }
}

void tMeshParticleList::fUpdate(const tParticleFrameContext& context)
{
    if (context.mGraphs == nullptr || context.mRandom == nullptr)
    {
        return;
    }
    fUpdateArray(mMain, context, true);
    // Ghosts are always aged and recoloured, but are moved and attracted only when the context
    // asks for it.
    fUpdateArray(mGhosts, context, context.mMoveGhosts);
}

// Leaves a trail of ghosts behind each main particle. An elapsed time of 0.125 at a frequency of
// 24 makes 3, set back by 0, 1/3 and 2/3 of the distance covered in that time.
void tMeshParticleList::fSpawnGhosts(f32 lifetimeFactor, f32 frequency, f32 elapsed)
{
    const f32 due = elapsed * frequency;
    // The cap comes before the cast, because converting a float too large for u32 is undefined.
    // Fractions are dropped, and a negative or NaN product gives no ghosts.
    const u32 k = due > 0.0f ? static_cast<u32>(std::min(std::floor(due), 1024.0f)) : 0;
    for (u32 i = 0; i < mMain.fCount(); ++i)
    {
        const tMeshParticle& p = mMain[i];
        // However many are due, no more ghosts than one list holds particles.
        for (u32 j = 0; j < k && mGhosts.fCount() < cMaxParticles; ++j)
        {
            tMeshParticle ghost(p);
            // The copy shares the original's entity; letting go of it makes fPlace spawn one for
            // the ghost, instead of two records moving the same entity.
            ghost.mEntity.fRelease();
            const f32 lifetime = p.mLifetime * lifetimeFactor;
            ghost.mLifetime = lifetime > 0.001f ? lifetime : 0.001f;
            // Half the age goes with a lifetime factor of 0.5: an original at 0.4 of 2.0 gives a
            // ghost at 0.2 of 1.0, the same point on the graphs.
            ghost.mAge = p.mAge * 0.5f;
            ghost.mPosition =
                p.mPosition - p.mVelocity * (elapsed * (static_cast<f32>(j) / static_cast<f32>(k)));
            ghost.mVelocity = tVec3f(0.0f, 0.0f, 0.0f);
            mGhosts.fPushBack(ghost);
        }
    }
}

void tMeshParticleList::fPlace(tMeshParticle& particle, f32 dt, Gfx::tRenderableEntity& owner,
                               bool localSpace)
{
    if (!particle.mEntity)
    {
        tEntity* entity = owner.fSpawnChild(mMesh);
        if (entity == nullptr)
        {
            return;
        }
        particle.mEntity = entity;
        entity->fSetLockedToParent(localSpace);
        Gfx::tRenderableEntity::fSetFlagsRecursive(*entity, Gfx::tRenderableEntity::cFlagAlternateSet, true);
    }
    Math::tQuatf turn;
    turn.fFromAxisAngle(particle.mAxis, particle.mAngle);
    // Forward is turned about the axis, then two cross products build a basis square to the axis:
    // with axis +Y and turned +Z, side is +X and front is +Z. If turned is zero or lies along the
    // axis, side falls back to +X.
    const tVec3f turned = turn.fRotate(particle.mForward);
    const tVec3f side = fUnitOr(particle.mAxis.fCross(turned), tVec3f(1.0f, 0.0f, 0.0f));
    const tVec3f front = fUnitOr(side.fCross(particle.mAxis), tVec3f(0.0f, 0.0f, 1.0f));
    // Kept as the start for the next placement, which turns on from here, unless velocity
    // alignment has set forward anew in between.
    particle.mForward = front;
    Math::tMat3f matrix = Math::tMat3f::cIdentity;
    matrix.fSetXAxis(side * particle.mScale.x);
    matrix.fSetYAxis(particle.mAxis * particle.mScale.y);
    matrix.fSetZAxis(front * particle.mScale.z);
    matrix.fSetTranslation(particle.mPosition);
    if (localSpace)
    {
        particle.mEntity->fSetParentRelativeXForm(matrix);
    }
    else
    {
        particle.mEntity->fMoveToXForm(matrix);
    }
    // Done after the matrix is built, so the changed axis shows from the next placement on. The
    // drift passes through the matrix and so turns and scales with the particle.
    particle.mAxis =
        fUnitOr(particle.mAxis + matrix.fXformVector(particle.mDrift) * dt, tVec3f(0.0f, 1.0f, 0.0f));
    Gfx::tRenderableEntity::fSetTintRecursive(*particle.mEntity, fTintOf(particle.mColour));
}

Math::tVec4f tMeshParticleList::fTintOf(const Math::tVec4f& colour) noexcept
{
    // Read at each call, so switching the variable takes effect at the next placement. The product
    // covers alpha as well: 0.5 with a flat 0.5 gives 0.25.
    if (!gApplyParticleColor)
    {
        return colour;
    }
    const Math::tVec4f& flat = Gfx::tSceneLightingSettings::fInstance().mFlatParticleColor;
    return Math::tVec4f(colour.x * flat.x, colour.y * flat.y, colour.z * flat.z, colour.w * flat.w);
}

void tMeshParticleList::fPostUpdate(f32 dt, Gfx::tRenderableEntity& owner, bool localSpace)
{
    for (tGrowableArray<tMeshParticle>* particles : {&mMain, &mGhosts})
    {
        for (tMeshParticle& particle : *particles)
        {
            fPlace(particle, dt, owner, localSpace);
        }
    }
    for (const tRefCounterPtr<tEntity>& entity : mReleased)
    {
        entity->fDelete();
    }
    mReleased.fSetCount(0);
}
} // namespace Ekr::Effects
