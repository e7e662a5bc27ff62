// The statistics a kill and a goal reach add to a player's session statistics.

#include "game/player/tPlayerStatsRecorder.hpp"

#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

class tRecorderHost final : public tPlayerHost
{
public:
    bool fIsVersus() const override { return mVersus; }
    bool fStatsSwitch(Ekr::u32 index) const override { return mSwitches[index & 1u]; }
    bool fInGoalBoxOfTeam(Ekr::s32 team, const Ekr::Math::tVec3f& position) const override
    {
        return team == 0 && position.x < 1.0f;
    }
    Ekr::u32 fSessionTeamMates(Ekr::s32) const override { return mTeamMates; }
    tPlayer* fFirstOtherPlayer(const tPlayer*) const override { return mOther; }
    tUnitFacts fUnitFacts(const Ekr::tLogic&) const override
    {
        tUnitFacts facts;
        facts.mType = mCurrentType;
        return facts;
    }
    bool mVersus = false;
    bool mSwitches[2] = {false, false};
    Ekr::u32 mTeamMates = 0;
    tPlayer* mOther = nullptr;
    Ekr::s32 mCurrentType = UNIT_TYPE_TURRET;
};

class PlayerStatsRecorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHostScope.emplace(mHost);
        mPlayer = new tPlayer;
        mPlayer->fSetTeam(0);
        mVictim.mTeam = 1;
        mVictim.mType = UNIT_TYPE_INFANTRY;
        mVictim.mKind = tKillVictim::cKindCharacter;
        mVictim.mPosition = {5.0f, 0.0f, 0.0f};
        mVictim.mOverkillThreshold = 100.0f;
    }
    void TearDown() override
    {
        mPlayer->fSetCurrentUnitLogic(nullptr);
        mPlayer.fRelease();
        mHostScope.reset();
    }
    Ekr::f32 fStat(const char* id) const { return mPlayer->fStats().fStat(tStringPtr(id)); }
    tKillStatFlags fKill(Ekr::f32 damage, bool byCurrentUnit = false)
    {
        return mPlayer->fStatsRecorder().fOnKill(mContext, mVictim, damage, byCurrentUnit);
    }

    tRecorderHost mHost;
    std::optional<tPlayerHost::tScoped> mHostScope;
    tPlayerPtr mPlayer;
    tKillVictim mVictim;
    tKillContext mContext;
};

// An infantry kill adds the type's statistic, and its versus twin only in versus play; a kill of
// type NONE counts as a kill and nothing else.
TEST_F(PlayerStatsRecorder, KillsCountPerTypeAndVersusKillsOnlyInVersus)
{
    fKill(0.0f);
    EXPECT_EQ(fStat("SESSION_STATS_KILLS"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_KILLED_INFANTRY"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_VERSUS_KILLED_INFANTRY"), 0.0f);
    mHost.mVersus = true;
    fKill(0.0f);
    EXPECT_EQ(fStat("SESSION_STATS_KILLED_INFANTRY"), 2.0f);
    EXPECT_EQ(fStat("SESSION_STATS_VERSUS_KILLED_INFANTRY"), 1.0f);

    mVictim.mType = UNIT_TYPE_NONE;
    mContext.mHitZone = 0;
    mVictim.mZoneMultipliers[0] = 2.0f;
    fKill(0.0f);
    EXPECT_EQ(fStat("SESSION_STATS_KILLS"), 3.0f);
    EXPECT_EQ(fStat("SESSION_STATS_WEAKPOINT_KILLED_CHARACTER"), 0.0f);
    EXPECT_EQ(tPlayerStatsRecorder::fPerTypeStat("SESSION_STATS_KILLED_", UNIT_TYPE_NONE), tStringPtr());
}

