#include "game/app/tGameApp.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/app/tGameAppLevelLoad_test.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/player/match/tBarrage.hpp"

#include "engine/gfx/screen/tScreen.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tCanvasLayer.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Gav
{
namespace
{
Ekr::tRefCounterPtr<Ekr::tUser> fLocalUser()
{
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false));
}

Ekr::tRefCounterPtr<Ekr::tUser> fRemoteUser()
{
    return Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(Ekr::tUserInfo()));
}

TEST(tGameAppPlayers, LookUpsSecondaryPlayerAndTheControlIndex)
{
    tGameApp app;
    app.fJoinLocalPlayer(fLocalUser());
    EXPECT_EQ(app.fSecondaryPlayer(), nullptr) << "one player";
    // A remote player second: still no secondary player.
    app.fAddPlayer(tPlayerPtr(new tPlayer(fRemoteUser())));
    EXPECT_EQ(app.fSecondaryPlayer(), nullptr);
    const Ekr::tRefCounterPtr<Ekr::tUser> second = fLocalUser();
    app.fJoinLocalPlayer(second);
    EXPECT_EQ(app.fSecondaryPlayer(), app.fPlayer(2));
    EXPECT_EQ(app.fWhichPlayer(second.fGetRawPtr()), 2);
    EXPECT_EQ(app.fWhichPlayer(nullptr), -1);
    EXPECT_EQ(app.fPlayerIndex(app.fPlayer(1)), 1);
    EXPECT_EQ(app.fPlayerIndex(nullptr), -1);

    app.fSetSingleScreenControlIndex(5);
    EXPECT_EQ(app.fSingleScreenControlIndex(), 2) << "three players";
    app.fSetSingleScreenControlIndex(-3);
    EXPECT_EQ(app.fSingleScreenControlIndex(), 2) << "compared unsigned";
    app.fSetSingleScreenControlIndex(1);
    app.fSetSingleScreenCoop(true);
    EXPECT_EQ(app.fSingleScreenControlIndex(), 0) << "a switch resets the index";

    app.fKeepOnlyLocalPlayers();
    ASSERT_EQ(app.fPlayers().fCount(), 2u);
    EXPECT_EQ(app.fPlayer(1)->fUserPtr(), second.fGetRawPtr()) << "order kept";
    app.fSetSingleScreenControlIndex(5);
    EXPECT_EQ(app.fSingleScreenControlIndex(), 1);
}

// Net ids are looked up only in a networked level; -1 is nobody's, even a player's unset id.
// A local user that signs in after its player took it gives the player its name once the
// application hears that the local users changed; a signed-out user leaves the name as it was.
TEST(tGameAppPlayers, APlayersDisplayNameFollowsItsUsersSignIn)
{
    tGameApp app;
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    Ekr::tUserInfo& info = const_cast<Ekr::tUserInfo&>(user->fInfo());
    info.mSignInState = Ekr::SIGN_IN_NONE;
    const tPlayerPtr player(new tPlayer(user));
    app.fAddPlayer(player);
    const std::string before(player->fName().fView());

    const char16_t name[] = u"Karla";
    info.mName.fSet(name, 5);
    app.fOnLocalUsersChanged();
    EXPECT_EQ(std::string(player->fName().fView()), before) << "not signed in";

    // The platform layer signs the user in in place.
    info.mSignInState = Ekr::SIGN_IN_OFFLINE;
    app.fOnLocalUsersChanged();
    EXPECT_EQ(std::string(player->fName().fView()), "Karla");
}

TEST(tGameAppPlayers, ByIdIsTheNetIdInANetworkedLevel)
{
    tGameApp app;
    const tPlayerPtr first(new tPlayer(fRemoteUser()));
    const tPlayerPtr second(new tPlayer(fRemoteUser()));
    first->fSetPlayerId(7);
    second->fSetPlayerId(3);
    second->fSetNetId(7);
    app.fAddPlayer(first);
    app.fAddPlayer(second);
    EXPECT_EQ(app.fPlayerByNetId(-1), nullptr) << "the first player's net id is -1";
    EXPECT_EQ(app.fPlayerByNetId(7), second.fGetRawPtr());
    EXPECT_EQ(app.fPlayerById(7), first.fGetRawPtr()) << "not networked: the player id";
    tLevelLoadInfo networked;
    networked.mGameMode.fAdd(tGameMode::cNetworked);
    app.fSetCurrentLevelLoadInfo(networked);
    EXPECT_EQ(app.fPlayerById(7), second.fGetRawPtr());
    EXPECT_EQ(app.fPlayerById(3), nullptr);
    EXPECT_EQ(app.fPlayerById(-1), nullptr);
}

