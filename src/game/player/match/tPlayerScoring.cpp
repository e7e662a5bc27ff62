// The player's results of a level: the score table's figures, the medals they earn, the
// result counts and the bonus lists the score adds.

#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tLevelProgress.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <string>

#include <algorithm>
#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::u32;

// a / b clamped to 0..1; 0 when b is 0.
f32 fRatio(f32 a, f32 b) noexcept
{
    // The clamp also covers a negative quotient, so the score table gets a share from 0 to 1
    // whatever the statistics hold.
    return b != 0.0f ? std::clamp(a / b, 0.0f, 1.0f) : 0.0f;
}

// The tracker's stored result of the level, or null.
tLevelScores* fFindLevelResult(tLevelProgress& tracker, const Ekr::tStringPtr& table,
                               const Ekr::tStringPtr& row)
{
    tLevelProgress::tStore& tables = tracker.fTables();
    // Both levels are searched with find, because operator[] would add an empty result for a level
    // that was merely looked up.
    const auto rows = tables.find(table);
    if (rows == tables.end())
    {
        return nullptr;
    }
    const auto found = rows->second.find(row);
    return found != rows->second.end() ? &found->second : nullptr;
}

// The time a bombing run stays open after its latest kill, 4 by default; it is counted down by the
// frame's dt.
Ekr::tDevVarFloat gBombingRunTimer("Gameplay_BombingRunTimer", 4.0f);

bool fIsWhole(f32 completion) noexcept
{
    // Completion is a computed float, so 0.999995 still counts as whole while 0.9999 does not.
    return std::fabs(completion - 1.0f) <= 0.00001f;
}
} // namespace

// Adds 1 to the total of the medal's grade, so grade 3 uses cTotals[2], gold. Grade 0 means no
// medal and is ignored, as is a value above 4.
void tPlayer::fCountMedal(s32 medal)
{
    static const Ekr::tStringPtr cTotals[] = {Ekr::tStringPtr("SESSION_STATS_TOTAL_BRONZE_MEDALS"),
                                              Ekr::tStringPtr("SESSION_STATS_TOTAL_SILVER_MEDALS"),
                                              Ekr::tStringPtr("SESSION_STATS_TOTAL_GOLD_MEDALS"),
                                              Ekr::tStringPtr("SESSION_STATS_TOTAL_PLATINUM_MEDALS")};
    if (medal >= 1 && medal <= 4)
    {
        mSessionStats->fAddStat(cTotals[medal - 1], 1.0f);
    }
}

void tPlayer::fCountCoopGame()
{
    static const Ekr::tStringPtr cCoopGames("SESSION_STATS_COOP_GAMES_PLAYED");
    if (fPlayerHost().fGameMode().fIsCoOp())
    {
        mSessionStats->fAddStat(cCoopGames, 1.0f);
    }
}

void tPlayer::fCountVersusResult()
{
    static const Ekr::tStringPtr cWins("SESSION_STATS_VERSUS_WINS");
    static const Ekr::tStringPtr cLosses("SESSION_STATS_VERSUS_LOSSES");
    static const Ekr::tStringPtr cShutOuts("SESSION_STATS_VERSUS_SHUT_OUTS");
    // A match in another state counts as neither a win nor a loss, and no shut-out is added.
    if (fPlayerHost().fGameMode().mState != tGameMode::cStateNormal)
    {
        return;
    }
    mSessionStats->fAddStat(mVictorious != 0 ? cWins : cLosses, 1.0f);
    // The shut-out depends on the completion of the player's own team and is tested apart from the
    // win or loss.
    if (fIsWhole(fLevelCompletion()))
    {
        mSessionStats->fAddStat(cShutOuts, 1.0f);
    }
}

f32 tPlayer::fLevelCompletion() const
{
    return fPlayerHost().fLevelCompletion(mTeam);
}

f32 tPlayer::fOtherCompletion() const
{
    return fPlayerHost().fOtherCompletion(mTeam);
}

