/*
 * Holds the level table view to two promises: one shared view for each table, and neutral answers
 * where there is nothing to read. The first test compares view addresses and the live count; the
 * second reads a filled row, then a row past the table, then a row whose cells are missing. The
 * expected numbers come from the fixtures' level file.
 */
#include "game/uidata/tLevelTable.hpp"

#include "tLevelFixtures_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::s32;
using Testing::fLevelKey;

class LevelTable : public Testing::tLevelFixtures
{
};

// One file and table give one view, whichever way it is asked for, and the view leaves the list
// with its last reference.
TEST_F(LevelTable, AViewByIndexAndAViewByNameAreOneSharedView)
{
    // The count is global, so the test compares it with this starting value instead of expecting
    // an absolute number.
    const Ekr::u32 before = tLevelTable::fLiveViewCount();
    {
        const tLevelTablePtr byIndex = tLevelTable::fFindOrCreateByIndex(mLevels, 7);
        ASSERT_TRUE(byIndex);
        // The returned pointer is a temporary; byIndex keeps the view alive, which makes comparing
        // the raw addresses meaningful.
        EXPECT_EQ(tLevelTable::fFindOrCreate(mLevels, fLevelKey("UsaCampaign")).fGetRawPtr(),
                  byIndex.fGetRawPtr());
        const tLevelTablePtr war = tLevelTable::fFindOrCreate(mLevels, fLevelKey("WAR"));
        EXPECT_EQ(tLevelTable::fFindOrCreateByIndex(mLevels, 6).fGetRawPtr(), war.fGetRawPtr());
        EXPECT_NE(war.fGetRawPtr(), byIndex.fGetRawPtr());
        // Four requests for two tables add two views.
        EXPECT_EQ(tLevelTable::fLiveViewCount(), before + 2);
    }
    EXPECT_EQ(tLevelTable::fLiveViewCount(), before);
    EXPECT_FALSE(tLevelTable::fFindOrCreate(Ekr::tResourcePtr(), fLevelKey("WAR")));
    EXPECT_FALSE(tLevelTable::fFindOrCreate(mLevels, fLevelKey("")));
    EXPECT_FALSE(tLevelTable::fFindOrCreateByIndex(mLevels, -1));
}

// Campaign01's ranks 100, 200, 300, 400; gold rewards [2.5, 7.49]; tickets 20 15 10 5 3 and
// money 1000 to 600 by difficulty (past ELITE: GENERAL).
TEST_F(LevelTable, DerivedAccessorsReadTheRowAndAnswerNeutrallyOutsideIt)
{
    const tLevelTablePtr table = tLevelTable::fFindOrCreate(mLevels, fLevelKey("UsaCampaign"));
    const s32 row = table->fRowIndex(fLevelKey("Campaign01"));
    ASSERT_EQ(row, 0);
    // Thresholds are inclusive: 99 misses the first one, 100 reaches rank 0, 299 still holds only
    // the 200 of rank 1, and the largest u32 stays at rank 3.
    struct tRank
    {
        Ekr::u32 mValue;
        s32 mRank;
    } const ranks[] = {{99, -1}, {100, 0}, {299, 1}, {300, 2}, {400, 3}, {0xFFFFFFFFu, 3}};
    for (const tRank& rank : ranks)
    {
        EXPECT_EQ(table->fRankForValue(row, rank.mValue), rank.mRank) << rank.mValue;
    }
    EXPECT_EQ(table->fRankValue(row, 7), 400u);
    // The amounts are rounded, not cut: 2.5 gives 3 and 7.49 gives 7.
    EXPECT_EQ(table->fRewardFirst(row, 3), 3);
    EXPECT_EQ(table->fRewardLast(row, 3), 7);
    EXPECT_EQ(table->fRewardFirst(row, 0), 1);
    EXPECT_EQ(table->fRewardLast(row, 4), 0);
    // The sixth entry repeats the fifth, because difficulty 5 reads the same column as 4.
    const Ekr::u32 tickets[] = {20, 15, 10, 5, 3, 3};
    const Ekr::u32 money[] = {1000, 900, 800, 700, 600, 600};
    for (s32 difficulty = 0; difficulty < 6; ++difficulty)
    {
        EXPECT_EQ(table->fTickets(row, difficulty), tickets[difficulty]) << difficulty;
        EXPECT_EQ(table->fMoney(fLevelKey("Campaign01"), difficulty), money[difficulty]) << difficulty;
    }
    EXPECT_EQ(table->fLoadingTextboxPosition(row), 1);
    EXPECT_EQ(table->fEnum(tLevelTable::cGameModeState, row).mValue, 1);
    EXPECT_EQ(table->fEnumList(tLevelTable::cGameModeFlags, row), (std::vector<s32>{1, 4}));
    EXPECT_FLOAT_EQ(table->fVector(tLevelTable::cMapCoordinate, row).y, 0.75f);
    EXPECT_EQ(table->fDecorationName(row, 0).fView(), "KillFifty");
    EXPECT_EQ(table->fDecorationName(row, 1).fView(), "NoLeaks");
    EXPECT_TRUE(table->fDecorationName(row, 2).fEmpty());
    EXPECT_EQ(table->fText(tLevelTable::cRewardOfferKey, row).fView(), "C01Crate");
    EXPECT_TRUE(table->fIsCampaignLevel(row));
    EXPECT_FALSE(table->fIsCampaignLevel(table->fRowIndex(fLevelKey("Bonus"))));

    // A row past the table: the empty name, no tickets or money, position 3, rank -1.
    const s32 missing = static_cast<s32>(table->fRowCount());
    EXPECT_EQ(table->fLocalizedName(missing).fLength(), 0u);
    EXPECT_EQ(table->fTickets(missing, 1), 0u);
    // An unknown key ends like a row out of range, since the overload passes on whatever fRowIndex
    // returns.
    EXPECT_EQ(table->fMoney(fLevelKey("Nowhere"), 1), 0u);
    EXPECT_EQ(table->fLoadingTextboxPosition(missing), 3);
    EXPECT_EQ(table->fRankValue(missing, 0), 0xFFFFFFFFu);
    EXPECT_EQ(table->fRankForValue(missing, 1000), -1);
    EXPECT_EQ(table->fRewardFirst(missing, 3), 0);
    EXPECT_TRUE(table->fDecorationName(missing, 0).fEmpty());

    // A row without the cells: empty lists and values; a missing enumeration is -1.
    const s32 bonus = table->fRowIndex(fLevelKey("Bonus"));
    EXPECT_EQ(table->fRewardFirst(bonus, 3), 0);
    EXPECT_TRUE(table->fTextList(tLevelTable::cUnlockRequirementList, bonus).empty());
    // This row exists, so the missing cell answers -1, not the 3 kept for rows out of range.
    EXPECT_EQ(table->fLoadingTextboxPosition(bonus), -1);
}
} // namespace
} // namespace Gav