// Player 1 leaves at once; player 0 waits for the save queue and then resets every player.
TEST(tGameAppPlayers, ForcedLeavesOnePerFramePlayerZeroAfterSaving)
{
    tGameApp app;
    app.fJoinLocalPlayer(fLocalUser());
    app.fJoinLocalPlayer(fLocalUser());
    tPlayer* const first = app.fPlayer(0);
    app.fForcePlayerLeave(32);
    EXPECT_EQ(app.fForceLeaveMask(), 0u);

    app.fQueueSave(new Ekr::tSaveTask);
    app.fForcePlayerLeave(0);
    app.fForcePlayerLeave(1);
    app.fLeaveStep();
    EXPECT_EQ(app.fLocalPlayerCount(), 1u);
    ASSERT_EQ(app.fPlayers().fCount(), 1u);
    EXPECT_EQ(app.fPlayer(0), first);
    EXPECT_EQ(app.fForceLeaveMask(), 1u);
    app.fLeaveStep();
    EXPECT_EQ(app.fPlayer(0), first) << "waits while saving";
    for (int frame = 0; frame < 100 && app.fSessionData().mSaveUI; ++frame)
    {
        app.fTickSaveIndicator(0.5f);
    }
    app.fLeaveStep();
    EXPECT_EQ(app.fLocalPlayerCount(), 0u);
    EXPECT_EQ(app.fForceLeaveMask(), 0u);
    EXPECT_NE(app.fFrontEndPlayer(), first);
}

TEST(tGameAppPlayers, TwoViewportsHalveTheScreen)
{
    Ekr::Math::tRect full;
    full.mTop = 0.0f;
    full.mLeft = 0.1f;
    full.mBottom = 0.9f;
    full.mRight = 1.0f;
    const tGameApp::tViewportSplit vertical = tGameApp::fSplitViewports(full, false);
    EXPECT_EQ(vertical.mFirst.mTop, 0.0f);
    EXPECT_EQ(vertical.mFirst.mLeft, 0.1f);
    EXPECT_EQ(vertical.mFirst.mBottom, 0.9f);
    EXPECT_EQ(vertical.mFirst.mRight, 0.5f);
    EXPECT_EQ(vertical.mSecond.mTop, 0.0f);
    EXPECT_EQ(vertical.mSecond.mLeft, 0.5f);
    EXPECT_EQ(vertical.mSecond.mBottom, 0.9f);
    EXPECT_EQ(vertical.mSecond.mRight, 1.0f);
    const tGameApp::tViewportSplit horizontal = tGameApp::fSplitViewports(full, true);
    EXPECT_EQ(horizontal.mFirst.mBottom, 0.5f);
    EXPECT_EQ(horizontal.mFirst.mRight, 1.0f);
    EXPECT_EQ(horizontal.mSecond.mTop, 0.5f);
    EXPECT_EQ(horizontal.mSecond.mLeft, 0.1f);
    EXPECT_FALSE(tGameApp::fSplitHorizontal());
}

