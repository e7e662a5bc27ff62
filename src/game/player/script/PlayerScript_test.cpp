#include "game/player/script/PlayerScript.hpp"
#include "game/player/script/PlayerProfileScript.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/script/MathScriptApi.hpp"

#include "engine/user/tUser.hpp"

#include "game/uidata/tScopedMessageTable_test.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
// A loaded level of play, answering the players' questions while it lives.
struct tLoadedLevel final : tPlayerHost
{
    tLoadedLevel() = default;
    tScoped mInstalled{*this};
    bool fLevelLoaded() const override { return true; }
    bool fIsFrontEnd() const override { return false; }

    // A local player spawned into it and ready.
    tPlayerPtr fLocalPlayer() const
    {
        Ekr::tUserInfo info;
        info.mIsLocal = 1;
        const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
        player->fOnLevelSpawned();
        player->fOnLevelReady();
        return player;
    }
};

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

// An earned item added twice is listed once, both adds giving the same record back; a group's
// radial info without a hero sheet says row -1 and locked.
TEST_F(PlayerScriptVm, EarnedItemsAndARadialInfoFromScript)
{
    Ekr::tScriptVm& vm = mVm;
    {
        PlayerScript::fExportEarnedItemData(vm);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    local item = EarnedItemData();
    item.Type = 3;
    item.Value = 7;
    local first = p.AddEarnedItem(item);
    local second = p.AddEarnedItem(item);
    local other = EarnedItemData();
    other.Type = 4;
    p.AddEarnedItem(other);
    local items = p.EarnedItems();
    local info = p.BuildSiteRadialInfo(5);
    if (info.isLocked != true || info.groupIndex != 5) return -1;
    return items.len() * 1000 + items["0"].Value * 100 + items["1"].Type * 10 + (first.Value == second.Value ? 1 : 0)
        + info.tableIndex;
}
)",
                                      "earned.nut"));
        const tPlayerPtr subject(new tPlayer);
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        // Two records; the first's value 7, the second's type 4; equal returns; row -1.
        EXPECT_EQ(result, 2000 + 700 + 40 + 1 - 1);
        EXPECT_EQ(subject->fEarnedItems().size(), 2u);
    }
    vm.fReset();
}

// Scripts read copies of the bar's records through "GetAction" (null past the bar) and use them: a
// record dearer than the meter's points is locked and its use does nothing; an affordable
// one's use reaches the player, which empties the meter.
TEST_F(PlayerScriptVm, ScriptsReadAndUseTheActionBar)
{
    Ekr::tScriptVm& vm = mVm;
    {
        tPlayerAction::fExportScriptInterface(vm);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    local barrage = p.GetAction(0)
    local answer = p.ActionCount() * 1000 + barrage.GameDollarCost * 10 + barrage.Index
    if (!p.ActionLocked(0)) return -2;
    barrage.UseAction()
    p.SetActionMeterPoints(barrage.GameDollarCost)
    if (p.ActionLocked(0)) return -3;
    barrage.UseAction()
    // The record is script's own copy: changing it leaves the bar's record as it was.
    barrage.GameDollarCost = 99
    if (p.GetAction(0).GameDollarCost != 5) return -4;
    if (p.GetAction(2) != null || p.GetAction(-1) != null) return -5;
    return answer
}
)",
                                      "bar.nut"));
        const tPlayerPtr subject(new tPlayer);
        subject->fBuildActionBar();
        // Without a hero the bar holds a free barrage and a free hero; the barrage is made to
        // cost 5 points of a meter of 10 that holds none.
        ASSERT_EQ(subject->fActionCount(), 2u);
        subject->fGetAction(0).mCost = 5;
        subject->fActionMeter().fInit(subject.fGetRawPtr(), 10, 0, 1);
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 2000 + 50 + 0);
        EXPECT_EQ(subject->fActionMeter().fPoints(), 0u) << "the second use spent the points";
        EXPECT_EQ(subject->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_BARRAGES_CALLED_IN")), 1.0f);
    }
    vm.fReset();
}

