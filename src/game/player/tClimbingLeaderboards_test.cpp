/*
 * Checks the climbing panel from its score arithmetic up to the functions the movie calls. The
 * panel's instance, the session statistics table and the data store are shared by the whole
 * process, so the tests put back what they set there. The ClimbingBoards fixture supplies the two
 * tables that board filtering joins: boards naming a statistic, and statistics with their flags.
 */
#include "game/player/tClimbingLeaderboards.hpp"

#include "LoadedTable.hpp"
#include "engine/app/steam/tPlayerClimbingDisplay.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

TEST(ClimbingLeaderboards, ScoresAggregateByKind)
{
    // "Max" is tried with the larger score on either side, to tell it from a kind that just picks
    // one side. "Last" is a name the function does not know: it gives the newer 4 although 9 is
    // larger.
    const struct
    {
        const char* mKind;
        Ekr::s32 mOlder, mNewer, mResult;
    } cases[] = {{"Sum", 3, 4, 7}, {"HeroSum", 3, 4, 7}, {"Max", 9, 4, 9}, {"Max", 2, 4, 4}, {"Last", 9, 4, 4}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tClimbingLeaderboards::fAggregateScores(tStringPtr(c.mKind), c.mOlder, c.mNewer), c.mResult)
            << c.mKind;
    }
}

// The first use of the panel installs its aggregation in the leaderboard layer, which then
// combines a board's score with the player's by the board's kind.
TEST(ClimbingLeaderboards, TheLeaderboardLayerAggregatesThroughThePanel)
{
    // Needed before the function is read, since the installation happens inside this call.
    tClimbingLeaderboards::fInstance();
    const Ekr::tClimbingValueFunction function = Ekr::fClimbingValueFunction();
    // An assertion that ends the test, because the pointer is called below.
    ASSERT_EQ(function, &tClimbingLeaderboards::fAggregatedValue);
    const auto fInt = [](Ekr::s32 value)
    {
        Ekr::tDataValue result;
        result.fSetS32(value);
        return result;
    };
    const auto fRead = [](const Ekr::tDataValue& value)
    {
        // Stands for "no integer" and differs from the expected 42, 30 and 12, so a value of the
        // wrong type cannot pass by chance.
        Ekr::s32 out = -99;
        if (value.fType() == Ekr::tDataValue::cInt32 && value.fPayload() != nullptr)
        {
            std::memcpy(&out, value.fPayload(), sizeof(out));
        }
        return out;
    };
    EXPECT_EQ(fRead(function(0, tStringPtr("HeroSum"), fInt(30), fInt(12))), 42);
    EXPECT_EQ(fRead(function(0, tStringPtr("Max"), fInt(30), fInt(12))), 30);
    EXPECT_EQ(fRead(function(0, tStringPtr("Other"), fInt(30), fInt(12))), 12);
    EXPECT_EQ(fRead(function(0, tStringPtr("Sum"), Ekr::tDataValue(), fInt(12))), 12) << "no board score";
    EXPECT_EQ(fRead(function(0, tStringPtr("Sum"), fInt(30), Ekr::tDataValue())), 30)
        << "no score of the player";
    EXPECT_EQ(function(0, tStringPtr("Sum"), Ekr::tDataValue(), Ekr::tDataValue()).fType(),
              Ekr::tDataValue().fType())
        << "neither";
}

// Joins the tables by name: the board "Live" names the statistic LIVE, whose row decides whether
// the board climbs.
class ClimbingBoards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mStats.fOk()) << mStats.fError();
        ASSERT_TRUE(mBoards.fOk()) << mBoards.fError();
        // The table is set for all players at once, with no resource to hold it, so the fixture
        // itself must outlive its use.
        tGameSessionStats::fSetSessionStatsTable({}, mStats.fFile().fTable(0));
    }
    // Runs before mStats is destroyed; otherwise the shared pointer would go on naming a table
    // that is gone.
    void TearDown() override { tGameSessionStats::fSetSessionStatsTable({}, nullptr); }

    // Columns by position; only real time (4), temporary (5) and climbing (13) matter here.
    const Ekr::Testing::tLoadedTable mStats{R"(
[table SessionStats]
row  | c0:n | c1:Int | c2:s | c3:Int | Real:n | Temp:n | c6:n | c7:n | c8:n | c9:n | c10:n | c11:s | c12:Int | Climb:Bool
LIVE | 0    | 0      |      | 0      | 1      | 0      | 0    | 0    | 0    | 0    | 0     |       | 0       | true
TEMP | 0    | 0      |      | 0      | 1      | 1      | 0    | 0    | 0    | 0    | 0     |       | 0       | true
HIDE | 0    | 0      |      | 0      | 1      | 0      | 0    | 0    | 0    | 0    | 0     |       | 0       | false
)"};
    const Ekr::Testing::tLoadedTable mBoards{R"(
[table Leaderboards]
row     | RankingStatId:s
Live    | LIVE
Temp    | TEMP
Hidden  | HIDE
Unnamed |
)"};
};

