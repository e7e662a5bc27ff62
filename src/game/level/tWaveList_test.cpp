#include "game/level/tWaveList.hpp"

#include "game/level/tFakeGenerator_test.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tFakeWaveListServices_test.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/level/tPlayerActionNode.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/files/tBinaryStream.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::f64;
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::u32;

class WaveList : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        tWaveList::fExportScriptInterface(fVm());
        // Player 0 of team 0 fights the lists of team 1; player 1 is of team 1.
        mListHost.mPlayerCount = [] { return 2u; };
        mListHost.mPlayerTeam = [](u32 player) { return player == 0 ? 0 : 1; };
        mListHost.mPlayerIsLocal = [](u32 player) { return player == 0; };
        mListHost.mSkipPressed = [this](u32 player) { return mSkipPressed[player]; };
        mListHost.mIncStat = [this](u32 player, const char* stat, f32 value) {
            mStats.push_back({player, std::string(stat), value});
        };
        mListHost.mAddTimeSaved = [this](u32 player, f32 seconds) {
            mTimeSaved.push_back({player, seconds});
        };
        mListHost.mPostEvent = [this](u32 player, u32 id) { mEvents.push_back({player, id}); };
        ASSERT_TRUE(fRun("finished <- []; nothingLeft <- 0; called <- [];"
                         "class WaveLevel extends LevelLogic {"
                         "  function OnWaveListFinished(list) { ::finished.append(list.Name()); }"
                         "  function OnNoWavesOrEnemiesLeft() { ::nothingLeft += 1; }"
                         "  function OpenGate() { ::called.append(\"OpenGate\"); }"
                         "}"));
    }
    void TearDown() override
    {
        mLists.clear();
        mGenerators.clear();
        fRun("finished <- null; called <- null;");
        tLevelLogicTestVm::TearDown();
    }

    // The players' answers to the lists, over what answered before.
    tFakeWaveListServices mListHost{tFakeWaveListServices::cOverInstalled};

    tLevelLogic* fLevel()
    {
        tLevelLogic* level = fSpawnLevel("level", "WaveLevel()");
        EXPECT_NE(level, nullptr);
        return level;
    }
    tFakeGenerator& fGenerator()
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tFakeGenerator* generator = new tFakeGenerator();
        entity->fAcquireLogic(generator);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mGenerators.push_back(entity);
        return *generator;
    }
    // A list of team 1 named "Enemy" of waves (readying, waiting, id) launched at the generators.
    tWaveList& fList(const std::vector<std::tuple<f32, f32, s32>>& waves, const std::vector<tFakeGenerator*>& at,
                     s32 units = 4)
    {
        tWaveListPtr list(new tWaveList());
        list->fSetName(tStringPtr("Enemy"));
        list->fSetTeam(1);
        for (const auto& [readying, waiting, id] : waves)
        {
            tWaveDescPtr wave(new tWaveDesc(list.fGetRawPtr(), units, readying, waiting, 1.0f, 2.0f, id));
            wave->mUnits.push_back(tWaveUnitEntry(tStringPtr("A"), tStringPtr("A"), tStringPtr("USA"), 0.0f,
                                                  tStringPtr("Enemy")));
            for (tFakeGenerator* generator : at)
            {
                wave->mGenerators.emplace_back(generator->fOwnerEntity());
            }
            list->fAddWave(wave);
        }
        mLists.push_back(list);
        return *list;
    }
    static std::string fLaunchedIds(const tFakeGenerator& generator)
    {
        std::string ids;
        for (const auto& [id, count] : generator.mLaunched)
        {
            ids += std::to_string(id);
        }
        return ids;
    }

    struct tStat
    {
        u32 mPlayer;
        std::string mName;
        f32 mValue;
    };
    bool mSkipPressed[2] = {false, false};
    std::vector<tStat> mStats;
    std::vector<std::pair<u32, f32>> mTimeSaved;
    std::vector<std::pair<u32, u32>> mEvents;
    std::vector<tWaveListPtr> mLists;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mGenerators;
};

// Waves 0 (2 s, 1 s), 1 (0, 0: a continuation) and 2 (1 s, 1 s): 0 and 1 go out in the same
// frame; a first wave with both times 0 still readies and waits (all in its first update).
TEST_F(WaveList, AGroupLaunchesTogetherAndAFirstZeroWaveStillReadies)
{
    fLevel();
    tFakeGenerator& gate = fGenerator();
    tWaveList& list = fList({{2.0f, 1.0f, 0}, {0.0f, 0.0f, 1}, {1.0f, 1.0f, 2}}, {&gate});
    list.fSetActive(true);
    EXPECT_EQ(list.fState(), tWaveList::cReadying);
    EXPECT_FLOAT_EQ(list.fTimeRemaining(), 2.0f);
    gate.mClear = false;
    list.fUpdate(2.0f);
    EXPECT_EQ(list.fState(), tWaveList::cWaiting);
    EXPECT_TRUE(gate.mReadying) << "primed when readying ends";
    EXPECT_FLOAT_EQ(list.fTimeRemaining(), 1.0f);
    list.fUpdate(1.0f);
    EXPECT_EQ(list.fState(), tWaveList::cLaunching);
    EXPECT_EQ(fLaunchedIds(gate), "01");
    list.fUpdate(1.0f);
    EXPECT_EQ(list.fState(), tWaveList::cLaunching) << "the generator is not clear";
    gate.mClear = true;
    list.fUpdate(0.1f);
    EXPECT_EQ(list.fState(), tWaveList::cReadying);
    EXPECT_EQ(list.fCurrentIndex(), 2u);
    EXPECT_EQ(list.fTotalWaveIndex(), 2u);
    EXPECT_EQ(list.fCurrentUIWaveListID(), 1) << "position 1 is the continuation, 2 is shown";

    tWaveList& zero = fList({{0.0f, 0.0f, 7}, {1.0f, 1.0f, 8}}, {&gate});
    gate.mLaunched.clear();
    zero.fSetActive(true);
    EXPECT_EQ(zero.fState(), tWaveList::cReadying);
    EXPECT_EQ(zero.fCurrentUIWaveListID(), 0) << "total index 0";
    mTimeSaved.clear();
    // Readying ends, waiting (0 s, the time saved) and the launch follow in the same update.
    zero.fUpdate(0.0f);
    EXPECT_EQ(zero.fState(), tWaveList::cLaunching);
    ASSERT_EQ(mTimeSaved.size(), 1u);
    EXPECT_FLOAT_EQ(mTimeSaved[0].second, 0.0f);
    EXPECT_EQ(fLaunchedIds(gate), "7") << "wave 8 is no continuation";
}

// Stepped at any frame step, a list launches each wave at the first update that reaches its
// time, and says how late within that update it was due; the next stage's time counts from when
// the last one ran out, so no stage loses the rest of a step. Waves 0 (1 s, 0.5 s) and 1 (2 s,
// 0.5 s); the generator is clear from the first launch on (its units out in that frame), so wave
// 1's readying counts from the end of the update that launched wave 0.
TEST_F(WaveList, EachStageCountsFromWhenTheLastRanOutAtAnyStep)
{
    fLevel();
    tFakeGenerator& gate = fGenerator();
    // The first update end at or after a time, stepping by dt (no end lies near one of them).
    const auto fFirstEndAfter = [](f32 due, f32 dt) { return std::ceil(due / dt) * dt; };
    for (const f32 dt : {0.35f, 0.4f, 0.7f})
    {
        SCOPED_TRACE(dt);
        gate.mLaunched.clear();
        gate.mLatenesses.clear();
        gate.mClear = false;
        tWaveList& list = fList({{1.0f, 0.5f, 0}, {2.0f, 0.5f, 1}}, {&gate});
        list.fSetActive(true);
        std::vector<f32> launchedAt;
        for (u32 update = 0; update < 40 && gate.mLaunched.size() < 2; ++update)
        {
            list.fUpdate(dt);
            if (gate.mLaunched.size() > launchedAt.size())
            {
                launchedAt.push_back(static_cast<f32>(update + 1) * dt);
                gate.mClear = true;
            }
        }
        ASSERT_EQ(launchedAt.size(), 2u);
        const f32 first = fFirstEndAfter(1.5f, dt);
        EXPECT_NEAR(launchedAt[0], first, 1e-4f);
        EXPECT_NEAR(gate.mLatenesses[0], first - 1.5f, 1e-4f);
        const f32 second = fFirstEndAfter(first + 2.5f, dt);
        EXPECT_NEAR(launchedAt[1], second, 1e-4f);
        EXPECT_NEAR(gate.mLatenesses[1], second - (first + 2.5f), 1e-4f);
        EXPECT_FLOAT_EQ(list.fLaunchLateness(), 0.0f) << "only while the launch is made";
    }
}