// The player's small script members: its HUD layer and flags, the action meter's points, the
// action menu's lock, closing the radial menus, and the constant answers.
TEST_F(PlayerScriptVm, FlagsTheActionMeterAndConstantAnswers)
{
    Ekr::tScriptVm& vm = mVm;
    {
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    p.SetActionMeterPoints(12.5);
    p.SetActionMenuIsLockedOpen(1);
    p.CloseRadialMenus();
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
        subject->fOpenRadialMenu(new Gui::tRadialMenu({}, nullptr, nullptr), {1.0f, 2.0f, 3.0f});
        subject->fActionMeter().fInit(subject.fGetRawPtr(), 100, 0, 1);
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 10011111);
        EXPECT_EQ(subject->fRadialMenu(), nullptr) << "CloseRadialMenus";
        EXPECT_EQ(subject->fActionMeter().fPoints(), 12u) << "whole points";
        EXPECT_TRUE(subject->fActionMenu().fLockedOpen());
    }
    vm.fReset();
}
// Scripts show on-screen messages on the player's menu (1 is MATCH_BEGINS; a negative value
// shows nothing), hide the overcharge meter, and their world texts also reach the player's
// screen notification; a player is valid.
TEST_F(PlayerScriptVm, MessagesAndTheOverchargeMeterFromScript)
{
    Ekr::tScriptVm& vm = mVm;
    {
        Ekr::Math::fExportScriptInterface(vm);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    p.ShowMessage(1);
    p.ShowMessage(-1);
    p.ShowOverchargeMeter(false);
    p.SpawnText("Hit", Math.Vec3.Construct(0, 0, 0), Math.Vec4.Construct(1, 0, 0, 1), 1.0, 2.0, false);
    return p.IsValid() ? 1 : 0;
}
)",
                                      "hud.nut"));
        // A local player of a loaded level: it has its menu and its power pool.
        const Testing::tScopedMessageTable messages;
        tLoadedLevel level;
        const tPlayerPtr subject = level.fLocalPlayer();
        ASSERT_NE(subject->fInGameMenu(), nullptr);
        subject->fInGameMenu()->fClearCalls();
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(subject->fInGameMenu()->fCalls(),
                  (std::vector<tInGameMenu::tCall>{{"tInGameRoot.fShowMessage", "MATCH_BEGINS"}}));
        EXPECT_TRUE(subject->fPowerPool()->fCalls().empty()) << "hidden, not shown";
        EXPECT_EQ(subject->fScreenNotificationPtr()->fCalls(),
                  (std::vector<std::string>{"SpawnText(Hit,(1.000000 0.000000 0.000000 1.000000))"}));
        subject->fOnLevelEnd();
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
// A script's floating text shows for a local player outside the front end, 2 above its position
// (Player_SpawnText_Raise) in the colour's red, green and blue; the localised form lives a
// second and does not fly off. A player without a user, or the front end, shows none.
TEST_F(PlayerScriptVm, ScriptTextsFloatAboveTheirPositionForALocalPlayerInALevel)
{
    class tTextHost final : public tPlayerHost
    {
    public:
        tTextHost() = default;
        // Answers while it lives.
        tScoped mInstalled{*this};
        tTextHost(const tTextHost&) = delete;
        tTextHost& operator=(const tTextHost&) = delete;
        bool fIsFrontEnd() const override { return mFrontEnd; }
        void fShowFloatingText(const tPlayer&, const tFloatingText& text) const override
        {
            mTexts.push_back(text);
        }
        bool mFrontEnd = false;
        mutable std::vector<tFloatingText> mTexts;
    } host;
    Ekr::tScriptVm& vm = mVm;
    {
        Ekr::Math::fExportScriptInterface(vm);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    p.SpawnText("+5", Math.Vec3.Construct(1, 2, 3), Math.Vec4.Construct(1, 0.5, 0, 1), 0.5, 2.5, true);
    p.SpawnLocText("No_Such_Text", Math.Vec3.Construct(0, 0, 0), Math.Vec4.Construct(1, 1, 1, 1), 1.5);
}
)",
                                      "texts.nut"));
        Ekr::tUserInfo info;
        info.mIsLocal = 1;
        info.mSignInState = Ekr::SIGN_IN_ONLINE;
        const tPlayerPtr local(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
        const Ekr::tScriptFunction run(vm.fRootTable(), "Run");
        ASSERT_TRUE(run.fCall(local.fGetRawPtr()));
        ASSERT_EQ(host.mTexts.size(), 2u);
        const tFloatingText& text = host.mTexts[0];
        EXPECT_EQ(text.mText, "+5");
        EXPECT_FLOAT_EQ(text.mPosition.x, 1.0f);
        EXPECT_FLOAT_EQ(text.mPosition.y, 4.0f);
        EXPECT_FLOAT_EQ(text.mPosition.z, 3.0f);
        EXPECT_FLOAT_EQ(text.mColour.y, 0.5f);
        EXPECT_FLOAT_EQ(text.mScale, 0.5f);
        EXPECT_FLOAT_EQ(text.mDuration, 2.5f);
        EXPECT_TRUE(text.mFlyOff);
        EXPECT_FLOAT_EQ(host.mTexts[1].mDuration, 1.0f);
        EXPECT_FLOAT_EQ(host.mTexts[1].mScale, 1.5f);
        EXPECT_FALSE(host.mTexts[1].mFlyOff);

        const tPlayerPtr nobody(new tPlayer);
        ASSERT_TRUE(run.fCall(nobody.fGetRawPtr()));
        host.mFrontEnd = true;
        ASSERT_TRUE(run.fCall(local.fGetRawPtr()));
        EXPECT_EQ(host.mTexts.size(), 2u);
    }
    vm.fReset();
}
// "SpawnSeatHero" in a game of this machine alone gives each player the hero of his seat at the
// level's spawn point of his player id: a second local player (id 1) his own beside the first's;
// a player whose hero stands, or whose id the level has no point for, gets none. Over the network
// a player without a seat on this machine (no action node here) gets none either.
TEST_F(PlayerScriptVm, EachLocalPlayerGetsTheHeroOfHisSeatAtItsSpawnPoint)
{
    class tSeatHost final : public tPlayerHost
    {
    public:
        tSeatHost() = default;
        tScoped mInstalled{*this};
        tSeatHost(const tSeatHost&) = delete;
        tSeatHost& operator=(const tSeatHost&) = delete;
        tGameMode fGameMode() const override { return mMode; }
        bool fHeroSpawnPoint(Ekr::u32 index, Ekr::Math::tMat3f& at) const override
        {
            if (index >= 2)
            {
                return false;
            }
            at = Ekr::Math::tMat3f::cIdentity;
            at.fSetTranslation(Ekr::Math::tVec3f(index == 0 ? 0.0f : 2.0f, 0.0f, -16.0f));
            return true;
        }
        Ekr::tEntity* fSpawnHeroUnit(tPlayer&, const Ekr::Math::tMat3f& at) const override
        {
            mHeroes.emplace_back(new Ekr::tEntity);
            mHeroes.back()->fMoveToXForm(at);
            return mHeroes.back().fGetRawPtr();
        }
        tGameMode mMode;
        mutable std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mHeroes;
    } host;
    Ekr::tScriptVm& vm = mVm;
    {
        ASSERT_TRUE(vm.fCompileAndRun("function Run(p) { p.SpawnSeatHero() }", "seat.nut"));
        const Ekr::tScriptFunction run(vm.fRootTable(), "Run");
        tPlayerPtr players[3] = {tPlayerPtr(new tPlayer), tPlayerPtr(new tPlayer), tPlayerPtr(new tPlayer)};
        for (Ekr::s32 id = 0; id < 3; ++id)
        {
            players[id]->fSetPlayerId(id);
            ASSERT_TRUE(run.fCall(players[id].fGetRawPtr()));
        }
        ASSERT_EQ(host.mHeroes.size(), 2u);
        ASSERT_EQ(players[0]->fHeroUnit(), host.mHeroes[0].fGetRawPtr());
        ASSERT_EQ(players[1]->fHeroUnit(), host.mHeroes[1].fGetRawPtr());
        EXPECT_EQ(players[0]->fHeroUnit()->fGetPosition(), Ekr::Math::tVec3f(0.0f, 0.0f, -16.0f));
        EXPECT_EQ(players[1]->fHeroUnit()->fGetPosition(), Ekr::Math::tVec3f(2.0f, 0.0f, -16.0f));
        EXPECT_EQ(players[2]->fHeroUnit(), nullptr) << "the level has no spawn point for id 2";
        ASSERT_TRUE(run.fCall(players[1].fGetRawPtr()));
        EXPECT_EQ(host.mHeroes.size(), 2u) << "his hero stands";

        host.mMode.fAdd(tGameMode::cNetworked);
        const tPlayerPtr remote(new tPlayer);
        remote->fSetNetSlotIndex(1);
        ASSERT_TRUE(run.fCall(remote.fGetRawPtr()));
        EXPECT_EQ(remote->fHeroUnit(), nullptr) << "his seat is not on this machine";
        EXPECT_EQ(host.mHeroes.size(), 2u);
    }
    vm.fReset();
}
// Level and UI scripts toggle the HUD through the player's "InGameMenu".
TEST_F(PlayerScriptVm, ScriptsToggleTheHudThroughThePlayersMenu)
{
    Ekr::tScriptVm& vm = mVm;
    {
        tInGameMenu::fExportScriptInterface(vm);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Toggle(p)
{
    local hud = p.InGameMenu
    hud.ShowHUD()
    hud.SetIsVisibleCompassBar(false)
    hud.SetIsVisibleActionMeterGlow(true)
}
)",
                                      "hud.nut"));
        // A local player of a loaded level has its menu.
        tLoadedLevel level;
        const tPlayerPtr subject = level.fLocalPlayer();
        ASSERT_NE(subject->fInGameMenu(), nullptr);
        tInGameMenu* const menu = subject->fInGameMenu();
        menu->fClearCalls();
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Toggle").fCall(subject.fGetRawPtr()));
        EXPECT_EQ(menu->fCalls(),
                  (std::vector<tInGameMenu::tCall>{{"tInGameRoot.fShowHUD", ""},
                                                   {"tInGameRoot.fSetIsVisibleCompassBar", "false"},
                                                   {"tInGameRoot.fActionMeterShowTutorialGlow", "true"}}));
    }
    vm.fReset();
}
// Anything but a live player's instance is refused with one error, whatever the method: null,
// a number, a table, a text, and the kept instance of a player that is gone.
TEST_F(PlayerScriptVm, MethodsOnAnythingButAPlayerRaiseTheNullThisError)
{
    Ekr::tScriptVm& vm = mVm;
    {
        PlayerScript::tPlayerClass profile(vm.fVm());
        PlayerProfileScript::fAddMembers(profile);
        const auto fError = [&](const std::string& statement)
        {
            mLog.fClear();
            EXPECT_FALSE(vm.fCompileAndRun(statement, "this.nut")) << statement;
            return mLog.fText().find("'this' pointer is NULL!") != std::string::npos;
        };
        const char* const statements[] = {
            "Player.Money.call(null);",
            "Player.Money.call(5);",
            "Player.CurrentLevelHighScore.call({});",
            "Player.UnitLocked.call(\"player\", null);",
            "Player.SetActionMeterPoints.call(null, 4);",
            "Player.SetActionMenuIsLockedOpen.call(null, 1);",
            "Player.GetGameVar.call(null, \"Intro\", 3);",
            "Player.SetGameVar.call(7, \"Intro\", 3);",
        };
        for (const char* statement : statements)
        {
            EXPECT_TRUE(fError(statement)) << statement;
        }

        ASSERT_TRUE(vm.fCompileAndRun("gKept <- null; function Keep(p) { gKept = p; }", "keep.nut"));
        {
            const tPlayerPtr subject(new tPlayer);
            ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Keep").fCall(subject.fGetRawPtr()));
            ASSERT_TRUE(vm.fCompileAndRun("gKept.SetActionMeterPoints(3);", "live.nut"));
        }
        EXPECT_TRUE(fError("gKept.SetActionMeterPoints(3);")) << "the player is gone";
        EXPECT_TRUE(fError("gKept.Money();"));
    }
    vm.fReset();
}

