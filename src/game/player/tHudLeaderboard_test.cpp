/*
 * Runs the leaderboard object on two small tables written as text and one local user, so no stored
 * data is needed. The fixture hands both to mBoard before each of its tests. The tests set
 * mBoard's public members to stage a state, call one method and compare the members or the
 * returned value. The clan tests at the end use only static functions and do without the fixture.
 */
#include "game/player/tHudLeaderboard.hpp"

#include "LoadedTable.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/user/tUser.hpp"
#include "platform/steam/SteamUser.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// mBoard is declared last, so it is destroyed first, while the tables it points into and the user
// its source returns still exist.
class HudLeaderboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An assertion that fails here leaves SetUp at once, so fTable is not asked of a file that
        // did not load.
        ASSERT_TRUE(mBoardFile.fOk()) << mBoardFile.fError();
        ASSERT_TRUE(mGroupFile.fOk()) << mGroupFile.fError();
        Ekr::tUserInfo info;
        info.mUserId = 77;
        info.mIsLocal = 1;
        mUser = Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info));
        mBoard.fSetTables(mBoardFile.fFile().fTable(0), mGroupFile.fFile().fTable(0));
        // The source reads mUser at each call, so a test that empties mUser afterwards takes the
        // user away from mBoard too.
        mBoard.fSetUserSource([this] { return mUser.fGetRawPtr(); });
    }

    // Two boards share Main and one stands in Other; only Coop has a layout other than
    // SimpleGlobal, which the column name check relies on.
    const Ekr::Testing::tLoadedTable mBoardFile{R"(
[table Leaderboards]
row   | Group:s | Layout:s     | LeaderboardLocId:s | RankingStatId:s
Kills | Main    | SimpleGlobal | Lb_Kills           | SESSION_STATS_KILLS
Time  | Main    | SimpleGlobal | Lb_Time            | SESSION_STATS_TOTAL_TIME
Coop  | Other   | Plain        | Lb_Coop            | SESSION_STATS_KILLS
)"};
    // Row order gives the group indices: Main is 0 and Other is 1.
    const Ekr::Testing::tLoadedTable mGroupFile{R"(
[table LeaderboardGroups]
row   | GroupTitleLocId:s
Main  | Group_Main
Other | Group_Other
)"};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    tHudLeaderboard mBoard;
};

TEST_F(HudLeaderboard, FiltersCycleByRemainderAndBoardChangesMendThem)
{
    // The remainder keeps the sign of its left side: -2 steps to -1 % 4, which stays -1, while 3
    // steps to 4 % 4, which is 0.
    const struct
    {
        Ekr::s32 mFrom, mAfter;
    } cycles[] = {{3, 0}, {0, 1}, {-1, 0}, {-2, -1}};
    for (const auto& c : cycles)
    {
        mBoard.fChangeFilterByFlag(c.mFrom);
        mBoard.fChangeFilter();
        EXPECT_EQ(mBoard.mFilter, c.mAfter) << c.mFrom;
    }
    // fChangeFilterByFlag stores 4 unchecked; fSetBoard then puts the overall filter, 2, in its
    // place and keeps the 40 rows.
    mBoard.fChangeFilterByFlag(4);
    mBoard.mRowsPerRead = 40;
    mBoard.fSetBoard(1, mBoard.mFilter, mBoard.mRowsPerRead);
    EXPECT_EQ(mBoard.mFilter, 2);
    EXPECT_EQ(mBoard.mRowsPerRead, 40u);
    EXPECT_EQ(mBoard.mBoardIndex, 1u);
    // Main has boards 0 and 1 only, so index 2 leaves the board chosen before.
    mBoard.fSetBoard(2, 1, 500);
    EXPECT_EQ(mBoard.mBoardIndex, 1u) << "past the group's boards";
}