// A list activated later than it was due (a round's attack found an update late) counts its first
// readying as that much gone by: wave 0 readies 1 s and waits 0.5 s, activated 0.3 s late it is
// due 1.2 s of updates on, activated 1.2 s late (its readying over before the activation) 0.3 s
// on; it goes out at the first update end from then, saying how late.
TEST_F(WaveList, AListActivatedLateCountsItsFirstReadyingFromWhenItWasDue)
{
    fLevel();
    tFakeGenerator& gate = fGenerator();
    const auto fFirstEndAfter = [](f32 due, f32 dt) { return std::ceil(due / dt) * dt; };
    for (const f32 late : {0.3f, 1.2f})
    {
        for (const f32 dt : {0.35f, 0.4f, 0.7f})
        {
            SCOPED_TRACE(testing::Message() << "late " << late << ", step " << dt);
            gate.mLaunched.clear();
            gate.mLatenesses.clear();
            tWaveList& list = fList({{1.0f, 0.5f, 0}}, {&gate});
            list.fSetActive(true, late);
            f32 launchedAt = -1.0f;
            for (u32 update = 0; update < 40 && gate.mLaunched.empty(); ++update)
            {
                list.fUpdate(dt);
                launchedAt = static_cast<f32>(update + 1) * dt;
            }
            ASSERT_EQ(gate.mLaunched.size(), 1u);
            const f32 due = 1.5f - late;
            EXPECT_NEAR(launchedAt, fFirstEndAfter(due, dt), 1e-4f);
            ASSERT_EQ(gate.mLatenesses.size(), 1u);
            EXPECT_NEAR(gate.mLatenesses[0], fFirstEndAfter(due, dt) - due, 1e-4f);
        }
    }
}

// The next readying counts from when the launch's last unit was due, not from the generators'
// tick that put it out: wave 0 (1.01 s, 0.5 s) is due at 1.51 s, its last unit 0.9 s after the
// launch (2.41 s), put out at the end of the first update that reaches it, which says how much
// earlier it was due. Wave 1 readies 2 s (or none: its waiting then counts from 2.41 s, although
// the update that finds the launch over ends later) and waits 0.5 s, so is due at 4.91 s (2.91
// s), and goes out at the first update end from then on, at steps of 1/20, 1/60 and 1/120 s and
// at uneven steps (a loaded machine's mix of 1/120 s to 1/15 s).
TEST_F(WaveList, TheNextReadyingCountsFromWhenTheLastUnitWasDue)
{
    fLevel();
    tFakeGenerator& gate = fGenerator();
    const std::vector<std::vector<f32>> cSteps = {
        {1.0f / 20.0f},
        {1.0f / 60.0f},
        {1.0f / 120.0f},
        {1.0f / 60.0f, 1.0f / 15.0f, 1.0f / 120.0f, 1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 45.0f}};
    const f32 cLastUnitDue = 2.41f;
    const struct
    {
        f32 mReadying;
        f64 mDue;
    } cSecondWaves[] = {{2.0f, 4.91}, {0.0f, 2.91}};
    for (const auto& second : cSecondWaves)
    {
        for (const std::vector<f32>& steps : cSteps)
        {
            SCOPED_TRACE((steps.size() == 1 ? std::to_string(1.0f / steps[0]) : std::string("uneven")) +
                         ", readying " + std::to_string(second.mReadying));
            gate.mLaunched.clear();
            gate.mLatenesses.clear();
            gate.mClear = false;
            gate.mClearLateness = -1.0f;
            tWaveList& list = fList({{1.01f, 0.5f, 0}, {second.mReadying, 0.5f, 1}}, {&gate});
            list.fSetActive(true);
            f64 end = 0.0;
            f64 launchedAt = -1.0;
            for (u32 update = 0; update < 2000 && gate.mLaunched.size() < 2; ++update)
            {
                const f32 dt = steps[update % steps.size()];
                list.fUpdate(dt);
                end += dt;
                // No update ends so near a due time that rounding could put it on either side.
                ASSERT_GT(std::abs(end - cLastUnitDue), 1e-3);
                ASSERT_GT(std::abs(end - second.mDue), 1e-3);
                if (gate.mLaunched.size() == 2)
                {
                    launchedAt = end;
                }
                // The generators' tick of the update: it clears once its last unit's time has come.
                gate.mClearLateness = -1.0f;
                if (!gate.mLaunched.empty() && !gate.mClear && end >= cLastUnitDue)
                {
                    gate.mClear = true;
                    gate.mClearLateness = static_cast<f32>(end - cLastUnitDue);
                }
            }
            ASSERT_GT(launchedAt, 0.0) << "the second wave did not come";
            EXPECT_GE(launchedAt, second.mDue);
            EXPECT_LT(launchedAt - second.mDue, *std::max_element(steps.begin(), steps.end()));
            ASSERT_EQ(gate.mLatenesses.size(), 2u);
            EXPECT_NEAR(gate.mLatenesses[1], launchedAt - second.mDue, 1e-3);
        }
    }
}

// The enemy gone, the manager cuts the next wave's readying short after the lists' update of
// the step that saw the last one die: the waiting counts from that step's end, so the wave comes
// the waiting time after the step of the kill, at the first update that reaches it, at any step
// (had the waiting counted from the next update, it would come a whole step later).
TEST_F(WaveList, ReadyingCutShortByTheEnemysEndCountsFromThatStep)
{
    fLevel();
    tFakeGenerator& gate = fGenerator();
    for (const f32 dt : {0.35f, 0.4f, 0.7f})
    {
        SCOPED_TRACE(dt);
        gate.mLaunched.clear();
        gate.mLatenesses.clear();
        gate.mClear = false;
        tWaveList& list = fList({{1.0f, 0.5f, 0}, {6.0f, 0.5f, 1}}, {&gate});
        list.fSetAutoReadyOnKill(true);
        list.fSetActive(true);
        u32 update = 0;
        f32 killedAt = -1.0f;
        f32 launchedAt = -1.0f;
        for (; update < 60 && gate.mLaunched.size() < 2; ++update)
        {
            list.fUpdate(dt);
            const f32 end = static_cast<f32>(update + 1) * dt;
            gate.mClear = !gate.mLaunched.empty();
            // The first wave's units die two updates after it readies the second.
            if (killedAt < 0.0f && list.fState() == tWaveList::cReadying && list.fTotalWaveIndex() == 1 &&
                (update + 1) % 3 == 0)
            {
                killedAt = end;
                list.fAutoFinishReadying();
            }
            if (gate.mLaunched.size() == 2)
            {
                launchedAt = end;
            }
        }
        ASSERT_GT(killedAt, 0.0f);
        ASSERT_GT(launchedAt, 0.0f) << "the second wave did not come";
        const f32 due = killedAt + 0.5f;
        const f32 expected = std::ceil(due / dt - 1e-4f) * dt;
        EXPECT_NEAR(launchedAt, expected, 1e-4f) << "killed at " << killedAt;
        EXPECT_NEAR(gate.mLatenesses[1], expected - due, 1e-4f);
    }
}

