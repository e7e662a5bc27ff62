#include "game/app/tGameFuiDataStore.hpp"

#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "game/app/tGameApp.hpp"
#include "game/app/settings/tAppGraphicsSettings.hpp"
#include "tablec/TableCompiler.hpp"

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
#include "game/uidata/tMessageContext.hpp"
#include "game/uidata/tMessageTable.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tScopedMessageTable_test.hpp"
#include "engine/base/localisation/tFakeStringTable_test.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "support/TableSource.hpp"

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

// While the pause screen or the results show, the HUD's layers are hidden (only the screen's dim
// stage lies over the level); they show again as the pause closes and as the level's menus go.
TEST(GameFuiDataStoreTest, ThePauseAndTheResultsHideTheHudLayers)
{
    struct tLayers final : tMenuServices
    {
        void fSetHudLayersHidden(bool hidden) override
        {
            if (mCalls.empty() || mCalls.back() != hidden)
            {
                mCalls.push_back(hidden);
            }
        }
        std::vector<bool> mCalls;
    } layers;
    tMenuServices::tScoped scope(layers);
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    tGameMode level;
    level.mState = tGameMode::cStateNormal;
    store.fCreateInGameMenus(level);
    ASSERT_NE(store.fPauseMenu(), nullptr);
    store.fOnTick(0.016f);
    EXPECT_EQ(layers.mCalls, (std::vector<bool>{false}));
    store.fPauseMenu()->fSetShown(true);
    store.fOnTick(0.016f);
    EXPECT_EQ(layers.mCalls, (std::vector<bool>{false, true})) << "paused";
    store.fClosePauseMenu();
    store.fOnTick(0.016f);
    EXPECT_EQ(layers.mCalls, (std::vector<bool>{false, true, false})) << "resumed";
    store.fShowEndGameMenu();
    store.fOnTick(0.016f);
    EXPECT_EQ(layers.mCalls, (std::vector<bool>{false, true, false, true})) << "the results";
    store.fReleaseInGameMenus();
    EXPECT_EQ(layers.mCalls, (std::vector<bool>{false, true, false, true, false})) << "the level gone";
}

// What a button of the sample movies asks of gameApp: the count of the requests a test names
// and the sounds it posts through "AudioEvent", in order.
struct tButtonAppProbe
{
    int mRequests = 0;
    std::vector<std::string> mSounds;

    static Ekr::tDataStoreFunction fAudioEvent()
    {
        return {"AudioEvent",
                Ekr::tDataStoreFunction::tVoidFunction(
                    [](void* app, Ekr::tFuiFunctionArgs& args)
                    { static_cast<tButtonAppProbe*>(app)->mSounds.push_back(args.fNextString()); })};
    }
};

// A click at a point of the 1280 x 720 stage on a display of 640 x 360 (the stage at half scale),
// as the window delivers it: a move, then the left button down and up.
void fClick(Ekr::tFuiPlayer& movie, float stageX, float stageY)
{
    const Platform::Flash::tPlayer handle = movie.fHandle();
    Platform::Flash::fPlayerSetDisplaySize(handle, 640, 360);
    Platform::Flash::tEvent event;
    Platform::Flash::fMakeEventMouseMove(event, static_cast<Ekr::s32>(stageX * 0.5f),
                                         static_cast<Ekr::s32>(stageY * 0.5f));
    Platform::Flash::fPlayerDispatchEvent(handle, event, nullptr);
    for (const std::uint32_t type : {Platform::Flash::cEventLeftDown, Platform::Flash::cEventLeftUp})
    {
        Platform::Flash::fMakeEventMouseButton(event, type);
        Platform::Flash::fPlayerDispatchEvent(handle, event, nullptr);
    }
}

// The texts the localisation manager answers (English only), unloaded however the test ends.
struct tScopedTexts
{
    Ekr::Testing::tEnglishSources mSources;
    explicit tScopedTexts(Ekr::Testing::tTexts texts)
    {
        mSources.mTexts = std::move(texts);
        Ekr::tLocMgr::fInstance().fUnload();
        Ekr::tLocMgr::fInstance().fSetSources(&mSources);
        Ekr::tLocMgr::fInstance().fLoadStringTables();
    }
    ~tScopedTexts()
    {
        Ekr::tLocMgr::fInstance().fUnload();
        Ekr::tLocMgr::fInstance().fSetSources(nullptr);
    }
};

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
    tButtonAppProbe probe;
    data.fRegisterClass("tFrontEndStartProbe")
        .fAddFunction({"StartGame", Ekr::tDataStoreFunction::tIntFunction(
                                        [](void* app, Ekr::tFuiFunctionArgs&)
                                        {
                                            ++static_cast<tButtonAppProbe*>(app)->mRequests;
                                            return 0;
                                        })})
        .fAddFunction(tButtonAppProbe::fAudioEvent());
    ASSERT_TRUE(data.fRegisterInstance("gameApp", "tFrontEndStartProbe", &probe));
    store.fSetFrontEndActive(true);
    Ekr::tFuiPlayer* const movie = store.fFrontEndMovie();
    ASSERT_NE(movie, nullptr);
    // Beside the buttons; then the middle of "Play" (490..790 by 360..430), which clicks.
    fClick(*movie, 200.0f, 400.0f);
    EXPECT_EQ(probe.mRequests, 0);
    EXPECT_TRUE(probe.mSounds.empty());
    fClick(*movie, 640.0f, 395.0f);
    EXPECT_EQ(probe.mRequests, 1);
    EXPECT_EQ(probe.mSounds, (std::vector<std::string>{"Play_UI_Click"}));
    double pressed = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "frontEnd.playPressed", pressed));
    EXPECT_EQ(pressed, 1.0);
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "frontEnd.quitPressed", pressed));
    EXPECT_EQ(pressed, 0.0);
    data.fRemoveInstance("gameApp");
    store.fSetFrontEndActive(false);
}

