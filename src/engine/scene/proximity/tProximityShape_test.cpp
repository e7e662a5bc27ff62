/*
 * Checks the world forms of a box, an oriented box and a sphere against hand-computed values. The
 * same three shapes go through a quarter turn with a move, then through a uniform scale, to show
 * which parts of each shape follow the transform. The size test and the default kind are checked
 * last.
 */
#include "engine/scene/proximity/tProximityShape.hpp"

#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
using SceneTest::fExpectNear;

TEST(ProximityShape, WorldFormsUnderRotationAndScale)
{
    const tProximityShape box =
        tProximityShape::fFromAabb(Math::tAabbf(Math::tVec3f(0, 0, 0), Math::tVec3f(4, 2, 6)));
    EXPECT_EQ(box.mKind, tProximityShape::cProximityShapeAabb);
    const tProximityShape obb = tProximityShape::fFromObb(
        Math::tObbf(Math::tVec3f(0, 0, 0), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis, Math::tVec3f::cZAxis,
                    Math::tVec3f(2, 1, 0)));
    const tProximityShape sphere = tProximityShape::fFromSphere(Math::tSpheref(Math::tVec3f(1, 0, 0), 3.0f));

    // 90 degrees about y (x goes to -z, z to x), then moved to (10, 0, 0).
    Math::tMat3f turn = Math::tMat3f::cIdentity;
    turn(0, 0) = 0.0f;
    turn(0, 2) = 1.0f;
    turn(2, 0) = -1.0f;
    turn(2, 2) = 0.0f;
    turn(0, 3) = 10.0f;
    // The matrix maps x to z + 10 and z to -x, which takes the centre to (13, 1, -2); the unturned
    // extents (2, 1, 3) are then added on both sides.
    const Math::tAabbf worldBox = box.fWorldAabb(turn);
    // Centre (2, 1, 3) goes to (13, 1, -2); the box keeps its x and z sizes.
    fExpectNear(worldBox.mMin, Math::tVec3f(11, 0, -5));
    fExpectNear(worldBox.mMax, Math::tVec3f(15, 2, 1));
    const Math::tObbf worldObb = obb.fWorldObb(turn);
    fExpectNear(worldObb.mAxes[0], Math::tVec3f(0, 0, -1));
    // The turned axis times its extent is (0, 0, -2), whose length gives back 2.
    EXPECT_FLOAT_EQ(worldObb.mExtents.x, 2.0f);
    // A zero half extent gives a zero axis and extent.
    fExpectNear(worldObb.mAxes[2], Math::tVec3f(0, 0, 0));
    EXPECT_EQ(worldObb.mExtents.z, 0.0f);

    Math::tMat3f scale = Math::tMat3f::cIdentity;
    scale(0, 0) = scale(1, 1) = scale(2, 2) = 2.0f;
    // The radius ignores the scale while the centre doubles from x = 1 to x = 2.
    EXPECT_EQ(sphere.fWorldSphere(scale).mRadius, 3.0f);
    fExpectNear(sphere.fWorldSphere(scale).mCenter, Math::tVec3f(2, 0, 0));
    fExpectNear(obb.fWorldObb(scale).mExtents, Math::tVec3f(4, 2, 0));
    fExpectNear(obb.fWorldObb(scale).mAxes[0], Math::tVec3f(1, 0, 0));

    EXPECT_FALSE(sphere.fIsTooSmallToSearch());
    // The centre plays no part in the size test; a zero radius alone makes the sphere too small.
    EXPECT_TRUE(
        tProximityShape::fFromSphere(Math::tSpheref(Math::tVec3f(1, 0, 0), 0.0f)).fIsTooSmallToSearch());
    EXPECT_EQ(tProximityShape().mKind, tProximityShape::cProximityShapeNone);
}
} // namespace Ekr