// The layout on a screen: one viewport in the front end, a split one for two local players in a
// level, one again on a shared screen; each player's user is bound to its own viewport.
TEST(tGameAppPlayers, TheLayoutGivesTheSecondPlayerTheSecondViewport)
{
    tGameApp app;
    app.fScreen() = new Ekr::Gfx::tScreen(nullptr, nullptr, Ekr::Gfx::tScreenCreateOpts());
    app.fScreen()->fSetCanvasLayer(std::make_unique<Ekr::Gui::tCanvasLayer>());
    tLevelLoadInfo level;
    level.mGameMode.mState = tGameMode::cStateFrontEnd;
    app.fSetCurrentLevelLoadInfo(level);
    app.fJoinLocalPlayer(fLocalUser());
    app.fJoinLocalPlayer(fLocalUser());
    EXPECT_EQ(app.fScreen()->fViewportCount(), 1u) << "the front end";

    level.mGameMode.mState = tGameMode::cStateNormal;
    app.fSetCurrentLevelLoadInfo(level);
    app.fLayOutViewports();
    ASSERT_EQ(app.fScreen()->fViewportCount(), 2u);
    EXPECT_EQ(app.fScreen()->fViewport(0)->fRect().mRight, 0.5f);
    EXPECT_EQ(app.fScreen()->fViewport(0)->fRect().mBottom, 1.0f);
    EXPECT_EQ(app.fScreen()->fViewport(1)->fRect().mLeft, 0.5f);
    EXPECT_EQ(app.fScreen()->fViewport(1)->fRect().mRight, 1.0f);
    EXPECT_EQ(app.fPlayer(0)->fUserPtr()->fViewportIndex(), 0);
    EXPECT_EQ(app.fPlayer(1)->fUserPtr()->fViewportIndex(), 1);

    // What the AC130 barrage's UI reads of a viewport's camera: a view along +x heads at pi/2.
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    vm.fReset();
    Ekr::tGameAppBase::fExportApplicationScript(vm);
    Ekr::tGameAppBase::fExportGameAppBaseScript(vm);
    Ekr::Math::fExportScriptInterface(vm);
    app.fExportGameAppScript(vm);
    Ekr::Gfx::tTripod tripod;
    tripod.mEye = Ekr::Math::tVec3f(1.0f, 50.0f, 2.0f);
    tripod.mLookAt = Ekr::Math::tVec3f(11.0f, 0.0f, 2.0f);
    app.fScreen()->fViewport(1)->fSetCamera(Ekr::Gfx::tCamera(Ekr::Gfx::tLens(), tripod));
    const Ekr::tLogCapture log;
    // The heading in ten-thousandths, then the eye's height.
    ASSERT_TRUE(vm.fCompileAndRun("function AcProbe(i) { local t = GameApp.AC130BarrageData(i);"
                                  " return t == null ? -1 : (t.northAngle * 10000).tointeger() * 1000 +"
                                  " t.position.y.tointeger(); }",
                                  "probe.nut"));
    Ekr::s32 value = 0;
    EXPECT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "AcProbe").fEvaluate(value, 1)) << log.fText();
    EXPECT_EQ(value, 15707 * 1000 + 50) << "atan2(1, 0) = 1.57079...";
    ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "AcProbe").fEvaluate(value, 2));
    EXPECT_EQ(value, -1) << "no third viewport";

    // Only a mini-game level tells how much time is left: its mini-game time.
    ASSERT_TRUE(vm.fCompileAndRun("function AcTime(i) { local t = GameApp.AC130BarrageData(i);"
                                  " return \"timeLeft\" in t ? (t.timeLeft * 100).tointeger() : -1; }",
                                  "time.nut"));
    for (const Ekr::s32 mapType : {4, 3})
    {
        level.mMapType = mapType;
        app.fSetCurrentLevelLoadInfo(level);
        const tLevelLogicPtr logic(new tLevelLogic);
        logic->fSetMiniGameTime(12.5f);
        app.fSetCurrentLevel(logic);
        ASSERT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "AcTime").fEvaluate(value, 0)) << log.fText();
        EXPECT_EQ(value, mapType == 4 ? 1250 : -1) << "map type " << mapType;
        app.fSetCurrentLevel(tLevelLogicPtr());
    }

    // Outside a mini-game the viewport's player's current barrage and its progress; a player
    // without one (viewport 0) shows none, and a mini-game only its time.
    tBarrage::fExportScriptInterface(vm);
    ASSERT_TRUE(
        vm.fCompileAndRun("::barrage <- Barrage();"
                          " function AcBarrage(i) { local t = GameApp.AC130BarrageData(i);"
                          " if (\"timeLeft\" in t) return -2; if (!(\"barrageData\" in t)) return -1;"
                          " return t.barrageData == ::barrage ? (t.progress * 100).tointeger() : -3; }",
                          "barrage.nut"));
    Ekr::tScriptObject barrage;
    ASSERT_TRUE(vm.fRootTable().fGetOwnSlot("barrage", barrage));
    tBarrage* native = Ekr::fScriptInstancePointer<tBarrage>(barrage);
    ASSERT_NE(native, nullptr);
    native->mProgress = 0.25f;
    tBarrageController& controller = *app.fPlayer(1)->fBarrageControllerPtr();
    controller.fAddBarrage(barrage);
    controller.fGiveBarrage(0, false);
    const Ekr::tScriptFunction probe(vm.fRootTable(), "AcBarrage");
    const struct
    {
        Ekr::s32 mMapType;
        Ekr::s32 mViewport;
        Ekr::s32 mValue;
    } cases[] = {{3, 1, 25}, {3, 0, -1}, {4, 1, -2}, {7, 1, 25}};
    for (const auto& c : cases)
    {
        level.mMapType = c.mMapType;
        app.fSetCurrentLevelLoadInfo(level);
        const tLevelLogicPtr logic(new tLevelLogic);
        app.fSetCurrentLevel(logic);
        ASSERT_TRUE(probe.fEvaluate(value, c.mViewport)) << log.fText();
        EXPECT_EQ(value, c.mValue) << "map type " << c.mMapType << ", viewport " << c.mViewport;
        app.fSetCurrentLevel(tLevelLogicPtr());
    }
    vm.fReset();

    app.fSetSingleScreenCoop(true);
    EXPECT_EQ(app.fScreen()->fViewportCount(), 1u);
    EXPECT_EQ(app.fScreen()->fViewport(0)->fRect().mRight, 1.0f);
    app.fScreen().fRelease();
}

