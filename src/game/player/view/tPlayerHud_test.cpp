// The HUD a player owns over a level: which elements its hooks make and drop, and what the
// gameplay tick and the hero's level-ups send to them.

#include "game/flags/GameFlags.hpp"
#include "game/player/stats/SessionStatIds.hpp"
#include "game/player/tFakeUnit_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
using tCalls = std::vector<tInGameMenu::tCall>;

// The last call the player's power pool took; "" when it has none or took none.
std::string fLastPoolCall(const tPlayer& player)
{
    const Gui::tPowerPoolUI* const pool = player.fPowerPool();
    return pool != nullptr && !pool->fCalls().empty() ? pool->fCalls().back() : std::string();
}

class tHudHost final : public tPlayerHost
{
public:
    tHudHost() = default;
    // Answers while it lives.
    tScoped mInstalled{*this};
    tHudHost(const tHudHost&) = delete;
    tHudHost& operator=(const tHudHost&) = delete;

    bool fIsFrontEnd() const override { return mFrontEnd; }
    bool fLevelLoaded() const override { return true; }
    bool fIsVersus() const override { return mVersus; }
    Ekr::u32 fLocalPlayerCount() const override { return mLocalPlayers; }
    Ekr::f32 fRationTicketScore(Ekr::s32 team) const override { return team == 1 ? 0.25f : 0.0f; }
    bool fUnitHealth(const Ekr::tLogic& unit, Ekr::f32& health) const override
    {
        health = 0.5f;
        return &unit == mVehicle;
    }
    void fAddToHudLayer(Ekr::tScriptObjectPtr&, const std::string& layer) const override
    {
        mLayers.push_back(layer);
    }
    // The vehicle holds two weapons, the second in use; the other units none.
    void fListUnitWeapons(const Ekr::tLogic& unit, std::vector<tPlayerWeapon>& weapons) const override
    {
        if (mFakes.size() == 3 && &unit == mFakes[2])
        {
            weapons.push_back({mWeapons[0], false});
            weapons.push_back({mWeapons[1], true});
        }
    }
    tWeapon* mWeapons[2] = {reinterpret_cast<tWeapon*>(&mWeaponStandIns[0]),
                            reinterpret_cast<tWeapon*>(&mWeaponStandIns[1])};
    int mWeaponStandIns[2] = {};
    // The fake units' types; a turret of team 1 overcharges.
    tUnitFacts fUnitFacts(const Ekr::tLogic& unit) const override
    {
        tUnitFacts facts;
        for (const tFakeUnit* const fake : mFakes)
        {
            if (fake == &unit)
            {
                facts.mType = fake->mType;
                facts.mOvercharge = fake->mTeam == 1 ? 1.0f : 0.0f;
                facts.mOverchargeKills = 5.0f;
            }
        }
        return facts;
    }

    bool mFrontEnd = false;
    bool mVersus = false;
    Ekr::u32 mLocalPlayers = 1;
    const Ekr::tLogic* mVehicle = nullptr;
    mutable std::vector<std::string> mLayers;
    std::vector<const tFakeUnit*> mFakes;
};

Ekr::tRefCounterPtr<Ekr::tUser> fLocalUser()
{
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = Ekr::SIGN_IN_ONLINE;
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info));
}