// 7 units over 3 generators, the middle one gone: 3 and 2 go out, the gone one still counts.
TEST_F(WaveList, UnitsAreSharedOverTheGeneratorsGoneOnesIncluded)
{
    fLevel();
    tFakeGenerator& a = fGenerator();
    tFakeGenerator& b = fGenerator();
    tFakeGenerator& c = fGenerator();
    tWaveList& list = fList({{1.0f, 1.0f, 0}}, {&a, &b, &c}, 7);
    list.fSetActive(true);
    list.fUpdate(1.0f);
    mGenerators[1]->fDelete();
    list.fUpdate(1.0f);
    ASSERT_EQ(a.mLaunched.size(), 1u);
    EXPECT_EQ(a.mLaunched[0].second, 3u);
    ASSERT_EQ(c.mLaunched.size(), 1u);
    EXPECT_EQ(c.mLaunched[0].second, 2u);
    // The last wave launched: the list ends and tells the level script once.
    list.fUpdate(0.1f);
    EXPECT_FALSE(list.fActive());
    EXPECT_TRUE(fRun("assert(finished.len() == 1 && finished[0] == \"Enemy\");"));
    list.fUpdate(0.1f);
    EXPECT_TRUE(fRun("assert(finished.len() == 1);"));
}

// A looping survival list of 5: round 1 plays wave 0, round 2 waves 0-1, ... all 5 from round 5;
// each loop adds 0.3 health (up to 4.0) and 0.05 time (up to 2.0) to the waves in play. Updated
// by 1 s, the first wave's readying (1 s) ends in the first update, its waiting (1 s) in the
// second, which launches it, and the third finds the launch over; every later wave readies from
// the end of the update before (the generator is clear at once), so its readying and waiting end
// with the next update, which launches it, and the one after ends the launch: 3 updates for the
// first round, 2 a wave after it.
TEST_F(WaveList, ASurvivalListLetsOneMoreWaveInEachRoundAndToughensIt)
{
    mMode.fAdd(tGameMode::cSurvival);
    fLevel();
    tFakeGenerator& gate = fGenerator();
    tWaveList& list = fList({{1.0f, 1.0f, 0}, {1.0f, 1.0f, 1}, {1.0f, 1.0f, 2}, {1.0f, 1.0f, 3}, {1.0f, 1.0f, 4}},
                            {&gate});
    list.fSetLooping(true);
    list.fSetActive(true);
    ASSERT_TRUE(list.fSurvivalMode());
    std::string rounds;
    for (u32 round = 0; round < 21; ++round)
    {
        gate.mLaunched.clear();
        const u32 waves = list.fLaunchLimit();
        const u32 updates = round == 0 ? 3 : 2 * waves;
        for (u32 i = 0; i < updates; ++i)
        {
            list.fUpdate(1.0f);
        }
        rounds += fLaunchedIds(gate) + " ";
        ASSERT_EQ(list.fSurvivalRound(), round + 1);
    }
    EXPECT_EQ(rounds.substr(0, 30), "0 01 012 0123 01234 01234 0123");
    // Wave 0 was in play on all 21 loops, wave 4 on the 17 from the fifth.
    EXPECT_FLOAT_EQ(list.fWave(0)->mUnits[0].mHealthModifier, 4.0f);
    EXPECT_FLOAT_EQ(list.fWave(0)->mUnits[0].mTimeModifier, 2.0f);
    EXPECT_FLOAT_EQ(list.fWave(4)->mUnits[0].mHealthModifier, 4.0f);
    EXPECT_NEAR(list.fWave(4)->mUnits[0].mTimeModifier, 1.85f, 1e-4f);
    EXPECT_TRUE(fRun("assert(finished.len() == 21);"));
}

// Each round of a survival list starts at its first wave: every local player of player 0's team
// keeps the round reached as its best for the level's challenge mode (survival, lockdown,
// hardcore); other modes keep none. Five updates of 1 s for a wave of 1 s readying and 1 s
// waiting: its readying ends, its launch (round 0), the launch over; then its next readying and
// waiting, counted from the end of that update, run out in the fourth, which launches it (round
// 1), and the fifth ends the second round.
TEST_F(WaveList, ASurvivalRoundsStartRaisesTheBestRoundOfTheChallenge)
{
    mMode.fAdd(tGameMode::cSurvival);
    mListHost.mPlayerIsLocal = [](u32) { return true; };
    std::vector<tStat> raised;
    mListHost.mMaxStat = [&raised](u32 player, const char* stat, f32 value) {
        raised.push_back({player, std::string(stat), value});
    };
    const struct
    {
        Ekr::s32 mChallenge;
        const char* mStat;
    } cases[] = {{0, "SESSION_STATS_HIGHEST_SURVIVAL_ROUND"},
                 {1, "SESSION_STATS_HIGHEST_LOCKDOWN_ROUND"},
                 {2, "SESSION_STATS_HIGHEST_HARDCORE_ROUND"},
                 {3, nullptr},
                 {-1, nullptr}};
    for (const auto& test : cases)
    {
        mListHost.mChallengeMode = [&test] { return test.mChallenge; };
        raised.clear();
        fLevel();
        tFakeGenerator& gate = fGenerator();
        tWaveList& list = fList({{1.0f, 1.0f, 0}}, {&gate});
        list.fSetLooping(true);
        list.fSetActive(true);
        for (u32 i = 0; i < 5; ++i)
        {
            list.fUpdate(1.0f);
        }
        ASSERT_EQ(list.fSurvivalRound(), 2u) << test.mChallenge;
        if (test.mStat == nullptr)
        {
            EXPECT_TRUE(raised.empty()) << test.mChallenge;
            continue;
        }
        ASSERT_EQ(raised.size(), 2u) << test.mChallenge;
        for (u32 round = 0; round < 2; ++round)
        {
            EXPECT_EQ(raised[round].mPlayer, 0u) << "player 1 is of the other team";
            EXPECT_EQ(raised[round].mName, test.mStat);
            EXPECT_FLOAT_EQ(raised[round].mValue, static_cast<f32>(round));
        }
    }
}

// Skip while readying does nothing; while waiting it adds the seconds left to the skipping
// player's statistic, posts the skip sound for a local player and launches at the next update.
TEST_F(WaveList, SkipWorksOnlyWhileWaiting)
{
    fLevel();
    tFakeGenerator& gate = fGenerator();
    tWaveList& list = fList({{2.0f, 5.0f, 0}}, {&gate});
    list.fSetActive(true);
    mSkipPressed[0] = true;
    list.fUpdate(0.5f);
    EXPECT_EQ(list.fState(), tWaveList::cReadying);
    EXPECT_TRUE(mStats.empty());
    mSkipPressed[0] = false;
    list.fUpdate(1.5f);
    ASSERT_EQ(list.fState(), tWaveList::cWaiting);
    ASSERT_EQ(mTimeSaved.size(), 1u) << "only player 0 is of another team";
    EXPECT_EQ(mTimeSaved[0].first, 0u);
    EXPECT_FLOAT_EQ(mTimeSaved[0].second, 5.0f);
    mSkipPressed[0] = true;
    mSkipPressed[1] = true;
    list.fUpdate(0.5f);
    ASSERT_EQ(mStats.size(), 1u) << "player 1 is of the list's team";
    EXPECT_EQ(mStats[0].mName, "SESSION_STATS_SECONDS_SKIPPED");
    EXPECT_FLOAT_EQ(mStats[0].mValue, 4.5f);
    ASSERT_EQ(mEvents.size(), 1u);
    EXPECT_EQ(mEvents[0].second, tWaveList::cSkipSoundId);
    EXPECT_FLOAT_EQ(list.fTimeRemaining(), 0.0f);
    EXPECT_TRUE(gate.mLaunched.empty());
    list.fUpdate(0.0f);
    EXPECT_EQ(fLaunchedIds(gate), "0");
    EXPECT_EQ(mStats.size(), 1u) << "one skip per wave";
}

