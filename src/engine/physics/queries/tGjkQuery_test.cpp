/*
 * Checks tGjkQuery against answers known by hand or from a formula, for separate, coincident and
 * overlapping spheres, boxes, cylinders and points. The tests build two support mappings, move one
 * with fAt where needed, run fCompute and read the closest points and the contact. For cores that
 * are apart, the depth is the sum of both margins less the distance between the cores, so a gap
 * comes out negative. When a shape moves after a run, fRefresh has to come before the next
 * fCompute, because the kept simplex still holds the old positions.
 */
#include "engine/physics/queries/tGjkQuery.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/support/tAabbSupportMapping.hpp"
#include "engine/physics/support/tCylinderSupportMapping.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/physics/support/tPointSupportMapping.hpp"
#include "engine/physics/support/tSphereSupportMapping.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// A placement that moves without turning, so expected points follow by adding the offset.
tMat3f fAt(const tVec3f& position)
{
    tMat3f m(1.f);
    m.fSetTranslation(position);
    return m;
}

TEST(GjkQuery, UnitSpheresThreeApartAreOneApart)
{
    const auto a = tSphereSupportMapping::fCreate(1.f);
    const auto b = tSphereSupportMapping::fCreate(1.f);
    b->fSetTransform(fAt(tVec3f(3.f, 0.f, 0.f)));
    tGjkQuery query(a.fGetRawPtr(), b.fGetRawPtr());
    query.fCompute();
    EXPECT_FALSE(query.fOverlap());
    // Round shapes end on the gain test, a few thousandths from the exact points.
    EXPECT_TRUE(query.fClosestPointA().fEqual(tVec3f(1.f, 0.f, 0.f), 0.01f));
    // B's surface starts at 3 - 1 = 2 and A's ends at 1, which leaves the gap of 1 that the depth
    // reports as -1.
    EXPECT_TRUE(query.fClosestPointB().fEqual(tVec3f(2.f, 0.f, 0.f), 0.01f));
    const tNewContact contact = query.fGetContact();
    EXPECT_TRUE(contact.mNormal.fEqual(tVec3f(-1.f, 0.f, 0.f), 0.01f));
    EXPECT_NEAR(contact.mDepth, -1.f, 1e-3f);
    // A closest point that is slightly off along the surface is still at distance 1 from B's
    // centre, so this bound can be ten times tighter than the one on the points themselves.
    EXPECT_NEAR((contact.mPoint - tVec3f(3.f, 0.f, 0.f)).fLength(), 1.f, 1e-3f) << "on B's surface";

    // A normal given by the caller replaces the normal and so moves the point, not the depth.
    const auto pointA = tPointSupportMapping::fCreate(tVec3f(0.f), 0.5f);
    // The cores are single points and the margins carry the whole size: the depth is 0.5 + 0.25 -
    // 3 = -2.25, and the contact point is B's core point moved by B's margin along the given
    // normal.
    const auto pointB = tPointSupportMapping::fCreate(tVec3f(3.f, 0.f, 0.f), 0.25f);
    tGjkQuery points(pointA.fGetRawPtr(), pointB.fGetRawPtr());
    points.fCompute();
    const tVec3f up = tVec3f::cYAxis;
    const tNewContact given = points.fGetContact(&up);
    EXPECT_NEAR(given.mDepth, 0.75f - 3.f, 1e-5f);
    EXPECT_EQ(given.mNormal, up);
    EXPECT_EQ(given.mPoint, tVec3f(3.f, 0.25f, 0.f));
}

TEST(GjkQuery, BoxesApartByAQuarterAlongX)
{
    const auto a = tAabbSupportMapping::fCreate(tVec3f(1.f), 0.f);
    const auto b = tAabbSupportMapping::fCreate(tVec3f(1.f), 0.f);
    // B's near face lies at 2.25 - 1 = 1.25, a quarter beyond A's at 1. The faces are parallel and
    // partly face each other, so many pairs of points are equally close and only x is determined.
    b->fSetTransform(fAt(tVec3f(2.25f, 0.25f, 0.25f)));
    tGjkQuery query(a.fGetRawPtr(), b.fGetRawPtr());
    query.fCompute();
    EXPECT_FALSE(query.fOverlap());
    EXPECT_NEAR(query.fClosestPointA().x, 1.f, 1e-3f);
    EXPECT_NEAR(query.fClosestPointB().x, 1.25f, 1e-3f);
    const tNewContact contact = query.fGetContact();
    EXPECT_TRUE(contact.mNormal.fEqual(tVec3f(-1.f, 0.f, 0.f), 1e-3f));
    EXPECT_NEAR(contact.mDepth, -0.25f, 1e-3f);
}