// A local player of a level gets the focus prompt and the out-of-bounds indicator as it spawns
// (the capture display only in versus play), its menu and the power pool when the level is
// ready; leaving gameplay closes the menu and the level's end drops the elements. In the front
// end only the focus prompt is made; a player without a user gets none.
TEST(PlayerHud, TheLevelHooksMakeAndDropTheElements)
{
    struct tCase
    {
        const char* mName;
        bool mLocal;
        bool mFrontEnd;
        bool mVersus;
        bool mPrompt, mOutOfBounds, mCapture;
        // The minimap needs its debug switch as well.
        const char* mMinimapSwitch;
        bool mMinimap;
    };
    const tCase cases[] = {
        {"campaign", true, false, false, true, true, false, "true", true},
        {"versus", true, false, true, true, true, true, "true", true},
        {"front end", true, true, false, true, false, false, "true", false},
        {"no user", false, false, true, false, false, false, "true", false},
        {"no minimap", true, false, false, true, true, false, "false", false},
    };
    for (const tCase& c : cases)
    {
        Ekr::tScopedDevVar minimap("Debug_Minimap_Enable", c.mMinimapSwitch);
        tHudHost host;
        host.mFrontEnd = c.mFrontEnd;
        host.mVersus = c.mVersus;
        const tPlayerPtr player(new tPlayer(c.mLocal ? fLocalUser() : Ekr::tRefCounterPtr<Ekr::tUser>()));
        player->fOnLevelStart();
        player->fOnLevelSpawned();
        EXPECT_EQ(player->fFocalPrompt() != nullptr, c.mPrompt) << c.mName;
        EXPECT_EQ(player->fScreenNotificationPtr() != nullptr, c.mPrompt) << c.mName;
        EXPECT_EQ(player->fOutOfBoundsIndicator() != nullptr, c.mOutOfBounds) << c.mName;
        EXPECT_EQ(player->fCaptureDisplay() != nullptr, c.mCapture) << c.mName;
        EXPECT_EQ(player->fMinimap() != nullptr, c.mMinimap) << c.mName;
        if (player->fMinimap() != nullptr)
        {
            EXPECT_EQ(&player->fMinimap()->fOwner(), player.fGetRawPtr());
        }
        EXPECT_EQ(player->fInGameMenu(), nullptr) << c.mName;
        player->fOnLevelReady();
        EXPECT_EQ(player->fInGameMenu() != nullptr, c.mLocal) << c.mName;
        EXPECT_EQ(player->fPowerPool() != nullptr, c.mLocal) << c.mName;
        if (c.mLocal)
        {
            EXPECT_EQ(player->fFocalPrompt()->fCalls(), (std::vector<std::string>{"Setup(object)"}));
            EXPECT_EQ(host.mLayers, (std::vector<std::string>{"viewport0"})) << c.mName;
            EXPECT_STREQ(player->fInGameMenu()->fMovie(), "gui/flash/ingameroot.swf");
        }
        player->fOnEnterGameplay();
        player->fOnLeaveGameplay();
        EXPECT_EQ(player->fInGameMenu(), nullptr) << c.mName;
        player->fOnLevelEnd();
        EXPECT_EQ(player->fFocalPrompt(), nullptr) << c.mName;
        EXPECT_EQ(player->fScreenNotificationPtr(), nullptr) << c.mName;
        EXPECT_EQ(player->fPowerPool(), nullptr) << c.mName;
        EXPECT_EQ(player->fOutOfBoundsIndicator(), nullptr) << c.mName;
        EXPECT_EQ(player->fCaptureDisplay(), nullptr) << c.mName;
        EXPECT_EQ(player->fMinimap(), nullptr) << c.mName;
    }
}

