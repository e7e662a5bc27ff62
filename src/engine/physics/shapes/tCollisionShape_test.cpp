/*
 * Checks the shapes' boxes, transforms, debug drawing and collision filter against values worked
 * out by hand. Most cases build a shape on the stack, move it or give it an owner, and compare its
 * box through fExpectBox. Quarter turns about z recur because they swap x and y, which shows up a
 * wrong order of rotation and translation.
 */
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tCapsuleShape.hpp"
#include "engine/physics/shapes/tConvexHullShape.hpp"
#include "engine/physics/shapes/tCylinderShape.hpp"
#include "engine/physics/shapes/tRayShape.hpp"
#include "engine/physics/shapes/tSphereShape.hpp"

#include "engine/math/tQuaternion.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tAabbf;
using Math::tMat3f;
using Math::tVec3f;

// Compares both corners within 1e-5, since margins and turns leave rounding errors. The label
// tells which of a test's many boxes failed.
void fExpectBox(const tAabbf& box, const tVec3f& min, const tVec3f& max, const char* what)
{
    EXPECT_TRUE(box.mMin.fEqual(min, 1e-5f))
        << what << ": min " << box.mMin.x << " " << box.mMin.y << " " << box.mMin.z;
    EXPECT_TRUE(box.mMax.fEqual(max, 1e-5f))
        << what << ": max " << box.mMax.x << " " << box.mMax.y << " " << box.mMax.z;
}

