/*
 * Compiles one text of eight small level tables and checks what the game reads back from it. The
 * fixture loads that text anew for each test. One group of checks fills tLevelLoadInfo records
 * from a row, given by map type and index or found by path. Another asks tLevelTables for counts,
 * names, final levels, load texts and the next campaign row. The row positions in the text are
 * part of the expectations, so a row added or moved there shifts the numbers below. The last test
 * needs no tables and measures the random row choice.
 */
#include "LoadedTable.hpp"

#include "engine/math/tRandom.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/level/data/tLevelTables.hpp"

#include <gtest/gtest.h>

namespace Ekr::Testing
{
namespace
{
using Gav::tGameMode;
using Gav::tLevelLoadInfo;
using Gav::tLevelTables;

// Eight level tables, one per map type up to the first campaign. The development table holds
// one map twice, for two countries, and a compiled scene.
constexpr std::string_view cLevels = R"(
[table FrontEnd]
row            | Map:f                              | GameModeState:GameEnum(81)
frontend_start | levels/frontend/frontend.ekrml     | FRONTEND
frontend       | levels/frontend/frontend.ekrml     | FRONTEND
[table HeadToHead]
row | Map:f
[table Offense]
row | Map:f
[table Survival]
row | Map:f
[table MiniGame]
row | Map:f
[table DevSinglePlayer]
row       | Map:f                     | Country:s | GameModeState:GameEnum(81) | GameModeFlags:GameEnumArray(82) | DefeatReward:n[] | VictoryGoldReward:n[] | Tags:s[]    | Time:n | RankValue2:n | NormalTickets:Int | HardMoney:Int | LoadScript:f
dev_ussr  | levels/dev/test.ekrml     | USSR      | NORMAL                     | COOP, ROUNDBASED                |                  | 100.4, 7, 250.6       | alpha, beta | 600    | 3.5          | 25                | 900           | levels/dev/load.nut
dev_usa   | levels/dev/test.ekrml     | USA       | NORMAL
dev_built | levels/dev/built.ekrb     | USA
[table War]
row | Map:f
[table Campaign]
row           | Map:f              | Tags:s[]                | CampaignStoryText:u | LoadingTextboxPosition:Int | UnlockRequirementList:s[]
c1            | levels/c/one.ekrml | opening                 | Once upon a time    | 1                          |
c2            | levels/c/two.ekrml | x, FinalCampaignMission |                     |                            | c1
Campaign_2    | levels/c/two.ekrml |                         |                     |                            | c0, c1
Campaign_3    | levels/c/six.ekrml |                         |                     |                            | c2
)";

// The hooks go in before the first fixture object exists, because mLoaded compiles the text in its
// initialiser and the text holds game enumeration names such as COOP. They stay for the whole
// suite and are taken out once after its last test.
class LevelTables : public testing::Test
{
protected:
    static void SetUpTestSuite() { Gav::GameFlags::fInstallEngineHooks(); }
    // Other tests of the program read game enumerations without the game's names.
    static void TearDownTestSuite() { fSetGameEnumConverters(nullptr, nullptr); }

