/*
 * Copies an attractor's stored settings into a live entity and turns them into forces on single
 * particles. fSample writes the graph values for a time into members, and the const force methods
 * read those members, so it has to run before them for a frame's values to count. Particle systems
 * and mesh systems enter by different methods, which share fRadialForce for attract and repel and
 * fForceAxis for the direction of a constant force.
 */
#include "engine/fx/tParticleAttractor.hpp"

#include "engine/fx/EffectRandom.hpp"
#include "engine/fx/tParticle.hpp"
#include "engine/fx/tParticleAttractorDef.hpp"

namespace Ekr::Effects
{
using Math::tVec3f;

const tLogicClassToken tParticleAttractor::cClassToken{"Effects::tParticleAttractor"};

tParticleAttractor::tParticleAttractor() noexcept : mRandom(fDrawSeed()) {}

// Delegates to the default constructor first, so the random cursor is seeded before the
// definition's values replace the defaults.
tParticleAttractor::tParticleAttractor(const lip::tParticleAttractorDef& def) noexcept : tParticleAttractor()
{
    const lip::tBinaryAttractorData& data = def.mBinaryData;
    mType = data.mType;
    mMustBeInRadius = data.mParticleMustBeInRadius != 0;
    mAffectDirection = data.mAffectParticlesDirection != 0;
    mId = data.mId;
    mFlags = data.mFlags;
    mGraphs = tGraphList(data.mGraphs);
    if (const lip::tLoadInPlaceStringPtr* name = def.mAttractorName.get())
    {
        mAttractorName = tStringPtr(tStringPtr::fShareId(name->fStringId()));
    }
}

tLogic* tParticleAttractor::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are compared by address: cClassToken itself identifies the class, not its text.
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tParticleAttractor::fSample(f32 t) noexcept
{
    mStrength = mGraphs.fF32(0, mRandom, t);
    mRadius = mGraphs.fF32(1, mRandom, t);
    mMagnitude = mGraphs.fF32(2, mRandom, t);
    mOffset = mGraphs.fV3(3, mRandom, t);
    // fRadialForce reads this square and not mRadius, so code that sets the radius by hand must
    // set both.
    mRadiusSquared = mRadius * mRadius;
}

tVec3f tParticleAttractor::fForceAxis() const noexcept
{
    const Math::tMat3f& frame =
        (mFlags & cFlagParentRelativeAxis) != 0 ? fParentRelativeXForm() : fGetMatrix();
    return -frame.fYAxis();
}

bool tParticleAttractor::fRadialForce(const tVec3f& position, const tVec3f& point,
                                      tVec3f& force) const noexcept
{
    f32 d2 = position.fDistanceSquared(point);
    // Raising d2 to the squared radius caps the force near the point. With strength 3, magnitude 2
    // and radius 2, distance 1 gives 6 / 4 = 1.5 and distance 4 gives 6 / 16 = 0.375.
    d2 = d2 > mRadiusSquared ? d2 : mRadiusSquared;
    // After the clamp d2 exceeds the squared radius only for a particle outside; one exactly on
    // the radius still counts as inside.
    if (mMustBeInRadius && d2 > mRadiusSquared)
    {
        return false;
    }
    tVec3f direction = mType == cAttract ? point - position : position - point;
    const f32 length = direction.fLength();
    direction = length > 0.000001f ? direction / length : tVec3f(0.0f, 0.0f, 0.0f);
    // A radius of 0 with the particle on the point leaves d2 at 0: no direction, no force.
    force = d2 > 0.0f ? direction * (mStrength * mMagnitude / d2) : tVec3f(0.0f, 0.0f, 0.0f);
    return true;
}

void tParticleAttractor::fApplyToParticle(f32 dt, tParticle& particle, bool localSpace,
                                          const Math::tMat3f& systemToWorld,
                                          const Math::tMat3f& worldToSystem) const noexcept
{
    tVec3f force(0.0f, 0.0f, 0.0f);
    if (mType == cConstant)
    {
        // Magnitude alone sets the size here; strength and radius play no part.
        force = fForceAxis() * mMagnitude;
    }
    else
    {
        tVec3f point = fAttractionPoint();
        if (localSpace)
        {
            point = worldToSystem.fXformPoint(point);
        }
        if (mType == cAttract || mType == cRepel)
        {
            if (!fRadialForce(particle.mPosition, point, force))
            {
                return;
            }
        }
        else if (mType == cPlane)
        {
            const tVec3f n = fForceAxis();
            // Signed distance from the plane, negative behind it. With n = (0, -1, 0), the point
            // at the origin and a particle at y = 3, s is -3 and the particle is put back at y =
            // 0.
            const f32 s = n.fDot(particle.mPosition) - n.fDot(point);
            if (s < 0.0f)
            {
                particle.mPosition -= n * s;
                const f32 towards = particle.mVelocity.fDot(n);
                if (towards < 0.0f)
                {
                    // Taking away twice the part along n mirrors the velocity. The force stays
                    // zero for a plane, so the steps below add nothing.
                    particle.mVelocity -= n * (2.0f * towards);
                }
            }
        }
        else
        {
            return;
        }
    }
    if (!localSpace)
    {
        force = tVec3f(force.x * systemToWorld.fXAxis().fLength(), force.y * systemToWorld.fYAxis().fLength(),
                       force.z * systemToWorld.fZAxis().fLength());
    }
    if (mAffectDirection)
    {
        particle.mVelocity += force * dt;
    }
    else
    {
        particle.mPosition += force * dt;
    }
}

// Types other than 0 to 2 leave the force at zero and so the velocity as it was.
void tParticleAttractor::fApplyToMeshParticle(f32 dt, const tVec3f& position, tVec3f& velocity,
                                              const Math::tMat3f& systemToWorld) const noexcept
{
    tVec3f force(0.0f, 0.0f, 0.0f);
    if (mType == cConstant)
    {
        force = fForceAxis() * mMagnitude;
    }
    else if (mType == cAttract || mType == cRepel)
    {
        if (!fRadialForce(position, fAttractionPoint(), force))
        {
            return;
        }
    }
    force = tVec3f(force.x * systemToWorld.fXAxis().fLength(), force.y * systemToWorld.fYAxis().fLength(),
                   force.z * systemToWorld.fZAxis().fLength());
    velocity += force * dt;
}
} // namespace Ekr::Effects
