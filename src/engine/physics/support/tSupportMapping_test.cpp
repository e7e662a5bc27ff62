/*
 * Checks the support mappings mostly through the base class's world queries. A table fixes the
 * answer and vertex id of several kinds, including how each settles ties and zero components.
 * Further tests move mappings and look stored vertices up again, rebuild a placed box, refuse an
 * empty cloud and count live objects in a pool. The expected ids depend on vertex order and on
 * strict or loose comparisons, so a change to either in a mapping shows up here.
 */
#include "engine/physics/support/tAabbSupportMapping.hpp"
#include "engine/physics/support/tCylinderSupportMapping.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/physics/support/tPointCapsuleSupportMapping.hpp"
#include "engine/physics/support/tPointCloudSupportMapping.hpp"
#include "engine/physics/support/tPointSupportMapping.hpp"
#include "engine/physics/support/tSphereSupportMapping.hpp"
#include "engine/physics/support/tTriangleSupportMapping.hpp"

#include "engine/math/tQuaternion.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;

// Points 0 and 2 share the greatest x, which sets up the tie case, while only point 3 reaches
// along z. The array outlives the tests, as the cloud mappings refer to these points without
// owning them.
const tVec3f cCloud[] = {tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f), tVec3f(1.f, 1.f, 0.f),
                         tVec3f(-1.f, 0.f, 2.f)};

TEST(SupportMapping, EachKindAnswersItsFarthestCorePointAndVertexId)
{
    const auto sphere = tSphereSupportMapping::fCreate(2.f);
    // Radius 0.5, half height 1; one along y (its frame is the identity), one along z.
    const auto cylinder =
        tCylinderSupportMapping::fCreate(Math::tCylinderf(tVec3f(0.f), tVec3f::cYAxis, 1.f, 0.5f), 0.f);
    const auto turned =
        tCylinderSupportMapping::fCreate(Math::tCylinderf(tVec3f(0.f), tVec3f::cZAxis, 1.f, 0.5f), 0.f);
    const auto capsule =
        tPointCapsuleSupportMapping::fCreate(Math::tCapsulef(tVec3f(0.f), tVec3f::cYAxis, 1.5f, 0.25f));
    const auto box = tAabbSupportMapping::fCreate(tVec3f(1.f, 2.f, 3.f), 0.f);
    const auto cloud = tPointCloudSupportMapping::fCreate(tHullVertices(cCloud, 4), tMat3f::cIdentity, 0.f);
    const auto triangle = tTriangleSupportMapping::fCreate(tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f),
                                                           tVec3f(1.f, 1.f, 0.f), 0.f);
    const auto point = tPointSupportMapping::fCreate(tVec3f(3.f, 2.f, 1.f), 0.5f);
    // A factory may return an empty handle, so this has to stop the test before the handles are
    // used.
    ASSERT_TRUE(sphere && cylinder && turned && capsule && box && cloud && triangle && point);
    // These three kinds are made with the identity as their transform, and their own frame comes
    // in only through this call. Without it the turned cylinder would still answer along y.
    cylinder->fSetTransform(tMat3f::cIdentity);
    turned->fSetTransform(tMat3f::cIdentity);
    capsule->fSetTransform(tMat3f::cIdentity);

    struct tCase
    {
        const char* mName;
        // Not owning: the handles above keep the mappings alive while the table is used.
        const tSupportMapping* mMapping;
        tVec3f mDirection;
        tVec3f mPoint;
        s32 mId;
    };
    // The box ids follow from the sign masks. Downwards only y is negative, giving 2, and the zero
    // x and z take the positive side; (-1, 0, -1) gives 1 + 4 = 5. In both triangle ties the later
    // vertex is expected, whereas the cloud keeps the earlier one.
    const tCase cases[] = {
        {"sphere, zero direction", sphere.fGetRawPtr(), tVec3f(0.f), tVec3f(0.f, 2.f, 0.f), -1},
        {"sphere", sphere.fGetRawPtr(), tVec3f(0.f, 0.f, -5.f), tVec3f(0.f, 0.f, -2.f), -1},
        // Along the axis: the end centre moved out by the radius along local x.
        {"cylinder along its axis", cylinder.fGetRawPtr(), tVec3f(0.f, 1.f, 0.f), tVec3f(0.5f, 1.f, 0.f), -1},
        // Exactly across the axis: the - end.
        {"cylinder across its axis", cylinder.fGetRawPtr(), tVec3f(0.f, 0.f, 1.f), tVec3f(0.f, -1.f, 0.5f),
         -1},
        {"turned cylinder along its axis", turned.fGetRawPtr(), tVec3f(0.f, 0.f, 1.f), tVec3f(0.5f, 0.f, 1.f),
         -1},
        {"turned cylinder", turned.fGetRawPtr(), tVec3f(-3.f, 0.f, -1.f), tVec3f(-0.5f, 0.f, -1.f), -1},
        {"capsule across its axis", capsule.fGetRawPtr(), tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.5f, 0.f), 0},
        {"capsule against its axis", capsule.fGetRawPtr(), tVec3f(1.f, -1.f, 0.f), tVec3f(0.f, -1.5f, 0.f),
         1},
        {"box down", box.fGetRawPtr(), tVec3f(0.f, -1.f, 0.f), tVec3f(1.f, -2.f, 3.f), 2},
        {"box", box.fGetRawPtr(), tVec3f(-1.f, 0.f, -1.f), tVec3f(-1.f, 2.f, -3.f), 5},
        {"cloud, tie", cloud.fGetRawPtr(), tVec3f(1.f, 0.f, 0.f), tVec3f(1.f, 0.f, 0.f), 0},
        {"cloud", cloud.fGetRawPtr(), tVec3f(0.f, 0.f, 1.f), tVec3f(-1.f, 0.f, 2.f), 3},
        {"triangle, tie", triangle.fGetRawPtr(), tVec3f(1.f, 0.f, 0.f), tVec3f(1.f, 1.f, 0.f), 2},
        {"triangle, tie of the first two", triangle.fGetRawPtr(), tVec3f(-1.f, -1.f, 0.f),
         tVec3f(0.f, 1.f, 0.f), 1},
        {"triangle", triangle.fGetRawPtr(), tVec3f(-1.f, 1.f, 0.f), tVec3f(0.f, 1.f, 0.f), 1},
        {"point", point.fGetRawPtr(), tVec3f(1.f, 0.f, 0.f), tVec3f(3.f, 2.f, 1.f), 0},
    };
    for (const tCase& c : cases)
    {
        const tSupportPoint support = c.mMapping->fSupport(c.mDirection);
        // Positions get a tolerance because they pass through a transform and, for some kinds, a
        // normalisation; ids must match exactly.
        EXPECT_TRUE(support.mPoint.fEqual(c.mPoint, 1e-6f))
            << c.mName << ": " << support.mPoint.x << " " << support.mPoint.y << " " << support.mPoint.z;
        EXPECT_EQ(support.mId, c.mId) << c.mName;
    }
    EXPECT_FALSE(sphere->fHasVertices());
    EXPECT_FALSE(cylinder->fHasVertices());
    EXPECT_TRUE(capsule->fHasVertices() && box->fHasVertices() && cloud->fHasVertices() &&
                point->fHasVertices());
    // The capsule's factory takes no margin; this one is its radius.
    EXPECT_FLOAT_EQ(capsule->fMargin(), 0.25f);
    // The four points add up to (1, 2, 2), and a quarter of that is the mean.
    EXPECT_EQ(cloud->fCentre(), tVec3f(0.25f, 0.5f, 0.5f));
}