f32 tPlayer::fMoneySaved() const
{
    const f32 earned = mSessionStats->fStat(SessionStatIds::fMoneyEarned());
    const f32 spent = mSessionStats->fStat(SessionStatIds::fMoneySpent());
    // The result lies between 0 and the money earned: 1000 earned and 300 spent leave 700, 1500
    // spent leave 0, and a negative amount spent cannot lift it above 1000.
    return std::max(0.0f, std::min(earned - spent, earned));
}

// Fills the score table's inputs by position, so the order here must match the order the table
// reads them in.
tScoreTable::tInputs tPlayer::fScoreInput() const
{
    static const Ekr::tStringPtr cKilledTurret("SESSION_STATS_KILLED_TURRET");
    const tGameSessionStats& stats = *mSessionStats;
    tScoreTable::tInputs input{};
    input[0] = fLevelCompletion();
    // Turned round so that a higher figure is better: 0.25 for the other side gives 0.75.
    input[1] = 1.0f - fOtherCompletion();
    input[2] = stats.fStat(SessionStatIds::fTurretsBuilt());
    input[3] = stats.fStat(cKilledTurret);
    input[4] = stats.fStat(SessionStatIds::fTurretUpgradesUsed());
    input[5] = stats.fStat(SessionStatIds::fVersusWavesLaunched());
    input[6] = static_cast<f32>(fPlayerHost().fMaxRoundCount());
    input[7] = stats.fStat(SessionStatIds::fTotalTime());
    // Without any time to save the ratio is 0 instead of a division by 0.
    input[8] = fRatio(stats.fStat(SessionStatIds::fSecondsSkipped()), mTimeSaved);
    // 700 saved of 1000 earned gives 0.7; with nothing earned the input is 0.
    input[9] = fRatio(fMoneySaved(), stats.fStat(SessionStatIds::fMoneyEarned()));
    input[10] = stats.fStat(SessionStatIds::fKills());
    return input;
}

// Computes the inputs and outputs and keeps them in the player, without touching statistics,
// medals or the profile. That is why fOnLevelFinished can use it for seats whose results are not
// saved.
void tPlayer::fScoreLevelFigures()
{
    static const Ekr::tStringPtr cVersusSet("Versus");
    static const Ekr::tStringPtr cSurvivalSet("Survival");
    static const Ekr::tStringPtr cCampaignSet("Campaign");
    const tPlayerHost& host = fPlayerHost();
    const tGameMode mode = host.fGameMode();
    mLastScoreInput = fScoreInput();
    // Versus is tested before survival, so a mode with both flags is scored by the versus set.
    mLastScoreOutput = host.fEvaluateScore(
        mode.fIsVersus() ? cVersusSet : (mode.fIsSurvival() ? cSurvivalSet : cCampaignSet), mLastScoreInput);
}

