/*
 * Checks how a grid is cut into cells, linked, filled with fragments and emptied again, by
 * building real grids under one owner entity. A test first makes fragments, then grids, because a
 * grid is built from the fragments collected up to then. Links between grids need a second pass
 * once the grids concerned exist. Expected slots follow the cell index, in which z runs fastest
 * and x slowest. The fixture owns fragments and grids, and its teardown undoes the grids before
 * the scene below them goes.
 */
#include "engine/scene/breakables/tUberBreakableGrid.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/scene/breakables/tBreakableTestScene_test.hpp"

#include <vector>

namespace Ekr
{
namespace
{
using BreakableTest::fBox;
using BreakableTest::fMesh;
using Math::tVec3f;
using Math::tVec3u;

class BreakableGrid : public BreakableTest::tBreakableScene
{
protected:
    // The returned pointer is borrowed: `mFragments` holds the reference that keeps the fragment
    // alive for the whole test.
    tBreakableFragment* fFragment(const Math::tAabbf& box)
    {
        mFragments.fPushBack(tBreakableFragmentPtr(new tBreakableFragment(fMesh(*mOwner, box, 1))));
        return mFragments.fBack().fGetRawPtr();
    }

    // Builds at once with the fragments made so far, so a fragment added later does not reach this
    // grid. The array holds pointers to the grids, so a returned reference stays good when further
    // grids are added.
    tUberBreakableGrid& fGrid(const Math::tAabbf& box, const tVec3u& counts)
    {
        mGrids.fPushBack(tUberBreakableGridPtr(new tUberBreakableGrid(mOwner, box, counts)));
        mGrids.fBack()->fBuild(mFragments);
        return *mGrids.fBack();
    }

    void TearDown() override
    {
        // A grid holds a counted reference to the owner, and the array itself lives until the
        // fixture is destroyed. Without this loop the owner would still be held while the base
        // class tears the scene down.
        for (u32 i = 0; i < mGrids.fCount(); ++i)
        {
            mGrids[i]->fDestroyPieces();
        }
        BreakableTest::tBreakableScene::TearDown();
    }

