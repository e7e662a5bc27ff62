/*
 * Checks which leaderboards a tLevelLoadInfo record collects, what fApplyDefaults fills in and
 * what counts as the same level. The leaderboard tests try the filters alone first, then build the
 * whole list from tables written as text in the test. The defaults tests need no tables: preset
 * fields and a callback supply what the record asks for.
 */
#include "game/level/data/tLevelLoadInfo.hpp"

#include "LoadedTable.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

std::vector<tStringPtr> fTexts(std::initializer_list<const char*> texts)
{
    std::vector<tStringPtr> list;
    for (const char* text : texts)
    {
        list.emplace_back(text);
    }
    return list;
}

TEST(LevelLoadInfoLeaderboards, FiltersAcceptByGameMode)
{
    // The three modes share the normal state and differ only in their added flags, so a different
    // answer comes from the flags alone.
    tGameMode single;
    single.mState = tGameMode::cStateNormal;
    tGameMode coop = single;
    coop.fAdd(tGameMode::cCoOp);
    tGameMode versus = single;
    versus.fAdd(tGameMode::cVersus | tGameMode::cNetworked);
    struct tCase
    {
        // The filters of one board, then the answer wanted in each mode. A board passes only when
        // all its filters accept, so one unknown word is enough to refuse it.
        std::vector<tStringPtr> mFilters;
        bool mSingle, mCoop, mVersus;
    } const cases[] = {
        {{}, true, true, true},
        {fTexts({"CoopOnly"}), false, true, false},
        {fTexts({"VersusOnly"}), false, false, true},
        {fTexts({"SinglePlayerOnly"}), true, false, false},
        {fTexts({"CompleteOnly", "OrFrontend", "OnlyVsHero(Usa)", "OnlyAsHero(X)"}), true, true, true},
        // An unknown word, or a hero filter without its closing bracket, refuses in every mode.
        {fTexts({"CompleteOnly", "Bogus"}), false, false, false},
        {fTexts({"OnlyAsHero(X"}), false, false, false},
    };
    for (const tCase& c : cases)
    {
        // The failure message names just the last filter, which differs from case to case.
        const std::string what = c.mFilters.empty() ? "(none)" : std::string(c.mFilters.back().fView());
        EXPECT_EQ(tLevelLoadInfo::fPassesLeaderboardFilters(single, c.mFilters), c.mSingle) << what;
        EXPECT_EQ(tLevelLoadInfo::fPassesLeaderboardFilters(coop, c.mFilters), c.mCoop) << what;
        EXPECT_EQ(tLevelLoadInfo::fPassesLeaderboardFilters(versus, c.mFilters), c.mVersus) << what;
    }
}

TEST(LevelLoadInfoLeaderboards, TheRowsBoardsThenItsGroupsBoards)
{
    // FrontEnd stands first so that Levels is table 1, the map type set in the record below. No
    // board belongs to the group Nobody, so it adds nothing.
    const Ekr::Testing::tLoadedTable levels(R"(
[table FrontEnd]
row | Map:f

[table Levels]
row | Map:f | Leaderboard:s[] | LeaderboardGroups:s[]
a   | levels/a.ekrml | Kills, Odd, Kills | Waves, Nobody
)");
    // Odd is refused in both builds below by its unknown filter; Wave2 gets in once the mode has
    // co-op.
    const Ekr::Testing::tLoadedTable boards(R"(
[table Leaderboards]
row    | Group:s | Filters:s[]
Kills  | Main    |
Odd    | Main    | Bogus
Wave1  | Waves   |
Wave2  | Waves   | CoopOnly
)");
    ASSERT_TRUE(levels.fOk()) << levels.fError();
    ASSERT_TRUE(boards.fOk()) << boards.fError();
    tLevelLoadInfo record;
    record.mMapType = 1;
    record.mLevelIndex = 0;
    record.mGameMode.mState = tGameMode::cStateNormal;
    record.fBuildLeaderboards(&levels.fFile(), boards.fFile().fTable(0));
    ASSERT_EQ(record.mLeaderboards.fCount(), 3u);
    EXPECT_EQ(record.mLeaderboards[0].fView(), "Kills");
    EXPECT_EQ(record.mLeaderboards[1].fView(), "Kills") << "a name may come twice";
    EXPECT_EQ(record.mLeaderboards[2].fView(), "Wave1");
    record.mGameMode.fAdd(tGameMode::cCoOp);
    // Co-op lets Wave2 in, giving Kills, Kills, Wave1, Wave2. Adding to the three names already
    // there would give seven.
    record.fBuildLeaderboards(&levels.fFile(), boards.fFile().fTable(0));
    EXPECT_EQ(record.mLeaderboards.fCount(), 4u) << "the list is built afresh";
}

