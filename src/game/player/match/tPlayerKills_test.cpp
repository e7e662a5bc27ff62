#include "game/player/tPlayer.hpp"

#include "LoadedTable.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/stats/tComboCounter.hpp"
#include "game/player/tBarrageController.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

// Counts 1 to 10 with "every" 5 and bonus count 3: 3, 5 and 10 earn the bonus.
TEST(ComboCounter, BonusCountsAndWindows)
{
    tComboCounter combo;
    combo.mWindow = 2.0f;
    combo.mEvery = 5;
    combo.mBonusPercent = 10.0f;
    combo.mBonusCounts.fPushBack(3);
    const bool expected[] = {false, false, true, false, true, false, false, false, false, true};
    for (Ekr::u32 count = 1; count <= 10; ++count)
    {
        combo.fAddToCombo(1, {0.0f, 0.0f});
        ASSERT_EQ(combo.mCount, count);
        EXPECT_EQ(combo.fComboBonus().mEarned, expected[count - 1]) << count;
    }
    EXPECT_FLOAT_EQ(combo.fComboBonus().mBonus, 10 * 10.0f * 0.01f);
    combo.mCount = 0;
    EXPECT_FALSE(combo.fComboBonus().mEarned) << "no kills, no bonus";

    // A kill when the window has run out exactly starts a new combo at the kill's anchor.
    combo.mCount = 4;
    EXPECT_FALSE(combo.fTickCombo(1.5f));
    EXPECT_TRUE(combo.fTickCombo(0.5f)) << "timer 0 ends the combo";
    EXPECT_EQ(combo.mCount, 0u);
    EXPECT_FALSE(combo.fTickCombo(1.0f)) << "an empty combo ends once";
    combo.mCount = 7;
    combo.mTimer = 0.0f;
    combo.fAddToCombo(1, {0.25f, 0.75f});
    EXPECT_EQ(combo.mCount, 1u);
    EXPECT_EQ(combo.mTimer, 2.0f);
    EXPECT_EQ(combo.mStartAnchor.y, 0.75f);
    // An event inside the window gives a full window again and keeps the first position.
    combo.fTickCombo(1.5f);
    combo.fAddToCombo(2, {0.5f, 0.5f});
    EXPECT_EQ(combo.mCount, 3u);
    EXPECT_EQ(combo.mTimer, 2.0f);
    EXPECT_EQ(combo.mStartAnchor.y, 0.75f);
}

// Threshold 5 without special counts: 5 and 10 earn count x percent / 100, 7 nothing.
// Threshold 0 with special counts {3, 8}: only 3 and 8 earn.
TEST(ComboCounter, ThresholdAndSpecialCounts)
{
    tComboCounter every;
    every.mEvery = 5;
    every.mBonusPercent = 12.0f;
    tComboCounter listed;
    listed.mBonusPercent = 12.0f;
    listed.mBonusCounts.fPushBack(3);
    listed.mBonusCounts.fPushBack(8);
    struct tCase
    {
        Ekr::u32 mCount;
        Ekr::f32 mEvery;
        Ekr::f32 mListed;
    } const cases[] = {{3, 0.0f, 0.36f}, {5, 0.6f, 0.0f},  {7, 0.0f, 0.0f},
                       {8, 0.0f, 0.96f}, {10, 1.2f, 0.0f}, {0, 0.0f, 0.0f}};
    for (const tCase& c : cases)
    {
        every.mCount = c.mCount;
        listed.mCount = c.mCount;
        EXPECT_EQ(every.fComboBonus().mEarned, c.mEvery != 0.0f) << c.mCount;
        EXPECT_FLOAT_EQ(every.fComboBonus().mBonus, c.mEvery) << c.mCount;
        EXPECT_EQ(listed.fComboBonus().mEarned, c.mListed != 0.0f) << c.mCount;
        EXPECT_FLOAT_EQ(listed.fComboBonus().mBonus, c.mListed) << c.mCount;
    }
}

