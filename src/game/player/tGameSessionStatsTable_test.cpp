/*
 * Checks the static reads of the statistics table against a small table parsed from text. Before
 * each test the fixture hands the parsed table to tGameSessionStats, where the reads under test
 * look their rows up, and afterwards it takes the table away again. The tests then go through
 * value texts, the scaling to and from leaderboard numbers, and plain column reads, ending with a
 * missing row and a missing table.
 */
#include "game/player/tGameSessionStatsTable.hpp"

#include "LoadedTable.hpp"
#include "game/player/tGameSessionStats.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;
using tTable = tGameSessionStatsTable;

// Columns by position: more is better, display type, unit, priority, real time, temporary,
// leaderboard minimum and maximum, threshold, bonus, colour, bonus text, bonus value, climbing.
class GameSessionStatsTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // table that did not parse.
        ASSERT_TRUE(mTable.fOk()) << mTable.fError();
        tGameSessionStats::fSetSessionStatsTable({}, mTable.fFile().fTable(0));
    }
    // Runs before the fixture's members are destroyed, so the shared table setting is cleared
    // while mTable still exists.
    void TearDown() override { tGameSessionStats::fSetSessionStatsTable({}, nullptr); }

    // KILLS has a value other than the default in nearly every column, so a read from a wrong
    // column shows up. FLAT has its minimum equal to its maximum, and WAVE_BONUS is a bonus that
    // the listing leaves out.
    const Ekr::Testing::tLoadedTable mTable{R"(
[table SessionStats]
row                      | More:n | Type:Int | Unit:s | Prio:Int | Real:n | Temp:n | Min:n | Max:n | Thr:n | Bonus:n | Colour:Vector  | Loc:s   | Value:Int | Climb:Bool
SESSION_STATS_KILLS      | 1      | 0        |        | 7        | 0.9    | 1      | 0     | 0     | 2.5   | 1       | 1, 0.5, 0.25, 1 | LOC_K  | 40        | true
SESSION_STATS_MULT       | 0      | 4        |        | 0        | 0      | 0      | 0     | 0     | 0     | 0       |                | LOC_M   | 0         | false
SESSION_STATS_CASH       | 1      | 3        |        | 0        | 0      | 0      | 0     | 0     | 0     | 0       |                |         | 0         | false
SESSION_STATS_TIME       | 0      | 2        |        | 0        | 0      | 0      | 10    | 20    | 0     | 0       |                |         | 0         | false
SESSION_STATS_FLAT       | 0      | 1        |        | 0        | 0      | 0      | 5     | 5     | 0     | 0       |                |         | 0         | false
SESSION_STATS_WAVE_BONUS | 0      | 0        |        | 0        | 0      | 0      | 0     | 0     | 0     | 1       |                | LOC_W   | 9         | false
)"};
};

TEST_F(GameSessionStatsTable, ValueTextsByDisplayType)
{
    // Whole numbers round halves upward: 2.5 gives 3, 2.49 gives 2 and -2.5 gives -2. Multipliers
    // and money drop the fraction instead, so 2.9 shows as 2x. An id without a row reads display
    // type 0 and so shows as a whole number.
    struct tCase
    {
        const char* mId;
        Ekr::f32 mValue;
        Ekr::tLocalizedString mText;
    } const cases[] = {
        {"SESSION_STATS_KILLS", 2.5f, Ekr::tLocalizedString::fFromCString("3")},
        {"SESSION_STATS_KILLS", 2.49f, Ekr::tLocalizedString::fFromCString("2")},
        {"SESSION_STATS_KILLS", -2.5f, Ekr::tLocalizedString::fFromCString("-2")},
        {"SESSION_STATS_MULT", 2.9f, Ekr::tLocalizedString::fFromCString("2x")},
        {"SESSION_STATS_CASH", 1234.7f, Ekr::tLocalizedString::fConstructMoneyString("1234")},
        {"SESSION_STATS_NONE", 5.0f, Ekr::tLocalizedString::fFromCString("5")},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tTable::fStatLocValueString(c.mValue, tStringPtr(c.mId)).fToCString(), c.mText.fToCString())
            << c.mId << " " << c.mValue;
    }
}