// Damage at the threshold is an overkill, just below it is not; either switch of the level
// turns overkills off, the first one paybacks too.
TEST_F(PlayerStatsRecorder, OverkillsStartAtTheThreshold)
{
    mVictim.mPayback = true;
    EXPECT_TRUE(fKill(100.0f).mOverkill);
    EXPECT_FALSE(fKill(99.99f).mOverkill);
    EXPECT_EQ(fStat("SESSION_STATS_OVER_KILL"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_PAYBACK"), 2.0f);
    mHost.mSwitches[1] = true;
    EXPECT_FALSE(fKill(500.0f).mOverkill);
    EXPECT_TRUE(fKill(500.0f).mPayback);
    mHost.mSwitches[0] = true;
    mHost.mSwitches[1] = false;
    const tKillStatFlags off = fKill(500.0f);
    EXPECT_FALSE(off.mOverkill);
    EXPECT_FALSE(off.mPayback);
    EXPECT_EQ(fStat("SESSION_STATS_OVER_KILL"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_PAYBACK"), 4.0f);
}

// A weak point is a hit zone 0 to 4 whose multiplier is above 1: characters count as
// characters, turrets and vehicles as other units.
TEST_F(PlayerStatsRecorder, WeakPointsNeedAZoneThatMultipliesDamage)
{
    struct tCase
    {
        Ekr::s32 mZone;
        Ekr::f32 mMultiplier;
        Ekr::s32 mKind;
        Ekr::f32 mCharacter;
        Ekr::f32 mOther;
    };
    const tCase cases[] = {
        {5, 3.0f, tKillVictim::cKindCharacter, 0.0f, 0.0f},
        {-1, 3.0f, tKillVictim::cKindCharacter, 0.0f, 0.0f},
        {4, 1.0f, tKillVictim::cKindCharacter, 0.0f, 0.0f},
        {4, 1.01f, tKillVictim::cKindCharacter, 1.0f, 0.0f},
        {0, 2.0f, tKillVictim::cKindVehicle, 1.0f, 1.0f},
        {1, 2.0f, 0, 1.0f, 2.0f},
    };
    Ekr::f32 perType = 0.0f;
    for (const tCase& c : cases)
    {
        mContext.mHitZone = c.mZone;
        for (Ekr::f32& multiplier : mVictim.mZoneMultipliers)
        {
            multiplier = c.mMultiplier;
        }
        mVictim.mKind = c.mKind;
        fKill(0.0f);
        perType += c.mMultiplier > 1.0f && c.mZone >= 0 && c.mZone < 5 ? 1.0f : 0.0f;
        EXPECT_EQ(fStat("SESSION_STATS_WEAKPOINT_KILLED_CHARACTER"), c.mCharacter) << c.mZone;
        EXPECT_EQ(fStat("SESSION_STATS_WEAKPOINT_KILLED_NON_CHARACTER_UNIT"), c.mOther) << c.mZone;
        EXPECT_EQ(fStat("SESSION_STATS_WEAKPOINT_KILLED_INFANTRY"), perType) << c.mZone;
    }
}

// Only the current unit's kills are assists and turret kills; close calls lie in the owner's
// goal box; special characters are marked characters.
TEST_F(PlayerStatsRecorder, AssistsAndTurretKillsNeedTheCurrentUnit)
{
    int unit = 0;
    mPlayer->fSetCurrentUnitLogic(reinterpret_cast<Ekr::tLogic*>(&unit));
    mHost.mTeamMates = 2;
    const tKillStatFlags other = fKill(0.0f, false);
    EXPECT_FALSE(other.mAssist);
    EXPECT_EQ(fStat("SESSION_STATS_ASSISTS"), 0.0f);
    EXPECT_EQ(fStat("SESSION_STATS_KILLS_WHILE_USING_TURRETS"), 0.0f);

    EXPECT_TRUE(fKill(0.0f, true).mAssist);
    EXPECT_EQ(fStat("SESSION_STATS_ASSISTS"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_KILLS_WHILE_USING_TURRETS"), 1.0f);
    mHost.mTeamMates = 1;
    mHost.mCurrentType = UNIT_TYPE_VEHICLE;
    EXPECT_FALSE(fKill(0.0f, true).mAssist) << "alone on the team";
    EXPECT_EQ(fStat("SESSION_STATS_KILLS_WHILE_USING_TURRETS"), 1.0f);

    EXPECT_FALSE(fKill(0.0f).mCloseCall);
    mVictim.mPosition.x = 0.5f;
    mVictim.mSpecialMark = 1;
    const tKillStatFlags close = fKill(0.0f);
    EXPECT_TRUE(close.mCloseCall);
    EXPECT_TRUE(close.mSpecialCharacter);
    EXPECT_EQ(fStat("SESSION_STATS_CLOSE_CALL"), 1.0f);
    mVictim.mKind = tKillVictim::cKindVehicle;
    EXPECT_FALSE(fKill(0.0f).mSpecialCharacter) << "only characters are special";
}

// In versus play a unit reaching the goal charges one ticket lost to the owner and one dealt
// to the opponent; a driven vehicle counts for its driver.
TEST_F(PlayerStatsRecorder, GoalReachesChargeTicketsInVersus)
{
    const tPlayerPtr opponent(new tPlayer);
    mHost.mOther = opponent.fGetRawPtr();
    tPlayerStatsRecorder::tGoalReach unit;
    unit.mType = UNIT_TYPE_VEHICLE;
    unit.mKind = tKillVictim::cKindVehicle;
    unit.mController = opponent.fGetRawPtr();
    mPlayer->fStatsRecorder().fOnReachedGoal(unit);
    EXPECT_EQ(fStat("SESSION_STATS_ENEMIES_REACHED_GOAL"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_REACHED_TOY_BOX_VEHICLE"), 1.0f);
    EXPECT_EQ(fStat("SESSION_STATS_TICKETS_LOST_IN_HEAD_2_HEAD"), 0.0f);
    const tGameSessionStats& theirs = opponent->fStats();
    EXPECT_EQ(theirs.fStat(tStringPtr("SESSION_STATS_VEHICLES_DRIVEN_INTO_GOAL")), 1.0f);

    mHost.mVersus = true;
    unit.mController = nullptr;
    mPlayer->fStatsRecorder().fOnReachedGoal(unit);
    EXPECT_EQ(fStat("SESSION_STATS_TICKETS_LOST_IN_HEAD_2_HEAD"), 1.0f);
    EXPECT_EQ(theirs.fStat(tStringPtr("SESSION_STATS_TICKETS_DEALT_IN_HEAD_2_HEAD")), 1.0f);
    EXPECT_EQ(theirs.fStat(tStringPtr("SESSION_STATS_TICKETS_LOST_IN_HEAD_2_HEAD")), 0.0f);
    EXPECT_EQ(theirs.fStat(tStringPtr("SESSION_STATS_VEHICLES_DRIVEN_INTO_GOAL")), 1.0f);
}
} // namespace
} // namespace Gav