// The front end's options screen on a settings object of its own: "Options" (490..790 by
// 646..702) opens it over "Play"; the brightness row's ">" (806..834 by 396..424 of the stage)
// moves the brightness by 0.1 up to 1 and no further, its "<" (646..674) back by 0.1, and the
// movie's field shows what the settings hold; "Revert" (708..828 by 646..698) returns to the
// settings captured as the screen opened and closes it ("Play" back). Opened again, the shadow
// quality's ">" (row 5, 456..484) makes low medium and "Keep" (580..700) commits it.
TEST_F(GameFrontEndTest, TheOptionsScreenStepsTheSettingsAndRevertsOrKeepsThem)
{
    Ekr::tFuiDataStore& data = Ekr::tFuiDataStore::fInstance();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    store.fExportFuiInterface();
    tAppGraphicsSettings::fExportDataStore();
    tAppGraphicsSettings::fClearDisplayModes();
    struct tProbe : tButtonAppProbe
    {
        tAppGraphicsSettings mSettings;
    } probe;
    data.fRegisterClass("tFrontEndOptionsProbe")
        .fAddFunction(
            {"ProfileGraphicsSettingsForScript", Ekr::tDataStoreFunction::tObjectFunction(
                                                     [](void* app, Ekr::tFuiFunctionArgs&)
                                                     {
                                                         return Ekr::tFuiDataStore::fInstance().fObject(
                                                             &static_cast<tProbe*>(app)->mSettings,
                                                             tAppGraphicsSettings::cDataStoreName);
                                                     })})
        .fAddFunction(tButtonAppProbe::fAudioEvent());
    ASSERT_TRUE(
        data.fRegisterInstance("gameApp", "tFrontEndOptionsProbe", static_cast<tButtonAppProbe*>(&probe)));
    store.fSetFrontEndActive(true);
    Ekr::tFuiPlayer* const movie = store.fFrontEndMovie();
    ASSERT_NE(movie, nullptr);
    const Platform::Flash::tPlayer handle = movie->fHandle();
    const auto shownBrightness = [handle]
    {
        double value = -1.0;
        EXPECT_TRUE(Platform::Flash::Test::fReadNumber(handle, "optionsScreen.brightness", value));
        return value;
    };
    tAppGraphicsSettings& settings = probe.mSettings;
    ASSERT_FLOAT_EQ(settings.mBrightness, 0.4f);
    EXPECT_TRUE(Platform::Flash::Test::fObjectVisible(handle, "play"));
    fClick(*movie, 640.0f, 674.0f);
    EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "optionsPanel"), 2u);
    EXPECT_FALSE(Platform::Flash::Test::fObjectVisible(handle, "play")) << "the screen stands over Play";
    EXPECT_NEAR(shownBrightness(), 0.4, 1e-6);
    for (const float expected : {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f})
    {
        fClick(*movie, 820.0f, 410.0f);
        EXPECT_NEAR(settings.mBrightness, expected, 1e-5f);
        EXPECT_NEAR(shownBrightness(), expected, 1e-5);
    }
    fClick(*movie, 660.0f, 410.0f);
    EXPECT_NEAR(settings.mBrightness, 0.9f, 1e-5f);
    fClick(*movie, 768.0f, 672.0f);
    EXPECT_FLOAT_EQ(settings.mBrightness, 0.4f) << "Revert returns to what the screen opened with";
    EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "optionsPanel"), 1u);
    EXPECT_TRUE(Platform::Flash::Test::fObjectVisible(handle, "play"));

    ASSERT_EQ(settings.mShadowQuality, 1);
    fClick(*movie, 640.0f, 674.0f);
    fClick(*movie, 820.0f, 470.0f);
    EXPECT_EQ(settings.mShadowQuality, 2);
    EXPECT_EQ(tAppGraphicsSettings::fCommitted().mShadowQuality, 1) << "not kept yet";
    fClick(*movie, 640.0f, 672.0f);
    EXPECT_EQ(tAppGraphicsSettings::fCommitted().mShadowQuality, 2);
    EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "optionsPanel"), 1u);
    EXPECT_EQ(probe.mSounds.size(), 13u);
    EXPECT_EQ(probe.mSounds.at(9), "Play_UI_Back") << "Revert sounds as a menu is left";
    data.fRemoveInstance("gameApp");
    store.fSetFrontEndActive(false);
}

