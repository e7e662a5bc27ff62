#include "game/player/tInGameMenu.hpp"

#include "game/player/tPlayer.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/render/tViewportScreen.hpp"
#include "engine/user/tUser.hpp"
#include "game/uidata/tScopedMessageTable_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Gav
{
namespace
{
using tCalls = std::vector<tInGameMenu::tCall>;

// A 1280 x 720 back buffer.
class tHalfScreen final : public Ekr::Gfx::tViewportScreen
{
public:
    Ekr::u32 fBackBufferWidth() const override { return 1280; }
    Ekr::u32 fBackBufferHeight() const override { return 720; }
    Ekr::u32 fViewportCount() const override { return 0; }
    const Ekr::Gfx::tViewport* fViewport(Ekr::u32) const override { return nullptr; }
};

// The movie follows the number of local players; setting up closes both hero panels, which
// the menu takes as open so that the movie hears it, and leaves input capture off. A second
// set-up does nothing.
TEST(InGameMenu, SetUpLoadsTheMovieOnceWithBothPanelsClosed)
{
    const tPlayerPtr player(new tPlayer());
    tInGameMenu single(*player);
    single.fInit(1);
    EXPECT_STREQ(single.fMovie(), "gui/flash/ingameroot.swf");
    EXPECT_EQ(single.fCalls(), (tCalls{{"fCreate", ""},
                                       {"fSetPlayerAndViewport", "0,1,0,0,0,0"},
                                       {"tInGameRoot.fShowHeroPurchaseOptions", "0"},
                                       {"tInGameRoot.fShowHeroOptionsPrompt", "0"},
                                       {"tInGameRoot.fShowHeroOptionsPrompt", "0"},
                                       {"tInGameRoot.fShowHeroSummary", "0"},
                                       {"tInGameRoot.fShowHeroOptionsPrompt", "0"}}));
    EXPECT_FALSE(single.fInputCaptured());
    EXPECT_TRUE(single.fIsActive());
    single.fClearCalls();
    single.fInit(2);
    EXPECT_TRUE(single.fCalls().empty());
    EXPECT_STREQ(single.fMovie(), "gui/flash/ingameroot.swf");

    tInGameMenu split(*player);
    split.fInit(2);
    EXPECT_STREQ(split.fMovie(), "gui/flash/ingamesplitscreenroot.swf");
    split.fClose();
    EXPECT_FALSE(split.fIsActive());

    // A player whose view is a half more than twice as wide as high (one above the other: 1280
    // x 360 of a 1280 x 720 screen) gets the wide split-screen HUD; a side-by-side half (640 x
    // 720) the other.
    struct tCase
    {
        Ekr::Math::tRect mHalf; // x, y, width, height, in fractions of the screen
        const char* mMovie;
    };
    const tCase cases[] = {
        {Ekr::Math::tRect(0.0f, 0.5f, 1.0f, 0.5f), "gui/flash/ingamesplitscreenwideroot.swf"},
        {Ekr::Math::tRect(0.5f, 0.0f, 0.5f, 1.0f), "gui/flash/ingamesplitscreenroot.swf"},
    };
    for (const tCase& c : cases)
    {
        const tHalfScreen screen;
        const Ekr::tRefCounterPtr<Ekr::Gfx::tViewport> view(new Ekr::Gfx::tViewport(1, &screen));
        view->fSetRect(c.mHalf);
        const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
        user->fSetViewport(&screen, view.fGetRawPtr());
        const tPlayerPtr seated(new tPlayer(user));
        tInGameMenu menu(*seated);
        menu.fInit(2);
        EXPECT_STREQ(menu.fMovie(), c.mMovie);
    }
}

// A panel opened twice reaches the movie once and the prompt twice; while it is open the
// player's input goes to the movie and no prompt shows.
TEST(InGameMenu, HeroPanelsAreSentOnChangeAndCaptureInput)
{
    const tPlayerPtr player(new tPlayer());
    tInGameMenu menu(*player);
    menu.fInit(1);
    menu.fSetInteractionState(0);
    menu.fClearCalls();
    menu.fShowHeroPurchaseOptions(1);
    menu.fShowHeroPurchaseOptions(1);
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fShowHeroPurchaseOptions", "1"},
                                     {"tInGameRoot.fShowHeroOptionsPrompt", "0"},
                                     {"tInGameRoot.fShowHeroOptionsPrompt", "0"}}));
    EXPECT_TRUE(menu.fInputCaptured());
    menu.fClearCalls();
    menu.fShowHeroPurchaseOptions(0);
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fShowHeroPurchaseOptions", "0"},
                                     {"tInGameRoot.fShowHeroOptionsPrompt", "1"}}));
    EXPECT_FALSE(menu.fInputCaptured());
}

