#include "LoadedTable.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/ProfileStorage.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tScoreTable.hpp"

#include "engine/base/files/FileSystem.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;

// A level whose mode, completion and score tables the tests choose; the score tables answer
// the outputs given and remember the set asked for and its figures.
class tScoringHost final : public tPlayerHost
{
public:
    tScoringHost() { mMode.mState = tGameMode::cStateNormal; }
    // Answers while it lives.
    tScoped mInstalled{*this};
    tScoringHost(const tScoringHost&) = delete;
    tScoringHost& operator=(const tScoringHost&) = delete;

    tGameMode fGameMode() const override { return mMode; }
    f32 fLevelCompletion(Ekr::s32) const override { return mCompletion; }
    f32 fOtherCompletion(Ekr::s32) const override { return mOther; }
    Ekr::s32 fMaxRoundCount() const override { return 3; }
    Ekr::u32 fResultCountingWord() const override { return mCountingWord; }
    tScoreTable::tOutputs fEvaluateScore(const Ekr::tStringPtr& set,
                                         const tScoreTable::tInputs& inputs) const override
    {
        mSets.push_back(std::string(set.fView()));
        mInputs = inputs;
        return mOutputs;
    }
    Ekr::u32 fMedalXP(Ekr::s32 medal) const override
    {
        mMedalsAwarded.push_back(medal);
        return medal > 0 ? static_cast<Ekr::u32>(medal) * mXPPerMedal : 0u;
    }
    Ekr::u32 mXPPerMedal = 0;
    bool fIsFinalCampaignLevel() const override { return mFinalMission; }
    Ekr::s32 fMapType() const override { return mMapType; }
    Ekr::f32 fRationTicketScore(Ekr::s32 team) const override
    {
        return team == mTicketTeam ? mTickets : 0.0f;
    }
    Ekr::f32 fLevelResultValue() const override { return mResultValue; }
    Ekr::tStringPtr fCurrentLevelText(const char* column) const override
    {
        const std::string name = column;
        return Ekr::tStringPtr(name == "SessionStatKey" ? mLevelStat
                               : name == "OrviaAction"  ? mLevelAction
                                                        : "");
    }
    std::vector<tCampaignLevel> fCampaignLevels() const override { return mCampaign; }
    bool fCurrentLevelKeys(Ekr::tStringPtr& table, Ekr::tStringPtr& row) const override
    {
        table = mLevelTable;
        row = mLevelRow;
        return !mLevelRow.fEmpty();
    }
    Ekr::tStringPtr fCurrentWeeklyWarKey() const override { return mWarKey; }
    void fOnPlayerEvent(tPlayer&, const tPlayerEvent& event) const override { mEvents.push_back(event); }
    void fShowFloatingText(const tPlayer&, const tFloatingText& text) const override
    {
        mTexts.push_back(text);
    }
    void fExtraMiniGamePoints(f32 points) const override { mMiniGamePoints.push_back(points); }

    tGameMode mMode;
    f32 mCompletion = 0.0f;
    f32 mOther = 1.0f;
    Ekr::u32 mCountingWord = 0;
    tScoreTable::tOutputs mOutputs;
    mutable std::vector<std::string> mSets;
    mutable tScoreTable::tInputs mInputs{};
    mutable std::vector<Ekr::s32> mMedalsAwarded;
    bool mFinalMission = false;
    Ekr::s32 mMapType = -1;
    Ekr::s32 mTicketTeam = 2;
    f32 mTickets = 0.0f;
    f32 mResultValue = 0.0f;
    const char* mLevelStat = "";
    const char* mLevelAction = "";
    Ekr::tStringPtr mLevelTable;
    Ekr::tStringPtr mLevelRow;
    Ekr::tStringPtr mWarKey;
    std::vector<tCampaignLevel> mCampaign;
    mutable std::vector<tPlayerEvent> mEvents;
    mutable std::vector<tFloatingText> mTexts;
    mutable std::vector<f32> mMiniGamePoints;
};

// The hero table of the text, handed to tHeroTable for the scope's life.
class tHeroTableScope
{
public:
    explicit tHeroTableScope(const char* text) : mFile(text)
    {
        EXPECT_TRUE(mFile.fOk()) << mFile.fError();
        if (mFile.fOk())
        {
            tHeroTable::fInstance().fSetTable(mFile.fFile().fFindTable(Ekr::tStringPtr("Heros")));
        }
    }
    ~tHeroTableScope() { tHeroTable::fInstance().fSetTable(nullptr); }
    tHeroTableScope(const tHeroTableScope&) = delete;
    tHeroTableScope& operator=(const tHeroTableScope&) = delete;

private:
    Ekr::Testing::tLoadedTable mFile;
};

f32 fStat(const tPlayer& player, const char* id)
{
    return player.fStats().fStat(Ekr::tStringPtr(id));
}
} // namespace