// Goes through the kinds one by one, because they treat the margin differently: some shrink their
// geometry by it, the capsule takes its radius for it, and the ray has none.
TEST(CollisionShape, LocalBoxesOfEachKindIncludeTheMargin)
{
    const f32 margin = *tCollisionShape::fGlobalMargin();
    // The literal sizes below rest on a margin of 0.05, so the test stops here if the global one
    // differs.
    ASSERT_FLOAT_EQ(margin, 0.05f);

    const tCollisionShape base(tCollisionShape::cShapeMesh, 0.3f);
    // The base class has no geometry, so even a margin of 0.3 leaves the zero box.
    fExpectBox(base.fLocalBox(), tVec3f(0.f), tVec3f(0.f), "base");

    // A half extent below margin + 0.04 is stored as 0.04 and still reaches 0.04 + margin.
    const tBoxShape box(Math::tObbf(tVec3f(1.f, 2.f, 3.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis,
                                    tVec3f(1.f, 0.06f, 0.5f)));
    EXPECT_FLOAT_EQ(box.fBox().mExtents.y, 0.04f);
    EXPECT_FLOAT_EQ(box.fBox().mExtents.x, 0.95f);
    // On y the box reaches 0.04 + 0.05 = 0.09 from its centre at 2, so from 1.91 to 2.09: more
    // than the 0.06 asked for. On x, 0.95 + 0.05 gives back the full 1.
    fExpectBox(box.fLocalBox(), tVec3f(0.f, 2.f - 0.04f - margin, 2.5f),
               tVec3f(2.f, 2.f + 0.04f + margin, 3.5f), "box");

    tSphereShape sphere(tVec3f(1.f, 0.f, 0.f), 0.5f);
    fExpectBox(sphere.fLocalBox(), tVec3f(0.5f, -0.5f, -0.5f), tVec3f(1.5f, 0.5f, 0.5f), "sphere");
    // The extra radius adds to the radius: 0.5 + 0.25 = 0.75 around x = 1 gives 0.25 to 1.75.
    sphere.fSetExtraRadius(0.25f);
    fExpectBox(sphere.fLocalBox(), tVec3f(0.25f, -0.75f, -0.75f), tVec3f(1.75f, 0.75f, 0.75f),
               "grown sphere");

    const tCapsuleShape capsule(Math::tCapsulef(tVec3f(0.f, 1.f, 0.f), tVec3f::cXAxis, 2.f, 0.5f));
    EXPECT_FLOAT_EQ(capsule.fMargin(), 0.5f);
    // The core ends lie at x = -2 and 2, and the radius of 0.5 takes them to -2.5 and 2.5. No
    // global margin is added.
    fExpectBox(capsule.fLocalBox(), tVec3f(-2.5f, 0.5f, -0.5f), tVec3f(2.5f, 1.5f, 0.5f), "capsule");

    // Radius and half height are stored shrunk by the margin, and the box grows them back.
    const tCylinderShape cylinder(Math::tCylinderf(tVec3f(0.f), tVec3f::cZAxis, 2.f, 1.f));
    EXPECT_FLOAT_EQ(cylinder.fCylinder().mRadius, 1.f - margin);
    EXPECT_FLOAT_EQ(cylinder.fCylinder().mHalfHeight, 2.f - margin);
    fExpectBox(cylinder.fLocalBox(), tVec3f(-1.f, -1.f, -2.f), tVec3f(1.f, 1.f, 2.f), "cylinder");

    // The second vector is the end point, not a direction. The 0.1 widens the box on each side, so
    // the flat y range at 1 becomes 0.9 to 1.1, while the margin stays 0.
    const tRayShape ray(Math::tRayf(tVec3f(0.f, 1.f, 0.f), tVec3f(2.f, 1.f, -1.f)), 0.1f);
    fExpectBox(ray.fLocalBox(), tVec3f(-0.1f, 0.9f, -1.1f), tVec3f(2.1f, 1.1f, 0.1f), "ray");
    EXPECT_TRUE(ray.fTestFlags(tCollisionShape::cShapeFlagNoResponse));
    EXPECT_FALSE(ray.fTestFlags(tCollisionShape::cShapeFlagMoving));
    EXPECT_EQ(ray.fMargin(), 0.f);
}

TEST(CollisionShape, TransformsMoveTheGeometryButNotARaysBox)
{
    // Turns x onto y and y onto -x, then moves 10 along x.
    tMat3f turn(Math::tQuatf(Math::tAxisAnglef(tVec3f::cZAxis, Math::cPiOver2)), tVec3f(10.f, 0.f, 0.f));

    tRayShape ray(Math::tRayf(tVec3f(0.f), tVec3f(1.f, 0.f, 0.f)), 0.f);
    // Taken before the transform, to compare with the box afterwards.
    const tAabbf rayBox = ray.fLocalBox();
    ray.fTransform(turn);
    // The origin moves as a point. The extent is a direction, so it turns but does not pick up the
    // 10.
    EXPECT_EQ(ray.fRay().mOrigin, tVec3f(10.f, 0.f, 0.f));
    EXPECT_EQ(ray.fRay().mExtent, tVec3f(0.f, 1.f, 0.f));
    fExpectBox(ray.fLocalBox(), rayBox.mMin, rayBox.mMax, "ray after a transform");

    tCylinderShape cylinder(Math::tCylinderf(tVec3f(0.f), tVec3f::cYAxis, 1.f, 0.5f));
    cylinder.fTransform(turn);
    // The axis now lies along -x, so the long side of the box does too.
    fExpectBox(cylinder.fLocalBox(), tVec3f(9.f, -0.5f, -0.5f), tVec3f(11.f, 0.5f, 0.5f), "cylinder");

    tBoxShape box(
        Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(1.f, 2.f, 3.f)));
    // The stored extents 0.95, 1.95 and 2.95 are doubled. The margin is not, so these are not
    // twice the extents the box was made with.
    box.fTransform(tMat3f(2.f));
    // Scale moves into the half extents.
    EXPECT_TRUE(box.fBox().mExtents.fEqual(tVec3f(1.9f, 3.9f, 5.9f), 1e-5f));
    EXPECT_EQ(box.fBox().mAxes[0], tVec3f::cXAxis);

    tSphereShape sphere(tVec3f(1.f, 0.f, 0.f), 1.f);
    // The centre (1, 0, 0) turns onto (0, 1, 0) and then moves to (10, 1, 0).
    sphere.fTransform(turn);
    EXPECT_EQ(sphere.fCenter(), tVec3f(10.f, 1.f, 0.f));
}

// The columns are where the frame sends x, y and z, so the middle one must equal the axis.
// Straight up and straight down are included because up and the axis are then parallel and their
// cross product gives no axis to turn about.
TEST(CollisionShape, ACylinderFrameTurnsUpOntoItsAxis)
{
    struct tCase
    {
        tVec3f mAxis;
        tVec3f mColumns[3];
    };
    const tCase cases[] = {
        {tVec3f(0.f, 1.f, 0.f), {tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f), tVec3f(0.f, 0.f, 1.f)}},
        // Half a turn about (0, 0, -1).
        {tVec3f(0.f, -1.f, 0.f), {tVec3f(-1.f, 0.f, 0.f), tVec3f(0.f, -1.f, 0.f), tVec3f(0.f, 0.f, 1.f)}},
        // A quarter turn about (0, 0, -1).
        {tVec3f(1.f, 0.f, 0.f), {tVec3f(0.f, -1.f, 0.f), tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 0.f, 1.f)}},
    };
    for (const tCase& c : cases)
    {
        // The centre is away from the origin to show that the turn leaves the translation alone.
        const tMat3f frame = tCylinderShape::fFrame(tVec3f(1.f, 2.f, 3.f), c.mAxis);
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(frame.fColumn(i).fEqual(c.mColumns[i], 1e-6f)) << c.mAxis.y << " column " << i;
        }
        EXPECT_EQ(frame.fTranslation(), tVec3f(1.f, 2.f, 3.f));
    }
}