// On the game's own side: in the front end, the player who joined has the development table's
// first level chosen, so a click on "Play" requests that level ("dev_level" of the sample's
// level tables, map type 5, its map "levels/dev/dev.ekrml") without the front-end script's timer;
// a click on "Quit" (490..790 by 460..530) ends the program's loop.
TEST_F(GameFrontEndTest, PlayRequestsTheDevelopmentLevelAndQuitEndsTheProgram)
{
    tGameApp app;
    const Ekr::tRefCounterPtr<Ekr::tFolderResourceProvider> provider(
        new Ekr::tFolderResourceProvider([](std::function<void()>) {}));
    provider->fSetRoot(Ekr::tFilePathPtr("data"));
    app.fResourceDepot().fAddProvider(Ekr::tResourceProviderPtr(provider.fGetRawPtr()));
    std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/datatables/levelresources.tab");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    std::vector<Ekr::u8> image;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(source.str(), image, error)) << error;
    fWriteRaw("data/datatables/levelresources.tabb", std::string(image.begin(), image.end()));
    app.fSetDataTable(
        tGameApp::cLevelResourcesTable,
        app.fResourceDepot().fQueryLoadBlock(
            Ekr::fResourceIdFromPath(Ekr::tFilePathPtr("datatables/levelresources.tab")), &app));
    ASSERT_NE(app.fLevelTable(tGameApp::cLevelResourcesTable), nullptr);
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    app.fRegisterDataStore();
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    store.fExportFuiInterface();

    // Outside the front end a joining player chooses nothing.
    app.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    ASSERT_NE(app.fFrontEndPlayer(), nullptr);
    EXPECT_EQ(app.fFrontEndPlayer()->fData().fSelectedLevel(), nullptr);
    tLevelLoadInfo frontEnd;
    app.fGetLevelLoadInfo(frontEnd, 0, 0);
    ASSERT_EQ(frontEnd.mMapType, 0);
    app.fSetCurrentLevelLoadInfo(frontEnd);
    app.fResetPlayers();
    app.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    const tLevelUIData* const chosen = app.fFrontEndPlayer()->fData().fSelectedLevel();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->mLevelKey.fView(), "dev_level");

    store.fSetFrontEndActive(true);
    Ekr::tFuiPlayer* const movie = store.fFrontEndMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(app.fLevelSwitchPending());
    fClick(*movie, 640.0f, 395.0f);
    ASSERT_TRUE(app.fLevelSwitchPending());
    const tLevelLoadInfo& next = app.fNextLevelLoadInfo();
    EXPECT_EQ(next.mMapType, 5);
    EXPECT_EQ(next.mLevelIndex, 0);
    EXPECT_EQ(next.mRowName.fView(), "dev_level");
    EXPECT_EQ(next.mMapPath, Ekr::tFilePathPtr("levels/dev/dev.ekrml"));

    EXPECT_TRUE(app.fKeepRunning());
    fClick(*movie, 640.0f, 495.0f);
    EXPECT_FALSE(app.fKeepRunning());
    store.fSetFrontEndActive(false);
}
// The sample hero's campaign is the development table: in the front end, "Levels" (90..390 by
// 290..346) lists that table's levels in row order under their names, a button each (the
// panel's twelve from 356, 28 apart, 26 high), and hides the buttons past them; a click on a
// level's button requests that level (the row of "range_level", its map as the table gives it)
// in place of the one chosen before (the command line's). While the list shows, "Back" stands
// where "Levels" was and closes it.
TEST_F(GameFrontEndTest, TheLevelListShowsTheHerosLevelsAndAClickStartsOne)
{
    const std::vector<TestSupport::tTableSourceRow> levels = TestSupport::fTableSourceRows(
        std::string(GAV_SAMPLE_DATA_SOURCE) + "/datatables/levelresources.tab", "Dev");
    ASSERT_GE(levels.size(), 2u);
    ASSERT_LT(levels.size(), 12u) << "the list shows twelve: one past the last stays hidden";
    // The sample's English texts (its level names are plain ASCII).
    Ekr::Testing::tTexts english;
    for (const auto& [id, text] :
         TestSupport::fTextSourceLines(std::string(GAV_SAMPLE_DATA_SOURCE) + "/loc/en/text.locml"))
    {
        english[id] = std::u16string(text.begin(), text.end());
    }
    const tScopedTexts texts(english);

    tGameApp app;
    const Ekr::tRefCounterPtr<Ekr::tFolderResourceProvider> provider(
        new Ekr::tFolderResourceProvider([](std::function<void()>) {}));
    provider->fSetRoot(Ekr::tFilePathPtr("data"));
    app.fResourceDepot().fAddProvider(Ekr::tResourceProviderPtr(provider.fGetRawPtr()));
    const auto fTable = [&](const char* path)
    {
        std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/" + path);
        std::stringstream source;
        source << file.rdbuf();
        std::vector<Ekr::u8> image;
        std::string error;
        EXPECT_TRUE(Ekr::Tools::fCompileTableSource(source.str(), image, error)) << path << ": " << error;
        fWriteRaw(std::string("data/") + path + "b", std::string(image.begin(), image.end()));
        return app.fResourceDepot().fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(path)), &app);
    };
    const Ekr::tResourcePtr levelTables = fTable("datatables/levelresources.tab");
    app.fSetDataTable(tGameApp::cLevelResourcesTable, levelTables);
    ASSERT_NE(app.fLevelTable(tGameApp::cLevelResourcesTable), nullptr);
    // The heroes' records track the level tables; the hero table names the campaigns.
    struct tHeroTables
    {
        tHeroTables(const Ekr::tResourcePtr& heroes, const Ekr::tResourcePtr& levels,
                    const Ekr::lip::tDataTableFile* file)
        {
            loaded = tHeroTable::fLoadGlobal(heroes, 0) != nullptr;
            tHeroTable::fSetCampaignFile(file);
            tCampaignProgress::fSetLevelTablesFile(levels);
        }
        ~tHeroTables()
        {
            tCampaignProgress::fSetLevelTablesFile(Ekr::tResourcePtr());
            tHeroTable::fSetCampaignFile(nullptr);
            tHeroTable::fReleaseGlobal();
        }
        bool loaded = false;
    } const heroes(fTable("datatables/heros.tab"), levelTables,
                   app.fLevelTable(tGameApp::cLevelResourcesTable));
    ASSERT_TRUE(heroes.loaded);
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    app.fRegisterDataStore();
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    store.fExportFuiInterface();
    store.fRegisterUIClasses();
    tLevelLoadInfo frontEnd;
    app.fGetLevelLoadInfo(frontEnd, 0, 0);
    app.fSetCurrentLevelLoadInfo(frontEnd);
    // The command line's level is chosen as the player joins, before his profile lists the
    // hero's campaign; it stays the choice in the campaign listed.
    app.fSetStartLevel("skirmish_level");
    app.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    tPlayer* const player = app.fFrontEndPlayer();
    ASSERT_NE(player, nullptr);
    player->fGetUserProfile()->fRefreshHeroRecords();
    player->fRebuildData();
    ASSERT_NE(player->fData().fSelectedLevel(), nullptr);
    EXPECT_EQ(player->fData().fSelectedLevel()->mLevelKey.fView(), "skirmish_level");
    EXPECT_EQ(player->fData().mCampaignsByMapType[tPlayerUIData::cOwnCampaignList][0].mLevels.fCount(),
              levels.size());

    store.fSetFrontEndActive(true);
    Ekr::tFuiPlayer* const movie = store.fFrontEndMovie();
    ASSERT_NE(movie, nullptr);
    const auto fRow = [&](std::size_t k, bool& shown)
    {
        Platform::Flash::Test::tObjectState button;
        Platform::Flash::Test::tObjectState label;
        const std::string path = "levelPanel.level" + std::to_string(k);
        EXPECT_TRUE(Platform::Flash::Test::fObjectState(movie->fHandle(), path, button)) << path;
        EXPECT_TRUE(Platform::Flash::Test::fObjectState(movie->fHandle(), path + ".label", label)) << path;
        shown = button.mShown;
        return label.mText;
    };
    bool shown = true;
    fRow(0, shown);
    EXPECT_FALSE(shown) << "the list waits for \"Levels\"";
    fClick(*movie, 240.0f, 318.0f);
    std::size_t range = levels.size();
    for (std::size_t k = 0; k < levels.size(); ++k)
    {
        const std::u16string& name = english.at(levels[k].at("Name"));
        EXPECT_EQ(fRow(k, shown), std::string(name.begin(), name.end())) << k;
        EXPECT_TRUE(shown) << k;
        range = levels[k].at("row") == "range_level" ? k : range;
    }
    fRow(levels.size(), shown);
    EXPECT_FALSE(shown) << "no level past the table's";
    ASSERT_LT(range, levels.size());
    // "Back", in the place of "Levels" while the list shows, closes the list and brings
    // "Levels" back, which opens it again; nothing is requested meanwhile.
    const auto fShown = [&](const char* path)
    {
        Platform::Flash::Test::tObjectState object;
        EXPECT_TRUE(Platform::Flash::Test::fObjectState(movie->fHandle(), path, object)) << path;
        return object.mShown;
    };
    EXPECT_FALSE(fShown("levels"));
    EXPECT_TRUE(fShown("levelPanel.back"));
    fClick(*movie, 240.0f, 318.0f);
    EXPECT_FALSE(fShown("levelPanel.back"));
    EXPECT_TRUE(fShown("levels"));
    fRow(range, shown);
    EXPECT_FALSE(shown) << "the list closed";
    fClick(*movie, 240.0f, 356.0f + 7.0f + 28.0f * static_cast<float>(range) + 13.0f);
    EXPECT_FALSE(app.fLevelSwitchPending()) << "a closed list's button took a click";
    fClick(*movie, 240.0f, 318.0f);
    fRow(range, shown);
    EXPECT_TRUE(shown) << "\"Levels\" opens the list again";

    EXPECT_FALSE(app.fLevelSwitchPending());
    fClick(*movie, 240.0f, 356.0f + 7.0f + 28.0f * static_cast<float>(range) + 13.0f);
    ASSERT_TRUE(app.fLevelSwitchPending());
    const tLevelLoadInfo& next = app.fNextLevelLoadInfo();
    EXPECT_EQ(next.mMapType, 5);
    EXPECT_EQ(next.mLevelIndex, static_cast<Ekr::s32>(range));
    EXPECT_EQ(next.mRowName.fView(), "range_level");
    EXPECT_EQ(next.mMapPath, Ekr::tFilePathPtr(levels[range].at("Map").c_str()));
    const tLevelUIData* const chosen = player->fData().fSelectedLevel();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->mLevelKey.fView(), "range_level") << "Play starts it again";
    store.fSetFrontEndActive(false);
}