// The sample tree's scoring table evaluates what a player's match gives it: the dev level's
// figures are 10 paid for a soldier and 50 for the truck (17 units, 10 off the goal box's 100
// for each that arrives), 100 for the quick turret and 150 for the long gun. Worked out from the table:
// defence 1000 x the box's share (silver 900, gold 1000), aggression 20 a kill (silver 200, gold 300), profit
// 100 x the share of the earnings kept (silver from 0, gold 50); the overall medal sums the three (silver 8,
// gold 9). A turret that lets the truck through (box 90, 16 kills, 160 earned, 100 spent): 900 + 320 + 37.5,
// medals 2 + 3 + 2 (bronze). With a second that keeps the box whole (17 kills, 210 earned, 200 spent): 1000 +
// 340 + 100 x 10/210, 3 + 3 + 2 (silver), more for all the second turret's price; with a long gun second
// (150), which keeps nothing of the 210 (250 spent): 1000 + 340 + 0, 3 + 3 + 2 (silver) all the same. One
// turret that keeps the box whole (100 spent): 1000 + 340 + 100 x 110/210, 3 + 3 + 3 (gold). Three turrets,
// the truck through (300 spent): 900 + 320 + 0, bronze. A co-op seat that built and killed nothing while its
// partner kept the box whole (the partner's kills paid it 160): 1000 + 0 + 100, 3 + 1 + 3: bronze, not
// silver.
TEST(PlayerScoring, TheSampleScoringPaysForDefendingAndNotForHoarding)
{
    std::ifstream source(std::string(GAV_SAMPLE_DATA_SOURCE) + "/datatables/scoring.tab");
    std::stringstream text;
    text << source.rdbuf();
    const Ekr::Testing::tLoadedTable file(text.str());
    ASSERT_TRUE(file.fOk()) << file.fError();
    tScoreCategoryTable categories;
    categories.fSetTable(file.fFile().fFindTable(Ekr::tStringPtr("Score")));
    tScoreTable sets;
    sets.fSetTable(file.fFile().fFindTable(Ekr::tStringPtr("ScoreSet")));
    struct tCase
    {
        const char* mName;
        f32 mCompletion;
        f32 mKills;
        f32 mEarned;
        f32 mSpent;
        f32 mScore;
        Ekr::u32 mMedal;
    } const cases[] = {
        {"one turret, the truck through", 0.9f, 16.0f, 160.0f, 100.0f, 1257.5f, tScoreCategoryTable::cBronze},
        {"and a second keeping the box whole", 1.0f, 17.0f, 210.0f, 200.0f, 1340.0f + 1000.0f / 210.0f,
         tScoreCategoryTable::cSilver},
        {"or a dearer second keeping the box whole", 1.0f, 17.0f, 210.0f, 250.0f, 1340.0f,
         tScoreCategoryTable::cSilver},
        {"one turret keeping the box whole", 1.0f, 17.0f, 210.0f, 100.0f, 1340.0f + 11000.0f / 210.0f,
         tScoreCategoryTable::cGold},
        {"three turrets, the truck through", 0.9f, 16.0f, 160.0f, 300.0f, 1220.0f,
         tScoreCategoryTable::cBronze},
        {"a seat that only kept its money", 1.0f, 0.0f, 160.0f, 0.0f, 1100.0f, tScoreCategoryTable::cBronze},
    };
    std::vector<f32> scores;
    for (const tCase& c : cases)
    {
        tScoringHost host;
        host.mCompletion = c.mCompletion;
        host.mOther = 1.0f;
        const tPlayerPtr player(new tPlayer);
        tGameSessionStats& stats = player->fStats();
        stats.fSetStat(SessionStatIds::fKills(), c.mKills);
        stats.fSetStat(SessionStatIds::fMoneyEarned(), c.mEarned);
        stats.fSetStat(SessionStatIds::fMoneySpent(), c.mSpent);
        const tScoreTable::tOutputs outputs =
            sets.fComputeByName(Ekr::tStringPtr("Campaign"), categories, player->fScoreInput());
        EXPECT_NEAR(outputs[tScoreTable::cOverall].mScore, c.mScore, 0.01f) << c.mName;
        EXPECT_EQ(outputs[tScoreTable::cOverall].mMedal, c.mMedal) << c.mName;
        scores.push_back(outputs[tScoreTable::cOverall].mScore);
    }
    EXPECT_GT(scores[1], scores[0]) << "the second turret that saved the box outweighs its price";
    EXPECT_GT(scores[2], scores[0]) << "and so does a dearer one";
}

// The figures: completion 0.75 and 1 - 0.25 of the other measure; the raw statistics; three
// rounds; skipped 30 s of 60 saved is 0.5; saved money 40 of 100 earned is 0.4. Without time
// saved and money earned both ratios are 0.
TEST(PlayerScoring, TheScoreInputTakesTheLevelsFiguresAndItsRatios)
{
    tScoringHost host;
    host.mCompletion = 0.75f;
    host.mOther = 0.25f;
    const tPlayerPtr player(new tPlayer);
    tScoreTable::tInputs empty = player->fScoreInput();
    EXPECT_FLOAT_EQ(empty[8], 0.0f) << "no time saved";
    EXPECT_FLOAT_EQ(empty[9], 0.0f) << "no money earned";

    tGameSessionStats& stats = player->fStats();
    stats.fSetStat(SessionStatIds::fTurretsBuilt(), 4.0f);
    stats.fSetStat(Ekr::tStringPtr("SESSION_STATS_KILLED_TURRET"), 2.0f);
    stats.fSetStat(SessionStatIds::fTurretUpgradesUsed(), 5.0f);
    stats.fSetStat(SessionStatIds::fVersusWavesLaunched(), 6.0f);
    stats.fSetStat(SessionStatIds::fTotalTime(), 120.0f);
    stats.fSetStat(SessionStatIds::fSecondsSkipped(), 30.0f);
    stats.fSetStat(SessionStatIds::fMoneyEarned(), 100.0f);
    stats.fSetStat(SessionStatIds::fMoneySpent(), 60.0f);
    stats.fSetStat(SessionStatIds::fKills(), 17.0f);
    player->fAddTimeSaved(60.0f);
    const tScoreTable::tInputs input = player->fScoreInput();
    const f32 expected[11] = {0.75f, 0.75f, 4.0f, 2.0f, 5.0f, 6.0f, 3.0f, 120.0f, 0.5f, 0.4f, 17.0f};
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_FLOAT_EQ(input[i], expected[i]) << i;
    }
}

