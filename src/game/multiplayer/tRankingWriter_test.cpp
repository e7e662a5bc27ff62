/*
 * Tests which ranking rows count for a player and how the chosen rows travel to the leaderboard
 * queue. The fixture loads a small ranking table and hero table from text and sets up two players
 * on opposite teams, one with a user and one without. The first test compares the chosen row names
 * under each pair of mode and completeness. The second follows one player's records through their
 * values, the writer's holding list and the queue.
 */
#include "game/multiplayer/tRankingWriter.hpp"

#include "LoadedTable.hpp"
#include "game/player/stats/tLeaderboardWriteQueue.hpp"
#include "game/player/tPlayer.hpp"
#include "game/profile/tUserProfile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// Gives the player the hero of that key.
void fPlayHero(tPlayer& player, const char* key)
{
    // The same key goes into the hero record's first configuration row and into the profile's
    // selection, so both agree on the hero played.
    const tStringPtr hero(key);
    player.fProfile().fProfile().fAddHeroRecord(hero).fConfig().fSetRow(0, hero);
    player.fProfile().fSelectHero(hero);
}

std::vector<std::string> fNames(const std::vector<tStringPtr>& rows)
{
    std::vector<std::string> names;
    for (const tStringPtr& row : rows)
    {
        names.emplace_back(row.fView());
    }
    return names;
}

class RankingWriter : public ::testing::Test
{
protected:
    // The inputs hold bare pointers into the two loaded tables, which are members of the fixture
    // and so outlive every use in a test. A table that fails to load stops the test here with its
    // error.
    void SetUp() override
    {
        ASSERT_TRUE(mRanking.fOk()) << mRanking.fError();
        ASSERT_TRUE(mHeroes.fOk()) << mHeroes.fError();
        mInputs.mRankingTable = mRanking.fFile().fTable(0);
        mInputs.mHeroTable = mHeroes.fFile().fTable(0);
        // "Front" and "FrontAsB" are left out of the level's rows, so they can show up only
        // through the front-end mode.
        mInputs.mLevelRows = {tStringPtr("Kills"), tStringPtr("Complete"),  tStringPtr("VsA"),
                              tStringPtr("AsA"),   tStringPtr("Untracked"), tStringPtr("NoStat")};
        mUser->fSetViewport(nullptr, mViewport.fGetRawPtr());
        mFirst = new tPlayer(mUser);
        // Made without a user: this player still counts as an opponent, but the writer holds
        // nothing for it.
        mSecond = new tPlayer;
        mFirst->fSetTeam(0);
        mSecond->fSetTeam(1);
        fPlayHero(*mFirst, "A");
        fPlayHero(*mSecond, "B");
        // The fraction shows that values are truncated, not rounded. "SESSION_STATS_NEVER" is set
        // nowhere, so "Untracked" is a chosen row that yields no record.
        mFirst->fStats().fSetStat(tStringPtr("SESSION_STATS_KILLS"), 7.9f);
    }
    std::vector<tPlayer*> fPlayers() const { return {mFirst.fGetRawPtr(), mSecond.fGetRawPtr()}; }

    const Ekr::Testing::tLoadedTable mRanking{R"(
[table Ranking]
row       | Filters:s[]                | RankingStatId:s     | RankingStatAggregation:s
Kills     |                            | SESSION_STATS_KILLS | Max
Complete  | CompleteOnly               | SESSION_STATS_KILLS | Session+Max
VsA       | OnlyVsHero(A)              | SESSION_STATS_KILLS | Max
AsA       | OnlyAsHero(A)              | SESSION_STATS_KILLS | Max
Front     | OrFrontend                 | SESSION_STATS_KILLS | Max
FrontAsB  | OrFrontend, OnlyAsHero(B)  | SESSION_STATS_KILLS | Max
Untracked |                            | SESSION_STATS_NEVER | Max
NoStat    |                            |                     |
)"};
    const Ekr::Testing::tLoadedTable mHeroes{R"(
[table Heroes]
row | Name:s
A   | a
B   | b
)"};
    tRankingInputs mInputs;
    Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> mViewport{new Ekr::Gfx::tViewport(0, nullptr)};
    Ekr::tRefCounterPtr<Ekr::tUser> mUser{new Ekr::tUser(false)};
    tPlayerPtr mFirst;
    tPlayerPtr mSecond;
};

