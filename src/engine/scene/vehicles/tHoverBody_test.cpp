#include "engine/scene/vehicles/tHoverBody.hpp"

#include "engine/scene/vehicles/VehicleTestSupport_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Physics
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

constexpr f32 cDegree = 3.14159265f / 180.f;

// The ground the ray finds: a fixed fraction, or none.
struct tGround final : tHoverBodyOwner
{
    f32 mT = 2.f;
    f32 fRayCast(const tVec3f&, const tVec3f&) const override { return mT; }
    // The fraction that finds the ground at this height.
    static f32 fAt(f32 height) { return (10000.f - height) / 20000.f; }
};

struct tPointObstacle final : tObstacleShape
{
    explicit tPointObstacle(const tVec3f& point) : mPoint(point) {}
    tVec3f fClosestPoint(const tVec3f&) const override { return mPoint; }
    tVec3f mPoint;
};

tHoverParams fParams()
{
    tHoverParams p;
    p.mProbeQueryFlags = 1;
    p.mMaxSpeed = 100.f;
    p.mAcceleration = 10.f;
    p.mDeceleration = 4.f;
    p.mHoverParam10 = 10.f;
    p.mHoverParam11 = 5.f;
    // The acceleration reaches the body whole, whatever its tilt.
    p.mHoverParam14 = 1.f;
    return p;
}

tHoverInput fInput(bool controlled, f32 moveX, f32 moveZ, bool alternate = false)
{
    tHoverInput input;
    input.mMoveX = moveX;
    input.mMoveZ = moveZ;
    input.mFlags[tHoverBody::cInputControlled] = controlled ? 1 : 0;
    input.mFlags[tHoverBody::cInputAlternate] = alternate ? 1 : 0;
    return input;
}

tMat3f fAtHeight(f32 y)
{
    tMat3f m = tMat3f::cIdentity;
    m.fSetTranslation(tVec3f(0.f, y, 0.f));
    return m;
}

TEST(HoverBody, HeadingErrorTurnsTheShortWay)
{
    // With gain 1 and no damping the first step's yaw rate is the wrapped heading error.
    tHoverBody body;
    tHoverParams params = fParams();
    params.mHoverParam8 = 1.f;
    body.fSetParams(params);
    tHoverInput input = fInput(true, 0.f, 0.f);
    input.mHeading = 350.f * cDegree;
    body.fSetInput(input);
    body.fStep(tGround{}, 0.1f);
    EXPECT_NEAR(body.fYawRate(), -10.f * cDegree, 1e-5f);
    EXPECT_NEAR(tHoverBody::fWrapSigned(190.f * cDegree), -170.f * cDegree, 1e-5f);
}

TEST(HoverBody, PlanarAcceleration)
{
    // The first step of 0.1 s under (0, 1) gives planar z = 10 x 0.1 = 1; the second step's
    // change is the move vector x 10 x 0.1, doubled against the motion, and without input it
    // brakes by min(speed, 4 x 0.1) only in alternate mode.
    struct tCase
    {
        const char* mName;
        tHoverInput mSecond;
        f32 mExpectedZ;
    };
    const tCase cases[] = {
        {"along", fInput(true, 0.f, 1.f), 2.f},
        {"reversing", fInput(true, 0.f, -1.f), -1.f},
        {"no input, controlled", fInput(true, 0.f, 0.f), 1.f},
        {"no input, alternate", fInput(true, 0.f, 0.f, true), 0.6f},
        {"not controlled", fInput(false, 0.f, 0.f), 0.6f},
    };
    for (const tCase& c : cases)
    {
        tHoverBody body;
        body.fSetParams(fParams());
        body.fSetInput(fInput(true, 0.f, 1.f));
        body.fStep(tGround{}, 0.1f);
        ASSERT_NEAR(body.fPlanarVelocity().y, 1.f, 1e-5f) << c.mName;
        body.fSetInput(c.mSecond);
        body.fStep(tGround{}, 0.1f);
        EXPECT_NEAR(body.fPlanarVelocity().y, c.mExpectedZ, 1e-5f) << c.mName;
        EXPECT_NEAR(body.fPlanarVelocity().x, 0.f, 1e-5f) << c.mName;
        EXPECT_NEAR(body.mVelocity.z, c.mExpectedZ, 1e-5f) << c.mName;
    }
}