TEST(LevelLoadInfoDefaults, AMissingWaveListFollowsTheDifficulty)
{
    // Both answers of the callback are tried: true keeps the difficulty's own table, false falls
    // back to the map's.
    for (const bool hardExists : {true, false})
    {
        tLevelLoadInfo record;
        record.mMapPath = Ekr::tFilePathPtr("levels/a/b.ekrml");
        // Difficulty 2 is the one whose table name ends in "_HARD".
        record.mDifficulty = 2;
        std::vector<Ekr::tFilePathPtr> asked;
        record.fApplyDefaults(
            [&](const Ekr::tFilePathPtr& path)
            {
                asked.push_back(path);
                return hardExists;
            });
        // The callback is asked once, about the compiled name ending in ".tabb", while the record
        // stores the name ending in ".tab".
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], Ekr::tFilePathPtr("levels/a/b_HARD.tabb"));
        EXPECT_EQ(record.mWaveList, Ekr::tFilePathPtr(hardExists ? "levels/a/b_HARD.tab" : "levels/a/b.tab"));
        // Script, game mode and display name were left unset above, so these values come from the
        // defaults.
        EXPECT_EQ(record.mLoadScript, Ekr::tFilePathPtr(tLevelLoadInfo::cDefaultLoadScript));
        EXPECT_EQ(record.mGameMode.mState, tGameMode::cStateNormal);
        EXPECT_EQ(record.mMapDisplayName.fToCString(), "No level name");
    }
}

TEST(LevelLoadInfoDefaults, OnlyAskingAmountsAreReplaced)
{
    struct tCase
    {
        // Tickets ask for the difficulty's amount with exactly -1, money with any negative number.
        // So -1 and -5 become 30 and 900, while -2 tickets stay -2. Zero is an amount of its own
        // and stays.
        Ekr::s32 mTickets, mMoney;
        Ekr::s32 mTicketsAfter, mMoneyAfter;
    } const cases[] = {{0, 0, 0, 0}, {-1, -5, 30, 900}, {-2, 7, -2, 7}};
    for (const tCase& c : cases)
    {
        tLevelLoadInfo record;
        record.mDifficulty = 1;
        record.mTicketsPerDifficulty[1] = 30;
        record.mMoneyPerDifficulty[1] = 900;
        record.mTickets = c.mTickets;
        record.mMoney = c.mMoney;
        // With a wave list already set there is no table to look for, so the callback can be null.
        record.mWaveList = Ekr::tFilePathPtr("w.tab");
        record.fApplyDefaults(nullptr);
        EXPECT_EQ(record.mTickets, c.mTicketsAfter) << c.mTickets;
        EXPECT_EQ(record.mMoney, c.mMoneyAfter) << c.mMoney;
    }
}

TEST(LevelLoadInfoDefaults, TheSameLevelComparesModeMapAndWaves)
{
    tLevelLoadInfo a;
    a.mMapPath = Ekr::tFilePathPtr("levels/a.ekrml");
    a.mWaveList = Ekr::tFilePathPtr("levels/a.tab");
    tLevelLoadInfo b = a;
    // Difficulty takes no part in the comparison.
    b.mDifficulty = 4;
    EXPECT_TRUE(a.fIsSameLevel(b));
    b.mGameMode.fAdd(tGameMode::cCoOp);
    EXPECT_FALSE(a.fIsSameLevel(b));
    // Copying again drops the co-op flag, which leaves the wave list as the only difference.
    b = a;
    b.mWaveList = Ekr::tFilePathPtr("levels/b.tab");
    EXPECT_FALSE(a.fIsSameLevel(b));
}
} // namespace
} // namespace Gav
