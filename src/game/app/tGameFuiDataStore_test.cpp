#include "game/app/tGameFuiDataStore.hpp"

#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiSystem.hpp"
#include "engine/ui/tFuiTest_test.hpp"
#include "game/level/data/tGameMode.hpp"
#include "game/uidata/tLaunchedWaveForUI.hpp"
#include "game/controls/tBaseInGameMenu.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Gav
{
namespace GameFuiDataStoreTest
{
std::string fJoined(const Ekr::tGrowableArray<Ekr::tStringPtr>& pieces)
{
    std::string text;
    for (Ekr::u32 i = 0; i < pieces.fCount(); ++i)
    {
        text += (i == 0 ? "" : "|") + std::string(pieces[i].fCStr());
    }
    return text;
}

TEST(GameFuiDataStoreTest, SplitCommaListTrimsAndDropsEmptyPieces)
{
    struct tCase
    {
        const char* mText;
        const char* mPieces;
    };
    const tCase cases[] = {
        {"", ""},
        {"one", "one"},
        {" a , b ,c ", "a|b|c"},
        {"a,,b", "a|b"},
        {"a, ,b,", "a|b"},
        {",", ""},
        {"\tPerk_Fire ,\tPerk_Ice\t", "Perk_Fire|Perk_Ice"},
    };
    for (const tCase& c : cases)
    {
        Ekr::tGrowableArray<Ekr::tStringPtr> pieces;
        fSplitCommaList(Ekr::tStringPtr(c.mText), pieces);
        EXPECT_EQ(fJoined(pieces), c.mPieces) << '"' << c.mText << '"';
    }
    // The list is appended to, not emptied.
    Ekr::tGrowableArray<Ekr::tStringPtr> pieces;
    pieces.fPushBack(Ekr::tStringPtr("kept"));
    fSplitCommaList(Ekr::tStringPtr("x,y"), pieces);
    EXPECT_EQ(fJoined(pieces), "kept|x|y");
}

TEST(GameFuiDataStoreTest, MedalPreloadsGoPatternByPatternInBronzeSilverGold)
{
    std::vector<Ekr::tFilePathPtr> paths;
    tGameFuiDataStore::fAddMedalTexturePreloads([&](const Ekr::tFilePathPtr& path)
                                                { paths.push_back(path); });
    ASSERT_EQ(paths.size(), 24u);
    const auto fPath = [](const char* text) { return Ekr::tFilePathPtr(text); };
    EXPECT_EQ(paths[0], fPath("gui/textures/endgamescreens/medals/overall_bronze_xxl_g.png"));
    EXPECT_EQ(paths[1], fPath("gui/textures/endgamescreens/medals/overall_silver_xxl_g.png"));
    EXPECT_EQ(paths[2], fPath("gui/textures/endgamescreens/medals/overall_gold_xxl_g.png"));
    EXPECT_EQ(paths[3], fPath("gui/textures/endgamescreens/medals/defensive_bronze_xl_g.png"));
    EXPECT_EQ(paths[23], fPath("gui/textures/endgamescreens/medals/profit_gold_lg_g.png"));
}

struct tAnswers
{
    std::vector<Ekr::s32> mHeard;
    tGameFuiDataStore::tTextInputListener mListener{
        this, [](void* self, Ekr::s32 value) { static_cast<tAnswers*>(self)->mHeard.push_back(value); }};
};

TEST(GameFuiDataStoreTest, TheDialogResultReachesItsListenersOnce)
{
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    store.fRegisterTextInputCallbacks();
    Ekr::tFuiNativeFunctions& functions = Ekr::tFuiNativeFunctions::fInstance();
    ASSERT_TRUE(functions.fContains("TextInputDialog.OnCancel"));
    ASSERT_TRUE(functions.fContains("TextInputDialog.OnAccept"));

    // Without the front end's movie the dialog does not open and nobody joins.
    tAnswers answers;
    store.fShowTextInputDialog(answers.mListener, u"Name", u"");
    functions.fCall("TextInputDialog.OnAccept");
    EXPECT_TRUE(answers.mHeard.empty());

    // Joined twice, heard once; after the cancel nobody is left for the accept.
    tGameFuiDataStore::fTextInputDialogResult().fConnect(&answers.mListener);
    tGameFuiDataStore::fTextInputDialogResult().fConnect(&answers.mListener);
    functions.fCall("TextInputDialog.OnCancel");
    EXPECT_EQ(answers.mHeard, std::vector<Ekr::s32>{0});
    functions.fCall("TextInputDialog.OnAccept");
    EXPECT_EQ(answers.mHeard, std::vector<Ekr::s32>{0});
}

// The UI classes come in one order, the launched waves' last; an entry answers its icon, its
// count and its unit type's icon ("" for none).
TEST(GameFuiDataStoreTest, UIClassesRegisterInOrderWithTheLaunchedWavesLast)
{
    const auto rows = tGameFuiDataStore::fUIClassRows();
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_STREQ(rows.front().mName, "tSocialFeed::tWallPostUIData");
    EXPECT_STREQ(rows[16].mName, "tHeroConfigInfo");
    EXPECT_STREQ(rows.back().mName, "GameFuiStoreProviders::tLaunchedWaveForUI");
    tGameFuiDataStore::fRegisterUIClasses();
    tGameFuiDataStore::fRegisterUIClasses();

    GameFuiStoreProviders::tLaunchedWaveForUI wave(Ekr::tFilePathPtr("Gui\\Tank_Wave.png"),
                                                   Ekr::tFilePathPtr(), 2);
    const Ekr::tDataStoreObject object = Ekr::tFuiDataStore::fInstance().fObject(
        &wave, GameFuiStoreProviders::tLaunchedWaveForUI::cDataStoreName);
    ASSERT_NE(object.mClass, nullptr);
    Ekr::tDataStoreResult answer;
    ASSERT_TRUE(
        Ekr::tFuiDataStore::fRequest(object, "NumLaunchedUnits", Ekr::tDataStoreResult::cInt, {}, answer));
    EXPECT_EQ(answer.mInt, 2);
    ASSERT_TRUE(
        Ekr::tFuiDataStore::fRequest(object, "GetIconPath", Ekr::tDataStoreResult::cText, {}, answer));
    EXPECT_EQ(answer.mText.fToCString(), "gui\\tank_wave.png");
    ASSERT_TRUE(
        Ekr::tFuiDataStore::fRequest(object, "UnitTypeIconPath", Ekr::tDataStoreResult::cText, {}, answer));
    EXPECT_EQ(answer.mText.fToCString(), "");
}

// A hero's data file is addressed by the fixed table names; the null name is the
// requirements' and any other is a wave's units.
TEST(GameFuiDataStoreTest, HeroTablesByName)
{
    const struct
    {
        const char* mName;
        Ekr::u32 mKind;
    } cases[] = {{"p0", 0}, {"e2", 5}, {"t0", 6}, {"tu", 7}, {"w", 8}, {"vu", 10}, {"", 12}, {"WAVE_A", 12}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(tHeroTableRef::fTableKind(Ekr::tStringPtr(c.mName)), c.mKind) << c.mName;
    }
    EXPECT_EQ(tHeroTableRef::fTableKind(Ekr::tStringPtr()), 11u);
    EXPECT_EQ(tHeroTableRef().fFile(), nullptr);
    EXPECT_EQ(tGameFuiDataStore::fInstance().fFindHero(Ekr::tStringPtr("NOBODY")), nullptr);
}

// The front end makes only the system menu; a level adds its end-game, pause and fly-in
// menus, which go with it while the system menu stays.
TEST(GameFuiDataStoreTest, TheFrontEndMakesNoLevelMenus)
{
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    tGameMode frontEnd;
    frontEnd.mState = tGameMode::cStateFrontEnd;
    store.fCreateInGameMenus(frontEnd);
    EXPECT_NE(store.fSystemMenu(), nullptr);
    EXPECT_EQ(store.fEndGameMenu(), nullptr);
    EXPECT_EQ(store.fPauseMenu(), nullptr);
    EXPECT_EQ(store.fFlyInRoot(), nullptr);
    // Closing a pause menu that is not there is nothing.
    store.fClosePauseMenu();
    store.fReleaseInGameMenus();

    tSystemMenu* const system = store.fSystemMenu();
    tGameMode level;
    level.mState = tGameMode::cStateNormal;
    store.fCreateInGameMenus(level);
    EXPECT_EQ(store.fSystemMenu(), system);
    EXPECT_NE(store.fEndGameMenu(), nullptr);
    EXPECT_NE(store.fPauseMenu(), nullptr);
    ASSERT_NE(store.fFlyInRoot(), nullptr);
    EXPECT_FLOAT_EQ(store.fFlyInRoot()->fCanvas().fZPos(), 4 * 0.00011f);
    EXPECT_FLOAT_EQ(system->fCanvas().fZPos(), 0.00011f);
    store.fOnTick(0.016f);
    store.fReleaseInGameMenus();
    EXPECT_EQ(store.fFlyInRoot(), nullptr);
    EXPECT_EQ(store.fPauseMenu(), nullptr);
    EXPECT_EQ(store.fSystemMenu(), system);
}

// The sample tree's front-end movie, played on the Flash player stand-in.
class GameFrontEndTest : public Ekr::tFuiTest
{
protected:
    void SetUp() override
    {
        tFuiTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/frontend.swfml");
        ASSERT_TRUE(file.good());
        std::stringstream source;
        source << file.rdbuf();
        fWriteMovie(tGameFuiDataStore::cFrontEndMoviePath, source.str());
    }
    void TearDown() override
    {
        tGameFuiDataStore::fInstance().fSetFrontEndActive(false);
        tFuiTest::TearDown();
    }
};

TEST_F(GameFrontEndTest, TurnedOnTwiceTheMovieLoadsAndIsCreatedOnce)
{
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    // Exported twice, the global instance is listed once.
    store.fExportFuiInterface();
    const Ekr::u32 instances = Ekr::tFuiDataStore::fInstance().fInstanceCount();
    store.fExportFuiInterface();
    EXPECT_EQ(Ekr::tFuiDataStore::fInstance().fInstanceCount(), instances);
    EXPECT_EQ(Ekr::tFuiDataStore::fInstance().fFindInstance("gameFuiDataStore").mInstance, &store);
    store.fRegisterTextInputCallbacks();
    // A change of players keeps the front end's relay as it was: inactive before the front end,
    // active in it.
    store.fOnPlayersChanged();
    EXPECT_FALSE(store.fFrontEndRelayActive());
    store.fSetFrontEndActive(true);
    store.fOnPlayersChanged();
    EXPECT_TRUE(store.fFrontEndRelayActive());
    Ekr::tFuiPlayer* movie = store.fFrontEndMovie();
    ASSERT_NE(movie, nullptr);
    store.fSetFrontEndActive(true);
    EXPECT_EQ(store.fFrontEndMovie(), movie);
    double created = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "frontEnd.created", created));
    EXPECT_EQ(created, 1.0);
    std::vector<std::string> creates;
    for (const std::string& call : fCallsOf(Ekr::tFuiPlayerPtr(movie)))
    {
        if (call.rfind("Call fCreate", 0) == 0)
        {
            creates.push_back(call);
        }
    }
    EXPECT_EQ(creates.size(), 1u);
    // Its "fCreate" found the store by its global name.
    double found = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "frontEnd.storeFound", found));
    EXPECT_NE(found, 0.0);

    // The dialog's texts reach the movie as UTF-16.
    tAnswers answers;
    store.fShowTextInputDialog(answers.mListener, u"Clan name \u00e9", u"Avu");
    store.fShowTextInputDialog(answers.mListener, u"Clan name \u00e9", u"Avu");
    store.fSetTextInputDialogText(u"Avus");
    std::u16string text;
    ASSERT_TRUE(Platform::Flash::Test::fReadWide(movie->fHandle(), "frontEnd.dialogDescription", text));
    EXPECT_EQ(text, u"Clan name \u00e9");
    ASSERT_TRUE(Platform::Flash::Test::fReadWide(movie->fHandle(), "frontEnd.dialogText", text));
    EXPECT_EQ(text, u"Avus");
    Ekr::tFuiNativeFunctions::fInstance().fCall("TextInputDialog.OnAccept");
    EXPECT_EQ(answers.mHeard, std::vector<Ekr::s32>{1});

    store.fSetFrontEndActive(false);
    EXPECT_EQ(store.fFrontEndMovie(), nullptr);
}