// Decimal and time statistics scale [minimum, maximum] onto the unsigned range; the maximum
// itself stops at 4294967295 and an empty range scales to 0.
TEST_F(GameSessionStatsTable, LeaderboardValuesScaleTheRange)
{
    // The range is 10 to 20, so 15 lies halfway and gives half of 2^32, which is 2147483648. 3 and
    // 99 lie outside and stop at the two ends.
    const tStringPtr time("SESSION_STATS_TIME");
    struct tCase
    {
        Ekr::f32 mValue;
        Ekr::u32 mBoard;
    } const cases[] = {{10.0f, 0u}, {3.0f, 0u}, {15.0f, 2147483648u}, {20.0f, 4294967295u}, {99.0f, 4294967295u}};
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tTable::fStatToLeaderBoard(time, c.mValue), c.mBoard) << c.mValue;
    }
    EXPECT_FLOAT_EQ(tTable::fLeaderBoardToStat(time, 0), 10.0f);
    EXPECT_FLOAT_EQ(tTable::fLeaderBoardToStat(time, 2147483648u), 15.0f);
    // With 5 as both minimum and maximum there is no width to divide by, and the answer is 0.
    EXPECT_EQ(tTable::fStatToLeaderBoard(tStringPtr("SESSION_STATS_FLAT"), 5.0f), 0u);
    // Whole numbers, money and multipliers pass through.
    EXPECT_EQ(tTable::fStatToLeaderBoard(tStringPtr("SESSION_STATS_CASH"), 1234.7f), 1234u);
    // KILLS has 0 for both limits, yet 77 comes back as 77: its display type decides, not its
    // range.
    EXPECT_FLOAT_EQ(tTable::fLeaderBoardToStat(tStringPtr("SESSION_STATS_KILLS"), 77u), 77.0f);
}

TEST_F(GameSessionStatsTable, ColumnsAndBonuses)
{
    const tStringPtr kills("SESSION_STATS_KILLS");
    EXPECT_EQ(tTable::fMoreIsBetter(kills), 1);
    EXPECT_EQ(tTable::fPriority(kills), 7);
    EXPECT_EQ(tTable::fRealTime(kills), 0) << "0.9 truncates";
    EXPECT_EQ(tTable::fStatTemp(kills), 1);
    EXPECT_FLOAT_EQ(tTable::fThreshold(kills), 2.5f);
    EXPECT_EQ(tTable::fBonusValue(kills), 40);
    EXPECT_TRUE(tTable::fShowInClimbingDisplay(kills));
    const Ekr::Math::tVec4f colour = tTable::fDisplayColor(kills);
    EXPECT_FLOAT_EQ(colour.y, 0.5f);
    EXPECT_FLOAT_EQ(colour.z, 0.25f);
    // Both rows carry the bonus flag, so the flag alone does not decide the listing.
    EXPECT_TRUE(tTable::fIsListedBonus(kills));
    EXPECT_FALSE(tTable::fIsListedBonus(tStringPtr("SESSION_STATS_WAVE_BONUS")));
    // The id read returns the cell as it stands, while the text read looks at the bonus flag first
    // and stays empty for the same row.
    EXPECT_EQ(tTable::fDisplayLocID(tStringPtr("SESSION_STATS_MULT")).fView(), "LOC_M");
    EXPECT_TRUE(tTable::fDisplayLocString(tStringPtr("SESSION_STATS_MULT"))
                    .fCompare(Ekr::tLocalizedString::fEmptyString()))
        << "not a bonus";
    EXPECT_EQ(tTable::fRowNames().size(), 6u);

    const tStringPtr missing("SESSION_STATS_NONE");
    EXPECT_EQ(tTable::fPriority(missing), 0);
    EXPECT_FALSE(tTable::fShowInClimbingDisplay(missing));
    EXPECT_FLOAT_EQ(tTable::fDisplayColor(missing).x, 0.0f);
    // The same id read 40 above, so the 0 shows that nothing is kept from the earlier lookup.
    tGameSessionStats::fSetSessionStatsTable({}, nullptr);
    EXPECT_EQ(tTable::fBonusValue(kills), 0);
    EXPECT_TRUE(tTable::fRowNames().empty());
}
} // namespace
} // namespace Gav