// Scores the level and books the results: medal rewards, medal counts, sub-scores and the stored
// medals. mVictorious must be set before, since rewards and medals depend on it.
void tPlayer::fScoreLevel()
{
    static const Ekr::tStringPtr cDefense("SESSION_STATS_DEFENSE_SUB_SCORE");
    static const Ekr::tStringPtr cTime("SESSION_STATS_TIME_SUB_SCORE");
    static const Ekr::tStringPtr cMoney("SESSION_STATS_MONEY_SUB_SCORE");
    static const Ekr::tStringPtr cFlawless("SESSION_STATS_FLAWLESS_BONUS");
    const tPlayerHost& host = fPlayerHost();
    const tGameMode mode = host.fGameMode();
    fScoreLevelFigures();

    const bool victorious = mVictorious != 0;
    // A lost level passes grade 0 to the rewards, whatever grade the score table gave.
    const s32 medal = victorious ? static_cast<s32>(mLastScoreOutput[tScoreTable::cOverall].mMedal) : 0;
    fHeroProgress().fAwardMedalXP(medal);
    fHeroProgress().fAwardMedalTokens(medal);
    // After a loss the results count too when the host's counting word is 0.
    if (victorious || host.fResultCountingWord() == 0)
    {
        // Each output of the table adds its own medal, the overall one included, so one level can
        // raise several totals.
        for (const tScoreTable::tOutput& output : mLastScoreOutput)
        {
            fCountMedal(static_cast<s32>(output.mMedal));
        }
        mSessionStats->fSetStat(cDefense, mLastScoreOutput[tScoreTable::cDefense].mScore);
        mSessionStats->fSetStat(cTime, mLastScoreOutput[tScoreTable::cAggression].mScore);
        mSessionStats->fSetStat(cMoney, mLastScoreOutput[tScoreTable::cProfit].mScore);
        if (fIsWhole(fLevelCompletion()))
        {
            if (fPlayerHost().fMapType() >= cFirstCampaignMapType)
            {
                mSessionStats->fSetStat(cFlawless, 1.0f);
            }
            // A customised versus match is left out here, though its other results count as above.
            if (mode.fIsVersus() && !mode.fHas(tGameMode::cCustomise))
            {
                fCompleteOrviaAction(Ekr::tStringPtr("6"));
            }
        }
    }
    // Whatever the result counting: a win, or any versus result, keeps its medals.
    fStoreMedals(victorious || mode.fIsVersus());
}

// Finds the stored result of the current level. With create set, an entry that does not exist yet
// is added; otherwise null is returned for it. Null also means that the level has no keys or that
// there is no tracker, so callers must test it in both cases.
tLevelScores* tPlayer::fStoredLevelScores(bool create)
{
    Ekr::tStringPtr table;
    Ekr::tStringPtr row;
    if (!fPlayerHost().fCurrentLevelKeys(table, row) || table.fEmpty() || row.fEmpty())
    {
        return nullptr;
    }
    // A weekly-war mission keeps its result in the profile's tracker of its war (a war the
    // profile does not track keeps none); any other level in the current hero's progress.
    tLevelProgress* tracker = nullptr;
    const Ekr::tStringPtr war = fPlayerHost().fCurrentWeeklyWarKey();
    if (!war.fEmpty())
    {
        tracker = fGetUserProfile()->fItem(war).fGetRawPtr();
    }
    else if (tHeroRecord* const hero = mProfile.fCurrentHeroRecord())
    {
        tracker = &hero->fLevelProgress();
    }
    if (tracker == nullptr)
    {
        return nullptr;
    }
    // operator[] adds the table and the row as needed; the other branch leaves the tracker
    // unchanged.
    return create ? &tracker->fTables()[table][row] : fFindLevelResult(*tracker, table, row);
}

// Copies the stored goals and rank progress into the running level. Without a stored result they
// are set to 0, so nothing remains from the level before.
void tPlayer::fLoadStoredGoals()
{
    const tLevelScores* const stored = fStoredLevelScores(false);
    for (s32 goal = 0; goal < tLevelGoalScores::cGoalCount; ++goal)
    {
        mLevelScores.mGoalComplete[goal] =
            stored != nullptr && stored->fIsGoalComplete(static_cast<u32>(goal)) ? 1 : 0;
    }
    mLevelScores.mRankProgress = stored != nullptr ? stored->mCount : 0;
}

void tPlayer::fStoreLevelScores()
{
    tLevelScores* const stored = fStoredLevelScores(true);
    if (stored == nullptr)
    {
        return;
    }
    // A goal once reached stays reached.
    for (s32 goal = 0; goal < tLevelGoalScores::cGoalCount; ++goal)
    {
        // Goals not reached this time are skipped rather than written as false.
        if (mLevelScores.fGoalComplete(goal))
        {
            stored->fSetGoalComplete(static_cast<u32>(goal), true);
        }
    }
    // Unlike the goals, the rank progress is overwritten with the current value, even if that is
    // lower. fLoadStoredGoals reads the same field back.
    stored->mCount = mLevelScores.mRankProgress;
}

