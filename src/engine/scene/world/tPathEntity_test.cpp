/*
 * Exercises path points through a navigation graph, through distances along a path and through
 * script. The points are built in code without definitions and joined by fLinkNext, so linking by
 * GUID takes no part. Reference pointers in each test hold the points, because links do not.
 */
#include "engine/scene/world/tPathEntity.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
TEST(PathEntity, AGraphFloodsLinkedPointsAndHoldsThemWhileItHasNodes)
{
    tRefCounterPtr<tPathEntity> a(new tPathEntity()), b(new tPathEntity()), c(new tPathEntity());
    a->fMoveTo(Math::tVec3f(0.f, 0.f, 0.f));
    b->fMoveTo(Math::tVec3f(10.f, 0.f, 0.f));
    c->fMoveTo(Math::tVec3f(10.f, 0.f, 10.f));
    a->fLinkNext(*b);
    b->fLinkNext(*c);
    // The cast starts from the base type on purpose, so the class token has to find the derived
    // class.
    EXPECT_EQ(fLogicCast<tPathEntity>(static_cast<tEntity*>(b.fGetRawPtr())), b.fGetRawPtr());
    // Taken after linking, so the later comparison shows only what the graph adds.
    const s32 before = b->fRefCount();
    {
        tNavGraph graph;
        graph.fSetRoot(a.fGetRawPtr(), 3);
        graph.fGenerate();
        EXPECT_EQ(graph.fNodes().size(), 3u);
        EXPECT_EQ(graph.fEdges().size(), 2u);
        // The graph holds one reference for b's node; the inner scope destroys the graph, which
        // must give it back.
        EXPECT_EQ(b->fRefCount(), before + 1);
        // A unit footprint: a point 0.9 from c's centre is walkable, 1.1 is not.
        EXPECT_TRUE(graph.fIsWalkable(Math::tVec3f(10.9f, 0.f, 10.f)));
        EXPECT_FALSE(graph.fIsWalkable(Math::tVec3f(11.1f, 0.f, 11.f)));
    }
    EXPECT_EQ(b->fRefCount(), before);
}
} // namespace Ekr

#include "engine/scene/world/PathEntityScriptExports.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"

