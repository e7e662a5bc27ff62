#pragma once

// A child of an effect system that pulls, pushes or deflects the particles of the effect's
// particle systems and mesh systems. Its strength ("Mass"), radius ("Scale"), magnitude
// ("Gravity") and attraction point ("Position", in its own frame) follow graphs that the effect
// system samples once per frame at the effect's normalised time; systems then ask it for its
// force on each of their particles.
//
// Force types: 0 towards the point, 1 away from it, 2 a constant force along the attractor's -Y
// axis, 3 a plane through the point with the -Y axis as its normal that particles cannot pass.

#include "engine/fx/tGraphList.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Ekr
{
namespace lip
{
struct tParticleAttractorDef;
}

namespace Effects
{
class tParticle;

class tParticleAttractor : public tEntity
{
public:
    static const tLogicClassToken cClassToken;

    enum : u8
    {
        cAttract = 0,
        cRepel = 1,
        cConstant = 2,
        cPlane = 3
    };
    // mFlags: the constant force follows the parent-relative axis.
    static constexpr u32 cFlagParentRelativeAxis = 1;

    // Seeds its cursor from the objective generator.
    tParticleAttractor() noexcept;
    explicit tParticleAttractor(const lip::tParticleAttractorDef& def) noexcept;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // Strength, radius, magnitude and offset from graphs 0 to 3 at t, in that order.
    void fSample(f32 t) noexcept;
    // Moves the particle, or turns its velocity. The system's matrices place the attraction
    // point in its space when it simulates in local space, and scale the force by its axes when
    // it does not.
    void fApplyToParticle(f32 dt, tParticle& particle, bool localSpace, const Math::tMat3f& systemToWorld,
                          const Math::tMat3f& worldToSystem) const noexcept;
    // The mesh form: position in world space; types 0 to 2 only; always turns the velocity and
    // always scales by the system's axes.
    void fApplyToMeshParticle(f32 dt, const Math::tVec3f& position, Math::tVec3f& velocity,
                              const Math::tMat3f& systemToWorld) const noexcept;

    Math::tVec3f fAttractionPoint() const noexcept { return fGetMatrix().fXformPoint(mOffset); }
    Math::tVec3f fForceAxis() const noexcept;

    u8 mType = cAttract;
    bool mMustBeInRadius = false;
    bool mAffectDirection = false;
    u32 mId = 0;
    u32 mFlags = 0;
    tGraphList mGraphs;
    tStringPtr mAttractorName;
    f32 mStrength = 1.0f;
    f32 mRadius = 1.0f;
    f32 mMagnitude = 1.0f;
    f32 mRadiusSquared = 1.0f;
    Math::tVec3f mOffset{0.0f, 0.0f, 0.0f};
    tRandomTable mRandom;

private:
    // The force of types 0 and 1 on a point, towards or from A; false outside the radius.
    bool fRadialForce(const Math::tVec3f& position, const Math::tVec3f& point,
                      Math::tVec3f& force) const noexcept;
};
} // namespace Effects
} // namespace Ekr
