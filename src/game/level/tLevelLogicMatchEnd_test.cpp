/*
 * Drives a spawned level through its match end, its progression and its goals, and checks the
 * calls that reach the match outlets as lines of text in their order. The fixture answers for two
 * local players and keeps their victorious flags in a vector, which a test fills before the end
 * and reads after it. A test that needs other players or scores lays a second set of fake services
 * over the fixture's, whose recorder still gets the calls. Since a match ends only once, cases
 * that end one spawn a new level each.
 */
#include "game/level/tLevelLogic.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/services/tFakeLevelServices_test.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <gtest/gtest.h>

#include <sstream>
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
        mMatchHost.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 1}; };
        // The flags are read and written in place, so fEndMatch's changes show in mVictorious
        // directly.
        mMatchHost.mVictorious = [this](Ekr::u32 player) { return mVictorious[player]; };
        mMatchHost.mSetVictorious = [this](Ekr::u32 player, Ekr::s32 value) { mVictorious[player] = value; };
        mMatchHost.mUtcClock = [] { return Ekr::s64(1766102400); }; // 2025-12-19 00:00:00 UTC
        mMatchHost.mMatch = &mMatch;
        // Has to match the size of mVictorious: fEndMatch sets the flag of every player below the
        // count, and a higher count would write past the vector's end.
        mPlayerCount = 2;
    }

    std::vector<Ekr::s32> mVictorious = {0, 0};
    tLevelMatchOutlets mMatch;
    // Declared after mMatch, to which it holds a pointer, so it is destroyed first.
    tFakeLevelServices mMatchHost{tFakeLevelServices::cOverInstalled};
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
    // Progression 4 is the victory and 5 the defeat. The quit case stays at 1, where the level was
    // before, and its begin timer stays 0. The 2.0 is the default of EndGame_BeginTransitionTime.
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
        // The recorder is shared by all cases, so the calls and reports of the last one have to go
        // first.
        mMatch.mCalls.clear();
        mMatch.mReports.clear();
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        level->fEndMatch(c.mQuit, c.mOutcome);
        EXPECT_EQ(mVictorious, c.mFlagsAfter) << c.mName;
        EXPECT_EQ(level->mProgression, c.mProgression) << c.mName;
        EXPECT_EQ(level->fPresentation().mEndGameBeginTimer, c.mBeginTimer) << c.mName;
        // The stop timer is set on a quit too, unlike the begin timer.
        EXPECT_EQ(level->mEndGameStopTimer, 60.0f) << c.mName;
        ASSERT_EQ(mMatch.mReports.size(), 2u) << c.mName;
        EXPECT_EQ(mMatch.mReports[0].mQuitReason, c.mQuit ? "Exited" : "") << c.mName;
        EXPECT_EQ(mMatch.mReports[0].mMatchId, "2025-12-19 00:00:000") << c.mName; // r = 0
        // The order matters: statistics are stored before the session ends, the profiles are saved
        // after it, and the players leave last. One store line for each player shows the way of
        // the modes other than co-op.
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
    // The mode is set before the level spawns, so the level starts as a versus match. Only the
    // reported reason differs from the quit above.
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
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    // Laid over the fixture's services for the rest of the test; the level's next question for the
    // session id gets this answer.
    host.mSessionId = [] { return std::string("session-7"); };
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

    // The steps 1.5, 1.0 and 0.5 add up to exactly 3.0 in binary, so the intro still runs at 2.5 s
    // and ends with the last step, without rounding trouble.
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
    // The last valid index; 7 above is past it and so reaches no sound call.
    EXPECT_EQ(tLevelLogic::fProgressionState(5), 2757408716u);

    // Script ends the match; a second end only reports.
    ASSERT_TRUE(fRun("level.SetMatchEnded(false); level.QuitNetGameEarly();"));
    // The first call ends the match as a defeat, as the flags are 0; the quit after it only raises
    // the counter.
    EXPECT_EQ(level->mMatchEnded, 1);
    EXPECT_EQ(level->fRepeatedMatchEnds(), 1u);
    EXPECT_EQ(level->mProgression, tLevelLogic::cProgressionDefeat);
}