TEST(tGameAppPlayers, TheDebugOverlayListsEachPlayer)
{
    tGameApp app;
    app.fJoinLocalPlayer(fLocalUser());
    app.fAddPlayer(tPlayerPtr(new tPlayer()));
    app.fPlayer(1)->fSetCountry(Ekr::tStringPtr("USA"));
    std::ostringstream text;
    app.fDebugOverlayText(text);
    const std::string overlay = text.str();
    EXPECT_EQ(overlay.rfind("GameApp Debug\nPlayer(0) ", 0), 0u) << overlay;
    EXPECT_NE(overlay.find(" User: "), std::string::npos);
    EXPECT_NE(overlay.find("Player(1) "), std::string::npos);
    // A player without a team is on team 2, none.
    EXPECT_NE(overlay.find(" Team: 2 Country: USA\n"), std::string::npos) << overlay;

    // Shown only while `Game_Stats_Render` is on, as a text at (400, 40). Once made the overlay
    // lasts as long as the process (an earlier run of this test may have made it): while the
    // variable is off an update neither makes it nor changes its text.
    Ekr::Gui::tText* const made = tGameApp::fDebugOverlay();
    if (made != nullptr)
    {
        made->fSetText("stale", 400.0f);
    }
    app.fUpdateDebugOverlay();
    EXPECT_EQ(tGameApp::fDebugOverlay(), made);
    if (made != nullptr)
    {
        EXPECT_EQ(made->fText(), "stale");
    }
    Ekr::tScopedDevVar render("Game_Stats_Render", "true");
    app.fUpdateDebugOverlay();
    ASSERT_NE(tGameApp::fDebugOverlay(), nullptr);
    EXPECT_EQ(tGameApp::fDebugOverlay()->fText(), overlay);
    EXPECT_EQ(tGameApp::fDebugOverlay()->fPosition(), Ekr::Math::tVec3f(400.0f, 40.0f, 0.0f));
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The per-frame join check over the shared keyboard and gamepads made for the test, with the
// log's join lines kept.
class tGameAppJoining : public ::testing::Test
{
protected:
    // The log's lines that tell of a join.
    std::vector<std::string> fJoinLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(mLog.fText());
        for (std::string line; std::getline(text, line);)
        {
            if (line.find(" joined: ") != std::string::npos)
            {
                lines.push_back(line);
            }
        }
        return lines;
    }
    void SetUp() override
    {
        Ekr::tUser::fLocalUserList().fSetCount(0);
        mFirst = fLocalUser();
        mSecond = fLocalUser();
        Ekr::tUser::fLocalUserList().fPushBack(mFirst);
        Ekr::tUser::fLocalUserList().fPushBack(mSecond);
        fSetKey(0, false);
        mApp.fExportGameAppScript(Ekr::tScriptVm::fInstance());
        mApp.fLoadFrontEnd(0);
    }
    void TearDown() override
    {
        fSetKey(0, false);
        Ekr::tUser::fLocalUserList().fSetCount(0);
        Testing::fRunLevelLoad(mApp);
    }

    static void fSetKey(Ekr::u32 key, bool down)
    {
        Ekr::tKeyStates states = {};
        states.mDown[key] = down ? 1 : 0;
        Ekr::tKeyboard::fInstance().fSetState(states);
    }

    static Ekr::tRefCounterPtr<Ekr::tGamepad> fPressedPad(Ekr::u32 buttons)
    {
        Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
        pad->fSetConnected(true);
        Ekr::tGamepadState state;
        pad->fPushState(state);
        state.mButtons = buttons;
        pad->fPushState(state);
        return pad;
    }

    Ekr::tLogCapture mLog;
    tGameApp mApp;
    Ekr::tRefCounterPtr<Ekr::tUser> mFirst;
    Ekr::tRefCounterPtr<Ekr::tUser> mSecond;
};

