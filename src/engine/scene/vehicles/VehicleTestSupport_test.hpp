#pragma once

// What the tests of the owner-stepped bodies share.

#include "engine/math/tMatrix3.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/vehicles/tVehicle.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Ekr::VehicleTest
{
// A step at 30 frames a second.
inline constexpr f32 cFrame = 1.f / 30.f;
// The tag of the boxes the bodies collide with.
inline constexpr u32 cSolid = 1;

inline Math::tMat3f fAt(const Math::tVec3f& position)
{
    Math::tMat3f matrix = Math::tMat3f::cIdentity;
    matrix.fSetTranslation(position);
    return matrix;
}

inline void fExpectNear(const Math::tVec3f& got, const Math::tVec3f& want, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The test car's gravity (signed, down) and its kinematic spring.
inline constexpr f32 cGravity = -11.8f;
inline constexpr f32 cSpring = 0.2f;

// Four wheels of radius 0.5 and travel 0.5 at (+-1, -0.5, +-1.5): at full extension a wheel
// touches flat ground when the chassis stands at 1, and is fully compressed at 0.5.
inline Physics::tVehicleDescription fCar(u32 wheels = 4)
{
    Physics::tVehicleDescription d;
    for (u32 i = 0; i < wheels; ++i)
    {
        Physics::tVehicleWheelDesc wheel;
        wheel.mFrame.fSetTranslation(Math::tVec3f((i & 1) ? -1.f : 1.f, -0.5f, i < 2 ? 1.5f : -1.5f));
        wheel.mRadius = 0.5f;
        wheel.mTravel = 0.5f;
        wheel.mSteerFactor = i < 2 ? 1.f : 0.f;
        d.mWheels.fPushBack(wheel);
    }
    d.mQueryMaskA = cSolid;
    d.mHalfExtents = Math::tVec3f(1.f, 0.5f, 2.f);
    d.mMass = 1000.f;
    d.mAcceleration = 5.f;
    d.mBrakeDeceleration = 10.f;
    d.mRollingDrag = 1.f;
    d.mTiltFreedom = 1.f;
    d.mSpringForce = cSpring;
    d.mCompressDamping = 0.3f;
    d.mExtendDamping = 0.3f;
    d.mMaxSpeed = 20.f;
    d.mMaxSteerAngle = 0.5f;
    d.mTopSpeedSteerFraction = 0.5f;
    d.mLateralGrip = 1.f;
    d.mGravity = cGravity;
    d.mSpringMin = 0.275f;
    d.mSpringMax = 1.68f;
    d.mDampingMin = 0.15f;
    d.mDampingMax = 0.4f;
    d.mFrontAxleZ = 1.5f;
    d.mRearAxleZ = -1.5f;
    d.mSteerPivotZ = 1.5f;
    return d;
}

// The logic that owns a body in the tests; the body reaches the scene through it.
class tOwnerLogic : public tLogic
{
};

// A scene graph whose ray queries search the shape entities, with boxes made by code.
class tVehicleScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tEntityQueryFilter::fSetRaySets(tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
        mSceneGraph = tRefCounterPtr<tSceneGraph>(new tSceneGraph());
    }
    void TearDown() override
    {
        mSceneGraph->fClear();
        tEntityQueryFilter::fSetRaySets(-1, -1, -1);
    }

    tBoxEntity* fBox(const Math::tVec3f& min, const Math::tVec3f& max, u32 tags = cSolid)
    {
        auto* entity = new tBoxEntity(Math::tAabbf(min, max), false);
        entity->fAddGameTags(tags);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return entity;
    }
    // A logic on an entity of its own at the position.
    tOwnerLogic& fOwner(const Math::tVec3f& position)
    {
        auto* entity = new tEntity();
        entity->fMoveTo(position);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        auto* logic = new tOwnerLogic();
        entity->fAcquireLogic(logic);
        return *logic;
    }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
};
} // namespace Ekr::VehicleTest