// Stores the grades of the last scoring and posts a message when the overall medal has changed.
// mLastScoreOutput must be current, so fScoreLevel calls this after scoring.
void tPlayer::fStoreMedals(bool counted)
{
    static const char* const cMedalNames[] = {"None", "Bronze", "Silver", "Gold", "Platinum"};
    // Both conditions are tested before the lookup, so a result that must not be kept does not
    // leave an empty entry behind.
    tLevelScores* const stored = counted && fMaySaveStats() ? fStoredLevelScores(true) : nullptr;
    if (stored == nullptr)
    {
        return;
    }
    // Read before the loop, which may change this very value; the comparison below needs the
    // earlier one.
    const u32 old = stored->fMedalProgress(cScoreSlot, tLevelScores::cMedalOverall);
    for (u32 category = 0; category < tLevelScores::cMedalCategoryCount; ++category)
    {
        // The stored medal categories and the score table's outputs share one numbering, so one
        // index serves both.
        stored->fRaiseMedalProgress(cScoreSlot, category, mLastScoreOutput[category].mMedal);
    }
    const u32 medal = stored->fMedalProgress(cScoreSlot, tLevelScores::cMedalOverall);
    if (medal == old)
    {
        return;
    }
    Ekr::tStringPtr table;
    Ekr::tStringPtr row;
    fPlayerHost().fCurrentLevelKeys(table, row);
    tProfileEventLog& events = fHeroHost().fEvents();
    const char* const message = fPlayerHost().fCurrentWeeklyWarKey().fEmpty()
                                    ? "SocialFeed_CampaignLevelComplete"
                                    : "SocialFeed_WarLevelComplete";
    // The grade is the index into cMedalNames, so the names must keep the order of the grades from
    // 0 to 4.
    events.fPostToWall("Hero", message,
                       {{"MedalName", cMedalNames[medal]}, {"LevelName", std::string(row.fView())}});
    // The campaign message is tied to the first overall medal on the final level; a better medal
    // later posts the level message alone.
    if (old == 0 && fPlayerHost().fIsFinalCampaignLevel())
    {
        const tHeroRecord* const hero = mProfile.fCurrentHeroRecord();
        events.fPostToWall(
            "Hero", "SocialFeed_CampaignComplete",
            {{"HeroName", std::string(hero != nullptr ? hero->fConfig().fHeroKey().fView() : "")}});
    }
}

// The share of the campaign's levels that the current hero has completed, from 0 to 1. Side
// missions, tutorials and levels without the shown tag are not counted.
f32 tPlayer::fCampaignCompletion()
{
    static const Ekr::tStringPtr cShown("ShowInLevelTab");
    static const Ekr::tStringPtr cSideMission("SideMission");
    static const Ekr::tStringPtr cTutorial("Tutorial");
    tHeroRecord* const hero = mProfile.fCurrentHeroRecord();
    u32 counted = 0;
    u32 complete = 0;
    for (const tPlayerHost::tCampaignLevel& level : fPlayerHost().fCampaignLevels())
    {
        const auto has = [&level](const Ekr::tStringPtr& tag)
        { return std::find(level.mTags.begin(), level.mTags.end(), tag) != level.mTags.end(); };
        if (!has(cShown) || has(cSideMission) || has(cTutorial))
        {
            continue;
        }
        ++counted;
        // Without a hero the levels are still counted but none is complete, so the result is 0.
        if (hero == nullptr)
        {
            continue;
        }
        const tLevelScores* const stored = fFindLevelResult(hero->fLevelProgress(), level.mTable, level.mRow);
        if (stored != nullptr && stored->fIsCompleteOn(cScoreSlot))
        {
            ++complete;
        }
    }
    // 12 of 20 levels give 0.6; an empty campaign gives 0 instead of a division by 0.
    return counted != 0 ? static_cast<f32>(complete) / static_cast<f32>(counted) : 0.0f;
}

f32 tPlayer::fSessionTotalTime() const
{
    return mSessionStats->fAggStat(SessionStatIds::fTotalTime(), "Session+Sum");
}