TEST(HoverBody, HeightErrorBelowActsFullyAboveAQuarter)
{
    // Not controlled: the smoothed height moves 0.2 of the way to the rest height 10 (to 2),
    // q = -10 x 0.1 = -1 and the change is f h - (0 + q) 0.2 + q = f h - 0.8 with the ground at 0.
    struct tCase
    {
        f32 mY;
        f32 mExpectedVy;
    };
    const tCase cases[] = {
        {0.f, 1.f * 2.f - 0.8f},   // h = 2: the body is below its target
        {6.f, 0.25f * -4.f - 0.8f} // h = -4: above it
    };
    for (const tCase& c : cases)
    {
        tHoverBody body;
        tHoverParams params = fParams();
        params.mGroundOffset = 10.f;
        body.fSetParams(params);
        body.fSetTransform(fAtHeight(c.mY));
        body.fSetInput(fInput(false, 0.f, 0.f));
        tGround ground;
        ground.mT = tGround::fAt(0.f);
        body.fStep(ground, 0.1f);
        EXPECT_NEAR(body.mVelocity.y, c.mExpectedVy, 1e-5f) << c.mY;
        EXPECT_NEAR(body.fHeightAboveGround(), c.mY, 1e-5f);
    }
}

TEST(HoverBody, NeverEndsBelowTheGround)
{
    for (const bool controlled : {false, true})
    {
        tHoverBody body;
        body.fSetParams(fParams());
        body.fSetTransform(fAtHeight(6.f));
        body.fSetInput(fInput(controlled, 0.f, 0.f));
        body.mVelocity.y = -100.f;
        tGround ground;
        ground.mT = tGround::fAt(5.f);
        body.fStep(ground, 0.1f);
        EXPECT_NEAR(body.mTransform.fTranslation().y, 5.f, 1e-3f) << controlled;
    }
}

TEST(HoverBody, NoGroundKeepsTheLastHeightAboveIt)
{
    // Without a hit a controlled body keeps its height above ground; an uncontrolled one takes
    // the rest height.
    tHoverBody body;
    tHoverParams params = fParams();
    params.mGroundOffset = 3.f;
    body.fSetParams(params);
    body.fSetTransform(fAtHeight(8.f));
    tGround ground;
    ground.mT = tGround::fAt(6.f);
    body.fSetInput(fInput(true, 0.f, 0.f));
    body.fStep(ground, 0.1f);
    EXPECT_NEAR(body.fHeightAboveGround(), 2.f, 1e-3f);
    ground.mT = 2.f;
    body.fStep(ground, 0.1f);
    EXPECT_NEAR(body.fHeightAboveGround(), 2.f, 1e-3f);
    body.fSetInput(fInput(false, 0.f, 0.f));
    body.fStep(ground, 0.1f);
    EXPECT_FLOAT_EQ(body.fHeightAboveGround(), 3.f);
}

TEST(HoverBody, ObstaclePushesOnlyInsideTheProbe)
{
    // A resting, frozen body with a probe of radius 1 at its centre: an obstacle 1 away does
    // nothing; one 0.5 away (depth -0.5) pushes it along the normal by 4 x 0.25.
    struct tCase
    {
        f32 mDistance;
        f32 mExpectedVx;
    };
    const tCase cases[] = {{1.f, 0.f}, {0.5f, -1.f}, {2.f, 0.f}};
    for (const tCase& c : cases)
    {
        tHoverBody body;
        body.fSetParams(fParams());
        tHoverInput input = fInput(true, 0.f, 0.f);
        input.mFlags[tHoverBody::cInputFrozen] = 1;
        body.fSetInput(input);
        body.fSetProbe(tVec3f(0.f, 0.f, 0.f), 1.f);
        body.fAddObstacle(
            {{}, {}, tRefCounterPtr<tObstacleShape>(new tPointObstacle(tVec3f(c.mDistance, 0.f, 0.f)))});
        body.fStep(tGround{}, 0.1f);
        EXPECT_NEAR(body.mVelocity.x, c.mExpectedVx, 1e-5f) << c.mDistance;
        EXPECT_NEAR(body.fPlanarVelocity().x, c.mExpectedVx, 1e-5f) << c.mDistance;
        EXPECT_NEAR(body.mVelocity.y, 0.f, 1e-6f);
    }
}

