// The action meter and the hero's action bar that spends it.

#include "game/player/tActionMeter.hpp"

#include "LoadedTable.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/level/tWaveDesc.hpp"
#include "game/level/tWaveList.hpp"
#include "game/level/net/tNetActionRecord.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

class tActionHost final : public tPlayerHost
{
public:
    tGameMode fGameMode() const override { return mMode; }
    const Ekr::lip::tDataTableFile* fHeroDataFile(const tPlayer&) const override { return mHeroFile; }
    void fFireTutorialEvent(const tTutorialEvent& event) const override
    {
        mTutorial.push_back(event.mEventId);
    }
    Ekr::tFilePathPtr fUnitScenePath(const tStringPtr& unit, const tStringPtr&) const override
    {
        return Ekr::tFilePathPtr(std::string(unit.fView()) + ".ekrml");
    }
    // Each box, and each unit a box's script spawns for the player, a child of the level's root.
    Ekr::tEntity* fDeliverUnit(tPlayer&, const Ekr::tFilePathPtr& box, const Ekr::tFilePathPtr& unit,
                               Ekr::Math::tMat3f& at, const tStringPtr&) const override
    {
        mDeliveries.push_back(std::string(box.fView()) + ">" + std::string(unit.fView()) + " at " +
                              std::to_string(static_cast<int>(at.fTranslation().x)));
        return fLevelChild(mBoxes);
    }
    Ekr::tEntity* fSpawnLevelChild(const Ekr::tFilePathPtr&) const override { return fLevelChild(mUnits); }
    // Each held here too, so that the test reads one the level let go.
    Ekr::tEntity* fLevelChild(std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>>& made) const
    {
        Ekr::tEntity* const child = new Ekr::tEntity();
        made.emplace_back(child);
        mLevelRoot->fAttachChild(child);
        return child;
    }
    // Boss spawn points of team 0 at x = 40 for the units named in the set.
    bool fBossSpawnPoint(const tStringPtr& unit, Ekr::s32 team, Ekr::Math::tMat3f& at) const override
    {
        if (team != 0 ||
            std::find(mBossPoints.begin(), mBossPoints.end(), std::string(unit.fView())) == mBossPoints.end())
        {
            return false;
        }
        at.fSetTranslation(Ekr::Math::tVec3f(40.0f, 0.0f, 0.0f));
        return true;
    }
    // One wave list per sheet row, its one wave led by the row's unit and type.
    const Ekr::lip::tDataTable* fHeroWaveSheet(const tPlayer&) const override { return mWaveSheet; }
    tWaveListPtr fMakeWaveList(tPlayer&, Ekr::s32 row) const override
    {
        tWaveListPtr list(new tWaveList(0));
        tWaveDesc wave;
        wave.mUnits.resize(1);
        wave.mUnits[0].mUnitId = mWaveSheet->fReadString(row, 0);
        wave.mUnits[0].mUnitType = mWaveSheet->fReadInt(row, 1);
        list->fAddWave(wave);
        return list;
    }
    // Units named in the set arrive with the sound "Arrive_<unit>".
    tStringPtr fUnitArrivalSound(const tStringPtr& unit, const tStringPtr&) const override
    {
        const std::string name(unit.fView());
        return std::find(mSounding.begin(), mSounding.end(), name) != mSounding.end()
                   ? tStringPtr("Arrive_" + name)
                   : tStringPtr();
    }
    void fPostGlobalSound(const tStringPtr& event) const override { mSounds.emplace_back(event.fView()); }
    tGameMode mMode;
    std::vector<std::string> mBossPoints;
    std::vector<std::string> mSounding;
    mutable std::vector<std::string> mSounds;
    const Ekr::lip::tDataTable* mWaveSheet = nullptr;
    const Ekr::lip::tDataTableFile* mHeroFile = nullptr;
    mutable std::vector<Ekr::s32> mTutorial;
    mutable std::vector<std::string> mDeliveries;
    const Ekr::tRefCounterPtr<Ekr::tEntity> mLevelRoot{new Ekr::tEntity()};
    mutable std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mBoxes;
    mutable std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mUnits;
};