// A victory: the versus set is asked; the overall medal's experience is awarded; the four
// medals are counted (silver, gold, bronze, platinum) and the three sub-scores set. A complete
// versus level outside customise play completes platform action "6".
TEST(PlayerScoring, AVictoryCountsTheMedalsAndSetsTheSubScores)
{
    tScoringHost host;
    host.mMode.fAdd(tGameMode::cVersus);
    host.mCompletion = 1.0f;
    host.mOutputs = {{{10.0f, 2}, {20.0f, 3}, {30.0f, 1}, {60.0f, 4}}};
    const tPlayerPtr player(new tPlayer);
    player->fSetVictorious(1);
    player->fScoreLevel();
    EXPECT_EQ(host.mSets, (std::vector<std::string>{"Versus"}));
    EXPECT_EQ(host.mMedalsAwarded, (std::vector<Ekr::s32>{4}));
    for (const char* id : {"SESSION_STATS_TOTAL_BRONZE_MEDALS", "SESSION_STATS_TOTAL_SILVER_MEDALS",
                           "SESSION_STATS_TOTAL_GOLD_MEDALS", "SESSION_STATS_TOTAL_PLATINUM_MEDALS"})
    {
        EXPECT_FLOAT_EQ(fStat(*player, id), 1.0f) << id;
    }
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_DEFENSE_SUB_SCORE"), 10.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TIME_SUB_SCORE"), 20.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_MONEY_SUB_SCORE"), 30.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_FLAWLESS_BONUS"), 0.0f) << "state 1 is below 7";
    ASSERT_EQ(player->fLastScoreOutput()[tScoreTable::cOverall].mMedal, 4u);
    ASSERT_EQ(player->mCompletedActions.fCount(), 1u);
    EXPECT_EQ(player->mCompletedActions[0].fView(), "6");
}

// A defeat awards the medal "none" and, while the application counts only victories, counts
// nothing; survival play asks its own set. A medal of 5 (no result) counts nothing either.
TEST(PlayerScoring, ADefeatCountsOnlyWhileEveryResultCounts)
{
    tScoringHost host;
    host.mMode.fAdd(tGameMode::cSurvival);
    host.mOutputs = {{{10.0f, 2}, {20.0f, 5}, {30.0f, 1}, {60.0f, 3}}};
    host.mCountingWord = 1;
    const tPlayerPtr player(new tPlayer);
    player->fScoreLevel();
    EXPECT_EQ(host.mSets, (std::vector<std::string>{"Survival"}));
    EXPECT_EQ(host.mMedalsAwarded, (std::vector<Ekr::s32>{0}));
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TOTAL_SILVER_MEDALS"), 0.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_DEFENSE_SUB_SCORE"), 0.0f);

    host.mCountingWord = 0;
    player->fScoreLevel();
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TOTAL_SILVER_MEDALS"), 1.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TOTAL_BRONZE_MEDALS"), 1.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TOTAL_GOLD_MEDALS"), 1.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TOTAL_PLATINUM_MEDALS"), 0.0f) << "5 is no medal";
    EXPECT_EQ(player->mCompletedActions.fCount(), 0u) << "not versus";
}

// Results: co-operative play counts a game; versus results count only in a normal level's
// state, a complete level as a shut-out too.
TEST(PlayerScoring, CoOpGamesAndVersusResults)
{
    tScoringHost host;
    const tPlayerPtr player(new tPlayer);
    player->fCountCoopGame();
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_COOP_GAMES_PLAYED"), 0.0f);
    host.mMode.fAdd(tGameMode::cCoOp);
    player->fCountCoopGame();
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_COOP_GAMES_PLAYED"), 1.0f);

    player->fCountVersusResult();
    player->fSetVictorious(1);
    host.mCompletion = 1.0f;
    player->fCountVersusResult();
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_VERSUS_LOSSES"), 1.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_VERSUS_WINS"), 1.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_VERSUS_SHUT_OUTS"), 1.0f);
    host.mMode.mState = tGameMode::cStateFrontEnd;
    player->fCountVersusResult();
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_VERSUS_WINS"), 1.0f) << "not a normal level";
}

// The bonus lists: a wave bonus of 100 in a chain of 3 adds 100 and 2 x 100 for the chain (the
// first two of the chain add 100 and 100 + 100); a complete level of state 7 shares 100,000
// between the players.
TEST(PlayerScoring, TheBonusListsAddWavesChainsAndTheFlawlessShare)
{
    tScoringHost host;
    const tPlayerPtr player(new tPlayer);
    const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    for (int i = 0; i < 3; ++i)
    {
        player->fOnWaveBonus(*unit, 100.0f);
    }
    f32 score = 0.0f;
    player->fAddBonusLists(score, 2);
    EXPECT_FLOAT_EQ(score, 100.0f + 200.0f + 300.0f);

    host.mMapType = 7;
    host.mCompletion = 1.0f;
    score = 0.0f;
    player->fAddBonusLists(score, 2);
    EXPECT_FLOAT_EQ(score, 600.0f + 50000.0f);
    score = 0.0f;
    player->fAddBonusLists(score, 0);
    EXPECT_FLOAT_EQ(score, 600.0f) << "no share without players";
}
} // namespace Gav

namespace Gav
{
namespace
{
Ekr::tRefCounterPtr<Ekr::tUser> fSignedInUser()
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = Ekr::SIGN_IN_ONLINE;
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info));
}

