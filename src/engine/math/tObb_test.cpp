/*
 * Checks the oriented box against values worked out by hand: construction, corners and support,
 * separation, local coordinates, transforms, blending and the unit-cube matrix. Many cases share
 * the box from fTurnedBox, whose three different half sizes expose a mixed-up axis. Results that
 * pass through rounding are compared with a tolerance, while exact equality is kept for values
 * that both sides reach without differing in rounding.
 */
#include "engine/math/tObb.hpp"

#include "engine/math/tQuaternion.hpp"
#include "engine/math/tSphere.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Math
{
namespace
{
// Sine and cosine of 45°, about 0.7071.
const f32 cHalf = std::sqrt(0.5f);

// A box turned 45° about Z, centred at (1, 2, 3), half sizes (1, 2, 3).
tObbf fTurnedBox()
{
    return tObbf(tVec3f(1.f, 2.f, 3.f), tVec3f(cHalf, cHalf, 0.f), tVec3f(-cHalf, cHalf, 0.f), tVec3f::cZAxis,
                 tVec3f(1.f, 2.f, 3.f));
}

TEST(tObb, ConstructionFromABoxAndAScaledMatrix)
{
    const tAabbf unit(tVec3f(-1.f), tVec3f(1.f));
    tMat3f m = tMat3f::cIdentity;
    // Only the X column gets length 2, so the X extent becomes 1 × 2 while its axis comes back as
    // a unit vector.
    m.fScaleLocal(tVec3f(2.f, 1.f, 1.f));
    const tObbf box(unit, m);
    EXPECT_EQ(box.fAxis(0), tVec3f(1.f, 0.f, 0.f));
    EXPECT_EQ(box.mExtents.x, 2.f);

    // Columns of length 2 give unit axes and half extents 2; the box of a world-axis box is itself.
    tMat3f doubled(2.f);
    doubled.fSetTranslation(tVec3f(5.f, 0.f, 0.f));
    const tObbf scaled(unit, doubled);
    EXPECT_EQ(scaled.mExtents, tVec3f(2.f));
    EXPECT_EQ(scaled.mCenter, tVec3f(5.f, 0.f, 0.f));
    // The centre 5 ± 2 along X gives 3 to 7, and 0 ± 2 gives the other two ranges.
    EXPECT_EQ(scaled.fToAabb(), tAabbf(tVec3f(3.f, -2.f, -2.f), tVec3f(7.f, 2.f, 2.f)));

    // A zero column is kept as the axis.
    tMat3f flat = tMat3f::cIdentity;
    flat.fSetZAxis(tVec3f(0.f));
    EXPECT_TRUE(tObbf(unit, flat).fAxis(2).fIsZero(0.f));
    EXPECT_EQ(tObbf(unit, flat).mExtents.z, 0.f);
    EXPECT_TRUE(tObbf(unit, flat).fAxis(3).fIsZero(0.f)); // any other index: the zero vector
}

TEST(tObb, OtherConstructions)
{
    // Three different lengths show that each extent comes from its own axis.
    const tObbd fromAxes(tVec3d(0.0), tVec3d(2.0, 0.0, 0.0), tVec3d(0.0, 3.0, 0.0), tVec3d(0.0, 0.0, 4.0));
    EXPECT_EQ(fromAxes.fAxis(1), tVec3d::cYAxis);
    EXPECT_EQ(fromAxes.mExtents, tVec3d(2.0, 3.0, 4.0));
    const tObbd fromSphere(tSphered(tVec3d(1.0), 2.5));
    EXPECT_EQ(fromSphere.mExtents, tVec3d(2.5));
    EXPECT_EQ(fromSphere.fAxis(2), tVec3d::cZAxis);
    // The extents are half the diagonal (2, 4, 6), which here equals the centre because the box
    // starts at the origin.
    const tObbd fromBox(tAabbd(tVec3d(0.0), tVec3d(2.0, 4.0, 6.0)));
    EXPECT_EQ(fromBox.mCenter, tVec3d(1.0, 2.0, 3.0));
    EXPECT_EQ(fromBox.mExtents, tVec3d(1.0, 2.0, 3.0));
}

TEST(tObb, CornersAndSupport)
{
    const tObbf box = fTurnedBox();
    EXPECT_TRUE(
        box.fCorner(0).fEqual(box.mCenter + tVec3f(cHalf - 2.f * cHalf, cHalf + 2.f * cHalf, 3.f), 1e-6f));
    // Exact equality holds because both sides sum the same products; for corner 7 every sign is
    // flipped, which does not change the rounding.
    EXPECT_EQ(box.fCorner(0), box.fMaxCorner());
    EXPECT_EQ(box.fCorner(7), box.fMinCorner());
    // 5 is binary 101, so bits 0 and 2 negate X and Z while Y keeps its sign.
    EXPECT_EQ(box.fSignedExtents(5), tVec3f(-1.f, 2.f, -3.f));
    // Ties keep the lowest index: along axis 0 the corners 0, 2, 4, 6 tie, against axis 1 2, 3, 6, 7.
    EXPECT_EQ(box.fSupportCornerIndex(box.fAxis(0)), 0);
    EXPECT_EQ(box.fSupportCornerIndex(-box.fAxis(1)), 2);
    // The dots with the axes are about -1.06, 0.35 and 0.2; only axis 0 is negative, so only bit 0
    // is set.
    EXPECT_EQ(box.fSupportCornerIndex(tVec3f(-1.f, -0.5f, 0.2f)), 1);
    EXPECT_EQ(box.fSupportCorner(-box.fAxis(1)), box.fCorner(2));
    // The opposite point leaves near-perpendicular axes at the centre.
    EXPECT_TRUE(box.fSupportOppositePoint(tVec3f::cZAxis).fEqual(tVec3f(1.f, 2.f, 0.f), 1e-6f));
    // Axis 0 has a dot of -1 with this direction, so its extent of 1 is added; the other two axes
    // are perpendicular and add nothing.
    EXPECT_TRUE(box.fSupportOppositePoint(-box.fAxis(0)).fEqual(box.mCenter + box.fAxis(0), 1e-6f));

    EXPECT_FLOAT_EQ(box.fProjectedRadius(tVec3f::cZAxis), 3.f);
    EXPECT_FLOAT_EQ(box.fProjectedRadius(box.fAxis(1) * 2.f), 4.f); // scaled by the direction's length
    // Centre 3 and radius 3 along Z give 0 to 6.
    EXPECT_TRUE(box.fProjectedInterval(tVec3f::cZAxis).fEqual(tVec2f(0.f, 6.f), 1e-6f));
    EXPECT_TRUE(box.fProjectedRadiusVector(tVec3f::cZAxis).fEqual(tVec3f(0.f, 0.f, 3.f), 1e-6f));
}

TEST(tObb, SeparationTouchingIsNotSeparated)
{
    const tObbf a(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(1.f));
    const tObbf touching(tVec3f(2.f, 0.f, 0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(1.f));
    // The centres are 2 apart and the radii add up to 1 + 1, which leaves a gap of 0.
    EXPECT_EQ(a.fSeparationOnAxis(touching, tVec3f::cXAxis), 0.f);
    EXPECT_FALSE(a.fSeparatedOnAxis(touching, tVec3f::cXAxis));
    const tObbf apart(tVec3f(2.5f, 0.f, 0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(1.f));
    EXPECT_TRUE(a.fSeparatedOnAxis(apart, tVec3f::cXAxis));
    // Along Y the centres coincide, so the value is 0 - 2 = -2: a gap on one axis says nothing
    // about another.
    EXPECT_FALSE(a.fSeparatedOnAxis(apart, tVec3f::cYAxis));
}

TEST(tObb, PointsAndLocalFrames)
{
    const tObbf box = fTurnedBox();
    const tVec3f local(0.5f, -1.5f, 2.f);
    const tVec3f world = box.fLocalToWorld(local);
    EXPECT_TRUE(box.fWorldToLocal(world).fEqual(local, 1e-6f));
    EXPECT_TRUE(box.fContains(world));
    EXPECT_TRUE(box.fContains(box.fCorner(3))); // the surface is inside
    EXPECT_FALSE(box.fContains(box.fLocalToWorld(tVec3f(1.1f, 0.f, 0.f))));
    // Axis 1 is not tested by fContainsXZ.
    EXPECT_TRUE(box.fContainsXZ(box.fLocalToWorld(tVec3f(0.5f, 10.f, -2.9f))));
    EXPECT_FALSE(box.fContains(box.fLocalToWorld(tVec3f(0.5f, 10.f, -2.9f))));
    // Along axis 2, 3.1 is beyond the extent 3, whereas the -2.9 above was within it.
    EXPECT_FALSE(box.fContainsXZ(box.fLocalToWorld(tVec3f(0.5f, 0.f, -3.1f))));
    // Clamping works per local axis: 3 becomes 1, -5 becomes -2, and 1 is already inside.
    EXPECT_TRUE(box.fClosestPoint(box.fLocalToWorld(tVec3f(3.f, -5.f, 1.f)))
                    .fEqual(box.fLocalToWorld(tVec3f(1.f, -2.f, 1.f)), 1e-5f));
    EXPECT_TRUE(box.fToMatrix().fXformPoint(local).fEqual(world, 1e-6f));

    tAabbf localBox;
    const tRayf ray(box.fLocalToWorld(tVec3f(-3.f, 0.f, 0.f)), box.fLocalToWorld(tVec3f(3.f, 0.f, 0.f)));
    const tRayf localRay = box.fToLocalRay(ray, localBox);
    EXPECT_EQ(localBox, tAabbf(tVec3f(-1.f, -2.f, -3.f), tVec3f(1.f, 2.f, 3.f)));
    f32 s = 0.f;
    EXPECT_TRUE(localBox.fIntersectRay(localRay, s));
    // The ray runs from -3 to 3 in local X and enters the box at -1, after 2 of its 6 units.
    EXPECT_NEAR(s, 1.f / 3.f, 1e-6f);
}

TEST(tObb, TransformMovesScaleIntoTheExtents)
{
    const tObbf box = fTurnedBox();
    tMat3f m(tQuatf(0.f, 0.f, cHalf, cHalf), tVec3f(0.f, 0.f, 10.f)); // 90° about Z
    m.fScaleLocal(tVec3f(2.f));
    const tObbf moved = box.fTransform(m);
    EXPECT_TRUE(moved.mExtents.fEqual(tVec3f(2.f, 4.f, 6.f), 1e-5f));
    // Axis 0 started at 45°, and a further 90° turns it to 135°.
    EXPECT_TRUE(moved.fAxis(0).fEqual(tVec3f(-cHalf, cHalf, 0.f), 1e-6f));
    EXPECT_TRUE(moved.mCenter.fEqual(m.fXformPoint(box.mCenter), 1e-6f));
    // Corner numbers must survive the transform too, so corner i is compared with the transformed
    // corner i.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(moved.fCorner(i).fEqual(m.fXformPoint(box.fCorner(i)), 1e-5f)) << i;
    EXPECT_EQ(box.fInflate(0.5f).mExtents, tVec3f(1.5f, 2.5f, 3.5f));
}

TEST(tObb, LerpBlendsTheOrientationSpherically)
{
    const tObbf a = fTurnedBox();
    // X × Z is -Y, so these axes are right-handed and a quaternion can represent them.
    const tObbf b(tVec3f(-1.f, 0.f, 5.f), tVec3f::cXAxis, tVec3f::cZAxis, tVec3f(0.f, -1.f, 0.f),
                  tVec3f(3.f, 2.f, 1.f));
    for (f32 fraction : {0.f, 1.f})
    {
        const tObbf& end = fraction == 0.f ? a : b;
        const tObbf blended = a.fLerp(b, fraction);
        EXPECT_TRUE(blended.mCenter.fEqual(end.mCenter, 1e-6f));
        EXPECT_TRUE(blended.mExtents.fEqual(end.mExtents, 1e-6f));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(blended.fAxis(i).fEqual(end.fAxis(i), 1e-5f)) << fraction << " " << i;
    }
    // Halfway between two turns about Z the box is turned halfway.
    const tObbf c(a.mCenter, tVec3f(-cHalf, cHalf, 0.f), tVec3f(-cHalf, -cHalf, 0.f), tVec3f::cZAxis,
                  a.mExtents);
    // Axis 0 points at 45° in a and at 135° in c, so halfway it points at 90°, along Y.
    EXPECT_TRUE(a.fLerp(c, 0.5f).fAxis(0).fEqual(tVec3f(0.f, 1.f, 0.f), 1e-5f));
    // The extents (1, 2, 3) and (3, 2, 1) average to 2 on each axis.
    EXPECT_TRUE(a.fLerp(b, 0.5f).mExtents.fEqual(tVec3f(2.f), 1e-6f));
}

TEST(tObb, UnitCubeMatrixPlacesTheCubeOnTheBox)
{
    const tObbd box(tVec3d(1.0, 2.0, 3.0), tVec3d(0.6, 0.8, 0.0), tVec3d(-0.8, 0.6, 0.0), tVec3d::cZAxis,
                    tVec3d(1.0, 2.0, 3.0));
    const tMat3d placed = box.fUnitCubeMatrix(tMat3d::cIdentity, 0.0);
    for (int i = 0; i < 8; ++i)
    {
        // The signs follow the bit order of fSignedExtents, so cube corner i must land on box
        // corner i.
        const tVec3d unitCorner((i & 1) ? -1.0 : 1.0, (i & 2) ? -1.0 : 1.0, (i & 4) ? -1.0 : 1.0);
        EXPECT_TRUE(placed.fXformPoint(unitCorner).fEqual(box.fCorner(i), 1e-5f)) << i;
    }
    // The inflation lengthens the half-extent vector.
    const tMat3d inflated = box.fUnitCubeMatrix(tMat3d::cIdentity, 1.0);
    // The cube corner (1, 1, 1) lies at the tip of the half-extent vector, whose length √14 grows
    // by the inflation of 1.
    EXPECT_NEAR(inflated.fXformPoint(tVec3d(1.0)).fDistance(box.mCenter), std::sqrt(14.0) + 1.0, 1e-5);
}
} // namespace
} // namespace Ekr::Math
