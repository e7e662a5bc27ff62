/*
 * Drives the application through its script bindings and through the UI's data store, then checks
 * the effect on the native object, or the other way round. Script text goes in through fRun, which
 * tells whether it ran, and fEval, which brings a value back; UI requests go to the "gameApp"
 * object by member name and wanted result kind. The fixture exports the engine's and the
 * application's classes to a script machine before a test body starts, and gives the test an
 * application of its own. The data store, local-user list, default bindings, sound recorder and
 * colour constants are shared by the whole process, so tests that change the last four put them
 * back by hand.
 */
#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppLevelLoad_test.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/app/session/tRewindSave.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/script/MathScriptApi.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/ui/tCanvasLayer.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "game/uidata/tLobbyInfo.hpp"
#include "game/controls/tGameController.hpp"
#include "platform/shell/Shell.hpp"
#include "platform/sound/SoundEngine.hpp"

namespace Gav
{
namespace
{
// The test framework builds a new fixture for each TEST_F, so players, level records and requests
// start afresh with mApp. State reached through static calls does not start afresh and needs its
// own clean-up at the end of the test that changed it.
class tGameAppScript : public Ekr::tScriptTestVm
{
protected:
    // The parent's set-up comes first because the exports below write into the machine that fVm()
    // returns. A binding added to the application's script face belongs in this chain of exports,
    // otherwise a script naming it fails to run.
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        Ekr::tGameAppBase::fExportApplicationScript(fVm());
        Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
        Ekr::tUser::fExportScriptInterface(fVm());
        Ekr::Math::fExportScriptInterface(fVm());
        mApp.fExportScriptInterface(fVm());
    }

    // Held by value in the derived fixture, so it is destroyed before the members of the base
    // class. Its address also serves as the identity the UI store is checked against.
    tGameApp mApp;
};

TEST_F(tGameAppScript, LevelRequestsAndTimedCallbacksReachTheApplication)
{
    ASSERT_TRUE(fRun("GameApp.LoadLevel(5, 2);"));
    // LoadLevel only files a request: the switch is pending and the record for the next level can
    // be read, but the load itself has not run.
    EXPECT_TRUE(mApp.fLevelSwitchPending());
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mMapType, -1) << "without level tables the record is the default one";
    // The pending load is carried out before the next request, so the reload below is not made on
    // top of a switch that is still open.
    Testing::fRunLevelLoad(mApp);

    ASSERT_TRUE(fRun("GameApp.ReloadCurrentLevel();"));
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mSkipBriefing, 1u);

    // The call stores the function and returns. Nothing ticks the application afterwards, so the
    // count is what shows that the callback arrived.
    ASSERT_TRUE(fRun("GameApp.AddTimedCallback(3.0, function() { ::called <- true; });"));
    EXPECT_EQ(mApp.fTimedCallbackCount(), 1u);
    // An integer where the function belongs fails the whole script call, and the count staying at
    // 1 shows that no half-made entry was left behind.
    EXPECT_FALSE(fRun("GameApp.AddTimedCallback(3.0, 4);"));
    EXPECT_EQ(mApp.fTimedCallbackCount(), 1u);

    // An empty path keeps nothing.
    ASSERT_TRUE(fRun("::kept <- GameApp.AddLevelResource(\"\");"));
    EXPECT_EQ(mApp.fFlashRoots().fCount(), 0u);

    // The request counter is read first and compared as a difference, so the check does not depend
    // on how many front-end requests came before, for example during the level load above.
    const Ekr::u32 before = mApp.fFrontEndRequests();
    ASSERT_TRUE(fRun("GameApp.loadFrontEnd();"));
    EXPECT_EQ(mApp.fFrontEndRequests(), before + 1);
    EXPECT_TRUE(mApp.fCheckForPlayerJoinInput());
}

// "Rewind" takes the level time its script asks at, which dates the rewind (the level's clock
// stands at 12.0625 s at the end of a 0.125 s frame); without it the rewind is the frame end's.
// A call without a wave is refused.
TEST_F(tGameAppScript, RewindTakesTheTimeItIsAskedAt)
{
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    tLevelLoadInfo campaign;
    campaign.mMapType = tLevelLoadInfo::cFirstCampaignMapType;
    mApp.fSetCurrentLevelLoadInfo(campaign);
    // The rewind needs a point saved for the wave it names. Wave 2 is saved here under a campaign
    // record, and the calls below ask for wave 2.
    mApp.fSaveRewindPoint(2, false);
    const tLevelLogicPtr level(new tLevelLogic);
    mApp.fSetCurrentLevel(level);
    ASSERT_TRUE(mApp.fPreTick(0.125f));
    // 11.9375 + 0.125 = 12.0625, the date expected when the script gives no usable time. These
    // numbers are exact in binary floating point, which is why the dates can be compared with
    // EXPECT_EQ and no tolerance.
    level->fSetLevelTime(11.9375f);
    level->fActST(0.125f);
    // A float and an integer are both taken as the time, so 12.0 and 12 give 12.0. A missing time
    // and the string "12" both fall back to 12.0625: a string is not converted and does not fail
    // the call. Passing null or a real user makes no difference to the date.
    const struct
    {
        const char* mCall;
        Ekr::f32 mDate;
    } cases[] = {{"GameApp.Rewind(null, 2, 12.0);", 12.0f},
                 {"GameApp.Rewind(GameApp.GetPlayer(0).User(), 2, 12);", 12.0f},
                 {"GameApp.Rewind(null, 2);", 12.0625f},
                 {"GameApp.Rewind(null, 2, \"12\");", 12.0625f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCall);
        ASSERT_TRUE(fRun(c.mCall));
        ASSERT_TRUE(mApp.fLevelLoadState());
        EXPECT_EQ(mApp.fMatchTimeAtRewind(), c.mDate);
        // Without the cancel, the load state of one case would still be there for the next, whose
        // check for a load state would then pass even if its own call had started nothing. The
        // refused call after the loop depends on this too.
        mApp.fCancelLevelLoadState();
    }
    EXPECT_FALSE(fRun("GameApp.Rewind(null);"));
    EXPECT_FALSE(mApp.fLevelLoadState());
    mApp.fSetCurrentLevel(tLevelLogicPtr());
}