// The authority queues what it launched and skipped; a remote copy online never launches
// before an action of its own node authorises it, and actions from elsewhere change nothing.
TEST_F(WaveList, TheNetworkAuthorityDecidesWhatARemoteCopyLaunches)
{
    mMode.fAdd(tGameMode::cNetworked);
    tLevelLogic* level = fLevel();
    ASSERT_TRUE(level->mWaveManager);
    tFakeGenerator& gate = fGenerator();

    tWaveList& authority = fList({{1.0f, 1.0f, 0}, {1.0f, 1.0f, 1}}, {&gate});
    const tPlayerActionNodePtr local(new tPlayerActionNode(0, true));
    authority.fSetOwnerActionNode(local);
    tWaveList& remote = fList({{1.0f, 1.0f, 0}, {1.0f, 1.0f, 1}}, {&gate});
    const tPlayerActionNodePtr other(new tPlayerActionNode(1, false));
    remote.fSetOwnerActionNode(other);
    level->mWaveManager->fAddList(mLists[0]);
    level->mWaveManager->fAddList(mLists[1]);

    authority.fSetActive(true);
    authority.fUpdate(1.0f);
    authority.fUpdate(1.0f);
    ASSERT_EQ(local->fOutgoing().size(), 1u);
    const auto* launched = static_cast<const tWaveLaunchedAction*>(local->fOutgoing()[0].mRecord.fGetRawPtr());
    EXPECT_EQ(local->fOutgoing()[0].mKind, 0u);
    EXPECT_EQ(launched->mListIndex, 0u);
    EXPECT_EQ(launched->mTotalIndex, 0u);

    remote.fSetActive(true);
    for (u32 i = 0; i < 20; ++i)
    {
        remote.fUpdate(1.0f);
    }
    EXPECT_EQ(gate.mLaunched.size(), 1u) << "only the authority's launch";
    EXPECT_EQ(remote.fTotalWaveIndex(), 0u);

    // Received through another node, or naming another list: dropped.
    Ekr::tRefCounterPtr<tWaveLaunchedAction> record(new tWaveLaunchedAction());
    record->mListIndex = 1;
    record->mTotalIndex = 0;
    const tPlayerActionNode::tAction action{0, tNetActionRecordPtr(record.fGetRawPtr())};
    EXPECT_FALSE(local->fApply(action, level->mWaveManager.fGetRawPtr()));
    record->mListIndex = 7;
    EXPECT_FALSE(other->fApply(action, level->mWaveManager.fGetRawPtr()));
    record->mListIndex = 0;
    EXPECT_FALSE(other->fApply(action, level->mWaveManager.fGetRawPtr())) << "list 0 holds the local node";
    const tPlayerActionNode::tAction wrongRecord{1, tNetActionRecordPtr(record.fGetRawPtr())};
    EXPECT_FALSE(other->fApply(wrongRecord, level->mWaveManager.fGetRawPtr())) << "kind 1 with a launch record";
    EXPECT_EQ(remote.fAuthorisedIndex(), -1);
    EXPECT_EQ(authority.fAuthorisedIndex(), -1);
    remote.fUpdate(1.0f);
    EXPECT_EQ(gate.mLaunched.size(), 1u);

    record->mListIndex = 1;
    EXPECT_TRUE(other->fApply(action, level->mWaveManager.fGetRawPtr()));
    EXPECT_EQ(remote.fAuthorisedIndex(), 0);
    remote.fUpdate(0.0f);
    EXPECT_EQ(gate.mLaunched.size(), 2u);
    EXPECT_TRUE(other->fOutgoing().empty()) << "a remote copy sends nothing";
}

std::vector<Ekr::u8> fBlockBytes(const Ekr::tBinaryStream& stream)
{
    return std::vector<Ekr::u8>(stream.fBuffer().fBegin(), stream.fBuffer().fBegin() + stream.fBuffer().fCount());
}

// The authority's actions reach the remote copy on another machine as bytes: the copy there,
// held by the node of the same player, launches what was launched here and nothing more.
TEST_F(WaveList, TheAuthoritysActionsCrossAsABlockOfBytes)
{
    mMode.fAdd(tGameMode::cNetworked);
    tLevelLogic* level = fLevel();
    tFakeGenerator& gate = fGenerator();
    tWaveList& authority = fList({{1.0f, 1.0f, 0}, {1.0f, 1.0f, 1}}, {&gate});
    const tPlayerActionNodePtr local(new tPlayerActionNode(0, true));
    authority.fSetOwnerActionNode(local);
    level->mWaveManager->fAddList(mLists[0]);
    // The other machine: its manager holds its copy at the same index, under the player's
    // remote node.
    tWaveList& remote = fList({{1.0f, 1.0f, 0}, {1.0f, 1.0f, 1}}, {&gate});
    const tPlayerActionNodePtr there(new tPlayerActionNode(0, false));
    remote.fSetOwnerActionNode(there);
    tWaveManager otherMachine;
    otherMachine.fAddList(mLists[1]);

    authority.fSetActive(true);
    authority.fUpdate(1.0f);
    authority.fUpdate(1.0f);
    ASSERT_EQ(local->fOutgoing().size(), 1u);
    Ekr::tBinaryStream block;
    local->fWriteOutgoing(block);
    EXPECT_TRUE(local->fOutgoing().empty());
    // Count 1, then kind 0, a 12-byte record (its id and two indices).
    const std::vector<Ekr::u8> bytes = fBlockBytes(block);
    ASSERT_EQ(bytes.size(), 4u + 4u + 4u + 12u);

    remote.fSetActive(true);
    remote.fUpdate(1.0f);
    remote.fUpdate(1.0f);
    const std::size_t launchedHere = gate.mLaunched.size();
    Ekr::tBinaryStream reader(bytes.data(), static_cast<u32>(bytes.size()));
    EXPECT_EQ(there->fReadIncoming(reader), 1u);
    EXPECT_EQ(there->fApplyReceived(&otherMachine), 1u);
    EXPECT_TRUE(there->fReceived().empty());
    EXPECT_EQ(remote.fAuthorisedIndex(), 0);
    remote.fUpdate(0.0f);
    EXPECT_EQ(gate.mLaunched.size(), launchedHere + 1) << "the authorised launch";
    for (u32 i = 0; i < 10; ++i)
    {
        remote.fUpdate(1.0f);
    }
    EXPECT_EQ(gate.mLaunched.size(), launchedHere + 1) << "nothing past it";
}