    tLoadedTable mLoaded{cLevels};
    // A failed load hands over null, so the unusable image is not read through fFile. The tests
    // that use this still assert fOk first, to report the compile or load error.
    tLevelTables fTables() const { return tLevelTables(mLoaded.fOk() ? &mLoaded.fFile() : nullptr); }
};

TEST_F(LevelTables, ARowFillsEveryColumnItHasAndKeepsTheStartValuesOfTheRest)
{
    ASSERT_TRUE(mLoaded.fOk()) << mLoaded.fError();
    tLevelLoadInfo record;
    // Map type 5 is the sixth table, DevSinglePlayer, and row 0 is dev_ussr. The last argument is
    // the difficulty and comes from the caller, not from the table.
    record.fFillFromTable(&mLoaded.fFile(), 5, 0, 3);
    EXPECT_EQ(record.mMapType, 5);
    EXPECT_EQ(record.mLevelIndex, 0);
    EXPECT_EQ(record.mGameMode.mState, tGameMode::cStateNormal);
    EXPECT_EQ(record.mGameMode.mFlags, tGameMode::cCoOp | tGameMode::cRoundBased);
    EXPECT_EQ(record.mDifficulty, 3);
    EXPECT_EQ(record.mMapPath, tFilePathPtr("levels/dev/test.ekrml"));
    EXPECT_EQ(record.mLoadScript, tFilePathPtr("levels/dev/load.nut"));
    EXPECT_EQ(record.mCountry, tStringPtr("USSR"));
    // An empty reward list leaves 0; the others take their first and last numbers, rounded.
    EXPECT_EQ(record.mFirstRewards[0], 0);
    EXPECT_EQ(record.mLastRewards[0], 0);
    // The list is 100.4, 7, 250.6: the first number rounds down to 100 and the last rounds up to
    // 251. The 7 in the middle shows in neither value.
    EXPECT_EQ(record.mFirstRewards[3], 100);
    EXPECT_EQ(record.mLastRewards[3], 251);
    ASSERT_EQ(record.mTags.fCount(), 2u);
    EXPECT_EQ(record.mTags[1], tStringPtr("beta"));
    EXPECT_EQ(record.mTime, 600.0f);
    // The digit in the column name is the slot: RankValue2 fills index 2. Slot 0 has no column
    // here and keeps 0.
    EXPECT_EQ(record.mRankThresholds[2], 3.5f);
    EXPECT_EQ(record.mRankThresholds[0], 0.0f);
    // The table has a tickets column for the normal difficulty alone, so 25 lands in slot 1 and
    // the other four keep their start value of 10.
    const s32 tickets[] = {10, 25, 10, 10, 10};
    for (u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(record.mTicketsPerDifficulty[i], tickets[i]) << i;
    }
    EXPECT_EQ(record.mMoneyPerDifficulty[2], 900);
    EXPECT_EQ(record.mTableName, tStringPtr("DevSinglePlayer"));
    EXPECT_EQ(record.mRowName, tStringPtr("dev_ussr"));
    EXPECT_EQ(record.mHighestRewindableWaveIndex, -1);

    // No such row or table: the record stays as it was.
    for (const auto& [mapType, row] : {std::pair{5, 3}, {5, -1}, {8, 0}, {-1, 0}})
    {
        // Each pass needs a new record, as a write by one pass would otherwise be blamed on the
        // next. The table has rows 0 to 2 and the map types run from 0 to 7, so 3 and 8 are the
        // first values past the end, and -1 lies before the start.
        tLevelLoadInfo untouched;
        untouched.fFillFromTable(&mLoaded.fFile(), mapType, row, 3);
        EXPECT_EQ(untouched.mMapType, -1) << mapType << " " << row;
        EXPECT_EQ(untouched.mGameMode.mState, tGameMode::cStateInvalid);
        EXPECT_TRUE(untouched.mMapPath.fNull());
    }
}

TEST_F(LevelTables, AFreshRecordHasItsStartValuesAndCopiesAreWhole)
{
    tLevelLoadInfo record(tFilePathPtr("levels/x.ekrml"));
    EXPECT_EQ(record.mGameMode.mState, tGameMode::cStateInvalid);
    EXPECT_EQ(record.mMapType, -1);
    EXPECT_EQ(record.mMoney, -1);
    EXPECT_EQ(record.mDifficulty, 1);
    EXPECT_TRUE(record.fChallenge(tLevelLoadInfo::cChallengeVehicles));
    EXPECT_TRUE(record.fChallenge(tLevelLoadInfo::cChallengeBarrages));
    EXPECT_TRUE(record.fChallenge(tLevelLoadInfo::cChallengeTurretAI));
    record.fSetChallenge(tLevelLoadInfo::cChallengeBarrages, false);
    // All 32 bits start set. Switching one challenge off must clear just the bit of value 2 and
    // leave the rest, which gives 0xFFFFFFFD.
    EXPECT_EQ(record.mChallengeFlags, ~0u & ~2u);

    record.mTags.fPushBack(tStringPtr("t"));
    record.mSkipBriefing = 1;
    tLevelLoadInfo copy;
    copy = record;
    // Assigning a record to itself must not lose its tags, as would happen if the copy emptied its
    // own list before reading the source.
    copy = copy;
    EXPECT_EQ(copy.mMapPath, tFilePathPtr("levels/x.ekrml"));
    ASSERT_EQ(copy.mTags.fCount(), 1u);
    EXPECT_EQ(copy.mSkipBriefing, 1u);

    // The reset brings back the numbers and lists but keeps the paths.
    copy.fReset();
    EXPECT_EQ(copy.mTags.fCount(), 0u);
    EXPECT_EQ(copy.mSkipBriefing, 0u);
    EXPECT_EQ(copy.mMapPath, tFilePathPtr("levels/x.ekrml"));
}

TEST_F(LevelTables, FindingByPathPrefersThePlayersCountryAndAppendsTheSourceExtension)
{
    ASSERT_TRUE(mLoaded.fOk()) << mLoaded.fError();
    const tLevelTables tables = fTables();
    struct tCase
    {
        const char* mPath;
        // The map type to prefer in the search. Both -1 and 99 name no table, and the lookup must
        // still find the map.
        s32 mPreferred;
        const char* mCountry;
        bool mFound;
        s32 mMapType;
        s32 mRow;
    };
    // A path without an extension gets .ekrml, so levels/dev/test matches rows 0 and 1, and the
    // country decides: USA gives 1, USSR gives 0. A path that already ends in .ekrml finds
    // nothing. The last case fails although the FrontEnd table holds that map twice, so a front
    // end map is not found this way.
    const tCase cases[] = {
        {"levels/dev/test", 5, "USA", true, 5, 1},
        {"levels/dev/test", -1, "USSR", true, 5, 0},
        // No row of that country: the second pass takes the first row of the map.
        {"levels/dev/test", 99, "GB", true, 5, 0},
        {"levels/dev/built.ekrb", -1, "USA", true, 5, 2},
        // Only a compiled scene is searched as it is.
        {"levels/dev/test.ekrml", -1, "USA", false, -1, 0},
        {"levels/frontend/frontend", 3, "USA", false, -1, 0},
    };
    for (const tCase& c : cases)
    {
        tLevelLoadInfo record;
        EXPECT_EQ(
            tables.fFindLevelByPath(record, tFilePathPtr(c.mPath), c.mPreferred, tStringPtr(c.mCountry), 1),
            c.mFound)
            << c.mPath << " " << c.mPreferred;
        EXPECT_EQ(record.mMapType, c.mMapType) << c.mPath;
        // The index is 0 both for a first row and for a failed search. Only the return value and a
        // map type of -1 tell the two apart.
        EXPECT_EQ(record.mLevelIndex, c.mRow) << c.mPath;
        if (!c.mFound)
        {
            EXPECT_EQ(record.mGameMode.mState, tGameMode::cStateInvalid);
            // A failed search still leaves a path in the record, so a null path is no sign of
            // failure here.
            EXPECT_FALSE(record.mMapPath.fNull());
        }
    }
}

TEST_F(LevelTables, CountsNamesCampaignEndsAndLoadTexts)
{
    ASSERT_TRUE(mLoaded.fOk()) << mLoaded.fError();
    const tLevelTables tables = fTables();
    EXPECT_EQ(tables.fTableCount(), 8u);
    EXPECT_EQ(tables.fNumLevelsInTable(5), 3u);
    EXPECT_EQ(tables.fNumLevelsInTable(8), 0u);
    EXPECT_EQ(tables.fNumLevelsInTable(-1), 0u);
    EXPECT_EQ(tables.fLevelNameInTable(0, 1), tStringPtr("frontend"));
    // The table has two rows, so index 2 is one past the end and gives an empty name.
    EXPECT_TRUE(tables.fLevelNameInTable(0, 2).fEmpty());

    // Row 1 has the tags x and FinalCampaignMission, so the mark counts in any place of the list.
    // Row 0 has another tag, row 2 has none, and null tables answer false.
    EXPECT_TRUE(tables.fIsFinalCampaignLevel(7, 1));
    EXPECT_FALSE(tables.fIsFinalCampaignLevel(7, 0));
    EXPECT_FALSE(tables.fIsFinalCampaignLevel(7, 2));
    EXPECT_FALSE(tables.fIsFinalCampaignLevel(5, 1));
    EXPECT_FALSE(tLevelTables(nullptr).fIsFinalCampaignLevel(7, 1));

    EXPECT_EQ(tables.fLevelLoadText(7, 0).fView(), std::u16string_view(u"Once upon a time"));
    EXPECT_EQ(tables.fLevelLoadText(7, 1).fLength(), 0u);
    EXPECT_EQ(tables.fLevelLoadTextPosition(7, 0), 1);
    // Without a row or table to read, the position falls back to 3. The campaign table has rows 0
    // to 3, and there is no table 9.
    EXPECT_EQ(tables.fLevelLoadTextPosition(7, 5), 3);
    EXPECT_EQ(tables.fLevelLoadTextPosition(9, 0), 3);

    // The next campaign row names the current one among its unlocks and is named a campaign.
    EXPECT_EQ(tables.fNextCampaignRow(7, 0), 2);
    // From c1 the search passes over c2, which also lists c1 but is not named a campaign, and
    // stops at Campaign_2 in row 2. From c2 it reaches Campaign_3 in row 3. Nothing lists
    // Campaign_3, and the table of type 5 has no unlock column, so both give -1.
    EXPECT_EQ(tables.fNextCampaignRow(7, 1), 3);
    EXPECT_EQ(tables.fNextCampaignRow(7, 3), -1);
    EXPECT_EQ(tables.fNextCampaignRow(5, 0), -1);
}

TEST(LevelTablesPick, TheEndRowsWeighNinetyNineHundredths)
{
    tRandom random(7);
    EXPECT_EQ(tLevelTables::fPickRandomRow(random, 0), -1);
    EXPECT_EQ(tLevelTables::fPickRandomRow(random, 1), 0);
    // Three rows: the span is 2.98, so each end has 0.99 / 2.98 of the draws and the middle 1 / 2.98.
    constexpr u32 cDraws = 200000;
    u32 counts[3] = {};
    for (u32 i = 0; i < cDraws; ++i)
    {
        const s32 row = tLevelTables::fPickRandomRow(random, 3);
        // The row indexes counts, which has three slots, so the range is asserted before it is
        // used.
        ASSERT_GE(row, 0);
        ASSERT_LE(row, 2);
        ++counts[row];
    }
    // The expected shares are about 0.3322 for an end row and 0.3356 for the middle. With 200000
    // draws the standard deviation of a share is about 0.001, so the tolerance of 0.005 leaves
    // ample room for chance. The cast to f64 keeps the division from being done in whole numbers.
    EXPECT_NEAR(counts[0] / f64(cDraws), 0.99 / 2.98, 0.005);
    EXPECT_NEAR(counts[1] / f64(cDraws), 1.0 / 2.98, 0.005);
    EXPECT_NEAR(counts[2] / f64(cDraws), 0.99 / 2.98, 0.005);
}
} // namespace
} // namespace Ekr::Testing