// Records what the kills show and tell.
class tKillHost : public tPlayerHost
{
public:
    void fShowFloatingText(const tPlayer&, const tFloatingText& text) const override
    {
        mTexts.push_back(text.mText);
        mLifetimes.push_back(text.mDuration);
    }
    void fOnPlayerEvent(tPlayer&, const tPlayerEvent& event) const override { mEvents.push_back(event.mId); }
    void fAddLevelTime(Ekr::f32 seconds) const override { mLevelTime += seconds; }
    void fAddToScoreDisplay(Ekr::s32 amount) const override { mScoreDisplay += amount; }
    void fPlayEffect(const tStringPtr& effect, const Ekr::Math::tVec3f&) const override
    {
        mEffects.push_back(std::string(effect.fView()));
    }
    bool fGroupedCombos() const override { return mGrouped; }
    bool fPlainMoneyNumbers() const override { return mPlainMoney; }
    bool mPlainMoney = true;
    mutable std::vector<std::string> mTexts;
    mutable std::vector<Ekr::f32> mLifetimes;
    mutable std::vector<std::string> mEffects;
    mutable std::vector<Ekr::s32> mEvents;
    mutable Ekr::f32 mLevelTime = 0.0f;
    mutable Ekr::s32 mScoreDisplay = 0;
    bool mGrouped = false;
};

class PlayerKills : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mCombos.fOk()) << mCombos.fError();
        ASSERT_TRUE(mEffects.fOk()) << mEffects.fError();
        tGameSessionStats::fSetComboTables(mCombos.fFile().fTable(0), mEffects.fFile().fTable(0));
        mHostScope.emplace(mHost);
        mPlayer = new tPlayer;
        mPlayer->fSetTeam(0);
        mVictim.mTeam = 1;
        mVictim.mType = UNIT_TYPE_INFANTRY;
        mVictim.mDestroyValue = 10;
        mContext.mKiller = mPlayer.fGetRawPtr();
    }
    void TearDown() override
    {
        mPlayer.fRelease();
        mHostScope.reset();
        tGameSessionStats::fSetComboTables(nullptr, nullptr);
    }
    Ekr::f32 fStat(const char* id) const { return mPlayer->fStats().fStat(tStringPtr(id)); }

    // Row 0 covers infantry and air (every 5th kill and the 3rd), row 1 vehicles.
    const Ekr::Testing::tLoadedTable mCombos{R"(
[table Combos]
row      | Colour:v    | Anchor:v | Window:n | Stat:s            | Types:s                      | Percent:n | Every:n | Counts:s
Infantry | 1, 0.5, 0   |          | 2        | COMBO_INFANTRY    | UNIT_TYPE_INFANTRY, AIR      | 10        | 5       | 3
Vehicles | 0, 0, 1     | 0.1, 0.2 | 3        | COMBO_VEHICLES    | VEHICLE                      | 20        | 0       | 2, 0, 4
)"};
    const Ekr::Testing::tLoadedTable mEffects{R"(
[table EffectsCombos]
row   | Count:n | Turret:s | Vehicle:s | Infantry:s | Air:s | Boss:s | Other:s
three | 3       |          |           | InfFx3     |       |        | Fx3
five  | 5       |          |           | InfFx5     |       |        | Fx5
)"};
    tKillHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tPlayerPtr mPlayer;
    tKillVictim mVictim;
    tKillContext mContext;
};

TEST_F(PlayerKills, CombosAreBuiltFromTheTable)
{
    const tGameSessionStats& stats = mPlayer->fStats();
    ASSERT_EQ(stats.fCombos().size(), 2u);
    EXPECT_EQ(stats.fComboIndexOfType(UNIT_TYPE_INFANTRY), 0);
    EXPECT_EQ(stats.fComboIndexOfType(UNIT_TYPE_AIR), 0);
    EXPECT_EQ(stats.fComboIndexOfType(UNIT_TYPE_VEHICLE), 1);
    EXPECT_EQ(stats.fComboIndexOfType(UNIT_TYPE_TURRET), -1);
    EXPECT_EQ(stats.fComboIndexOfType(15), -1);
    const tComboCounter& vehicles = stats.fCombos()[1];
    EXPECT_EQ(vehicles.mColour.z, 1.0f);
    EXPECT_EQ(vehicles.mAnchor.y, 0.2f);
    EXPECT_EQ(vehicles.mWindow, 3.0f);
    EXPECT_EQ(vehicles.mStatId, tStringPtr("COMBO_VEHICLES"));
    ASSERT_EQ(vehicles.mBonusCounts.fCount(), 2u) << "zeros are skipped";
    EXPECT_EQ(vehicles.mBonusCounts[1], 4);
}