// Blocks a peer can send: cut short at every length, lying about their count, naming foreign
// classes, or random bytes (fixed seeds). Nothing is read past the block, a foreign record
// arrives without its record and the action after it is still read, and nothing applies
// that should not.
TEST_F(WaveList, BlocksOfActionsFromPeersAreReadWithinTheirBytes)
{
    tPlayerActionNode sender(0, true);
    Ekr::tRefCounterPtr<tWaveLaunchedAction> launched(new tWaveLaunchedAction());
    launched->mListIndex = 0;
    launched->mTotalIndex = 3;
    sender.fQueue(tNetActionRecordPtr(launched.fGetRawPtr()));
    sender.fQueue(2, tNetActionRecordPtr(new tHeroDeliveryAction()));
    Ekr::tBinaryStream block;
    sender.fWriteOutgoing(block);
    const std::vector<Ekr::u8> whole = fBlockBytes(block);
    for (std::size_t size = 0; size < whole.size(); ++size)
    {
        tPlayerActionNode node(0, false);
        Ekr::tBinaryStream reader(whole.data(), static_cast<u32>(size));
        // The count, then the first action's kind, size and 12-byte record: 24 bytes.
        EXPECT_EQ(node.fReadIncoming(reader), size >= 24u ? 1u : 0u) << size;
    }

    // A count of 2^32 - 1 over two actions reads the two.
    std::vector<Ekr::u8> lying = whole;
    lying[0] = lying[1] = lying[2] = lying[3] = 0xff;
    {
        tPlayerActionNode node(0, false);
        Ekr::tBinaryStream reader(lying.data(), static_cast<u32>(lying.size()));
        EXPECT_EQ(node.fReadIncoming(reader), 2u);
        ASSERT_EQ(node.fReceived().size(), 2u);
        EXPECT_EQ(node.fReceived()[1].mKind, 2u);
        ASSERT_TRUE(node.fReceived()[1].mRecord);
        EXPECT_EQ(node.fReceived()[1].mRecord->fClassId(), tHeroDeliveryAction::cClassId);
    }

    // Foreign ids in the first record's place (the base's, a unit save state's, garbage).
    for (const u32 id : {0x93ff1b7du, 0x0237B67Au, 0x12345678u})
    {
        std::vector<Ekr::u8> foreign = whole;
        std::memcpy(&foreign[12], &id, sizeof(id));
        tPlayerActionNode node(0, false);
        Ekr::tBinaryStream reader(foreign.data(), static_cast<u32>(foreign.size()));
        EXPECT_EQ(node.fReadIncoming(reader), 2u);
        ASSERT_EQ(node.fReceived().size(), 2u);
        EXPECT_FALSE(node.fReceived()[0].mRecord) << std::hex << id;
        ASSERT_TRUE(node.fReceived()[1].mRecord);
        EXPECT_EQ(node.fReceived()[1].mRecord->fClassId(), tHeroDeliveryAction::cClassId);
        // The launch without its record is dropped; the delivery waits for its own handler.
        EXPECT_EQ(node.fApplyReceived(nullptr), 0u);
        ASSERT_EQ(node.fReceived().size(), 1u);
        EXPECT_EQ(node.fReceived()[0].mKind, 2u);
    }

    Ekr::tRandom random(2026);
    for (u32 round = 0; round < 300; ++round)
    {
        std::vector<Ekr::u8> noise(static_cast<std::size_t>(random.fInt(0, 96)));
        for (Ekr::u8& byte : noise)
        {
            byte = static_cast<Ekr::u8>(random.fNext());
        }
        if (noise.size() >= 4 && random.fBool())
        {
            noise[0] = static_cast<Ekr::u8>(random.fInt(0, 4));
            noise[1] = noise[2] = noise[3] = 0;
        }
        tPlayerActionNode node(0, false);
        Ekr::tBinaryStream reader(noise.data(), static_cast<u32>(noise.size()));
        const u32 read = node.fReadIncoming(reader);
        EXPECT_LE(read * 12u, noise.size()) << round;
        EXPECT_EQ(node.fApplyReceived(nullptr), 0u) << "no manager: nothing applies";
    }
}

// Removing the wave before the current one keeps that wave current, with the loops taken out.
TEST_F(WaveList, RemovingAnEarlierWaveKeepsTheCurrentOne)
{
    tWaveList& list = fList({{1.0f, 1.0f, 0}, {1.0f, 1.0f, 1}, {1.0f, 1.0f, 2}}, {});
    list.fSetTotalWaveIndex(5);
    list.fSetAuthorisedIndex(5);
    ASSERT_EQ(list.fCurrentIndex(), 2u);
    tWaveDesc* current = list.fCurrentWave();
    list.fRemoveWave(0);
    EXPECT_EQ(list.fCurrentWave(), current);
    EXPECT_EQ(list.fCurrentIndex(), 1u);
    // 5 - 1 loop - 1; the authorised index alike.
    EXPECT_EQ(list.fTotalWaveIndex(), 3u);
    EXPECT_EQ(list.fAuthorisedIndex(), 3);
    list.fRemoveWave(9);
    EXPECT_EQ(list.fWaveCount(), 2u);
}

// A wave naming a level function calls it at launch; the script class reads the list.
TEST_F(WaveList, AFunctionWaveCallsTheLevelAndScriptReadsTheList)
{
    tLevelLogic* level = fLevel();
    tWaveList& list = fList({{1.0f, 1.0f, 0}}, {});
    list.fWave(0)->mFunctionName = tStringPtr("OpenGate");
    level->mWaveManager->fAddList(mLists[0]);
    fVm().fRootTable().fSetInstance("list", &list);
    ASSERT_TRUE(fRun("list.Activate(); assert(list.IsActive()); assert(list.WaveCount == 1);"
                     "assert(list.CurrentUIWaveListID == 0); list.Saveable = false;"));
    EXPECT_FALSE(list.mSaveable);
    list.fUpdate(1.0f);
    ASSERT_TRUE(fRun("list.FinishReadying();"));
    list.fUpdate(1.0f);
    EXPECT_TRUE(fRun("assert(called.len() == 1 && called[0] == \"OpenGate\");"));
    ASSERT_TRUE(fRun("assert(list.CurrentWave().WaveID() == 0); list.Pause(); assert(!list.IsActive());"
                     "list = null;"));
}

class WaveManager : public WaveList
{
};

// Without a level every enemy generator is clear; the report comes once, again only after a
// frame with enemies, and never once the match has ended; removing a unit never added gives 0.
TEST_F(WaveManager, NothingLeftIsReportedOncePerClearing)
{
    EXPECT_TRUE(tWaveManager::fAllEnemyGeneratorsClear());
    tLevelLogic* level = fLevel();
    tWaveManager& manager = *level->mWaveManager;
    const tStringPtr unit("A"), usa("USA");
    EXPECT_EQ(manager.fRemoveLiveUnit(unit, usa, 1, false), 0u);
    manager.fUpdate(0.1f);
    EXPECT_TRUE(fRun("assert(nothingLeft == 0);")) << "the flag starts set";
    EXPECT_EQ(manager.fAddLiveUnit(unit, usa, 1, false), 1u);
    EXPECT_EQ(manager.fAddLiveUnit(unit, usa, 1, true), 1u) << "a looping list's unit";
    EXPECT_EQ(manager.fAddLiveUnit(unit, usa, 0, false), 1u) << "player 0's own team";
    manager.fUpdate(0.1f);
    EXPECT_EQ(manager.fAliveCount(), 1u);
    EXPECT_EQ(manager.fRemoveLiveUnit(unit, usa, 1, false), 0u);
    manager.fUpdate(0.1f);
    manager.fUpdate(0.1f);
    EXPECT_TRUE(fRun("assert(nothingLeft == 1);"));
    manager.fAddLiveUnit(unit, usa, 1, false);
    manager.fUpdate(0.1f);
    manager.fRemoveLiveUnit(unit, usa, 1, false);
    manager.fUpdate(0.1f);
    EXPECT_TRUE(fRun("assert(nothingLeft == 2);"));

    // Once the match has ended (lost, its goal box fallen) its last enemies going wins nothing.
    level->mMatchEnded = 1;
    manager.fAddLiveUnit(unit, usa, 1, false);
    manager.fUpdate(0.1f);
    manager.fRemoveLiveUnit(unit, usa, 1, false);
    manager.fUpdate(0.1f);
    EXPECT_TRUE(fRun("assert(nothingLeft == 2);"));
}

