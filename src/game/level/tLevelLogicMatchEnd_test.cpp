#include "game/level/tLevelLogic.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
class LevelMatchEnd : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        tLevelLogic::tHost host = tLevelLogic::fHost();
        host.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 1}; };
        host.mVictorious = [this](Ekr::u32 player) { return mVictorious[player]; };
        host.mSetVictorious = [this](Ekr::u32 player, Ekr::s32 value) { mVictorious[player] = value; };
        host.mUtcClock = [] { return Ekr::s64(1766102400); }; // 2025-12-19 00:00:00 UTC
        host.mMatch = &mMatch;
        tLevelLogic::fSetHost(host);
        mPlayerCount = 2;
    }

    std::vector<Ekr::s32> mVictorious = {0, 0};
    tLevelMatchOutlets mMatch;
};

TEST_F(LevelMatchEnd, OutcomesSetOrKeepTheFlagsAndQuitChangesNeither)
{
    struct tCase
    {
        const char* mName;
        bool mQuit;
        Ekr::s32 mOutcome;
        std::vector<Ekr::s32> mFlagsBefore;
        std::vector<Ekr::s32> mFlagsAfter;
        Ekr::s32 mProgression;
        Ekr::f32 mBeginTimer;
    };
    const tCase cases[] = {
        {"won", false, 0, {0, 0}, {1, 1}, 4, 2.0f},
        {"lost", false, 1, {1, 1}, {0, 0}, 5, 2.0f},
        {"kept, one victorious", false, 2, {0, 1}, {0, 1}, 4, 2.0f},
        {"kept, none victorious", false, 2, {0, 0}, {0, 0}, 5, 2.0f},
        {"quit", true, 0, {0, 1}, {0, 1}, 1, 0.0f},
    };
    for (const tCase& c : cases)
    {
        mVictorious = c.mFlagsBefore;
        mMatch.mCalls.clear();
        mMatch.mReports.clear();
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        level->fEndMatch(c.mQuit, c.mOutcome);
        EXPECT_EQ(mVictorious, c.mFlagsAfter) << c.mName;
        EXPECT_EQ(level->mProgression, c.mProgression) << c.mName;
        EXPECT_EQ(level->fPresentation().mEndGameBeginTimer, c.mBeginTimer) << c.mName;
        EXPECT_EQ(level->mEndGameStopTimer, 60.0f) << c.mName;
        ASSERT_EQ(mMatch.mReports.size(), 2u) << c.mName;
        EXPECT_EQ(mMatch.mReports[0].mQuitReason, c.mQuit ? "Exited" : "") << c.mName;
        EXPECT_EQ(mMatch.mReports[0].mMatchId, "2025-12-19 00:00:000") << c.mName; // r = 0
        const std::vector<std::string> quitCalls = {"NetworkMatchEnded",
                                                    "StoreSessionStats 0 quit",
                                                    "StoreSessionStats 1 quit",
                                                    "SessionMatchEnded quit",
                                                    "SaveProfile 0",
                                                    "SaveProfile 1",
                                                    "InGameHudActive 0",
                                                    "MatchLeft 0",
                                                    "MatchLeft 1"};
        if (c.mQuit)
        {
            EXPECT_EQ(mMatch.mCalls, quitCalls);
        }
    }
}

TEST_F(LevelMatchEnd, VersusQuitDisconnectsAndTheMatchIdTakesTheLow32Bits)
{
    mMode.fAdd(tGameMode::cVersus);
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    level->fEndMatch(true, 2);
    ASSERT_EQ(mMatch.mReports.size(), 2u);
    EXPECT_EQ(mMatch.mReports[0].mQuitReason, "Disconnect");

    // floor(r x 2^32 + 0.5): 0.5 gives 2^31; 1.0 (outside a draw's range) wraps to 0; just below
    // 1 (1 - 2^-24) gives 2^32 - 256.
    EXPECT_EQ(tLevelLogic::fMatchIdFrom(1766102400, 0.5f), "2025-12-19 00:00:002147483648");
    EXPECT_EQ(tLevelLogic::fMatchIdFrom(1766102400, 1.0f), "2025-12-19 00:00:000");
    EXPECT_EQ(tLevelLogic::fMatchIdFrom(1766102400, 0.99999994f), "2025-12-19 00:00:004294967040");
    // A network session's id is the match id.
    tLevelLogic::tHost host = tLevelLogic::fHost();
    host.mSessionId = [] { return std::string("session-7"); };
    tLevelLogic::fSetHost(host);
    EXPECT_EQ(level->fMatchId(), "session-7");
}