// 250 entries read 100 at a time.
TEST_F(HudLeaderboard, PagesByRank)
{
    // The last page starts at 250 - 100 = 150. Down from 200 would start at 300, past the end, so
    // no read starts. Up from 30 stops at 0 instead of wrapping below zero, and up from 0 starts
    // nothing.
    struct tCase
    {
        const char* mWhat;
        Ekr::u32 mFrom;
        Ekr::s32 mStarted;
        Ekr::u32 mTo;
    } const cases[] = {
        {"bottom", 0, 1, 150}, {"down", 100, 1, 200}, {"down", 200, 0, 200},
        {"up", 30, 1, 0},      {"up", 0, 0, 0},       {"top", 150, 1, 0},
    };
    for (const tCase& c : cases)
    {
        mBoard.mLeaderboard = Ekr::tLeaderboardPtr(new Ekr::tLeaderboard());
        mBoard.mTotalRows = 250;
        mBoard.mRowsPerRead = 100;
        mBoard.mFirstRow = c.mFrom;
        const std::string what = c.mWhat;
        const Ekr::s32 started = what == "bottom" ? mBoard.fReadBottom()
                                 : what == "down" ? mBoard.fReadDown()
                                 : what == "up"   ? mBoard.fReadUp()
                                                  : mBoard.fReadTop();
        EXPECT_EQ(started, c.mStarted) << what << " from " << c.mFrom;
        EXPECT_EQ(mBoard.mFirstRow, c.mTo) << what << " from " << c.mFrom;
        EXPECT_EQ(mBoard.mReading, c.mStarted == 1) << what << " from " << c.mFrom;
        // Cleared so that a case expecting no read does not see the flag of the case before.
        mBoard.mReading = false;
    }
    // Without a user the page up is refused before mFirstRow moves, so the position stays at 100.
    mUser = Ekr::tRefCounterPtr<Ekr::tUser>();
    mBoard.mFirstRow = 100;
    EXPECT_EQ(mBoard.fReadUp(), 0) << "no user";
    EXPECT_EQ(mBoard.mFirstRow, 100u);
}

TEST_F(HudLeaderboard, GroupsBoardsAndTimes)
{
    EXPECT_EQ(mBoard.fGroupCount(), 2);
    EXPECT_EQ(mBoard.mBoards.size(), 2u);
    EXPECT_EQ(mBoard.fBoardCount(0), 2);
    EXPECT_EQ(mBoard.fBoardCount(1), 1);
    EXPECT_EQ(mBoard.fBoardCount(2), 0);
    EXPECT_TRUE(mBoard.fBoardTitle(0, 2).fCompare(Ekr::tLocalizedString::fEmptyString()));
    // 3725 = 1 * 3600 + 2 * 60 + 5.
    EXPECT_EQ(mBoard.fDurationText(3725).fToCString(), "01:02:05");

    // Coop belongs to the other group, so choosing it by name moves the group index as well as the
    // board.
    mBoard.fChangeBoardByName(tStringPtr("Coop"));
    EXPECT_EQ(mBoard.mGroupIndex, 1u);
    EXPECT_EQ(mBoard.fBoard().fView(), "Coop");
    // A name in no row leaves both the group and the board as they were.
    mBoard.fChangeBoardByName(tStringPtr("Nothing"));
    EXPECT_EQ(mBoard.fBoard().fView(), "Coop");
    EXPECT_TRUE(mBoard.fGetColumnName(0).fCompare(Ekr::tLocalizedString::fEmptyString())) << "not SimpleGlobal";

    mBoard.fChangeLeaderboardRight();
    EXPECT_EQ(mBoard.mBoardIndex, 0u) << "one board wraps onto itself";
    EXPECT_EQ(mBoard.fRowsTotal(), 0) << "no read yet";
    EXPECT_EQ(mBoard.fPlayerIndex(), -1);
}