// The level's end: a signed-in local player wins (outcome 0), scores its bonus entries (a wave
// bonus of 100 in a chain of 3: 300 in waves, 300 in chains, listed) and the bonus lists again
// (600), 1,200 in all, with its money as SESSION_STATS_TOTAL_MONEY; a player without a user
// scores nothing and is awarded no medal, though its figures are evaluated for the results
// screen to show; afterwards every listed player's statistics are frozen. An aborted level
// scores 0, and counts a disconnect only in versus play.
TEST(PlayerScoring, TheLevelsEndScoresLocalPlayersAndFreezesTheirStatistics)
{
    tScoringHost host;
    const tPlayerPtr player(new tPlayer(fSignedInUser()));
    const tPlayerPtr nobody(new tPlayer);
    const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    for (int i = 0; i < 3; ++i)
    {
        player->fOnWaveBonus(*unit, 100.0f);
        nobody->fOnWaveBonus(*unit, 100.0f);
    }
    player->fSetMoney(250);
    tPlayer::fOnLevelFinished(false, {player.fGetRawPtr(), nobody.fGetRawPtr()}, 0);
    EXPECT_EQ(player->fVictorious(), 1);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_SCORE"), 1200.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TOTAL_MONEY"), 250.0f);
    EXPECT_EQ(player->fBonusScoreIds(),
              (std::vector<Ekr::tStringPtr>{SessionStatIds::fWaveBonus(), SessionStatIds::fWaveChain()}));
    EXPECT_EQ(player->fBonusScoreValues(), (std::vector<f32>{300.0f, 300.0f}));
    EXPECT_EQ(host.mSets, (std::vector<std::string>{"Campaign", "Campaign"}))
        << "the player with a user scored, the other's figures evaluated";
    EXPECT_EQ(host.mMedalsAwarded.size(), 1u) << "only the player with a user is awarded";
    EXPECT_FLOAT_EQ(fStat(*nobody, "SESSION_STATS_SCORE"), 0.0f);
    EXPECT_TRUE(player->fStats().fIsFrozen());
    EXPECT_TRUE(nobody->fStats().fIsFrozen());
    player->fStats().fIncStat(SessionStatIds::fKills(), 1.0f);
    EXPECT_FLOAT_EQ(player->fStats().fStat(SessionStatIds::fKills()), 0.0f) << "frozen";

    // Outside versus play an aborted level scores 0 and counts no disconnect.
    const tPlayerPtr quitter(new tPlayer(fSignedInUser()));
    quitter->fStats().fSetStat(Ekr::tStringPtr("SESSION_STATS_SCORE"), 7.0f);
    tPlayer::fOnLevelFinished(true, {quitter.fGetRawPtr()}, 0);
    EXPECT_FLOAT_EQ(fStat(*quitter, "SESSION_STATS_SCORE"), 0.0f);
    EXPECT_FLOAT_EQ(fStat(*quitter, "SESSION_STATS_VERSUS_DISCONNECTS"), 0.0f);

    host.mMode.fAdd(tGameMode::cVersus);
    const tPlayerPtr leaver(new tPlayer(fSignedInUser()));
    leaver->fStats().fSetStat(Ekr::tStringPtr("SESSION_STATS_SCORE"), 7.0f);
    tPlayer::fOnLevelFinished(true, {leaver.fGetRawPtr()}, 0);
    EXPECT_FLOAT_EQ(fStat(*leaver, "SESSION_STATS_VERSUS_DISCONNECTS"), 1.0f);
    EXPECT_FLOAT_EQ(fStat(*leaver, "SESSION_STATS_SCORE"), 0.0f);
    EXPECT_EQ(leaver->fVictorious(), 0);
}