// The sample tree's HUD movie, played on the Flash player stand-in: the money, the timer and
// the first line of the newest message the HUD root sends (read back through the message it
// was handed) land in the variables its text fields show; a message the table lacks leaves the
// field as it was, and a message goes from the stage after its three seconds. Name plates take ids from 0 and
// are set up with the name, the icon and whether the unit is of the owner's team; removing one tells the
// movie and leaves the rest.
class GameHudMovieTest : public Ekr::tFuiTest
{
};

TEST_F(GameHudMovieTest, TheHudRootsCallsFillTheFieldsVariables)
{
    // The texts the messages are localised from.
    const tScopedTexts texts({{"Message_WaveIncoming", u"A wave comes"}});
    tMessage::fExportFuiInterface();
    tMessageContext::fExportFuiInterface();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    const Testing::tScopedMessageTable messages;
    ASSERT_TRUE(messages.fOk()) << messages.fError();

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
    menu.fShowMessage(Ekr::tStringPtr("NO_SUCH_MESSAGE"));
    double money = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "hud.money", money));
    EXPECT_EQ(money, 1234.0);
    double seconds = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie->fHandle(), "hud.timer", seconds));
    EXPECT_EQ(seconds, 45.0);
    std::u16string text;
    ASSERT_TRUE(Platform::Flash::Test::fReadWide(movie->fHandle(), "hud.message", text));
    EXPECT_EQ(text, u"A wave comes");
    // The message shows for three seconds of the movie's 30 frames a second, then goes and stays
    // gone; the next message shows for its own three seconds.
    const auto messageShown = [&movie]
    {
        Platform::Flash::Test::tObjectState read;
        EXPECT_TRUE(Platform::Flash::Test::fObjectState(movie->fHandle(), "hud.message.messageText", read));
        return read.mShown;
    };
    const auto tick = [&movie](int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            Platform::Flash::fPlayerTick(movie->fHandle());
        }
    };
    EXPECT_TRUE(messageShown());
    tick(88);
    EXPECT_TRUE(messageShown()) << "the 89th frame of three seconds";
    tick(1);
    EXPECT_FALSE(messageShown()) << "three seconds on";
    tick(300);
    EXPECT_FALSE(messageShown()) << "thirteen seconds on";
    menu.fShowMessage(Ekr::tStringPtr("Wave_Incoming"));
    EXPECT_TRUE(messageShown()) << "a new message";
    tick(88);
    EXPECT_TRUE(messageShown());
    tick(1);
    EXPECT_FALSE(messageShown());

    menu.fClearCalls();
    const tNamePlatePtr first =
        menu.fAddNamePlate({u"Ada", Ekr::tStringPtr("gui/icons/tank.png"), player->fTeam()});
    const tNamePlatePtr second = menu.fAddNamePlate({u"", Ekr::tStringPtr(), player->fTeam() + 1});
    const tNamePlatePtr third = menu.fAddNamePlate({u"", Ekr::tStringPtr(), player->fTeam()});
    ASSERT_TRUE(first && second && third);
    menu.fRemoveNamePlate(first);
    menu.fRemoveNamePlate(tNamePlatePtr());
    EXPECT_EQ(second->fId(), 1);
    const Ekr::tGrowableArray<tNamePlatePtr>& plates = menu.fNamePlates().fPlates();
    ASSERT_EQ(plates.fCount(), 2u);
    EXPECT_EQ(plates[0], third);
    EXPECT_EQ(plates[1], second);
    using tCalls = std::vector<tInGameMenu::tCall>;
    EXPECT_EQ(menu.fCalls(), (tCalls{{"tInGameRoot.fNamePlateAdd", "0"},
                                     {"tInGameRoot.fNamePlateSetup", "0,Ada,gui/icons/tank.png,1"},
                                     {"tInGameRoot.fNamePlateAdd", "1"},
                                     {"tInGameRoot.fNamePlateSetup", "1,,,0"},
                                     {"tInGameRoot.fNamePlateAdd", "2"},
                                     {"tInGameRoot.fNamePlateSetup", "2,,,1"},
                                     {"tInGameRoot.fNamePlateRemove", "0"}}));
}