// The multiplier switch and the cheat are off unless a test turns them on.
TEST(ActionMeter, EarningStopsAtTheMaximumAndSpendingAtZero)
{
    tActionMeter meter;
    meter.fInit(nullptr, 100, 95, 1);
    meter.fAddPoints(20);
    EXPECT_EQ(meter.fPoints(), 100u);
    EXPECT_FLOAT_EQ(meter.fFill(), 1.0f);
    meter.fSpend(30);
    EXPECT_EQ(meter.fPoints(), 70u);
    meter.fSpend(71);
    EXPECT_EQ(meter.fPoints(), 0u);
    meter.fSetPoints(40);
    EXPECT_EQ(meter.fPoints(), 40u);
    EXPECT_FLOAT_EQ(meter.fFill(), 0.4f);

    tActionMeter empty;
    empty.fAddPoints(5);
    EXPECT_EQ(empty.fPoints(), 0u) << "no room without a maximum";
    EXPECT_EQ(empty.fFill(), 0.0f);
}

// Two infantry kills and a tank: two types, multiplier 2; each special character adds one. With
// the switch on the multiplier applies to what is earned; a reset puts it back to 1.
TEST(ActionMeter, KillsOfNewTypesAndSpecialCharactersRaiseTheMultiplier)
{
    tActionMeter meter;
    meter.fInit(nullptr, 1000, 0, 1);
    meter.fMarkKill(UNIT_TYPE_INFANTRY);
    meter.fMarkKill(UNIT_TYPE_INFANTRY);
    meter.fMarkKill(UNIT_TYPE_VEHICLE);
    EXPECT_EQ(meter.fMultiplier(), 2u);
    meter.fMarkSpecialKill();
    EXPECT_EQ(meter.fMultiplier(), 3u);
    meter.fMarkKill(15);
    EXPECT_EQ(meter.fMultiplier(), 3u) << "no unit type";
    meter.fAddPoints(10);
    EXPECT_EQ(meter.fPoints(), 10u) << "the switch is off";
    {
        const Ekr::tScopedDevVar multiply("Gameplay_ActionMenu_UseMultiplier", "1");
        meter.fAddPoints(10);
        EXPECT_EQ(meter.fPoints(), 40u);
    }
    meter.fReset();
    EXPECT_EQ(meter.fMultiplier(), 1u);
    EXPECT_EQ(std::string(tActionMeter::fKillIcon(UNIT_TYPE_VEHICLE)),
              "Gui\\Textures\\Cursor\\enemyIndicatorTank_g.png");
    EXPECT_EQ(std::string(tActionMeter::fKillIcon(UNIT_TYPE_BOSS)),
              "Gui\\Textures\\Cursor\\upgrade_indicator_g.png");
}

// The multiplier is the special kills plus the kinds of unit killed, and 1 before any: one kind
// killed leaves it at 1, a special character with it makes 2.
TEST(ActionMeter, OneKindOfKillLeavesTheMultiplierAtOne)
{
    tActionMeter meter;
    meter.fInit(nullptr, 1000, 0, 1);
    EXPECT_EQ(meter.fMultiplier(), 1u);
    meter.fMarkKill(UNIT_TYPE_INFANTRY);
    meter.fMarkKill(UNIT_TYPE_INFANTRY);
    EXPECT_EQ(meter.fMultiplier(), 1u);
    meter.fMarkSpecialKill();
    EXPECT_EQ(meter.fMultiplier(), 2u);
}

// The reached level is the highest threshold the points are not below: the points equal to a
// threshold reach it, one point short does not.
TEST(ActionMeter, PointsEqualToAThresholdReachIt)
{
    tActionMeter meter;
    meter.fInit(nullptr, 100, 0, 1);
    meter.fSetThresholds(10, 20, 30);
    const struct
    {
        Ekr::u32 mPoints;
        Ekr::u32 mLevel;
    } cases[] = {{0, 0}, {9, 0}, {10, 10}, {19, 10}, {20, 20}, {29, 20}, {30, 30}, {100, 30}};
    for (const auto& c : cases)
    {
        meter.fSetPoints(c.mPoints);
        EXPECT_EQ(meter.fReachedLevel(), c.mLevel) << c.mPoints;
    }
}

