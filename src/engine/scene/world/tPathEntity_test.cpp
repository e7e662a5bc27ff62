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
    EXPECT_EQ(fLogicCast<tPathEntity>(static_cast<tEntity*>(b.fGetRawPtr())), b.fGetRawPtr());
    const s32 before = b->fRefCount();
    {
        tNavGraph graph;
        graph.fSetRoot(a.fGetRawPtr(), 3);
        graph.fGenerate();
        EXPECT_EQ(graph.fNodes().size(), 3u);
        EXPECT_EQ(graph.fEdges().size(), 2u);
        EXPECT_EQ(b->fRefCount(), before + 1);
        // A unit footprint: a point 0.9 from c's centre is walkable, 1.1 is not.
        EXPECT_TRUE(graph.fIsWalkable(Math::tVec3f(10.9f, 0.f, 10.f)));
        EXPECT_FALSE(graph.fIsWalkable(Math::tVec3f(11.1f, 0.f, 11.f)));
    }
    EXPECT_EQ(b->fRefCount(), before);
}
} // namespace Ekr
