#include "engine/scene/vehicles/tSprungMass.hpp"

#include "engine/scene/vehicles/VehicleTestSupport_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Physics
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using VehicleTest::fAt;
using VehicleTest::fExpectNear;

} // namespace

TEST(SprungMass, SettlesAtConstantVelocity)
{
    tSprungMass mass;
    mass.fReset(tMat3f::cIdentity);
    const f32 dt = 1.f / 30.f;
    for (int i = 1; i <= 300; ++i)
    {
        mass.fStep(fAt(tVec3f(0.f, 0.f, 8.f * dt * static_cast<f32>(i))), dt);
    }
    EXPECT_NEAR(mass.mSway.x, 0.f, 1e-3f);
    EXPECT_NEAR(mass.mSway.y, 0.f, 1e-3f);
    EXPECT_NEAR(mass.mSway.z, 0.f, 1e-3f);
    EXPECT_NEAR(mass.mPointVelocity.z, 8.f, 1e-3f);
}

TEST(SprungMass, HardJoltsClampToTheUnitCircleAndVertically)
{
    struct tCase
    {
        tVec3f mMove;
        tVec3f mWantRate;
    };
    // A move of 1 in 0.1 s from rest is an acceleration of 100 against a scale of 10: the target
    // is clamped, and with stiffness 10 the first rate is -10 x target x 0.1.
    const f32 diagonal = -1.f / std::sqrt(2.f);
    const tCase cases[] = {
        {tVec3f(1.f, 0.f, 1.f), tVec3f(diagonal, 0.f, diagonal)},
        {tVec3f(0.f, 0.f, -1.f), tVec3f(0.f, 0.f, 1.f)},
        // Up uses the up gain 0.5, down the down gain 0.75.
        {tVec3f(0.f, 1.f, 0.f), tVec3f(0.f, -0.5f, 0.f)},
        {tVec3f(0.f, -1.f, 0.f), tVec3f(0.f, 0.75f, 0.f)},
    };
    for (const tCase& c : cases)
    {
        tSprungMass mass;
        mass.fReset(tMat3f::cIdentity);
        mass.fStep(fAt(c.mMove), 0.1f);
        EXPECT_NEAR(mass.mSwayRate.x, c.mWantRate.x, 1e-5f);
        EXPECT_NEAR(mass.mSwayRate.y, c.mWantRate.y, 1e-5f);
        EXPECT_NEAR(mass.mSwayRate.z, c.mWantRate.z, 1e-5f);
        EXPECT_NEAR(mass.mSway.z, c.mWantRate.z * 0.1f, 1e-6f);
    }
    // A step without time changes nothing.
    tSprungMass still;
    still.fReset(tMat3f::cIdentity);
    still.fStep(fAt(tVec3f(5.f, 5.f, 5.f)), 0.f);
    EXPECT_EQ(still.mSwayRate, tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(still.mLastTransform.fTranslation(), tVec3f(0.f, 0.f, 0.f));
}
} // namespace Ekr::Physics