// The hero prompt context goes to the movie only when it changes (it starts at 7), and only
// while a prompt is active: the charger first, then the build site (refused 1, occupied 3,
// free 2), then the interaction state (0 gives 4, 1 gives 6, others 7).
TEST(InGameMenu, TheHeroPromptContextFollowsThePrompts)
{
    const Ekr::tScopedDevVar noRefresh("Gameplay_Menu_Refresh", "false");
    const tPlayerPtr player(new tPlayer());
    tInGameMenu menu(*player);
    struct tCase
    {
        Ekr::u32 mCharger;
        Ekr::u32 mSite;
        bool mUsable;
        bool mOccupied;
        Ekr::s32 mState;
        Ekr::s32 mContext;
        bool mSent;
    };
    const tCase cases[] = {
        {0, 0, true, false, -1, 7, false}, // no prompt: nothing computed
        {0, 0, true, false, 2, 7, false},  // 7 is what the movie has
        {1, 1, true, false, 0, 0, true},   // the charger wins over the site
        {0, 1, false, false, 0, 1, true},  // a site of another team
        {0, 1, true, true, -1, 3, true},   // occupied
        {0, 1, true, false, -1, 2, true},  // free
        {0, 0, true, false, 0, 4, true},   //
        {0, 0, true, false, 1, 6, true},   //
        {0, 0, true, false, 1, 6, false},  // unchanged
        {0, 0, true, false, 5, 7, true},   //
    };
    for (const tCase& c : cases)
    {
        menu.fSetChargerPrompt(c.mCharger);
        menu.fSetBuildSitePrompt(c.mSite, c.mUsable, c.mOccupied);
        menu.fSetInteractionState(c.mState);
        menu.fClearCalls();
        menu.fTick(0.1f);
        EXPECT_EQ(menu.fHeroPromptContext(), c.mContext) << c.mContext;
        const tCalls sent =
            c.mSent ? tCalls{{"tInGameRoot.fSetHeroPromptContext", std::to_string(c.mContext)}} : tCalls{};
        EXPECT_EQ(menu.fCalls(), sent) << c.mContext;
    }
}

// Frames of 2 s refresh once each (the countdown starts again at 0.75 s); the controller's
// change of mode is told once. Off, nothing refreshes.
TEST(InGameMenu, RefreshesEveryThreeQuartersOfASecond)
{
    const tPlayerPtr player(new tPlayer());
    tInGameMenu menu(*player);
    menu.fTick(2.0f);
    menu.fTick(2.0f);
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fRefresh", ""}, {"tInGameRoot.fRefresh", ""}}));
    menu.fClearCalls();
    menu.fTick(0.5f);
    EXPECT_TRUE(menu.fCalls().empty()) << "0.25 s left";
    player->fGameController().fSetMode(tGameController::cModeKeyboardMouse);
    menu.fTick(0.25f);
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fRefresh", ""}, {"GameControllerChanged", "0"}}));
    menu.fClearCalls();
    menu.fTick(1.0f);
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fRefresh", ""}}));

    const Ekr::tScopedDevVar noRefresh("Gameplay_Menu_Refresh", "false");
    menu.fClearCalls();
    menu.fTick(5.0f);
    EXPECT_TRUE(menu.fCalls().empty());
}