// Player event 37 carries each scored player's victory. Winning the final mission of a campaign
// (map type 7 or more) counts the selected hero's campaigns-beaten statistic once; the same win
// on another level, a loss there, or a hero without the statistic counts nothing.
TEST(PlayerScoring, WinningTheFinalCampaignMissionCountsTheHerosCampaignStatistic)
{
    const tHeroTableScope heroes(
        "[table Heros]\nrow | CampaignsBeatStat:s\nusa | SESSION_STATS_USA_CAMPAIGNS_BEAT\ngerman |\n");
    tScoringHost host;
    host.mMapType = 7;
    struct tCase
    {
        bool mFinal;
        Ekr::s32 mOutcome;
        const char* mHero;
        f32 mCounted;
    } const cases[] = {
        {true, 0, "usa", 1.0f}, {false, 0, "usa", 0.0f}, {true, 1, "usa", 0.0f}, {true, 0, "german", 0.0f}};
    for (const tCase& test : cases)
    {
        host.mFinalMission = test.mFinal;
        host.mEvents.clear();
        const tPlayerPtr player(new tPlayer(fSignedInUser()));
        player->fResetProfile();
        player->fSelectHero(Ekr::tStringPtr(test.mHero));
        ASSERT_EQ(player->fGetUserProfile()->fSelectedHeroKey().fView(), test.mHero);
        tPlayer::fOnLevelFinished(false, {player.fGetRawPtr()}, test.mOutcome);
        EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_USA_CAMPAIGNS_BEAT"), test.mCounted) << test.mHero;
        std::vector<Ekr::s32> finished;
        for (const tPlayerEvent& event : host.mEvents)
        {
            if (event.mId == tPlayer::cLevelFinishedEvent)
            {
                finished.push_back(event.mValue);
            }
        }
        EXPECT_EQ(finished, (std::vector<Ekr::s32>{test.mOutcome == 0 ? 1 : 0})) << test.mHero;
    }
}
// A won level's medals (each category's best), best score, reached goals and the level medal's
// experience stay with the selected hero under the level's table and row; the profile carries
// them over a restart, and
// the next reset of that level reads its goals back. The first win is the first completion and
// posts its medal; a worse second win keeps what was stored and posts nothing; a defeat stores
// only goals, except in versus play, where any result keeps its medals. The award's wallet
// transaction opens and commits around it.
TEST(PlayerScoring, AWonLevelsMedalsScoreAndGoalsStayWithTheHeroOverARestart)
{
    const tHeroTableScope heroes("[table Heros]\nrow | CampaignsBeatStat:s\nusa |\n");
    tScoringHost host;
    host.mLevelTable = Ekr::tStringPtr("Campaign1");
    host.mLevelRow = Ekr::tStringPtr("level_a");
    const Ekr::u32 silverRun[] = {2, 1, 3, 2};
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        host.mOutputs[i].mMedal = silverRun[i];
    }

    // The level medal (silver) is worth 2 x 40 experience.
    host.mXPPerMedal = 40;
    const tPlayerPtr first(new tPlayer(fSignedInUser()));
    first->fResetProfile();
    first->fSelectHero(Ekr::tStringPtr("usa"));
    first->fLevelScores().mGoals[1].mNameLocId = Ekr::tStringPtr("Goal_Two");
    first->fResetForLevel();
    EXPECT_EQ(first->fLevelScores().mGoals[1].mNameLocId.fView(), "Goal_Two") << "the level's goals stay";
    EXPECT_EQ(first->fStoredLevelScores(false), nullptr) << "never played";
    const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    for (int i = 0; i < 3; ++i)
    {
        first->fOnWaveBonus(*unit, 100.0f);
    }
    first->fLevelScores().fSetGoalComplete(1);
    first->fLevelScores().mRankProgress = 3;
    tPlayer::fOnLevelFinished(false, {first.fGetRawPtr()}, 0);
    EXPECT_TRUE(first->fFirstCompletion());
    const tLevelScores* const stored = first->fStoredLevelScores(false);
    ASSERT_NE(stored, nullptr);
    for (Ekr::u32 category = 0; category < 4; ++category)
    {
        EXPECT_EQ(stored->fMedalProgress(tPlayer::cScoreSlot, category), silverRun[category]) << category;
    }
    EXPECT_EQ(stored->fGetHighScore(tPlayer::cScoreSlot), 1200);
    ASSERT_NE(first->fProfile().fCurrentHeroConfig(), nullptr);
    EXPECT_EQ(first->fProfile().fCurrentHeroConfig()->fXP(), 80u);
    EXPECT_EQ(stored->mStateB, 0x02u);
    EXPECT_EQ(stored->mCount, 3u);
    EXPECT_EQ(first->fHeroHost().fEvents().fEvents(),
              (std::vector<std::string>{
                  "wallet open 1 Vector_Award Location_InGame 1 0.000000",
                  "feed Hero SocialFeed_CampaignLevelComplete MedalName=Silver LevelName=level_a",
                  "wallet commit 1"}));

    Ekr::tByteArray sealed;
    ASSERT_TRUE(fSealedProfile(*first->fGetUserProfile(), sealed));
    Ekr::tByteArray blob;
    fFrameProfileBlob(sealed.fBegin(), sealed.fCount(), blob);
    const tPlayerPtr again(new tPlayer(fSignedInUser()));
    again->fResetProfile();
    ASSERT_TRUE(fLoadProfileBlob(blob.fBegin(), blob.fCount(), *again->fGetUserProfile()));
    ASSERT_EQ(again->fGetUserProfile()->fSelectedHeroKey().fView(), "usa");
    ASSERT_NE(again->fProfile().fCurrentHeroConfig(), nullptr);
    EXPECT_EQ(again->fProfile().fCurrentHeroConfig()->fXP(), 80u) << "the experience was stored";
    again->fResetForLevel();
    EXPECT_FALSE(again->fLevelScores().fGoalComplete(0));
    EXPECT_TRUE(again->fLevelScores().fGoalComplete(1)) << "a goal once reached is not offered again";
    EXPECT_EQ(again->fLevelScores().mRankProgress, 3u);

    for (tScoreTable::tOutput& output : host.mOutputs)
    {
        output.mMedal = 1;
    }
    tPlayer::fOnLevelFinished(false, {again.fGetRawPtr()}, 0);
    EXPECT_FALSE(again->fFirstCompletion());
    const tLevelScores* const kept = again->fStoredLevelScores(false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->fMedalProgress(tPlayer::cScoreSlot, 2), 3u);
    EXPECT_EQ(kept->fMedalProgress(tPlayer::cScoreSlot, 3), 2u);
    EXPECT_EQ(kept->fGetHighScore(tPlayer::cScoreSlot), 1200) << "a score of 0 is not better";
    EXPECT_EQ(again->fHeroHost().fEvents().fEvents().size(), 2u) << "no medal to post";

    host.mLevelRow = Ekr::tStringPtr("level_b");
    const tPlayerPtr loser(new tPlayer(fSignedInUser()));
    loser->fResetProfile();
    loser->fResetForLevel();
    loser->fLevelScores().fSetGoalComplete(0);
    tPlayer::fOnLevelFinished(false, {loser.fGetRawPtr()}, 1);
    EXPECT_FALSE(loser->fFirstCompletion());
    const tLevelScores* const lost = loser->fStoredLevelScores(false);
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->fIsCompleteOn(tPlayer::cScoreSlot));
    EXPECT_EQ(lost->fGetHighScore(tPlayer::cScoreSlot), -1);
    EXPECT_TRUE(lost->fIsGoalComplete(0));

    // A versus result keeps its medals even while a loss counts nothing else.
    host.mMode.fAdd(tGameMode::cVersus);
    host.mCountingWord = 1;
    host.mLevelRow = Ekr::tStringPtr("level_c");
    const tPlayerPtr versus(new tPlayer(fSignedInUser()));
    versus->fResetProfile();
    versus->fResetForLevel();
    tPlayer::fOnLevelFinished(false, {versus.fGetRawPtr()}, 1);
    const tLevelScores* const fought = versus->fStoredLevelScores(false);
    ASSERT_NE(fought, nullptr);
    EXPECT_EQ(fought->fMedalProgress(tPlayer::cScoreSlot, 3), 1u);
    EXPECT_FLOAT_EQ(fStat(*versus, "SESSION_STATS_TOTAL_BRONZE_MEDALS"), 0.0f);
    EXPECT_EQ(fought->fGetHighScore(tPlayer::cScoreSlot), -1) << "only a win keeps its score";
}