TEST(CollisionShape, AHullShapeBoxesItsCornersThroughItsLocalMatrix)
{
    const tVec3f corners[] = {tVec3f(0.f), tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 2.f, 0.f),
                              tVec3f(0.f, 0.f, 3.f)};
    tMat3f local(1.f);
    local.fSetTranslation(tVec3f(5.f, 0.f, 0.f));
    tConvexHullShape hull(tHullVertices(corners, 4), local);
    const f32 margin = hull.fMargin();
    // The corners span (0, 0, 0) to (1, 2, 3); the local matrix moves them 5 along x, and the
    // margin is added on each side.
    fExpectBox(hull.fLocalBox(), tVec3f(5.f - margin, -margin, -margin),
               tVec3f(6.f + margin, 2.f + margin, 3.f + margin), "hull");
    // The hull's margin is inside the local matrix, so here it doubles along with the corners: the
    // far x side goes from 6.05 to 12.1. A box shape adds its margin after the transform instead.
    hull.fTransform(tMat3f(2.f));
    EXPECT_EQ(hull.fLocalMatrix().fTranslation(), tVec3f(10.f, 0.f, 0.f));
    fExpectBox(hull.fLocalBox(), tVec3f(10.f - 2.f * margin, -2.f * margin, -2.f * margin),
               tVec3f(12.f + 2.f * margin, 4.f + 2.f * margin, 6.f + 2.f * margin), "moved hull");

    // No corners: a box around the local origin, not one across the world.
    const tConvexHullShape empty(tHullVertices(), local);
    fExpectBox(empty.fLocalBox(), tVec3f(5.f - margin, -margin, -margin),
               tVec3f(5.f + margin, margin, margin), "empty hull");
}

// Stands in for the debug geometry and records what the shapes draw, so the test can count and
// measure it. Only the colour of the last box is kept.
class tShapeDrawings final : public tDebugDraw
{
public:
    void fAddShapeRenderable(const Math::tObbf& box, const Math::tVec4f& colour) override
    {
        mBoxes.push_back(box);
        mColour = colour;
    }
    void fAddSphere(const Math::tSpheref& sphere, const Math::tVec4f&) override
    {
        mSpheres.push_back(sphere);
    }
    void fAddLine(const tVec3f& from, const tVec3f& to, const Math::tVec4f&) override
    {
        mLines.emplace_back(from, to);
    }
    std::vector<Math::tObbf> mBoxes;
    std::vector<Math::tSpheref> mSpheres;
    std::vector<std::pair<tVec3f, tVec3f>> mLines;
    Math::tVec4f mColour{0.f};
};