// Hiding with the battery on sends nothing; hiding sends every time; the battery reaches the
// movie only while the display shows it (0.5 of 40 s is 20 s). Messages go by their value
// string; a value past the enumeration, or a name the message table lacks, shows nothing.
TEST(InGameMenu, VehicleDisplayAndMessages)
{
    const Testing::tScopedMessageTable messages;
    ASSERT_TRUE(messages.fOk()) << messages.fError();
    const tPlayerPtr player(new tPlayer());
    tInGameMenu menu(*player);
    menu.fSetVehicleDisplay(false, true);
    menu.fVehicleBattery(0.5f, 40.0f);
    EXPECT_TRUE(menu.fCalls().empty());
    menu.fSetVehicleDisplay(false, false);
    menu.fSetVehicleDisplay(false, false);
    menu.fSetVehicleDisplay(true, true);
    menu.fVehicleBattery(0.5f, 40.0f);
    menu.fSetVehicleDisplay(true, false);
    menu.fVehicleBattery(0.5f, 40.0f);
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fVehicleHide", ""},
                                     {"tInGameRoot.fVehicleHide", ""},
                                     {"tInGameRoot.fVehicleShow", ""},
                                     {"tInGameRoot.fVehicleBatteryHide", ""},
                                     {"tInGameRoot.fVehicleBattery", "0.5"},
                                     {"tInGameRoot.fVehicleBatterySeconds", "20"},
                                     {"tInGameRoot.fVehicleShow", ""},
                                     {"tInGameRoot.fVehicleBatteryShow", ""}}));
    menu.fClearCalls();
    menu.fShowOnScreenMessage(1);
    menu.fShowOnScreenMessage(1000);
    menu.fShowMessage(Ekr::tStringPtr("NO_SUCH_MESSAGE"));
    menu.fShowMessage(Ekr::tStringPtr());
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fShowMessage", "MATCH_BEGINS"}}));
}
// Loaded again for a split, the menu tells the new movie what it showed: the open panel, the
// prompt (a build site to build on: context 2, at the next tick), the vehicle with its battery,
// the hidden HUD and a message shown under three seconds before; a message older than that is
// over and stays so. A menu never loaded loads nothing.
TEST(InGameMenu, RefitTellsTheNewMovieWhatTheMenuShowed)
{
    const Testing::tScopedMessageTable messages;
    ASSERT_TRUE(messages.fOk()) << messages.fError();
    const Ekr::tScopedDevVar noRefresh("Gameplay_Menu_Refresh", "false");
    const tPlayerPtr player(new tPlayer());
    {
        tInGameMenu unloaded(*player);
        unloaded.fRefit(2);
        EXPECT_FALSE(unloaded.fIsLoaded());
        EXPECT_TRUE(unloaded.fCalls().empty());
    }
    struct tCase
    {
        Ekr::f32 mMessageAge;
        bool mShownAgain;
    };
    for (const tCase& c : {tCase{2.9f, true}, tCase{3.1f, false}})
    {
        tInGameMenu menu(*player);
        menu.fInit(1);
        menu.fShowHeroSummary(1);
        menu.fSetBuildSitePrompt(1, true, false);
        menu.fSetVehicleDisplay(true, false);
        menu.fHideHUD();
        menu.fShowOnScreenMessage(1);
        menu.fTick(c.mMessageAge);
        menu.fClearCalls();
        menu.fRefit(2);
        EXPECT_STREQ(menu.fMovie(), "gui/flash/ingamesplitscreenroot.swf");
        EXPECT_TRUE(menu.fInputCaptured());
        menu.fTick(0.1f);
        const tCalls& calls = menu.fCalls();
        const auto fAfterCreate = [&](const tInGameMenu::tCall& call)
        { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), (tInGameMenu::tCall{"fCreate", ""}));
        for (const tInGameMenu::tCall& call : {tInGameMenu::tCall{"tInGameRoot.fShowHeroSummary", "1"},
                                               tInGameMenu::tCall{"tInGameRoot.fVehicleShow", ""},
                                               tInGameMenu::tCall{"tInGameRoot.fVehicleBatteryShow", ""},
                                               tInGameMenu::tCall{"tInGameRoot.fHideHUD", ""},
                                               tInGameMenu::tCall{"tInGameRoot.fSetHeroPromptContext", "2"}})
        {
            EXPECT_TRUE(fAfterCreate(call)) << call.mPath << " " << c.mMessageAge;
        }
        EXPECT_EQ(fAfterCreate(tInGameMenu::tCall{"tInGameRoot.fShowMessage", "MATCH_BEGINS"}), c.mShownAgain)
            << c.mMessageAge;
        // The prompt does not show over the open panel: the last word the movie has of it.
        const auto prompt = std::find_if(calls.rbegin(), calls.rend(),
                                         [](const tInGameMenu::tCall& call)
                                         { return call.mPath == "tInGameRoot.fShowHeroOptionsPrompt"; });
        ASSERT_NE(prompt, calls.rend());
        EXPECT_EQ(prompt->mArguments, "0");
    }
}