// Levels 10 (hero), 20 (vehicle) and 30 (barrage): the drain stops at the last level reached
// and pulls an overshoot back to it.
TEST(ActionMeter, TheDrainStopsAtTheLastActionLevelReached)
{
    tActionMeter meter;
    meter.fInit(nullptr, 100, 0, 1);
    meter.fSetThresholds(10, 20, 30);
    meter.fAddPoints(22);
    EXPECT_EQ(meter.fReachedLevel(), 20u);
    meter.fDrain(1);
    meter.fDrain(1);
    EXPECT_EQ(meter.fPoints(), 20u);
    meter.fDrain(1);
    EXPECT_EQ(meter.fPoints(), 20u);
    meter.fSpend(5);
    EXPECT_EQ(meter.fReachedLevel(), 10u);
    meter.fDrain(10);
    EXPECT_EQ(meter.fPoints(), 5u) << "an overshoot";
    meter.fDrain(1);
    EXPECT_EQ(meter.fPoints(), 10u) << "pulled back to the level";
}

class PlayerActionBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mHeroes.fOk()) << mHeroes.fError();
        ASSERT_TRUE(mHeroData.fOk()) << mHeroData.fError();
        tHeroTable::fInstance().fSetTable(mHeroes.fFile().fFindTable(tStringPtr("Heros")));
        mHost.mHeroFile = &mHeroData.fFile();
        mHostScope.emplace(mHost);
        mPlayer = new tPlayer;
        tHeroRecord& record = mPlayer->fGetUserProfile()->fAddHeroRecord(tStringPtr("usa"));
        mPlayer->fGetUserProfile()->fSetSelectedHeroKey(tStringPtr("usa"));
        record.fConfig().fSetRow(0, tStringPtr("usa"));
    }
    void TearDown() override
    {
        mPlayer.fRelease();
        mHostScope.reset();
        tHeroTable::fInstance().fSetTable(nullptr);
    }
    Ekr::f32 fStat(const char* id) const { return mPlayer->fStats().fStat(tStringPtr(id)); }
    std::vector<std::string> fNames() const
    {
        std::vector<std::string> names;
        for (const tPlayerAction& action : mPlayer->fActions())
        {
            names.push_back(std::string(action.mName.fView()));
        }
        return names;
    }

    const Ekr::Testing::tLoadedTable mHeroes{R"(
[table Heros]
row | ActionMeterVehicleCost:n | ActionMeterVehicleCostMulti:n | ActionMeterBarrageCost:n | ActionMeterBarrageCostMulti:n | ActionMeterHeroCost:n | ActionMeterHeroCostMulti:n | VehicleDeliveryBoxPath:f | HeroDeliveryBoxPath:f | BossDeliveryBoxPath:f | UnitID:s | Country:s
usa | 4 | 5 | 7 | 6 | 6 | 3 | vbox.ekrml | hbox.ekrml | bbox.ekrml | HERO_USA | USA
)"};
    // Tables 0 to 8 are the hero's other sheets; 9 lists its vehicles (column 2 the name).
    const Ekr::Testing::tLoadedTable mHeroData{R"(
[table t0]
row | a:s
B52 | x
[table t1]
row | a:s
[table t2]
row | a:s
[table t3]
row | a:s
[table t4]
row | a:s
[table t5]
row | a:s
[table t6]
row | a:s
[table t7]
row | a:s
[table t8]
row | a:s
[table Vehicles]
row  | a:s | b:s | Vehicle:s
jeep | x   | y   | JEEP
)"};
    tActionHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tPlayerPtr mPlayer;
};