// A press of "Play" by the mouse, as the window delivers it (move, left button down and up over
// the button), asks the game to start through gameApp's "StartGame"; a click beside the buttons
// asks nothing.
TEST_F(GameFrontEndTest, ClickingPlayAsksTheGameToStart)
{
    Ekr::tFuiDataStore& data = Ekr::tFuiDataStore::fInstance();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    store.fExportFuiInterface();
    int starts = 0;
    data.fRegisterClass("tFrontEndStartProbe")
        .fAddFunction({"StartGame", Ekr::tDataStoreFunction::tIntFunction(
                                        [](void* probe, Ekr::tFuiFunctionArgs&)
                                        {
                                            ++*static_cast<int*>(probe);
                                            return 0;
                                        })});
    ASSERT_TRUE(data.fRegisterInstance("gameApp", "tFrontEndStartProbe", &starts));
    store.fSetFrontEndActive(true);
    Ekr::tFuiPlayer* const movie = store.fFrontEndMovie();
    ASSERT_NE(movie, nullptr);
    // A display of 640 x 360: the 1280 x 720 stage at half scale. The events go to the player
    // as the engine's input hands them on.
    const Platform::Flash::tPlayer handle = movie->fHandle();
    Platform::Flash::fPlayerSetDisplaySize(handle, 640, 360);
    const auto click = [handle](float stageX, float stageY)
    {
        Platform::Flash::tEvent event;
        Platform::Flash::fMakeEventMouseMove(event, static_cast<Ekr::s32>(stageX * 0.5f),
                                             static_cast<Ekr::s32>(stageY * 0.5f));
        Platform::Flash::fPlayerDispatchEvent(handle, event, nullptr);
        for (const std::uint32_t type : {Platform::Flash::cEventLeftDown, Platform::Flash::cEventLeftUp})
        {
            Platform::Flash::fMakeEventMouseButton(event, type);
            Platform::Flash::fPlayerDispatchEvent(handle, event, nullptr);
        }
    };
    // Beside the buttons; then the middle of "Play" (490..790 by 360..430).
    click(200.0f, 400.0f);
    EXPECT_EQ(starts, 0);
    click(640.0f, 395.0f);
    EXPECT_EQ(starts, 1);
    double pressed = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "frontEnd.playPressed", pressed));
    EXPECT_EQ(pressed, 1.0);
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "frontEnd.quitPressed", pressed));
    EXPECT_EQ(pressed, 0.0);
    data.fRemoveInstance("gameApp");
    store.fSetFrontEndActive(false);
}
// The sample tree's HUD movie, played on the Flash player stand-in: the money, the timer and
// the newest message the HUD root sends land in the variables its text fields show.
class GameHudMovieTest : public Ekr::tFuiTest
{
};