// Each HUD call of the sample movie shows on the stage what it says: a panel the game switches
// shows and goes with the call; each banner shows its own text alone and its Out none; the boss's
// bar shows while the level has it, with its health as the fill's width and its colour's alpha
// as the fill's; a name plate shows once placed, at the point and opacity its update gives, in
// its team's colour, with its name, until it is removed; hiding the HUD hides all of it.
TEST_F(GameHudMovieTest, EachHudCallShowsWhatItSaysOnTheStage)
{
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/ingameroot.swfml");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    fWriteMovie("gui/flash/ingameroot.swf", source.str());
    const tPlayerPtr player(new tPlayer());
    tInGameMenu menu(*player);
    menu.fInit(1);
    ASSERT_NE(menu.fBase(), nullptr);
    ASSERT_NE(menu.fBase()->fMovie(), nullptr);
    const Platform::Flash::tPlayer movie = menu.fBase()->fMovie()->fHandle();
    const auto state = [movie](const char* path)
    {
        Platform::Flash::Test::tObjectState read;
        EXPECT_TRUE(Platform::Flash::Test::fObjectState(movie, path, read)) << path << " is not on the stage";
        return read;
    };
    const auto shown = [&state](const char* path) { return state(path).mShown; };
    menu.fShowHUD();

    struct tPanel
    {
        void (tInGameMenu::*mSet)(bool);
        const char* mPath;
    };
    const tPanel panels[] = {{&tInGameMenu::fSetIsVisibleToyBoxHealth, "hud.goalBox"},
                             {&tInGameMenu::fSetIsVisibleUnitCounts, "hud.unitCounts"},
                             {&tInGameMenu::fSetIsVisibleUnitHUD, "hud.unitHud"},
                             {&tInGameMenu::fSetIsVisibleActionMeter, "hud.actionMeter"},
                             {&tInGameMenu::fSetIsVisibleCompassBar, "hud.compass"},
                             {&tInGameMenu::fSetIsVisibleWeaponDisplay, "hud.weaponDisplay"},
                             {&tInGameMenu::fSetIsVisibleLeaderboard, "hud.leaderboard"},
                             {&tInGameMenu::fSetIsVisibleActionMeterHint, "hud.actionMeterHint"},
                             {&tInGameMenu::fSetIsVisibleHeroMeterHint, "hud.heroMeterHint"},
                             {&tInGameMenu::fSetIsVisibleWaveListHint, "hud.waveListHint"},
                             {&tInGameMenu::fSetIsVisibleWaveIconHint, "hud.waveIconHint"},
                             {&tInGameMenu::fSetIsVisibleUnitCountHint, "hud.unitCountHint"}};
    for (const tPanel& panel : panels)
    {
        (menu.*panel.mSet)(true);
        EXPECT_TRUE(shown(panel.mPath)) << panel.mPath;
        (menu.*panel.mSet)(false);
        EXPECT_FALSE(shown(panel.mPath)) << panel.mPath;
    }
    // The goal box's hint and the action meter's glow lie in their panels.
    menu.fSetIsVisibleToyBoxHealth(true);
    menu.fSetIsVisibleToyBoxHealthHint(true);
    EXPECT_TRUE(shown("hud.goalBox.goalHint"));
    menu.fSetIsVisibleActionMeter(true);
    menu.fActionMeterShowTutorialGlow(true);
    EXPECT_TRUE(shown("hud.actionMeter.actionMeterGlow"));
    menu.fActionMeterShowTutorialGlow(false);
    EXPECT_FALSE(shown("hud.actionMeter.actionMeterGlow"));
    menu.fTimer_Show(45);
    EXPECT_TRUE(shown("hud.timerText"));
    menu.fTimer_Hide();
    EXPECT_FALSE(shown("hud.timerText"));
    menu.fPauseToggle(1);
    EXPECT_TRUE(shown("hud.paused"));
    menu.fPauseToggle(0);
    EXPECT_FALSE(shown("hud.paused"));
    menu.fWaveSelectionIn(3);
    EXPECT_TRUE(shown("hud.waveSelection"));
    menu.fWaveSelectionOut();
    EXPECT_FALSE(shown("hud.waveSelection"));
    menu.fChargeShow();
    menu.fChargeUpdate(0.25f);
    EXPECT_TRUE(shown("hud.charge"));
    EXPECT_FLOAT_EQ(state("hud.charge.chargeBar").mScaleX, 0.25f);
    menu.fChargeHide();
    EXPECT_FALSE(shown("hud.charge"));
    menu.fSetVehicleDisplay(true, true);
    menu.fVehicleHealth(0.5f);
    EXPECT_TRUE(shown("hud.vehicle"));
    EXPECT_FLOAT_EQ(state("hud.vehicle.vehicleHealth").mScaleX, 0.5f);
    menu.fSetVehicleDisplay(false, false);
    EXPECT_FALSE(shown("hud.vehicle"));

    struct tBanner
    {
        void (tInGameMenu::*mIn)();
        void (tInGameMenu::*mOut)();
        const char* mPath;
    };
    const tBanner banners[] = {
        {&tInGameMenu::fAttackRoundIn, &tInGameMenu::fAttackRoundOut, "hud.banner.attackRound"},
        {&tInGameMenu::fDefendRoundIn, &tInGameMenu::fDefendRoundOut, "hud.banner.defendRound"},
        {&tInGameMenu::fWaveClearIn, &tInGameMenu::fWaveClearOut, "hud.banner.waveClear"},
        {&tInGameMenu::fPrepareDefensesIn, &tInGameMenu::fPrepareDefensesOut, "hud.banner.prepareDefenses"},
        {&tInGameMenu::fTurnCountdownStarted, &tInGameMenu::fTurnCountdownFinished,
         "hud.banner.turnCountdown"}};
    for (const tBanner& banner : banners)
    {
        (menu.*banner.mIn)();
        for (const tBanner& other : banners)
        {
            EXPECT_EQ(shown(other.mPath), &other == &banner) << banner.mPath << ": " << other.mPath;
        }
        EXPECT_TRUE(shown("hud.banner.bannerPanel")) << banner.mPath;
        (menu.*banner.mOut)();
        EXPECT_FALSE(shown(banner.mPath)) << banner.mPath;
        EXPECT_FALSE(shown("hud.banner.bannerPanel")) << banner.mPath;
    }

    EXPECT_FALSE(shown("hud.bossBar"));
    menu.fShowBossHealthBar(Ekr::tStringPtr("gui/icons/boss.png"), u"Siege tank", 3);
    EXPECT_TRUE(shown("hud.bossBar"));
    std::u16string name;
    ASSERT_TRUE(Platform::Flash::Test::fReadWide(movie, "hud.bossName", name));
    EXPECT_EQ(name, u"Siege tank");
    EXPECT_FLOAT_EQ(state("hud.bossBar.bossHealth").mScaleX, 1.0f);
    menu.fUpdateBossHealth(0.4f);
    EXPECT_FLOAT_EQ(state("hud.bossBar.bossHealth").mScaleX, 0.4f);
    // A stage begun fills the bar with the share of it left.
    menu.fUpdateBossStage(2, 0.5f);
    menu.fUpdateBossHealthColor(1.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(state("hud.bossBar.bossHealth").mScaleX, 0.5f);
    EXPECT_FLOAT_EQ(state("hud.bossBar.bossHealth").mAlpha, 0.5f);
    double stage = 0.0;
    ASSERT_TRUE(Platform::Flash::Test::fReadNumber(movie, "hud.bossStage", stage));
    // The menu hands the movie the stage index counted from 1.
    EXPECT_EQ(stage, 3.0);

    const tNamePlatePtr ours = menu.fAddNamePlate({u"Ada", Ekr::tStringPtr(), player->fTeam()});
    const tNamePlatePtr theirs = menu.fAddNamePlate({u"Bo", Ekr::tStringPtr(), player->fTeam() + 1});
    ASSERT_TRUE(ours && theirs);
    EXPECT_FALSE(shown("hud.namePlates.plate0")) << "not placed yet";
    ours->fUpdate(300.0f, 200.0f, 0.75f);
    theirs->fUpdate(900.0f, 420.0f, 1.0f);
    const Platform::Flash::Test::tObjectState first = state("hud.namePlates.plate0");
    EXPECT_TRUE(first.mShown);
    EXPECT_EQ(first.mX, 300.0f);
    EXPECT_EQ(first.mY, 200.0f);
    EXPECT_EQ(first.mAlpha, 0.75f);
    EXPECT_EQ(state("hud.namePlates.plate0.label").mText, "Ada");
    EXPECT_TRUE(shown("hud.namePlates.plate0.friend"));
    EXPECT_FALSE(shown("hud.namePlates.plate0.foe"));
    EXPECT_EQ(state("hud.namePlates.plate1").mX, 900.0f);
    EXPECT_EQ(state("hud.namePlates.plate1.label").mText, "Bo");
    EXPECT_TRUE(shown("hud.namePlates.plate1.foe"));
    EXPECT_FALSE(shown("hud.namePlates.plate1.friend"));
    menu.fRemoveNamePlate(ours);
    EXPECT_FALSE(shown("hud.namePlates.plate0"));
    EXPECT_TRUE(shown("hud.namePlates.plate1"));

    menu.fHideHUD();
    for (const char* path : {"hud.bossBar", "hud.namePlates.plate1", "hud.goalBox", "hud.moneyText"})
    {
        EXPECT_FALSE(shown(path)) << path;
    }
    menu.fShowHUD();
    EXPECT_TRUE(shown("hud.bossBar"));
    menu.fHideBossHealthBar();
    EXPECT_FALSE(shown("hud.bossBar"));
}

// The sample tree's pause screen sounds as it opens; "Resume" closes it as a menu is left (the
// start screen's bank's "Play_UI_Back"), "Quit to the front end"
// (stage 450..830 by 420..484) closes it and asks gameApp for the front end with the Int request
// "loadFrontEnd".
class GamePauseMovieTest : public Ekr::tFuiTest
{
};

TEST_F(GamePauseMovieTest, QuitClosesThePauseScreenAndAsksForTheFrontEnd)
{
    std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/pausegameroot.swfml");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    fWriteMovie(tPauseMenu::cMoviePath, source.str());
    Ekr::tFuiDataStore& data = Ekr::tFuiDataStore::fInstance();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    store.fExportFuiInterface();
    tButtonAppProbe probe;
    data.fRegisterClass("tPauseAppProbe")
        .fAddFunction({"loadFrontEnd", Ekr::tDataStoreFunction::tIntFunction(
                                           [](void* app, Ekr::tFuiFunctionArgs&)
                                           {
                                               ++static_cast<tButtonAppProbe*>(app)->mRequests;
                                               return 0;
                                           })})
        .fAddFunction(tButtonAppProbe::fAudioEvent());
    ASSERT_TRUE(data.fRegisterInstance("gameApp", "tPauseAppProbe", &probe));
    tGameMode level;
    level.mState = tGameMode::cStateNormal;
    store.fCreateInGameMenus(level);
    tPauseMenu* const pause = store.fPauseMenu();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->fMovie(), nullptr);
    for (const float y : {362.0f, 452.0f})
    {
        pause->fSetShown(true);
        ASSERT_TRUE(pause->fShown());
        fClick(*pause->fMovie(), 640.0f, y);
        EXPECT_FALSE(pause->fShown()) << y;
    }
    EXPECT_EQ(probe.mRequests, 1) << "only Quit asks for the front end";
    EXPECT_EQ(probe.mSounds, (std::vector<std::string>{"Play_UI_Menu_Open", "Play_UI_Back",
                                                       "Play_UI_Menu_Open", "Play_UI_Click"}))
        << "the screen sounds as it opens, Resume as a menu is left, Quit clicks";
    store.fReleaseInGameMenus();
    data.fRemoveInstance("gameApp");
}