// The statistic's id doubles as the style of the floating text.
void tPlayer::fSpawnStatText(const Ekr::tStringPtr& id, const std::string& text,
                             const Ekr::Math::tVec3f& position)
{
    tFloatingText floating;
    floating.mText = text;
    floating.mPosition = position;
    floating.mStyle = id;
    fSpawnText(floating);
}

void tPlayer::fIncrementStarShatter(f32 value, const Ekr::tEntity* entity)
{
    // The statistic counts the shattered stars one by one, while mStarShatterTotal adds up their
    // values for the score.
    mSessionStats->fIncStat(SessionStatIds::fStarsShattered(), 1.0f);
    if (entity != nullptr)
    {
        fSpawnStatText(SessionStatIds::fStarsShattered(), " " + fWholeNumberText(value),
                       entity->fGetPosition());
    }
    // Added with or without an entity; the entity matters for the text alone.
    mStarShatterTotal += value;
}

// Adds to a statistic and shows the amount at the entity, when there is one. An empty id does
// nothing, so callers need not test for it.
void tPlayer::fIncrementLocationalStat(const Ekr::tStringPtr& id, f32 value, const Ekr::tEntity* entity)
{
    if (id.fEmpty())
    {
        return;
    }
    mSessionStats->fIncStat(id, value);
    if (entity != nullptr)
    {
        fSpawnStatText(id, fWholeNumberText(value), entity->fGetPosition());
    }
}

void tPlayer::fOnBombingRunKill(const Ekr::Math::tVec3f& position)
{
    ++mBombingRunKills;
    // Each kill starts the time again, so with 4 seconds, kills at 0, 3 and 6 belong to one run.
    // The text later appears at the last of them.
    mBombingRunTimer = gBombingRunTimer;
    mBombingRunPosition = position;
}

void tPlayer::fTickBombingRun(f32 dt)
{
    if (!(mBombingRunTimer > 0.0f))
    {
        return;
    }
    mBombingRunTimer -= dt;
    if (mBombingRunTimer >= 0.0f)
    {
        return;
    }
    // The list keeps the number of kills and not the points; fBombingRunScore multiplies them when
    // the level is scored.
    mBombingRuns.fPushBack(mBombingRunKills);
    const f32 bonus =
        static_cast<f32>(mBombingRunKills) * tGameSessionStats::fBonusValue(SessionStatIds::fBombingRun());
    fSpawnStatText(SessionStatIds::fBombingRun(), " " + fWholeNumberText(bonus), mBombingRunPosition);
    fPlayerHost().fExtraMiniGamePoints(bonus);
    // The statistic holds the best single run, not the sum of all runs.
    mSessionStats->fMaxStat(SessionStatIds::fBombingRun(), bonus);
    // The timer is below 0 by now, so the ticks that follow do nothing until another kill starts a
    // new run.
    mBombingRunKills = 0;
}

void tPlayer::fResetScoring()
{
    for (const tGameSessionStats::tScoringStat& stat : tGameSessionStats::fScoringStats())
    {
        mSessionStats->fSetStat(stat.mId, 0.0f);
    }
    mWaveBonuses.fDeleteArray();
    mWaveChain = 0;
    mBombingRunKills = 0;
    mBombingRunTimer = 0.0f;
    mBombingRunPosition = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    mStarShatterTotal = 0.0f;
}

// Points for all finished runs: with 100 points a kill, runs of 2 and 3 kills give 200 + 300 =
// 500.
f32 tPlayer::fBombingRunScore() const
{
    const f32 points = tGameSessionStats::fBonusValue(SessionStatIds::fBombingRun());
    f32 score = 0.0f;
    for (const s32 kills : mBombingRuns)
    {
        score += static_cast<f32>(kills) * points;
    }
    return score;
}