TEST_F(GameHudMovieTest, TheHudRootsCallsFillTheFieldsVariables)
{
    std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/ingameroot.swfml");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    fWriteMovie("gui/flash/ingameroot.swf", source.str());
    const tPlayerPtr player(new tPlayer());
    tInGameMenu menu(*player);
    menu.fInit(1);
    ASSERT_NE(menu.fBase(), nullptr);
    Ekr::tFuiPlayer* const movie = menu.fBase()->fMovie();
    ASSERT_NE(movie, nullptr);
    menu.fSetMoney(1234);
    menu.fTimer_Show(45);
    menu.fShowMessage(Ekr::tStringPtr("Wave_Incoming"));
    double money = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "hud.money", money));
    EXPECT_EQ(money, 1234.0);
    double seconds = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "hud.timer", seconds));
    EXPECT_EQ(seconds, 45.0);
    std::string text;
    ASSERT_TRUE(Platform::Flash::Test::fReadString(movie->fHandle(), "hud.message", text));
    EXPECT_EQ(text, "Wave_Incoming");
}

// The sample tree's results movie: made, it reads the first player's score and medal through
// gameApp's "player" 0 into the variables its fields show.
class GameResultsMovieTest : public Ekr::tFuiTest
{
};

TEST_F(GameResultsMovieTest, ItShowsTheFirstPlayersScoreAndLeavesThroughTheMenu)
{
    std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/endgameroot.swfml");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    fWriteMovie("gui/flash/endgameroot.swf", source.str());
    Ekr::tFuiDataStore& data = Ekr::tFuiDataStore::fInstance();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    tGameFuiDataStore::fInstance().fExportFuiInterface();
    // The game's side: an app whose player 0 scored 4200 with medal 2.
    struct tProbe
    {
        int mPlayerAsked = -1;
    } probe;
    using tFunction = Ekr::tDataStoreFunction;
    data.fRegisterClass("tResultsPlayerProbe")
        .fAddFunction({"levelScore", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&) { return 4200; })})
        .fAddFunction({"levelMedal", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&) { return 2; })});
    data.fRegisterClass("tResultsAppProbe")
        .fAddFunction({"player", tFunction::tObjectFunction(
                                     [](void* instance, Ekr::tFuiFunctionArgs& args)
                                     {
                                         auto& p = *static_cast<tProbe*>(instance);
                                         p.mPlayerAsked = args.fNextInt();
                                         return Ekr::tFuiDataStore::fInstance().fObject(instance,
                                                                                       "tResultsPlayerProbe");
                                     })});
    ASSERT_TRUE(data.fRegisterInstance("gameApp", "tResultsAppProbe", &probe));
    const Ekr::tFuiPlayerPtr movie =
        Ekr::tFuiSystem::fInstance().fLoadAndPlayMovie(Ekr::tFilePathPtr("gui/flash/endgameroot.swf"), 1);
    ASSERT_TRUE(movie);
    Ekr::tFuiCallDesc create;
    create.mName = Ekr::tStringPtr("fCreate");
    EXPECT_TRUE(movie->fCallFunction(create));
    EXPECT_EQ(probe.mPlayerAsked, 0);
    double value = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "results.score", value));
    EXPECT_EQ(value, 4200.0);
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "results.medal", value));
    EXPECT_EQ(value, 2.0);
    data.fRemoveInstance("gameApp");
}