// Four of the five boards fail for a different reason: "Temp" ranks a temporary statistic,
// "Hidden" one with Climb false, "Unnamed" names none and "None" has no row.
TEST_F(ClimbingBoards, OnlyLiveShownStatisticsClimb)
{
    const Ekr::lip::tDataTable* boards = mBoards.fFile().fTable(0);
    EXPECT_EQ(tClimbingLeaderboards::fClimbingBoards(
                  {tStringPtr("Temp"), tStringPtr("Live"), tStringPtr("Hidden"), tStringPtr("Unnamed"), tStringPtr("None")},
                  boards),
              (std::vector<tStringPtr>{tStringPtr("Live")}));
    EXPECT_TRUE(tClimbingLeaderboards::fClimbingBoards({tStringPtr("Temp")}, boards).empty());
}

TEST_F(ClimbingBoards, TheSameLevelIsNotRebuilt)
{
    tClimbingLeaderboards& climbing = tClimbingLeaderboards::fInstance();
    const Ekr::lip::tDataTable* boards = mBoards.fFile().fTable(0);
    tPlayerPtr player(new tPlayer);
    // Not const, unlike second, because the test releases it at the end.
    Ekr::tRefCounterPtr<Ekr::tEntity> first(new Ekr::tEntity());
    const Ekr::tRefCounterPtr<Ekr::tEntity> second(new Ekr::tEntity());
    // True means that the level is new, not that it has a board to show.
    EXPECT_TRUE(climbing.fOnLevel(first.fGetRawPtr(), {tStringPtr("Temp")}, boards, {player.fGetRawPtr()}));
    EXPECT_TRUE(player->fStats().fClimbingDisplay().fBoards().empty()) << "temporary statistics do not climb";
    // The list now holds a board that would climb, so the player's empty list afterwards proves
    // that the call did no work.
    EXPECT_FALSE(climbing.fOnLevel(first.fGetRawPtr(), {tStringPtr("Live")}, boards, {player.fGetRawPtr()}));
    EXPECT_TRUE(player->fStats().fClimbingDisplay().fBoards().empty());
    // The same list as in the refused call; just the level differs.
    EXPECT_TRUE(climbing.fOnLevel(second.fGetRawPtr(), {tStringPtr("Live")}, boards, {player.fGetRawPtr()}));
    ASSERT_EQ(player->fStats().fClimbingDisplay().fBoards().size(), 1u);

    // The level seen goes: whatever comes next is a new level.
    EXPECT_TRUE(climbing.fOnLevel(first.fGetRawPtr(), {tStringPtr("Temp")}, boards, {player.fGetRawPtr()}));
    // Drops the entity's last reference, which the panel's weak pointer follows to null. This also
    // leaves the shared instance with no level seen for later tests.
    first.fRelease();
    EXPECT_EQ(climbing.fLevelSeen(), nullptr);
}

TEST(ClimbingLeaderboards, APlayerPastTheLocalOnesHasNoBoard)
{
    tClimbingLeaderboards::fExportFuiInterface();
    // Answers null for any index, as a source does past the last local player.
    tClimbingLeaderboards::fInstance().fSetLocalPlayerSource([](Ekr::u32) -> tPlayer* { return nullptr; });
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    Ekr::tDataStoreResult result;
    // The call itself succeeds without a player; the absence shows in the empty result.
    ASSERT_TRUE(store.fExecute(tClimbingLeaderboards::cInstanceName, "CurrentBoardId", {3}, result));
    EXPECT_EQ(result.mString, "");
    ASSERT_TRUE(store.fExecute(tClimbingLeaderboards::cInstanceName, "AdvanceNextBoard", {3}, result));
    EXPECT_EQ(result.mInt, 0);
    ASSERT_TRUE(store.fExecute(tClimbingLeaderboards::cInstanceName, "MinDurationBetweenStatsS", {}, result));
    EXPECT_FLOAT_EQ(result.mFloat, 30.0f);
    // Clears the source so that the shared instance does not carry it into other tests.
    tClimbingLeaderboards::fInstance().fSetLocalPlayerSource(nullptr);
}
} // namespace
} // namespace Gav