TEST_F(tGameAppJoining, TheFirstUserJoinsWithAKeyThatWentDown)
{
    fSetKey(5, true);
    mApp.fCheckForPlayerJoin();
    EXPECT_EQ(mApp.fLocalPlayerCount(), 0u) << "below 8 there are no keys";
    fSetKey('A', true);
    mApp.fCheckForPlayerJoin();
    ASSERT_EQ(mApp.fLocalPlayerCount(), 1u);
    EXPECT_EQ(mApp.fFrontEndPlayer()->fUserPtr(), mFirst.fGetRawPtr());
    // Once a user joined, a key brings in nobody else.
    mApp.fSetMaxLocalUsers(2);
    mApp.fCheckForPlayerJoin();
    EXPECT_EQ(mApp.fLocalPlayerCount(), 1u);
    EXPECT_EQ(fJoinLines(),
              std::vector<std::string>{"Player 0 joined: local user 0 (the keyboard and mouse)"});
}

TEST_F(tGameAppJoining, LaterUsersPressStartAndOnlyWhileThereIsRoom)
{
    const Ekr::tRefCounterPtr<Ekr::tGamepad> first = fPressedPad(Ekr::GAMEPAD_BUTTON_A);
    mApp.fCheckForPlayerJoin();
    ASSERT_EQ(mApp.fLocalPlayerCount(), 1u) << "any input brings in the first user";

    const Ekr::tRefCounterPtr<Ekr::tGamepad> second = fPressedPad(Ekr::GAMEPAD_BUTTON_START);
    mApp.fSetMaxLocalUsers(1);
    mApp.fCheckForPlayerJoin();
    EXPECT_EQ(mApp.fLocalPlayerCount(), 1u) << "one user allowed";

    // Room for two: a pad without start brings in nobody, the start press the second user.
    mApp.fSetMaxLocalUsers(2);
    second->fPushState(second->fState(0));
    const Ekr::tRefCounterPtr<Ekr::tGamepad> other = fPressedPad(Ekr::GAMEPAD_BUTTON_A);
    mApp.fCheckForPlayerJoin();
    EXPECT_EQ(mApp.fLocalPlayerCount(), 1u) << "a later user needs start, pressed this frame";
    const Ekr::tRefCounterPtr<Ekr::tGamepad> start = fPressedPad(Ekr::GAMEPAD_BUTTON_START);
    mApp.fCheckForPlayerJoin();
    ASSERT_EQ(mApp.fLocalPlayerCount(), 2u);
    EXPECT_EQ(mApp.fPlayer(1)->fUserPtr(), mSecond.fGetRawPtr());
    // Each takes the next player id, which the units it controls report as their controller.
    EXPECT_EQ(mApp.fPlayer(0)->fPlayerId(), 0);
    EXPECT_EQ(mApp.fPlayer(1)->fPlayerId(), 1);
    // The pads made here answer for slot 0.
    EXPECT_EQ(fJoinLines(), (std::vector<std::string>{"Player 0 joined: local user 0 (gamepad 0)",
                                                      "Player 1 joined: local user 1 (gamepad 0)"}));
    Ekr::tUser::fLocalUserList().fSetCount(0);
}