// A repeated end changes nothing and is told at the level of Gameplay_MultipleMatchEnds: not at
// all, as a plain line, as a warning or as an assert.
TEST_F(LevelMatchEnd, ARepeatedEndIsToldAtItsReportLevelAndChangesNothing)
{
    struct tCase
    {
        const char* mLevel;
        const char* mLine; // null: nothing is told
    };
    const tCase cases[] = {
        {"None", nullptr},
        {"Log", "the match ended again (quit 0, outcome 0); the first end stands"},
        {"Warning", "Warning: the match ended again (quit 0, outcome 0); the first end stands"},
        {"Assert", "Assert: the match ended again (quit 0, outcome 0); the first end stands"},
    };
    for (const tCase& c : cases)
    {
        mVictorious = {0, 0};
        tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(level, nullptr);
        level->fEndMatch(false, 1);
        // Copies taken after the first end, so the comparison below shows anything the second end
        // adds.
        const std::vector<std::string> calls = mMatch.mCalls;
        const std::size_t reports = mMatch.mReports.size();
        // Set only after the first end, which must not depend on it, and gone again before the
        // next case.
        const Ekr::tScopedDevVar report("Gameplay_MultipleMatchEnds", c.mLevel);
        mLog.fClear();
        // The opposite of the first outcome, so a second end that took effect would show in the
        // flags and the progression.
        level->fEndMatch(false, 0);
        std::vector<std::string> told;
        std::istringstream lines(mLog.fText());
        for (std::string line; std::getline(lines, line);)
        {
            // Other lines in the log are allowed. The whole line is kept, so that its prefix is
            // compared as well.
            if (line.find("the match ended again") != std::string::npos)
            {
                told.push_back(line);
            }
        }
        EXPECT_EQ(told, c.mLine == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.mLine})
            << c.mLevel;
        // Still the defeat of the first end; nothing more reported, called or flagged.
        EXPECT_EQ(level->mProgression, tLevelLogic::cProgressionDefeat) << c.mLevel;
        EXPECT_EQ(mVictorious, (std::vector<Ekr::s32>{0, 0})) << c.mLevel;
        EXPECT_EQ(mMatch.mReports.size(), reports) << c.mLevel;
        EXPECT_EQ(mMatch.mCalls, calls) << c.mLevel;
        EXPECT_EQ(level->fRepeatedMatchEnds(), 1u) << c.mLevel;
    }
}

TEST_F(LevelMatchEnd, GoalsRewardOnceStayFailedAndSkipGuests)
{
    // One entry for each local player, the guest included: that player has scores and is still
    // left out, which proves that the right to save decides.
    tLevelGoalScores scores[3];
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    // Player 2 is a local guest.
    host.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 1, 2}; };
    host.mMaySaveStats = [](Ekr::u32 player) { return player != 2; };
    host.mLevelScores = [&](Ekr::u32 player) { return &scores[player]; };
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);

    // Player 1 has goal 0 already: only player 0 is rewarded, once.
    scores[1].fSetGoalComplete(0);
    ASSERT_TRUE(fRun("level.AwardRationTicket(0);"));
    // The goal is now complete for player 0, so this second award must add nothing to the list
    // below.
    level->fAwardRationTicket(0);
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{
                                 "GoalHud 0 AwardRationTicket 0", "AddHeroXP 0 500", "AddEarnedItem 0 0 0",
                                 "CountStat 0 SESSION_STATS_DECORATIONS_ACQUIRED 1.000000",
                                 "CountChallengeStat 0 1.000000"}));
    EXPECT_FALSE(scores[2].fGoalComplete(0));
    // Players 0 and 1 have the goal and the guest is not asked, so nobody is left who could reach
    // it.
    EXPECT_FALSE(level->fRationTicketActive(0));

    // A failed goal stays failed; a complete one is not failed.
    mMatch.mCalls.clear();
    level->fFailRationTicket(1);
    // A repeat, and then a goal both players have completed: neither may reach the HUD, so two
    // lines remain from three calls.
    level->fFailRationTicket(1);
    level->fFailRationTicket(0);
    EXPECT_EQ(mMatch.mCalls,
              (std::vector<std::string>{"GoalHud 0 FailRationTicket 1", "GoalHud 1 FailRationTicket 1"}));
    EXPECT_FALSE(level->fRationTicketActive(1));

    // Progress 0 is recorded and shows nothing; goal 2 and slot 4 read 0.
    mMatch.mCalls.clear();
    // New scores take back player 0's completed goal 0, while the records kept by the level stay.
    // Without this the reports below would be skipped.
    scores[0] = tLevelGoalScores();
    level->fRationTicketProgress(0, 0.0f, 5.0f);
    EXPECT_TRUE(mMatch.mCalls.empty());
    EXPECT_EQ(level->fRationTicketHasProgress(0, 0), 1);
    EXPECT_EQ(level->fRationTicketHasProgress(0, 1), 0); // complete for player 1
    EXPECT_EQ(level->fRationTicketHasProgress(0, 2), 0); // the guest
    EXPECT_EQ(fEval<Ekr::s32>("level.RationTicketHasProgress(2, null)"), 0);
    // Slot 4 lies beyond the record slots and must read 0 instead of memory past the array.
    EXPECT_EQ(level->fRationTicketHasProgress(0, 4), 0);
    level->fRationTicketProgress(0, 3.0f, 5.0f);
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"GoalHud 0 RationTicketProgress 0 3 5"}));
    // Player 0 alone keeps the goal active; player 1 has completed it.
    EXPECT_TRUE(level->fRationTicketActive(0));

    // Rank progress: the guest is skipped.
    mMatch.mCalls.clear();
    level->fIncRankProgress(0, 3);
    // The guest has scores here too, so it is the right to save that stops the call.
    level->fIncRankProgress(2, 3);
    EXPECT_EQ(scores[0].mRankProgress, 3);
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"GoalHud 0 AwardNewRank 3", "AddEarnedItem 0 1 3"}));
}