// The first player plays A against B: "VsA" needs an opponent playing A, "AsA" is its own.
TEST_F(RankingWriter, FilterTagsChooseThePlayersRows)
{
    struct tCase
    {
        bool mFrontEnd;
        bool mIncomplete;
        tPlayer* mPlayer;
        std::vector<std::string> mRows;
    };
    // The names are compared in order: level rows first, front-end rows after them. For the second
    // player, who plays B against A, "VsA" counts, "AsA" drops out and "FrontAsB" comes in.
    const std::vector<tCase> cases = {
        {false, false, mFirst.fGetRawPtr(), {"Kills", "Complete", "AsA", "Untracked", "NoStat"}},
        {false, true, mFirst.fGetRawPtr(), {"Kills", "AsA", "Untracked", "NoStat"}},
        {true, false, mFirst.fGetRawPtr(), {"Kills", "Complete", "AsA", "Untracked", "NoStat", "Front"}},
        {true,
         false,
         mSecond.fGetRawPtr(),
         {"Kills", "Complete", "VsA", "Untracked", "NoStat", "Front", "FrontAsB"}},
    };
    for (const tCase& test : cases)
    {
        mInputs.mFrontEndMode = test.mFrontEnd;
        EXPECT_EQ(fNames(tRankingWriter::fRankingRowsForPlayer(mInputs, *test.mPlayer, fPlayers(),
                                                               test.mIncomplete)),
                  test.mRows)
            << test.mFrontEnd << test.mIncomplete << (test.mPlayer == mSecond.fGetRawPtr());
    }
}

// Only tracked statistics make records; the values are the aggregates truncated: "Max" reads
// 7.9 as 7, "Session+Max" twice it, 15.
TEST_F(RankingWriter, RecordsQueueForPlayersWithAUserAtTheUploadStep)
{
    const std::vector<Ekr::tLeaderboardWriteDesc> records =
        tRankingWriter::fRecordsForPlayer(mInputs, *mFirst, fPlayers(), false);
    // Five rows are chosen for a complete level; "Untracked" and "NoStat" then fall away, leaving
    // "Kills", "Complete" and "AsA". An assertion, because the lines below index the records.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].mBoardName, tStringPtr("Kills"));
    EXPECT_EQ(records[1].mBoardName, tStringPtr("Complete"));
    Ekr::tDataValue seven;
    seven.fSetS64(7);
    Ekr::tDataValue fifteen;
    // The doubling comes before the truncation: 7.9 + 7.9 = 15.8 gives 15, where truncating first
    // would give 14.
    fifteen.fSetS64(15);
    ASSERT_EQ(records[0].mValues.size(), 1u);
    EXPECT_TRUE(records[0].mValues[0].mValue.fEquals(seven));
    EXPECT_TRUE(records[1].mValues[0].mValue.fEquals(fifteen));

    tRankingWriter writer;
    writer.fSubmitRankingStats(mInputs, fPlayers(), false);
    EXPECT_EQ(writer.fPendingUsers(), 1u) << "the second player has no user";
    tLeaderboardWriteQueue queue;
    writer.fQueueLocalWrites(queue);
    EXPECT_EQ(queue.fCount(), 3u);
    EXPECT_EQ(writer.fPendingUsers(), 0u);
    // A second upload step finds nothing held, so the queue's count must not grow.
    writer.fQueueLocalWrites(queue);
    EXPECT_EQ(queue.fCount(), 3u) << "handed over once";
}
} // namespace
} // namespace Gav