// A weekly-war mission keeps its medals, score and goals in the profile's tracker of its war
// (the week as the table, the mission as the level), not with the hero, and its medal post is
// the war's. A war the profile does not follow keeps nothing and posts nothing.
TEST(PlayerScoring, AWeeklyWarMissionsResultsStayWithItsWarsTracker)
{
    const tHeroTableScope heroes("[table Heros]\nrow | CampaignsBeatStat:s\nusa |\n");
    tScoringHost host;
    host.mLevelTable = Ekr::tStringPtr("Week1");
    host.mLevelRow = Ekr::tStringPtr("mission_a");
    for (tScoreTable::tOutput& output : host.mOutputs)
    {
        output.mMedal = 2;
    }
    const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity());
    const Ekr::tStringPtr followed("WarA");
    struct tCase
    {
        const char* mWar;
        bool mKept;
    };
    for (const tCase test : {tCase{"WarA", true}, tCase{"WarB", false}})
    {
        host.mWarKey = Ekr::tStringPtr(test.mWar);
        const tPlayerPtr player(new tPlayer(fSignedInUser()));
        player->fResetProfile();
        player->fSelectHero(Ekr::tStringPtr("usa"));
        tUserProfile& profile = *player->fGetUserProfile();
        const tLevelProgressPtr war = tWeeklyWarProgress::fCreate(followed, {}, {});
        ASSERT_TRUE(war);
        profile.mWeeklyWarProgress.emplace(followed, war);
        player->fResetForLevel();
        for (int i = 0; i < 3; ++i)
        {
            player->fOnWaveBonus(*unit, 100.0f);
        }
        player->fLevelScores().fSetGoalComplete(1);
        tPlayer::fOnLevelFinished(false, {player.fGetRawPtr()}, 0);

        ASSERT_NE(profile.fSelectedHeroRecord(), nullptr);
        EXPECT_EQ(profile.fSelectedHeroRecord()->fLevelProgress().fFindTable(host.mLevelTable), nullptr)
            << test.mWar << ": the hero keeps no war mission";
        const tLevelScores* const stored = war->fScores(host.mLevelTable, host.mLevelRow);
        const std::vector<std::string>& events = player->fHeroHost().fEvents().fEvents();
        const bool posted =
            std::find(events.begin(), events.end(),
                      "feed Hero SocialFeed_WarLevelComplete MedalName=Silver LevelName=mission_a") !=
            events.end();
        EXPECT_EQ(posted, test.mKept) << test.mWar;
        if (!test.mKept)
        {
            EXPECT_EQ(stored, nullptr) << test.mWar;
            EXPECT_EQ(player->fStoredLevelScores(false), nullptr) << test.mWar;
            continue;
        }
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(player->fStoredLevelScores(false), stored);
        for (Ekr::u32 category = 0; category < 4; ++category)
        {
            EXPECT_EQ(stored->fMedalProgress(tPlayer::cScoreSlot, category), 2u) << category;
        }
        EXPECT_EQ(stored->fGetHighScore(tPlayer::cScoreSlot), 1200);
        EXPECT_TRUE(stored->fIsGoalComplete(1));
        EXPECT_FALSE(stored->fIsGoalComplete(0));
    }
}
// Of six campaign levels three count (shown in the level tab, not a side mission nor a
// tutorial): winning the first gives 1/3, SESSION_STATS_PERCENTAGE_COMPLETE 33 (33.3 rounded);
// a result on another slot than the stored one's does not count; winning a second gives 67
// (66.67 rounded half up). A defeat raises nothing. Without counted levels the share is 0.
TEST(PlayerScoring, APercentageOfTheCampaignsCountedLevelsIsComplete)
{
    const Ekr::Testing::tLoadedTable file("[table Heros]\nrow | UnitID:s\nusa | GI\n");
    ASSERT_TRUE(file.fOk()) << file.fError();
    tHeroTable::fInstance().fSetTable(file.fFile().fFindTable(Ekr::tStringPtr("Heros")));
    tScoringHost host;
    host.mLevelTable = Ekr::tStringPtr("Campaign1");
    for (tScoreTable::tOutput& output : host.mOutputs)
    {
        output.mMedal = 1;
    }
    const tPlayerPtr player(new tPlayer(fSignedInUser()));
    player->fResetProfile();
    EXPECT_FLOAT_EQ(player->fCampaignCompletion(), 0.0f) << "no counted levels";
    const Ekr::tStringPtr shown("ShowInLevelTab");
    const std::pair<const char*, std::vector<Ekr::tStringPtr>> levels[] = {
        {"a", {shown}},
        {"side", {shown, Ekr::tStringPtr("SideMission")}},
        {"tutorial", {Ekr::tStringPtr("Tutorial"), shown}},
        {"hidden", {}},
        {"e", {Ekr::tStringPtr("Other"), shown}},
        {"f", {shown}}};
    for (const auto& [row, tags] : levels)
    {
        tPlayerHost::tCampaignLevel& level = host.mCampaign.emplace_back();
        level.mTable = host.mLevelTable;
        level.mRow = Ekr::tStringPtr(row);
        level.mTags = tags;
    }
    for (const char* row : {"side", "tutorial", "hidden"})
    {
        host.mLevelRow = Ekr::tStringPtr(row);
        player->fStoredLevelScores(true)->fRaiseMedalProgress(tPlayer::cScoreSlot, 3, 4);
    }
    host.mLevelRow = Ekr::tStringPtr("e");
    player->fStoredLevelScores(true)->fRaiseMedalProgress(0, 3, 4);
    EXPECT_FLOAT_EQ(player->fCampaignCompletion(), 0.0f);

    const char* const percentage = "SESSION_STATS_PERCENTAGE_COMPLETE";
    host.mLevelRow = Ekr::tStringPtr("a");
    player->fResetForLevel();
    tPlayer::fOnLevelFinished(false, {player.fGetRawPtr()}, 1);
    EXPECT_FLOAT_EQ(fStat(*player, percentage), 0.0f) << "a defeat";
    player->fResetForLevel();
    tPlayer::fOnLevelFinished(false, {player.fGetRawPtr()}, 0);
    EXPECT_FLOAT_EQ(fStat(*player, percentage), 33.0f);
    host.mLevelRow = Ekr::tStringPtr("f");
    player->fResetForLevel();
    tPlayer::fOnLevelFinished(false, {player.fGetRawPtr()}, 0);
    EXPECT_FLOAT_EQ(fStat(*player, percentage), 67.0f);
    EXPECT_NEAR(player->fCampaignCompletion(), 2.0f / 3.0f, 1e-6f);
    tHeroTable::fInstance().fSetTable(nullptr);
}
// The statistics table's scoring rows (kills, 10 points each) and two bonuses of the level's
// scripts: stars shattered for 12.7 and 2.3 (texts " 12" and " 2", total 15) and a bombing run
// of three kills at 25 points that ends when its 4 s timer runs out (3 s leave 1 s, 1.5 s more
// end it: 75 points, text " 75" where its last kill was, the level script hears 75). The end
// screen lists kills 30, the run 75 and the stars 15 (120 in all); the bonus lists add the run
// and the stars again (90); the kills' points row adds 3 x 4. A locational statistic grows and shows its
// value. Resetting the scoring zeroes the scoring statistics and the stars, and leaves the other statistics.
TEST(PlayerScoring, StarsBombingRunsAndScoringStatisticsAddToTheScore)
{
    const Ekr::Testing::tLoadedTable file(R"(
[table SessionStat]
row                           | IsBonus:n | BonusLocID:s  | BonusValue:Int
SESSION_STATS_KILLS           | 1         | Bonus_Kills   | 10
SESSION_STATS_TURRETS_BUILT   | 0         |               | 5
SESSION_STATS_BOMBING_RUN     | 0         | Bonus_Bombing | 25
SESSION_STATS_STARS_SHATTERED | 0         | Bonus_Stars   | 0
SESSION_STATS_KILLS_Points    | 0         |               | 4
SESSION_STATS_TURRETS_BUILT_Points | 0    |               | 7
)");
    ASSERT_TRUE(file.fOk()) << file.fError();
    tGameSessionStats::fSetSessionStatsTable({}, file.fFile().fFindTable(Ekr::tStringPtr("SessionStat")));
    tScoringHost host;
    const tPlayerPtr player(new tPlayer(fSignedInUser()));
    player->fStats().fSetStat(SessionStatIds::fKills(), 3.0f);

    const Ekr::tRefCounterPtr<Ekr::tEntity> star(new Ekr::tEntity());
    Ekr::Math::tMat3f at(1.0f);
    at.fSetTranslation(Ekr::Math::tVec3f(1.0f, 2.0f, 3.0f));
    star->fTransformWorld(at);
    player->fIncrementStarShatter(12.7f, star.fGetRawPtr());
    player->fIncrementStarShatter(2.3f, nullptr);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_STARS_SHATTERED"), 2.0f);
    EXPECT_FLOAT_EQ(player->fStarShatterTotal(), 15.0f);
    player->fIncrementLocationalStat(Ekr::tStringPtr("SESSION_STATS_TURRETS_BUILT"), 2.0f, star.fGetRawPtr());
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TURRETS_BUILT"), 2.0f);

    player->fOnBombingRunKill(Ekr::Math::tVec3f(5.0f, 0.0f, 0.0f));
    player->fOnBombingRunKill(Ekr::Math::tVec3f(6.0f, 0.0f, 0.0f));
    player->fOnBombingRunKill(Ekr::Math::tVec3f(7.0f, 0.0f, 1.0f));
    player->fTickBombingRun(3.0f);
    EXPECT_EQ(player->fBombingRuns().fCount(), 0u) << "1 s left";
    player->fTickBombingRun(1.5f);
    player->fTickBombingRun(1.5f);
    ASSERT_EQ(player->fBombingRuns().fCount(), 1u);
    EXPECT_EQ(player->fBombingRuns()[0], 3);
    EXPECT_EQ(host.mMiniGamePoints, (std::vector<f32>{75.0f}));
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_BOMBING_RUN"), 75.0f);

    ASSERT_EQ(host.mTexts.size(), 3u);
    EXPECT_EQ(host.mTexts[0].mText, " 12");
    EXPECT_EQ(host.mTexts[0].mStyle.fView(), "SESSION_STATS_STARS_SHATTERED");
    EXPECT_FLOAT_EQ(host.mTexts[0].mPosition.y, 2.0f);
    EXPECT_EQ(host.mTexts[1].mText, "2");
    EXPECT_EQ(host.mTexts[1].mStyle.fView(), "SESSION_STATS_TURRETS_BUILT");
    EXPECT_EQ(host.mTexts[2].mText, " 75");
    EXPECT_FLOAT_EQ(host.mTexts[2].mPosition.x, 7.0f);

    f32 listed = 0.0f;
    player->fCollectBonusScores(listed);
    EXPECT_FLOAT_EQ(listed, 120.0f);
    EXPECT_EQ(player->fBonusScoreIds(),
              (std::vector<Ekr::tStringPtr>{Ekr::tStringPtr("Bonus_Kills"), Ekr::tStringPtr("Bonus_Bombing"),
                                            Ekr::tStringPtr("Bonus_Stars")}));
    EXPECT_EQ(player->fBonusScoreValues(), (std::vector<f32>{30.0f, 75.0f, 15.0f}));
    f32 bonuses = 0.0f;
    player->fAddBonusLists(bonuses, 1);
    EXPECT_FLOAT_EQ(bonuses, 90.0f);
    // Only scoring statistics read their points rows: 3 kills at 4, the built turrets none.
    f32 points = 0.0f;
    player->fAddStatPoints(points);
    EXPECT_FLOAT_EQ(points, 12.0f);

    player->fResetScoring();
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_KILLS"), 0.0f);
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_TURRETS_BUILT"), 2.0f);
    EXPECT_FLOAT_EQ(player->fStarShatterTotal(), 0.0f);
    tGameSessionStats::fSetSessionStatsTable({}, nullptr);
}