// A team's goal score sums what its players' records last reported, progress over maximum:
// players 0 and 2 are team 0, player 1 team 1, player 3 a guest of team 0 (nothing recorded).
TEST_F(LevelMatchEnd, AGoalsScoreIsItsTeamsSummedProgressOverItsSummedMaxima)
{
    tLevelGoalScores scores[4];
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 1, 2, 3}; };
    host.mMaySaveStats = [](Ekr::u32 player) { return player != 3; };
    host.mLevelScores = [&](Ekr::u32 player) { return &scores[player]; };
    host.mPlayerTeam = [](Ekr::u32 player) { return player == 1 ? 1 : 0; };
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);

    // Nothing reported: no maximum, a score of 0 (and so for a goal outside 0..1).
    EXPECT_EQ(level->fRationTicketScore(0, 1), 0.0f);
    // Players 0, 1 and 2 are all recorded at 3 of 4; the guest gets no record.
    level->fRationTicketProgress(1, 3.0f, 4.0f);
    level->fRationTicketProgress(0, 0.0f, 5.0f);
    // Player 2 completes goal 1 after a last report of 3 of 4; the others report again.
    scores[2].fSetGoalComplete(1);
    // Player 2 is complete by now and keeps 3 of 4, while players 0 and 1 move to 1 of 4.
    level->fRationTicketProgress(1, 1.0f, 4.0f);
    struct tCase
    {
        Ekr::s32 mTeam;
        Ekr::s32 mGoal;
        Ekr::f32 mScore;
    };
    // Team 0 gets (1 + 3) / (4 + 4) = 0.5 for goal 1. An empty team and a goal out of range must
    // give 0 rather than NaN or a read outside the records.
    const tCase cases[] = {
        {0, 1, (1.0f + 3.0f) / (4.0f + 4.0f)}, // players 0 and 2, the guest left out
        {1, 1, 1.0f / 4.0f},
        {0, 0, 0.0f}, // reported at 0 of 5
        {2, 1, 0.0f}, // a team without players
        {0, 2, 0.0f},
        {0, -1, 0.0f},
    };
    for (const tCase& c : cases)
    {
        EXPECT_FLOAT_EQ(level->fRationTicketScore(c.mTeam, c.mGoal), c.mScore)
            << "team " << c.mTeam << ", goal " << c.mGoal;
    }
}