// The open radial menu tells where it opened until it is closed; a second one takes its place.
// The level's end closes it too. The cursor reads null once its entity is gone.
TEST(PlayerHud, TheOpenRadialMenuAndTheCursor)
{
    tHudHost host;
    const tPlayerPtr player(new tPlayer(fLocalUser()));
    Ekr::Math::tVec3f at(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(player->fRadialMenu(), nullptr);
    EXPECT_FALSE(player->fRadialMenuPosition(at));
    EXPECT_EQ(at, Ekr::Math::tVec3f(7.0f, 7.0f, 7.0f)) << "the point is left alone";
    const Gui::tRadialMenuPtr first(new Gui::tRadialMenu({}, nullptr, nullptr));
    const Gui::tRadialMenuPtr second(new Gui::tRadialMenu({}, nullptr, nullptr));
    player->fOpenRadialMenu(first, {3.0f, 0.0f, 4.0f});
    EXPECT_EQ(player->fRadialMenu(), first.fGetRawPtr());
    ASSERT_TRUE(player->fRadialMenuPosition(at));
    EXPECT_EQ(at, Ekr::Math::tVec3f(3.0f, 0.0f, 4.0f));
    player->fOpenRadialMenu(second, {-1.0f, 2.0f, 5.0f});
    EXPECT_EQ(player->fRadialMenu(), second.fGetRawPtr());
    ASSERT_TRUE(player->fRadialMenuPosition(at));
    EXPECT_EQ(at, Ekr::Math::tVec3f(-1.0f, 2.0f, 5.0f));
    player->fCloseRadialMenus();
    EXPECT_EQ(player->fRadialMenu(), nullptr);
    EXPECT_FALSE(player->fRadialMenuPosition(at));
    player->fOpenRadialMenu(first, {3.0f, 0.0f, 4.0f});
    player->fOnLevelEnd();
    EXPECT_EQ(player->fRadialMenu(), nullptr) << "the level's end closes it";

    EXPECT_EQ(player->fCursorLogic(), nullptr);
    const Ekr::tRefCounterPtr<tFakeUnit> logic(new tFakeUnit(0, 10.0f));
    Ekr::tRefCounterPtr<Ekr::tEntity> cursor(new Ekr::tEntity);
    cursor->fAcquireLogic(logic.fGetRawPtr());
    player->fSetCursor(cursor.fGetRawPtr());
    EXPECT_EQ(player->fCursorLogic(), logic.fGetRawPtr());
    cursor.fRelease();
    EXPECT_EQ(player->fCursorLogic(), nullptr) << "the cursor is held weakly";
}

// The elements without a script keep their calls: the out-of-bounds indicator only on a
// change (its first 0 is none), the power pool on every request.
TEST(PlayerHud, ElementsForwardTheirCalls)
{
    Gui::tOutOfBoundsIndicator outOfBounds({}, nullptr);
    outOfBounds.fShow(0);
    outOfBounds.fShow(1);
    outOfBounds.fShow(1);
    outOfBounds.fShow(0);
    EXPECT_EQ(outOfBounds.fCalls(), (std::vector<std::string>{"Show(1)", "Show(0)"}));
    Gui::tPowerPoolUI pool({}, nullptr);
    pool.fShow(0);
    pool.fShow(0);
    pool.fOverChargeActive(true);
    EXPECT_EQ(pool.fCalls(), (std::vector<std::string>{"Show(0)", "Show(0)", "OverChargeActive(1)"}));
    EXPECT_EQ(pool.fCanvas().fNative(), nullptr);
    // The notification spawns only while visible; hiding clears it, showing does not.
    Gui::tScreenSpaceNotification notification({}, nullptr);
    notification.fSpawnText("Bonus", Ekr::Math::tVec4f(1.0f, 0.5f, 0.0f, 1.0f));
    notification.fSetVisible(false);
    notification.fSpawnText("Lost", Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    notification.fSetVisible(true);
    EXPECT_EQ(
        notification.fCalls(),
        (std::vector<std::string>{"SpawnText(Bonus,(1.000000 0.500000 0.000000 1.000000))", "Clear()"}));
}

// Each gameplay frame: the gauges (team 1's ration-ticket score 0.25 as 25, money 250, 3
// kills), the vehicle display shown once for a unit with health and then its health, hidden
// without one; the power pool's meter (past 1 the second level's progress plus 1).
TEST(PlayerHud, TheGameplayTickFeedsTheMenuAndThePowerPool)
{
    const Ekr::tScopedDevVar noRefresh("Gameplay_Menu_Refresh", "false");
    tHudHost host;
    const tPlayerPtr player(new tPlayer(fLocalUser()));
    player->fSetTeam(1);
    player->fOnLevelStart();
    player->fOnLevelSpawned();
    player->fOnLevelReady();
    player->fOnEnterGameplay();
    player->fSetMoney(250);
    player->fStats().fSetStat(SessionStatIds::fKills(), 3.0f);
    tFakeUnit vehicle(UNIT_TYPE_VEHICLE, 100.0f, 1);
    host.mVehicle = &vehicle;
    player->fSetCurrentUnitLogic(&vehicle);
    player->fStats().fSetComboMeter(0.5f);
    tInGameMenu& menu = *player->fInGameMenu();
    menu.fClearCalls();

    player->fTick(0.1f);
    player->fTick(0.1f);
    const tCalls gauges{{"tInGameRoot.tScoreScreen.fSetScore", "25"},
                        {"tInGameRoot.tScoreScreen.fSetMoney", "250"},
                        {"tInGameRoot.tScoreScreen.fSetXP", "3"}};
    tCalls expected{{"tInGameRoot.fVehicleShow", ""},
                    {"tInGameRoot.fVehicleBatteryHide", ""},
                    {"tInGameRoot.fVehicleHealth", "0.5"}};
    expected.insert(expected.end(), gauges.begin(), gauges.end());
    expected.push_back({"tInGameRoot.fVehicleHealth", "0.5"});
    expected.insert(expected.end(), gauges.begin(), gauges.end());
    EXPECT_EQ(menu.fCalls(), expected);
    EXPECT_EQ(fLastPoolCall(*player), "Set(0.500000,0.000000)");

    menu.fClearCalls();
    player->fSetCurrentUnitLogic(nullptr);
    player->fStats().fSetComboMeter(1.5f);
    player->fTick(0.1f);
    ASSERT_FALSE(menu.fCalls().empty());
    EXPECT_EQ(menu.fCalls().front(), (tInGameMenu::tCall{"tInGameRoot.fVehicleHide", ""}));
    EXPECT_EQ(fLastPoolCall(*player), "Set(1.000000,0.000000)");
    player->fOnLeaveGameplay();
    player->fOnLevelEnd();
}

// With combo barrages allowed, a full meter (2 at 5 kills a level) on the turret under control
// gives the controller's barrage once: counted, shown on the power pool, rolling from then on.
// Without a barrage to give nothing is counted.
TEST(PlayerHud, AFullMeterOnATurretGivesABarrageOnce)
{
    const Ekr::tScopedDevVar allow("Gameplay_Stats_AllowComboBarrage", "true");
    tHudHost host;
    const tPlayerPtr player(new tPlayer(fLocalUser()));
    player->fOnLevelStart();
    player->fOnLevelReady();
    player->fOnEnterGameplay();
    const Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    tFakeUnit* const turret = new tFakeUnit(UNIT_TYPE_TURRET, 100.0f, 0);
    entity->fAcquireLogic(turret);
    player->fSetCurrentUnitLogic(turret);
    player->fStats().fSetKillsPerMeterLevel(5.0f);
    player->fStats().fSetComboMeter(2.0f);
    const Ekr::tStringPtr earned("SESSION_STATS_BARRAGES_EARNED_FROM_TURBOCHARGE");
    player->fTickOverchargeBarrage();
    EXPECT_EQ(player->fStats().fStat(earned), 0.0f) << "no barrage to give";

    player->fBarrageControllerPtr()->fAddBarrage(Ekr::tScriptObject());
    player->fTickOverchargeBarrage();
    player->fTickOverchargeBarrage();
    EXPECT_EQ(player->fStats().fStat(earned), 1.0f);
    EXPECT_EQ(fLastPoolCall(*player), "ShowBarrage(1)");
    EXPECT_EQ(player->fBarrageControllerPtr()->fState(), tBarrageController::cRolling);
    player->fSetCurrentUnitLogic(nullptr);
}

// Taking a turret that overcharges shows the power pool (one that does not hides it), taking a
// vehicle shows the unit HUD, and leaving hides the power pool and the screen notification.
TEST(PlayerHud, TakingAndLeavingUnitsShowsAndHidesTheirDisplays)
{
    tHudHost host;
    const tPlayerPtr player(new tPlayer(fLocalUser()));
    player->fOnLevelStart();
    player->fOnLevelSpawned();
    player->fOnLevelReady();
    tFakeUnit overcharging(UNIT_TYPE_TURRET, 100.0f, 1);
    tFakeUnit plain(UNIT_TYPE_TURRET, 100.0f, 0);
    tFakeUnit vehicle(UNIT_TYPE_VEHICLE, 100.0f, 0);
    host.mFakes = {&overcharging, &plain, &vehicle};
    player->fInGameMenu()->fClearCalls();
    player->fSetCurrentUnit(&overcharging);
    player->fSetCurrentUnit(&plain);
    EXPECT_TRUE(player->mCurrentWeapons.empty());
    player->fSetCurrentUnit(&vehicle);
    ASSERT_EQ(player->mCurrentWeapons.size(), 2u);
    EXPECT_EQ(player->mCurrentWeapons[1].mWeapon, host.mWeapons[1]);
    EXPECT_TRUE(player->mCurrentWeapons[1].mInUse);
    // Each unit taken lists its weapons again and the menu shows the current one.
    const tInGameMenu::tCall weapon{"tInGameRoot.fUpdateCurrentWeapon", ""};
    EXPECT_EQ(player->fInGameMenu()->fCalls(),
              (std::vector<tInGameMenu::tCall>{
                  weapon, weapon, {"tInGameRoot.fSetIsVisibleUnitHUD", "true"}, weapon}));
    player->fSetCurrentUnit(nullptr);
    EXPECT_EQ(player->fPowerPool()->fCalls(), (std::vector<std::string>{"Show(1)", "Show(0)", "Show(0)"}));
    EXPECT_FALSE(player->fScreenNotificationPtr()->fVisible());
    EXPECT_TRUE(player->mCurrentWeapons.empty()) << "no unit, no weapons";
    player->fOnLevelEnd();
}

// A level-up reaches the menu as three texts.
TEST(PlayerHud, LevelUpsShowInTheMenu)
{
    tHudHost host;
    const tPlayerPtr player(new tPlayer(fLocalUser()));
    player->fOnLevelReady();
    player->fInGameMenu()->fClearCalls();
    player->fHeroHost().fShowLevelUp("Ace", 3);
    ASSERT_EQ(player->fInGameMenu()->fCalls().size(), 1u);
    EXPECT_EQ(player->fInGameMenu()->fCalls()[0].mPath, "tInGameRoot.fLevelUpMessage");
}

// Entering a build site or a charger turns its prompt on; leaving another object than the one
// kept changes nothing, leaving the kept one turns the prompt off.
TEST(PlayerHud, OnlyLeavingTheKeptSiteOrChargerTurnsItsPromptOff)
{
    tHudHost host;
    const tPlayerPtr player(new tPlayer(fLocalUser()));
    player->fOnLevelStart();
    player->fOnLevelReady();
    ASSERT_NE(player->fInGameMenu(), nullptr);
    const tInGameMenu& menu = *player->fInGameMenu();
    const Ekr::tRefCounterPtr<Ekr::tEntity> site(new Ekr::tEntity);
    const Ekr::tRefCounterPtr<Ekr::tEntity> other(new Ekr::tEntity);
    const Ekr::tRefCounterPtr<Ekr::tEntity> charger(new Ekr::tEntity);

    player->fSetNearbyBuildSite(site.fGetRawPtr(), true);
    EXPECT_TRUE(menu.fIsPromptActive());
    player->fSetNearbyBuildSite(other.fGetRawPtr(), false);
    EXPECT_TRUE(menu.fIsPromptActive());
    EXPECT_EQ(player->fNearbyBuildSite(), site.fGetRawPtr());
    player->fSetNearbyBuildSite(site.fGetRawPtr(), false);
    EXPECT_FALSE(menu.fIsPromptActive());
    EXPECT_FALSE(player->fHasNearbyBuildSite());

    player->fSetNearbyBatteryCharger(charger.fGetRawPtr(), true);
    EXPECT_TRUE(menu.fIsPromptActive());
    player->fSetNearbyBatteryCharger(other.fGetRawPtr(), false);
    EXPECT_EQ(player->fNearbyBatteryCharger(), charger.fGetRawPtr());
    EXPECT_TRUE(menu.fIsPromptActive());
    player->fSetNearbyBatteryCharger(charger.fGetRawPtr(), false);
    EXPECT_FALSE(menu.fIsPromptActive());

    // Only a charger opens the purchase options; closing forgets it and answers 0.
    EXPECT_FALSE(player->fOpenPurchaseMenu(nullptr));
    player->fInGameMenu()->fClearCalls();
    ASSERT_TRUE(player->fOpenPurchaseMenu(charger.fGetRawPtr()));
    EXPECT_EQ(player->fPurchaseTarget(), charger.fGetRawPtr());
    EXPECT_EQ(player->fClosePurchaseMenu(), 0);
    EXPECT_EQ(player->fPurchaseTarget(), nullptr);
    const std::vector<std::string> paths{"tInGameRoot.fShowHeroPurchaseOptions",
                                         "tInGameRoot.fShowHeroPurchaseOptions"};
    std::vector<std::string> sent;
    for (const auto& call : menu.fCalls())
    {
        if (call.mPath == paths[0])
        {
            sent.push_back(call.mPath + "(" + call.mArguments + ")");
        }
    }
    EXPECT_EQ(sent, (std::vector<std::string>{paths[0] + "(1)", paths[1] + "(0)"}));
    player->fOnLevelEnd();
}
// Hiding the HUD of a local player hides the menu's HUD, closes the open radial menu and keeps
// the damage effect off; a player without a menu ignores the forwarders.
TEST(PlayerHud, HidingTheHudClosesTheRadialMenuAndTheDamageEffect)
{
    tHudHost host;
    const tPlayerPtr bare(new tPlayer(fLocalUser()));
    bare->fHideHud();
    bare->fShowOnScreenMessage(3);
    EXPECT_FALSE(bare->fDamageEffectDisabled()) << "no menu, nothing hidden";

    const tPlayerPtr player(new tPlayer(fLocalUser()));
    player->fOnLevelStart();
    player->fOnLevelReady();
    ASSERT_NE(player->fInGameMenu(), nullptr);
    player->fOpenRadialMenu(Gui::tRadialMenuPtr(new Gui::tRadialMenu({}, nullptr, nullptr)),
                            {1.0f, 0.0f, 0.0f});
    player->fInGameMenu()->fClearCalls();
    player->fHideHud();
    player->fRefreshInGameMenu();
    std::vector<std::string> paths;
    for (const auto& call : player->fInGameMenu()->fCalls())
    {
        paths.push_back(call.mPath);
    }
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[0], "tInGameRoot.fHideHUD");
    EXPECT_EQ(paths[1], "tInGameRoot.fRefresh");
    EXPECT_EQ(player->fRadialMenu(), nullptr);
    EXPECT_TRUE(player->fDamageEffectDisabled());
    player->fOnLevelEnd();
}
} // namespace
} // namespace Gav