// The five script variables read and write the player's own members: the save-device callback
// hears how a choice ended, and the level's score record is null again for the next level.
TEST_F(PlayerScriptVm, TheScriptVariablesAreThePlayersMembers)
{
    Ekr::tScriptVm& vm = mVm;
    {
        ASSERT_TRUE(vm.fCompileAndRun(R"(
gHeard <- null;
function Run(p)
{
    p.LastKillValue = 7;
    p.DoesntWantRewind = 3;
    p.LevelScoreAndStats = { score = 5 };
    p.StorageDeviceSelectionCallback = function(chosen) { ::gHeard = chosen; };
    p.SelectedUnitChangedCallback = function(unit) {};
    return p.LastKillValue * 100 + p.DoesntWantRewind * 10 + p.LevelScoreAndStats.score;
}
function Heard() { return gHeard == false ? 1 : 0; }
function Record(p) { return p.LevelScoreAndStats == null ? 1 : 0; }
)",
                                      "variables.nut"));
        const tPlayerPtr subject(new tPlayer);
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 735);
        EXPECT_EQ(subject->fLastKillValue(), 7);
        EXPECT_EQ(subject->mDoesntWantRewind, 3u);
        EXPECT_FALSE(subject->fSelectedUnitChangedCallback().fIsNull());

        // A player without a user has no device to choose: the callback hears false.
        subject->fChooseSaveDeviceId(0);
        EXPECT_EQ(subject->mDoesntWantRewind, 0u);
        subject->fTickSaveDevice();
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Heard").fEvaluate(result));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(subject->mDoesntWantRewind, 1u);

        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Record").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 0);
        subject->fResetForLevel();
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Record").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 1);
    }
    vm.fReset();
}