    tGrowableArray<tBreakableFragmentPtr> mFragments;
    tGrowableArray<tUberBreakableGridPtr> mGrids;
};

TEST_F(BreakableGrid, CountsWithAZeroOrOverTheLimitMakeNothing)
{
    fFragment(fBox(0, 0, 0, 3, 3, 3));
    // Each axis is zero once, so a single zero count is enough to leave the grid without slots.
    // Updating and counting must then still work on the empty grid.
    for (const tVec3u& counts : {tVec3u(0, 2, 2), tVec3u(2, 0, 2), tVec3u(2, 2, 0)})
    {
        tUberBreakableGrid& grid = fGrid(fBox(0, 0, 0, 3, 3, 3), counts);
        EXPECT_EQ(grid.fSlotCount(), 0u);
        grid.fUpdate(0.1f);
        u32 broken = 0;
        u32 total = 0;
        grid.fCountBrokenPieces(broken, total, true);
        EXPECT_EQ(broken + total, 0u);
    }
    // 2^36 cells overflow 32 bits to 0: the product is taken in 64 bits.
    tLogCapture log;
    tUberBreakableGrid& huge = fGrid(fBox(0, 0, 0, 3, 3, 3), tVec3u(1u << 12, 1u << 12, 1u << 12));
    EXPECT_EQ(huge.fSlotCount(), 0u);
    EXPECT_NE(log.fText().find("over the limit"), std::string::npos) << log.fText();
    // 16 * 16 * 17 is 4352, over the limit of 4096, while 16 * 16 * 16 is exactly 4096 and still
    // allowed: the limit is inclusive.
    EXPECT_EQ(fGrid(fBox(0, 0, 0, 3, 3, 3), tVec3u(16, 16, 17)).fSlotCount(), 0u);
    EXPECT_EQ(fGrid(fBox(0, 0, 0, 3, 3, 3), tVec3u(16, 16, 16)).fSlotCount(), 4096u);
}

TEST_F(BreakableGrid, SingleCellIsTopAndBottomAndLinksAcrossGridsBothWays)
{
    // The first fragment is tall enough to overlap all three grids, so that each keeps its only
    // piece. A piece without a fragment would be removed and leave nothing to link.
    fFragment(fBox(0, 0, 0, 1, 3.3f, 1));
    fFragment(fBox(5, 0, 0, 6, 1, 1));
    tUberBreakableGrid& low = fGrid(fBox(0, 0, 0, 1, 1, 1), tVec3u(1, 1, 1));
    tUberBreakableGrid& middle = fGrid(fBox(0, 1.1f, 0, 1, 2, 1), tVec3u(1, 1, 1));
    // More than 0.25 above the middle grid: not linked.
    tUberBreakableGrid& high = fGrid(fBox(0, 2.3f, 0, 1, 3.3f, 1), tVec3u(1, 1, 1));
    // Runs only after all three grids are built, since a probe can find only pieces that exist.
    // The gaps are 0.1 between low and middle and 0.3 between middle and high.
    for (u32 i = 0; i < mGrids.fCount(); ++i)
    {
        mGrids[i]->fLinkAcrossGrids(mGrids);
    }
    tUberBreakablePiece* a = low.fPiece(0);
    tUberBreakablePiece* b = middle.fPiece(0);
    tUberBreakablePiece* c = high.fPiece(0);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    // With one cell in height the same piece is the first and the last row, so it carries both
    // flags and probes both ways.
    EXPECT_EQ(a->fRowFlags(), tUberBreakablePiece::cRowTop | tUberBreakablePiece::cRowBottom);
    EXPECT_EQ(a->fNeighbourCount(), 0u);
    // Each link is made by the probe of the lower piece and again by that of the upper one.
    EXPECT_EQ(a->fSupportCount(), 0u);
    ASSERT_EQ(a->fDependentCount(), 2u);
    EXPECT_TRUE(a->fDependent(0) == b && a->fDependent(1) == b);
    ASSERT_EQ(b->fSupportCount(), 2u);
    EXPECT_TRUE(b->fSupport(0) == a && b->fSupport(1) == a);
    EXPECT_EQ(b->fDependentCount(), 0u);
    EXPECT_EQ(c->fSupportCount(), 0u);
}

TEST_F(BreakableGrid, CellsAndTheirNeighboursFollowTheCellIndex)
{
    fFragment(fBox(0, 0, 0, 3, 3, 3));
    tUberBreakableGrid& row = fGrid(fBox(0, 0, 0, 3, 3, 3), tVec3u(3, 1, 1));
    // The second cell spans x from 3 (1/3) to 3 (1/3 + 1/3).
    const Math::tObbf& box = row.fPiece(1)->fBox();
    EXPECT_NEAR(box.mCenter.x, 1.5f, 1e-6f);
    EXPECT_NEAR(box.mExtents.x, 0.5f, 1e-6f);
    EXPECT_NEAR(box.mCenter.y, 1.5f, 1e-6f);
    EXPECT_NEAR(box.mExtents.y, 1.5f, 1e-6f);
    EXPECT_EQ(row.fPiece(1)->fNeighbour(0), row.fPiece(2));
    EXPECT_EQ(row.fPiece(1)->fNeighbour(1), row.fPiece(0));

    tUberBreakableGrid& slab = fGrid(fBox(0, 0, 0, 3, 3, 3), tVec3u(3, 1, 3));
    // With counts (3, 1, 3) the index is z + 3 * x, so the centre is slot 4. Its neighbours come
    // in the order +x, -x, +z, -z: slots 7, 1, 5 and 3.
    const tUberBreakablePiece* centre = slab.fPiece(slab.fCellIndex(1, 0, 1));
    ASSERT_EQ(centre->fNeighbourCount(), 4u);
    EXPECT_EQ(centre->fNeighbour(0), slab.fPiece(slab.fCellIndex(2, 0, 1)));
    EXPECT_EQ(centre->fNeighbour(1), slab.fPiece(slab.fCellIndex(0, 0, 1)));
    EXPECT_EQ(centre->fNeighbour(2), slab.fPiece(slab.fCellIndex(1, 0, 2)));
    EXPECT_EQ(centre->fNeighbour(3), slab.fPiece(slab.fCellIndex(1, 0, 0)));
    EXPECT_EQ(slab.fPiece(slab.fCellIndex(0, 0, 0))->fNeighbourCount(), 2u);

    // Cells above and below are not neighbours but dependents and supports. With counts (1, 3, 1)
    // the index equals y, so slot 0 is the bottom.
    tUberBreakableGrid& column = fGrid(fBox(0, 0, 0, 3, 3, 3), tVec3u(1, 3, 1));
    const tUberBreakablePiece* bottom = column.fPiece(0);
    const tUberBreakablePiece* middle = column.fPiece(1);
    const tUberBreakablePiece* top = column.fPiece(2);
    EXPECT_EQ(bottom->fRowFlags(), tUberBreakablePiece::cRowBottom);
    EXPECT_EQ(top->fRowFlags(), tUberBreakablePiece::cRowTop);
    EXPECT_EQ(middle->fRowFlags(), 0u);
    EXPECT_TRUE(middle->fSupport(0) == bottom && middle->fDependent(0) == top);
    EXPECT_EQ(bottom->fSupportCount() + top->fDependentCount(), 0u);
}

TEST_F(BreakableGrid, FragmentsGoToEveryCellTheyOverlapAndEmptyCellsGo)
{
    // Across the border of cells 0 and 1 of four; cell 3 touches the second fragment only at
    // its face, which counts; cell 2 gets none.
    tBreakableFragment* across = fFragment(fBox(0.5f, 0, 0, 1.5f, 1, 1));
    tBreakableFragment* last = fFragment(fBox(4, 0, 0, 5, 1, 1));
    tUberBreakableGrid& grid = fGrid(fBox(0, 0, 0, 4, 1, 1), tVec3u(4, 1, 1));
    ASSERT_EQ(grid.fSlotCount(), 4u);
    EXPECT_EQ(grid.fPiece(0)->fFragment(0), across);
    EXPECT_EQ(grid.fPiece(1)->fFragment(0), across);
    EXPECT_EQ(grid.fPiece(2), nullptr);
    ASSERT_NE(grid.fPiece(3), nullptr);
    EXPECT_EQ(grid.fPiece(3)->fFragment(0), last);
    std::vector<tUberBreakablePiece*> order;
    grid.fForEachPiece([&](tUberBreakablePiece& piece) { order.push_back(&piece); });
    // The visit runs from the last slot down and skips slot 2, which was emptied during the build.
    EXPECT_EQ(order, (std::vector<tUberBreakablePiece*>{grid.fPiece(3), grid.fPiece(1), grid.fPiece(0)}));

    // The empty cell counts in neither figure; a broken piece, then a removed one, counts.
    u32 broken = 0;
    u32 total = 0;
    grid.fCountBrokenPieces(broken, total, false);
    EXPECT_EQ(broken, 0u);
    EXPECT_EQ(total, 3u);
    // The update after the break removes piece 3 and empties its slot. Piece 0 is broken next
    // without an update, so it is still present and covers the other case: broken but not yet
    // gone.
    grid.fPiece(3)->fBreak(tVec3f(0.f));
    grid.fUpdate(0.1f);
    EXPECT_EQ(grid.fPiece(3), nullptr);
    grid.fPiece(0)->fBreak(tVec3f(0.f));
    tGrowableArray<tUberBreakablePiece*> hit;
    grid.fCollectBrokenPieces(Math::tSpheref(tVec3f(0.5f, 0.5f, 0.5f), 2.f), hit);
    ASSERT_EQ(hit.fCount(), 1u);
    EXPECT_EQ(hit[0], grid.fPiece(0));
    // This sphere spans y from 4 to 6, well above the cells, which end at 1. The count stays at 1
    // because results are appended and the earlier hit is still in the array.
    grid.fCollectBrokenPieces(Math::tSpheref(tVec3f(3.5f, 5.f, 0.5f), 1.f), hit);
    EXPECT_EQ(hit.fCount(), 1u);
    // The grid adds to both figures, so they are cleared before the second count. Cells 0 and 3
    // are then the two broken ones of three; cell 2 never had a lasting piece.
    broken = total = 0;
    grid.fCountBrokenPieces(broken, total, false);
    EXPECT_EQ(broken, 2u);
    EXPECT_EQ(total, 3u);
    EXPECT_TRUE(grid.fHasBroken());

    // The debug cursor walks every slot, empty ones too, and wraps after the last.
    EXPECT_FALSE(grid.fStepDebugPiece());
    EXPECT_FALSE(grid.fStepDebugPiece());
    EXPECT_FALSE(grid.fStepDebugPiece());
    EXPECT_TRUE(grid.fStepDebugPiece());
    EXPECT_EQ(grid.fDebugCursor(), 0u);
}

TEST_F(BreakableGrid, PiecesTakeTheGameSettings)
{
    tUberBreakableSettings& settings = tUberBreakableSettings::fInstance();
    // The settings are shared by the whole process. They are put back as soon as the piece exists
    // and before the first assertion that could leave the test, so other tests see the old values.
    const tUberBreakableSettings saved = settings;
    settings.mOwnerTagMask = 0x1;
    settings.mPieceTags = 0x408 | 0x100000;
    settings.mAttachPieceLogic = true;
    settings.mInheritTags = true;
    mOwner->fAddGameTags(0x3);
    mSceneGraph->fRootEntity().fAddGameTags(0x20);
    tBreakableFragment* fragment = fFragment(fBox(0, 0, 0, 1, 1, 1));
    tUberBreakablePiece* piece = fGrid(fBox(0, 0, 0, 1, 1, 1), tVec3u(1, 1, 1)).fPiece(0);
    settings = saved;
    ASSERT_NE(piece, nullptr);
    // The owner's tag 0x2 is not passed on by the mask but comes back through inheritance.
    EXPECT_EQ(piece->fGameTags(), 0x1u | 0x2u | 0x20u | 0x408u | 0x100000u);
    EXPECT_NE(fLogicCast<tUberBreakablePieceLogic>(piece->fLogic()), nullptr);
    EXPECT_TRUE(fragment->fMesh()->fHasAllGameTags(0x23));
    // Removal takes away the tags the piece was made with, not the inherited ones.
    piece->fClearLinks();
    EXPECT_TRUE(piece->fTryRemove());
    // The piece was made with 0x1 from the masked owner tags and with 0x408 and 0x100000 from the
    // settings. Taking these away leaves 0x2 from the owner and 0x20 from the root.
    EXPECT_EQ(piece->fGameTags(), 0x2u | 0x20u);
}
} // namespace
} // namespace Ekr