// Players cross as their own instances; a kept one outliving its player fails its calls.
TEST_F(tGameAppScript, PlayersAndTheControlIndex)
{
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.PlayerCount()"), 2);
    // With two players the valid indexes are 0 and 1, so the count itself is the first index past
    // the end. It gives null, as -1 does, and the script call does not fail.
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayer(GameApp.PlayerCount()) == null"));
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayer(-1) == null"));
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayer(0) == GameApp.FrontEndPlayer()"));
    EXPECT_TRUE(fEval<bool>("GameApp.SecondaryPlayer() == GameApp.GetPlayer(1)"));
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayerByUser(null) == null"));
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.WhichPlayer(null)"), -1);
    // PlayerCount is a function of the binding, not a variable, so assigning to it makes the
    // script fail.
    EXPECT_FALSE(fRun("GameApp.PlayerCount = 3;"));

    // The setter limits what it is given: 5 is stored as 1, and script reads back the stored
    // value, not the one it wrote.
    ASSERT_TRUE(fRun("GameApp.SingleScreenControlIndex = 5;"));
    EXPECT_EQ(mApp.fSingleScreenControlIndex(), 1);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.SingleScreenControlIndex"), 1);
    // Turning single-screen co-op on also moves the control index, here from 1 back to 0, so code
    // that needs a particular index has to set it after this switch.
    ASSERT_TRUE(fRun("GameApp.SingleScreenCoop = 1;"));
    EXPECT_EQ(mApp.fSingleScreenControlIndex(), 0);

    // Before a point is saved there is no preview even for wave 0. The same expression gives a
    // record once fSaveRewindPoint has run below.
    EXPECT_TRUE(fEval<bool>("GameApp.RewindPreview(0) == null"));
    tLevelLoadInfo campaign;
    campaign.mMapType = tLevelLoadInfo::cFirstCampaignMapType;
    mApp.fSetCurrentLevelLoadInfo(campaign);
    mApp.fSaveRewindPoint(0, false);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.RewindPreview(0).MoneyPlayer2"), 0) << "two players";
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.RewindPreview(0).TurretCount()"), 0);
    EXPECT_TRUE(fEval<bool>("GameApp.RewindPreview(0).Turret(0) == null")) << "no turret record";
    {
        // The turret goes straight into the application's own record, since a saved point without
        // a level has none. Script asks for the preview again afterwards and finds it, which shows
        // that the native record is the one being read.
        tSaveGameRewindPreviewTurret turret;
        turret.mUnitId = Ekr::tStringPtr("MG_NEST");
        turret.mPosition = Ekr::Math::tVec2f(3.0f, -4.0f);
        mApp.fRewindPreview(0)->mTurrets.fPushBack(turret);
    }
    EXPECT_TRUE(fEval<bool>("GameApp.RewindPreview(0).Turret(0).UnitID == \"MG_NEST\" && "
                            "GameApp.RewindPreview(0).Turret(0).Position.y == -4.0"));
    // One turret is stored, so index 1 equals the count and is already out of range. It answers
    // null just as -1 does.
    EXPECT_TRUE(fEval<bool>(
        "GameApp.RewindPreview(0).Turret(1) == null && GameApp.RewindPreview(0).Turret(-1) == null"));
    // Script makes both records of its own and writes them.
    EXPECT_TRUE(fEval<bool>(
        "(function() { local p = SaveGameRewindPreview(); p.Money = 75; p.MoneyPlayer2 = 9; "
        "p.Tickets = 3; local t = SaveGameRewindPreviewTurret(); t.Country = \"USA\"; "
        "t.Position = Math.Vec2.Construct(1.0, 2.0); return p.Money + p.MoneyPlayer2 + p.Tickets == 87 && "
        "p.MoneyPlayer2 == 9 && p.TurretCount() == 0 && t.Country == \"USA\" && "
        "t.Position.x == 1.0; })()"));
    EXPECT_TRUE(fEval<bool>("GameApp.RewindPreview(1) == null")) << "the index equal to the count";
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.HighestRewindableWaveIndex()"), 0);
    // A newer point for the wave replaces the preview: the kept one is cut off.
    ASSERT_TRUE(fRun("::preview <- GameApp.RewindPreview(0);"));
    mApp.fSetCurrentLevelLoadInfo(campaign);
    mApp.fSaveRewindPoint(0, false);
    EXPECT_FALSE(fRun("::preview.Tickets;"));

    // Script does not keep a player alive. While the player exists the call answers team 2; after
    // fResetPlayers the same script object has no native player behind it, so the call fails with
    // a logged message instead of reaching freed memory.
    ASSERT_TRUE(fRun("::kept <- GameApp.GetPlayer(1);"));
    EXPECT_EQ(fEval<Ekr::s32>("::kept.Team()"), 2);
    mApp.fResetPlayers();
    EXPECT_FALSE(fRun("::kept.Team();"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);
}

// The members that take or give a unit logic are the application's: without a level there is no
// unit of the name, and no unit to lock into changes nothing.
TEST_F(tGameAppScript, PlayersLockIntoUnitsByNameOrDirectly)
{
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayer(0).LockInUnit(\"Tank\") == null"));
    // Passing null is a valid call that succeeds, so the script result alone says nothing about
    // its effect. The missing pending lock on the native player is what shows that nothing was
    // set.
    ASSERT_TRUE(fRun("GameApp.GetPlayer(0).LockInUnitDirect(null);"));
    EXPECT_FALSE(mApp.fPlayer(0)->fHasPendingLock());
}