TEST(GjkQuery, DeeplyOverlappingBoxesReportThePenetrationPlusBothMargins)
{
    for (const bool debug : {false, true})
    {
        // The debug history may repeat a vertex; the full simplex must never grow past four.
        const tScopedDevVar history("Physics_Collision_GJK_Debug", debug ? "true" : "false");
        const auto a =
            tObbSupportMapping::fCreate(Math::tObbf(Math::tAabbf(tVec3f(-1.f), tVec3f(1.f))), 0.05f);
        const auto b =
            tObbSupportMapping::fCreate(Math::tObbf(Math::tAabbf(tVec3f(-1.f), tVec3f(1.f))), 0.1f);
        // The cores overlap along x from B's near face at 0.5 to A's face at 1.
        b->fSetTransform(fAt(tVec3f(1.5f, 0.2f, 0.1f)));
        tGjkQuery query(a.fGetRawPtr(), b.fGetRawPtr());
        query.fCompute();
        ASSERT_TRUE(query.fOverlap()) << debug;
        // Enclosing the origin takes a tetrahedron, so an overlap ends with all four slots in use.
        EXPECT_EQ(query.fCount(), 4u);
        EXPECT_EQ(query.fHistory().fCount() != 0, debug);
        const tNewContact contact = query.fGetContact();
        EXPECT_NEAR(contact.mDepth, query.fPenetrationDepth() + 0.15f, 1e-6f);
        EXPECT_EQ(contact.mNormal, query.fPenetrationNormal());
        EXPECT_NEAR(contact.mNormal.fLength(), 1.f, 1e-5f);
        EXPECT_GT(query.fPenetrationDepth(), 0.f);
        // The normal points from B towards A: B lies on the +x side.
        EXPECT_LT(contact.mNormal.x, 0.f);

        // Moved apart, the warm start finds them separated again.
        b->fSetTransform(fAt(tVec3f(3.f, 0.2f, 0.1f)));
        query.fRefresh();
        query.fCompute();
        EXPECT_FALSE(query.fOverlap());
        // B's near face is now at x = 2 and A's is at 1, so the cores are 1 apart and the margins
        // of 0.05 and 0.1 take 0.15 off that.
        EXPECT_NEAR(query.fGetContact().mDepth, 0.15f - 1.f, 1e-3f);
    }
}

TEST(GjkQuery, APointInsideARoundShapeOverlapsIt)
{
    // The first simplex of a point in a sphere or cylinder runs through the point itself; the
    // query searches across it and finds the point enclosed, not touching.
    const auto sphere = tSphereSupportMapping::fCreate(1.f);
    const auto cylinder =
        tCylinderSupportMapping::fCreate(Math::tCylinderf(tVec3f(0.f), tVec3f::cYAxis, 1.f, 0.5f), 0.f);
    const tSupportMapping* shapes[] = {sphere.fGetRawPtr(), cylinder.fGetRawPtr()};
    // For the sphere and the first point, the support along (0, 1, 0) gives the difference (0,
    // 0.8, 0) and the opposite one (0, -1.2, 0): the segment between them passes through the
    // origin. The last point gives the same case with the origin halfway along.
    const tVec3f points[] = {tVec3f(0.f, 0.2f, 0.f), tVec3f(0.3f, 0.2f, -0.1f), tVec3f(0.f)};
    for (const tSupportMapping* shape : shapes)
    {
        for (const tVec3f& point : points)
        {
            const auto inside = tPointSupportMapping::fCreate(point, 0.f);
            // The shapes were created non-const, so casting the const away for the query's
            // constructor is well defined.
            tGjkQuery query(const_cast<tSupportMapping*>(shape), inside.fGetRawPtr());
            query.fCompute();
            EXPECT_TRUE(query.fOverlap()) << point.x << " " << point.y << " " << point.z;
        }
    }
}

TEST(GjkQuery, WithoutIterationsTheClosestPointsAreTheFirstVertex)
{
    // With no support steps allowed, fCompute goes straight from the starting vertex to the
    // closest points.
    const tScopedDevVar iterations("Physics_Collision_GJK_MaxIterations", "0");
    // All four top corners of the box tie along (0, 1, 0); the expected point (1, 2, 3) depends on
    // the tie going to the positive x and z corner.
    const auto a = tAabbSupportMapping::fCreate(tVec3f(1.f, 2.f, 3.f), 0.f);
    const auto b = tSphereSupportMapping::fCreate(0.5f);
    b->fSetTransform(fAt(tVec3f(5.f, 0.f, 0.f)));
    tGjkQuery query(a.fGetRawPtr(), b.fGetRawPtr());
    query.fCompute();
    EXPECT_EQ(query.fCount(), 1u);
    // A's support along (0, 1, 0), B's along (0, -1, 0).
    EXPECT_EQ(query.fClosestPointA(), tVec3f(1.f, 2.f, 3.f));
    EXPECT_EQ(query.fClosestPointB(), tVec3f(5.f, -0.5f, 0.f));
}