TEST(SupportMapping, ACloudWithoutPointsGivesAnEmptyHandle)
{
    EXPECT_FALSE(tPointCloudSupportMapping::fCreate(tHullVertices(), tMat3f::cIdentity, 0.f));
}

TEST(SupportMapping, StoredSupportPointsFollowTheShapeThroughItsTransform)
{
    // The axis already has unit length, as 0.36 + 0.64 = 1.
    const tMat3f placed(Math::tQuatf(Math::tAxisAnglef(tVec3f(0.f, 0.6f, 0.8f), 0.7f)),
                        tVec3f(1.f, -2.f, 3.f));
    const tMat3f moved(Math::tQuatf(Math::tAxisAnglef(tVec3f(1.f, 0.f, 0.f), -1.2f)), tVec3f(-4.f, 0.f, 2.f));
    const tMat3f local(Math::tQuatf(Math::tAxisAnglef(tVec3f(0.f, 0.f, 1.f), 0.4f)), tVec3f(0.f, 1.f, 0.f));
    // Each base handle takes a reference of its own from the raw pointer while the factory's
    // temporary handle is still alive, so the mapping survives the end of that expression.
    const tRefCounterPtr<tSupportMapping> mappings[] = {
        tSupportMappingPtr(
            tObbSupportMapping::fCreate(Math::tObbf(tVec3f(0.5f, 0.f, 0.f), tVec3f::cXAxis, tVec3f::cYAxis,
                                                    tVec3f::cZAxis, tVec3f(1.f, 2.f, 0.5f)),
                                        0.f)
                .fGetRawPtr()),
        tSupportMappingPtr(tAabbSupportMapping::fCreate(tVec3f(1.f, 2.f, 3.f), 0.f).fGetRawPtr()),
        tSupportMappingPtr(tPointCapsuleSupportMapping::fCreate(
                               Math::tCapsulef(tVec3f(0.f, 0.f, 1.f), tVec3f::cXAxis, 2.f, 0.1f))
                               .fGetRawPtr()),
        tSupportMappingPtr(
            tPointCloudSupportMapping::fCreate(tHullVertices(cCloud, 4), local, 0.f).fGetRawPtr()),
        tSupportMappingPtr(tTriangleSupportMapping::fCreate(tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 1.f, 0.f),
                                                            tVec3f(0.f, 0.f, 1.f), 0.f)
                               .fGetRawPtr()),
        tSupportMappingPtr(tPointSupportMapping::fCreate(tVec3f(3.f, 2.f, 1.f), 0.f).fGetRawPtr()),
    };
    const tVec3f directions[] = {tVec3f(1.f, 2.f, 3.f), tVec3f(-1.f, 0.5f, 0.f), tVec3f(0.f, -1.f, -1.f)};
    // The bound has to match the number of mappings in the array above.
    for (u32 m = 0; m < 6; ++m)
    {
        tSupportMapping& mapping = *mappings[m];
        for (const tVec3f& direction : directions)
        {
            // Placed afresh for each direction, because the previous round left the mapping at the
            // moved transform.
            mapping.fSetTransform(placed);
            tSupportPoint support = mapping.fSupport(direction);
            tSupportPoint again = support;
            // Without a move in between, looking the vertex up by its id must reproduce the
            // support point.
            mapping.fVertex(again);
            EXPECT_TRUE(again.mPoint.fEqual(support.mPoint, 1e-5f)) << m;
            EXPECT_EQ(again.mId, support.mId) << m;

            // The same vertex after a move is the vertex the moved shape answers.
            mapping.fSetTransform(moved);
            // The direction is turned along with the shape: back through the old placement, then
            // out through the new one. In the mapping's own frame it is the same direction as
            // before, so the same vertex has to win.
            const tSupportPoint fresh =
                mapping.fSupport(moved.fXformVector(placed.fInverse().fXformVector(direction)));
            // The record still holds the position from the first placement; its id is what leads
            // to the new one.
            mapping.fVertex(support);
            EXPECT_EQ(support.mId, fresh.mId) << m;
            EXPECT_TRUE(support.mPoint.fEqual(fresh.mPoint, 1e-5f)) << m;
        }
    }
}