TEST_F(LevelMatchEnd, GoalStatusAndInfoTablesAndTheGoalsSetUpScriptAtSpawn)
{
    // The primary player's goal 1 is set up by a compiled script in a folder the scene's depot
    // reads; goal 0 names none.
    Ekr::tTempFolder folder;
    std::vector<Ekr::u8> script;
    std::string error;
    // The function writes what it was given into a global, so the test can read each part of the
    // goal table as one line.
    ASSERT_TRUE(Ekr::Tools::fCompileScriptSource(
        "function SetUpCollector(goal) {\n"
        "  ::setUp <- goal.Index + \" \" + goal.AwardCount + \" \" + goal.Args.len() + \" \" +\n"
        "    goal.Args[0].len() + \" \" + goal.Args[0][1] + \" \" + goal.Args[1][0] + \" \" +\n"
        "    (goal.LevelLogic == ::level ? \"level\" : \"other\");\n"
        "}\n",
        "levels/goals/collector.nut", {}, script, error))
        << error;
    // Saved with the compiled ending while the description below names the .nut file, so the load
    // works only if the b is added.
    folder.fWriteRaw("data/levels/goals/collector.nutb", std::string(script.begin(), script.end()));
    Ekr::fSetFileReaderLevelCount(5);
    Ekr::tRefCounterPtr<Ekr::tFolderResourceProvider> provider(
        new Ekr::tFolderResourceProvider([](std::function<void()>) {}));
    provider->fSetRoot(Ekr::tFilePathPtr("data"));
    Ekr::tResourceDepot depot;
    depot.fAddProvider(Ekr::tResourceProviderPtr(provider.fGetRawPtr()));
    // The pointer is to a local depot, so it is cleared again further down, before the depot goes.
    Ekr::fSetSceneDepot(&depot);

    tLevelGoalScores scores[3];
    tLevelGoalDesc& collect = scores[0].mGoals[1];
    collect.mSetupScript = Ekr::tFilePathPtr("levels/goals/collector.nut");
    collect.mSetupFunction = Ekr::tStringPtr("SetUpCollector");
    collect.mAwardCount = 3;
    collect.mArgs[0] = {"crates", "12"};
    collect.mArgs[1] = {"north"};
    collect.mNameLocId = Ekr::tStringPtr("Goal_Collect");
    collect.mProgressLocId = Ekr::tStringPtr("Goal_Collect_Progress");
    // Written with forward slashes and read back further down with backslashes, as the path type
    // gives them out.
    collect.mCompleteIconPath = Ekr::tFilePathPtr("gui/goals/collect_done.png");
    collect.mIncompleteIconPath = Ekr::tFilePathPtr("gui/goals/collect.png");
    tFakeLevelServices host(tFakeLevelServices::cOverInstalled);
    host.mLocalPlayers = [] { return std::vector<Ekr::u32>{0, 1, 2}; };
    host.mMaySaveStats = [](Ekr::u32 player) { return player != 2; };
    host.mLevelScores = [&](Ekr::u32 player) { return &scores[player]; };
    // Both globals exist before the spawn: setUp so that it can be read even if the script never
    // ran, and level because the script compares with it.
    ASSERT_TRUE(fRun("setUp <- \"\"; level <- null;"));
    // The spawn alone runs goal 1's script: nothing below calls it before setUp is read. The
    // "level" at the end of the text shows that the global was already bound by then.
    tLevelLogic* level = fSpawnLevel("level", "DevLevel()");
    ASSERT_NE(level, nullptr);
    // Goal 1, 3 awards, two lists of which the first has 2 entries, its second "12", the second
    // list's first "north", and the level's own script object.
    EXPECT_EQ(fEval<std::string>("setUp"), "1 3 2 2 12 north level");
    EXPECT_FALSE(level->fRunGoalSetupScript(0)) << "goal 0 names no script";
    EXPECT_FALSE(level->fRunGoalSetupScript(2));
    Ekr::fSetSceneDepot(nullptr);

    // Status: player 0 has progress 3.7 of 5 (whole numbers), player 1 a complete goal, the
    // guest and slot 5 an empty object.
    scores[1].fSetGoalComplete(1);
    // Player 1 has completed the goal just before, so this report is recorded for player 0 only.
    level->fRationTicketProgress(1, 3.7f, 5.0f);
    level->fFailRationTicket(0);
    // The script names take a user (its player's slot); the tables are read by script.
    const auto fStatus = [&](Ekr::s32 goal, Ekr::s32 slot, const char* read)
    {
        // Binds the returned table as a global, so that the given expression reads it the way a
        // level script would.
        fVm().fRootTable().fBind("status", level->fRationTicketStatus(goal, slot));
        return fEval<std::string>(std::string("(function(s) { return ") + read + "; })(status)");
    };
    EXPECT_EQ(
        fStatus(1, 0,
                "s.failed + \" \" + s.complete + \" \" + s.hasProgress + \" \" + s.progress + \" \" + s.max"),
        "0 0 1 3 5");
    // No report was taken after completion, so hasProgress is 0 and the progress key is missing
    // altogether, not 0.
    EXPECT_EQ(
        fStatus(1, 1, "s.failed + \" \" + s.complete + \" \" + s.hasProgress + \" \" + (\"progress\" in s)"),
        "0 1 0 false");
    // Goal 0 has failed without a report, so the table has the failure and no progress keys.
    EXPECT_EQ(fStatus(0, 0, "s.failed + \" \" + (\"progress\" in s)"), "1 false");
    // Slot 2 is in range but belongs to the guest, slot 5 has no record, and goal 2 does not
    // exist: three different ways to the same empty object.
    EXPECT_TRUE(level->fRationTicketStatus(1, 2).fIsNull());
    EXPECT_TRUE(level->fRationTicketStatus(1, 5).fIsNull());
    EXPECT_TRUE(level->fRationTicketStatus(2, 0).fIsNull());
    EXPECT_EQ(fEval<std::string>("typeof level.RationTicketStatus(1, null)"), "null") << "no user";

    // Info comes from the primary player's description; goal 2 has none.
    EXPECT_EQ(fEval<std::string>(
                  "(function(i) { return i.nameLocId + \" \" + i.progressLocId + \" \" +"
                  " i.completeIconPath + \" \" + i.incompleteIconPath; })(level.RationTicketInfo(null, 1))"),
              "Goal_Collect Goal_Collect_Progress gui\\goals\\collect_done.png gui\\goals\\collect.png");
    // An index past the two goals gives null, not an empty table.
    EXPECT_EQ(fEval<std::string>("typeof level.RationTicketInfo(null, 2)"), "null");
}
} // namespace
} // namespace Gav
