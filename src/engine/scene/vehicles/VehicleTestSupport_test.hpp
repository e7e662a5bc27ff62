#pragma once

// What the tests of the owner-stepped bodies share.

#include "engine/math/tMatrix3.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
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
