/*
 * Checks the attractor's force law on single particles, then the sampling of animated lights and
 * the emission count and shapes of mesh systems. The attractor tests set the sampled members by
 * hand and mostly pass identity matrices, so the expected numbers follow from the force law alone.
 * The light and mesh tests compile a short effect text and build the object from the definition in
 * it.
 */
#include "engine/fx/tParticleAttractor.hpp"

#include "engine/fx/tAnimatedLightDef.hpp"
#include "engine/fx/tFxAnimatedLight.hpp"
#include "engine/fx/tFxMeshSystem.hpp"
#include "engine/fx/tLoadedFx_test.hpp"
#include "engine/fx/tMeshSystemDef.hpp"
#include "engine/fx/tParticle.hpp"
#include "animc/AnimCompiler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Ekr::Effects
{
namespace
{
using Math::tVec3f;

// The particle is at rest unless a velocity is given, so any velocity found afterwards came from
// the attractor.
tParticle fAt(const tVec3f& position, const tVec3f& velocity = tVec3f(0.0f, 0.0f, 0.0f))
{
    return tParticle(1.0f, 0.0f, 0.0f, 0.0f, Math::tVec2f(1.0f, 1.0f), position, velocity,
                     Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

// Strength 3, magnitude 2, radius 2: inside the radius the force is at most 3 x 2 / 4.
tRefCounterPtr<tParticleAttractor> fAttractor(u8 type, bool affectDirection, bool mustBeInRadius = false)
{
    tRefCounterPtr<tParticleAttractor> attractor(new tParticleAttractor());
    attractor->mType = type;
    attractor->mAffectDirection = affectDirection;
    attractor->mMustBeInRadius = mustBeInRadius;
    attractor->mStrength = 3.0f;
    attractor->mMagnitude = 2.0f;
    attractor->mRadius = 2.0f;
    // fSample is not called here, so the square has to be set along with the radius.
    attractor->mRadiusSquared = 4.0f;
    return attractor;
}

// Unit axes make the scaling by the system's axes a factor of 1.
const Math::tMat3f& cIdentity = Math::tMat3f::cIdentity;

// The clamp holds d2 at 4 even at distance 0, so it is the zero direction that cancels the force.
// A division by the zero length would give NaN, which fails these comparisons. Both settings of
// the direction switch are tried, since one changes the velocity and the other the position.
TEST(ParticleAttractor, AParticleOnThePointFeelsNothingFromAttractOrRepel)
{
    for (const u8 type : {tParticleAttractor::cAttract, tParticleAttractor::cRepel})
    {
        for (const bool direction : {false, true})
        {
            tParticle particle = fAt(tVec3f(0.0f, 0.0f, 0.0f));
            fAttractor(type, direction)->fApplyToParticle(1.0f, particle, false, cIdentity, cIdentity);
            EXPECT_EQ(particle.mPosition, tVec3f(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(particle.mVelocity, tVec3f(0.0f, 0.0f, 0.0f));
        }
    }
}

TEST(ParticleAttractor, InsideTheRadiusTheForceStopsGrowing)
{
    const struct
    {
        u8 mType;
        f32 mDistance;
        bool mInRadius;
        // With a time step of 1 and a particle at rest, the final velocity equals the force.
        f32 mVelocityX;
    } cases[] = {
        // 3 x 2 / max(d^2, 4) towards the point (at the origin) or away from it.
        {tParticleAttractor::cAttract, 0.5f, false, -1.5f},
        {tParticleAttractor::cAttract, 1.9f, false, -1.5f},
        {tParticleAttractor::cAttract, 4.0f, false, -6.0f / 16.0f},
        {tParticleAttractor::cRepel, 1.0f, false, 1.5f},
        {tParticleAttractor::cAttract, 4.0f, true, 0.0f},
        {tParticleAttractor::cAttract, 1.0f, true, -1.5f},
    };
    // Distances 0.5 and 1.9 square to 0.25 and 3.61, both below 4, so both give 6 / 4 = 1.5. At
    // distance 4 the square is 16: the force is 0.375 without the radius rule and nothing with it.
    for (const auto& c : cases)
    {
        tParticle particle = fAt(tVec3f(c.mDistance, 0.0f, 0.0f));
        fAttractor(c.mType, true, c.mInRadius)->fApplyToParticle(1.0f, particle, false, cIdentity, cIdentity);
        EXPECT_FLOAT_EQ(particle.mVelocity.x, c.mVelocityX) << c.mDistance;
        EXPECT_EQ(particle.mPosition.x, c.mDistance) << "the velocity changes, not the position";
    }
    // Without the direction switch the position moves instead; a system that does not simulate
    // in local space scales the force by its axes.
    tParticle moved = fAt(tVec3f(1.0f, 0.0f, 0.0f));
    Math::tMat3f scaled = cIdentity;
    // Doubling the X axis doubles the force along x: -1.5 x 2 x 0.5 moves the particle from 1 to
    // -0.5.
    scaled.fSetXAxis(tVec3f(2.0f, 0.0f, 0.0f));
    fAttractor(tParticleAttractor::cAttract, false)->fApplyToParticle(0.5f, moved, false, scaled, cIdentity);
    EXPECT_FLOAT_EQ(moved.mPosition.x, 1.0f - 1.5f * 2.0f * 0.5f);
    EXPECT_EQ(moved.mVelocity, tVec3f(0.0f, 0.0f, 0.0f));
}

TEST(ParticleAttractor, APlaneKeepsParticlesOnItsSide)
{
    // The plane through the origin with normal -Y: particles at y above 0 are behind it.
    const tRefCounterPtr<tParticleAttractor> plane = fAttractor(tParticleAttractor::cPlane, true);
    // Here s is 2, so the particle is in front and nothing changes, although its velocity heads
    // for the plane.
    tParticle front = fAt(tVec3f(1.0f, -2.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f));
    plane->fApplyToParticle(1.0f, front, false, cIdentity, cIdentity);
    EXPECT_EQ(front.mPosition, tVec3f(1.0f, -2.0f, 0.0f)) << "its side is left alone";
    EXPECT_EQ(front.mVelocity, tVec3f(0.0f, 1.0f, 0.0f));

    // Behind the plane with s = -3. The velocity along the normal is -1, so 2 x -1 times the
    // normal is taken away and y goes from 1 to -1.
    tParticle leaving = fAt(tVec3f(1.0f, 3.0f, 0.0f), tVec3f(0.0f, 1.0f, 0.0f));
    plane->fApplyToParticle(1.0f, leaving, false, cIdentity, cIdentity);
    EXPECT_EQ(leaving.mPosition, tVec3f(1.0f, 0.0f, 0.0f)) << "back onto the plane";
    EXPECT_EQ(leaving.mVelocity, tVec3f(0.0f, -1.0f, 0.0f)) << "moving into the plane: reflected";

    // The same place, but the velocity along the normal is +1: the position is still put back
    // while the velocity stays.
    tParticle receding = fAt(tVec3f(1.0f, 3.0f, 0.0f), tVec3f(0.0f, -1.0f, 0.0f));
    plane->fApplyToParticle(1.0f, receding, false, cIdentity, cIdentity);
    EXPECT_EQ(receding.mPosition, tVec3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(receding.mVelocity, tVec3f(0.0f, -1.0f, 0.0f)) << "moving away: kept";
}

TEST(ParticleAttractor, AConstantForceIgnoresTheRadius)
{
    // The radius rule is on and the particle is 100 away with a radius of 2, so a constant force
    // that went through the radius test would leave it at rest. The strength of 3 must not show in
    // the result either.
    const tRefCounterPtr<tParticleAttractor> gravity = fAttractor(tParticleAttractor::cConstant, true, true);
    tParticle far = fAt(tVec3f(100.0f, 0.0f, 0.0f));
    gravity->fApplyToParticle(0.5f, far, false, cIdentity, cIdentity);
    EXPECT_EQ(far.mVelocity, tVec3f(0.0f, -1.0f, 0.0f)) << "magnitude 2 along -Y for 0.5 s";
    tVec3f velocity(0.0f, 0.0f, 0.0f);
    gravity->fApplyToMeshParticle(0.5f, tVec3f(100.0f, 0.0f, 0.0f), velocity, cIdentity);
    EXPECT_EQ(velocity, tVec3f(0.0f, -1.0f, 0.0f));
    const tRefCounterPtr<tParticleAttractor> plane = fAttractor(tParticleAttractor::cPlane, true);
    // The velocity still holds -1 from the call before, so the check shows that the plane neither
    // adds to it nor reflects it.
    plane->fApplyToMeshParticle(0.5f, tVec3f(0.0f, 5.0f, 0.0f), velocity, cIdentity);
    EXPECT_EQ(velocity, tVec3f(0.0f, -1.0f, 0.0f)) << "mesh systems feel no plane";
}

TEST(FxAnimatedLight, GraphsGiveColourAndOrderedRadiiUnderTheGlobalTint)
{
    const auto fx =
        lip::fCompileFx(std::string("effect\n") + "light\n" + lip::fFlatGraph("graphs", "v3", "1 0.5 0.25") +
                        lip::fFlatGraph("graphs", "f32", "2") + lip::fFlatGraph("graphs", "f32", "5") +
                        lip::fFlatGraph("graphs", "f32", "2"));
    // The definition lies inside the compiled effect, so fx must stay alive while def is used.
    const auto& def = *lip::cast<lip::tAnimatedLightDef>((*fx)->mObjects[0].get());
    const tRefCounterPtr<tFxAnimatedLight> light(new tFxAnimatedLight(def));
    EXPECT_TRUE(light->fLightDesc().fIsPoint());
    light->fSample(0.5f);
    EXPECT_EQ(light->fLightDesc().mRadii, Math::tVec2f(2.0f, 5.0f)) << "inner 5 and outer 2 swapped";
    // The second graph multiplies the colour: (1, 0.5, 0.25) x 2 = (2, 1, 0.5), while the fourth
    // component stays 1.
    EXPECT_EQ(light->fLightDesc().mColors[0], Math::tVec4f(2.0f, 1.0f, 0.5f, 1.0f));
    tFxAnimatedLight::fSetGlobalTint(tVec3f(0.0f, 0.0f, 0.0f));
    light->fSample(0.5f);
    EXPECT_EQ(light->fLightDesc().mColors[0], Math::tVec4f(0.0f, 0.0f, 0.0f, 1.0f));
    // The tint is shared by all lights, so it is put back to 1 for whatever runs next.
    tFxAnimatedLight::fSetGlobalTint(tVec3f(1.0f, 1.0f, 1.0f));

    // A multiplier of 0 has to give black whatever the colour graph says, and radii already in
    // order, 1 and 3, must not be swapped.
    const auto dark =
        lip::fCompileFx(std::string("effect\n") + "light\n" + lip::fFlatGraph("graphs", "v3", "1 1 1") +
                        lip::fFlatGraph("graphs", "f32", "0") + lip::fFlatGraph("graphs", "f32", "1") +
                        lip::fFlatGraph("graphs", "f32", "3"));
    const tRefCounterPtr<tFxAnimatedLight> off(
        new tFxAnimatedLight(*lip::cast<lip::tAnimatedLightDef>((*dark)->mObjects[0].get())));
    off->fSample(0.3f);
    EXPECT_EQ(off->fLightDesc().mColors[0], Math::tVec4f(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(off->fLightDesc().mRadii, Math::tVec2f(1.0f, 3.0f));
}

TEST(FxMeshSystem, EmissionFollowsRateAndPercentThroughTheCarry)
{
    const auto fx = lip::fCompileFx(std::string("effect\n") + "mesh Rocks meshes\\rock.mshml\n" +
                                    lip::fFlatGraph("graphs", "f32", "25"));
    const auto& def = *lip::cast<lip::tMeshSystemDef>((*fx)->mObjects[0].get());
    // Half of 25 is 12.5, so either 12 or 13 whole particles are right; the full and zero rates
    // leave no such choice.
    for (const auto& [percent, low, high] :
         {std::tuple{1.0f, 25u, 25u}, std::tuple{0.5f, 12u, 13u}, std::tuple{0.0f, 0u, 0u}})
    {
        // A new system for each percentage starts without a fraction carried over from the
        // previous run.
        const tRefCounterPtr<tFxMeshSystem> system(new tFxMeshSystem(def));
        system->mEmissionPercent = percent;
        u32 total = 0;
        // A second of move steps at 60 a second: 0.41 particles a step at full rate.
        for (u32 i = 0; i < 60; ++i)
        {
            // A step is worth less than one particle even at full rate, so without a carried
            // fraction the total would stay at 0.
            total += system->fTakeEmitCount(1.0f / 60.0f);
        }
        EXPECT_GE(total, low) << percent;
        EXPECT_LE(total, high) << percent;
    }
    const tRefCounterPtr<tFxMeshSystem> system(new tFxMeshSystem(def));
    EXPECT_EQ(system->fName(), tStringPtr("Rocks"));
    // The refused cylinder comes before the ring: with no shape set yet, a null shape proves that
    // nothing was installed.
    system->fSetEmitterType(tEmitterShape::cCylinder);
    EXPECT_EQ(system->fShape(), nullptr) << "a mesh system takes no cylinder";
    system->fSetEmitterType(tEmitterShape::cRing);
    ASSERT_NE(system->fShape(), nullptr);
    system->fSetEmitterType(5);
    EXPECT_EQ(system->fShape()->fKind(), tEmitterShape::cRing) << "the previous shape stays";
}
} // namespace
} // namespace Ekr::Effects