// Adds the wave, speed, bombing run, flawless and star bonuses to the score it is given; it does
// not reset that score. playerCount is the number of players who share the flawless bonus.
void tPlayer::fAddBonusLists(f32& score, u32 playerCount) const
{
    for (const tWaveBonus& bonus : mWaveBonuses)
    {
        // A chain pays the bonus again for each link after the first: a value of 50 with chain 3
        // gives 100 here and 50 below, 150 in all. The test for more than 1 keeps a chain of 0
        // from going negative.
        score += bonus.mValue * static_cast<f32>(bonus.mChain > 1 ? bonus.mChain - 1 : 0);
        score += bonus.mValue;
    }
    for (const tSpeedBonus& bonus : mSpeedBonuses)
    {
        score += static_cast<f32>(bonus.mValue) * static_cast<f32>(bonus.mBonus);
    }
    score += fBombingRunScore();
    const bool flawless = fPlayerHost().fMapType() >= cFirstCampaignMapType && fIsWhole(fLevelCompletion());
    // The count is tested before it divides. Four players get 25000 each.
    if (flawless && playerCount != 0)
    {
        score += 100000.0f / static_cast<f32>(playerCount);
    }
    score += mStarShatterTotal;
}

void tPlayer::fAddStatPoints(f32& score) const
{
    for (const tGameSessionStats::tScoringStat& stat : tGameSessionStats::fScoringStats())
    {
        // These points come from the statistic's points row, whereas fCollectBonusScores uses the
        // mPoints of the scoring entry.
        const f32 points = tGameSessionStats::fPointsRowValue(stat.mId);
        if (points != 0.0f)
        {
            score += points * mSessionStats->fStat(stat.mId);
        }
    }
}

// Adds the bonuses to the score and also lists them one by one. mBonusScoreIds and
// mBonusScoreValues run in parallel, so each push to one needs a push to the other.
void tPlayer::fCollectBonusScores(f32& score)
{
    mBonusScoreIds.clear();
    mBonusScoreValues.clear();
    for (const tGameSessionStats::tScoringStat& stat : tGameSessionStats::fScoringStats())
    {
        const f32 value = mSessionStats->fStat(stat.mId);
        // A statistic of 0 adds no points and gets no line in the list.
        if (value != 0.0f)
        {
            score += value * stat.mPoints;
            mBonusScoreIds.push_back(stat.mLocId);
            mBonusScoreValues.push_back(value * stat.mPoints);
        }
    }
    f32 waves = 0.0f;
    f32 chains = 0.0f;
    for (const tWaveBonus& bonus : mWaveBonuses)
    {
        waves += bonus.mValue;
        // The chain share is kept apart from the waves so that each has its own line: a value of
        // 50 with chain 3 adds 50 to waves and 100 to chains.
        chains += bonus.mValue * static_cast<f32>(bonus.mChain > 1 ? bonus.mChain - 1 : 0);
    }
    f32 speed = 0.0f;
    for (const tSpeedBonus& bonus : mSpeedBonuses)
    {
        speed += static_cast<f32>(bonus.mValue) * static_cast<f32>(bonus.mBonus);
    }
    // The order here is the order of the lines, after those of the scoring statistics.
    const std::pair<const Ekr::tStringPtr*, f32> entries[] = {
        {&SessionStatIds::fWaveBonus(), waves},
        {&SessionStatIds::fWaveChain(), chains},
        {&SessionStatIds::fSpeedBonus(), speed},
        {&SessionStatIds::fBombingRun(), fBombingRunScore()},
        {&SessionStatIds::fStarsShattered(), mStarShatterTotal}};
    for (const auto& [id, value] : entries)
    {
        if (value != 0.0f)
        {
            score += value;
            mBonusScoreIds.push_back(tGameSessionStats::fBonusLocId(*id));
            mBonusScoreValues.push_back(value);
        }
    }
}