// Runs each shape through a whole ownership: unowned, owned by a turned and moved body, drawn,
// then let go.
TEST(CollisionShape, WorldBoxesAndDrawingsFollowTheOwner)
{
    // Any address serves as the owner: the shape only keeps it.
    char ownerSlot = 0;
    // The pointer must never be followed, as there is no body behind it. The world matrix is
    // handed over separately, so the boxes need nothing from the owner.
    tBody* owner = reinterpret_cast<tBody*>(&ownerSlot);
    // A quarter turn about z, then 10 along x.
    const tMat3f world(Math::tQuatf(Math::tAxisAnglef(tVec3f::cZAxis, Math::cPiOver2)),
                       tVec3f(10.f, 0.f, 0.f));

    tBoxShape box(
        Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(1.f, 0.5f, 0.25f)));
    tSphereShape sphere(tVec3f(1.f, 0.f, 0.f), 0.5f);
    tRayShape ray(Math::tRayf(tVec3f(0.f), tVec3f(2.f, 0.f, 0.f)), 0.f);
    const tCollisionShape base(tCollisionShape::cShapeMesh, 0.3f);
    // Unowned, a shape is where its own geometry puts it.
    fExpectBox(sphere.fWorldBox(), tVec3f(0.5f, -0.5f, -0.5f), tVec3f(1.5f, 0.5f, 0.5f), "unowned sphere");
    box.fSetOwner(owner, &world, false);
    sphere.fSetOwner(owner, &world, true);
    ray.fSetOwner(owner, &world, false);
    EXPECT_TRUE(sphere.fIsOwnerStatic());
    EXPECT_FALSE(box.fIsOwnerStatic());
    // The box turned: x and y swap.
    fExpectBox(box.fWorldBox(), tVec3f(9.5f, -1.f, -0.25f), tVec3f(10.5f, 1.f, 0.25f), "box");
    // The sphere's centre goes through the matrix: (1, 0, 0) turns onto (0, 1, 0).
    fExpectBox(sphere.fWorldBox(), tVec3f(9.5f, 0.5f, -0.5f), tVec3f(10.5f, 1.5f, 0.5f), "sphere");
    // With no radius and no margin the ray's box is flat: a line from (10, 0, 0) to (10, 2, 0).
    fExpectBox(ray.fWorldBox(), tVec3f(10.f, 0.f, 0.f), tVec3f(10.f, 2.f, 0.f), "ray");
    fExpectBox(base.fWorldBox(), tVec3f(0.f), tVec3f(0.f), "base");

    tShapeDrawings drawings;
    // The recorder is a local, so it is taken out again before the first ASSERT: a failed one
    // returns at once and would leave the installed pointer dangling.
    tDebugDraw::fSetInstance(&drawings);
    box.fDebugDraw();
    sphere.fDebugDraw();
    ray.fDebugDraw();
    // The base shape draws nothing, so each count below stays at one.
    base.fDebugDraw();
    tDebugDraw::fSetInstance(nullptr);
    ASSERT_EQ(drawings.mBoxes.size(), 1u);
    // Extents as made (the stored extent plus the margin) plus 0.0001, along the turned axes.
    EXPECT_TRUE(drawings.mBoxes[0].mExtents.fEqual(tVec3f(1.0001f, 0.5001f, 0.2501f), 1e-5f));
    EXPECT_TRUE(drawings.mBoxes[0].mAxes[0].fEqual(tVec3f::cYAxis, 1e-6f));
    EXPECT_EQ(drawings.mBoxes[0].mCenter, tVec3f(10.f, 0.f, 0.f));
    EXPECT_EQ(drawings.mColour, Math::tVec4f(1.f, 0.f, 0.f, 0.5f));
    ASSERT_EQ(drawings.mSpheres.size(), 1u);
    EXPECT_FLOAT_EQ(drawings.mSpheres[0].mRadius, 0.5001f);
    ASSERT_EQ(drawings.mLines.size(), 1u);
    EXPECT_TRUE(drawings.mLines[0].second.fEqual(tVec3f(10.f, 2.f, 0.f), 1e-5f));

    // A null owner wins over the other arguments: the matrix and the static flag passed with it
    // are dropped, and the box is back in its own frame.
    box.fSetOwner(nullptr, &world, true);
    EXPECT_EQ(box.fOwner(), nullptr);
    EXPECT_FALSE(box.fIsOwnerStatic());
    fExpectBox(box.fWorldBox(), tVec3f(-1.f, -0.5f, -0.25f), tVec3f(1.f, 0.5f, 0.25f), "box let go");
}

// The filter needs both directions to pass, so the cases include pairs where only one does.
TEST(CollisionShape, ShapesCollideOnlyWhenEachMaskMeetsTheOthersGroup)
{
    struct tCase
    {
        s32 mGroupA, mMaskA, mGroupB, mMaskB;
        bool mCollide;
    };
    // In the third case mask 2 of A meets group 2 of B, but mask 2 of B misses group 1 of A, so
    // the pair is refused. A zero group or mask meets nothing, not even -1.
    const tCase cases[] = {
        {-1, -1, -1, -1, true}, {1, 2, 2, 1, true},    {1, 2, 2, 2, false},
        {1, 2, 4, 1, false},    {1, 0, -1, -1, false}, {0, -1, -1, -1, false},
    };
    for (const tCase& c : cases)
    {
        tSphereShape a(tVec3f(0.f), 1.f);
        tRayShape b(Math::tRayf(tVec3f(0.f), tVec3f(1.f)), 0.f);
        a.fSetGroup(c.mGroupA);
        a.fSetMask(c.mMaskA);
        b.fSetGroup(c.mGroupB);
        b.fSetMask(c.mMaskB);
        EXPECT_EQ(a.fCanCollide(b), c.mCollide)
            << c.mGroupA << " " << c.mMaskA << " " << c.mGroupB << " " << c.mMaskB;
        // Swapping the shapes must not change the answer.
        EXPECT_EQ(b.fCanCollide(a), c.mCollide);
    }
}
} // namespace
} // namespace Ekr