// The platform makes one local user: a second person's start on a pad of their own brings them
// in as a guest of the machine (its second local user), while there is room; a third pad with
// room for two brings in nobody and makes no user.
TEST_F(tGameAppJoining, ASecondPadsStartBringsInAGuestWhenThePlatformsOneUserHasJoined)
{
    Ekr::tUser::fLocalUserList().fSetCount(1);
    mApp.fSetMaxLocalUsers(2);
    const Ekr::tRefCounterPtr<Ekr::tGamepad> first = fPressedPad(Ekr::GAMEPAD_BUTTON_A);
    mApp.fCheckForPlayerJoin();
    ASSERT_EQ(mApp.fLocalPlayerCount(), 1u);
    EXPECT_EQ(mApp.fPlayer(0)->fUserPtr(), mFirst.fGetRawPtr());
    EXPECT_EQ(Ekr::tUser::fLocalUsers().fCount(), 1u) << "the first user is the platform's";

    const Ekr::tRefCounterPtr<Ekr::tGamepad> second = fPressedPad(Ekr::GAMEPAD_BUTTON_START);
    mApp.fCheckForPlayerJoin();
    ASSERT_EQ(mApp.fLocalPlayerCount(), 2u);
    ASSERT_EQ(Ekr::tUser::fLocalUsers().fCount(), 2u);
    const Ekr::tUser* const guest = mApp.fPlayer(1)->fUserPtr();
    EXPECT_EQ(guest, Ekr::tUser::fLocalUsers()[1].fGetRawPtr());
    EXPECT_NE(guest, mFirst.fGetRawPtr());
    EXPECT_TRUE(guest->fIsLocal());
    EXPECT_TRUE(guest->fIsGuest());
    EXPECT_EQ(mApp.fPlayer(1)->fPlayerId(), 1);

    const Ekr::tRefCounterPtr<Ekr::tGamepad> third = fPressedPad(Ekr::GAMEPAD_BUTTON_START);
    mApp.fCheckForPlayerJoin();
    EXPECT_EQ(mApp.fLocalPlayerCount(), 2u) << "no room for a third";
    EXPECT_EQ(Ekr::tUser::fLocalUsers().fCount(), 2u);
    Ekr::tUser::fLocalUserList().fSetCount(0);
}

// The menus outlive a player who leaves and the application itself (the system menu is only
// hidden with it), and their relays hold the players they list: a player who left, or one of a
// game that has gone, would keep their user and its gamepad, still pressed, to the next game.
TEST_F(tGameAppJoining, TheMenusLetGoOfAPlayerWhoLeaves)
{
    mApp.fSetMaxLocalUsers(2);
    mApp.fJoinLocalPlayer(mFirst);
    mApp.fJoinLocalPlayer(mSecond);
    Testing::fRunLevelLoad(mApp);
    const tSystemMenu* const menu = tGameFuiDataStore::fInstance().fSystemMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->fRelay().fPlayerCount(), 2u) << "the menus list both players";
    mApp.fForcePlayerLeave(1);
    mApp.fLeaveStep();
    ASSERT_EQ(mApp.fLocalPlayerCount(), 1u);
    ASSERT_EQ(menu->fRelay().fPlayerCount(), 1u) << "the player who left is let go";
    EXPECT_EQ(menu->fRelay().fPlayer(0), mApp.fPlayer(0));
}

TEST(tGameAppPlayers, TheMenusKeepNoPlayerOfAGameThatWent)
{
    Ekr::tUser::fLocalUserList().fSetCount(0);
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fLocalUser();
    const tSystemMenu* menu = nullptr;
    {
        // Gone without its shutdown.
        tGameApp app;
        app.fExportGameAppScript(Ekr::tScriptVm::fInstance());
        app.fLoadFrontEnd(0);
        app.fJoinLocalPlayer(user);
        Testing::fRunLevelLoad(app);
        menu = tGameFuiDataStore::fInstance().fSystemMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->fRelay().fPlayerCount(), 1u);
    }
    ASSERT_EQ(tGameFuiDataStore::fInstance().fSystemMenu(), menu) << "the menu outlives the game";
    EXPECT_EQ(menu->fRelay().fPlayerCount(), 0u);
}

// A user who joins while a level is under way plays at once; one who joins the front end before
// its simulation begins waits for it.
TEST_F(tGameAppJoining, AUserJoiningALevelUnderWayEntersItsGameplay)
{
    mApp.fSetMaxLocalUsers(2);
    mApp.fJoinLocalPlayer(mFirst);
    ASSERT_EQ(mApp.fLocalPlayerCount(), 1u);
    EXPECT_FALSE(mApp.fPlayer(0)->fInGameplay());
    mApp.fSetLevelActive(true);
    mApp.fJoinLocalPlayer(mSecond);
    ASSERT_EQ(mApp.fLocalPlayerCount(), 2u);
    EXPECT_TRUE(mApp.fPlayer(1)->fInGameplay());
    EXPECT_FALSE(mApp.fPlayer(0)->fInGameplay()) << "nobody else's gameplay changes";
    // Never spawned in the scene, the late player still leaves the level's play in order.
    mApp.fPlayer(1)->fTick(1.0f / 60.0f);
    mApp.fPlayer(1)->fOnLeaveGameplay();
    mApp.fPlayer(1)->fOnLevelEnd();
    EXPECT_FALSE(mApp.fPlayer(1)->fInGameplay());
    mApp.fSetLevelActive(false);
}
} // namespace
} // namespace Gav