// A script-made earned item is of no type and no value, a script-made action at its defaults;
// the six item constants are 0 to 5;
// registering the classes again makes no new class, and the players' instances still work.
TEST_F(PlayerScriptVm, EarnedItemDefaultsConstantsAndASecondRegistration)
{
    Ekr::tScriptVm& vm = mVm;
    {
        PlayerScript::fExportEarnedItemData(vm);
        tPlayerAction::fExportScriptInterface(vm);
        const auto* const before = Ekr::fScriptClassData<tPlayer>().mClass._unVal.pClass;
        PlayerScript::fExportEarnedItemData(vm);
        PlayerScript::tPlayerClass again(vm.fVm());
        PlayerScript::fAddMembers(again);
        vm.fRootTable().fBind("Player", again);
        EXPECT_EQ(Ekr::fScriptClassData<tPlayer>().mClass._unVal.pClass, before);
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Item()
{
    local item = EarnedItemData();
    return item.Type * 100 + item.Value * 10 + item.Deferred;
}
function Constants()
{
    return EARNED_ITEM_TYPE_DECORATION + EARNED_ITEM_TYPE_RANK * 10 + EARNED_ITEM_TYPE_ACHIEVEMENT * 100
        + EARNED_ITEM_TYPE_AVATAR_AWARD * 1000 + EARNED_ITEM_TYPE_GOLDEN_ARCADE * 10000
        + EARNED_ITEM_TYPE_JET_PACK * 100000;
}
function Money(p) { return p.Money(); }
function Action()
{
    local action = PlayerAction();
    local answer = action.GameDollarCost * 100 + action.Index * 10;
    action.UseAction();
    action.GameDollarCost = 4;
    return answer + action.GameDollarCost;
}
)",
                                      "items.nut"));
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Item").fEvaluate(result));
        EXPECT_EQ(result, -110);
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Constants").fEvaluate(result));
        EXPECT_EQ(result, 543210);
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Action").fEvaluate(result));
        EXPECT_EQ(result, 4) << "a record of its own, at its defaults";
        const tPlayerPtr subject(new tPlayer);
        subject->fAddInGameMoney(12);
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Money").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 12);
    }
    vm.fReset();
}