TEST_F(LevelMatchEnd, ProgressionMirrorsTheMusicStateAndTheIntroWaitsForItsTimer)
{
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(fRun("level.SetCurrentLevelProgression(LEVEL_PROGRESSION_INTRO);"));
    for (int i = 0; i < 20; ++i)
    {
        level->fActST(1.0f);
    }
    EXPECT_EQ(level->mProgression, 0); // the default neutral audio time -1 never ends the intro
    EXPECT_EQ(mSound.mCalls.back(),
              (tLevelSound::tCall{tLevelSound::tCall::cState, 977495075u, 1125500713u, {}}));

    level->mNeutralAudioTime = 3.0f;
    level->fSetCurrentLevelProgression(0);
    level->fActST(1.5f);
    level->fActST(1.0f);
    EXPECT_EQ(level->mProgression, 0);
    level->fActST(0.5f);
    EXPECT_EQ(level->mProgression, 1);

    // 7 is stored without a state change.
    const std::size_t calls = mSound.mCalls.size();
    level->fSetCurrentLevelProgression(7);
    EXPECT_EQ(level->mProgression, 7);
    EXPECT_EQ(mSound.mCalls.size(), calls);
    EXPECT_EQ(tLevelLogic::fProgressionState(5), 2757408716u);

    // Script ends the match; a second end only reports.
    ASSERT_TRUE(fRun("level.SetMatchEnded(false); level.QuitNetGameEarly();"));
    EXPECT_EQ(level->mMatchEnded, 1);
    EXPECT_EQ(level->fRepeatedMatchEnds(), 1u);
    EXPECT_EQ(level->mProgression, tLevelLogic::cProgressionDefeat);
}

TEST_F(LevelMatchEnd, GoalsRewardOnceStayFailedAndSkipGuests)
{
    tLevelScores scores[3];
    tLevelLogic::tHost host = tLevelLogic::fHost();
    // Player 2 is a local guest.
    host.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 1, 2}; };
    host.mMaySaveStats = [](Ekr::u32 player) { return player != 2; };
    host.mLevelScores = [&](Ekr::u32 player) { return &scores[player]; };
    tLevelLogic::fSetHost(host);
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);

    // Player 1 has goal 0 already: only player 0 is rewarded, once.
    scores[1].fSetGoalComplete(0);
    ASSERT_TRUE(fRun("level.AwardRationTicket(0);"));
    level->fAwardRationTicket(0);
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{
                                 "GoalHud 0 AwardRationTicket 0", "AddHeroXP 0 500", "AddEarnedItem 0 0 0",
                                 "CountStat 0 SESSION_STATS_DECORATIONS_ACQUIRED 1.000000",
                                 "CountChallengeStat 0 1.000000"}));
    EXPECT_FALSE(scores[2].fGoalComplete(0));
    EXPECT_FALSE(level->fRationTicketActive(0));

    // A failed goal stays failed; a complete one is not failed.
    mMatch.mCalls.clear();
    level->fFailRationTicket(1);
    level->fFailRationTicket(1);
    level->fFailRationTicket(0);
    EXPECT_EQ(mMatch.mCalls,
              (std::vector<std::string>{"GoalHud 0 FailRationTicket 1", "GoalHud 1 FailRationTicket 1"}));
    EXPECT_FALSE(level->fRationTicketActive(1));

    // Progress 0 is recorded and shows nothing; goal 2 and slot 4 read 0.
    mMatch.mCalls.clear();
    scores[0] = tLevelScores();
    level->fRationTicketProgress(0, 0.0f, 5.0f);
    EXPECT_TRUE(mMatch.mCalls.empty());
    EXPECT_EQ(level->fRationTicketHasProgress(0, 0), 1);
    EXPECT_EQ(level->fRationTicketHasProgress(0, 1), 0); // complete for player 1
    EXPECT_EQ(level->fRationTicketHasProgress(0, 2), 0); // the guest
    EXPECT_EQ(fEval<Ekr::s32>("level.RationTicketHasProgress(2, 0)"), 0);
    EXPECT_EQ(level->fRationTicketHasProgress(0, 4), 0);
    level->fRationTicketProgress(0, 3.0f, 5.0f);
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"GoalHud 0 RationTicketProgress 0 3 5"}));
    EXPECT_TRUE(level->fRationTicketActive(0));

    // Rank progress: the guest is skipped.
    mMatch.mCalls.clear();
    level->fIncRankProgress(0, 3);
    level->fIncRankProgress(2, 3);
    EXPECT_EQ(scores[0].mRankProgress, 3);
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"GoalHud 0 AwardNewRank 3", "AddEarnedItem 0 1 3"}));
}
} // namespace
} // namespace Gav