// Loaded again for a split, the menu tells the new movie what the old one was last told of the
// displays that hold a state until told otherwise, each group in its own order: each visibility
// switch once, with its last value; the timer shown with its seconds; the boss bar shown last,
// with its stage, then the fill told last (a stage's value fills the bar as a health does), and
// its colour (not the bar hidden before it); the action meter's
// items (one told twice with its second value), multiplier, fill, the achievements since its
// last clear and the action last made available. What was hidden or cleared is not told: a
// hidden timer only keeps its seconds, a hidden boss bar nothing. Of 40 achievements the newest
// 32 are told.
TEST(InGameMenu, RefitTellsTheNewMovieTheSwitchesTimerBossBarAndMeterLastTold)
{
    const Ekr::tScopedDevVar noRefresh("Gameplay_Menu_Refresh", "false");
    const tPlayerPtr player(new tPlayer());
    const auto fGroup = [](const tCalls& calls, std::initializer_list<std::string_view> paths)
    {
        tCalls group;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(group),
                     [&](const tInGameMenu::tCall& call)
                     { return std::find(paths.begin(), paths.end(), call.mPath) != paths.end(); });
        return group;
    };
    const std::initializer_list<std::string_view> switches = {"tInGameRoot.fSetIsVisibleCompassBar",
                                                              "tInGameRoot.fSetIsVisibleActionMeterHint",
                                                              "tInGameRoot.fSetIsVisibleLeaderboard"};
    const std::initializer_list<std::string_view> timer = {
        "tInGameRoot.fTimer_Show", "tInGameRoot.fTimer_Set", "tInGameRoot.fTimer_Hide"};
    const std::initializer_list<std::string_view> boss = {
        "tInGameRoot.fShowBossHealthBar", "tInGameRoot.fHideBossHealthBar", "tInGameRoot.fUpdateBossHealth",
        "tInGameRoot.fUpdateBossStage", "tInGameRoot.fUpdateBossHealthColor"};
    const std::initializer_list<std::string_view> goalBoxes = {"tInGameRoot.fRefreshToyBoxHealthUI",
                                                               "tInGameRoot.fRefreshEnemyToyBoxHealthUI"};
    const std::initializer_list<std::string_view> meter = {
        "tInGameRoot.fActionMeterAddItem",           "tInGameRoot.fActionMeterUpdateMultiplier",
        "tInGameRoot.fActionMeterUpdatePercent",     "tInGameRoot.fActionMeterAddAchievement",
        "tInGameRoot.fActionMeterClearAchievements", "tInGameRoot.fNotifyActionAvailable"};

    {
        tInGameMenu menu(*player);
        menu.fInit(1);
        menu.fSetIsVisibleCompassBar(false);
        menu.fSetIsVisibleActionMeterHint(true);
        menu.fSetIsVisibleCompassBar(true);
        menu.fSetIsVisibleLeaderboard(false);
        menu.fTimer_Show(90);
        menu.fTimer_Set(42);
        menu.fShowBossHealthBar(Ekr::tStringPtr("gui/icons/old.png"), u"Old", 2);
        menu.fUpdateBossHealth(0.3f);
        menu.fHideBossHealthBar();
        menu.fShowBossHealthBar(Ekr::tStringPtr("gui/icons/warlord.png"), u"Warlord", 3);
        menu.fUpdateBossHealth(0.6f);
        menu.fUpdateBossHealth(0.4f);
        menu.fUpdateBossStage(1, 0.5f);
        menu.fUpdateBossHealthColor(1.0f, 0.0f, 0.0f, 0.5f);
        menu.fActionMeterAddItem(Ekr::tStringPtr("hero.png"), 0.25f);
        menu.fActionMeterAddItem(Ekr::tStringPtr("jeep.png"), 0.5f);
        menu.fActionMeterAddItem(Ekr::tStringPtr("hero.png"), 0.3f);
        menu.fActionMeterUpdateMultiplier(3);
        menu.fActionMeterUpdatePercent(0.75f);
        menu.fActionMeterAddAchievement(Ekr::tStringPtr("tank.png"));
        menu.fActionMeterClearAchievements();
        menu.fActionMeterAddAchievement(Ekr::tStringPtr("air.png"));
        menu.fActionMeterAddAchievement(Ekr::tStringPtr("special.png"));
        menu.fNotifyActionAvailable(Ekr::tStringPtr("Barrage"), Ekr::tStringPtr("barrage.png"));
        // The goal boxes' bars show once refreshed; a movie loaded again reads them anew.
        menu.fRefreshEnemyToyBoxHealthUI(2);
        menu.fRefreshToyBoxHealthUI(0);
        menu.fRefreshEnemyToyBoxHealthUI(1);
        menu.fClearCalls();
        menu.fRefit(2);
        const tCalls& calls = menu.fCalls();
        EXPECT_EQ(fGroup(calls, goalBoxes), (tCalls{{"tInGameRoot.fRefreshToyBoxHealthUI", "0"},
                                                    {"tInGameRoot.fRefreshEnemyToyBoxHealthUI", "1"}}));
        EXPECT_EQ(fGroup(calls, switches), (tCalls{{"tInGameRoot.fSetIsVisibleCompassBar", "true"},
                                                   {"tInGameRoot.fSetIsVisibleActionMeterHint", "true"},
                                                   {"tInGameRoot.fSetIsVisibleLeaderboard", "false"}}));
        EXPECT_EQ(fGroup(calls, timer),
                  (tCalls{{"tInGameRoot.fTimer_Show", ""}, {"tInGameRoot.fTimer_Set", "42"}}));
        EXPECT_EQ(fGroup(calls, boss),
                  (tCalls{{"tInGameRoot.fShowBossHealthBar", "gui/icons/warlord.png,Warlord,3"},
                          {"tInGameRoot.fUpdateBossStage", "2,0.5"},
                          {"tInGameRoot.fUpdateBossHealth", "0.5"},
                          {"tInGameRoot.fUpdateBossHealthColor", "1,0,0,0.5"}}));
        EXPECT_EQ(fGroup(calls, meter),
                  (tCalls{{"tInGameRoot.fActionMeterAddItem", "hero.png,0.3"},
                          {"tInGameRoot.fActionMeterAddItem", "jeep.png,0.5"},
                          {"tInGameRoot.fActionMeterUpdateMultiplier", "3"},
                          {"tInGameRoot.fActionMeterUpdatePercent", "0.75"},
                          {"tInGameRoot.fActionMeterAddAchievement", "air.png"},
                          {"tInGameRoot.fActionMeterAddAchievement", "special.png"},
                          {"tInGameRoot.fNotifyActionAvailable", "Barrage,barrage.png"}}));
        // Told again, all of it is kept again: a second refit tells the same.
        const tCalls first = calls;
        menu.fClearCalls();
        menu.fRefit(2);
        for (const auto& group : {switches, timer, boss, meter, goalBoxes})
        {
            EXPECT_EQ(fGroup(menu.fCalls(), group), fGroup(first, group));
        }
    }
    {
        // A stage begun (its bar full again) and a hit in it after: the bar shows the hit's
        // fill, told last again.
        tInGameMenu menu(*player);
        menu.fInit(1);
        menu.fShowBossHealthBar(Ekr::tStringPtr("gui/icons/warlord.png"), u"Warlord", 2);
        menu.fUpdateBossHealth(0.0f);
        menu.fUpdateBossStage(1, 1.0f);
        menu.fUpdateBossHealth(0.6f);
        menu.fClearCalls();
        menu.fRefit(2);
        EXPECT_EQ(fGroup(menu.fCalls(), boss),
                  (tCalls{{"tInGameRoot.fShowBossHealthBar", "gui/icons/warlord.png,Warlord,2"},
                          {"tInGameRoot.fUpdateBossStage", "2,1"},
                          {"tInGameRoot.fUpdateBossHealth", "0.6"}}));
    }
    {
        tInGameMenu menu(*player);
        menu.fInit(1);
        menu.fTimer_Show(5);
        menu.fTimer_Hide();
        menu.fShowBossHealthBar(Ekr::tStringPtr("gui/icons/warlord.png"), u"Warlord", 3);
        menu.fUpdateBossHealth(0.4f);
        menu.fHideBossHealthBar();
        std::vector<std::string> names;
        for (int i = 0; i < 40; ++i)
        {
            names.push_back("kill" + std::to_string(i) + ".png");
            menu.fActionMeterAddAchievement(Ekr::tStringPtr(names.back().c_str()));
        }
        menu.fClearCalls();
        menu.fRefit(2);
        const tCalls& calls = menu.fCalls();
        EXPECT_EQ(fGroup(calls, timer), (tCalls{{"tInGameRoot.fTimer_Set", "5"}}));
        EXPECT_TRUE(fGroup(calls, boss).empty());
        EXPECT_TRUE(fGroup(calls, goalBoxes).empty()) << "no goal box refreshed: no bar";
        tCalls newest;
        for (int i = 8; i < 40; ++i)
        {
            newest.push_back({"tInGameRoot.fActionMeterAddAchievement", names[static_cast<std::size_t>(i)]});
        }
        EXPECT_EQ(fGroup(calls, meter), newest);
    }
}

// Without the movie no name plate is made and nothing is called; removing none does nothing.
// A timer shows, then takes its seconds.
TEST(InGameMenu, NamePlatesWaitForTheMovieAndTheTimer)
{
    const tPlayerPtr player(new tPlayer());
    tInGameMenu menu(*player);
    EXPECT_FALSE(menu.fAddNamePlate({u"Ada", Ekr::tStringPtr("gui/icons/tank.png"), player->fTeam()}));
    menu.fRemoveNamePlate(tNamePlatePtr());
    menu.fTimer_Show(90);
    menu.fTimer_Hide();
    EXPECT_EQ(menu.fNamePlates().fPlates().fCount(), 0u);
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fTimer_Show", ""},
                                     {"tInGameRoot.fTimer_Set", "90"},
                                     {"tInGameRoot.fTimer_Hide", ""}}));
}
} // namespace
} // namespace Gav