// The debug command skips a wave: every list of the level's manager that runs moves on to its
// next group at once (here from wave 0 to wave 1, of three); an inactive list stays.
TEST_F(WaveManager, TheSkipWaveCommandAdvancesEveryRunningList)
{
    tWaveManager& manager = *fLevel()->mWaveManager;
    std::vector<tWaveListPtr> lists;
    for (const bool active : {true, false})
    {
        tWaveListPtr list(new tWaveList());
        list->fSetTeam(1);
        for (int wave = 0; wave < 3; ++wave)
        {
            list->fAddWave(tWaveDesc(list.fGetRawPtr(), 1, 5.0f, 5.0f));
        }
        list->fSetActive(active);
        manager.fAddList(list);
        lists.push_back(list);
    }
    Ekr::tDevVarBase* command = Ekr::tDevMenu::fInstance().fFindVariable("AAACheats_SkipWave");
    ASSERT_NE(command, nullptr);
    command->fSetFromText("");
    EXPECT_EQ(lists[0]->fCurrentIndex(), 1u);
    EXPECT_EQ(lists[0]->fTotalWaveIndex(), 1u);
    EXPECT_EQ(lists[1]->fCurrentIndex(), 0u) << "an inactive list stays";
}

// Saved states: a list named in them starts over at its saved total index (7 of a list of three
// waves: wave 1, 7 mod 3) with the saved switches and its timer at 0, so that an active one
// leaves readying in its next update; a state naming no list or with a negative index is passed.
TEST_F(WaveManager, SavedStatesRestartTheirListsAtTheSavedWave)
{
    tWaveManager& manager = *fLevel()->mWaveManager;
    const auto fMake = [&manager](const char* name)
    {
        tWaveListPtr list(new tWaveList());
        list->fSetName(tStringPtr(name));
        list->fSetTeam(1);
        for (int wave = 0; wave < 3; ++wave)
        {
            list->fAddWave(tWaveDesc(list.fGetRawPtr(), 1, 5.0f, 5.0f));
        }
        manager.fAddList(list);
        return list;
    };
    const tWaveListPtr north = fMake("North");
    const tWaveListPtr south = fMake("South");
    south->fSetActive(true);
    manager.fApplySavedStates({{tStringPtr("North"), 7, true, true},
                               {tStringPtr("South"), -1, false, true},
                               {tStringPtr("West"), 2, true, false}});
    EXPECT_EQ(north->fTotalWaveIndex(), 7u);
    EXPECT_EQ(north->fCurrentIndex(), 1u);
    EXPECT_TRUE(north->fIsLooping());
    EXPECT_TRUE(north->fActive());
    EXPECT_EQ(north->fTimeRemaining(), 0.0f);
    EXPECT_TRUE(south->fActive()) << "a negative index changes nothing";
    EXPECT_FALSE(south->fIsLooping());
    const Ekr::s32 readying = north->fState();
    north->fUpdate(0.01f);
    EXPECT_NE(north->fState(), readying) << "out of readying in the next update";
}

// A survival list that loops holds the report back while it runs; outside survival it does not.
TEST_F(WaveManager, ALoopingSurvivalListHoldsTheReportBack)
{
    for (const bool survival : {true, false})
    {
        tWaveManager manager;
        tWaveListPtr list(new tWaveList());
        list->fSetTeam(1);
        list->fAddWave(tWaveDesc(list.fGetRawPtr(), 1, 1.0f, 1.0f));
        list->fSetLooping(true);
        list->fSetActive(true);
        manager.fAddList(list);
        EXPECT_EQ(manager.fAllEnemyListsDone(survival), !survival) << survival;
        EXPECT_EQ(manager.fUIWaveList(), list.fGetRawPtr());
    }
}

// Versus purchases: slot 5 is ignored; slots 2 and 3 buying two waves each give 2a, 3a, 2b, 3b.
TEST_F(WaveManager, VersusPurchasesInterleaveTheTeamsSlots)
{
    tVersusWaveManager manager;
    tWaveDesc wave;
    EXPECT_EQ(manager.fAddPlayerWave(wave, 5, 1), 5);
    EXPECT_EQ(manager.fList(1)->fWaveCount(), 0u);
    const auto fBuy = [&](s32 slot, s32 id)
    {
        tWaveDesc bought(nullptr, 2, 1.0f, 1.0f);
        bought.mWaveId = id;
        bought.mGameDollarCost = 10 * slot + id;
        EXPECT_EQ(manager.fAddPlayerWave(bought, slot, 1), 0);
    };
    fBuy(2, 0);
    fBuy(2, 1);
    fBuy(3, 0);
    fBuy(3, 1);
    tWaveList& list = *manager.fList(1);
    ASSERT_EQ(list.fWaveCount(), 4u);
    const s32 costs[] = {20, 30, 21, 31};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list.fWave(i)->fGameDollarCost(), costs[i]) << i;
        EXPECT_EQ(list.fWave(i)->mWaveId, static_cast<s32>(i / 2)) << i;
        EXPECT_EQ(list.fWave(i)->fList(), &list);
    }
    EXPECT_EQ(manager.fList(0)->fWaveCount(), 0u);
    EXPECT_EQ(manager.fUIWaveList(), &list);
    // The round starts: each pair goes out together.
    manager.fLaunchTeamWaves(1);
    EXPECT_TRUE(list.fActive());
    EXPECT_FLOAT_EQ(list.fWave(1)->mWaitingTime, 0.0f);
    EXPECT_EQ(manager.fSlotWaveCount(2), 0u);
}
// A player's machine leaving: its root, once linked to the player, makes the level's manager
// forget the player: the versus manager drops the slot's bought waves from its team's list
// (slots 2 and 3 buy for team 1) and every list drops the player; a plain manager's lists too.
TEST_F(WaveManager, ALeavingPlayersRootMakesTheManagerForgetThePlayer)
{
    struct tLink : tPlayerActionNode::tPlayerLink
    {
        std::vector<tPlayerActionNode::tWaveListProgress> fWaveListProgress() const override { return {}; }
        void fApplyWaveListProgress(const std::vector<tPlayerActionNode::tWaveListProgress>&) override {}
        void fResetWaveLists() override {}
    } link;
    tLevelLogic* level = fLevel();
    ASSERT_NE(level, nullptr);
    auto* versus = new tVersusWaveManager({0, 1}, {2, 3});
    level->mWaveManager = versus;
    for (s32 slot : {2, 3, 2})
    {
        tWaveDesc bought(nullptr, 2, 1.0f, 1.0f);
        ASSERT_EQ(versus->fAddPlayerWave(bought, slot, 1), 0);
    }
    const tPlayerActionNodePtr root(new tPlayerActionNode(2, false));
    root->fDeleteOwnedObjects();
    EXPECT_EQ(versus->fList(1)->fWaveCount(), 3u) << "no player linked: nothing forgotten";
    root->fSetPlayerLink(&link);
    root->fDeleteOwnedObjects();
    ASSERT_EQ(versus->fList(1)->fWaveCount(), 1u);
    EXPECT_EQ(versus->fList(1)->fWave(0)->fPlayerSlot(), 3);
    EXPECT_EQ(versus->fSlotWaveCount(2), 0u);
    EXPECT_EQ(versus->fSlotWaveCount(3), 1u);
    EXPECT_EQ(versus->fList(0)->fPlayers(), (std::vector<u32>{3}));
    EXPECT_EQ(versus->fList(1)->fPlayers(), (std::vector<u32>{0, 1}));

    level->mWaveManager = new tWaveManager();
    tWaveListPtr plain(new tWaveList());
    plain->fSetPlayers({2, 5});
    level->mWaveManager->fAddList(plain);
    root->fDeleteOwnedObjects();
    EXPECT_EQ(plain->fPlayers(), (std::vector<u32>{5}));
    root->fSetPlayerLink(nullptr);
}