TEST(SupportMapping, ARebuiltBoxKeepsThePlaceItWasPutIn)
{
    const auto box = tObbSupportMapping::fCreate(
        Math::tObbf(tVec3f(1.f, 0.f, 0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, tVec3f(1.f)), 0.f);
    ASSERT_TRUE(box);
    // The centre (1, 0, 0) plus half extents of 1 on each axis gives the corner (2, 1, 1), with no
    // fSetTransform needed first.
    EXPECT_EQ(box->fSupport(tVec3f(1.f)).mPoint, tVec3f(2.f, 1.f, 1.f)) << "made in its own frame";
    tMat3f parent(1.f);
    parent.fSetTranslation(tVec3f(0.f, 10.f, 0.f));
    box->fSetTransform(parent);
    // No fSetTransform follows, so the placement can only come from what the rebuild recovers.
    box->fRebuild(Math::tObbf(tVec3f(0.f, 0.f, 5.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis,
                              tVec3f(2.f, 3.f, 4.f)));
    // The new centre (0, 0, 5) plus the extents gives (2, 3, 9), and the kept parent lifts it by
    // 10 to y = 13. A lost parent would leave y at 3.
    EXPECT_EQ(box->fSupport(tVec3f(1.f)).mPoint, tVec3f(2.f, 13.f, 9.f));
}

TEST(SupportMapping, EachKindComesFromItsOwnPool)
{
    tObjectPool& pool = tObbSupportMapping::fPool();
    // Counts are compared with this starting value, so mappings already alive in the pool do not
    // matter.
    const s32 before = pool.fLiveCount();
    {
        const auto box =
            tObbSupportMapping::fCreate(Math::tObbf(Math::tAabbf(tVec3f(0.f), tVec3f(1.f))), 0.f);
        // A second handle to the same mapping, so the live count must rise by one and not by two.
        const tSupportMappingPtr copy(box.fGetRawPtr());
        EXPECT_EQ(pool.fLiveCount(), before + 1);
        // The page size is the 512 given in the class's tPooledObject base.
        EXPECT_EQ(pool.fObjectsPerPage(), 512u);
    }
    // Both handles ended with the block, so the last release must have returned the mapping to the
    // pool.
    EXPECT_EQ(pool.fLiveCount(), before);
}
} // namespace
} // namespace Ekr