// The HUD root's goal-box, refresh and prompt calls: the movie reads the goal box's health (of
// the team the game names) and the displayed wave list's figures through gameApp's
// "currentLevel", scales the bar and shows "Wave n of m" with n counting from 1 (the number's
// clip on its frame 2), hidden while the level displays no list; once the list's index is past
// its last wave, where it holds none, the n shown is the m (frame 1). The prompt's clip stands
// on frame context + 1 and shows while the game says a prompt is active.
TEST_F(GameHudMovieTest, TheGoalBoxTheWavesAndThePromptFollowTheHudRootsCalls)
{
    std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/ingameroot.swfml");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    fWriteMovie("gui/flash/ingameroot.swf", source.str());
    Ekr::tFuiDataStore& data = Ekr::tFuiDataStore::fInstance();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    tGameFuiDataStore::fInstance().fExportFuiInterface();
    struct tProbe
    {
        int mTeamAsked = -1;
        bool mHasList = true;
        int mIndex = 2;
    } probe;
    using tFunction = Ekr::tDataStoreFunction;
    data.fRegisterClass("tHudWaveProbe")
        .fAddFunction(
            {"UnitDescCount", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&) { return 3; })});
    data.fRegisterClass("tHudWavesProbe")
        .fAddFunction({"WaveCount", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&) { return 5; })})
        .fAddFunction(
            {"CurrentWaveIndex", tFunction::tIntFunction([](void* instance, Ekr::tFuiFunctionArgs&)
                                                         { return static_cast<tProbe*>(instance)->mIndex; })})
        .fAddFunction({"GetWave", tFunction::tObjectFunction(
                                      [](void* instance, Ekr::tFuiFunctionArgs& args)
                                      {
                                          const int index = args.fNextInt();
                                          return index >= 0 && index < 5
                                                     ? Ekr::tFuiDataStore::fInstance().fObject(
                                                           instance, "tHudWaveProbe")
                                                     : Ekr::tDataStoreObject();
                                      })});
    data.fRegisterClass("tHudLevelProbe")
        .fAddFunction({"GetToyBoxHealthPercent", tFunction::tFloatFunction(
                                                     [](void* instance, Ekr::tFuiFunctionArgs& args)
                                                     {
                                                         static_cast<tProbe*>(instance)->mTeamAsked =
                                                             args.fNextInt();
                                                         return 0.25f;
                                                     })})
        .fAddFunction({"GetLastDisplayWaveList", tFunction::tObjectFunction(
                                                     [](void* instance, Ekr::tFuiFunctionArgs&)
                                                     {
                                                         return static_cast<tProbe*>(instance)->mHasList
                                                                    ? Ekr::tFuiDataStore::fInstance().fObject(
                                                                          instance, "tHudWavesProbe")
                                                                    : Ekr::tDataStoreObject();
                                                     })});
    data.fRegisterClass("tHudAppProbe")
        .fAddFunction({"currentLevel",
                       tFunction::tObjectFunction(
                           [](void* instance, Ekr::tFuiFunctionArgs&)
                           { return Ekr::tFuiDataStore::fInstance().fObject(instance, "tHudLevelProbe"); })});
    ASSERT_TRUE(data.fRegisterInstance("gameApp", "tHudAppProbe", &probe));
    const tPlayerPtr player(new tPlayer());
    tInGameMenu menu(*player);
    menu.fInit(1);
    ASSERT_NE(menu.fBase(), nullptr);
    Ekr::tFuiPlayer* const movie = menu.fBase()->fMovie();
    ASSERT_NE(movie, nullptr);
    const Platform::Flash::tPlayer handle = movie->fHandle();
    const auto number = [handle](const char* path)
    {
        double value = -1.0;
        EXPECT_TRUE(Platform::Flash::Test::fReadNumber(handle, path, value)) << path;
        return value;
    };

    menu.fRefreshToyBoxHealthUI(1);
    EXPECT_EQ(probe.mTeamAsked, 1);
    EXPECT_EQ(number("hud.goalHealth"), 0.25);
    menu.fSetIsVisibleToyBoxHealth(false);
    EXPECT_FALSE(Platform::Flash::Test::fObjectVisible(handle, "hud.goalBox"));
    menu.fSetIsVisibleToyBoxHealth(true);
    EXPECT_TRUE(Platform::Flash::Test::fObjectVisible(handle, "hud.goalBox"));

    menu.fRefresh();
    EXPECT_EQ(number("hud.wave"), 3.0);
    EXPECT_EQ(number("hud.waveCount"), 5.0);
    EXPECT_TRUE(Platform::Flash::Test::fObjectVisible(handle, "hud.waves"));
    EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "hud.waves.waveNumber"), 2u);
    // Refreshed again, the wave stays 3: the movie adds 1 to the index, not to what it showed.
    menu.fRefresh();
    EXPECT_EQ(number("hud.wave"), 3.0);
    // The last wave (index 4) is the fifth of five; past it the five is shown, never a sixth.
    probe.mIndex = 4;
    menu.fRefresh();
    EXPECT_EQ(number("hud.wave"), 5.0);
    EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "hud.waves.waveNumber"), 2u);
    probe.mIndex = 5;
    menu.fRefresh();
    EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "hud.waves.waveNumber"), 1u) << "the count, 5";
    EXPECT_EQ(number("hud.waveCount"), 5.0);
    probe.mHasList = false;
    menu.fRefresh();
    EXPECT_EQ(number("hud.waveCount"), 0.0);
    EXPECT_FALSE(Platform::Flash::Test::fObjectVisible(handle, "hud.waves"));

    // No prompt at first (context 7, the last frame); a usable free build site gives context 2,
    // an occupied one 3, the charger 0; without a prompt the clip hides.
    EXPECT_FALSE(Platform::Flash::Test::fObjectVisible(handle, "hud.prompt"));
    EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "hud.prompt"), 8u);
    const struct
    {
        bool mCharger;
        bool mOccupied;
        Ekr::u32 mFrame;
    } cases[] = {{false, false, 3}, {false, true, 4}, {true, false, 1}};
    for (const auto& c : cases)
    {
        menu.fSetChargerPrompt(c.mCharger ? 1 : 0);
        menu.fSetBuildSitePrompt(1, true, c.mOccupied);
        menu.fTick(0.01f);
        EXPECT_TRUE(Platform::Flash::Test::fObjectVisible(handle, "hud.prompt")) << c.mFrame;
        EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "hud.prompt"), c.mFrame);
    }
    menu.fSetChargerPrompt(0);
    menu.fSetBuildSitePrompt(0);
    EXPECT_FALSE(Platform::Flash::Test::fObjectVisible(handle, "hud.prompt"));
    data.fRemoveInstance("gameApp");
}