// The level's enemy list leaves a rewind point at each group it launches (only if new); a list
// of player 0's team, or one the level's manager does not hold, leaves none.
TEST_F(WaveList, TheLevelsEnemyListLeavesARewindPointAtEachGroup)
{
    std::vector<std::pair<s32, bool>> points;
    tFakeWaveListServices host(tFakeWaveListServices::cOverInstalled);
    host.mSaveRewindPoint = [&points](s32 wave, bool onlyIfNew, f32) { points.push_back({wave, onlyIfNew}); };
    tLevelLogic* level = fLevel();
    tFakeGenerator& gate = fGenerator();
    tWaveList& enemy = fList({{1.0f, 1.0f, 0}, {0.0f, 0.0f, 1}, {1.0f, 1.0f, 2}}, {&gate});
    tWaveList& ally = fList({{1.0f, 1.0f, 0}}, {&gate});
    ally.fSetTeam(0);
    tWaveList& loose = fList({{1.0f, 1.0f, 0}}, {&gate});
    level->mWaveManager->fAddList(tWaveListPtr(&enemy));
    level->mWaveManager->fAddList(tWaveListPtr(&ally));
    enemy.fSetActive(true);
    enemy.fLaunchCurrentWave();
    EXPECT_EQ(points, (std::vector<std::pair<s32, bool>>{{0, true}})) << "waves 0 and 1 are one group";
    enemy.fAdvance();
    enemy.fLaunchCurrentWave();
    EXPECT_EQ(points, (std::vector<std::pair<s32, bool>>{{0, true}, {2, true}}));
    ally.fSetActive(true);
    ally.fLaunchCurrentWave();
    loose.fSetActive(true);
    loose.fLaunchCurrentWave();
    EXPECT_EQ(points.size(), 2u);
}

// The rewind point an enemy list leaves at a group's launch is made when the launch was due, not
// at the end of the update that found it: readying 1 s and waiting 0.5 s of the level's unit
// time, stepped by 0.4 s of its clock, are due at 1.5 s, which the fourth update (its frame ending
// at 1.6 s) finds; at twice the unit time at 0.75 s, which the second (to 0.8 s) finds, and at
// half of it at 3.0 s, which the eighth (to 3.2 s) finds. A launch made while the unit time
// stands still is made at the frame's end.
TEST_F(WaveList, ARewindPointIsMadeWhenItsLaunchWasDue)
{
    std::vector<f32> madeAt;
    tFakeWaveListServices host(tFakeWaveListServices::cOverInstalled);
    host.mSaveRewindPoint = [&madeAt](s32, bool, f32 dueAt) { madeAt.push_back(dueAt); };
    tLevelLogic* level = fLevel();
    tFakeGenerator& gate = fGenerator();
    const struct
    {
        f32 mUnitTime;
        f32 mDue;
    } cases[] = {{1.0f, 1.5f}, {2.0f, 0.75f}, {0.5f, 3.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mUnitTime);
        madeAt.clear();
        level->mUnitTimeMultiplier = c.mUnitTime;
        tWaveList& enemy = fList({{1.0f, 0.5f, 0}}, {&gate});
        level->mWaveManager->fAddList(tWaveListPtr(&enemy));
        enemy.fSetActive(true);
        for (u32 update = 1; update <= 10 && madeAt.empty(); ++update)
        {
            // The list works within the frame whose end the level clock stands at.
            level->fSetLevelTime(static_cast<f32>(update) * 0.4f);
            enemy.fUpdate(0.4f);
        }
        ASSERT_EQ(madeAt.size(), 1u);
        EXPECT_NEAR(madeAt[0], c.mDue, 1e-5f);
    }
    madeAt.clear();
    level->mUnitTimeMultiplier = 0.0f;
    level->fSetLevelTime(3.0f);
    tWaveList& still = fList({{1.0f, 0.5f, 0}}, {&gate});
    level->mWaveManager->fAddList(tWaveListPtr(&still));
    still.fSetActive(true);
    still.fLaunchCurrentWave();
    ASSERT_EQ(madeAt.size(), 1u);
    EXPECT_EQ(madeAt[0], 3.0f);
}

// A quick save keeps the level's saved value and its saveable lists (total index, UI number,
// active, country, looping), and in survival play the platform price; applying the record puts
// the lists and the price back. Outside survival the price is neither kept nor restored.
TEST_F(WaveManager, AQuickSaveKeepsTheSaveableListsAndTheRecordPutsThemBack)
{
    for (const s32 mapType : {3, 7})
    {
        mMapType = mapType;
        tLevelLogic* level = fLevel();
        tFakeGenerator& gate = fGenerator();
        tWaveList& enemy = fList({{5.0f, 5.0f, 0}, {5.0f, 5.0f, 1}, {5.0f, 5.0f, 2}}, {&gate});
        enemy.fSetCountryAndTeam(tStringPtr("vardia"), 1);
        tWaveList& hidden = fList({{5.0f, 5.0f, 0}}, {&gate});
        hidden.fSetName(tStringPtr("Hidden"));
        hidden.mSaveable = false;
        tWaveList& ally = fList({{5.0f, 5.0f, 0}}, {&gate});
        ally.fSetName(tStringPtr("Ally"));
        ally.fSetLooping(true);
        for (tWaveList* list : {&enemy, &hidden, &ally})
        {
            level->mWaveManager->fAddList(tWaveListPtr(list));
        }
        enemy.fSetTotalWaveIndex(2);
        enemy.fSetActive(true);
        level->fSetSavedValue(4);
        level->mPlatformPrice = 35.0f;

        tQuickSaveRecord record;
        level->fWriteSaveRecord(record);
        EXPECT_EQ(record.mLevelValue, 4);
        EXPECT_EQ(record.mPlatformPrice, mapType == 3 ? 35.0f : 0.0f) << mapType;
        EXPECT_EQ(record.mVersusWaves.fCount(), 0u);
        ASSERT_EQ(record.mWaveLists.fCount(), 2u) << "the unsaveable list is left out";
        const tRewindWaveListState& first = record.mWaveLists[0];
        EXPECT_STREQ(first.mName.fCStr(), "Enemy");
        EXPECT_EQ(first.mTotalWaveIndex, 2);
        EXPECT_EQ(first.mUIWaveListId, 2);
        EXPECT_EQ(first.mActive, 1u);
        EXPECT_STREQ(first.mTag.fCStr(), "vardia");
        EXPECT_EQ(first.mLooping, 0u);
        const tRewindWaveListState& second = record.mWaveLists[1];
        EXPECT_STREQ(second.mName.fCStr(), "Ally");
        EXPECT_EQ(second.mTotalWaveIndex, 0);
        EXPECT_EQ(second.mActive, 0u);
        EXPECT_EQ(second.mLooping, 1u);

        enemy.fReset();
        enemy.fSetActive(false);
        ally.fSetLooping(false);
        level->mPlatformPrice = 20.0f;
        level->fApplySaveRecord(record);
        EXPECT_EQ(enemy.fTotalWaveIndex(), 2u);
        EXPECT_EQ(enemy.fCurrentIndex(), 2u);
        EXPECT_TRUE(enemy.fActive());
        EXPECT_TRUE(ally.fIsLooping());
        EXPECT_FALSE(ally.fActive());
        EXPECT_EQ(level->mPlatformPrice, mapType == 3 ? 35.0f : 20.0f) << mapType;
        tQuickSaveRecord odd = record;
        odd.mPlatformPrice = std::numeric_limits<f32>::quiet_NaN();
        level->fApplySaveRecord(odd);
        EXPECT_EQ(level->mPlatformPrice, mapType == 3 ? 35.0f : 20.0f) << "no number keeps the price";
        mLists.clear();
        fRun("level.OwnerEntity.Logic = null; level = null;");
    }
}