// The fly-in root loads its movie once however often it is asked, and its caption calls reach
// the movie, the skip button's with its flag.
class FlyInRootTest : public Ekr::tFuiTest
{
};

TEST_F(FlyInRootTest, LoadedTwiceTheMovieIsCreatedOnce)
{
    fWriteMovie(tInGameFlyInRoot::cMoviePath, R"(
movie tInGameRoot
rate 30
frames 2 loop
function fCreate
end
function tInGameRoot.fShowFlyInText
end
function tInGameRoot.fSetIsVisibleSkipButton
end
)");
    const tInGameFlyInRootPtr root(new tInGameFlyInRoot());
    root->fLoad();
    Ekr::tFuiPlayer* const movie = root->fMovie();
    ASSERT_NE(movie, nullptr);
    root->fLoad();
    EXPECT_EQ(root->fMovie(), movie);
    root->fShowFlyInText();
    root->fSetIsVisibleSkipButton(true);
    std::vector<std::string> calls;
    for (const std::string& call : fCallsOf(Ekr::tFuiPlayerPtr(movie)))
    {
        if (call.rfind("Call ", 0) == 0)
        {
            calls.push_back(call);
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"Call fCreate 0", "Call tInGameRoot.fShowFlyInText 0",
                                               "Call tInGameRoot.fSetIsVisibleSkipButton 1"}));
    root->fReleaseMovie();
}
} // namespace GameFuiDataStoreTest
} // namespace Gav