// The sample tree's results movie, loaded hidden by the end-game menu: shown at the match's
// end, it reads the first player's outcome, score, medal, seconds played and kills through
// gameApp's "player" 0 (the overall score and medal as category 3 of its "lastScoreOutput", the
// kills as column 10 of its "lastScoreInput") and the seconds the match took through its
// "currentLevel" ("MatchTime") into the variables its fields show, and its title clip stands on its victory
// or defeat frame. Its medal shows by name: none after a defeat, the medal's own after a victory (frame medal
// + 1 of its names).
class GameResultsMovieTest : public Ekr::tFuiTest
{
};

TEST_F(GameResultsMovieTest, ShownItFillsItselfWithTheFirstPlayersMatch)
{
    std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/endgameroot.swfml");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    fWriteMovie(tEndGameMenu::cMoviePath, source.str());
    Ekr::tFuiDataStore& data = Ekr::tFuiDataStore::fInstance();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    tGameFuiDataStore::fInstance().fExportFuiInterface();
    // The game's side: an app whose player 0 won or lost, scored 4200.4 with medal 2 in 95.5 s
    // and made 12 kills.
    struct tProbe
    {
        int mPlayerAsked = -1;
        int mVictorious = 0;
    } probe;
    using tFunction = Ekr::tDataStoreFunction;
    data.fRegisterClass("tResultsInputsProbe")
        .fAddFunction({"getScore", tFunction::tFloatFunction(
                                       [](void*, Ekr::tFuiFunctionArgs& args)
                                       {
                                           const Ekr::s32 column = args.fNextInt();
                                           return column == 10 ? 12.0f : -1.0f;
                                       })});
    data.fRegisterClass("tResultsOutputsProbe")
        .fAddFunction(
            {"getScore", tFunction::tFloatFunction([](void*, Ekr::tFuiFunctionArgs& args)
                                                   { return args.fNextInt() == 3 ? 4200.4f : -1.0f; })})
        .fAddFunction({"getMedal", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs& args)
                                                           { return args.fNextInt() == 3 ? 2 : -1; })});
    data.fRegisterClass("tResultsDataProbe")
        .fAddFunction(
            {"unlockedItemCount", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&) { return 3; })});
    data.fRegisterClass("tResultsPlayerProbe")
        .fAddFunction(
            {"victorious", tFunction::tIntFunction([](void* instance, Ekr::tFuiFunctionArgs&)
                                                   { return static_cast<tProbe*>(instance)->mVictorious; })})
        .fAddFunction(
            {"heroRewardCount", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&) { return 1; })})
        .fAddFunction(
            {"data", tFunction::tObjectFunction(
                         [](void* instance, Ekr::tFuiFunctionArgs&)
                         { return Ekr::tFuiDataStore::fInstance().fObject(instance, "tResultsDataProbe"); })})
        .fAddFunction({"lastScoreOutput", tFunction::tObjectFunction(
                                              [](void* instance, Ekr::tFuiFunctionArgs&) {
                                                  return Ekr::tFuiDataStore::fInstance().fObject(
                                                      instance, "tResultsOutputsProbe");
                                              })})
        .fAddFunction({"lastScoreInput", tFunction::tObjectFunction(
                                             [](void* instance, Ekr::tFuiFunctionArgs&) {
                                                 return Ekr::tFuiDataStore::fInstance().fObject(
                                                     instance, "tResultsInputsProbe");
                                             })});
    data.fRegisterClass("tResultsLevelProbe")
        .fAddFunction(
            {"MatchTime", tFunction::tFloatFunction([](void*, Ekr::tFuiFunctionArgs&) { return 95.5f; })});
    data.fRegisterClass("tResultsAppProbe")
        .fAddFunction({"currentLevel", tFunction::tObjectFunction(
                                           [](void* instance, Ekr::tFuiFunctionArgs&) {
                                               return Ekr::tFuiDataStore::fInstance().fObject(
                                                   instance, "tResultsLevelProbe");
                                           })})
        .fAddFunction({"player", tFunction::tObjectFunction(
                                     [](void* instance, Ekr::tFuiFunctionArgs& args)
                                     {
                                         auto& p = *static_cast<tProbe*>(instance);
                                         p.mPlayerAsked = args.fNextInt();
                                         return Ekr::tFuiDataStore::fInstance().fObject(
                                             instance, "tResultsPlayerProbe");
                                     })});
    ASSERT_TRUE(data.fRegisterInstance("gameApp", "tResultsAppProbe", &probe));
    for (const int victorious : {1, 0})
    {
        probe.mVictorious = victorious;
        const tEndGameMenuPtr menu(new tEndGameMenu());
        menu->fLoadMovie();
        Ekr::tFuiPlayer* const movie = menu->fMovie();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->mDrawEnabled, 0u) << "loaded hidden";
        EXPECT_EQ(probe.mPlayerAsked, -1) << "nothing is read before the match ends";
        menu->fPopulateAndShow();
        EXPECT_EQ(movie->mDrawEnabled, 1u);
        EXPECT_TRUE(menu->fActive());
        EXPECT_EQ(probe.mPlayerAsked, 0);
        const Platform::Flash::tPlayer handle = movie->fHandle();
        const struct
        {
            const char* mPath;
            double mValue;
        } expected[] = {{"results.victorious", static_cast<double>(victorious)},
                        {"results.score", static_cast<double>(4200.4f)},
                        {"results.medal", 2.0},
                        {"results.seconds", 95.5},
                        {"results.kills", 12.0}};
        for (const auto& e : expected)
        {
            double value = -1.0;
            ASSERT_TRUE(Platform::Flash::Test::fReadNumber(handle, e.mPath, value)) << e.mPath;
            EXPECT_EQ(value, e.mValue) << e.mPath;
        }
        // Frame 1 says "Defeat", frame 2 "Victory"; the clip stays there as the movie plays.
        EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "outcome"), victorious != 0 ? 2u : 1u);
        EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "medalShown"), victorious != 0 ? 2u : 1u);
        EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "medalShown.medalName"), 3u) << "silver";
        Platform::Flash::fPlayerTick(handle);
        EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "outcome"), victorious != 0 ? 2u : 1u);
        EXPECT_EQ(Platform::Flash::Test::fClipFrame(handle, "medalShown"), victorious != 0 ? 2u : 1u);
        // The rewards screens read the first player's box items and granted heroes.
        menu->fCallMovie("tEndGameRoot.fShowBlindBoxRewards");
        menu->fCallMovie("tEndGameRoot.fShowHeroRewards");
        for (const auto& [path, value] : {std::pair<const char*, double>{"results.unlockedItems", 3.0},
                                          std::pair<const char*, double>{"results.heroRewards", 1.0}})
        {
            double read = -1.0;
            ASSERT_TRUE(Platform::Flash::Test::fReadNumber(handle, path, read)) << path;
            EXPECT_EQ(read, value) << path;
        }
        probe.mPlayerAsked = -1;
        menu->fReleaseMovie();
    }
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