// The bar: the vehicle, the barrage and the hero, indexed in that order; the meter's maximum is
// the largest cost (7) and it starts with floor(7 x 0.5) = 3 points.
TEST_F(PlayerActionBar, TheBarListsTheHerosActionsAndFillsTheMeterToItsStart)
{
    const Ekr::tScopedDevVar start("Gameplay_Player_StartingAction", "0.5");
    mPlayer->fBuildActionBar();
    EXPECT_EQ(fNames(), (std::vector<std::string>{tPlayer::cVehicleActionName, tPlayer::cBarrageActionName,
                                                  tPlayer::cHeroActionName}));
    ASSERT_EQ(mPlayer->fActionCount(), 3u);
    for (Ekr::u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mPlayer->fGetAction(i).mIndex, i);
    }
    EXPECT_EQ(mPlayer->fGetAction(0).mCost, 4u);
    EXPECT_EQ(mPlayer->fActionMeter().fMaximum(), 7u);
    EXPECT_EQ(mPlayer->fActionMeter().fPoints(), 3u);

    // Versus round-based play: the versus costs, and no hero action.
    mHost.mMode.fAdd(tGameMode::cVersus | tGameMode::cRoundBased);
    mPlayer->fBuildActionBar();
    EXPECT_EQ(fNames(), (std::vector<std::string>{tPlayer::cVehicleActionName, tPlayer::cBarrageActionName}));
    EXPECT_EQ(mPlayer->fGetAction(0).mCost, 5u);
    EXPECT_EQ(mPlayer->fActionMeter().fMaximum(), 6u);
}