// Decides by map type and mode where the victory is read from: head-to-head by the tickets,
// offense by the level's result value, other levels by the tickets.
bool tPlayer::fHasWonLevel() const
{
    const tPlayerHost& host = fPlayerHost();
    const s32 mapType = host.fMapType();
    const bool ticketsWon = host.fRationTicketScore(mTeam) > 0.0f;
    if (mapType == cHeadToHeadMapType)
    {
        return ticketsWon;
    }
    if (host.fGameMode().fIsOffense())
    {
        return host.fLevelResultValue() > 0.0f;
    }
    Ekr::tStringPtr table;
    Ekr::tStringPtr row;
    // A level without keys can still be won when its map type belongs to a campaign.
    if (!host.fCurrentLevelKeys(table, row) && mapType < cFirstCampaignMapType)
    {
        return false;
    }
    return ticketsWon;
}

// A win on a level without keys is enough, since no goals can be stored for it. With keys, all its
// goals must be reached as well.
bool tPlayer::fHasCompletedLevel(bool won)
{
    Ekr::tStringPtr table;
    Ekr::tStringPtr row;
    if (!won)
    {
        return false;
    }
    return !fPlayerHost().fCurrentLevelKeys(table, row) || fAllGoalsComplete();
}

// Tests the stored goals, not those of the running level, so fStoreLevelScores must have run for
// this level's goals to count. With nothing stored the answer is false.
bool tPlayer::fAllGoalsComplete()
{
    const tLevelScores* const stored = fStoredLevelScores(false);
    if (stored == nullptr)
    {
        return false;
    }
    for (s32 goal = 0; goal < tLevelGoalScores::cGoalCount; ++goal)
    {
        const tLevelGoalDesc& desc = mLevelScores.mGoals[goal];
        // A goal slot with neither a setup function nor a script is unused and does not stand in
        // the way.
        const bool defined = !desc.mSetupFunction.fEmpty() || !desc.mSetupScript.fEmpty();
        if (defined && !stored->fIsGoalComplete(static_cast<u32>(goal)))
        {
            return false;
        }
    }
    return true;
}

s32 tPlayer::fModeRoundValue() const
{
    const tPlayerHost& host = fPlayerHost();
    return host.fMapType() == cSurvivalMapType ? host.fMaxRoundCount() : 1;
}