// The sample tree's fly-in screen: hidden until its caption is asked for; "fShowFlyInText" fills
// the caption from the level's fly-in data (gameApp's "currentLevel", its "FlyInService", that
// one's "fFlyInData") and shows it, without the skip hint; "fSetIsVisibleSkipButton" shows the
// hint with true and hides it with false; "fHideFlyInText" hides both. A level with one decoration
// shows its name and leaves the second empty.
TEST_F(FlyInRootTest, TheSampleMovieShowsTheLevelsCaptionAndTheSkipHintAsItIsAsked)
{
    std::ifstream file(std::string(GAV_SAMPLE_DATA_SOURCE) + "/gui/flash/ingameflyinroot.swfml");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    fWriteMovie(tInGameFlyInRoot::cMoviePath, source.str());
    Ekr::tFuiDataStore& data = Ekr::tFuiDataStore::fInstance();
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
    using tFunction = Ekr::tDataStoreFunction;
    const auto text = [](const char* value)
    {
        return tFunction::tTextFunction([value](void*, Ekr::tFuiFunctionArgs&)
                                        { return Ekr::tLocalizedString::fFromCString(value); });
    };
    const auto object = [](const char* className)
    {
        return tFunction::tObjectFunction(
            [className](void* instance, Ekr::tFuiFunctionArgs&)
            { return Ekr::tFuiDataStore::fInstance().fObject(instance, className); });
    };
    int probe = 0;
    data.fRegisterClass("tFlyInDataProbe")
        .fAddFunction({"Title", text("Dev level")})
        .fAddFunction({"Description", text("Hold the bridge")})
        .fAddFunction(
            {"DecorationCount", tFunction::tIntFunction([](void*, Ekr::tFuiFunctionArgs&) { return 1; })})
        .fAddFunction({"DecorationName", tFunction::tTextFunction(
                                             [](void*, Ekr::tFuiFunctionArgs& args) {
                                                 return Ekr::tLocalizedString::fFromCString(
                                                     args.fNextInt() == 0 ? "No tower lost" : "");
                                             })});
    data.fRegisterClass("tFlyInServiceProbe").fAddFunction({"fFlyInData", object("tFlyInDataProbe")});
    data.fRegisterClass("tFlyInLevelProbe").fAddFunction({"FlyInService", object("tFlyInServiceProbe")});
    data.fRegisterClass("tFlyInAppProbe").fAddFunction({"currentLevel", object("tFlyInLevelProbe")});
    ASSERT_TRUE(data.fRegisterInstance("gameApp", "tFlyInAppProbe", &probe));
    const tInGameFlyInRootPtr root(new tInGameFlyInRoot());
    root->fLoad();
    ASSERT_NE(root->fMovie(), nullptr);
    const Platform::Flash::tPlayer handle = root->fMovie()->fHandle();
    const auto shown = [handle](const char* path)
    {
        Platform::Flash::Test::tObjectState state;
        EXPECT_TRUE(Platform::Flash::Test::fObjectState(handle, path, state)) << path;
        return state.mShown;
    };
    const auto shownText = [handle](const char* path)
    {
        Platform::Flash::Test::tObjectState state;
        EXPECT_TRUE(Platform::Flash::Test::fObjectState(handle, path, state)) << path;
        return state.mText;
    };
    EXPECT_FALSE(shown("caption.title")) << "nothing shows before the caption is asked for";
    EXPECT_FALSE(shown("skip"));

    root->fShowFlyInText();
    EXPECT_TRUE(shown("caption.title"));
    EXPECT_EQ(shownText("caption.title"), "Dev level");
    EXPECT_EQ(shownText("caption.description"), "Hold the bridge");
    EXPECT_EQ(shownText("caption.decoration0"), "No tower lost");
    EXPECT_EQ(shownText("caption.decoration1"), "");
    EXPECT_FALSE(shown("skip")) << "the path is not known to be skippable yet";
    root->fSetIsVisibleSkipButton(true);
    EXPECT_TRUE(shown("skip"));
    root->fSetIsVisibleSkipButton(false);
    EXPECT_FALSE(shown("skip"));
    root->fSetIsVisibleSkipButton(true);
    root->fHideFlyInText();
    EXPECT_FALSE(shown("caption.title"));
    EXPECT_FALSE(shown("skip"));
    // The next caption comes without the last one's hint.
    root->fShowFlyInText();
    EXPECT_TRUE(shown("caption.title"));
    EXPECT_FALSE(shown("skip"));
    root->fReleaseMovie();
    data.fRemoveInstance("gameApp");
}
} // namespace GameFuiDataStoreTest
} // namespace Gav