// The UI's "gameApp": typed requests, a wrong kind refused naming the member's kind, and a mask
// bit out of range changing nothing.
TEST_F(tGameAppScript, TheUIReachesTheApplicationAsGameApp)
{
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    // The store is shared by the process while the application belongs to one test, so the object
    // has to be looked up anew in each test. One kept from an earlier test would point at an
    // application that is gone.
    const Ekr::tDataStoreObject app = store.fFindInstance("gameApp");
    ASSERT_EQ(app.mInstance, &mApp);
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    Ekr::tDataStoreResult result;
    // A request names the object, the member, the kind of result wanted and the integer arguments,
    // and fills result. The same result variable serves request after request, so ASSERT stops the
    // test before a refused request could be followed by reading an old value.
    ASSERT_TRUE(store.fRequest(app, "playerCount", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);
    ASSERT_TRUE(store.fRequest(app, "player", Ekr::tDataStoreResult::cObject, {0}, result));
    EXPECT_EQ(result.mObject.mInstance, mApp.fPlayer(0));
    // An index without a player is not an error for the UI: the request succeeds and the object it
    // brings back has a null instance. A caller has to check the instance as well as the return
    // value.
    ASSERT_TRUE(store.fRequest(app, "player", Ekr::tDataStoreResult::cObject, {1}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
    ASSERT_TRUE(store.fRequest(app, "GetPlatformMaxLocalPlayers", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 2);

    EXPECT_FALSE(store.fRequest(app, "playerCount", Ekr::tDataStoreResult::cText, {}, result));
    EXPECT_NE(mLog.fText().find("playerCount: the UI asked for a result of another kind than Int"),
              std::string::npos)
        << mLog.fText();

    // The mask has 32 bits, so the valid numbers are 0 to 31. Shifting a 32-bit value by 32, 40 or
    // -1 is undefined in C++, so such a number must be turned away before the shift. The request
    // still succeeds, with 0 as its answer.
    for (const Ekr::s32 bit : {32, 40, -1})
    {
        ASSERT_TRUE(store.fRequest(app, "ForcePlayerLeave", Ekr::tDataStoreResult::cInt, {bit}, result));
        EXPECT_EQ(result.mInt, 0);
        EXPECT_EQ(mApp.fForceLeaveMask(), 0u) << bit;
    }
    // Bit 31 is the highest valid one: 1 shifted left by 31 is 0x80000000. Together with 32 above
    // it pins down both sides of the limit.
    ASSERT_TRUE(store.fRequest(app, "ForcePlayerLeave", Ekr::tDataStoreResult::cInt, {31}, result));
    EXPECT_EQ(mApp.fForceLeaveMask(), 0x80000000u);

    // The platform client's page opens through the desktop (headless: recorded), then the game
    // ends.
    Platform::fClearShellRequests();
    ASSERT_TRUE(store.fRequest(app, "webbrowserToOrvia", Ekr::tDataStoreResult::cNone, {}, result));
    ASSERT_EQ(Platform::fShellRequests().size(), 1u);
    EXPECT_EQ(Platform::fShellRequests()[0].rfind("https://", 0), 0u);
    EXPECT_FALSE(mApp.fKeepRunning());
}

// Variables of the UI: a request with an integer writes, one without reads; objects handed out
// answer through their own classes.
TEST_F(tGameAppScript, TheUIsVariablesObjectsAndOnlineExit)
{
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject app = store.fFindInstance("gameApp");
    Ekr::tDataStoreResult result;
    for (const char* variable : {"LevelNameReadyToRead", "MainMenuIndex"})
    {
        ASSERT_TRUE(store.fRequest(app, variable, Ekr::tDataStoreResult::cInt, {3}, result)) << variable;
        ASSERT_TRUE(store.fRequest(app, variable, Ekr::tDataStoreResult::cInt, {}, result)) << variable;
        EXPECT_EQ(result.mInt, 3) << variable;
    }
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.LevelNameReadyToRead"), 3) << "one member for both faces";

    // The current mode itself: the UI's setter changes the current level's mode.
    ASSERT_TRUE(store.fRequest(app, "currentGameMode", Ekr::tDataStoreResult::cObject, {}, result));
    ASSERT_NE(result.mObject.mClass, nullptr);
    // The object is copied out because the next request writes into the same result and would
    // replace it.
    const Ekr::tDataStoreObject mode = result.mObject;
    ASSERT_TRUE(store.fRequest(mode, "AddCoOpFlag", Ekr::tDataStoreResult::cNone, {}, result));
    // The flag was set through the object handed to the UI and is read here from the application's
    // current record. If the UI had been given a copy of the mode, this check would fail.
    EXPECT_TRUE(mApp.fCurrentLevelLoadInfo().mGameMode.fIsCoOp());
    ASSERT_TRUE(store.fRequest(mode, "IsSplitScreen", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);

    // No local player and none joining: no user.
    ASSERT_TRUE(store.fRequest(app, "frontEndOrJoiningUser", Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    ASSERT_TRUE(store.fRequest(app, "frontEndOrJoiningUser", Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, mApp.fFrontEndPlayer()->fUserPtr());

    // Leaving an online game returns to the front end unless a level switch is already pending.
    const Ekr::u32 before = mApp.fFrontEndRequests();
    ASSERT_TRUE(store.fRequest(app, "exitOnlineGame", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 1);
    EXPECT_EQ(mApp.fFrontEndRequests(), before + 1);
    ASSERT_TRUE(mApp.fLevelSwitchPending());
    ASSERT_TRUE(store.fRequest(app, "exitOnlineGame", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(mApp.fFrontEndRequests(), before + 1);
    // The switch left pending by the first exit is carried out here, so the test does not end with
    // an open load request.
    Testing::fRunLevelLoad(mApp);
}

// Errors reach the UI script's dialog; a profile-save error dismissed in a level stays hidden
// until the level ends, and a corrupt save loads the front end once.
TEST_F(tGameAppScript, ErrorDialogsAndTheirActions)
{
    // This stands in for the UI script's dialog function and turns each call into one line of
    // text: message, Value, CanCancel and inLevel, separated by spaces. The number of lines tells
    // how many dialogs were opened, and the top line shows the newest.
    ASSERT_TRUE(fRun("::dialogs <- []; function CanvasCreateModalDialogBox(message, user, options, inLevel) {"
                     " ::dialogs.append(message + \" \" + options.Value + \" \" + options.CanCancel + \" \" +"
                     " inLevel); }"));
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    mApp.fJoinLocalPlayer(user);
    tLevelLoadInfo level;
    level.mMapType = 5;
    level.mGameMode.mState = tGameMode::cStateNormal;
    mApp.fSetCurrentLevelLoadInfo(level);
    // Errors are addressed by the user's id and not by a player pointer. Adding 1 to it gives an
    // id that belongs to no player here, which tests the look-up without a second user.
    const Ekr::u64 id = user->fSteamId();

    mApp.fShowError(tGameApp::cErrorCouldNotSaveProfile, id + 1);
    mApp.fShowError(0, id);
    mApp.fShowError(12, id);
    EXPECT_EQ(fEval<Ekr::s32>("::dialogs.len()"), 0) << "no player of that user, unknown kinds";

    mApp.fShowError(tGameApp::cErrorCouldNotSaveProfile, id);
    EXPECT_EQ(fEval<std::string>("::dialogs.top()"), "error_couldntsaveprofile 1 true true");
    EXPECT_TRUE(mApp.fErrorDialogConfirm(tGameApp::cErrorCouldNotSaveProfile, 0, user.fGetRawPtr()));
    EXPECT_TRUE(mApp.fDismissedInLevel());
    mApp.fShowError(tGameApp::cErrorCouldNotSaveProfile, id);
    // The error was shown again after its dismissal, yet the count is still 1, so no dialog was
    // opened. After fStopLevel the same call brings it to 2.
    EXPECT_EQ(fEval<Ekr::s32>("::dialogs.len()"), 1);
    mApp.fStopLevel();
    mApp.fShowError(tGameApp::cErrorCouldNotSaveProfile, id);
    EXPECT_EQ(fEval<Ekr::s32>("::dialogs.len()"), 2);

    const Ekr::u32 before = mApp.fFrontEndRequests();
    mApp.fShowError(tGameApp::cErrorCorruptSave, id);
    EXPECT_EQ(mApp.fFrontEndRequests(), before + 1);
    EXPECT_EQ(fEval<std::string>("::dialogs.top()"), "error_corruptsavefile 4 false false");
}

TEST_F(tGameAppScript, SoundSettingsReachTheAudioSystemWhenThereIsOne)
{
    namespace Sound = Platform::Sound;
    // The recorder of sound calls is shared by the process, so it is emptied before the first
    // count. Otherwise calls from an earlier test could appear in the check for zero below.
    Sound::Test::fReset();
    // Without an audio system the calls do nothing, and fail nothing.
    ASSERT_TRUE(fRun("GameApp.SetMusicVolume(0.5); GameApp.SetSfxVolume(0.5); GameApp.SetHUDVolume(0.5);"
                     "GameApp.SetListeningMode(1);"));
    EXPECT_EQ(Sound::Test::fCallCount(Sound::Test::eCall::cSetRtpcValue), 0u);

    Ekr::tAudioSystemPtr audio(new Ekr::tAudioSystem);
    ASSERT_TRUE(audio->fStartup(Ekr::tAudioSettings()));
    // fAudio() gives access to the application's own pointer, so the assignment installs the audio
    // system. From here on the volume calls, which did nothing above, have a receiver.
    mApp.fAudio() = audio;
    ASSERT_TRUE(fRun("GameApp.SetMusicVolume(0.25); GameApp.SetSfxVolume(0.5); GameApp.SetHUDVolume(0.75);"));
    EXPECT_EQ(audio->fMusicVolume(), 0.25f);
    EXPECT_EQ(audio->fSfxVolume(), 0.5f);
    EXPECT_EQ(audio->fHudVolume(), 0.75f);
    // The first setting of each volume is its value at once: the next tick sends it (x 100).
    audio->fTick(0.0f);
    float value = 0.0f;
    // The HUD volume of 0.75 arrives as 75, since 0.75 x 100 = 75. It is looked up under the
    // global object because the volume is not tied to one sound source.
    ASSERT_TRUE(Sound::Test::fRtpcValue(Sound::fIdFromString("UI_VOLUME_CONTROL_HUD"),
                                        Sound::cGlobalGameObject, value));
    EXPECT_EQ(value, 75.0f);

    // Modes 0 to 2 reach the audio system; 3 and above, negative ones among them, are ignored.
    const struct
    {
        const char* mCall;
        Ekr::s32 mMode;
    } modes[] = {{"GameApp.SetListeningMode(2);", 2},
                 {"GameApp.SetListeningMode(3);", 2},
                 {"GameApp.SetListeningMode(-1);", 2},
                 {"GameApp.SetListeningMode(0);", 0}};
    for (const auto& mode : modes)
    {
        ASSERT_TRUE(fRun(mode.mCall));
        EXPECT_EQ(audio->fListeningMode(), mode.mMode) << mode.mCall;
    }
    // 2D sounds: AudioEvent and MusicEvent post the named event, nothing while
    // `Perf_Audio_Disable2D` is on.
    Sound::Test::fClearCalls();
    ASSERT_TRUE(fRun("GameApp.AudioEvent(\"Play_UI_Click\"); GameApp.MusicEvent(\"Play_Music\");"));
    std::vector<Ekr::u64> posted;
    // The recorder holds other kinds of sound calls too, so only the posted events are picked out.
    // They stay in call order, which makes the comparison below check the sequence as well as the
    // names.
    for (const Sound::Test::tCall& call : Sound::Test::fCalls())
    {
        if (call.mCall == Sound::Test::eCall::cPostEvent)
        {
            posted.push_back(call.mA);
        }
    }
    EXPECT_EQ(posted, (std::vector<Ekr::u64>{Sound::fIdFromString("Play_UI_Click"),
                                             Sound::fIdFromString("Play_Music")}));
    {
        // The variable is set only for this block. It has to be back at its old value before the
        // pause events below, which are expected to be posted.
        Ekr::tScopedDevVar disable2D("Perf_Audio_Disable2D", "true");
        Sound::Test::fClearCalls();
        // The switch covers parameters as well as events: neither a posted event nor a parameter
        // value may reach the sound engine while it is on.
        ASSERT_TRUE(fRun("GameApp.AudioEvent(\"Play_UI_Click\"); GameApp.SetAudioParam(\"Volume\", 2.0);"));
        EXPECT_EQ(Sound::Test::fCallCount(Sound::Test::eCall::cPostEvent), 0u);
        EXPECT_EQ(Sound::Test::fCallCount(Sound::Test::eCall::cSetRtpcValue), 0u);
    }
    // Pausing and resuming post their two events on the main source.
    Sound::Test::fClearCalls();
    ASSERT_TRUE(fRun("GameApp.Pause(true, null); GameApp.Pause(false, null);"));
    posted.clear();
    for (const Sound::Test::tCall& call : Sound::Test::fCalls())
    {
        if (call.mCall == Sound::Test::eCall::cPostEvent)
        {
            posted.push_back(call.mA);
        }
    }
    // The first number belongs to Pause(true) and the second to Pause(false). Comparing the whole
    // list also shows that neither call posts anything more.
    EXPECT_EQ(posted, (std::vector<Ekr::u64>{0xA25297CD, 0x477900C7}));

    // The script's call function takes the object to use as "this" as its first argument. Passing
    // null there reaches the binding without an application, which must fail the script with a
    // message and not crash.
    EXPECT_FALSE(fRun("GameApp.SetMusicVolume.call(null, 0.5);"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);

    // The application, the shared instance and the local variable each hold a reference, so the
    // three are released before the recorder is reset. A leftover audio system would break tests
    // that expect none, such as the first check of this one.
    mApp.fAudio().fRelease();
    Ekr::tAudioSystem::fInstance().fRelease();
    audio.fRelease();
    Sound::Test::fReset();
}
// The members that read the level records, the users, the invite and the application's variables.
TEST_F(tGameAppScript, RecordsUsersInvitesAndVariables)
{
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    // A player's user that is not in the local-user list.
    ASSERT_TRUE(fEval<bool>("GameApp.GetPlayer(0).User() != null"));
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.WhichUser(GameApp.GetPlayer(0).User())"), -1)
        << "not in the local list";
    // Script holds users weakly, as it holds players: one instance per user, cut off when the
    // user goes.
    EXPECT_TRUE(fEval<bool>("GameApp.GetPlayer(0).User() == GameApp.FrontEndPlayer().User()"));
    {
        // Two players have joined already, so this one has index 2. Its user is held by the player
        // and by the local pointer: removing the player drops one, leaving the block drops the
        // other, and only then is the script's object cut off. That is why the failing call stands
        // after the block.
        Ekr::tRefCounterPtr<Ekr::tUser> gone(new Ekr::tUser(false));
        mApp.fAddPlayer(tPlayerPtr(new tPlayer(gone)));
        ASSERT_TRUE(fRun("::goneUser <- GameApp.GetPlayer(2).User();"));
        mApp.fRemovePlayer(mApp.fPlayer(2));
    }
    EXPECT_FALSE(fRun("::goneUser.IsLocal();"));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.WhichUser(null)"), -1);
    EXPECT_TRUE(fEval<bool>("GameApp.GetLocalUser(GameApp.LocalUserCount()) == null"));
    EXPECT_FALSE(fEval<bool>("GameApp.SetPlayerLocalUser(0, 1)"));

    // ForEachPlayer calls the function with each player and the value, in list order.
    ASSERT_TRUE(
        fRun("::seen <- []; GameApp.ForEachPlayer(function(player, value) {"
             " ::seen.append((player == GameApp.GetPlayer(1) ? 1 : player == GameApp.GetPlayer(0) ? 0 : 9)"
             " * 10 + value); }, 3);"));
    EXPECT_EQ(fEval<std::string>("::seen[0] + \",\" + ::seen[1]"), "3,13");

    tLevelLoadInfo record;
    record.mMapType = 3;
    record.mChallengeMode = 4;
    mApp.fSetCurrentLevelLoadInfo(record);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.OneManArmy()"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.GetChallengeMode()"), 4);
    // Map types taken unsigned: a negative one counts as a campaign.
    EXPECT_EQ(
        fEval<std::string>("\"\" + tGameApp.IsCampaign(6) + GameApp.IsCampaign(7) + GameApp.IsCampaign(-1)"),
        "011");
    EXPECT_FALSE(fEval<bool>("GameApp.RewindEnabled()")) << "no level logic";
    {
        // A campaign level rewinds until it locks rewinding; a survival level never does.
        tLevelLoadInfo campaign;
        campaign.mMapType = 7;
        mApp.fSetCurrentLevelLoadInfo(campaign);
        const tLevelLogicPtr level(new tLevelLogic);
        mApp.fSetCurrentLevel(level);
        EXPECT_TRUE(fEval<bool>("GameApp.RewindEnabled()"));
        level->fSetDisableRewind(1);
        EXPECT_FALSE(fEval<bool>("GameApp.RewindEnabled()")) << "locked";
        mApp.fSetCurrentLevelLoadInfo(record);
        mApp.fSetCurrentLevel(tLevelLogicPtr(new tLevelLogic));
        EXPECT_FALSE(fEval<bool>("GameApp.RewindEnabled()")) << "map type 3";
        // The level is taken out again because the checks after this block, CurrentLevel being
        // null among them, expect an application without one.
        mApp.fSetCurrentLevel(tLevelLogicPtr());
    }
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.FromSaveGame()"), 0);
    EXPECT_TRUE(fEval<bool>("GameApp.CurrentLevel == null"));
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.NumLevelsInTable(5)"), 0) << "no level tables";
    EXPECT_EQ(fEval<std::string>("GameApp.DebugLevelName(0)"), "");

    EXPECT_FALSE(fEval<bool>("GameApp.HasInvite()"));
    // Firing without an invitation is a valid call that does nothing. The application's counter
    // and the session's are both checked, since the event has to be counted in both places or in
    // neither.
    ASSERT_TRUE(fRun("GameApp.FireInviteEvent();"));
    EXPECT_EQ(mApp.fInviteEventsFired(), 0u) << "no invitation";
    EXPECT_EQ(mApp.fSessionData().mSession.mInviteEventsFired, 0u);
    ASSERT_TRUE(mApp.fSetPendingInvite(0));
    ASSERT_TRUE(fRun("GameApp.FireInviteEvent();"));
    EXPECT_EQ(mApp.fInviteEventsFired(), 1u);
    EXPECT_EQ(mApp.fSessionData().mSession.mInviteEventsFired, 1u) << "the session hears of it";
    ASSERT_TRUE(fRun("GameApp.ClearInvite();"));
    ASSERT_TRUE(mApp.fSetPendingInvite(0));
    EXPECT_TRUE(fEval<bool>("GameApp.HasInvite()"));
    ASSERT_TRUE(fRun("GameApp.ClearInvite();"));
    EXPECT_FALSE(mApp.fPendingInvite());
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.JoinInviteSession()"), 0) << "no invitation";
    // The id is set apart from the pending mark. Joining hands the id to the session, where 77
    // turns up as the joined invitation, and clears the mark so that one invitation cannot be
    // joined twice.
    mApp.fSetInviteId(77);
    ASSERT_TRUE(mApp.fSetPendingInvite(0));
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.JoinInviteSession()"), 1);
    EXPECT_EQ(mApp.fSessionData().mSession.mJoinedInvite, 77u);
    EXPECT_FALSE(mApp.fPendingInvite()) << "used up";

    // Integer variables read and write the application's members.
    ASSERT_TRUE(fRun("GameApp.DifficultyOverride = 2; GameApp.CheckForPlayerJoinInput = 0;"
                     " GameApp.LevelNameReadyToRead = 1;"));
    EXPECT_EQ(mApp.fDifficultyOverride(), 2);
    EXPECT_FALSE(mApp.fCheckForPlayerJoinInput());
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.LevelNameReadyToRead"), 1);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.GetPlatformId()"), 0);
    // Join input was switched off by the script a few lines above, so finding it on again shows
    // that asking for the front end turned it on and that it was not simply left at its starting
    // value.
    ASSERT_TRUE(fRun("GameApp.LoadFrontEnd();"));
    EXPECT_TRUE(mApp.fCheckForPlayerJoinInput());
}

// An accepted invitation reaches the canvases on the screen as event 0x1000B: a script canvas
// sees it through its "HandleCanvasEvent", whose answer ends the walk.
TEST_F(tGameAppScript, TheInviteEventReachesTheScriptsCanvases)
{
    Ekr::fExportLogicEvents(fVm());
    // The canvas class is bound under a name of its own so that the script below can derive from
    // it. The logic events are exported before this because HandleCanvasEvent reads the Id of the
    // event it is given.
    fVm().fRootTable().fBind(
        "TestCanvas",
        Ekr::tScriptClass<Ekr::Gui::tCanvas, Ekr::tScriptCountedAlloc<Ekr::Gui::tCanvas>>(fVm().fVm()));
    // The three listeners answer 0, 1 and 1. The first lets the event go on, the second ends the
    // walk, and the third exists to show that nothing reaches it after that.
    ASSERT_TRUE(fRun(
        "::seen <- [];"
        " class Listener extends TestCanvas {"
        "  mName = null; mAnswer = null;"
        "  function HandleCanvasEvent(event) { ::seen.append(mName + event.Id); return mAnswer; } }"
        " function MakeListener(name, answer) {"
        "  local listener = Listener(); listener.mName = name; listener.mAnswer = answer; return listener; }"
        " ::first <- MakeListener(\"a\", 0); ::second <- MakeListener(\"b\", 1);"
        " ::third <- MakeListener(\"c\", 1);"));
    mApp.fScreen() = new Ekr::Gfx::tScreen(nullptr, nullptr, Ekr::Gfx::tScreenCreateOpts());
    mApp.fScreen()->fSetCanvasLayer(std::make_unique<Ekr::Gui::tCanvasLayer>());
    Ekr::Gui::tCanvasFrame& root = mApp.fScreen()->fRootCanvas();
    const Ekr::u32 before = root.fChildCount();
    for (const char* name : {"first", "second", "third"})
    {
        Ekr::tScriptObject listener;
        ASSERT_TRUE(fVm().fRootTable().fGetOwnSlot(name, listener));
        // The reference turns the script object into the native canvas that the frame can hold. A
        // null native means the slot was not a canvas, and the check names the listener before it
        // is added.
        const Ekr::Gui::tCanvasRef child(listener);
        ASSERT_NE(child.fNative(), nullptr) << name;
        root.fAddChild(child);
    }
    ASSERT_EQ(root.fChildCount(), before + 3);

    ASSERT_TRUE(fRun("GameApp.FireInviteEvent();"));
    EXPECT_EQ(fEval<Ekr::s32>("::seen.len()"), 0) << "no invitation";
    ASSERT_TRUE(mApp.fSetPendingInvite(0));
    ASSERT_TRUE(fRun("GameApp.FireInviteEvent();"));
    // 0x1000B is 65547 in decimal, which is how script writes the Id. Two entries, a before b,
    // mean the canvases were asked in the order they were added and that c was not asked.
    EXPECT_EQ(fEval<std::string>("::seen.len() + \":\" + ::seen[0] + \",\" + ::seen[1]"), "2:a65547,b65547")
        << "0 does not handle it, 1 does";
    EXPECT_EQ(mApp.fSessionData().mSession.mInviteEventsFired, 1u);
    // The script's root table still holds the three canvases, so they outlive the screen. They are
    // taken out of its root frame first, so that they are not still children of a frame that goes
    // away with the screen.
    for (const char* name : {"first", "second", "third"})
    {
        Ekr::tScriptObject listener;
        ASSERT_TRUE(fVm().fRootTable().fGetOwnSlot(name, listener));
        root.fRemoveChild(Ekr::Gui::tCanvasRef(listener).fNative());
    }
    mApp.fScreen().fRelease();
}

// The session as scripts see it: no user lists and no searches of its own, this machine hosting
// while there is no network session.
TEST_F(tGameAppScript, TheSessionObject)
{
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    // -1 says that there is no user list at all, which a caller must tell apart from 0, an empty
    // list. A loop that counts up to this number runs zero times in either case.
    EXPECT_EQ(fEval<Ekr::s32>("GameAppSession.LocalUserCount()"), -1);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.GameAppSession().RemoteUserCount()"), -1);
    EXPECT_EQ(fEval<Ekr::s32>("GameAppSession.FirstJoinableSession()"), -1);
    EXPECT_TRUE(fEval<bool>("GameAppSession.IsHost()"));
    EXPECT_TRUE(fEval<bool>("GameAppSession.HostPlayer() == GameApp.FrontEndPlayer()"));
    EXPECT_TRUE(fEval<bool>("GameAppSession.ClientPlayer() == GameApp.SecondaryPlayer()"));
    EXPECT_TRUE(fEval<bool>("GameAppSession.LocalUser(0) == null"));
    // A local user's machine hosts; a remote user's host is elsewhere.
    EXPECT_TRUE(fEval<bool>("GameApp.IsUserHost(GameApp.GetPlayer(0).User())"));
    Ekr::tUserInfo remote;
    remote.mIsLocal = 0;
    // The remote player is added directly, because fJoinLocalPlayer is for players on this
    // machine. It comes after the two local ones and so has index 2.
    mApp.fAddPlayer(tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(remote)))));
    EXPECT_FALSE(fEval<bool>("GameApp.IsUserHost(GameApp.GetPlayer(2).User())"));

    EXPECT_FALSE(fEval<bool>("GameAppSession.LoadingLevel()"));
    mApp.fSessionData().mSession.fSetLoadingLevel(true);
    EXPECT_TRUE(fEval<bool>("GameAppSession.LoadingLevel()"));
    ASSERT_TRUE(fRun("GameAppSession.IsQuickMatch = true;"
                     " GameAppSession.SetFrontEndLoadBehavior(FRONTEND_LOAD_BEHAVIOR_END_SESSION);"
                     " GameAppSession.SendClientStateChange(ClientStateChange());"));
    EXPECT_EQ(mApp.fSessionData().mSession.mIsQuickMatch, 1u);
    EXPECT_EQ(mApp.fSessionData().mSession.mFrontEndLoadBehavior, 1u);
    EXPECT_EQ(fEval<Ekr::s32>("GameAppSession.LEADERBOARD_MINIGAME_SCORE_ID()"), 2);
}

// The quick match's level: tables 1 and 3 only, only while networked; Game_Net_LvlIdx answers in
// the pick's place.
TEST_F(tGameAppScript, RandomQuickMatchLevelIndex)
{
    // The variable replaces the random pick with 5, which makes the answers repeatable. It does
    // not replace the conditions: table 2 and the state without a network still give -1 while it
    // is set.
    const Ekr::tScopedDevVar level("Game_Net_LvlIdx", "5");
    const tOZMNetworkPtr network(new tOZMNetwork);
    mApp.fSetNetwork(network);
    // State 9 counts as networked and state 0 does not. Table 1 is asked in both states, giving 5
    // and then -1, so the change can come only from the state.
    network->fSetState(9);
    EXPECT_EQ(fEval<Ekr::s32>("GameAppSession.RandomQuickMatchLevelIndex(1)"), 5);
    EXPECT_EQ(fEval<Ekr::s32>("GameAppSession.RandomQuickMatchLevelIndex(3)"), 5);
    EXPECT_EQ(fEval<Ekr::s32>("GameAppSession.RandomQuickMatchLevelIndex(2)"), -1);
    network->fSetState(0);
    EXPECT_EQ(fEval<Ekr::s32>("GameAppSession.RandomQuickMatchLevelIndex(1)"), -1);
    mApp.fSetNetwork(tOZMNetworkPtr());
}

// The host's and the client's players are the two players; a search that found nothing has no
// first session; cancelling the session ends a quick match and leaves no level to load.
TEST_F(tGameAppScript, SessionSidesPlayersAndCancellingTheSession)
{
    // A network object is present here, unlike in the test of the session object, so the -1 below
    // comes from a search without results and not from a missing network.
    const tOZMNetworkPtr network(new tOZMNetwork);
    mApp.fSetNetwork(network);
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.GameAppSession().FirstJoinableSession()"), -1) << "nothing found";

    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(true)));
    ASSERT_EQ(mApp.fPlayers().fCount(), 2u);
    EXPECT_TRUE(fEval<bool>("GameApp.GameAppSession().HostPlayer() != null"));
    EXPECT_TRUE(
        fEval<bool>("GameApp.GameAppSession().HostPlayer() != GameApp.GameAppSession().ClientPlayer()"));
    EXPECT_TRUE(fEval<bool>("GameApp.GameAppSession().HostPlayer() == GameApp.GetPlayer(0)"));

    // The flag is set by hand so that cancelling has something to clear; it would otherwise be 0
    // before and after. Map type 2 in the next record is what stands for no level to load.
    mApp.fSessionData().mSession.mIsQuickMatch = 1;
    ASSERT_TRUE(fRun("GameApp.GameAppSession().CancelSession();"));
    EXPECT_EQ(mApp.fSessionData().mSession.mIsQuickMatch, 0u);
    EXPECT_EQ(mApp.fNextLevelLoadInfo().mMapType, 2);
    mApp.fSetNetwork(tOZMNetworkPtr());
}

TEST_F(tGameAppScript, ColourConstantsReferToSharedStorage)
{
    const struct
    {
        const char* mName;
        float mRgba[4];
    } cases[] = {
        {"COLOR_DIRTY_WHITE", {0.9f, 0.8f, 0.6f, 1.0f}},
        {"COLOR_CLEAN_WHITE", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"COLOR_LOCKED_GREEN", {0.6f, 0.7f, 0.6f, 1.0f}},
        {"COLOR_SUSPENDED_BLUE", {0.557f, 0.855f, 1.0f, 1.0f}},
    };
    for (const auto& colour : cases)
    {
        const std::string name = colour.mName;
        // The constants are instances of the exported maths class, so the maths export in the
        // set-up is needed for this name to exist in script.
        EXPECT_TRUE(fEval<bool>(name + " instanceof Math.Vec4")) << name;
        // The comparison allows a few units in the last place, because values such as 0.557 have
        // no exact binary form.
        EXPECT_FLOAT_EQ(fEval<float>(name + ".x"), colour.mRgba[0]) << name;
        EXPECT_FLOAT_EQ(fEval<float>(name + ".y"), colour.mRgba[1]) << name;
        EXPECT_FLOAT_EQ(fEval<float>(name + ".z"), colour.mRgba[2]) << name;
        EXPECT_FLOAT_EQ(fEval<float>(name + ".w"), colour.mRgba[3]) << name;
    }

    // A fresh registration makes new instances over the same storage: a script's change stays.
    ASSERT_TRUE(fRun("COLOR_CLEAN_WHITE.y = 0.25;"));
    mApp.fExportGameAppScript(fVm());
    EXPECT_FLOAT_EQ(fEval<float>("COLOR_CLEAN_WHITE.y"), 0.25f);
    // The storage outlives this test's script machine, so the white is put back. A later
    // registration would otherwise start with 0.25 in its green part.
    ASSERT_TRUE(fRun("COLOR_CLEAN_WHITE.y = 1.0;"));
}
// A user with a keyboard of its own on which one key went down this frame (0 for none).
Ekr::tRefCounterPtr<Ekr::tUser> fUserPressing(bool local, Ekr::u32 key,
                                              Ekr::tRefCounterPtr<Ekr::tKeyboard>& keyboard)
{
    Ekr::tRefCounterPtr<Ekr::tUser> user(local ? new Ekr::tUser(false) : new Ekr::tUser(Ekr::tUserInfo()));
    keyboard = new Ekr::tKeyboard;
    Ekr::tKeyStates states = {};
    // Key 0 writes 0 into entry 0, so nothing is down and the same function also makes an idle
    // user. For another key, this first state with the key down counts as a new press.
    states.mDown[key] = key != 0 ? 1 : 0;
    keyboard->fSetState(states);
    user->fBindKeyboard(keyboard.fGetRawPtr());
    return user;
}

// The control look-ups read the UI row of the default bindings over the users' own devices, the
// shared devices, or the players' controllers.
TEST_F(tGameAppScript, GameControlsPressedByUsersAndPlayers)
{
    constexpr Ekr::s32 cAccept = 0;
    constexpr Ekr::u32 cReturn = 13;
    // The function returns a reference to the shared default bindings, so the two bindings set
    // here would be seen by later tests. They are cleared at the end.
    tGameController& defaults = tGameController::fLoadDefaultGameController();
    defaults.fSetKeyboardBinding(tGameController::cProfileUI, cAccept, cReturn);
    defaults.fSetGamepadBinding(tGameController::cProfileUI, cAccept, Ekr::GAMEPAD_BUTTON_A);
    Ekr::tRefCounterPtr<Ekr::tKeyboard> idleKeys;
    Ekr::tRefCounterPtr<Ekr::tKeyboard> pressedKeys;
    Ekr::tRefCounterPtr<Ekr::tKeyboard> remoteKeys;
    const Ekr::tRefCounterPtr<Ekr::tUser> idle = fUserPressing(true, 0, idleKeys);
    const Ekr::tRefCounterPtr<Ekr::tUser> pressing = fUserPressing(true, cReturn, pressedKeys);
    // The list of local users is static and may hold entries from before. Emptying it first makes
    // the idle user index 0 and the pressing one index 1, which the look-up below relies on.
    Ekr::tUser::fLocalUserList().fSetCount(0);
    Ekr::tUser::fLocalUserList().fPushBack(idle);
    Ekr::tUser::fLocalUserList().fPushBack(pressing);
    EXPECT_TRUE(fEval<bool>("GameApp.FindLocalUserWithGameControlPressed(0) == GameApp.GetLocalUser(1)"));
    EXPECT_TRUE(fEval<bool>("GameApp.FindLocalUserWithGameControlPressed(1) == null")) << "nothing bound";
    EXPECT_TRUE(fEval<bool>("GameApp.FindLocalUserWithGameControlPressed(70) == null")) << "no such action";

    // The UI's form looks at the users of the local players only: the pressing user as a
    // remote player's does not count, as the first local player's it does.
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject app = store.fFindInstance("gameApp");
    Ekr::tDataStoreResult result;
    mApp.fAddPlayer(tPlayerPtr(new tPlayer(pressing)));
    ASSERT_TRUE(store.fRequest(app, "FindLocalPlayerWithGameControlPressed", Ekr::tDataStoreResult::cObject,
                               {cAccept}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr) << "no local player yet";
    // The players are rebuilt with the idle user first and the pressing one second. The look-up
    // must pass over the first and find the second, and what it returns is the user, not the
    // player.
    mApp.fResetPlayers();
    mApp.fJoinLocalPlayer(idle);
    mApp.fJoinLocalPlayer(pressing);
    ASSERT_TRUE(store.fRequest(app, "FindLocalPlayerWithGameControlPressed", Ekr::tDataStoreResult::cObject,
                               {cAccept}, result));
    EXPECT_EQ(result.mObject.mInstance, pressing.fGetRawPtr());

    // The shared devices: a gamepad of the engine's list, or the shared keyboard.
    EXPECT_EQ(fEval<Ekr::s32>("GameApp.IsLocalGamepadButtonDown(0)"), 0);
    {
        Ekr::tRefCounterPtr<Ekr::tGamepad> pad(new Ekr::tGamepad(nullptr, 2));
        Ekr::tGamepadState state;
        // A press is a change between the last two states pushed. No button followed by A counts
        // as 1; A followed by A is a held button and counts as 0. The empty state pushed first
        // gives the press something to differ from.
        pad->fPushState(state);
        state.mButtons = Ekr::GAMEPAD_BUTTON_A;
        pad->fPushState(state);
        EXPECT_EQ(fEval<Ekr::s32>("GameApp.IsLocalGamepadButtonDown(0)"), 1);
        pad->fPushState(state);
        EXPECT_EQ(fEval<Ekr::s32>("GameApp.IsLocalGamepadButtonDown(0)"), 0) << "held, not new";
    }

    // AnyPlayerWithButtonDown(localOnly, profile, level, action) asks each player's controller.
    constexpr Ekr::u32 cJump = 24;
    const tPlayerPtr remote(new tPlayer(fUserPressing(false, 'J', remoteKeys)));
    mApp.fAddPlayer(remote);
    // Player 1 and the remote player, at index 2, get action 24 on the J key in profile 0. Player
    // 0 is left without this binding, so it cannot be the answer to the look-ups below.
    for (tPlayer* player : {mApp.fPlayer(1), remote.fGetRawPtr()})
    {
        player->fGameController().fSetMode(tGameController::cModeKeyboardMouse);
        player->fGameController().fSetKeyboardBinding(0, cJump, 'J');
    }
    // Player 1 has the binding, but its keyboard has only Return down, and the remote player who
    // does press J is left out by localOnly = 1. With localOnly = 0 the same question finds the
    // remote player.
    EXPECT_TRUE(fEval<bool>("GameApp.AnyPlayerWithButtonDown(1, 0, 0, 24) == null"));
    EXPECT_TRUE(fEval<bool>("GameApp.AnyPlayerWithButtonDown(0, 0, 0, 24) == GameApp.GetPlayer(2)"));
    Ekr::tKeyStates states = {};
    states.mDown[int('J')] = 1;
    // Now J is down for player 1 as well, so both players match when remote ones are allowed. The
    // one earlier in the list wins, index 1 before index 2.
    pressedKeys->fSetState(states);
    EXPECT_TRUE(fEval<bool>("GameApp.AnyPlayerWithButtonDown(1, 0, 0, 24) == GameApp.GetPlayer(1)"));
    EXPECT_TRUE(fEval<bool>("GameApp.AnyPlayerWithButtonDown(0, 0, 0, 24) == GameApp.GetPlayer(1)"))
        << "list order";
    EXPECT_TRUE(fEval<bool>("GameApp.AnyPlayerWithButtonDown(1, 1, 0, 24) == null")) << "another profile";

    // The default bindings and the user list are shared by the process. Left as they are, they
    // would give later tests bound keys and users with pressed keyboards.
    defaults.fClearGameControlsBindings();
    Ekr::tUser::fLocalUserList().fSetCount(0);
}
// Outside a lobby session the UI's lobby is the second record; no load screen exists yet.
TEST_F(tGameAppScript, TheUIsLobbyRecordAndLoadScreen)
{
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject app = store.fFindInstance("gameApp");
    Ekr::tDataStoreResult result;
    tLobbyInfo& lobby = mApp.fSessionData().mLobbyInfos[1];
    // Machine 0 is a valid machine, so this slot is taken. Slot 2 is taken through its second id
    // alone, and slot 3 has a machine but no id, which gives a player count of 2.
    lobby.mSlots[0].mMachineId = 0;
    lobby.mSlots[0].mPlatformUserId = 11;
    lobby.mSlots[2].mMachineId = 5;
    lobby.mSlots[2].mSecondUserId = 12;
    // A seat with a machine but no ids is free.
    lobby.mSlots[3].mMachineId = 6;
    ASSERT_TRUE(store.fRequest(app, "lobbyInfo", Ekr::tDataStoreResult::cObject, {}, result));
    // The address is compared, not the contents, so the UI must be given the session's own record.
    // A copy would not follow later changes to the slots.
    ASSERT_EQ(result.mObject.mInstance, &lobby);
    EXPECT_EQ(&mApp.fSecondLobbyInfo(), &lobby);
    const Ekr::tDataStoreObject shown = result.mObject;
    ASSERT_TRUE(store.fRequest(shown, "PlayerCount", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_EQ(result.mInt, 2);
    ASSERT_TRUE(store.fRequest(shown, "LevelData", Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, &lobby.mLevelData);

    ASSERT_TRUE(store.fRequest(app, "GetLoadScreen", Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
}

// A slot with machine -1 is not in use and its flag is ignored. With machines 0, -1, 3, -1 and
// flags 1, 0, 0, 0, the third slot is in use but not ready, so the answer is false. A lobby with
// no slot in use counts as set, and a flag of 7 is as good as 1.
TEST(tLobbyInfo, EverySlotInUseMustBeSet)
{
    struct tCase
    {
        Ekr::s32 mIndex[4];
        Ekr::s32 mFlag[4];
        bool mAllSet;
    };
    const tCase cases[] = {
        {{-1, -1, -1, -1}, {0, 0, 0, 0}, true}, {{0, -1, -1, -1}, {0, 0, 0, 0}, false},
        {{0, -1, 3, -1}, {1, 0, 1, 0}, true},   {{0, -1, 3, -1}, {1, 0, 0, 0}, false},
        {{-1, -1, -1, 2}, {0, 0, 0, 7}, true},
    };
    for (const tCase& c : cases)
    {
        tLobbyInfo lobby;
        // The loop runs to cSlotCount while each case holds four values, so the two have to agree.
        // A larger slot count would read past the end of the arrays in the table.
        for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
        {
            lobby.mSlots[i].mMachineId = c.mIndex[i];
            lobby.mSlots[i].mReady = c.mFlag[i];
        }
        EXPECT_EQ(lobby.fAllSlotsSet(), c.mAllSet)
            << c.mIndex[0] << c.mIndex[1] << c.mIndex[2] << c.mIndex[3];
    }
}
} // namespace
} // namespace Gav