// A hero level's boards: counted whole, named by the first that holds the name and one of the
// three kinds; no source (or an unknown hero's empty list) gives 0 and "".
TEST_F(HudLeaderboard, HeroLevelBoardsAreFoundByNameAndKind)
{
    EXPECT_EQ(mBoard.fHeroLevelBoardCount(0, 0), 0);
    EXPECT_EQ(mBoard.fHeroLevelBoardName(0, 0, "Kills"), "");
    // Collects the arguments of each call, to show below that hero and level arrive in that order.
    std::vector<std::pair<Ekr::s32, Ekr::s32>> asked;
    mBoard.fSetHeroLevelBoardSource(
        [&asked](Ekr::s32 hero, Ekr::s32 level)
        {
            asked.emplace_back(hero, level);
            if (hero != 1)
            {
                return std::vector<tStringPtr>();
            }
            return std::vector<tStringPtr>{tStringPtr("Versus_Kills"), tStringPtr("Campaign_L1_Time"),
                                           tStringPtr("Coop_L1_Kills"),
                                           tStringPtr("Side_Mission_Survival_Kills")};
        });
    // List order decides. "Kills" passes over Versus_Kills, which has none of the three kinds, and
    // stops at Coop_L1_Kills before the survival board. The empty name is contained in every text,
    // so the first board of a fitting kind wins.
    struct tCase
    {
        Ekr::s32 mHero;
        const char* mName;
        const char* mBoard;
    } const cases[] = {
        {1, "Kills", "Coop_L1_Kills"},
        {1, "Time", "Campaign_L1_Time"},
        {1, "Survival", "Side_Mission_Survival_Kills"},
        {1, "Versus", ""},
        {1, "", "Campaign_L1_Time"},
        {-1, "Kills", ""},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(mBoard.fHeroLevelBoardName(c.mHero, 3, c.mName), c.mBoard) << c.mHero << " " << c.mName;
    }
    EXPECT_EQ(mBoard.fHeroLevelBoardCount(1, 3), 4);
    EXPECT_EQ(mBoard.fHeroLevelBoardCount(-1, 3), 0);
    EXPECT_EQ(asked.front(), std::make_pair(1, 3));
    // The source holds a reference to the local `asked`, while mBoard outlives this function, so
    // the source is taken out first.
    mBoard.fSetHeroLevelBoardSource({});
}

// Without a read, or on a row that holds no user, no profile is shown.
TEST_F(HudLeaderboard, AGamerCardNeedsARowWithAUser)
{
    // Counted first, because the list of overlay calls is not the fixture's and may already hold
    // some.
    const std::size_t before = Platform::Steam::Test::fOverlayCalls().size();
    mBoard.fShowGamerCard(0);
    // A leaderboard object that has read nothing: row 0 is past its rows and -1 is before them.
    mBoard.mLeaderboard = Ekr::tLeaderboardPtr(new Ekr::tLeaderboard());
    mBoard.fShowGamerCard(0);
    mBoard.fShowGamerCard(-1);
    EXPECT_EQ(Platform::Steam::Test::fOverlayCalls().size(), before);
}

TEST(HudLeaderboardClan, MemberIdsAreUnsignedDecimalsAndStopAtAHundred)
{
    // A lone sign has no digits and reads 0. The last two texts are the largest 64-bit number and
    // one more than it.
    const struct
    {
        const char* mText;
        Ekr::u64 mId;
    } cases[] = {{"123", 123},
                 {"+45", 45},
                 {"-45", 0},
                 {"12a", 0},
                 {"", 0},
                 {"+", 0},
                 {"18446744073709551615", 18446744073709551615ull},
                 {"18446744073709551616", 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tHudLeaderboard::fParseUserId(c.mText), c.mId) << c.mText;
    }
    EXPECT_EQ(tHudLeaderboard::fClanUserIds({"5", "7"}, 9), (std::vector<Ekr::u64>{5, 7, 9}));
    EXPECT_EQ(tHudLeaderboard::fClanUserIds({"5", "9"}, 9), (std::vector<Ekr::u64>{5, 9}));
    // The repeated id is not merged, or the result would hold two ids; the cap of 100 cuts the
    // list instead.
    const std::vector<std::string> many(150, "3");
    EXPECT_EQ(tHudLeaderboard::fClanUserIds(many, 9).size(), 100u);
}
} // namespace
} // namespace Gav