TEST(GjkQuery, CoincidentClosestPointsGiveTheUpNormal)
{
    const auto a = tPointSupportMapping::fCreate(tVec3f(1.f, 2.f, 3.f), 0.5f);
    const auto b = tPointSupportMapping::fCreate(tVec3f(1.f, 2.f, 3.f), 0.25f);
    tGjkQuery query(a.fGetRawPtr(), b.fGetRawPtr());
    query.fCompute();
    // The difference of two equal points is the origin alone, which no tetrahedron encloses, so
    // this counts as a distance of 0 and not as an overlap.
    EXPECT_FALSE(query.fOverlap());
    const tNewContact contact = query.fGetContact();
    // A zero distance has no direction, so the normal falls back to up; the point is then the
    // shared position raised by B's margin of 0.25.
    EXPECT_EQ(contact.mNormal, tVec3f::cYAxis);
    EXPECT_FLOAT_EQ(contact.mDepth, 0.75f);
    EXPECT_EQ(contact.mPoint, tVec3f(1.f, 2.25f, 3.f));
}

// Separated spheres and axis-aligned boxes against the closed-form distance from the sphere's
// centre to the box, from a fresh start and warm after a move, with and without the progress
// test.
TEST(GjkQuery, RandomSpheresAndBoxesMatchTheClosedFormDistance)
{
    for (const char* progress : {"true", "false"})
    {
        const tScopedDevVar tolerance("Physics_Collision_GJK_ToleranceDo", progress);
        // The seed is the same in both rounds, so both settings of the progress test see the same
        // pairs.
        tRandom random(1155);
        const auto draw = [&random](f32 low, f32 high) { return random.fFloat(low, high); };
        u32 pairs = 0;
        while (pairs < 200)
        {
            // Each number is drawn in its own statement because C++ leaves the order of evaluating
            // function arguments open; drawing inside the constructor call could swap the values
            // between compilers.
            const f32 hx = draw(0.1f, 2.f);
            const f32 hy = draw(0.1f, 2.f);
            const f32 hz = draw(0.1f, 2.f);
            const tVec3f half(hx, hy, hz);
            const f32 boxMargin = draw(0.f, 0.2f);
            const f32 radius = draw(0.1f, 1.5f);
            const bool cored = random.fBool();
            tVec3f centres[2];
            for (tVec3f& centre : centres)
            {
                const f32 x = draw(-5.f, 5.f);
                const f32 y = draw(-5.f, 5.f);
                const f32 z = draw(-5.f, 5.f);
                centre = tVec3f(x, y, z);
            }
            const f32 bx = draw(-1.f, 1.f);
            const f32 by = draw(-1.f, 1.f);
            const f32 bz = draw(-1.f, 1.f);
            const tVec3f boxAt(bx, by, bz);
            const Math::tAabbf box(boxAt - half, boxAt + half);
            // Both positions must keep the sphere at least 0.05 from the box without its margin.
            // The margin can reach 0.2, so the inflated shapes may still overlap and the depth may
            // be positive while fOverlap stays false.
            if (box.fDistance(centres[0]) < radius + 0.05f || box.fDistance(centres[1]) < radius + 0.05f)
            {
                continue;
            }
            ++pairs;

            const auto a = tAabbSupportMapping::fCreate(half, boxMargin);
            a->fSetTransform(fAt(boxAt));
            // The sphere as a core of its own, or as a point whose margin is the radius.
            const tSupportMappingPtr b =
                cored ? tSupportMappingPtr(tSphereSupportMapping::fCreate(radius).fGetRawPtr())
                      : tSupportMappingPtr(tPointSupportMapping::fCreate(tVec3f(0.f), radius).fGetRawPtr());
            tGjkQuery query(a.fGetRawPtr(), b.fGetRawPtr());
            for (u32 step = 0; step < 2; ++step)
            {
                b->fSetTransform(fAt(centres[step]));
                if (step == 0)
                {
                    query.fCompute();
                }
                else
                {
                    query.fRefresh();
                    query.fCompute();
                }
                // The formula holds for either form of the sphere, as the radius is taken off the
                // distance or added to the margins. With a centre distance of 2, a radius of 0.5
                // and a box margin of 0.1, both give -1.4.
                const f32 expected = boxMargin - (box.fDistance(centres[step]) - radius);
                const tNewContact contact = query.fGetContact();
                EXPECT_NEAR(contact.mDepth, expected, 1e-3f) << pairs << " step " << step << " " << progress;
                EXPECT_FALSE(query.fOverlap());
            }
        }
    }
}
} // namespace
} // namespace Ekr