// Winning by the map type (1 head to head, 2 offense, 6 war, 7 a campaign): head to head and
// everything but offense by the team's positive ration-ticket score, offense by the level's
// positive result whatever the tickets; a level without level keys outside the campaigns is
// never won. A survival level's round value is its rounds played (3 here), any other's 1.
TEST(PlayerScoring, WhoWonTheLevelFollowsItsMapType)
{
    tScoringHost host;
    const tPlayerPtr player(new tPlayer(fSignedInUser()));
    player->fSetTeam(2);
    struct tCase
    {
        Ekr::s32 mMapType;
        bool mOffense;
        bool mKeys;
        f32 mTickets;
        f32 mResult;
        bool mWon;
    };
    const tCase cases[] = {
        {1, false, false, 0.5f, 0.0f, true},  {1, false, false, 0.0f, 0.0f, false},
        {2, true, true, 0.0f, 1.0f, true},    {2, true, true, 5.0f, 0.0f, false},
        {6, false, false, 1.0f, 0.0f, false}, {6, false, true, 1.0f, 0.0f, true},
        {6, false, true, 0.0f, 0.0f, false},  {7, false, false, 1.0f, 0.0f, true},
    };
    for (const tCase& c : cases)
    {
        host.mMapType = c.mMapType;
        host.mMode.mFlags = c.mOffense ? tGameMode::cOffense : 0;
        host.mLevelTable = Ekr::tStringPtr(c.mKeys ? "War" : "");
        host.mLevelRow = Ekr::tStringPtr(c.mKeys ? "level_w" : "");
        host.mTickets = c.mTickets;
        host.mResultValue = c.mResult;
        EXPECT_EQ(player->fHasWonLevel(), c.mWon) << c.mMapType << " " << c.mTickets << " " << c.mResult;
    }
    host.mMapType = 3;
    EXPECT_EQ(player->fModeRoundValue(), 3);
    host.mMapType = 7;
    EXPECT_EQ(player->fModeRoundValue(), 1);
}