// Head-to-head play writes one entry per wave of every versus list, unnamed, with the list's
// time left rounded up to whole seconds and its country; the plain lists are not written.
TEST_F(WaveManager, AHeadToHeadQuickSaveWritesEveryWave)
{
    mMapType = 1;
    mMode.fAdd(tGameMode::cVersus);
    tLevelLogic* level = fLevel();
    ASSERT_TRUE(level->mVersusWaveManager);
    tWaveList& team0 = *level->mVersusWaveManager->fList(0);
    tWaveList& team1 = *level->mVersusWaveManager->fList(1);
    team0.fSetCountryAndTeam(tStringPtr("vardia"), 0);
    team0.fAddWave(tWaveDesc(&team0, 2, 2.5f, 1.0f));
    team0.fAddWave(tWaveDesc(&team0, 2, 1.0f, 1.0f));
    team1.fAddWave(tWaveDesc(&team1, 2, 4.0f, 1.0f));
    team0.fSetActive(true);
    tQuickSaveRecord record;
    level->fWriteSaveRecord(record);
    EXPECT_EQ(record.mWaveLists.fCount(), 0u);
    ASSERT_EQ(record.mVersusWaves.fCount(), 3u);
    const Ekr::u32 left[] = {3, 3, 0};
    for (u32 i = 0; i < 3; ++i)
    {
        const tRewindWaveListState& entry = record.mVersusWaves[i];
        EXPECT_TRUE(entry.mName.fEmpty()) << i;
        EXPECT_EQ(entry.mTotalWaveIndex, 0) << i;
        EXPECT_EQ(entry.mUIWaveListId, 0) << i;
        EXPECT_EQ(entry.mActive, left[i]) << i;
        EXPECT_EQ(entry.mLooping, 0u) << i;
    }
    EXPECT_STREQ(record.mVersusWaves[0].mTag.fCStr(), "vardia");
    // The unnamed entries name no list: applying them changes nothing.
    team0.fSetTotalWaveIndex(1);
    level->fApplySaveRecord(record);
    EXPECT_EQ(team0.fTotalWaveIndex(), 1u);
    EXPECT_TRUE(team0.fActive());
    fRun("level.OwnerEntity.Logic = null; level = null;");
}
// With the offensive cap in versus play a list whose node is this machine's goes to its
// player's offensive-wave queue instead of launching; when the player's offensive waves are
// full, the group's generators show their cap text.
TEST_F(WaveList, AtTheOffensiveCapTheGroupsGeneratorsShowTheirCapText)
{
    Ekr::tScopedDevVar cap("Gameplay_Waves_EnableOffensiveCap", "true");
    mMode.fAdd(tGameMode::cVersus);
    bool full = false;
    std::vector<s32> queued;
    tFakeWaveListServices host(tFakeWaveListServices::cOverInstalled);
    host.mQueueOffensiveWave = [&queued](s32 player, tWaveList&) { queued.push_back(player); };
    host.mOffensiveWavesFull = [&full](s32) { return full; };
    fLevel();
    tFakeGenerator& north = fGenerator();
    tFakeGenerator& south = fGenerator();
    for (const bool atCap : {false, true})
    {
        full = atCap;
        tWaveList& list = fList({{1.0f, 1.0f, 0}, {0.0f, 0.0f, 1}}, {&north, &south});
        list.fSetOwnerActionNode(tPlayerActionNodePtr(new tPlayerActionNode(1, true)));
        list.fSetActive(true);
        list.fUpdate(1.0f);
        list.fUpdate(1.0f);
        EXPECT_TRUE(north.mLaunched.empty()) << atCap;
        list.fSetOwnerActionNode(tPlayerActionNodePtr());
    }
    EXPECT_EQ(queued, (std::vector<s32>{1, 1}));
    // Two waves of the group at each generator.
    EXPECT_EQ(north.mCapTexts, 2u);
    EXPECT_EQ(south.mCapTexts, 2u);
}

// The unit "A" of the USA table names its launch sounds in columns 38 and 39.
std::string fLaunchSoundUnits()
{
    return "[table USA]\n"
           "row | Entity:f | c1:n | c2:n | c3:n | c4:n | c5:n | c6:n | c7:n | c8:n | c9:n | c10:n | c11:n | c12:n | c13:n | c14:n | c15:n | c16:n | c17:n | c18:n | c19:n | c20:n | c21:n | c22:n | c23:n | c24:n | c25:n | c26:n | c27:n | c28:n | c29:n | c30:n | c31:n | c32:n | c33:n | c34:n | c35:n | c36:n | c37:n | Sound:s | Horn:s\n"
           "A | units/a.ekrb |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  |  | A_LAUNCH | A_HORN\n";
}

class WaveLaunchSounds : public WaveList, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        WaveList::SetUp();
        ASSERT_TRUE(fLoad(fLaunchSoundUnits().c_str()));
        mSoundHost.mPostMasterSound = [this](const tStringPtr& name)
        { mSounds += std::string(name.fCStr()) + " "; };
        mSoundHost.mGiveBarrage = [this](const tStringPtr& country) { mBarrages.push_back(country.fCStr()); };
    }
    void TearDown() override
    {
        fUnload();
        WaveList::TearDown();
    }
    std::string mSounds;
    std::vector<std::string> mBarrages;
    tFakeWaveListServices mSoundHost{tFakeWaveListServices::cOverInstalled};
};

// An enemy launch plays the first unit's second sound at once and its first only from 27 s into
// the level, on the master source; a list of player 0's team, one without launch sounds, or a
// generator tagged silent plays none. A barrage wave gives the list's country a barrage.
TEST_F(WaveLaunchSounds, AnEnemyLaunchPlaysTheUnitsSoundsAndABarrageWaveGivesBarrages)
{
    mClockMs = 0.0;
    fLevel();
    tFakeGenerator& gate = fGenerator();
    mClockMs = 26999.0;
    fList({{1.0f, 1.0f, 0}}, {&gate}).fLaunchCurrentWave();
    EXPECT_EQ(mSounds, "A_HORN ");
    mSounds.clear();
    mClockMs = 27000.0;
    fList({{1.0f, 1.0f, 0}}, {&gate}).fLaunchCurrentWave();
    EXPECT_EQ(mSounds, "A_LAUNCH A_HORN ");

    mSounds.clear();
    tWaveList& ally = fList({{1.0f, 1.0f, 0}}, {&gate});
    ally.fSetTeam(0);
    ally.fLaunchCurrentWave();
    tWaveList& quiet = fList({{1.0f, 1.0f, 0}}, {&gate});
    quiet.mAllowLaunchSFX = false;
    quiet.fLaunchCurrentWave();
    tFakeGenerator& silent = fGenerator();
    silent.fOwnerEntity()->fAddGameTags(tWaveList::cTagSilentLaunch);
    fList({{1.0f, 1.0f, 0}}, {&silent}).fLaunchCurrentWave();
    EXPECT_EQ(mSounds, "");
    EXPECT_TRUE(mBarrages.empty());

    tWaveList& barrage = fList({{1.0f, 1.0f, 0}}, {&gate});
    barrage.fSetCountryAndTeam(tStringPtr("vardia"), 1);
    barrage.fWave(0)->mUnits[0].mUnitId = tStringPtr("BARRAGE_SPIN");
    barrage.fLaunchCurrentWave();
    EXPECT_EQ(mBarrages, (std::vector<std::string>{"vardia"}));
}
} // namespace
} // namespace Gav