// A money text is the money string of the amount, or its plain digits where the level asks for
// them, living 0.9 to 1.15 s.
TEST_F(PlayerKills, MoneyTextsAreMoneyStringsUnlessPlain)
{
    mHost.mPlainMoney = false;
    mPlayer->fSpawnMoneyText(1234, {0.0f, 0.0f, 0.0f});
    mHost.mPlainMoney = true;
    mPlayer->fSpawnMoneyText(1234, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(mHost.mTexts, (std::vector<std::string>{"$1,234", "1234"}));
    for (const Ekr::f32 lifetime : mHost.mLifetimes)
    {
        EXPECT_GE(lifetime, 0.9f);
        EXPECT_LT(lifetime, 1.15f);
    }
}

// Five infantry kills by one player: the 3rd and the 5th show their count and pay their value
// times it (10 + 10 + 30 + 10 + 50); the 5th counts a 5x combo.
TEST_F(PlayerKills, KillsFeedTheComboMoneyAndStatistics)
{
    for (int kill = 0; kill < 5; ++kill)
    {
        mPlayer->fOnKill(mContext, 0, mVictim, false, 1);
    }
    EXPECT_EQ(mPlayer->fMoney(), 110);
    EXPECT_EQ(mPlayer->fLastKillValue(), 50);
    EXPECT_EQ(fStat("SESSION_STATS_HIGHEST_COMBO"), 5.0f);
    EXPECT_EQ(fStat("SESSION_STATS_5X_COMBOS"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_KILLS"), 5.0f);
    EXPECT_EQ(fStat("SESSION_STATS_KILLED_INFANTRY"), 5.0f);
    EXPECT_EQ(mHost.mEffects, (std::vector<std::string>{"InfFx3", "InfFx5"}));
    EXPECT_EQ(mHost.mTexts, (std::vector<std::string>{"10", "10", "3x", "30", "10", "5x", "50"}));
    EXPECT_EQ(mHost.mEvents, (std::vector<Ekr::s32>{2, 2, 2, 2, 2}));
    // Every text goes by itself: the money texts live 0.9 to 1.15 s, the combo counts 2.25 s.
    ASSERT_EQ(mHost.mLifetimes.size(), 7u);
    for (const std::size_t i : {0u, 1u, 3u, 4u, 6u})
    {
        EXPECT_GE(mHost.mLifetimes[i], 0.9f) << i;
        EXPECT_LT(mHost.mLifetimes[i], 1.15f) << i;
    }
    EXPECT_FLOAT_EQ(mHost.mLifetimes[2], 2.25f);
    EXPECT_FLOAT_EQ(mHost.mLifetimes[5], 2.25f);

    // The window runs out: the combo ends once (event 25) and the meter falls back.
    mPlayer->fStats().fTickCombos(1.0f);
    EXPECT_FLOAT_EQ(mPlayer->fStats().fComboMeter(), 5.0f / 20.0f);
    EXPECT_FLOAT_EQ(mPlayer->fStats().fComboProgress(), 0.5f);
    mPlayer->fStats().fTickCombos(1.0f);
    EXPECT_EQ(mHost.mEvents.back(), 25);
    EXPECT_EQ(mPlayer->fStats().fComboMeter(), 0.0f);
}

TEST_F(PlayerKills, WhoseKillCountsAndWhatItPays)
{
    // A team-mate's death feeds no combo; a barrage kill pays but feeds none either.
    mVictim.mTeam = 0;
    mPlayer->fOnKill(mContext, 0, mVictim, true, 1);
    mVictim.mTeam = 1;
    mContext.mByBarrage = true;
    mPlayer->fOnKill(mContext, 0, mVictim, true, 2);
    EXPECT_EQ(mPlayer->fStats().fCombos()[0].mCount, 0u);
    EXPECT_EQ(fStat("SESSION_STATS_HIGHEST_COMBO"), 0.0f);
    EXPECT_EQ(mPlayer->fMoney(), 10 + 5) << "shared between two players";
    EXPECT_TRUE(mHost.mTexts.empty()) << "silent kills";

    EXPECT_EQ(fStat("SESSION_STATS_KILLS"), 2.0f) << "both were the player's";

    // Another player's kill in co-operative play: no kill statistics for this one.
    const tPlayerPtr other(new tPlayer);
    mContext = {};
    mContext.mKiller = other.fGetRawPtr();
    mPlayer->fOnKill(mContext, 0, mVictim, true, 1);
    EXPECT_EQ(fStat("SESSION_STATS_KILLS"), 2.0f);

    // A 300-kill combo counts once, when the count reaches 300 exactly.
    mContext.mKiller = mPlayer.fGetRawPtr();
    mPlayer->fStats().fCombos()[0].mCount = 298;
    mPlayer->fStats().fCombos()[0].mTimer = 1.0f;
    for (int kill = 0; kill < 3; ++kill)
    {
        mPlayer->fOnKill(mContext, 0, mVictim, true, 1);
    }
    EXPECT_EQ(fStat("SESSION_STATS_300X_COMBOS"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_HIGHEST_COMBO"), 301.0f);
}

// Kills by the running barrage count for it and in its own kill statistic; the bomber's
// ("BARRAGE_B52") make a bombing run, which ends with its two kills once its timer (4 s) runs
// out. Another barrage's kills make no run.
TEST_F(PlayerKills, BarrageKillsAreCreditedAndTheBombersMakeABombingRun)
{
    mContext.mByBarrage = true;
    mVictim.mPosition = Ekr::Math::tVec3f(3.0f, 0.0f, 1.0f);
    for (const bool bomber : {false, true})
    {
        const std::string name = bomber ? "BARRAGE_B52" : "BARRAGE_AC130";
        SCOPED_TRACE(name);
        mPlayer = new tPlayer;
        mPlayer->fSetTeam(0);
        mContext.mKiller = mPlayer.fGetRawPtr();
        tBarrageController& barrages = *mPlayer->fBarrageControllerPtr();
        tBarrage* const barrage = new tBarrage();
        barrage->mDuration = 100.0f;
        barrage->mDevName = tStringPtr(name);
        barrage->mKillStatToIncrement = tStringPtr(name + "_KILLS");
        barrages.fAddBarrage(tBarrageRef(barrage));
        barrages.fGiveInstantBarrage(tStringPtr(name), false);
        ASSERT_EQ(barrages.fState(), tBarrageController::cActive);

        mPlayer->fOnKill(mContext, 0, mVictim, false, 1);
        mPlayer->fTickBombingRun(3.0f);
        mPlayer->fOnKill(mContext, 0, mVictim, false, 1);
        mPlayer->fTickBombingRun(3.0f);
        EXPECT_EQ(mPlayer->fBombingRuns().fCount(), 0u) << "the second kill restarted the timer";
        mPlayer->fTickBombingRun(1.5f);
        EXPECT_EQ(fStat((name + "_KILLS").c_str()), 2.0f);
        EXPECT_EQ(fStat("SESSION_STATS_KILLS_WITH_BARRAGES"), 2.0f);
        if (bomber)
        {
            ASSERT_EQ(mPlayer->fBombingRuns().fCount(), 1u);
            EXPECT_EQ(mPlayer->fBombingRuns()[0], 2);
        }
        else
        {
            EXPECT_EQ(mPlayer->fBombingRuns().fCount(), 0u);
        }
    }
}

TEST_F(PlayerKills, RewardsNeedTheCurrentUnit)
{
    int unit = 0;
    mVictim.mKillReward = 6;
    mPlayer->fOnKill(mContext, 0, mVictim, true, 1);
    EXPECT_EQ(mHost.mLevelTime, 0.0f) << "not killed by the player's current unit";
    EXPECT_EQ(mVictim.mKillReward, 6);
    mContext.mKillerUnit = &unit;
    mPlayer->fSetCurrentUnitLogic(reinterpret_cast<Ekr::tLogic*>(&unit));
    mPlayer->fOnKill(mContext, 0, mVictim, true, 1);
    EXPECT_EQ(mHost.mLevelTime, 5.0f);
    EXPECT_EQ(mVictim.mKillReward, -1) << "taken";
    mPlayer->fOnKill(mContext, 0, mVictim, true, 1);
    EXPECT_EQ(mHost.mLevelTime, 5.0f);
    mPlayer->fSetCurrentUnitLogic(nullptr);
}

// With kills per meter level 0 the meter stays 0 and neither overcharge nor barrage opens.
TEST_F(PlayerKills, TheMeterOpensOverchargeAndBarrage)
{
    tGameSessionStats& stats = mPlayer->fStats();
    for (int kill = 0; kill < 25; ++kill)
    {
        mPlayer->fOnKill(mContext, 0, mVictim, true, 1);
    }
    stats.fTickCombos(0.0f);
    EXPECT_EQ(stats.fComboMeter(), 1.25f);
    EXPECT_TRUE(stats.fCanOvercharge(UNIT_TYPE_TURRET));
    EXPECT_FALSE(stats.fCanOvercharge(UNIT_TYPE_VEHICLE));
    EXPECT_FALSE(stats.fCanComboBarrage(UNIT_TYPE_TURRET)) << "combo barrages are off by default";

    stats.fSetKillsPerMeterLevel(0.0f);
    stats.fTickCombos(0.0f);
    EXPECT_EQ(stats.fComboMeter(), 0.0f);
    EXPECT_FALSE(stats.fCanOvercharge(UNIT_TYPE_TURRET));

    stats.fSetKillsPerMeterLevel(20.0f);
    mPlayer->fGiveBarrage(true);
    EXPECT_EQ(stats.fCombos()[0].mCount, 40u);
    EXPECT_EQ(stats.fComboMeter(), 2.0f);
    mPlayer->fCancelOverCharge();
    EXPECT_EQ(stats.fCombos()[0].mCount, 1u);
    EXPECT_EQ(stats.fComboMeter(), 0.0f);
}

// Wave bonuses of 100 then 50 chain to 2: texts "100" and "50 x2", WAVE_BONUS 2, WAVE_CHAIN 2,
// the score display 100 + 2 x 50 = 200; a wave that got away starts the chain again, and the
// statistic keeps its best.
TEST_F(PlayerKills, WaveBonusesChainUntilAWaveGetsAway)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> unit(new Ekr::tEntity);
    mPlayer->fOnWaveBonus(*unit, 100.0f);
    mPlayer->fOnWaveBonus(*unit, 50.0f);
    EXPECT_EQ(mHost.mTexts, (std::vector<std::string>{"100", "50 x2"}));
    EXPECT_EQ(fStat("SESSION_STATS_WAVE_BONUS"), 2.0f);
    EXPECT_EQ(fStat("SESSION_STATS_WAVE_CHAIN"), 2.0f);
    EXPECT_EQ(mHost.mScoreDisplay, 200);
    ASSERT_EQ(mPlayer->fWaveBonuses().fCount(), 2u);
    EXPECT_EQ(mPlayer->fWaveBonuses()[1].mChain, 2u);
    mPlayer->fResetWaveChain();
    mPlayer->fOnWaveBonus(*unit, 10.0f);
    EXPECT_EQ(mPlayer->fWaveChain(), 1u);
    EXPECT_EQ(fStat("SESSION_STATS_WAVE_CHAIN"), 2.0f);
    EXPECT_EQ(mHost.mTexts.back(), "10");
    mPlayer->fResetForLevel();
    EXPECT_EQ(mPlayer->fWaveBonuses().fCount(), 0u);
    EXPECT_EQ(mPlayer->fWaveChain(), 0u);
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The combo fixture: Infantry (window 2.5, 10 percent, every 5th) and Vehicles (window 4, 20
// percent, counts 3 and 8) for vehicles and air units.
TEST(ComboCounter, CountersAreBuiltFromTheComboTable)
{
    std::ifstream in(std::string(GAV_UIDATA_FIXTURE_SOURCE_DIR) + "/DataTables/Combos.tab");
    ASSERT_TRUE(in);
    const Ekr::Testing::tLoadedTable file(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(file.fOk()) << file.fError();
    tGameSessionStats::fSetComboTables(file.fFile().fTable(0), nullptr);
    tGameSessionStats stats(nullptr);
    stats.fBuildCombos();
    ASSERT_EQ(stats.fCombos().size(), 2u);
    const tComboCounter& infantry = stats.fCombos()[0];
    EXPECT_EQ(infantry.mWindow, 2.5f);
    EXPECT_EQ(infantry.mEvery, 5);
    EXPECT_EQ(infantry.mStatId.fView(), "SESSION_STATS_INFANTRY_COMBO");
    EXPECT_EQ(infantry.mAnchor.y, 0.2f);
    tComboCounter vehicles = stats.fCombos()[1];
    EXPECT_EQ(vehicles.mBonusCounts.fCount(), 2u);
    EXPECT_EQ(stats.fComboIndexOfType(UNIT_TYPE_INFANTRY), 0);
    EXPECT_EQ(stats.fComboIndexOfType(UNIT_TYPE_AIR), 1);
    EXPECT_EQ(stats.fComboIndexOfType(UNIT_TYPE_BOSS), -1);
    vehicles.fAddToCombo(3, {0.0f, 0.0f});
    EXPECT_FLOAT_EQ(vehicles.fComboBonus().mBonus, 3 * 20.0f / 100.0f);
    vehicles.fAddToCombo(2, {0.0f, 0.0f});
    EXPECT_FALSE(vehicles.fComboBonus().mEarned) << "5 is no multiple of a threshold of 0";
    tGameSessionStats::fSetComboTables(nullptr, nullptr);
}
} // namespace
} // namespace Gav
