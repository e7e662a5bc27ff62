#include "game/player/PlayerScript.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// A fresh VM with "Player" bound; reset again afterwards.
class PlayerScriptVm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mVm.fReset();
        PlayerScript::tPlayerClass player(mVm.fVm());
        PlayerScript::fAddMembers(player);
        mVm.fRootTable().fBind("Player", player);
    }
    void TearDown() override { mVm.fReset(); }

    Ekr::tLogCapture mLog;
    Ekr::tScriptVm& mVm = Ekr::tScriptVm::fInstance();
};

// Scripts reach a player's money, tickets, statistics and teams through "Player".
TEST_F(PlayerScriptVm, MoneyStatisticsAndTeamsFromScript)
{
    Ekr::tScriptVm& vm = mVm;
    {
        tGameSessionStats::fExportScriptInterface(vm);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    p.AddInGameMoney(30);
    if (p.AttemptPurchase(50, false)) return -1;
    if (!p.AttemptPurchase(10, false)) return -2;
    p.Stats().IncStat("SESSION_STATS_KILLS", 2.5);
    p.ShowMoney(false);
    p.AllowDPadSwitch();
    p.LockInCurrentUnit();
    p.GiveBarrage(true);
    p.CancelOverCharge();
    p.GiveOverCharge();
    p.LastKillValue = p.LastKillValue + 12;
    return p.Money() * 1000 + p.Stats().Stat("SESSION_STATS_MONEY_SPENT") * 10 + p.EnemyTeam(0)
        + p.Stats().Stat("SESSION_STATS_KILLS") * 100;
}
)",
                                      "player.nut"));
        const tPlayerPtr subject(new tPlayer);
        Ekr::f32 result = 0.0f;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        // Money 20, 10 spent, enemy of team 0 is 1, 2.5 kills.
        EXPECT_EQ(result, 20000.0f + 100.0f + 1.0f + 250.0f);
        EXPECT_EQ(subject->fMoney(), 20);
        EXPECT_EQ(subject->fLastKillValue(), 12);
        EXPECT_TRUE(subject->fIsLockedIn());
        EXPECT_FALSE(subject->fDPadSwitchAllowed()) << "locking in takes the d-pad switch away";
        ASSERT_TRUE(vm.fCompileAndRun("function Unlock(p) { p.UnlockFromUnit(false); }", "unlock.nut"));
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Unlock").fCall(subject.fGetRawPtr()));
        EXPECT_FALSE(subject->fIsLockedIn());
    }
    vm.fReset();
}

// The player's small script members: its HUD layer and flags, the action meter's points and the
// action menu's lock, and the constant answers.
TEST_F(PlayerScriptVm, FlagsTheActionMeterAndConstantAnswers)
{
    Ekr::tScriptVm& vm = mVm;
    {
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    p.SetActionMeterPoints(12.5);
    p.SetActionMenuIsLockedOpen(1);
    local answer = p.HudLayerName() == "" ? 1 : 0;
    answer += p.QuickSwitchDisabled() ? 0 : 10;
    answer += p.IsNotAllowedToSaveStats() ? 0 : 100;
    answer += p.UnitLocked(null) ? 0 : 1000;
    answer += p.DebugEnableMinimap() ? 0 : 10000;
    return answer + p.CurrentLevelHighScore() * 100000;
}
)",
                                      "small.nut"));
        const tPlayerPtr subject(new tPlayer);
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 10011111);
        EXPECT_EQ(subject->fControlData().mActionMeter.mPoints, 12.5f);
        EXPECT_EQ(subject->fControlData().mActionMenu.mLockedOpen, 1u);
    }
    vm.fReset();
}
// The level scripts' bonuses reach the player: a shattered star and a locational statistic.
TEST_F(PlayerScriptVm, StarsAndLocationalStatisticsFromScript)
{
    Ekr::tScriptVm& vm = mVm;
    {
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    p.IncrementStarShatter(3.5, null);
    p.IncrementStarShatter(1.0, null);
    p.IncrementLocationalStat("SESSION_STATS_TURRETS_BUILT", 2.0, null);
}
)",
                                      "bonus.nut"));
        const tPlayerPtr subject(new tPlayer);
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fCall(subject.fGetRawPtr()));
        EXPECT_FLOAT_EQ(subject->fStarShatterTotal(), 4.5f);
        EXPECT_FLOAT_EQ(subject->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_STARS_SHATTERED")), 2.0f);
        EXPECT_FLOAT_EQ(subject->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_TURRETS_BUILT")), 2.0f);
    }
    vm.fReset();
}
} // namespace
} // namespace Gav