// Books the end of a level for all seats in two passes. The first scores each player and fills the
// statistics; the second stores goals and statistics and then freezes them. An outcome of 0 is a
// win and 1 a loss.
void tPlayer::fOnLevelFinished(bool aborted, const std::vector<tPlayer*>& players, s32 outcome)
{
    static const Ekr::tStringPtr cScore("SESSION_STATS_SCORE");
    static const Ekr::tStringPtr cTotalMoney("SESSION_STATS_TOTAL_MONEY");
    static const Ekr::tStringPtr cDisconnects("SESSION_STATS_VERSUS_DISCONNECTS");
    const tPlayerHost& host = fPlayerHost();
    const tGameMode mode = host.fGameMode();
    const bool versus = mode.fIsVersus();
    // The size counts every seat, empty ones and bots too; the flawless bonus is divided by it.
    const u32 count = static_cast<u32>(players.size());
    for (tPlayer* const player : players)
    {
        if (player == nullptr)
        {
            continue;
        }
        if (!player->fIsLocalUser() || !player->fMaySaveStats())
        {
            // The results screen shows a seat's figures whoever plays it (the player bot too).
            if (!aborted)
            {
                player->fScoreLevelFigures();
            }
            continue;
        }
        tGameSessionStats& stats = *player->mSessionStats;
        // An aborted level earns no score, medals or rewards. In versus it counts as a disconnect,
        // and the second pass still stores the statistics.
        if (aborted)
        {
            if (versus)
            {
                stats.fAddStat(cDisconnects, 1.0f);
            }
            stats.fSetStat(cScore, 0.0f);
            continue;
        }
        // The level's result decides the victory, as the level's own match end does after.
        if (outcome == 0 || outcome == 1)
        {
            player->mVictorious = outcome == 0 ? 1 : 0;
        }
        tPlayerEvent finished;
        finished.mId = cLevelFinishedEvent;
        finished.mValue = player->mVictorious;
        host.fOnPlayerEvent(*player, finished);
        tProfileEventLog& events = player->fHeroHost().fEvents();
        // The transaction stays open while the medals, level-ups and rewards are granted and is
        // committed at the end of the pass. A new early exit in between would have to commit it
        // too.
        const u32 award =
            events.fOpenWalletTransaction("Vector_Award", "Location_InGame", 1, player->fSessionTotalTime());
        const bool victorious = player->mVictorious != 0;
        // Looked up before fScoreLevel, which writes to the same stored result through
        // fStoreMedals; afterwards a first completion could not be told from a repeated one.
        const tLevelScores* const before = player->fStoredLevelScores(false);
        player->mFirstCompletion =
            victorious && (before == nullptr || !before->fIsCompleteOn(cScoreSlot)) ? 1 : 0;
        f32 listed = 0.0f;
        // Scoring comes before the sums because it sets statistics that they may read.
        player->fScoreLevel();
        player->fCollectBonusScores(listed);
        f32 bonuses = 0.0f;
        player->fAddStatPoints(bonuses);
        player->fAddBonusLists(bonuses, count);
        // A negative sum becomes 0 and fractions are dropped, so 1234.7 is stored as 1234.
        const f32 total = std::floor(std::max(listed + bonuses, 0.0f));
        player->fCountCoopGame();
        player->fCountVersusResult();
        player->fGrantPendingLevelUpRewards();
        if (player->mVictorious != 0 && host.fMapType() >= cFirstCampaignMapType &&
            host.fIsFinalCampaignLevel())
        {
            const tHeroRecord* const hero = player->mProfile.fCurrentHeroRecord();
            const Ekr::tStringPtr beaten =
                hero != nullptr ? tHeroTable::fInstance().fCampaignsBeatStat(hero->fConfig().fRow())
                                : Ekr::tStringPtr();
            // Without a current hero the name is empty and no campaign is counted.
            if (!beaten.fEmpty())
            {
                stats.fIncStat(beaten, 1.0f);
            }
        }
        if (victorious)
        {
            // Adding 0.5 before floor rounds to the nearest percent: 2 of 3 levels give 66.67 +
            // 0.5, so 67. The statistic keeps the highest value.
            stats.fMaxStat(SessionStatIds::fPercentageComplete(),
                           std::floor(player->fCampaignCompletion() * 100.0f + 0.5f));
            // The level's own completion statistic and platform action, when its row names them.
            const Ekr::tStringPtr completion = host.fCurrentLevelText(cLevelStatColumn);
            if (!completion.fEmpty())
            {
                stats.fSetStat(completion, 1.0f);
            }
            player->fCompleteOrviaAction(host.fCurrentLevelText(cLevelActionColumn));
        }
        stats.fSetStat(cScore, total);
        stats.fSetStat(cTotalMoney, static_cast<f32>(player->mMoney));
        if (victorious)
        {
            if (player->mFirstCompletion == 0)
            {
                player->fGrantLevelReward(host.fCurrentLevelText(cLevelRewardColumn));
            }
            if (tLevelScores* const stored = player->fStoredLevelScores(true))
            {
                // 4294967040 is the largest f32 below 2 to the power of 32. A greater total would
                // not fit into u32, and such a cast is undefined. The total is already at least 0.
                stored->fSetHighScore(cScoreSlot, static_cast<u32>(std::min(total, 4294967040.0f)));
            }
        }
        events.fCommitWalletTransaction(award);
    }
    // This pass also covers aborted levels and seats that were not booked above.
    for (tPlayer* const player : players)
    {
        if (player != nullptr)
        {
            if (player->fMaySaveStats())
            {
                // The goals are stored first because fHasCompletedLevel reads them back from the
                // stored result.
                player->fStoreLevelScores();
            }
            player->fStoreStatsInCurrentHero();
            // Frozen after the statistics were copied to the hero, which ends their part in this
            // level.
            player->mSessionStats->fSetFrozen(true);
            player->mLevelCompleted = player->fHasCompletedLevel(player->mVictorious != 0) ? 1 : 0;
        }
    }
}
} // namespace Gav