TEST(HoverBody, ArchivedObstaclesMoveToThePreviousList)
{
    tHoverBody body;
    body.fAddObstacle({});
    body.fAddObstacle({});
    body.fArchiveObstacles();
    EXPECT_EQ(body.fObstacles().fCount(), 0u);
    EXPECT_EQ(body.fPreviousObstacles().fCount(), 2u);
}

TEST(HoverBody, TransformSetsHeadingAndStopsTheBody)
{
    // A matrix turned 90 degrees about y looks along +x: heading pi/2; a Z axis straight up
    // keeps the frame's fallback +z.
    tHoverBody body;
    body.mVelocity = tVec3f(1.f, 2.f, 3.f);
    tMat3f m = tMat3f::cIdentity;
    m.fSetOrientation(tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f));
    body.fSetTransform(m);
    EXPECT_NEAR(body.fHeading(), 3.14159265f / 2.f, 1e-5f);
    EXPECT_NEAR(body.fHeadingFrame().fZAxis().x, 1.f, 1e-5f);
    EXPECT_EQ(body.mVelocity, tVec3f(0.f, 0.f, 0.f));
    EXPECT_EQ(body.fInput().mFlags[tHoverBody::cInputHoldHeight], 1);
    EXPECT_EQ(body.fInput().mFlags[tHoverBody::cInputControlled], 0);
    tMat3f up = tMat3f::cIdentity;
    up.fSetOrientation(tVec3f(0.f, 1.f, 0.f), tVec3f(1.f, 0.f, 0.f));
    body.fSetTransform(up);
    EXPECT_NEAR(body.fHeadingFrame().fZAxis().z, 1.f, 1e-5f);
}
using HoverSceneGround = VehicleTest::tVehicleScene;

TEST_F(HoverSceneGround, TheRayFindsTheGroundBelowAndNotTheVehicle)
{
    // Ground with its top at 2: the ray from 10000 down 20000 meets it at (10000 - 2) / 20000.
    fBox(tVec3f(-10, -1, -10), tVec3f(10, 2, 10));
    VehicleTest::tOwnerLogic& vehicle = fOwner(tVec3f(0, 5, 0));
    const tHoverSceneGround ground(mSceneGraph.fGetRawPtr(), vehicle.fOwnerEntity(), VehicleTest::cSolid);
    EXPECT_NEAR(ground.fRayCast(tVec3f(0, 10000, 0), tVec3f(0, -20000, 0)), 9998.f / 20000.f, 1e-6f);
    const f32 beside = ground.fRayCast(tVec3f(50, 10000, 0), tVec3f(0, -20000, 0));
    EXPECT_FALSE(beside >= 0.f && beside <= 1.f);
    EXPECT_FALSE(tHoverSceneGround(nullptr, nullptr, 1).fRayCast(tVec3f(0, 1, 0), tVec3f(0, -2, 0)) <= 1.f);

    // A body stepped over it ends on the ground, not below.
    tHoverBody body;
    body.fSetParams(fParams());
    body.fSetTransform(fAtHeight(2.5f));
    body.fSetInput(fInput(true, 0.f, 0.f));
    body.mVelocity.y = -100.f;
    body.fStep(ground, 0.1f);
    EXPECT_NEAR(body.mTransform.fTranslation().y, 2.f, 1e-3f);
}
} // namespace
} // namespace Ekr::Physics