// The small answers: the country without a hero, no first win yet, the debug switch off, no
// display-case data; the range rings go to the open radial menu's canvas.
TEST_F(PlayerScriptVm, SmallAnswersAndTheRangeRings)
{
    Ekr::tScriptVm& vm = mVm;
    {
        ASSERT_TRUE(vm.fCompileAndRun(R"(
function Run(p)
{
    p.ShowScoreUI();
    p.SpawnIndicatorArrow(null, 1);
    p.AudioEvent("Play_Nothing");
    p.ShowUpgradeRangeRings(true);
    local answer = p.Country() == "GERMAN_EMPIRE" ? 1 : 0;
    answer += p.BeatLevelTheFirstTime() ? 0 : 10;
    answer += p.PelmoMode() ? 0 : 100;
    answer += p.GetDataForDisplayCase(0) == null ? 1000 : 0;
    return answer;
}
)",
                                      "small.nut"));
        const tPlayerPtr subject(new tPlayer);
        Ekr::s32 result = 0;
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        EXPECT_EQ(result, 1111);
        subject->fOpenRadialMenu(new Gui::tRadialMenu({}, nullptr, nullptr), {0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "Run").fEvaluate(result, subject.fGetRawPtr()));
        ASSERT_NE(subject->fRadialMenu(), nullptr);
        ASSERT_FALSE(subject->fRadialMenu()->fCalls().empty());
        EXPECT_EQ(subject->fRadialMenu()->fCalls().back().mName, "ShowUpgradeRangeRings");
    }
    vm.fReset();
}
} // namespace
} // namespace Gav