namespace Ekr
{
namespace
{
tRefCounterPtr<tPathEntity> fPointAt(f32 x, f32 y, f32 z)
{
    tRefCounterPtr<tPathEntity> point(new tPathEntity());
    point->fMoveTo(Math::tVec3f(x, y, z));
    return point;
}
} // namespace

// A path (0,0,0) -> (3,4,0) -> (3,4,0) -> (3,4,12): segments of 5, 0 and 12.
TEST(PathEntity, APointAlongThePathWalksFirstNextPointsAndStopsAtTheEnd)
{
    const auto a = fPointAt(0.f, 0.f, 0.f);
    const auto b = fPointAt(3.f, 4.f, 0.f);
    const auto same = fPointAt(3.f, 4.f, 0.f);
    const auto c = fPointAt(3.f, 4.f, 12.f);
    const auto branch = fPointAt(-100.f, 0.f, 0.f);
    a->fLinkNext(*b);
    // Linked second, so it is next point 1 and the walk must never turn towards it.
    a->fLinkNext(*branch);
    b->fLinkNext(*same);
    same->fLinkNext(*c);

    struct tCase
    {
        f32 mDistance;
        bool mAlong;
        Math::tVec3f mPoint;
    };
    // The first segment has direction (0.6, 0.8, 0), so 2.5 gives (1.5, 2, 0). For 8, the first
    // segment leaves 3, the empty one takes nothing, and 3 along z remains. 17 is 5 + 0 + 12,
    // exactly the end and still true; 40 has 23 left over and gives false with the last point.
    const tCase cases[] = {
        {0.f, true, {0.f, 0.f, 0.f}},
        {2.5f, true, {1.5f, 2.f, 0.f}},
        {5.f, true, {3.f, 4.f, 0.f}},
        // Past the zero-length segment with the distance unchanged.
        {8.f, true, {3.f, 4.f, 3.f}},
        {17.f, true, {3.f, 4.f, 12.f}},
        {40.f, false, {3.f, 4.f, 12.f}},
    };
    for (const tCase& c : cases)
    {
        // Starts at a position no case expects, so a call that left it unwritten would fail.
        Math::tVec3f out(-1.f, -1.f, -1.f);
        EXPECT_EQ(a->fPointAlongPath(c.mDistance, out), c.mAlong) << c.mDistance;
        EXPECT_NEAR((out - c.mPoint).fLength(), 0.f, 1e-5f) << c.mDistance;
    }
    // A point without next points gives its own position and false.
    Math::tVec3f out;
    // Even a distance of 0 gives false here, as there is no segment for it to lie on.
    EXPECT_FALSE(c->fPointAlongPath(0.f, out));
    EXPECT_EQ(out, Math::tVec3f(3.f, 4.f, 12.f));
}

// A loop of coincident points never uses up the distance: the walk ends instead of spinning.
TEST(PathEntity, ALoopOfCoincidentPointsEndsTheWalk)
{
    const auto a = fPointAt(1.f, 2.f, 3.f);
    const auto b = fPointAt(1.f, 2.f, 3.f);
    a->fLinkNext(*b);
    b->fLinkNext(*a);
    Math::tVec3f out;
    // At a the distance stays 1, so the run begins there; at b it is still 1 and the next point is
    // a again, which ends the walk.
    EXPECT_FALSE(a->fPointAlongPath(1.f, out));
    EXPECT_EQ(out, Math::tVec3f(1.f, 2.f, 3.f));
    // A real loop is walked round for as long as the distance lasts.
    b->fMoveTo(Math::tVec3f(1.f, 2.f, 5.f));
    // Each way round is now 2 long: 5 leaves 3 at b, then 1 back at a, so the point lies 1 past
    // a's z of 3.
    EXPECT_TRUE(a->fPointAlongPath(5.f, out));
    EXPECT_NEAR(out.z, 4.f, 1e-5f);
}

using PathEntityScript = tEntityScriptTestVm;

TEST_F(PathEntityScript, ScriptsWalkTheLinksAndOutOfRangeIndicesGiveNull)
{
    fExportPathEntity(fVm());
    const auto a = fPointAt(0.f, 0.f, 0.f);
    const auto b = fPointAt(1.f, 0.f, 0.f);
    const auto c = fPointAt(2.f, 0.f, 0.f);
    b->fSetName(tStringPtr("b"));
    c->fSetName(tStringPtr("c"));
    a->fLinkNext(*b);
    a->fLinkNext(*c);
    fVm().fRootTable().fSetInstance("a", a.fGetRawPtr());
    // Handed over as a plain entity, so the script has to convert it with AsPathEntity before it
    // can use the links.
    fVm().fRootTable().fSetInstance("plain", static_cast<tEntity*>(b.fGetRawPtr()));
    EXPECT_EQ(fEval<s32>("a.NextPointCount()"), 2);
    EXPECT_EQ(fEval<s32>("a.PrevPointCount()"), 0);
    EXPECT_EQ(fEval<s32>("a.NextPoint(1).PrevPointCount()"), 1);
    EXPECT_TRUE(fEval<bool>("a.NextPoint(2) == null && a.NextPoint(-1) == null && a.PrevPoint(0) == null"));
    // From b back to its previous point a, then on to a's first next point, which is b again.
    EXPECT_EQ(fEval<std::string>("PathEntity.AsPathEntity(plain).PrevPoint(0).NextPoint(0).GetName()"), "b");
    const tRefCounterPtr<tEntity> other = fEntityScriptNamed("other", nullptr);
    fVm().fRootTable().fSetInstance("other", other.fGetRawPtr());
    EXPECT_TRUE(
        fEval<bool>("PathEntity.AsPathEntity(other) == null && PathEntity.AsPathEntity(null) == null"));
    // The function writes to the root table's names, where the next check reads it; "bc" also
    // shows that points are visited in the order they were linked.
    ASSERT_TRUE(fRun("names <- \"\"; a.ForEachNextPt(function(p) { ::names += p.GetName(); });"));
    EXPECT_EQ(fEval<std::string>("names"), "bc");
    // A point made by script has no definition and no links.
    EXPECT_EQ(fEval<s32>("PathEntity().NextPointCount()"), 0);
}
} // namespace Ekr