// A cost equal to the points is usable, one more is locked; crossing costs announces each newly
// affordable action once; using an action spends every point, not only its cost.
TEST_F(PlayerActionBar, UsingAnActionEmptiesTheMeter)
{
    mPlayer->fBuildActionBar();
    tActionMeter& meter = mPlayer->fActionMeter();
    meter.fSetPoints(4);
    EXPECT_EQ(mHost.mTutorial, (std::vector<Ekr::s32>{12})) << "the vehicle became affordable";
    meter.fAddPoints(1);
    EXPECT_EQ(mHost.mTutorial.size(), 1u);
    meter.fAddPoints(2);
    EXPECT_EQ(mHost.mTutorial, (std::vector<Ekr::s32>{12, 12, 12})) << "the barrage and the hero";
    meter.fSpend(1);
    EXPECT_FALSE(mPlayer->fActionLocked(2)) << "cost 6 with 6 points";
    EXPECT_TRUE(mPlayer->fActionLocked(1)) << "cost 7 with 6 points";
    EXPECT_TRUE(mPlayer->fActionLocked(3)) << "past the bar";

    mHost.mTutorial.clear();
    mPlayer->fGetAction(1).fUse();
    EXPECT_EQ(meter.fPoints(), 6u) << "too dear: nothing happens";
    EXPECT_EQ(fStat("SESSION_STATS_ACTIONBAR_CALLED_IN"), 0.0f);

    const tPlayerActionNodePtr node(new tPlayerActionNode(0, true));
    mPlayer->fSetActionNode(node);
    mPlayer->fGetAction(0).fUse();
    EXPECT_EQ(meter.fPoints(), 0u);
    EXPECT_EQ(fStat("SESSION_STATS_ACTIONBAR_CALLED_IN"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_VEHICLES_PURCHASED"), 1.0f);
    EXPECT_EQ(mHost.mDeliveries, (std::vector<std::string>{"vbox.ekrml>jeep.ekrml at 0"}));
    EXPECT_EQ(mHost.mTutorial, (std::vector<Ekr::s32>{tPlayer::cActionUsedTutorialEvent}));

    meter.fSetPoints(7);
    mPlayer->fGetAction(2).fUse();
    EXPECT_EQ(meter.fPoints(), 0u);
    EXPECT_EQ(fStat("SESSION_STATS_HEROS_CALLED_IN"), 1.0f);
    ASSERT_FALSE(mHost.mDeliveries.empty());
    EXPECT_EQ(mHost.mDeliveries.back(), "hbox.ekrml>hero_usa.ekrml at 0");

    meter.fSetPoints(7);
    mPlayer->fGetAction(1).fUse();
    EXPECT_EQ(fStat("SESSION_STATS_BARRAGES_CALLED_IN"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_ACTIONBAR_CALLED_IN"), 3.0f);
    EXPECT_EQ(meter.fPoints(), 0u);
    // Each use went to the other machines: the vehicle (kind 3), the hero (2), the barrage (8).
    std::vector<Ekr::u32> kinds;
    for (const tPlayerActionNode::tAction& sent : node->fOutgoing())
    {
        kinds.push_back(sent.mKind);
    }
    EXPECT_EQ(kinds, (std::vector<Ekr::u32>{3, 2, 8}));
    // The hero came in a box: the other machines deliver him where it fell, not at the spawn.
    ASSERT_EQ(node->fOutgoing().size(), 3u);
    const auto* hero = dynamic_cast<const tHeroDeliveryAction*>(node->fOutgoing()[1].mRecord.fGetRawPtr());
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->mHasTransform, 1);
    mPlayer->fSetActionNode({});
}

// A delivery plays its unit's arrival sound on the global source when the unit's row names one:
// the jeep's and the hero's here, not a vehicle without one.
TEST_F(PlayerActionBar, ADeliveryPlaysItsUnitsArrivalSound)
{
    mPlayer->fBuildActionBar();
    tActionMeter& meter = mPlayer->fActionMeter();
    meter.fSetPoints(7);
    mPlayer->fGetAction(0).fUse();
    EXPECT_TRUE(mHost.mSounds.empty()) << "no sound in the jeep's row";
    mHost.mSounding = {"JEEP", "HERO_USA"};
    meter.fSetPoints(7);
    mPlayer->fGetAction(0).fUse();
    meter.fSetPoints(7);
    mPlayer->fGetAction(2).fUse();
    EXPECT_EQ(mHost.mSounds, (std::vector<std::string>{"Arrive_JEEP", "Arrive_HERO_USA"}));
    EXPECT_EQ(mHost.mDeliveries.size(), 3u);
}

// The boss: the first wave list led by a boss (type 5) for which the level has a spawn point of
// the player's team brings its boss there; a list led by a tank or a boss without a point is
// passed over. Without such a list nothing is spent.
TEST_F(PlayerActionBar, TheBossComesFromTheFirstBossListWithASpawnPoint)
{
    const Ekr::Testing::tLoadedTable waves{R"(
[table Waves]
row   | Unit:s | Type:n
tanks | TANK   | 3
far   | BOSS_A | 5
near  | BOSS_B | 5
last  | BOSS_C | 5
)"};
    ASSERT_TRUE(waves.fOk()) << waves.fError();
    mHost.mWaveSheet = waves.fFile().fTable(0);
    mHost.mBossPoints = {"TANK", "BOSS_B", "BOSS_C"};
    mPlayer->fSetTeam(0);
    mPlayer->fBuildActionBar();
    mPlayer->fBuildWaveLists();
    const tPlayerActionNodePtr node(new tPlayerActionNode(0, true));
    mPlayer->fSetActionNode(node);
    tPlayerAction boss(Ekr::tFilePathPtr(), Ekr::tFilePathPtr(), 5);
    tActionMeter& meter = mPlayer->fActionMeter();

    meter.fSetPoints(4);
    mPlayer->fUseBossAction(&boss);
    EXPECT_EQ(meter.fPoints(), 4u) << "too dear";
    meter.fSetPoints(6);
    mPlayer->fUseBossAction(&boss);
    EXPECT_EQ(mHost.mDeliveries, (std::vector<std::string>{"bbox.ekrml>boss_b.ekrml at 40"}));
    EXPECT_EQ(meter.fPoints(), 0u);
    EXPECT_EQ(fStat("SESSION_STATS_ACTIONBAR_CALLED_IN"), 1.0f);
    ASSERT_EQ(node->fOutgoing().size(), 1u);
    EXPECT_EQ(node->fOutgoing()[0].mKind, tPlayerActionNode::cBossDeliveryKind);

    mHost.mBossPoints = {"TANK"};
    meter.fSetPoints(6);
    mPlayer->fUseBossAction(&boss);
    EXPECT_EQ(meter.fPoints(), 6u) << "no boss list has a point";
    EXPECT_EQ(mHost.mDeliveries.size(), 1u);
    mPlayer->fSetActionNode({});
    mHost.mWaveSheet = nullptr;
}

// The match's host keeps another machine's seat's bar and meter and checks each use that machine
// tells of (vehicle 4, barrage 7, hero 6 here): a use the meter pays empties it at once; one it
// does not pay waits 3 s of the level's time for the points (then goes through) and is refused
// after them, changing nothing and answered with its kind, as is one that is not on his bar or
// names another barrage than his hero's (B52, the first row of his perk list; a machine whose
// seat has no barrage set up names none). Beyond 16 waiting uses, one is refused as it arrives.
// The player's own machine gives back the points of a use the host refused, once. Each use made
// or refused counts as settled for the host's answers; his machine counts each use it sent.
TEST_F(PlayerActionBar, TheHostChecksEachUseTheSeatsMachineTellsOfAgainstItsMeter)
{
    const Ekr::tRefCounterPtr<tLevelLogic> level(new tLevelLogic());
    level->fSetLevelTime(10.0f);
    mPlayer->fBuildActionBar();
    tActionMeter& meter = mPlayer->fActionMeter();
    const tPlayerActionNodePtr copy(new tPlayerActionNode(0, false));
    mPlayer->fSetActionNode(copy);
    std::vector<Ekr::u32> answered;
    mPlayer->fCheckActionUses([&](tPlayer&, Ekr::u32 kind) { answered.push_back(kind); });
    tPlayerActionNode::tPlayerLink& link = *copy->fPlayerLink();
    const Ekr::Math::tMat3f at = Ekr::Math::tMat3f::cIdentity;
    const auto settleAt = [&](Ekr::f32 time)
    {
        level->fSetLevelTime(time);
        link.fSettleActions();
    };

    mPlayer->fProfile().fCurrentHeroConfig()->fSetPerk(0, 0);
    for (const char* named : {"", "B52"})
    {
        meter.fSetPoints(7);
        link.fGiveInstantBarrage(tStringPtr(named));
        settleAt(10.0f);
        EXPECT_EQ(meter.fPoints(), 0u) << "paid: emptied";
        EXPECT_TRUE(answered.empty()) << named;
    }
    EXPECT_EQ(mPlayer->fActionUsesSettled(), 2u);

    // Unpaid, then paid before its wait ends: it goes through.
    link.fDeliverVehicle(at, 0);
    settleAt(12.9f);
    EXPECT_TRUE(answered.empty()) << "still waiting";
    EXPECT_EQ(mPlayer->fActionUsesSettled(), 2u) << "a waiting use is not settled";
    meter.fSetPoints(4);
    settleAt(12.95f);
    EXPECT_EQ(meter.fPoints(), 0u);
    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(mPlayer->fActionUsesSettled(), 3u);

    struct tCase
    {
        const char* mName;
        Ekr::u32 mKind;
        const char* mBarrage;
        Ekr::u32 mVehicle;
        Ekr::u32 mPoints;
    };
    const tCase refused[] = {
        {"a barrage unpaid", 8, "", 0, 6},
        {"a hero unpaid", 2, "", 0, 5},
        {"another barrage", 8, "NUKE", 0, 7},
        {"a vehicle not on his bar", 3, "", 1, 7},
    };
    for (const tCase& use : refused)
    {
        SCOPED_TRACE(use.mName);
        answered.clear();
        level->fSetLevelTime(20.0f);
        meter.fSetPoints(use.mPoints);
        if (use.mKind == 8)
        {
            link.fGiveInstantBarrage(tStringPtr(use.mBarrage));
        }
        else if (use.mKind == 3)
        {
            link.fDeliverVehicle(at, use.mVehicle);
        }
        else
        {
            link.fDeliverHero(at);
        }
        settleAt(22.99f);
        EXPECT_TRUE(answered.empty()) << "waits 3 s";
        settleAt(23.0f);
        EXPECT_EQ(answered, (std::vector<Ekr::u32>{use.mKind}));
        EXPECT_EQ(meter.fPoints(), use.mPoints) << "nothing changes";
    }
    EXPECT_EQ(mPlayer->fActionUsesSettled(), 7u);

    answered.clear();
    meter.fSetPoints(0);
    for (int i = 0; i < 17; ++i)
    {
        link.fGiveInstantBarrage(tStringPtr(""));
    }
    EXPECT_EQ(answered, (std::vector<Ekr::u32>{8})) << "the 17th at once";
    settleAt(30.0f);
    EXPECT_EQ(answered.size(), 2u) << "then one a frame";
    EXPECT_EQ(mPlayer->fActionUsesSettled(), 9u);
    mPlayer->fSetActionNode({});

    // His own machine: the barrage's 7 points come back once.
    const tPlayerActionNodePtr own(new tPlayerActionNode(0, true));
    mPlayer->fSetActionNode(own);
    EXPECT_FALSE(mPlayer->fTakeBackActionUse(8)) << "none made";
    meter.fSetPoints(7);
    mPlayer->fGetAction(1).fUse();
    ASSERT_EQ(meter.fPoints(), 0u);
    EXPECT_EQ(own->fBuildActions().fUsesSentCount(), 1u);
    EXPECT_FALSE(mPlayer->fTakeBackActionUse(3)) << "no vehicle was called";
    EXPECT_TRUE(mPlayer->fTakeBackActionUse(8));
    EXPECT_EQ(meter.fPoints(), 7u);
    EXPECT_FALSE(mPlayer->fTakeBackActionUse(8)) << "once";
    EXPECT_EQ(meter.fPoints(), 7u);
    mPlayer->fSetActionNode({});
}

// The host refused a delivery this machine made: its points come back, its box goes from the
// level with the unit in it, or, once the box let the unit out to the player (its script's
// "SpawnSelectableUnit" of the scene it carries), the unit goes. A unit of another scene that
// came meanwhile stays, and so does what a delivery the host let through brought.
TEST_F(PlayerActionBar, ARefusedDeliveryTakesItsBoxAndTheUnitItBroughtAway)
{
    mPlayer->fBuildActionBar();
    tActionMeter& meter = mPlayer->fActionMeter();
    const tPlayerActionNodePtr own(new tPlayerActionNode(0, true));
    mPlayer->fSetActionNode(own);
    const Ekr::tFilePathPtr jeep("jeep.ekrml");
    const Ekr::tEntity& root = *mHost.mLevelRoot;
    const auto inLevel = [&](const Ekr::tEntity* child) { return child->fParent() == &root; };
    const auto callVehicle = [&]
    {
        meter.fSetPoints(7);
        mPlayer->fGetAction(0).fUse();
        EXPECT_EQ(meter.fPoints(), 0u);
        return mHost.mBoxes.back().fGetRawPtr();
    };

    // Refused while its box is on its way.
    Ekr::tEntity* const falling = callVehicle();
    ASSERT_TRUE(inLevel(falling));
    EXPECT_TRUE(mPlayer->fTakeBackActionUse(3));
    EXPECT_EQ(meter.fPoints(), 7u);
    EXPECT_FALSE(inLevel(falling));

    // Refused once the box let its jeep out; a unit of another scene came between, the player's
    // hero.
    Ekr::tEntity* const landed = callVehicle();
    Ekr::tEntity* const other = mPlayer->fSpawnSelectableUnit(Ekr::tFilePathPtr("truck.ekrml"));
    Ekr::tEntity* const delivered = mPlayer->fSpawnSelectableUnit(jeep);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(delivered, nullptr);
    mPlayer->fSetHeroUnit(other);
    EXPECT_TRUE(mPlayer->fTakeBackActionUse(3));
    EXPECT_EQ(meter.fPoints(), 7u);
    EXPECT_FALSE(inLevel(delivered));
    EXPECT_FALSE(inLevel(landed));
    EXPECT_TRUE(inLevel(other));
    EXPECT_EQ(mPlayer->fHeroUnit(), other) << "a hero the delivery did not bring stays his";

    // The unit it brought is the player's hero now: it is his no longer once it goes.
    callVehicle();
    Ekr::tEntity* const ridden = mPlayer->fSpawnSelectableUnit(jeep);
    ASSERT_NE(ridden, nullptr);
    mPlayer->fSetHeroUnit(ridden);
    EXPECT_TRUE(mPlayer->fTakeBackActionUse(3));
    EXPECT_FALSE(inLevel(ridden));
    EXPECT_EQ(mPlayer->fHeroUnit(), nullptr);

    // Two jeeps called in, then one let out: the first box's, which landed first. The host
    // refuses the newer call, whose box is still falling; the jeep out is not that call's.
    Ekr::tEntity* const first = callVehicle();
    Ekr::tEntity* const second = callVehicle();
    Ekr::tEntity* const firstJeep = mPlayer->fSpawnSelectableUnit(jeep);
    EXPECT_TRUE(mPlayer->fTakeBackActionUse(3));
    EXPECT_TRUE(inLevel(first));
    EXPECT_TRUE(inLevel(firstJeep));
    EXPECT_FALSE(inLevel(second));
    mPlayer->fSetActionNode({});
}
} // namespace
} // namespace Gav