// A level is completed when it is won and, with level keys, every goal it defines is stored
// complete (goal 1 defined and reached, goal 0 undefined); a second defined goal left open
// makes it incomplete. Without keys a win completes it. A won level sets its row's statistic
// to 1 and completes its row's platform action; a lost one does neither.
TEST(PlayerScoring, ALevelIsCompletedWithEveryGoalItDefines)
{
    const tHeroTableScope heroes("[table Heros]\nrow | CampaignsBeatStat:s\nusa |\n");
    tScoringHost host;
    host.mLevelStat = "SESSION_STATS_LEVEL_A_DONE";
    host.mLevelAction = "41";
    const tPlayerPtr player(new tPlayer(fSignedInUser()));
    player->fResetProfile();
    player->fSelectHero(Ekr::tStringPtr("usa"));
    EXPECT_FALSE(player->fHasCompletedLevel(false));
    EXPECT_TRUE(player->fHasCompletedLevel(true)) << "no level keys";

    host.mLevelTable = Ekr::tStringPtr("Campaign1");
    host.mLevelRow = Ekr::tStringPtr("level_a");
    EXPECT_FALSE(player->fAllGoalsComplete()) << "never played";
    player->fLevelScores().mGoals[1].mSetupFunction = Ekr::tStringPtr("SetupGoalTwo");
    player->fLevelScores().fSetGoalComplete(1);
    tPlayer::fOnLevelFinished(false, {player.fGetRawPtr()}, 0);
    EXPECT_TRUE(player->fLevelCompleted());
    EXPECT_TRUE(player->fAllGoalsComplete());
    EXPECT_FLOAT_EQ(fStat(*player, "SESSION_STATS_LEVEL_A_DONE"), 1.0f);
    ASSERT_EQ(player->mCompletedActions.fCount(), 1u);
    EXPECT_EQ(player->mCompletedActions[0].fView(), "41");
    player->fLevelScores().mGoals[0].mSetupFunction = Ekr::tStringPtr("SetupGoalOne");
    EXPECT_FALSE(player->fAllGoalsComplete()) << "goal 0 is defined and open";

    const tPlayerPtr loser(new tPlayer(fSignedInUser()));
    loser->fResetProfile();
    loser->fSelectHero(Ekr::tStringPtr("usa"));
    tPlayer::fOnLevelFinished(false, {loser.fGetRawPtr()}, 1);
    EXPECT_FALSE(loser->fLevelCompleted());
    EXPECT_FLOAT_EQ(fStat(*loser, "SESSION_STATS_LEVEL_A_DONE"), 0.0f);
    EXPECT_EQ(loser->mCompletedActions.fCount(), 0u);
}
} // namespace
} // namespace Gav
