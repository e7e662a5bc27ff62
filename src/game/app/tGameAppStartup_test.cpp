#include "game/app/tGameApp.hpp"
#include "game/app/tTestGameApp_test.hpp"
#include "game/app/tGameAppLevelLoad_test.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/camera/tCameraPathController.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/camera/tCameraControllerStack.hpp"
#include "game/app/tGameAppSessionData.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/steam/tLeaderboardBoardTable.hpp"
#include "engine/audio/tSoundBankMapping.hpp"
#include "engine/camera/tFollowPathCameraController.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/gfx/screen/tScreenWorld.hpp"
#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/user/tUser.hpp"
#include "engine/web/tHttpSystem.hpp"
#include "bankc/BankCompiler.hpp"
#include "pakbuild/PackageBuilder.hpp"
#include "tablec/TableCompiler.hpp"
#include "game/multiplayer/StartNetworking.hpp"
#include "game/online/OnlineServices.hpp"
#include "game/online/Orvia.hpp"
#include "game/player/tAchievementListener.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tHudLeaderboard.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerBot.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/player/tBarrageController.hpp"
#include "game/projectile/tLaserLogic.hpp"
#include "game/projectile/tProjectileLogic.hpp"
#include "game/world/breakable/tBreakableLogic.hpp"
#include "game/vehicle/tWheeledVehicleLogic.hpp"
#include "game/vehicle/air/tAirborneLogic.hpp"
#include "game/vehicle/air/tHoverLogic.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/character/tHeroBot.hpp"
#include "game/world/breakable/tGoalBoxLogic.hpp"
#include "game/world/path/tRoadWalker_test.hpp"
#include "game/world/path/tWaypointLogic.hpp"
#include "game/controls/tGameController.hpp"
#include "game/cursor/tRtsCursorLogic.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tWeeklyWarService.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/projectile/kinds/tBulletLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/kernel/ProgramFolder.hpp"
#include "platform/net/Udp.hpp"
#include "platform/sound/SoundEngine.hpp"
#include "platform/steam/SteamApps.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/user/MessageBox.hpp"
#include "platform/window/Window.hpp"
#include "platform/xinput/XInput.hpp"
#include "engine/fx/tFxSystem.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/fx/tParticleSystem.hpp"
#include "engine/gfx/drawing/MaterialKinds.hpp"
#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/gfxscene/tMeshEntity.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <atomic>
#include <cstring>
#include <vector>

namespace Gav
{
namespace
{
constexpr Ekr::u32 cClientLogGroup = 30;

std::vector<std::string> gStepLines;

void fCaptureSteps(const char* line) noexcept
{
    const std::string text(line);
    if (text.find(" step ") != std::string::npos)
    {
        gStepLines.push_back(text.substr(0, text.find('\n')));
    }
}

Platform::eMessageBoxAnswer fAnswerNo(const Platform::tMessageBoxRequest&)
{
    return Platform::eMessageBoxAnswer::cNo;
}

constexpr char cRootDrive = cTestRootDrive;

// A player bot's build on a site: the frame the turret stood on and its unit id.
struct tBotBuild
{
    Ekr::u32 mFrame = 0;
    std::string mUnitId;
    bool operator==(const tBotBuild&) const = default;
};

class GameAppStartup : public ::testing::Test
{
protected:
    GameAppStartup() : mWorkingDirectory(Platform::fWorkingDirectory())
    {
        ::unsetenv(Platform::Steam::cUnavailableVariable);
        Platform::Steam::Test::fReset();
        Platform::Steam::Test::fResetApps();
        Platform::D3d11::fResetMachine();
        Platform::fTranslatePath(Platform::cLocalAppDataPath, mLocalFolder);
        Platform::fSetDriveFolder(Platform::cLocalAppDataDrive, mFolder.fPathOf("local"));
        Platform::fSetDriveFolder('d', mFolder.fPathOf("dlc"));
        Online::fResetOnlineServicesRecord();
        Online::fResetOrviaRecord();
        mPreviousBoxHook = Platform::fSetMessageBoxHook(&fAnswerNo);
        gStepLines.clear();
        mLogMask = Ekr::fLogEnabledMask();
        Ekr::fEnableLogGroup(cClientLogGroup, true);
        Ekr::fAddLogOutput(&fCaptureSteps);
        mFolder.fWrite("root/placeholder.txt", "x");
    }
    ~GameAppStartup() override
    {
        Ekr::fRemoveLogOutput(&fCaptureSteps);
        Ekr::fSetLogEnabledMask(mLogMask);
        Platform::fSetMessageBoxHook(mPreviousBoxHook);
        Platform::fSetHeadlessCloseAfterFrames(0);
        Platform::fSetWorkingDirectory(mWorkingDirectory);
        Platform::fSetDriveFolder(Platform::cLocalAppDataDrive, mLocalFolder);
        Platform::fSetDriveFolder('d', "");
        Platform::fSetDriveFolder(cRootDrive, "");
        Platform::Steam::Test::fResetApps();
        Platform::Steam::Test::fReset();
        Platform::D3d11::fResetMachine();
    }

    std::string fRoot() { return mFolder.fPathOf("root"); }
    // The sample sound banks (init and main, whose music is a looping 220 Hz tone), compiled
    // from their sources into the game root.
    void fWriteSampleSoundBanks()
    {
        for (const std::string bank : {"init", "mainbank"})
        {
            const std::string path = std::string(GAV_AUDIO_SOURCE_DIR) + "/" + bank + ".sbk";
            std::ifstream in(path);
            const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<Ekr::u8> image;
            std::string error;
            ASSERT_TRUE(Ekr::Tools::fCompileBankSource(path, source, image, error)) << error;
            mFolder.fWrite("root/audio/english(us)/" + bank + ".bnk",
                           std::string(image.begin(), image.end()));
        }
    }
    // The sample tree the build compiled copied to the game root, the game started on it and run
    // until the front end has handed over to the dev level; false when the level did not come.
    // With a local player joined first when asked (a headless run has nobody pressing a key).
    bool fRunToTheDevLevel(tTestGameApp& app, bool withPlayer = false)
    {
        std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
        if (!app.fInitOnly("gavrolt"))
        {
            return false;
        }
        if (withPlayer)
        {
            if (Ekr::tUser::fLocalUsers().fCount() == 0)
            {
                return false;
            }
            app.fJoinLocalPlayer(Ekr::tUser::fLocalUsers()[0]);
        }
        return fRunUntilPlaying(app, 5);
    }
    // The view the dev level's camera point gives, held: the player's cameras (the strategy
    // camera moves off to its own placement and focus) leave the stack, the rows show their base
    // looks (the level's focus) again, and the view is put back at the point, 45 degrees down
    // onto the crate at (5, 0, 0) from (5, 8, -8).
    static bool fHoldTheLevelsView(tTestGameApp& app)
    {
        tPlayer* const player = app.fPlayer(0);
        if (player == nullptr || !app.fPostEffects())
        {
            return false;
        }
        player->fClearCameraStack();
        app.fPostEffects()->fResetViewportRows();
        const Ekr::f32 r = 0.70710678f;
        player->fSetViewFromTransform(
            Ekr::Math::tMat3f(Ekr::Math::tVec3f(1.0f, 0.0f, 0.0f), Ekr::Math::tVec3f(0.0f, r, r),
                              Ekr::Math::tVec3f(0.0f, -r, r), Ekr::Math::tVec3f(5.0f, 8.0f, -8.0f)));
        return true;
    }
    // Frames of 1/60 s until the level of the map type runs: its load has handed over to play.
    static bool fRunUntilPlaying(tTestGameApp& app, Ekr::s32 mapType)
    {
        for (Ekr::u32 i = 0; i < 1200 && (app.fCurrentLevelLoadInfo().mMapType != mapType ||
                                          app.fLevelLoadState() || app.fPendingState() != nullptr);
             ++i)
        {
            app.fStep(1.0f / 60.0f);
        }
        return app.fCurrentLevelLoadInfo().mMapType == mapType;
    }
    // The shells a barrage fires: where each starts and its velocity there.
    struct tShell
    {
        Ekr::Math::tVec3f mStart;
        Ekr::Math::tVec3f mVelocity;
    };
    void fWriteTheBarrageTree();
    void fRunABotOnTheDevLevel(std::vector<tBotBuild>& builds);
    // Who lists the barrage the player is given: the fixture's key handed to the controller, or
    // the sample hero's first perk chosen in its configuration before the player's perk set-up.
    enum class tListedBy
    {
        cFixtureKey,
        cHerosPerk
    };
    void fFireTheTableBarrage(Ekr::u32 seed, std::vector<tShell>& shells, bool& ended,
                              tListedBy listedBy = tListedBy::cFixtureKey);
    // A package of one small file, written where the test says.
    void fWritePackage(const std::string& relative)
    {
        std::string error;
        const std::vector<Ekr::u8> bytes =
            Ekr::pak::fBuildPackage({{"readme.txt", {'h', 'i'}, 0}}, Ekr::pak::tBuildOptions(), error);
        ASSERT_FALSE(bytes.empty()) << error;
        mFolder.fWrite(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // These tests run thousands of frames and never read the graphics layer's record of calls:
    // building and keeping its lines would be much of their work.
    Platform::D3d11::tRecordingCallsScope mNoRecordedCalls{false};
    TestSupport::tTempFolder mFolder{"gavrolt-game"};
    std::string mWorkingDirectory;
    std::string mLocalFolder;
    Ekr::tScopedDevVar mQuitBeforeCrash{"Hack_QuitBeforeCrash", "false"};
    Platform::tMessageBoxHook mPreviousBoxHook = nullptr;
    Ekr::u64 mLogMask = 0;
};

// The window closes after 120 frames: the game starts in its sixteen steps, runs (a front end of
// one row without a map) and shuts down in its ten, and the run ends with 0.
TEST_F(GameAppStartup, AHeadlessRunStartsAndStopsInOrder)
{
    std::vector<Ekr::u8> image;
    std::string error;
    ASSERT_TRUE(
        Ekr::Tools::fCompileTableSource("[table FrontEnd]\nrow | LoadScript:f\nfrontend |\n", image, error))
        << error;
    mFolder.fWrite("root/datatables/levelresources.tabb",
                   std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    Platform::fSetHeadlessCloseAfterFrames(120);
    bool networkingDuringRun = false;
    {
        tTestGameApp app(fRoot());
        EXPECT_EQ(app.fRun("gavrolt"), 0);
        EXPECT_EQ(app.fFrontEndRequests(), 1u) << "no preview: the front end";
        EXPECT_FALSE(app.fNetwork()) << "the network manager was shut down";
        EXPECT_EQ(app.fProductVersion().fLength(), 12) << "the version block's version";
        networkingDuringRun = Online::fOnlineServicesRecord().mStarts == 1;
    }
    EXPECT_TRUE(networkingDuringRun);
    const std::vector<std::string> expected = {
        "Start-up step 1: content query",
        "Start-up step 2: streaming install progress",
        "Start-up step 3: version block",
        "Start-up step 4: graphics settings",
        "Start-up step 5: engine start-up",
        "Start-up step 6: HTTP system",
        "Start-up step 7: networking",
        "Start-up step 8: network manager",
        "Start-up step 9: online services",
        "Start-up step 10: user status",
        "Start-up step 11: key-frame event kind",
        "Start-up step 12: text-input callbacks",
        "Start-up step 13: screen-size handler",
        "Start-up step 14: peer time-outs",
        "Start-up step 15: content packages delete",
        "Start-up step 16: first level",
        "Shutdown step 1: screen-size handler",
        "Shutdown step 2: level resource table",
        "Shutdown step 3: Flash roots",
        "Shutdown step 4: players",
        "Shutdown step 5: post effects",
        "Shutdown step 6: network manager",
        "Shutdown step 7: networking",
        "Shutdown step 8: platform client",
        "Shutdown step 9: online services",
        "Shutdown step 10: engine shutdown",
    };
    EXPECT_EQ(gStepLines, expected);

    // What the steps left with the stand-ins.
    EXPECT_EQ(Ekr::tHttpSystem::fInstance().mAgent, Ekr::tStringPtr("Quorvel GameApp (pcdx11)"));
    EXPECT_EQ(Platform::fUdpPeerTimeoutMinimum(), 0xFFFFFFFFu);
    EXPECT_EQ(Platform::fUdpPeerTimeoutMaximum(), 0xFFFFFFFFu);
    Platform::fSetUdpPeerTimeouts(Platform::cUdpDefaultTimeoutMinimum, Platform::cUdpDefaultTimeoutMaximum);
    EXPECT_EQ(Online::fOnlineServicesRecord().mWaits, 1u);
    EXPECT_EQ(Online::fOnlineServicesRecord().mBuildId, "1.0.0.104953");
    EXPECT_GE(Online::fOnlineServicesRecord().mHttpPumps, 120u) << "the HTTP system is pumped each frame";
    EXPECT_EQ(Online::fOrviaRecord().mQuits, 1u);
    EXPECT_GE(Online::fOrviaRecord().mPumps, 120u);
    EXPECT_FALSE(Online::fOrviaIsRunning()) << "never started";
    EXPECT_FALSE(fNetworkingStarted());
    // The user folder was made under the per-user data folder.
    EXPECT_TRUE(std::filesystem::is_directory(mFolder.fPath() / "local" / "gavrolt dellquist"));
}

// A start whose level table did not load, or has no front-end row, would run an empty level for
// ever: it ends at its first frame with status 1 and says why in one line.
TEST_F(GameAppStartup, AStartWithoutAFrontEndRowEndsWithStatus1AndSaysWhy)
{
    const struct
    {
        const char* mName;
        std::string mTable;
        const char* mWhy;
    } cases[] = {
        {"no table", "",
         "Error: the front end cannot start: the level table datatables\\levelresources.tabb did not load: "
         "not "
         "found\n"},
        {"random bytes", std::string(300, '\x5a'),
         "Error: the front end cannot start: the level table datatables\\levelresources.tabb did not load: "
         "damaged or of another version (refused by its loader)\n"},
        {"no front-end row", "[table FrontEnd]\nrow | LoadScript:f\n[table Dev]\nrow | LoadScript:f\ndev |\n",
         "Error: the front end cannot start: the level table datatables\\levelresources.tabb has no "
         "front-end "
         "level\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::filesystem::remove(fRoot() + "/datatables/levelresources.tabb");
        if (c.mTable.starts_with("[table"))
        {
            std::vector<Ekr::u8> image;
            std::string error;
            ASSERT_TRUE(Ekr::Tools::fCompileTableSource(c.mTable, image, error)) << error;
            mFolder.fWrite("root/datatables/levelresources.tabb",
                           std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        }
        else if (!c.mTable.empty())
        {
            mFolder.fWrite("root/datatables/levelresources.tabb", c.mTable);
        }
        Platform::fSetHeadlessCloseAfterFrames(100000);
        Ekr::tLogCapture log;
        tTestGameApp app(fRoot());
        EXPECT_EQ(app.fRun("gavrolt"), 1);
        EXPECT_EQ(app.fFrontEndRequests(), 0u) << "no level is asked for";
        const std::string text = log.fText();
        EXPECT_NE(text.find(c.mWhy), std::string::npos) << text;
    }
}

// The online services take one start a process at a time: an application gone without its
// shutdown ends the start it made, and the next application's start-up makes its own.
TEST_F(GameAppStartup, DestroyedWithoutItsShutdownItEndsTheOnlineServicesItStarted)
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    for (int run = 0; run < 2; ++run)
    {
        {
            tTestGameApp app(fRoot());
            ASSERT_TRUE(app.fInitOnly("gavrolt"));
            EXPECT_TRUE(Online::fOnlineServicesRunning()) << "run " << run;
        }
        EXPECT_FALSE(Online::fOnlineServicesRunning()) << "run " << run;
    }
    EXPECT_EQ(Online::fOnlineServicesRecord().mStarts, 2u);
}

TEST_F(GameAppStartup, WithoutSteamTheRunEndsWith255AndTheObjectIsDestroyed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const arguments[] = {"gavrolt"};
    EXPECT_EXIT(
        {
            ::setenv(Platform::Steam::cUnavailableVariable, "1", 1);
            struct tCountingApp : tTestGameApp
            {
                using tTestGameApp::tTestGameApp;
                ~tCountingApp() override { std::fputs("application destroyed\n", stderr); }
            };
            std::exit(Ekr::fApplicationMain(new tCountingApp(fRoot()), 1, arguments));
        },
        ::testing::ExitedWithCode(255), "application destroyed");
}

TEST_F(GameAppStartup, APreviewStartsInTheFrontEndWhenAsked)
{
    Ekr::tScopedDevVar frontEnd("Game_StartInFrontEnd", "true");
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt -preview levels\\campaign\\one.ekrml"));
    EXPECT_EQ(app.fFrontEndRequests(), 1u);
    EXPECT_TRUE(app.fRequestedLevel().fEmpty());
    EXPECT_TRUE(app.fCheckForPlayerJoinInput());
    app.fShutdown();
}

TEST_F(GameAppStartup, APreviewWithoutALocalUserStartsInTheFrontEnd)
{
    Ekr::tUser::fShutdownLocalUsers();
    ASSERT_EQ(Ekr::tUser::fLocalUsers().fCount(), 0u);
    tTestGameApp app(fRoot());
    app.fStartWithLevel(Ekr::tFilePathPtr("levels\\campaign\\one.ekrml"));
    EXPECT_EQ(app.fFrontEndRequests(), 1u);
    EXPECT_TRUE(app.fRequestedLevel().fEmpty());
}

// Nobody presses start: the game waits, pumping the window, and closing it ends the program in
// order.
TEST_F(GameAppStartup, ClosingTheWindowWhileAPreviewWaitsForAUserEndsWithZero)
{
    Platform::fSetHeadlessCloseAfterFrames(5);
    tTestGameApp app(fRoot());
    EXPECT_EQ(app.fRun("gavrolt -preview levels\\campaign\\one.ekrml"), 0);
    EXPECT_EQ(app.fFrontEndRequests(), 0u);
    EXPECT_TRUE(app.fRequestedLevel().fEmpty());
    EXPECT_EQ(app.fLocalPlayerCount(), 0u);
    ASSERT_FALSE(gStepLines.empty());
    EXPECT_EQ(gStepLines.back(), "Shutdown step 10: engine shutdown");
}

// A local user presses start on a gamepad while the preview waits: the user joins as the
// front-end player and the level is asked for, to start directly.
TEST_F(GameAppStartup, APreviewStartsItsLevelOnceALocalUserJoins)
{
    Platform::XInput::Test::fReset();
    Platform::XInput::Test::fSetConnected(0, true);
    Platform::XInput::tGamepad start;
    start.mButtons = Ekr::GAMEPAD_BUTTON_START;
    Platform::XInput::Test::fSetGamepad(0, start);
    Platform::fSetHeadlessCloseAfterFrames(50);
    tTestGameApp app(fRoot());
    EXPECT_EQ(app.fRun("gavrolt -preview levels\\campaign\\one.ekrml"), 0);
    Platform::XInput::Test::fReset();
    EXPECT_EQ(app.fLocalPlayerCount(), 0u) << "the players went at shutdown";
    EXPECT_EQ(app.fRequestedLevel(), Ekr::tFilePathPtr("levels\\campaign\\one.ekrml"));
    EXPECT_TRUE(app.fDirectStart());
    EXPECT_EQ(app.fFrontEndRequests(), 0u);
}

// A root without "res.sacb" starts on its loose files; of two content items whose package
// files should lie on drive d:, the one whose file exists is mounted.
TEST_F(GameAppStartup, TheMainPackageAndTheContentThatExistsAreMounted)
{
    fWritePackage("dlc/tu_dlc7.sacb");
    Platform::Steam::Test::fSetDlcItems({{7, "d"}, {8, "d"}});
    Platform::Sound::Test::fClearCalls();
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    ASSERT_EQ(app.fPackages().fCount(), 1u);
    EXPECT_NE(app.fFindPackage(Ekr::tFilePathPtr("tu_dlc7.sacb")), nullptr);
    EXPECT_EQ(app.fSessionData().mPlatformLaunch.fState(), tPlatformLaunch::cDone);

    // Audio started with the game's banks and greeted the player on its master source.
    ASSERT_TRUE(app.fAudio());
    const Ekr::tAudioSettings& audio = app.fAudio()->fSettings();
    EXPECT_EQ(audio.mBaseFolder, fRoot() + "/audio/");
    ASSERT_EQ(audio.mBanks.size(), 2u);
    EXPECT_EQ(audio.mBanks[0].mFolder, fRoot() + "/audio/English(US)/");
    EXPECT_EQ(audio.mBanks[0].mFileName, "Init.bnk");
    EXPECT_EQ(audio.mBanks[1].mFileName, "MainBank.bnk");
    std::vector<Ekr::u64> music;
    for (const Platform::Sound::Test::tCall& call : Platform::Sound::Test::fCalls())
    {
        if (call.mCall == Platform::Sound::Test::eCall::cPostEvent)
        {
            EXPECT_EQ(call.mB, app.fAudio()->fMasterSource()->fGameObjectId());
            music.push_back(call.mA);
        }
    }
    EXPECT_EQ(music, std::vector<Ekr::u64>{0xAEC363DFu});
    app.fShutdown();
}

// On a root with the sample sound banks the music is heard, and shutdown stops the sound engine
// in order.
TEST_F(GameAppStartup, TheMusicPlaysOnTheSampleSoundData)
{
    fWriteSampleSoundBanks();
    if (HasFatalFailure())
    {
        return;
    }
    namespace Sound = Platform::Sound;
    Sound::fTakeOutput();
    {
        tTestGameApp app(fRoot());
        ASSERT_TRUE(app.fInitOnly("gavrolt"));
        for (int frame = 0; frame < 60; ++frame)
        {
            ASSERT_TRUE(app.fPreTick(1.0f / 60.0f));
            app.fTickApp();
        }
        const std::vector<std::int16_t> out = Sound::fTakeOutput();
        EXPECT_GE(out.size(), 60u * 2u * Sound::cDefaultFramesPerRender);
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](std::int16_t sample) { return sample != 0; }));
        Sound::Test::fClearCalls();
        app.fShutdown();
    }
    std::vector<Sound::Test::eCall> stops;
    for (const Sound::Test::tCall& call : Sound::Test::fCalls())
    {
        using Sound::Test::eCall;
        if (call.mCall == eCall::cUnregisterAllGameObj || call.mCall == eCall::cMusicTerm ||
            call.mCall == eCall::cTerm || call.mCall == eCall::cDestroyDevice ||
            call.mCall == eCall::cStreamDestroy || call.mCall == eCall::cMemoryTerm)
        {
            stops.push_back(call.mCall);
        }
    }
    using Sound::Test::eCall;
    EXPECT_EQ(stops, (std::vector<eCall>{eCall::cUnregisterAllGameObj, eCall::cMusicTerm, eCall::cTerm,
                                         eCall::cDestroyDevice, eCall::cStreamDestroy, eCall::cMemoryTerm}));
}

// What a player hears, at 20 and at 90 frames a second: the music (a 220 Hz tone of 2 s,
// looped) plays on the audio device without a gap and without a jump in its phase, alike on
// both sides, as the device's clock (here the test device's, moved by each frame's step) asks
// for it.
class GameAppMusic : public GameAppStartup, public ::testing::WithParamInterface<int>
{
};

TEST_P(GameAppMusic, PlaysWithoutGapsAtTheFrameRate)
{
    fWriteSampleSoundBanks();
    if (HasFatalFailure())
    {
        return;
    }
    namespace Sound = Platform::Sound;
    constexpr double cPi = 3.14159265358979323846;
    const int rate = GetParam();
    // The game's frames go up to 90 a second here.
    const Ekr::tScopedDevVar maxFps{"Game_TimeStep_MaxFPS", "100"};
    {
        // The test device whatever the test's end: a later test would not hear SDL's.
        struct tTestDevice
        {
            tTestDevice()
            {
                Sound::Test::fUseTestDevice(true);
                Sound::Test::fTakeTestDevicePlayed();
            }
            ~tTestDevice() { Sound::Test::fUseTestDevice(false); }
        } const device;
        std::vector<std::int16_t> heard;
        std::size_t first = 0;
        {
            tTestGameApp app(fRoot());
            ASSERT_TRUE(app.fInitOnly("gavrolt"));
            // The front end's frames until its music is heard (its banks load on their own
            // thread, so a slow machine takes more frames first), then 1.8 s of them. The
            // deadline only ends a wait that went wrong; what is heard never depends on it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            double owed = 0.0;
            bool started = false;
            int after = 0;
            while (after < rate * 18 / 10)
            {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no music";
                ASSERT_TRUE(app.fPreTick(1.0f / static_cast<Ekr::f32>(rate)));
                app.fTickApp();
                owed += double(Sound::cSampleRate) / rate;
                const auto frames = static_cast<std::uint32_t>(owed);
                Sound::Test::fAdvanceTestDevice(frames);
                owed -= frames;
                const std::vector<std::int16_t> played = Sound::Test::fTakeTestDevicePlayed();
                heard.insert(heard.end(), played.begin(), played.end());
                if (started)
                {
                    ++after;
                    continue;
                }
                while (first < heard.size() / 2 && heard[2 * first] == 0)
                {
                    ++first;
                }
                started = first < heard.size() / 2;
                if (!started)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            app.fShutdown();
        }
        const std::size_t frames = heard.size() / 2;
        ASSERT_LT(first + Sound::cSampleRate, frames) << "a second of music at least";
        // No run of silence over 5 ms (240 frames) once it started, and both sides alike.
        std::size_t silent = 0;
        std::size_t longest = 0;
        for (std::size_t at = first; at < frames; ++at)
        {
            ASSERT_EQ(heard[2 * at], heard[2 * at + 1]) << at;
            silent = heard[2 * at] == 0 ? silent + 1 : 0;
            longest = std::max(longest, silent);
        }
        EXPECT_LE(longest, 240u);
        // The tone's phase against a 220 Hz clock that started with it, over blocks of 50 ms
        // (11 whole periods): the same in every block.
        std::vector<double> phases;
        for (std::size_t block = first; block + 2400 <= frames; block += 2400)
        {
            double i = 0.0;
            double q = 0.0;
            for (std::size_t at = block; at < block + 2400; ++at)
            {
                const double angle = 2.0 * cPi * 220.0 * double(at - first) / Sound::cSampleRate;
                i += heard[2 * at] * std::sin(angle);
                q += heard[2 * at] * std::cos(angle);
            }
            phases.push_back(std::atan2(q, i));
        }
        ASSERT_GE(phases.size(), 20u);
        for (std::size_t block = 1; block < phases.size(); ++block)
        {
            EXPECT_NEAR(std::remainder(phases[block] - phases[0], 2.0 * cPi), 0.0, 0.05) << "block " << block;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(FramesASecond, GameAppMusic, ::testing::Values(20, 90));

// What a player hears through the dev level's load on a busy machine: eight threads of the test
// spin on every processor they get while the game, playing on SDL's disk device (its own clock,
// the mixer thread feeding it), goes from the front end to the dev level as fast as it can step
// (awaiting the level's start). The front end's music plays on through the load and half a
// second into the level without a run of silence over 5 ms.
TEST_F(GameAppStartup, TheDevLevelsLoadOnABusyMachineLeavesNoHoleInTheSound)
{
    namespace Sound = Platform::Sound;
    if (!Sound::fUseDeviceOutput(true, "disk"))
    {
        GTEST_SKIP() << "built without SDL2";
    }
    struct tDeviceOff
    {
        ~tDeviceOff() { Platform::Sound::fUseDeviceOutput(false); }
    } const deviceOff;
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    fWriteSampleSoundBanks();
    if (HasFatalFailure())
    {
        return;
    }
    const std::string file = mFolder.fPathOf("device.raw");
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 8; ++i)
    {
        busy.emplace_back(
            [&stop]
            {
                volatile std::uint64_t spin = 0;
                while (!stop.load(std::memory_order_relaxed))
                {
                    spin = spin + 1;
                }
            });
    }
    const auto fPlayedFrames = [&]
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        return error ? std::uintmax_t(0) : size / 4;
    };
    bool playing = false;
    std::uintmax_t levelAt = 0;
    {
        tTestGameApp app(fRoot());
        const bool initialised = app.fInitOnly("gavrolt");
        ::unsetenv("SDL_DISKAUDIOFILE");
        ASSERT_TRUE(initialised);
        ASSERT_EQ(Sound::fDeviceOutputDriver(), "disk") << Sound::fDeviceOutputError();
        playing = fRunUntilPlaying(app, 5);
        levelAt = fPlayedFrames();
        // Half a second of the device's playing into the level (the deadline only ends a wait
        // that went wrong).
        const std::uintmax_t until = fPlayedFrames() + Sound::cSampleRate / 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (playing && fPlayedFrames() < until && std::chrono::steady_clock::now() < deadline)
        {
            app.fStep(1.0f / 60.0f);
        }
        app.fShutdown();
    }
    stop = true;
    for (std::thread& thread : busy)
    {
        thread.join();
    }
    ASSERT_TRUE(playing) << "the dev level did not start";
    const std::string played = mFolder.fRead("device.raw");
    std::vector<std::int16_t> heard(played.size() / 2);
    std::memcpy(heard.data(), played.data(), heard.size() * 2);
    const std::size_t frames = heard.size() / 2;
    std::size_t first = 0;
    while (first < frames && heard[2 * first] == 0)
    {
        ++first;
    }
    // The end: the device's silence once the engine stopped.
    std::size_t last = frames;
    while (last > first && heard[2 * (last - 1)] == 0)
    {
        --last;
    }
    // The front end's music to the end (the level plays it on). The headless front end hands
    // over within a few frames, so on a loaded machine the music's first sound can come after
    // the level's start: the load's own frames are then covered only from there.
    ASSERT_LT(first, last) << "no music was heard";
    ASSERT_GT(last, levelAt + Sound::cSampleRate * 4 / 10) << "the music went on into the level";
    std::size_t silent = 0;
    std::size_t longest = 0;
    std::size_t longestEnd = 0;
    for (std::size_t at = first; at < last; ++at)
    {
        silent = heard[2 * at] == 0 && heard[2 * at + 1] == 0 ? silent + 1 : 0;
        if (silent > longest)
        {
            longest = silent;
            longestEnd = at;
        }
    }
    EXPECT_LE(longest, 240u) << "a hole of " << longest << " frames ending at " << longestEnd
                             << " (music from " << first << " to " << last << ")";
}

// The sound-bank mapping of the root is read with the preloads and let go at shutdown, before
// the depot.
TEST_F(GameAppStartup, TheSoundBankMappingLivesFromThePreloadsToShutdown)
{
    std::vector<Ekr::u8> image;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource("[table SoundBankMapping]\n"
                                                "row | Path:f\n"
                                                "StartScreen | audio/startscreen.bnk\n",
                                                image, error))
        << error;
    mFolder.fWrite("root/datatables/soundbankmapping.tabb",
                   std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    const Ekr::tSoundBankMapping& mapping = Ekr::tSoundBankMapping::fInstance();
    {
        tTestGameApp app(fRoot());
        ASSERT_TRUE(app.fInitOnly("gavrolt"));
        EXPECT_EQ(mapping.fFindPath(Ekr::tStringPtr("StartScreen")),
                  Ekr::tFilePathPtr("audio\\startscreen.bnk"));
        app.fShutdown();
    }
    EXPECT_FALSE(mapping.fIsLoaded());
}

// The leaderboard tables are preloaded: the engine's boards read the board table and the
// leaderboard screen lists its groups and their boards, until shutdown.
TEST_F(GameAppStartup, TheLeaderboardTablesLiveFromThePreloadsToShutdown)
{
    const auto fWriteTable = [this](const char* path, const char* source)
    {
        std::vector<Ekr::u8> image;
        std::string error;
        ASSERT_TRUE(Ekr::Tools::fCompileTableSource(source, image, error)) << error;
        mFolder.fWrite(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    };
    fWriteTable("root/datatables/leaderboards.tabb", "[table Leaderboards]\n"
                                                     "row | Group:s | RankingStatId:s\n"
                                                     "Kills | Main | SESSION_STATS_KILLS\n"
                                                     "Waves | Main | SESSION_STATS_WAVES\n"
                                                     "Time | Other | SESSION_STATS_TOTAL_TIME\n");
    fWriteTable("root/datatables/leaderboardgroups.tabb", "[table LeaderboardGroups]\n"
                                                          "row | GroupTitleLocId:s\n"
                                                          "Main | Lb_Main\n"
                                                          "Other | Lb_Other\n");
    // A hero's campaign level lists its boards: the screen finds them by hero and level.
    std::string levels = "[table FrontEnd]\nrow | Tags:s[]\nstart |\nfrontend |\n";
    for (const char* name : {"HeadToHead", "Offense", "Survival", "MiniGame", "Dev", "War"})
    {
        levels += std::string("[table ") + name + "]\nrow | Tags:s[]\n";
    }
    levels += "[table Campaign]\nrow | Leaderboard:s[]\nfirst | Versus_Kills, Campaign_L1_Kills\n";
    fWriteTable("root/datatables/levelresources.tabb", levels.c_str());
    fWriteTable("root/datatables/heros.tabb", "[table Heros]\nrow | CampaignKey:s\nhero | Campaign\n");
    const tHudLeaderboard& screen = tHudLeaderboard::fInstance();
    {
        tTestGameApp app(fRoot());
        ASSERT_TRUE(app.fInitOnly("gavrolt"));
        const Ekr::tLeaderboardBoardTable* const boards = Ekr::tLeaderboard::fBoardTable();
        ASSERT_NE(boards, nullptr);
        EXPECT_EQ(const_cast<Ekr::tLeaderboardBoardTable*>(boards)->fTable().fRowCount(), 3u);
        EXPECT_EQ(screen.fGroupCount(), 2);
        EXPECT_EQ(screen.fBoardCount(0), 2);
        EXPECT_EQ(screen.fBoardCount(1), 1);
        EXPECT_EQ(screen.fHeroLevelBoardCount(0, 0), 2);
        EXPECT_EQ(screen.fHeroLevelBoardName(0, 0, "Kills"), "Campaign_L1_Kills");
        EXPECT_EQ(screen.fHeroLevelBoardCount(1, 0), 0) << "no second hero";
        EXPECT_EQ(screen.fHeroLevelBoardCount(0, 1), 0) << "no second level";
        app.fShutdown();
    }
    EXPECT_EQ(Ekr::tLeaderboard::fBoardTable(), nullptr);
    EXPECT_EQ(screen.fGroupCount(), 0);
    EXPECT_EQ(screen.fHeroLevelBoardCount(0, 0), 0) << "the source goes with the application";
}

// The sample tree's weekly war has its week, and the week its one mission, the development
// level in the WAR level table.
TEST_F(GameAppStartup, TheSampleWeeklyWarListsItsMission)
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    tWeeklyWarService& wars = tWeeklyWarService::fInstance();
    wars.fUpdate();
    EXPECT_EQ(wars.fCurrentWar().fView(), "DevWar");
    EXPECT_EQ(wars.fCurrentWeek().fView(), "DevWeek1");
    const tWeeklyWarMenuData* const menu = wars.fMenuData();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->fMissionCount(), 1);
    EXPECT_EQ(menu->fMissionNames()[0].fView(), "war_dev_mission");
    const tLevelRowRef level = menu->fMissionLevel(0);
    ASSERT_TRUE(level.fIsValid());
    EXPECT_EQ(level.mRow, 0);
    app.fShutdown();
}

TEST_F(GameAppStartup, AFailedContentQueryMountsNoContent)
{
    fWritePackage("root/res.sacb");
    fWritePackage("dlc/tu_dlc7.sacb");
    Platform::Steam::Test::fSetDlcItems({{7, "d"}});
    Platform::Steam::Test::fFailDlcQueries(true);
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    ASSERT_EQ(app.fPackages().fCount(), 1u) << "the main package only";
    EXPECT_EQ(app.fFindPackage(Ekr::tFilePathPtr("tu_dlc7.sacb")), nullptr);
    EXPECT_EQ(app.fSessionData().mPlatformLaunch.fState(), tPlatformLaunch::cFailed);
    app.fShutdown();
}

// On the dev level the player's goal box (team 0, 100 hit points) down to 10 gives damage 0.9:
// above the 0.8 threshold the viewport's damage effect has strength (0.9 - 0.8) / 0.2 = 0.5 and
// intensity 0.5 x 14 + 2 = 9, and the viewport shows the film look; a full-screen overlay
// switches it off and the game camera's look comes back.
TEST_F(GameAppStartup, TheGoalBoxsDamageShowsOnThePlayersViewport)
{
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
    tPlayer* const player = app.fPlayer(0);
    ASSERT_TRUE(level != nullptr && player != nullptr && app.fPostEffects());
    tUnitLogic* const box = tUnitLogic::fFromEntity(level->fGoalBoxOfTeam(0));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->fMaxHitPoints(), 100.0f);
    player->fSetTeam(0);
    box->fSetHitPoints(10.0f);
    EXPECT_NEAR(player->fUpdateDamageEffect(), 0.5f, 1e-5f);
    const Ekr::s32 viewport = player->fUserPtr()->fViewportIndex();
    tGameApp::tDamageEffect effect = app.fDamageEffect(viewport);
    EXPECT_TRUE(effect.mOn);
    EXPECT_NEAR(effect.mStrength, 0.5f, 1e-5f);
    EXPECT_NEAR(effect.mIntensity, 9.0f, 1e-4f);
    EXPECT_TRUE(app.fPostEffects()->fIsViewportActive(static_cast<Ekr::u32>(viewport)))
        << "the health effect runs";
    app.fStep(1.0f / 60.0f);
    EXPECT_EQ(std::string(player->fPostEffectSequence().fView()), "postEffectFilmGrain0")
        << "the film look, its textures loaded from the sample tree";
    {
        // A grain texture fetched by path under a key (the sample tree's 32 x 32 damage texture
        // standing in for one): a look naming the key draws its layers from it.
        const tGamePostEffectManagerPtr& effects = app.fPostEffects();
        const Ekr::u32 row = static_cast<Ekr::u32>(viewport);
        effects->fAddFilmGrainTexture(app.fResourceDepot(), Ekr::tStringPtr("dev_grain"),
                                      Ekr::tFilePathPtr(tGamePostEffectManager::fDamageTexturePath()));
        tGamePostEffectsData look;
        look.fFilmGrainOverride().mName = Ekr::tStringPtr("dev_grain");
        effects->fAddPostEffectOverlay(look, row);
        const Ekr::Gfx::tPostEffectMaterial* const layers = effects->fRowPasses(row).mFilmGrainLayers;
        ASSERT_NE(layers, nullptr);
        ASSERT_EQ(layers->fInputCount(), 2u);
        EXPECT_NE(layers->fInput(1).mTexture->fPlatformHandle(), nullptr);
        EXPECT_EQ(layers->fInput(1).mWidth, 32u);
        EXPECT_EQ(layers->fInput(1).mHeight, 32u);
        effects->fRemovePostEffectOverlay(row);
    }
    player->fSetDamageEffectDisabled(true);
    effect = app.fDamageEffect(viewport);
    EXPECT_FALSE(effect.mOn);
    EXPECT_FALSE(app.fPostEffects()->fIsViewportActive(static_cast<Ekr::u32>(viewport)));
    app.fStep(1.0f / 60.0f);
    EXPECT_EQ(std::string(player->fPostEffectSequence().fView()), "postEffectGameCam0");
    EXPECT_FALSE(app.fDamageEffect(7).mOn) << "no such viewport";
    app.fShutdown();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The level tables are preloaded from the game root; the normal start asks for the first row of
// the front-end table, the script's front end for the second.
TEST_F(GameAppStartup, TheStartLoadsTheFrontEndRowOfThePreloadedLevelTable)
{
    std::vector<Ekr::u8> image;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource("[table FrontEnd]\n"
                                                "row | LoadScript:f\n"
                                                "frontend_start | gui/load.nut\n"
                                                "frontend\n",
                                                image, error))
        << error;
    mFolder.fWrite("root/datatables/levelresources.tabb",
                   std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    ASSERT_NE(app.fLevelTable(tGameApp::cLevelResourcesTable), nullptr);
    EXPECT_EQ(app.fNumLevelsInTable(0), 2u);
    EXPECT_TRUE(app.fLevelSwitchPending());
    EXPECT_EQ(app.fNextLevelLoadInfo().mMapType, 0);
    EXPECT_EQ(app.fNextLevelLoadInfo().mLevelIndex, 0);
    EXPECT_EQ(app.fNextLevelLoadInfo().mLoadScript, Ekr::tFilePathPtr("gui/load.nut"));

    Testing::fRunLevelLoad(app);
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mRowName, Ekr::tStringPtr("frontend_start"));
    EXPECT_TRUE(app.fFrontEndShown());
    app.fLoadFrontEnd(0);
    EXPECT_EQ(app.fNextLevelLoadInfo().mLevelIndex, 1);
    app.fShutdown();
}

// Leaving the last campaign level after winning it, with a player whose campaign is finished,
// shows the campaign's ending on the way to the front end.
TEST_F(GameAppStartup, WinningTheFinalCampaignLevelLeadsToTheEnding)
{
    std::string source = "[table FrontEnd]\nrow | Tags:s[]\nstart |\nfrontend |\n";
    for (const char* name : {"HeadToHead", "Offense", "Survival", "MiniGame", "Dev", "War"})
    {
        source += std::string("[table ") + name + "]\nrow | Tags:s[]\n";
    }
    source += "[table Campaign]\nrow | Tags:s[]\nfirst |\nlast | FinalCampaignMission\n";
    std::vector<Ekr::u8> image;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(source, image, error)) << error;
    mFolder.fWrite("root/datatables/levelresources.tabb",
                   std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    const tPlayerPtr player(new tPlayer);
    app.fAddPlayer(player);

    for (const bool won : {false, true})
    {
        for (const Ekr::s32 row : {0, 1})
        {
            app.fLoadLevel(7, row);
            Testing::fRunLevelLoad(app);
            ASSERT_EQ(app.fCurrentLevelLoadInfo().mLevelIndex, row);
            const tLevelLogicPtr level(new tLevelLogic);
            level->fSetLevelWon(won);
            app.fSetCurrentLevel(level);
            player->mCampaignFinished = 1;
            app.fLoadFrontEnd(0);
            const bool ending = won && row == 1;
            EXPECT_EQ(app.fNextLevelLoadInfo().mLoadScript ==
                          Ekr::tFilePathPtr(tGameApp::cCampaignEndingLoadScript),
                      ending)
                << won << " " << row;
        }
    }
    app.fShutdown();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The paths of the scenes the level's direct children hold, by the children's names.
std::map<std::string, std::string> fPlacedScenes(const Ekr::tEntity* level)
{
    std::map<std::string, std::string> scenes;
    for (Ekr::u32 i = 0; level != nullptr && i < level->fChildCount(); ++i)
    {
        Ekr::tEntity* child = level->fChild(i);
        const auto* ref = Ekr::fLogicCast<Ekr::tSceneRefEntity>(child);
        scenes[std::string(child->fGetNameStr().fView())] =
            ref != nullptr ? std::string(ref->fResourcePath().fView()) : "";
    }
    return scenes;
}

// The sample tree the build compiled as the game root, without a window: the front end, the
// development level its script asks for two seconds in (with its crate swapped for the level's
// country and its wave table as the level's table), and the front end again, asked for before the
// level's script ends the game. Coming back leaves the depot and the scene graph as the first
// front end had them, and the front end then waits for its "Play".
TEST_F(GameAppStartup, TheSampleTreeGoesToTheDevLevelAndBackWithoutLeftovers)
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    constexpr Ekr::f32 cFrame = 1.0f / 60.0f;
    const auto fFrames = [&app](Ekr::u32 count)
    {
        for (Ekr::u32 i = 0; i < count; ++i)
        {
            app.fStep(cFrame);
        }
    };
    const auto fEntities = [&app] { return app.fSceneGraph()->fRootEntity().fDescendantCount(); };

    ASSERT_TRUE(fRunUntilPlaying(app, 0));
    ASSERT_NE(app.fLevelEntity(), nullptr);
    EXPECT_EQ(app.fLevelEntity()->fGetNameStr(), Ekr::tStringPtr("frontend"));
    // The crate, the hero carousel's anchor and the light its lit models stand in; the carousel
    // itself has no models without a player.
    EXPECT_EQ(fPlacedScenes(app.fLevelEntity()),
              (std::map<std::string, std::string>{{"frontend_light", ""},
                                                  {"menu_crate", "levels\\props\\crate.ekrb"},
                                                  {"unitSpawnAnchor", ""}}));
    ASSERT_TRUE(app.fCurrentLevel()) << "the front end has a level logic of its own";
    EXPECT_TRUE(app.fCurrentLevel()->fGameMode().fIsFrontEnd());
    EXPECT_FALSE(app.fCurrentLevel()->mWaveManager) << "the front end has no wave table";
    const Ekr::u32 resources = app.fResourceDepot().fResourceCount();
    const Ekr::u32 entities = fEntities();
    // The level, the crate and the crate's mesh, the anchor and the light.
    EXPECT_EQ(entities, 5u);
    EXPECT_EQ(app.fLevelTable(tGameApp::cCurrentLevelTable), nullptr);

    // Just short of two seconds the front end still runs; the request comes at two seconds and
    // is served the frame after.
    fFrames(118);
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mMapType, 0);
    // The statistics table has loaded in the background and reached the session statistics:
    // its turrets-built row awards its achievement at 10 under "Session+Max", which reads twice
    // this level's value without a profile behind it.
    {
        const Ekr::tStringPtr built("SESSION_STATS_TURRETS_BUILT");
        tGameSessionStats stats(nullptr);
        ASSERT_NE(stats.fAchievements(), nullptr);
        stats.fSetStat(built, 4.0f);
        EXPECT_TRUE(stats.fAchievements()->fUnlocked().empty()) << "8 is below 10";
        stats.fIncStat(built, 1.0f);
        ASSERT_EQ(stats.fAchievements()->fUnlocked().size(), 1u);
        EXPECT_EQ(stats.fAchievements()->fUnlocked()[0], Ekr::tStringPtr("ACH_TURRETS_BUILT_10"));
    }
    fFrames(3);
    ASSERT_TRUE(app.fLevelLoadState());
    EXPECT_EQ(app.fLevelLoadState()->fLevelLoadInfo().mMapType, 5);
    ASSERT_TRUE(fRunUntilPlaying(app, 5));
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mRowName, Ekr::tStringPtr("dev_level"));
    ASSERT_NE(app.fLevelEntity(), nullptr);
    EXPECT_EQ(app.fLevelEntity()->fGetNameStr(), Ekr::tStringPtr("dev_level"));
    EXPECT_EQ(fPlacedScenes(app.fLevelEntity()),
              (std::map<std::string, std::string>{{"dev_air", ""},
                                                  {"dev_air_1", ""},
                                                  {"dev_air_2", ""},
                                                  {"dev_air_b1", ""},
                                                  {"dev_air_b2", ""},
                                                  {"dev_air_goal_1", ""},
                                                  {"dev_air_goal_2", ""},
                                                  {"dev_bridge", ""},
                                                  {"dev_crate", "levels\\props\\crate_vardia.ekrb"},
                                                  {"dev_decal", ""},
                                                  {"dev_gen_exit", ""},
                                                  {"dev_gen_exit_end", ""},
                                                  {"dev_gen_watch", ""},
                                                  {"dev_goal_road", ""},
                                                  {"dev_goal_road_bend", ""},
                                                  {"dev_goal_road_bend_1", ""},
                                                  {"dev_goal_road_bend_2", ""},
                                                  {"dev_goal_road_end", ""},
                                                  {"dev_goalbox", "levels\\dev\\dev_goalbox.ekrb"},
                                                  {"dev_ground", ""},
                                                  {"dev_ground_mesh", ""},
                                                  {"dev_heli", ""},
                                                  {"dev_heli_1", ""},
                                                  {"dev_heli_2", ""},
                                                  {"dev_heli_3", ""},
                                                  {"dev_hero_spawn", ""},
                                                  {"dev_hero_spawn_1", ""},
                                                  {"dev_intro_0", ""},
                                                  {"dev_intro_1", ""},
                                                  {"dev_intro_2", ""},
                                                  {"dev_level_bounds", ""},
                                                  {"dev_navmesh", "levels\\dev\\dev_nav.ekrb"},
                                                  {"dev_nest_zone", ""},
                                                  {"dev_powerup", "gameplay\\powerup\\powerup.ekrb"},
                                                  {"dev_road_drop", ""},
                                                  {"dev_road_end", ""},
                                                  {"dev_road_fork", ""},
                                                  {"dev_road_right", ""},
                                                  {"dev_road_start", ""},
                                                  {"dev_site", "levels\\dev\\dev_site.ekrb"},
                                                  {"dev_site_bend", "levels\\dev\\dev_site.ekrb"},
                                                  {"dev_site_south", "levels\\dev\\dev_site.ekrb"},
                                                  {"dev_site_west", "levels\\dev\\dev_site.ekrb"},
                                                  {"dev_start_camera", ""},
                                                  {"dev_sun", ""},
                                                  {"dev_terrain", ""},
                                                  {"dev_tower", "levels\\props\\tower.ekrb"},
                                                  {"dev_windmill", "levels\\dev\\windmill.ekrb"},
                                                  {"gen_north", "levels\\dev\\dev_generator.ekrb"}}));
    // The crate with its mesh, the tower with its mesh, the windmill with its body's and its sails'
    // meshes, the ground and the mesh that shows it, the bridge with its unit's audio source and
    // collision box, and the navigation scene, whose definition handed the baked tiers to the
    // navigation manager; the fly-over's three points,
    // the road's six, the decal, and the terrain with its four chunks and its ground-cover cloud,
    // which holds the crate scene it strews (a scene reference and its mesh) as its template; the
    // windmill's smoke (an effect system and its particle system) has joined the windmill by now;
    // the level's sun, a light entity of its own, and the camera point the players' view starts at
    // (36); the level's bounds grid, and the main road: the spawn generator with its gate's and
    // doorway's meshes and spawn point, the goal box with its box's and lid's meshes and its zone,
    // each of the two a unit with its audio source and collision box, and the seven points of the
    // generator's exit and the goal box's road with its rounded bend (20), and the trigger volume
    // over the generator's exit (57); the effects table's smoke that the script plays at the
    // windmill's foot, its scene with its effect system and particle system (60); the health bar
    // that hangs below the generator (61); the four build sites, each with its pad's box, its
    // platform point, its unit's audio source and its strategy-camera marker (81), and the two
    // heroes' spawn points, the first and the second player's (83); the enemy's flights: the
    // points of the two flight paths and of their goal road, three each, and the helicopter's
    // road's four (96); the lantern the windmill's script hangs at its hub, a light entity below
    // the windmill (97); the turret nest's audio zone by the south site, a box with its audio
    // logic's source (99); the power-up with its crate's mesh and its unit's audio source (102).
    // No wave unit is out yet.
    EXPECT_EQ(fEntities(), 102u);
    // The windmill's sails hang on its turning bone: their hub stays at the bone's place before
    // the tower's front, (0, 4, 0.7) in the windmill placed at (0, 0, 8), while their boards turn
    // in the x-y plane (the turn spins them once a second).
    {
        const Ekr::tEntity* windmill =
            app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_windmill"), false);
        ASSERT_NE(windmill, nullptr);
        const Ekr::tEntity* sails = windmill->fFirstChildWithName(Ekr::tStringPtr("windmill_sails"), true);
        ASSERT_NE(sails, nullptr);
        const Ekr::Math::tVec3f before = sails->fGetMatrix().fXAxis();
        for (Ekr::u32 i = 0; i < 5; ++i)
        {
            app.fStep(1.0f / 60.0f);
        }
        const Ekr::Math::tMat3f& now = sails->fGetMatrix();
        EXPECT_NEAR(now.fTranslation().x, 0.0f, 1e-3f);
        EXPECT_NEAR(now.fTranslation().y, 4.0f, 1e-3f);
        EXPECT_NEAR(now.fTranslation().z, 8.7f, 1e-3f);
        EXPECT_NEAR(now.fXAxis().z, 0.0f, 1e-3f) << "they turn in their own plane";
        EXPECT_LT(now.fXAxis().fDot(before), 0.999f) << "they turned";
    }
    // The fly-over is linked by its GUIDs and its first point carries the way-point camera's three
    // control records, made by the level script.
    auto* intro = Ekr::fLogicCast<Ekr::tPathEntity>(
        app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_intro_0"), false));
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->fNextPointCount(), 1u);
    EXPECT_EQ(intro->fNextPoint(0)->fGetNameStr(), Ekr::tStringPtr("dev_intro_1"));
    const auto* params = Ekr::fLogicCast<Ekr::tFollowPathCameraPointLogic>(intro->fLogic());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->fControlParams().fCount(), 3u);
    Ekr::tFollowPathCameraPath flyOver;
    Ekr::tFollowPathCameraController::fBuildPath(flyOver, *app.fLevelEntity(), *intro);
    EXPECT_EQ(flyOver.mNodes.fCount(), 3u);
    // The terrain's ground cover takes the grass texture as its colour map, loaded with the level.
    const Ekr::tEntity* const terrain =
        app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_terrain"), false);
    ASSERT_NE(terrain, nullptr);
    const Ekr::Gfx::tGroundCoverCloud* cover = nullptr;
    for (Ekr::u32 i = 0; i < terrain->fChildCount() && cover == nullptr; ++i)
    {
        cover = Ekr::fLogicCast<Ekr::Gfx::tGroundCoverCloud>(terrain->fChild(i));
    }
    ASSERT_NE(cover, nullptr);
    EXPECT_NE(cover->fColorMap().fTextureFile(), nullptr);
    // The bridge's script made it a breakable that closes its waypoints from state 1 on.
    const tBreakableLogic* bridge = Ekr::fLogicCast<tBreakableLogic>(
        app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_bridge"), false)->fLogic());
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->fTriggeredBreakState(), 1);
    EXPECT_TRUE(Ekr::Pathfinding::tNavMeshManager::fInstance().fHasMesh());
    EXPECT_TRUE(Ekr::Pathfinding::tNavMeshManager::fInstance().fCrowd().fIsInitialised());
    // The level script's logic is the current level: it registered the level's objects when it
    // spawned, took its bounds from its bounds grid (a cube of half size 24 x 15.5 x 24 at
    // y 14.5: the ground's square from its underside at -1 up to 30) and ran the level's phases
    // in order.
    const tLevelLogicPtr& level = app.fCurrentLevel();
    ASSERT_TRUE(level);
    EXPECT_EQ(tLevelLogic::fCurrent(), level.fGetRawPtr());
    const Ekr::tEntity* ground =
        app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_ground"), false);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(level->fNamedObject(Ekr::tStringPtr("dev_ground")), ground);
    EXPECT_EQ(level->fNamedObject(Ekr::tStringPtr("dev_tower")),
              app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_tower"), false));
    EXPECT_NE(level->fNamedObject(Ekr::tStringPtr("dev_crate")), nullptr);
    for (Ekr::u32 team = 0; team < 3; ++team)
    {
        EXPECT_EQ(level->fCameraBox(team), ground) << team;
    }
    EXPECT_EQ(level->fBoundsMin(), Ekr::Math::tVec3f(-24.0f, -1.0f, -24.0f));
    EXPECT_EQ(level->fBoundsMax(), Ekr::Math::tVec3f(24.0f, 30.0f, 24.0f));
    ASSERT_TRUE(level->mWaveManager);
    EXPECT_EQ(level->mWaveManager->fName(), Ekr::tStringPtr("LevelWaveManager"));
    EXPECT_GT(level->mWaveManager->fUpdates(), 0u);
    ASSERT_EQ(level->fPhases().fCount(), 3u);
    EXPECT_STREQ(level->fPhases()[0], "PrepareLevel");
    EXPECT_STREQ(level->fPhases()[1], "ApplyLevelBounds");
    EXPECT_STREQ(level->fPhases()[2], "BeginPlay");
    const Ekr::lip::tDataTableFile* waves = app.fLevelTable(tGameApp::cCurrentLevelTable);
    ASSERT_NE(waves, nullptr);
    EXPECT_NE(waves->fFindTable(Ekr::tStringPtr("METADATA")), nullptr);
    EXPECT_NE(waves->fFindTable(Ekr::tStringPtr("dev_waves")), nullptr);

    const Ekr::tEntity* windmill =
        app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_windmill"), false);
    ASSERT_NE(windmill, nullptr);
    const Ekr::Effects::tFxSystem* smoke = nullptr;
    windmill->fForEachChild(
        [&smoke](Ekr::tEntity& child)
        {
            if (auto* system = Ekr::fLogicCast<Ekr::Effects::tFxSystem>(&child))
            {
                smoke = system;
            }
        });
    ASSERT_NE(smoke, nullptr) << "the level script starts the windmill's smoke";
    ASSERT_EQ(smoke->fParticleSystems().fCount(), 1u);

    // The level is drawn lit: its sun, a shadowing directional light with the colours its source
    // gives, is the one light of the frame (it took the default light's place), the screen draws
    // deferred, and the crate's mesh has a lit (Phong) material of a white diffuse colour that
    // reads the crate's texture.
    const auto* sun = Ekr::fLogicCast<Ekr::Gfx::tLightEntity>(
        app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_sun"), false));
    ASSERT_NE(sun, nullptr);
    EXPECT_TRUE(sun->fLightDesc().fIsDirectional());
    EXPECT_TRUE(sun->fCastsShadows());
    EXPECT_EQ(sun->fLightDesc().fGetColor(Ekr::Gfx::tLight::cColorTypeFront),
              Ekr::Math::tVec4f(1.0f, 0.95f, 0.85f, 1.0f));
    EXPECT_EQ(sun->fLightDesc().fGetColor(Ekr::Gfx::tLight::cColorTypeAmbient),
              Ekr::Math::tVec4f(0.3f, 0.3f, 0.35f, 1.0f));
    // (0.6, -0.8, 0) is of length 1 already.
    EXPECT_NEAR(sun->fDirection().x, 0.6f, 1e-5f);
    EXPECT_NEAR(sun->fDirection().y, -0.8f, 1e-5f);
    EXPECT_NEAR(sun->fDirection().z, 0.0f, 1e-5f);
    ASSERT_TRUE(app.fScreen());
    fFrames(1);
    // The sun and the windmill's lantern (a point light that casts no shadow).
    ASSERT_EQ(app.fScreen()->fRenderer().fShadows().fFrameLights().fCount(), 2u);
    EXPECT_EQ(app.fScreen()->fRenderer().fShadows().fFrameLights()[0],
              static_cast<const Ekr::Gfx::tSceneLight*>(sun));
    EXPECT_TRUE(app.fScreen()->fDeferredShadingActive());
    const auto* crateMesh = Ekr::fLogicCast<Ekr::Gfx::tMeshEntity>(
        app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("crate_mesh"), true));
    ASSERT_NE(crateMesh, nullptr);
    const auto* phong = dynamic_cast<const Ekr::Gfx::tPhongMaterial*>(crateMesh->fMaterial());
    ASSERT_NE(phong, nullptr);
    EXPECT_TRUE(phong->fIsLit());
    EXPECT_EQ(phong->mDiffuseColor, Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_NE(phong->mDiffuseMap.fTextureFile(), nullptr) << "the crate's texture, loaded";

    fFrames(59);
    EXPECT_TRUE(app.fKeepRunning()) << "the level's script ends the game only after three seconds";
    // A second of 8 puffs a second: some are in the air.
    EXPECT_GT(smoke->fParticleSystems()[0]->fList().fParticleCount(), 3u);
    // The smoke draws with its definition's particle material, whose file loaded with it.
    Ekr::Effects::tParticleSystem& puffs = *smoke->fParticleSystems()[0];
    ASSERT_NE(puffs.fMaterial(), nullptr);
    EXPECT_TRUE(puffs.fMaterial()->mMaterialFile && puffs.fMaterial()->mMaterialFile->fIsLoaded());
    EXPECT_NE(puffs.fRenderBatch().fGetRawPtr(), nullptr) << "its quads are in a batch";
    // The world pass draws the smoke as an instance of its own: hidden, one fewer.
    ASSERT_TRUE(app.fScreen());
    const Ekr::u32 drawn = app.fScreen()->fRenderer().fWorld().fStats().mInstances;
    EXPECT_GE(drawn, 1u);
    puffs.fSetFlags(Ekr::Gfx::tRenderableEntity::cFlagInvisible, true);
    fFrames(1);
    EXPECT_EQ(app.fScreen()->fRenderer().fWorld().fStats().mInstances, drawn - 1);
    puffs.fSetFlags(Ekr::Gfx::tRenderableEntity::cFlagInvisible, false);
    fFrames(1);
    EXPECT_EQ(app.fScreen()->fRenderer().fWorld().fStats().mInstances, drawn);
    app.fLoadFrontEnd(0);
    ASSERT_TRUE(fRunUntilPlaying(app, 0));
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mLevelIndex, 1);
    EXPECT_EQ(fEntities(), entities);
    EXPECT_EQ(app.fResourceDepot().fResourceCount(), resources);
    EXPECT_EQ(app.fLevelTable(tGameApp::cCurrentLevelTable), nullptr);
    // The level's own callback went with it, and a return from a match starts no level by
    // itself; "Play" starts the level again. No timer ends the level: its match does, by its
    // outcome.
    fFrames(300);
    EXPECT_FALSE(app.fLevelLoadState());
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mMapType, 0);
    app.fStartGame();
    ASSERT_TRUE(fRunUntilPlaying(app, 5));
    EXPECT_EQ(app.fCurrentLevelLoadInfo().mRowName, Ekr::tStringPtr("dev_level"));
    EXPECT_TRUE(app.fKeepRunning());
    fFrames(185);
    EXPECT_TRUE(app.fKeepRunning());
    app.fShutdown();
    // Shutdown took the table back before the depot went.
    tGameSessionStats stats(nullptr);
    stats.fSetStat(Ekr::tStringPtr("SESSION_STATS_TURRETS_BUILT"), 100.0f);
    EXPECT_TRUE(stats.fAchievements()->fUnlocked().empty());
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// On the dev level a chain of path points leads from its start past a drop point to a fork, whose
// two branches end in a goal box's zone: a unit given the start walks to the goal box; once the
// level's bridge breaks and closes the branch over it, the units after it take the other one.
TEST_F(GameAppStartup, TheSampleSmokeGameEffectPlaysOnTheDevLevel)
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    const auto fFrames = [&app](Ekr::u32 count)
    {
        for (Ekr::u32 i = 0; i < count; ++i)
        {
            app.fStep(1.0f / 60.0f);
        }
    };
    ASSERT_TRUE(fRunUntilPlaying(app, 5));
    Ekr::tEntity* windmill = app.fLevelEntity()->fFirstChildWithName(Ekr::tStringPtr("dev_windmill"), false);
    ASSERT_NE(windmill, nullptr);
    Ekr::tGameEffects& effects = Ekr::tGameEffects::fInstance();
    ASSERT_TRUE(effects.fIsSetUp());
    EXPECT_EQ(effects.fListenerCount(), app.fPlayers().fCount())
        << "the players listen from the level's start";

    // "DevSmoke" is placed once at the windmill, below the scene's root, and its scene's script
    // starts the smoke, whose particles then rise.
    Ekr::tEntity* played = effects.fPlayEffect(windmill, Ekr::tStringPtr("DevSmoke"));
    ASSERT_NE(played, nullptr);
    fFrames(1); // attached at the scene graph's tick
    EXPECT_EQ(played->fParent(), &app.fSceneGraph()->fRootEntity());
    EXPECT_EQ(played->fGetPosition(), windmill->fGetPosition());
    fFrames(30);
    const Ekr::Effects::tFxSystem* smoke = nullptr;
    played->fForEachChild(
        [&smoke](Ekr::tEntity& child)
        {
            if (auto* system = Ekr::fLogicCast<Ekr::Effects::tFxSystem>(&child))
            {
                smoke = system;
            }
        });
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(smoke->fParticleSystems().fCount(), 1u);
    EXPECT_GT(smoke->fParticleSystems()[0]->fList().fParticleCount(), 0u);
    // The map of the sample tree renames "Impact" under the key "dev".
    Ekr::tGameEffectParams params;
    params.mMapKey = Ekr::tStringPtr("dev");
    EXPECT_NE(effects.fPlayEffect(windmill, Ekr::tStringPtr("Impact"), params), nullptr);
    EXPECT_EQ(effects.fPlayEffect(windmill, Ekr::tStringPtr("Impact")), nullptr);

    // A bullet whose weapon names "DevImpact" as its hit effect strikes a wall of dirt: the
    // application's projectile host plays the effect where the bullet struck, the DIRT row's
    // scene (the sample smoke) below the scene's root; the bullet sounds from its own source.
    Ekr::tEntity* root = app.fLevelEntity();
    ASSERT_TRUE(root != nullptr && tLevelLogic::fCurrent() != nullptr);
    ASSERT_EQ(tLevelLogic::fCurrent()->fOwnerEntity(), root);
    // The shot flies inside the ground's slab at y = -0.5 (within the level's bounds, which run
    // from the ground's underside at -1 up to 30), with the ground made one that rays pass (tag
    // 0x1000).
    Ekr::tEntity* ground = root->fFirstChildWithName(Ekr::tStringPtr("dev_ground"), false);
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(tLevelLogic::fCurrent()->fBoundsMin().y, -1.0f);
    ground->fForEachChild([](Ekr::tEntity& child) { child.fAddGameTags(0x1000); });
    ground->fAddGameTags(0x1000);
    // The wall's near face stands at z = 9 across the flight.
    Ekr::tRefCounterPtr<Ekr::tBoxEntity> wall(
        new Ekr::tBoxEntity(Ekr::Math::tAabbf({-2.0f, -2.0f, -1.0f}, {2.0f, 2.0f, 1.0f}), false));
    wall->fSetEnumValue(tProjectileLogic::cEnumSurfaceType,
                        SURFACE_TYPEValueStringToEnum(Ekr::tStringPtr("DIRT")));
    wall->fMoveTo({0.0f, -0.5f, 10.0f});
    wall->fAttachAndSpawn(root);
    Ekr::tEntity& sceneRoot = app.fSceneGraph()->fRootEntity();
    fFrames(1); // the effects played above attach
    std::vector<Ekr::tEntity*> before;
    sceneRoot.fForEachChild([&before](Ekr::tEntity& child) { before.push_back(&child); });

    tWeaponDescPtr desc = tWeaponDesc::fCreate();
    desc->mEffectName = Ekr::tStringPtr("DevImpact");
    tShotData shot(0);
    shot.mDesc = desc;
    const Ekr::tRefCounterPtr<tBulletLogic> bullet(new tBulletLogic());
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    entity->fMoveTo({0.0f, -0.5f, 0.0f});
    bullet->fSetForceFired(true);
    bullet->fSetVelocity({0.0f, 0.0f, 30.0f});
    entity->fAcquireLogic(bullet.fGetRawPtr());
    entity->fAttachAndSpawn(root);
    bullet->fSetShotData(shot);
    ASSERT_NE(bullet->fAudioSource(), nullptr);
    EXPECT_EQ(bullet->fAudioSource()->fParent(), entity.fGetRawPtr());
    for (Ekr::u32 i = 0; i < 120 && !bullet->fIsDead(); ++i)
    {
        app.fStep(1.0f / 60.0f);
    }
    ASSERT_TRUE(bullet->fIsDead()) << "9 units at 30 a second";
    app.fStep(1.0f / 60.0f); // the effect attaches at the scene graph's tick
    // The turret's hits on the wave play the effect too, far from the wall.
    std::vector<Ekr::tEntity*> impacts;
    sceneRoot.fForEachChild(
        [&](Ekr::tEntity& child)
        {
            if (std::find(before.begin(), before.end(), &child) == before.end() &&
                (child.fGetPosition() - Ekr::Math::tVec3f(0.0f, -0.5f, 9.0f)).fLength() < 2.0f)
            {
                impacts.push_back(&child);
            }
        });
    ASSERT_EQ(impacts.size(), 1u);
    const Ekr::Math::tVec3f at = impacts[0]->fGetPosition();
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    EXPECT_NEAR(at.y, -0.5f, 1e-4f);
    EXPECT_NEAR(at.z, 9.0f, 1e-3f) << "at the wall's near face";
    const Ekr::Effects::tFxSystem* impactSmoke = nullptr;
    impacts[0]->fForEachChild(
        [&impactSmoke](Ekr::tEntity& child)
        {
            if (auto* system = Ekr::fLogicCast<Ekr::Effects::tFxSystem>(&child))
            {
                impactSmoke = system;
            }
        });
    EXPECT_NE(impactSmoke, nullptr) << "the sample smoke's scene";
    wall->fDelete();
    // The level's wave is out by now: its soldiers go with the level, before the scripts.
    app.fShutdown();
}

// The sample's beam weapon, which no unit of the dev level carries: its beam scene (preloaded
// with the weapons table, 0.25 wide, a tick every 0.25 s of continuous fire) spawns a laser logic.
TEST_F(GameAppStartup, TheSamplesBeamWeaponSpawnsALaser)
{
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app));
    tWeaponDesc* const laser = tWeaponDescTable::fInstance().fDesc(Ekr::tStringPtr("DEV_LASER"));
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->mContinuousFire, 1);
    EXPECT_EQ(laser->fBeamWidth(), 0.25f);
    EXPECT_EQ(laser->fFireInterval(), 0.25f);
    EXPECT_EQ(std::string(laser->fBeamFile().fView()),
              std::string(Ekr::tFilePathPtr("levels/dev/dev_laser.ekrml").fView()));
    EXPECT_TRUE(laser->fProjectileFile().fNull());
    ASSERT_NE(app.fLevelEntity(), nullptr);
    Ekr::tEntity* const beam = app.fLevelEntity()->fSpawnChildImmediate(laser->fBeamFile());
    ASSERT_NE(beam, nullptr);
    EXPECT_NE(Ekr::fLogicCast<tLaserLogic>(beam->fLogic()), nullptr);
    beam->fDelete();
    app.fShutdown();
}

TEST_F(GameAppStartup, OnTheDevLevelUnitsWalkTheirChainToTheGoalBox)
{
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app));
    tLevelLogic* level = app.fCurrentLevel().fGetRawPtr();
    Ekr::tEntity* root = app.fLevelEntity();
    ASSERT_TRUE(level != nullptr && root != nullptr);

    // The road comes with the level: its script made the points waypoints and registered the
    // start, before the start of the main road's short road to its goal box.
    const auto fPoint = [&](const char* name)
    {
        Ekr::tPathEntity* point = level->fNamedPathPoint(Ekr::tStringPtr(name));
        EXPECT_NE(tWaypointLogic::fFromEntity(point), nullptr) << name;
        return point;
    };
    Ekr::tPathEntity* start = fPoint("dev_road_start");
    Ekr::tPathEntity* drop = fPoint("dev_road_drop");
    Ekr::tPathEntity* fork = fPoint("dev_road_fork");
    Ekr::tPathEntity* left = fPoint("dev_bridge");
    Ekr::tPathEntity* right = fPoint("dev_road_right");
    Ekr::tPathEntity* end = fPoint("dev_road_end");
    ASSERT_TRUE(start != nullptr && drop != nullptr && fork != nullptr && left != nullptr &&
                right != nullptr && end != nullptr);
    // The road, the goal box's road, and the aircraft's goal road and the helicopter's road.
    ASSERT_EQ(level->fPathStartCount(tLevelLogic::cPathStart), 4u);
    EXPECT_EQ(level->fPathStart(tLevelLogic::cPathStart, 0), start);
    EXPECT_EQ(level->fPathStart(tLevelLogic::cPathStart, 1), fPoint("dev_goal_road"));
    EXPECT_EQ(level->fPathStart(tLevelLogic::cPathStart, 3), fPoint("dev_heli"));
    EXPECT_EQ(fork->fNextPointCount(), 2u);
    EXPECT_TRUE(drop->fHasAnyGameTag(1u << 7)) << "the drop point carries FLAG_DROP_CARGO";
    EXPECT_EQ(drop->fQueryEnumValue(22, 5), 0) << "and its CARGO_INDEX";

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> kept;
    Ekr::tEntity* box = new Ekr::tEntity();
    kept.emplace_back(box);
    Ekr::tBoxEntity* zone =
        new Ekr::tBoxEntity(Ekr::Math::tAabbf({-3.0f, -1.0f, -3.0f}, {3.0f, 3.0f, 3.0f}), false);
    zone->fSetName(Ekr::tStringPtr("zone"));
    box->fAddChild(zone);
    box->fMoveTo({0.0f, 0.0f, 12.0f});
    tGoalBoxLogic* goalBox = new tGoalBoxLogic();
    goalBox->fSetTeam(0);
    box->fAcquireLogic(goalBox);
    box->fAttachAndSpawn(root);
    ASSERT_TRUE(level->fRegisterGoalBox(box));
    level->fPreparePathStarts();
    EXPECT_TRUE(level->fPathStartValid(0));
    ASSERT_EQ(goalBox->fPathPointCount(), 1u);
    EXPECT_EQ(goalBox->fPathPoint(0), end);

    const auto fWalkers = [&](Ekr::u32 count)
    {
        // Held: a unit that reached the goal box fades out and is deleted.
        std::vector<Ekr::tRefCounterPtr<tRoadWalker>> walkers;
        for (Ekr::u32 i = 0; i < count; ++i)
        {
            Ekr::tEntity* entity = new Ekr::tEntity();
            kept.emplace_back(entity);
            entity->fMoveTo({0.0f, 0.0f, -22.0f});
            tRoadWalker* walker = new tRoadWalker();
            walker->fSetTeam(1);
            walker->mSpeed = 30.0f;
            entity->fAcquireLogic(walker);
            entity->fAttachAndSpawn(root);
            walker->mPath.fStartNewPath(Ekr::tStringPtr("dev_road_start"));
            walkers.emplace_back(walker);
        }
        for (Ekr::u32 frame = 0; frame < 120; ++frame)
        {
            app.fStep(1.0f / 60.0f);
        }
        return walkers;
    };
    const auto fTook = [](const tRoadWalker& walker, const Ekr::tPathEntity* point)
    { return std::find(walker.mReached.begin(), walker.mReached.end(), point) != walker.mReached.end(); };

    const std::vector<Ekr::tRefCounterPtr<tRoadWalker>> first = fWalkers(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0]->fReachedGoal());
    EXPECT_TRUE(fTook(*first[0], end));
    const bool wentLeft = fTook(*first[0], left);
    EXPECT_NE(wentLeft, fTook(*first[0], right)) << "one branch or the other";

    // The level's bridge breaks: the waypoint of its name closes, and the later units go the
    // other way.
    Ekr::tPathEntity* taken = left;
    Ekr::tPathEntity* other = right;
    tBreakableLogic* breakable = Ekr::fLogicCast<tBreakableLogic>(
        root->fFirstChildWithName(Ekr::tStringPtr("dev_bridge"), false)->fLogic());
    ASSERT_NE(breakable, nullptr);
    EXPECT_EQ(tWaypointLogic::fFromEntity(taken)->fAccessible(), 1);
    breakable->fSetDamageState(1);
    EXPECT_EQ(tWaypointLogic::fFromEntity(taken)->fAccessible(), 0);
    EXPECT_EQ(tWaypointLogic::fFromEntity(fork)->fAccessible(), 1) << "the fork stays open";
    for (const Ekr::tRefCounterPtr<tRoadWalker>& walker : fWalkers(4))
    {
        EXPECT_TRUE(walker->fReachedGoal());
        EXPECT_TRUE(fTook(*walker, other));
        EXPECT_FALSE(fTook(*walker, taken));
    }

    // The sample soldier, spawned from its scene at the road start, walks the road by its run
    // cycle under its script's infantry goal into the goal box; the soldiers' context-move table
    // came with the preloads.
    const Ekr::lip::tDataTableFile* contexts = app.fLevelTable(tGameApp::cContextAnimsTable);
    ASSERT_NE(contexts, nullptr);
    ASSERT_EQ(contexts->fTableCount(), 1u);
    EXPECT_EQ(contexts->fTable(0)->fRowCount(), 9u) << "no move and the eight context types";
    EXPECT_EQ(contexts->fTable(0)->fRowIndex(Ekr::tStringPtr("VAULT_OVER")), 7);
    Ekr::tEntity* scene = root->fSpawnChildImmediate(Ekr::tFilePathPtr("units\\soldier\\soldier.ekrb"));
    ASSERT_NE(scene, nullptr);
    kept.emplace_back(scene);
    tCharacterLogic* soldier = nullptr;
    for (std::vector<Ekr::tEntity*> open{scene}; !open.empty() && soldier == nullptr;)
    {
        Ekr::tEntity* entity = open.back();
        open.pop_back();
        soldier = Ekr::fLogicCast<tCharacterLogic>(entity->fLogic());
        for (Ekr::u32 i = 0; i < entity->fChildCount(); ++i)
        {
            open.push_back(entity->fChild(i));
        }
    }
    ASSERT_NE(soldier, nullptr) << "the scene's script made its entity a soldier";
    const Ekr::tRefCounterPtr<tCharacterLogic> held(soldier);
    soldier->fSetTeam(1);
    soldier->fOwnerEntity()->fMoveTo({0.0f, 0.0f, -20.0f});
    soldier->fUnitPath()->fStartNewPath(Ekr::tStringPtr("dev_road_start"));
    // 37.2 m of road (5 + 5 + 12.8 + 14.4, by either branch) at the run cycle's 3 m/s: 12.4 s,
    // 744 frames; 30 s is the cap.
    Ekr::u32 frame = 0;
    for (; frame < 1800 && !soldier->fReachedGoal(); ++frame)
    {
        app.fStep(1.0f / 60.0f);
    }
    EXPECT_TRUE(soldier->fReachedGoal());
    EXPECT_GT(frame, 700u) << "it walked, no faster than its run cycle";
    EXPECT_LT(frame, 1000u);
    // Inside the goal box's zone.
    const Ekr::Math::tVec3f at = soldier->fOwnerEntity()->fGetPosition();
    EXPECT_LT(std::fabs(at.x), 3.0f);
    EXPECT_LT(std::fabs(at.z - 12.0f), 3.0f);
    app.fShutdown();
}

// Soldiers a level file places (the sample squad, compiled by scenec as level designers write
// it): each becomes the soldier its scene's script makes, of the team its placement names; the
// rifleman's CHARACTER_PROPS value RIFLE (5) swaps its right-hand anchor for the country's rifle
// scene, which takes the anchor's name, and deletes the two anchors its row leaves empty; the
// private, without a value, keeps all three. Without a route they stand where they were placed.
TEST_F(GameAppStartup, SoldiersPlacedInALevelFileSpawnWithTheirTeamAndProps)
{
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app));
    Ekr::tEntity* root = app.fLevelEntity();
    ASSERT_NE(root, nullptr);
    Ekr::tEntity* squad = root->fSpawnChildImmediate(Ekr::tFilePathPtr("levels\\dev\\dev_squad.ekrb"));
    ASSERT_NE(squad, nullptr);
    const Ekr::tRefCounterPtr<Ekr::tEntity> heldSquad(squad);
    for (Ekr::u32 frame = 0; frame < 30; ++frame)
    {
        app.fStep(1.0f / 60.0f);
    }
    const auto fSoldier = [&](const char* name)
    {
        Ekr::tEntity* entity = squad->fFirstChildWithName(Ekr::tStringPtr(name), false);
        return entity != nullptr ? Ekr::fLogicCast<tCharacterLogic>(entity->fLogic()) : nullptr;
    };
    tCharacterLogic* rifleman = fSoldier("squad_rifleman");
    tCharacterLogic* private_ = fSoldier("squad_private");
    ASSERT_NE(rifleman, nullptr) << "the placed scene's script made it a soldier";
    ASSERT_NE(private_, nullptr);
    const auto fAnchor = [](tCharacterLogic* soldier, const char* name)
    {
        Ekr::tEntity* anchor = soldier->fOwnerEntity()->fFirstChildWithName(Ekr::tStringPtr(name), false);
        return anchor != nullptr && !anchor->fIsDeletedOrQueued() ? anchor : nullptr;
    };
    for (tCharacterLogic* soldier : {rifleman, private_})
    {
        EXPECT_EQ(soldier->fTeam(), 1) << "the placement's TEAM value";
        EXPECT_EQ(soldier->fUnitId(), Ekr::tStringPtr("SOLDIER"));
        EXPECT_FLOAT_EQ(soldier->fHitPoints(), 50.0f) << "its row of the units table";
        EXPECT_NE(soldier->fUnitPath(), nullptr);
    }
    EXPECT_EQ(rifleman->fOwnerEntity()->fQueryEnumValue(27, -1), 5);
    const Ekr::tEntity* rifle = fAnchor(rifleman, "r_prop");
    ASSERT_NE(rifle, nullptr);
    const auto* rifleRef = Ekr::fLogicCast<Ekr::tSceneRefEntity>(const_cast<Ekr::tEntity*>(rifle));
    ASSERT_NE(rifleRef, nullptr) << "the anchor gave way to the rifle's scene";
    EXPECT_EQ(std::string(rifleRef->fResourcePath().fView()), "units\\soldier\\rifle.ekrb");
    EXPECT_NE(rifle->fFirstChildWithName(Ekr::tStringPtr("soldier_rifle_mesh"), true), nullptr);
    EXPECT_EQ(fAnchor(rifleman, "l_prop"), nullptr);
    EXPECT_EQ(fAnchor(rifleman, "attach_helm0"), nullptr);
    for (const char* name : {"l_prop", "r_prop", "attach_helm0"})
    {
        const Ekr::tEntity* anchor = fAnchor(private_, name);
        ASSERT_NE(anchor, nullptr) << name;
        EXPECT_EQ(Ekr::fLogicCast<Ekr::tSceneRefEntity>(const_cast<Ekr::tEntity*>(anchor)), nullptr) << name;
    }
    const Ekr::Math::tVec3f at = rifleman->fOwnerEntity()->fGetPosition();
    EXPECT_NEAR(at.x, -12.0f, 0.01f);
    EXPECT_NEAR(at.z, -12.0f, 0.01f);
    EXPECT_NEAR(private_->fOwnerEntity()->fGetPosition().x, -10.0f, 0.01f);
    app.fShutdown();
}
} // namespace
} // namespace Gav

namespace Gav
{
namespace
{
// The dev level as the running game draws it on OpenGL (Mesa's software rasteriser, pinned as
// the engine's OpenGL tests pin it), read back from the swap chain's buffer, seen by cameras the
// test places. A lit pixel is texel x (N.L x front + ambient) under the level's sun: it shines
// along (0.6, -0.8, 0) with the front colour (1, 0.95, 0.85) and the ambient (0.3, 0.3, 0.35).
// The dev level's environment (its fog, depth of field and tone mapping lines) reaches the screen
// when the level spawns, and through it the post effects, whose game camera now fogs and tone-maps
// with those values.
TEST_F(GameAppStartup, TheDevLevelsEnvironmentReachesTheScreenAndItsPostEffects)
{
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    ASSERT_TRUE(app.fScreen() && app.fPostEffects());
    using Ekr::Math::tVec3f;
    using Ekr::Math::tVec4f;
    const Ekr::Gfx::tScreenPostEffects::tSceneLighting& lit =
        app.fScreen()->fRenderer().fPostEffects().fSceneLighting();
    // "fog 0.6 0.65 0.7 1 40 100 0 0.3", the vertical fog left out (never fogs).
    EXPECT_EQ(lit.mFog[0], tVec4f(0.6f, 0.65f, 0.7f, 1.0f));
    EXPECT_EQ(lit.mFog[1], tVec4f(40.0f, 100.0f, 0.0f, 0.3f));
    EXPECT_EQ(lit.mFog[3], tVec4f(0.0f, 100.0f, 0.0f, 0.0f));
    EXPECT_EQ(lit.mDepthOfField, tVec4f(12.0f, 20.0f, 30.0f, 150.0f));
    // "tonemap 0.18 1.5 0.17 0.18 1 0.3": (cut-off, least, most, burn-out) with (key, bloom).
    EXPECT_EQ(lit.mToneMapping, tVec4f(1.5f, 0.17f, 0.18f, 1.0f));
    EXPECT_EQ(lit.mExposure, tVec3f(0.18f, 0.3f, 0.0f));
    // Occlusion left out: its defaults.
    EXPECT_EQ(lit.mAmbientOcclusion, tVec4f(10.0f, 0.5f, 1.0f, 0.0f));
    EXPECT_EQ(lit.mBlurRadius, 32.0f);
    EXPECT_EQ(lit.mBlurSharpness, 8.0f);

    const Ekr::Gfx::tPostEffectSequence* const sequence =
        app.fPostEffects()->fFindSequence(Ekr::tStringPtr("postEffectGameCam0"));
    ASSERT_NE(sequence, nullptr);
    const auto fFind = [&](Ekr::u32 stage, const char* name) -> const Ekr::Gfx::tPostEffectMaterial*
    {
        for (const Ekr::Gfx::tPostEffectPass& pass : sequence->mPassLists[stage].mPasses)
        {
            if (std::string(pass.mName) == name)
            {
                return pass.mMaterial.fGetRawPtr();
            }
        }
        return nullptr;
    };
    const Ekr::Gfx::tPostEffectMaterial* const fog =
        fFind(Ekr::Gfx::tPostEffectManager::cPreAlphaStage, "Fog");
    ASSERT_NE(fog, nullptr) << "no fog before the level's values";
    EXPECT_EQ(fog->mFogColor, tVec4f(0.6f, 0.65f, 0.7f, 1.0f));
    EXPECT_EQ(fog->mFogParams, tVec4f(40.0f, 100.0f, 0.0f, 0.3f));
    const Ekr::Gfx::tPostEffectMaterial* const toneMap =
        fFind(Ekr::Gfx::tPostEffectManager::cPostAlphaStage, "Tone Map");
    ASSERT_NE(toneMap, nullptr);
    EXPECT_EQ(toneMap->mHdrParams, tVec4f(1.5f, 0.3f, 0.0f, 0.0f));
    EXPECT_EQ(toneMap->mToneMapParams, tVec4f(0.18f, 0.17f, 0.18f, 1.0f));

    // The front end has no environment of its own: the dev level's fog does not follow it there.
    app.fLoadFrontEnd(0);
    ASSERT_TRUE(fRunUntilPlaying(app, 0));
    const Ekr::Gfx::tPostEffectSequence* const front =
        app.fPostEffects()->fFindSequence(Ekr::tStringPtr("postEffectGameCam0"));
    ASSERT_NE(front, nullptr);
    for (const Ekr::Gfx::tPostEffectPass& pass :
         front->mPassLists[Ekr::Gfx::tPostEffectManager::cPreAlphaStage].mPasses)
    {
        EXPECT_NE(std::string(pass.mName), "Fog");
    }
}

// The dev level's fly-over: "BeginCameraPath" with its first point's name flies the player's view
// from (-20, 12, -20) through (15, 10, -25) to (5, 12, -32) at 8 units a second (about 47.8
// units, some 360 frames), the level standing still meanwhile; at the end the level hears that
// the path is over and the camera below takes over from the view the flight ended with, which
// looks at the build site before the crate (5, 0, -6).
TEST_F(GameAppStartup, TheDevLevelsFlyOverFliesTheWayPointCamera)
{
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    tPlayer* const player = app.fPlayer(0);
    ASSERT_TRUE(player != nullptr && player->fUserPtr() != nullptr && app.fCurrentLevel());
    const Ekr::Gfx::tViewport& viewport = *player->fUserPtr()->fViewport();
    player->fBeginCameraPath(Ekr::tStringPtr("dev_intro_0"), true);
    ASSERT_TRUE(player->fCameraPathRunning());
    EXPECT_EQ(app.fCurrentLevel()->mLevelRunning, 0);
    // A path camera flies the way-point camera, at the transition field of view (85 degrees).
    ASSERT_NE(player->fTopCameraSlot(), nullptr);
    const tCameraPathController* const path = player->fTopCameraSlot()->fCast<tCameraPathController>();
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path->fFlight(), nullptr);
    EXPECT_NE(path->fFlight()->fCast<Ekr::tFollowPathCameraController>(), nullptr);
    // Its depth of field reaches the viewport's post effects, a script's change at the next step.
    using Ekr::Math::tVec4f;
    tCameraPathController::fSetDepthOfFieldSetting(tVec4f(1.0f, 2.0f, 3.0f, 4.0f));
    app.fStep(1.0f / 60.0f);
    EXPECT_NEAR(viewport.fCamera().fLens().mFieldOfView, 85.0f * 3.14159265f / 180.0f, 1e-5f);
    ASSERT_TRUE(app.fPostEffects());
    EXPECT_EQ(app.fPostEffects()->fCurrentDepthOfField(0), tVec4f(1.0f, 2.0f, 3.0f, 4.0f));
    tCameraPathController::fSetDepthOfFieldSetting(tVec4f(5.0f, 6.0f, 7.0f, 8.0f));
    app.fStep(1.0f / 60.0f);
    EXPECT_EQ(app.fPostEffects()->fCurrentDepthOfField(0), tVec4f(5.0f, 6.0f, 7.0f, 8.0f));
    tCameraPathController::fSetDepthOfFieldSetting(tVec4f(3.0f, 200.0f, 8.0f, 800.0f));
    const Ekr::Math::tVec3f first = viewport.fCamera().fEye();
    EXPECT_LT((first - Ekr::Math::tVec3f(-20.0f, 12.0f, -20.0f)).fLength(), 0.5f);
    Ekr::u32 frames = 1;
    Ekr::f32 southmost = first.z;
    for (; frames < 900 && player->fCameraPathRunning(); ++frames)
    {
        app.fStep(1.0f / 60.0f);
        southmost = std::min(southmost, viewport.fCamera().fEye().z);
    }
    EXPECT_FALSE(player->fCameraPathRunning());
    EXPECT_GT(frames, 200u);
    EXPECT_LT(frames, 700u);
    EXPECT_LT(southmost, -31.5f) << "reached the last point";
    EXPECT_EQ(app.fCurrentLevel()->mPathCameraDone, 1);
    EXPECT_EQ(app.fCurrentLevel()->mLevelRunning, 1);
    ASSERT_NE(player->fTopCameraSlot(), nullptr);
    const tRTSCamera* const below = player->fTopCameraSlot()->fCast<tRTSCamera>();
    ASSERT_NE(below, nullptr) << "the camera below again";
    EXPECT_NEAR(below->fTripod().mLookAt.x, 5.0f, 0.01f);
    EXPECT_NEAR(below->fTripod().mLookAt.z, -6.0f, 0.01f);

    // A name no camera path start has: the level hears at once that it is over.
    app.fCurrentLevel()->mPathCameraDone = 0;
    player->fBeginCameraPath(Ekr::tStringPtr("dev_road_start"), true);
    EXPECT_FALSE(player->fCameraPathRunning());
    EXPECT_EQ(app.fCurrentLevel()->mPathCameraDone, 1);
    app.fShutdown();
}

// A skippable flight ends as soon as the player presses SELECT in the camera controls (here on
// the A button of the user's pad); a flight that may not be skipped flies on.
TEST_F(GameAppStartup, ASkippableFlightEndsWhenThePlayerSkipsIt)
{
    Platform::XInput::Test::fReset();
    Platform::XInput::Test::fSetConnected(0, true);
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    tPlayer* const player = app.fPlayer(0);
    ASSERT_TRUE(player != nullptr && player->fUserPtr() != nullptr && app.fCurrentLevel());
    player->fGameController().fSetGamepadBinding(tGameController::cProfileCamera, GAME_CONTROLS_SELECT,
                                                 Ekr::GAMEPAD_BUTTON_A);
    // The primary player starts on keyboard and mouse; this one already plays with the pad.
    player->fGameController().fSetMode(tGameController::cModeGamepad);
    // The pad of slot 0, which answers once scanned, is the user's.
    Ekr::tGamepad::fScanDevices();
    Ekr::tGamepad* const gamepad = Ekr::tGamepad::fSlot(0);
    ASSERT_NE(gamepad, nullptr);
    ASSERT_TRUE(player->fUserPtr()->fBindGamepad(gamepad));
    Platform::XInput::tGamepad released;
    Platform::XInput::tGamepad pressed;
    pressed.mButtons = Ekr::GAMEPAD_BUTTON_A;
    const auto fPressFor = [&](bool skippable)
    {
        app.fCurrentLevel()->mPathCameraDone = 0;
        Platform::XInput::Test::fSetGamepad(0, released);
        player->fBeginCameraPath(Ekr::tStringPtr("dev_intro_0"), skippable);
        for (Ekr::u32 i = 0; i < 3; ++i)
        {
            app.fStep(1.0f / 60.0f);
        }
        EXPECT_TRUE(player->fCameraPathRunning()) << skippable;
        Platform::XInput::Test::fSetGamepad(0, pressed);
        for (Ekr::u32 i = 0; i < 5 && player->fCameraPathRunning(); ++i)
        {
            app.fStep(1.0f / 60.0f);
        }
        Platform::XInput::Test::fSetGamepad(0, released);
    };
    fPressFor(true);
    EXPECT_FALSE(player->fCameraPathRunning()) << "skipped";
    EXPECT_EQ(app.fCurrentLevel()->mPathCameraDone, 1);
    fPressFor(false);
    EXPECT_TRUE(player->fCameraPathRunning()) << "not skippable";
    EXPECT_EQ(app.fCurrentLevel()->mPathCameraDone, 0);
    player->fUserPtr()->fBindGamepad(nullptr);
    app.fShutdown();
    Platform::XInput::Test::fReset();
}

// While it lives, new devices draw on OpenGL through Mesa's software rasteriser, pinned to the
// drawing thread.
struct tSoftwareOpenGl
{
    tSoftwareOpenGl()
    {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        ::setenv("LP_NUM_THREADS", "0", 1);
        Platform::D3d11::fSetBackEnd(Platform::D3d11::eBackEnd::cOpenGL);
    }
    ~tSoftwareOpenGl() { Platform::D3d11::fSetBackEnd(Platform::D3d11::eBackEnd::cRecording); }
};

TEST_F(GameAppStartup, TheDevLevelDrawsLitOnOpenGl)
{
    const tSoftwareOpenGl openGl;
    // The frame goes through the game's post effects: the player's viewport names the game
    // camera's sequence, the scene is lit into the manager's HDR target and the sequence writes
    // the screen, the sun's shadow filtered on the way. Its effects are switched off here, which
    // leaves the one copy every sequence ends with, so the screen shows the lit scene itself.
    const Ekr::tScopedDevVar noFog{"Renderer_PostEffects_Allow_Fog", "false"};
    const Ekr::tScopedDevVar noDof{"Renderer_PostEffects_Allow_DOF", "false"};
    const Ekr::tScopedDevVar noHdr{"Renderer_PostEffects_Allow_HDR", "false"};
    const Ekr::tScopedDevVar noFxaa{"Renderer_PostEffects_Allow_FXAA", "false"};
    const Ekr::tScopedDevVar noAo{"Renderer_PostEffects_Allow_AO", "false"};
    // The smoke the level's script plays would shake the view it checks.
    const Ekr::tScopedDevVar noShake{"Gameplay_GameEffects_Enable", "false"};
    // A 1280 x 720 window, whatever the display's size.
    const Ekr::tScopedDevVar window{"Game_Display_EZDevMode", "true"};
    // The sun's shadow is checked: the player's settings keep it, as a first start on a software
    // rasteriser does only with four processors or more.
    mFolder.fWrite("local/gavrolt dellquist/gfxSettings.xml",
                   "<Settings><rendering shadowQuality=\"1\" antiAlias=\"0\" ssao=\"0\" "
                   "postEffects=\"0\"/></Settings>\n");
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    ASSERT_TRUE(fHoldTheLevelsView(app));
    ASSERT_TRUE(app.fScreen() && app.fScreen()->fRenderer().fOutput().fSwapChain() != nullptr);
    Ekr::Gfx::tScreen& screen = app.fScreen()->fRenderer();
    ASSERT_TRUE(screen.fDeferredShadingActive());
    ASSERT_TRUE(app.fPostEffects() && screen.fPostEffects().fManager() == app.fPostEffects().fGetRawPtr());
    EXPECT_EQ(app.fPostEffects()->fRowCount(), 1u);
    const Ekr::Gfx::tPostEffectSequence* const sequence =
        app.fPostEffects()->fFindSequence(Ekr::tStringPtr("postEffectGameCam0"));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->mPassLists[Ekr::Gfx::tPostEffectManager::cPreAlphaStage].fCount(), 0u);
    ASSERT_EQ(sequence->mPassLists[Ekr::Gfx::tPostEffectManager::cPostAlphaStage].fCount(), 1u);

    // The player's view starts at the level's camera point, 45 degrees down onto the crate at
    // (5, 0, 0) from (5, 8, -8): the crate's centre is in the frame, near its middle.
    {
        const Ekr::Gfx::tCamera& start = screen.fViewport(0)->fCamera();
        EXPECT_NEAR(start.fEye().x, 5.0f, 1e-3f);
        EXPECT_NEAR(start.fEye().y, 8.0f, 1e-3f);
        EXPECT_NEAR(start.fEye().z, -8.0f, 1e-3f);
        const Ekr::Math::tVec3f crate = start.fProject(Ekr::Math::tVec3f(5.0f, 0.5f, 0.0f));
        EXPECT_NEAR(crate.x, 0.5f, 0.01f);
        EXPECT_GT(crate.y, 0.25f);
        EXPECT_LT(crate.y, 0.75f);
    }
    // The test places its camera every frame for the pixels it checks.
    std::vector<Ekr::u8> bytes;
    Ekr::u32 pitch = 0;
    Ekr::u32 width = 0;
    Ekr::u32 height = 0;
    const auto fDrawFrom = [&](const Ekr::Math::tVec3f& eye, const Ekr::Math::tVec3f& lookAt)
    {
        Ekr::Gfx::tTripod tripod;
        tripod.mEye = eye;
        tripod.mLookAt = lookAt;
        tripod.mUp = Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f);
        const Ekr::Gfx::tCamera camera(Ekr::Gfx::tLens::fPerspective(0.1f, 500.0f, 1280.0f / 720.0f, 1.0f),
                                       tripod);
        for (Ekr::u32 i = 0; i < 3; ++i)
        {
            screen.fViewport(0)->fSetCamera(camera);
            app.fStep(1.0f / 60.0f);
        }
        EXPECT_EQ(screen.fViewport(0)->fName(), Ekr::tStringPtr("postEffectGameCam0"));
        Platform::D3d11::tTexture2D* buffer = nullptr;
        EXPECT_EQ(screen.fOutput().fSwapChain()->GetBuffer(0, &buffer), Platform::D3d11::cOk);
        bytes.clear();
        if (buffer != nullptr)
        {
            screen.fDevice()->fImmediateContext()->ReadBack(buffer, 0, &bytes, &pitch);
            width = buffer->GetDesc().mWidth;
            height = buffer->GetDesc().mHeight;
            buffer->Release();
        }
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(pitch) * height);
        return camera;
    };
    // The pixel where a point of the world shows (rows top first); black outside the frame.
    const auto fPixel = [&](const Ekr::Gfx::tCamera& camera, const Ekr::Math::tVec3f& world)
    {
        const Ekr::Math::tVec3f view = camera.fProject(world);
        const Ekr::u32 x = static_cast<Ekr::u32>(view.x * static_cast<Ekr::f32>(width));
        const Ekr::u32 y = static_cast<Ekr::u32>(view.y * static_cast<Ekr::f32>(height));
        if (x >= width || y >= height || bytes.size() < static_cast<std::size_t>(pitch) * height)
        {
            return Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
        }
        const Ekr::u8* p = &bytes[static_cast<std::size_t>(y) * pitch + x * 4u];
        return Ekr::Math::tVec3f(p[0], p[1], p[2]);
    };
    const Ekr::Math::tVec3f front(1.0f, 0.95f, 0.85f);
    const Ekr::Math::tVec3f ambient(0.3f, 0.3f, 0.35f);
    const auto fLit =
        [&](const Ekr::Math::tVec3f& pixel, const Ekr::Math::tVec3f& texel, Ekr::f32 dot, Ekr::f32 slack)
    {
        bool near = true;
        for (int c = 0; c < 3; ++c)
        {
            const Ekr::f32 expected = std::min(255.0f, texel[c] * (dot * front[c] + ambient[c]));
            near = near && std::abs(pixel[c] - expected) <= slack;
        }
        return near;
    };
    const auto fText = [](const Ekr::Math::tVec3f& pixel)
    { return std::to_string(pixel.x) + " " + std::to_string(pixel.y) + " " + std::to_string(pixel.z); };
    // The crate's checker of quarters (96, 48, 16) and (224, 128, 32) lit at N.L `dot` on a face
    // whose quarters' centres lie at (-a, -b), (a, -b), (a, b) and (-a, b) from its middle: they
    // are lit texels within 2 per channel, neighbouring quarters differ and diagonal ones match.
    // Each channel of the texels is multiplied by `tint` first.
    const auto fExpectLitChecker = [&](const auto& quarter, Ekr::f32 a, Ekr::f32 b, Ekr::f32 dot,
                                       const Ekr::Math::tVec3f& tint = Ekr::Math::tVec3f(1.0f, 1.0f, 1.0f))
    {
        const Ekr::Math::tVec3f dark(96.0f * tint.x, 48.0f * tint.y, 16.0f * tint.z);
        const Ekr::Math::tVec3f light(224.0f * tint.x, 128.0f * tint.y, 32.0f * tint.z);
        const auto fTexel = [&](const Ekr::Math::tVec3f& pixel) {
            return fLit(pixel, dark, dot, 2.0f) ? 0 : fLit(pixel, light, dot, 2.0f) ? 1 : -1;
        };
        const int first = fTexel(quarter(-a, -b));
        const int second = fTexel(quarter(a, -b));
        EXPECT_NE(first, -1) << fText(quarter(-a, -b));
        EXPECT_NE(second, -1) << fText(quarter(a, -b));
        EXPECT_NE(first, second);
        EXPECT_EQ(fTexel(quarter(a, b)), first) << fText(quarter(a, b));
        EXPECT_EQ(fTexel(quarter(-a, b)), second) << fText(quarter(-a, b));
    };

    // The crate, a unit cube on the ground at (5, 0, 0), seen from its -z side: its top (N.L 0.8)
    // and its front (facing -z, N.L 0) show. Its texture is a checker of quarters (96, 48, 16) and
    // (224, 128, 32); the centres of the faces' quarters are lit texels within 2 per channel,
    // neighbouring quarters differ and diagonal ones match.
    {
        const Ekr::Gfx::tCamera camera =
            fDrawFrom(Ekr::Math::tVec3f(5.0f, 6.0f, -6.0f), Ekr::Math::tVec3f(5.0f, 0.5f, 0.0f));
        const Ekr::Math::tVec3f dark(96.0f, 48.0f, 16.0f);
        const Ekr::Math::tVec3f light(224.0f, 128.0f, 32.0f);
        for (const Ekr::f32 dot : {0.8f, 0.0f})
        {
            const bool top = dot > 0.0f;
            const auto fQuarter = [&](Ekr::f32 a, Ekr::f32 b)
            {
                return fPixel(camera, top ? Ekr::Math::tVec3f(5.0f + a, 1.0f, b)
                                          : Ekr::Math::tVec3f(5.0f + a, 0.5f + b, -0.5f));
            };
            // 0 dark, 1 light, -1 neither.
            const auto fTexel = [&](const Ekr::Math::tVec3f& pixel) {
                return fLit(pixel, dark, dot, 2.0f) ? 0 : fLit(pixel, light, dot, 2.0f) ? 1 : -1;
            };
            const int first = fTexel(fQuarter(-0.25f, -0.25f));
            const int second = fTexel(fQuarter(0.25f, -0.25f));
            SCOPED_TRACE(top ? "top" : "front");
            EXPECT_NE(first, -1) << fText(fQuarter(-0.25f, -0.25f));
            EXPECT_NE(second, -1) << fText(fQuarter(0.25f, -0.25f));
            EXPECT_NE(first, second);
            EXPECT_EQ(fTexel(fQuarter(0.25f, 0.25f)), first) << fText(fQuarter(0.25f, 0.25f));
            EXPECT_EQ(fTexel(fQuarter(-0.25f, 0.25f)), second) << fText(fQuarter(-0.25f, 0.25f));
        }
        // The ground, facing up, in its sand colour (150, 130, 90): lit beside the crate, and at
        // ambient in the crate's shadow, which falls along +x from its far side at 5.5 to
        // 5.5 + 1 x 0.6 / 0.8 = 6.25 (the ground at (6, 0, 0) sees the sun through the crate at
        // height 0.67).
        const Ekr::Math::tVec3f sand(150.0f, 130.0f, 90.0f);
        const Ekr::Math::tVec3f sunny = fPixel(camera, Ekr::Math::tVec3f(7.0f, 0.0f, -1.0f));
        EXPECT_TRUE(fLit(sunny, sand, 0.8f, 2.0f)) << fText(sunny);
        const Ekr::Math::tVec3f shaded = fPixel(camera, Ekr::Math::tVec3f(6.0f, 0.0f, 0.0f));
        EXPECT_TRUE(fLit(shaded, sand, 0.0f, 2.0f)) << fText(shaded);
    }

    // The terrain, drawn from the geometry file the build wrote, in its grass colour
    // (64, 160, 48). At its centre, (0, -0.2, 50), it is at height 0 of its hills
    // 1.5 sin(x / 8) cos(z / 8); its normal there by central differences over cells of 2 is
    // (-3 sin(1/4) / 4, 1, 0) normalised = (-0.18244, 0.98322, 0), so N.L = 0.89604. A quarter
    // of the way in from its -x edge, at x = -8 (a vertex too), the slope is the other way:
    // h(-10) - h(-6) = 1.5 (sin(-6/8) - sin(-10/8)) and N.L follows likewise.
    {
        const Ekr::Gfx::tCamera camera =
            fDrawFrom(Ekr::Math::tVec3f(0.0f, 10.0f, 38.0f), Ekr::Math::tVec3f(0.0f, -0.2f, 50.0f));
        const Ekr::Math::tVec3f grass(64.0f, 160.0f, 48.0f);
        const auto fDot = [](Ekr::f32 x)
        {
            const Ekr::f32 dx = 1.5f * (std::sin((x + 2.0f) / 8.0f) - std::sin((x - 2.0f) / 8.0f)) / 4.0f;
            const Ekr::f32 length = std::sqrt(dx * dx + 1.0f);
            return (0.6f * dx + 0.8f) / length;
        };
        EXPECT_NEAR(fDot(0.0f), 0.89604f, 1e-4f);
        for (const Ekr::f32 x : {0.0f, -8.0f})
        {
            const Ekr::f32 y = -0.2f + 1.5f * std::sin(x / 8.0f);
            const Ekr::Math::tVec3f pixel = fPixel(camera, Ekr::Math::tVec3f(x, y, 50.0f));
            EXPECT_TRUE(fLit(pixel, grass, fDot(x), 3.0f)) << x << ": " << fText(pixel);
        }
        // Its ground cover: a crate at the centre of each of its 8 x 8 cells of 4, standing on
        // the hills. The one at (2, 2) from the centre stands 1.5 sin(1/4) cos(1/4) = 0.35957
        // above the terrain's -0.2, so its top (N.L 0.8) is at 1.15957, and shows the crate's
        // checker lit as the crate by the tower does, tinted by the cover's colour map (the
        // grass texture) at half strength: 0.5 + 0.5 x (64, 160, 48) / 255.
        const auto fCoverQuarter = [&](Ekr::f32 a, Ekr::f32 b)
        { return fPixel(camera, Ekr::Math::tVec3f(2.0f + a, 1.15957f, 52.0f + b)); };
        const Ekr::Math::tVec3f tint(0.5f + 0.5f * 64.0f / 255.0f, 0.5f + 0.5f * 160.0f / 255.0f,
                                     0.5f + 0.5f * 48.0f / 255.0f);
        fExpectLitChecker(fCoverQuarter, 0.25f, 0.25f, 0.8f, tint);
    }

    // The decal behind the tower, 4 x 2 at (-5, 0.01, 3), facing up (N.L 0.8), seen from its far
    // side, shows the crate's checker lit: the centres of its quarters are lit texels within 2
    // per channel, neighbouring quarters differ and diagonal ones match (its geometry must reach
    // the device).
    {
        const Ekr::Gfx::tCamera camera =
            fDrawFrom(Ekr::Math::tVec3f(-5.0f, 6.0f, 9.0f), Ekr::Math::tVec3f(-5.0f, 0.0f, 3.0f));
        const auto fQuarter = [&](Ekr::f32 a, Ekr::f32 b)
        { return fPixel(camera, Ekr::Math::tVec3f(-5.0f + a, 0.01f, 3.0f + b)); };
        fExpectLitChecker(fQuarter, 1.0f, 0.5f, 0.8f);
    }
    app.fShutdown();
}

// An application on OpenGL lets go of every object of its device, the device with its contexts
// among them, whether shut down first or only destroyed: an application made after it in the
// process draws on a device of its own, and the gone one's memory is handed back.
TEST_F(GameAppStartup, AGoneOpenGlApplicationLeavesNoDeviceObject)
{
    const tSoftwareOpenGl openGl;
    const Ekr::tScopedDevVar window{"Game_Display_EZDevMode", "true"};
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    for (const bool shutDown : {true, false})
    {
        const std::int32_t before = Platform::D3d11::fLiveObjectCount();
        {
            tTestGameApp app(fRoot());
            ASSERT_TRUE(app.fInitOnly("gavrolt")) << shutDown;
            ASSERT_TRUE(fRunUntilPlaying(app, 5)) << shutDown;
            ASSERT_TRUE(app.fScreen() && app.fScreen()->fRenderer().fDevice() && app.fPostEffects());
            const Platform::D3d11::tDevice* const device = app.fScreen()->fRenderer().fDevice()->fD3DDevice();
            ASSERT_TRUE(device != nullptr && device->fBackEnd() == Platform::D3d11::eBackEnd::cOpenGL);
            if (shutDown)
            {
                app.fShutdown();
            }
        }
        EXPECT_EQ(Platform::D3d11::fLiveObjectCount(), before) << shutDown;
    }
}

// The dev level as a player gets it: every post effect its environment switches on (fog, depth
// of field, tone mapping with bloom, FXAA, ambient occlusion), from the player's start view at
// the level's camera point (5, 8, -8), 45 degrees down onto the crate. Expected values from
// the lighting of the level's sun and ambient, worked out by hand, as the frame without post
// effects shows them: the ground in its sand colour (150, 130, 90), in the sun x (0.8 (1, 0.95,
// 0.85) + (0.3, 0.3, 0.35)) = (165, 137.8, 92.7), in the crate's shadow (half a unit past its
// +x face; the sun along (0.6, -0.8, 0) casts it 0.75 past) x (0.3, 0.3, 0.35) = (45, 39, 31.5). The tone map
// works in linear light: each value decoded (sRGB), scaled by the key 0.18 over the frame's average luminance
// kept within the level's 0.17 and 0.18 (the sunlit view averages above the key, so the scale is 1), mapped
// by l (1 + l / 1) / (1 + l) = l (burn-out 1) and encoded again: each value within 8 levels of the frame
// without post effects. (The values written undecoded, the fault this guards, showed 0.31 to 0.4 of them; the
// burn-out 3 and a view averaging 0.214 showed the sunny ground as (136, 117, 82).) The crate, 11.3 units
// from the eye, is in the level's focus (12, width 20): the step across its front face's left edge (the face
// at ambient only, its dark or light texels x 0.3 in red, over the sunny ground behind) stays sharp, at least
// 40 of the 98 or more levels of red it spans.
TEST_F(GameAppStartup, TheDevLevelLooksAsItsLightingAndFocusSayWithEveryPostEffect)
{
    const tSoftwareOpenGl openGl;
    // The smoke the level's script plays would shake the view it checks.
    const Ekr::tScopedDevVar noShake{"Gameplay_GameEffects_Enable", "false"};
    // Ambient occlusion, on by default in the settings, is not what this frame checks, and on
    // the software renderer it costs minutes.
    const Ekr::tScopedDevVar noAo{"Renderer_PostEffects_Allow_AO", "false"};
    // A 1280 x 720 window, whatever the display's size.
    const Ekr::tScopedDevVar window{"Game_Display_EZDevMode", "true"};
    // The first start's settings of a machine with a graphics processor: every post effect (on
    // the software rasteriser a first start leaves the bloom and the depth of field out).
    struct tHardwareSettings
    {
        tHardwareSettings() { Platform::D3d11::fMachine().mSoftwareRasteriser = 0; }
        ~tHardwareSettings() { Platform::D3d11::fMachine().mSoftwareRasteriser = -1; }
    } const hardware;
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    ASSERT_TRUE(fHoldTheLevelsView(app));
    Ekr::Gfx::tScreen& screen = app.fScreen()->fRenderer();
    for (Ekr::u32 i = 0; i < 3; ++i)
    {
        app.fStep(1.0f / 60.0f);
    }
    EXPECT_EQ(screen.fViewport(0)->fName(), Ekr::tStringPtr("postEffectGameCam0"));
    const Ekr::Gfx::tPostEffectSequence* const sequence =
        app.fPostEffects()->fFindSequence(Ekr::tStringPtr("postEffectGameCam0"));
    ASSERT_NE(sequence, nullptr);
    const auto fHas = [&](Ekr::u32 stage, const char* name)
    {
        for (const Ekr::Gfx::tPostEffectPass& pass : sequence->mPassLists[stage].mPasses)
        {
            if (pass.mName != nullptr && std::string_view(pass.mName) == name)
            {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(fHas(Ekr::Gfx::tPostEffectManager::cPreAlphaStage, "DOF"));
    EXPECT_TRUE(fHas(Ekr::Gfx::tPostEffectManager::cPostAlphaStage, "High Pass")) << "the bloom";
    EXPECT_TRUE(fHas(Ekr::Gfx::tPostEffectManager::cPostAlphaStage, "Tone Map"));
    const Ekr::Gfx::tCamera camera = screen.fViewport(0)->fCamera();
    EXPECT_NEAR(camera.fEye().y, 8.0f, 1e-3f);
    Platform::D3d11::tTexture2D* buffer = nullptr;
    ASSERT_EQ(screen.fOutput().fSwapChain()->GetBuffer(0, &buffer), Platform::D3d11::cOk);
    std::vector<Ekr::u8> bytes;
    Ekr::u32 pitch = 0;
    screen.fDevice()->fImmediateContext()->ReadBack(buffer, 0, &bytes, &pitch);
    const Ekr::u32 width = buffer->GetDesc().mWidth;
    const Ekr::u32 height = buffer->GetDesc().mHeight;
    buffer->Release();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(pitch) * height);
    const auto fAt = [&](Ekr::u32 x, Ekr::u32 y, Ekr::u32 channel)
    { return static_cast<Ekr::f32>(bytes[static_cast<std::size_t>(y) * pitch + x * 4u + channel]); };
    const auto fWhere = [&](const Ekr::Math::tVec3f& world)
    {
        const Ekr::Math::tVec3f view = camera.fProject(world);
        return std::pair<Ekr::u32, Ekr::u32>(static_cast<Ekr::u32>(view.x * static_cast<Ekr::f32>(width)),
                                             static_cast<Ekr::u32>(view.y * static_cast<Ekr::f32>(height)));
    };
    const auto [gx, gy] = fWhere(Ekr::Math::tVec3f(7.0f, 0.0f, -1.0f));
    ASSERT_LT(gx, width);
    ASSERT_LT(gy, height);
    const auto [sx, sy] = fWhere(Ekr::Math::tVec3f(6.0f, 0.0f, 0.0f));
    ASSERT_LT(sx, width);
    ASSERT_LT(sy, height);
    const struct
    {
        Ekr::u32 mX, mY;
        Ekr::f32 mExpected[3];
    } cGround[] = {{gx, gy, {165.0f, 137.8f, 92.7f}}, {sx, sy, {45.0f, 39.0f, 31.5f}}};
    for (const auto& ground : cGround)
    {
        for (Ekr::u32 c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(fAt(ground.mX, ground.mY, c), ground.mExpected[c], 8.0f)
                << "channel " << c << " at (" << ground.mX << ", " << ground.mY << ")";
        }
    }
    const auto [ex, ey] = fWhere(Ekr::Math::tVec3f(4.5f, 0.5f, -0.5f));
    ASSERT_GE(ex, 8u);
    ASSERT_LT(ex + 8u, width);
    Ekr::f32 step = 0.0f;
    for (Ekr::u32 x = ex - 8u; x < ex + 8u; ++x)
    {
        step = std::max(step, std::abs(fAt(x + 1u, ey, 0) - fAt(x, ey, 0)));
    }
    EXPECT_GE(step, 40.0f);
    app.fShutdown();
}
// The fixture "Barrages.tab" on the sample tree in the game root: its artillery barrage "SHELLS"
// fires three shells with the dev rifle from the launcher "Guns" and grants the perk "RAGE",
// which the fixture "Perks.tab" holds.
void GameAppStartup::fWriteTheBarrageTree()
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    std::vector<Ekr::u8> image;
    std::string error;
    // Barrages.tab
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(
        "[table Barrages]\n"
        "row | Name:s | BarrageEffect:s\n"
        "SHELLS | Shells | ShellsFx\n"
        "[table BarrageEffects]\n"
        "row | BarrageEffectType:s | Targeted:b | Duration:n | PerkEffectsForeignKeys:s | NumExplosions:n"
        " | NumExplosionsPerStep:n | DelayMin:n | DelayMax:n | WeaponID:s | SpawnPointName:s\n"
        "ShellsFx | ARTILLERY | false | 0 | RAGE | 3 | 1 | 0.2 | 0.4 | DEV_RIFLE | Guns\n",
        image, error))
        << error;
    mFolder.fWrite("root/datatables/barrages.tabb",
                   std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    // perks.tab: the barrage's perk "RAGE", of no effects.
    image.clear();
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource("[table Perks]\n"
                                                "row | PerkEffects:s[]\n"
                                                "RAGE | \n",
                                                image, error))
        << error;
    mFolder.fWrite("root/datatables/perks.tabb",
                   std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

// A game on that tree: on the dev level the local player gets the table's barrage, which rolls
// and begins at once from the units' generator put at the seed (its perk on), and runs until it
// ends (its perk off); the shells it fired in their order.
void GameAppStartup::fFireTheTableBarrage(Ekr::u32 seed, std::vector<tShell>& shells, bool& ended,
                                          tListedBy listedBy)
{
    const bool fixture = listedBy == tListedBy::cFixtureKey;
    ended = false;
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    ASSERT_NE(Ekr::tUser::fLocalUsers().fCount(), 0u);
    app.fJoinLocalPlayer(Ekr::tUser::fLocalUsers()[0]);
    // Seeded as the level spawns, as a recording is: what the level schedules at its start (the
    // build site's player scan, whose jitter draws from this generator) then falls alike in every
    // run. The front end's units draw from it until then, for as many frames as the level's
    // loads take. The generator is put at the seed before each frame until the level is there:
    // a frame steps its load state before any unit acts.
    for (Ekr::u32 i = 0;
         i < 1200 && (app.fCurrentLevelLoadInfo().mMapType != 5 || app.fLevelEntity() == nullptr); ++i)
    {
        tUnitLogic::fRandom().fSetState(seed);
        app.fStep(1.0f / 60.0f);
    }
    ASSERT_TRUE(fRunUntilPlaying(app, 5));
    tPlayer* const player = app.fPlayer(0);
    tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
    Ekr::tEntity* const root = app.fLevelEntity();
    ASSERT_TRUE(player != nullptr && level != nullptr && root != nullptr);
    // The launcher high over the origin, the zone 40 along +x.
    Ekr::tRefCounterPtr<Ekr::tEntity> guns(new Ekr::tEntity());
    guns->fSetName(Ekr::tStringPtr(fixture ? "Guns" : "proving_gun"));
    guns->fMoveTo(Ekr::Math::tVec3f(0.0f, 30.0f, 0.0f));
    guns->fAttachAndSpawn(root);
    Ekr::tRefCounterPtr<Ekr::tEntity> zone(new Ekr::tEntity());
    zone->fSetEnumValue(tLevelLogic::cEnumTeam, player->fTeam());
    zone->fMoveTo(Ekr::Math::tVec3f(40.0f, 0.0f, 0.0f));
    zone->fAttachAndSpawn(root);
    ASSERT_TRUE(level->fAddArtillerySpawnPoint(guns.fGetRawPtr()));
    ASSERT_TRUE(level->fAddArtilleryBarragePoint(zone.fGetRawPtr()));

    tHeroConfigInfo* config = nullptr;
    if (!fixture)
    {
        // The hero's first perk table lists its barrage; the front end's "setPerk" picks its row.
        tHeroRecord& hero = player->fGetUserProfile()->fAddHeroRecord(Ekr::tStringPtr("DEV_HERO"));
        hero.fConfig().fSetRow(0, Ekr::tStringPtr("DEV_HERO"));
        config = &hero.fConfig();
        config->fSetPerk(0, 0);
        player->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("DEV_HERO"));
        player->fSetupPerks();
    }
    tBarrageController& barrages = *player->fBarrageControllerPtr();
    if (fixture)
    {
        barrages.fAddBarrageKey(Ekr::tStringPtr("SHELLS"));
    }
    ASSERT_EQ(barrages.fBarrageCount(), 1u) << "made from the table";
    const tBarrage* const made = barrages.fBarrage(0).fNative();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mPerkEffects, fixture ? std::vector<Ekr::tStringPtr>{Ekr::tStringPtr("RAGE")}
                                          : std::vector<Ekr::tStringPtr>{});
    if (!fixture)
    {
        EXPECT_EQ(barrages.fBarrageKeys(), std::vector<Ekr::tStringPtr>{Ekr::tStringPtr("DEV_SHELLS")});
        EXPECT_EQ(made->mName, Ekr::tStringPtr("Barrage_DevShells"));
    }
    // Weak links: a shell that is gone reads null, and its entity may come back as the next one.
    std::vector<std::unique_ptr<Ekr::tEntityWeakPtr>> seen;
    const auto fScan = [&]
    {
        for (Ekr::u32 i = 0; i < root->fChildCount(); ++i)
        {
            Ekr::tEntity* child = root->fChild(i);
            tProjectileLogic* shell = Ekr::fLogicCast<tProjectileLogic>(child->fLogic());
            // The level's turret shoots too, from the ground: the shells start high.
            if (shell != nullptr && child->fGetPosition().y > 15.0f &&
                std::none_of(seen.begin(), seen.end(),
                             [&](const auto& link) { return link->fGetEntity() == child; }))
            {
                seen.push_back(std::make_unique<Ekr::tEntityWeakPtr>(child));
                shells.push_back({child->fGetPosition(), shell->fVelocity()});
            }
        }
    };
    const Ekr::tStringPtr rage("RAGE");
    EXPECT_FALSE(player->fPerkManager().fHasPerk(rage));
    tUnitLogic::fRandom().fSetState(seed);
    barrages.fGiveInstantBarrage(Ekr::tStringPtr(), false);
    EXPECT_EQ(barrages.fState(), tBarrageController::cActive);
    EXPECT_EQ(player->fPerkManager().fHasPerk(rage), fixture) << "the barrage's perk is on while it runs";
    fScan();
    EXPECT_EQ(shells.size(), 1u) << "the launch fires the first step";
    for (Ekr::u32 frame = 0; frame < 600 && barrages.fState() != tBarrageController::cIdle; ++frame)
    {
        app.fStep(1.0f / 60.0f);
        fScan();
    }
    ended = barrages.fState() == tBarrageController::cIdle && barrages.fCurrent().fNative() == nullptr;
    EXPECT_FALSE(player->fPerkManager().fHasPerk(rage)) << "and off once it ended";
    if (config != nullptr)
    {
        // The set-up of a configuration without a chosen perk lists no barrage.
        config->fSetPerk(0, tHeroConfigInfo::cEmptySlot);
        player->fSetupPerks();
        EXPECT_EQ(player->fBarrageControllerPtr()->fBarrageCount(), 0u);
    }
    app.fShutdown();
}
// A gamepad player on the dev level, playing the sample hero (its loadout's first turret costs
// 100): its cursor, at the start camera's look-at point, hovers the level's build site near it;
// SELECT opens the purchase menu, whose script shows that turret's ghost on the site. With 60
// SELECT buys nothing; with 160 it buys the turret, which stands on the site, and 60 is left.
TEST_F(GameAppStartup, AGamepadPlayerBuysTheLoadoutTurretOnASiteOfTheDevLevel)
{
    Platform::XInput::Test::fReset();
    Platform::XInput::Test::fSetConnected(0, true);
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    tPlayer* const player = app.fPlayer(0);
    Ekr::tEntity* const root = app.fLevelEntity();
    ASSERT_TRUE(player != nullptr && player->fUserPtr() != nullptr && root != nullptr);
    // The level's build site, at the cursor's reach of the camera's look-at point.
    Ekr::tEntity* const site = root->fFirstChildWithName(Ekr::tStringPtr("dev_site"), false);
    ASSERT_NE(site, nullptr);
    ASSERT_NE(tBuildSiteLogic::fFromEntity(site), nullptr) << "the level's script made it a build site";
    tHeroRecord& hero = player->fGetUserProfile()->fAddHeroRecord(Ekr::tStringPtr("DEV_HERO"));
    hero.fConfig().fSetRow(0, Ekr::tStringPtr("DEV_HERO"));
    player->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("DEV_HERO"));
    player->fGameController().fSetGamepadBinding(tGameController::cProfileCamera,
                                                 tRtsCursorLogic::cActionSelect, Ekr::GAMEPAD_BUTTON_A);
    player->fGameController().fSetMode(tGameController::cModeGamepad);
    Ekr::tGamepad::fScanDevices();
    Ekr::tGamepad* const gamepad = Ekr::tGamepad::fSlot(0);
    ASSERT_NE(gamepad, nullptr);
    ASSERT_TRUE(player->fUserPtr()->fBindGamepad(gamepad));
    tRtsCursorLogic* const cursor = Ekr::fLogicCast<tRtsCursorLogic>(player->fCursorLogic());
    ASSERT_NE(cursor, nullptr) << "the RTS camera's cursor";

    Platform::XInput::tGamepad released;
    Platform::XInput::tGamepad pressed;
    pressed.mButtons = Ekr::GAMEPAD_BUTTON_A;
    // A press of SELECT: two frames down (the pad is read as the frame begins), two up.
    const auto fSelect = [&]
    {
        for (const Platform::XInput::tGamepad& state : {pressed, pressed, released, released})
        {
            Platform::XInput::Test::fSetGamepad(0, state);
            app.fStep(1.0f / 60.0f);
        }
    };
    const auto fTurretOnSite = [&]() -> tTurretLogic*
    {
        Ekr::tEntity* const unit = tBuildSiteLogic::fFromEntity(site)->fUnit();
        return unit != nullptr ? tTurretLogic::fFromEntity(unit) : nullptr;
    };
    Platform::XInput::Test::fSetGamepad(0, released);
    player->fSetMoney(60);
    // The hover settles over a few frames (the search runs beside rendering).
    for (Ekr::u32 i = 0; i < 10; ++i)
    {
        app.fStep(1.0f / 60.0f);
    }
    ASSERT_EQ(cursor->fHovered(), site);
    fSelect();
    ASSERT_NE(cursor->fPurchaseMenu(), nullptr);
    ASSERT_NE(cursor->fGhost(), nullptr) << "the menu's script made the ghost";
    EXPECT_NEAR((cursor->fGhost()->fGetPosition() - site->fGetPosition()).fLength(), 0.0f, 1e-4f);
    fSelect();
    EXPECT_EQ(fTurretOnSite(), nullptr) << "too little money";
    EXPECT_EQ(player->fMoney(), 60);

    player->fSetMoney(160);
    app.fStep(1.0f / 60.0f);
    fSelect();
    const tTurretLogic* const turret = fTurretOnSite();
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->fUnitId(), Ekr::tStringPtr("DEV_SITE_TURRET"));
    EXPECT_EQ(player->fMoney(), 60);
    EXPECT_NEAR((turret->fOwnerEntity()->fGetPosition() - site->fGetPosition()).fLength(), 0.0f, 1e-4f);
    EXPECT_EQ(cursor->fGhost(), nullptr);
    // The player views the level, so the placed turret's spawn made its status meter over it.
    ASSERT_NE(turret->fStatusIndicator(), nullptr);
    ASSERT_TRUE(turret->fStatusIndicator()->mMeter);
    app.fStep(1.0f / 60.0f);
    EXPECT_EQ(turret->fStatusIndicator()->mMeter->fParent(), turret->fOwnerEntity());
    player->fUserPtr()->fBindGamepad(nullptr);
    app.fShutdown();
    Platform::XInput::Test::fReset();
}

// A bot playing a player of the players' team on the dev level: the sample hero's loadout (the
// site turret, 100) with the turret's rifle reaching 8, so that the soldiers the first wave
// brings out of the generator come within its range of the build site by the road's first leg,
// 3 metres off it. The bot buys that turret for the site with the money it has, none (a
// purchase it never lets fail, which leaves the money at 0), and places it on the site's
// platform through its strategy cursor; the site's turret it stays. The first player's hero,
// spawned at the level's hero spawn point, gets a hero bot.
void GameAppStartup::fRunABotOnTheDevLevel(std::vector<tBotBuild>& builds)
{
    tTestGameApp app(fRoot());
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    ASSERT_TRUE(fRunUntilPlaying(app, 5));
    Ekr::tEntity* const root = app.fLevelEntity();
    ASSERT_NE(root, nullptr);
    Ekr::tEntity* const site = root->fFirstChildWithName(Ekr::tStringPtr("dev_site_south"), false);
    ASSERT_NE(site, nullptr);
    const tBuildSiteLogic* const siteLogic = tBuildSiteLogic::fFromEntity(site);
    ASSERT_NE(siteLogic, nullptr);
    const tPlayerPtr player(new tPlayer());
    player->fSetTeam(0);
    tHeroRecord& hero = player->fGetUserProfile()->fAddHeroRecord(Ekr::tStringPtr("DEV_HERO"));
    hero.fConfig().fSetRow(0, Ekr::tStringPtr("DEV_HERO"));
    player->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("DEV_HERO"));
    app.fAddPlayer(player);
    player->fSetWantsBot(true);
    player->fOnLevelSpawned();
    ASSERT_NE(player->fPlayerBot(), nullptr) << "a player without a user gets the bot it wants";
    ASSERT_EQ(player->fPlayerBot()->fSites().size(), 4u) << "the level's four sites of team 0";
    // The hero of the first player comes at the level's hero spawn point, and the bot hands it
    // to a hero bot.
    player->fSetPlayerId(0);
    Ekr::tEntity* const heroUnit = player->fSpawnHeroUnit();
    ASSERT_NE(heroUnit, nullptr);
    const Ekr::tEntity* const spawn = root->fFirstChildWithName(Ekr::tStringPtr("dev_hero_spawn"), false);
    ASSERT_NE(spawn, nullptr);
    EXPECT_NEAR((heroUnit->fGetPosition() - spawn->fGetPosition()).fLength(), 0.0f, 1e-4f);
    const tHeroBot* const heroBot = player->fPlayerBot()->fHeroBot() != nullptr
                                        ? tHeroBot::fFromEntity(player->fPlayerBot()->fHeroBot())
                                        : nullptr;
    ASSERT_NE(heroBot, nullptr);
    EXPECT_EQ(heroBot->fHero(), heroUnit);
    player->fOnEnterGameplay();
    // The strategy camera with the cursor the bot places through: a player without a user
    // gets one without a view once it wants a bot.
    player->fPushRTSCamera(nullptr);
    ASSERT_NE(tPlayerBot::fRtsCursor(*player), nullptr);
    player->fSetMoney(0);
    const Ekr::tEntity* standing = nullptr;
    // The first wave readies for 15 s and comes out of the generator, within the rifle's reach of
    // the site, a second later: 21 s of frames.
    for (Ekr::u32 frame = 0; frame < 1260 && app.fLevelEntity() == root; ++frame)
    {
        app.fStep(1.0f / 60.0f);
        // A turret stands once its scene has joined the level (the spawn comes after the bot's
        // placement).
        const Ekr::tEntity* const turret = siteLogic->fTurret();
        if (turret != nullptr && turret != standing && turret->fSceneGraph() != nullptr)
        {
            const tTurretLogic* const logic = tTurretLogic::fFromEntity(turret);
            builds.push_back({frame, logic != nullptr ? logic->fUnitId().fCStr() : ""});
            EXPECT_NEAR((turret->fGetPosition() - site->fGetPosition()).fLength(), 0.0f, 1e-4f);
            EXPECT_EQ(player->fMoney(), 0);
            // The turret takes the site's team, the player's.
            EXPECT_EQ(logic != nullptr ? logic->fTeam() : -1, 0);
            standing = turret;
        }
    }
    app.fShutdown();
}

TEST_F(GameAppStartup, APlayerBotBuildsOnTheDevLevelsSiteAgainstTheWaveAlikeInTwoRuns)
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    std::vector<tBotBuild> runs[2];
    for (std::vector<tBotBuild>& builds : runs)
    {
        ASSERT_NO_FATAL_FAILURE(fRunABotOnTheDevLevel(builds));
    }
    ASSERT_FALSE(runs[0].empty()) << "the bot built nothing";
    EXPECT_EQ(runs[0].front().mUnitId, "DEV_SITE_TURRET");
    EXPECT_EQ(runs[0], runs[1]);
}

// The player in play on the dev level, playing the sample hero: its hero spawns at the level's
// hero spawn point 0, its cursor buys the loadout turret on a build site (money spent, one more
// turret built), it uses that turret, a second turret is built on a site to its right, and the
// d-pad's right button switches the player over to it.
TEST_F(GameAppStartup, ThePlayersHeroSpawnsAndItBuildsUsesAndSwitchesTurretsOnTheDevLevel)
{
    Platform::XInput::Test::fReset();
    Platform::XInput::Test::fSetConnected(0, true);
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    tPlayer* const player = app.fPlayer(0);
    Ekr::tEntity* const root = app.fLevelEntity();
    tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
    ASSERT_TRUE(player != nullptr && player->fUserPtr() != nullptr && root != nullptr && level != nullptr);
    tHeroRecord& record = player->fGetUserProfile()->fAddHeroRecord(Ekr::tStringPtr("DEV_HERO"));
    record.fConfig().fSetRow(0, Ekr::tStringPtr("DEV_HERO"));
    player->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("DEV_HERO"));

    // Spawn point 0, at (2, 0, -3).
    Ekr::tRefCounterPtr<Ekr::tEntity> point(new Ekr::tEntity());
    point->fSetEnumValue(tLevelLogic::cEnumPlayerId, 0);
    point->fMoveTo(Ekr::Math::tVec3f(2.0f, 0.0f, -3.0f));
    point->fAttachAndSpawn(root);
    ASSERT_TRUE(level->fRegisterHeroSpawner(point.fGetRawPtr()));
    player->fSetPlayerId(0);
    Ekr::tEntity* const hero = player->fSpawnHeroUnit();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(player->fHeroUnit(), hero);
    EXPECT_NEAR((hero->fGetPosition() - Ekr::Math::tVec3f(2.0f, 0.0f, -3.0f)).fLength(), 0.0f, 1e-4f);
    ASSERT_NE(tUnitLogic::fFromEntity(hero), nullptr);
    EXPECT_EQ(tUnitLogic::fFromEntity(hero)->fTeam(), player->fTeam());
    EXPECT_TRUE(hero->fHasAllGameTags(2u)) << "entity flag 2";
    // The loadout: one item per equipment slot (tables 3 to 5), each slot empty here.
    EquipmentManager* const equipment = tUnitLogic::fFromEntity(hero)->fEquipmentIfAny();
    ASSERT_NE(equipment, nullptr);
    ASSERT_EQ(equipment->fItemCount(), 3u);
    for (Ekr::u32 slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(equipment->fItem(slot)->mTable, static_cast<Ekr::s32>(slot + 3));
        EXPECT_EQ(equipment->fItem(slot)->mRow, tHeroConfigInfo::cEmptySlot);
    }
    EXPECT_EQ(equipment->fItem(2)->mAnchorName, Ekr::tStringPtr("prop_grenade"));

    // Two sites two apart along x, each with the box the hover search finds; facing +z, the
    // second (at x 3) is on the first's right.
    const auto fSite = [&](Ekr::f32 x)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fAcquireLogic(new tBuildSiteLogic());
        entity->fAddGameTags(tUnitLogic::cTagSelectable);
        entity->fMoveTo(Ekr::Math::tVec3f(x, 0.0f, -6.0f));
        entity->fAttachAndSpawn(root);
        Ekr::tSpatialEntity* const pad = new Ekr::tSpatialEntity(
            Ekr::Math::tAabbf(Ekr::Math::tVec3f(-0.5f, 0.0f, -0.5f), Ekr::Math::tVec3f(0.5f, 0.2f, 0.5f)), 0);
        pad->fAttachAndSpawn(entity.fGetRawPtr());
        pad->fSetWorldSpaceBox(Ekr::Math::tAabbf(Ekr::Math::tVec3f(x - 0.5f, 0.0f, -6.5f),
                                                 Ekr::Math::tVec3f(x + 0.5f, 0.2f, -5.5f)));
        pad->fAddToSpatialSets();
        return entity;
    };
    const Ekr::tRefCounterPtr<Ekr::tEntity> first = fSite(5.0f);
    const Ekr::tRefCounterPtr<Ekr::tEntity> second = fSite(3.0f);
    tGameController& controller = player->fGameController();
    controller.fSetGamepadBinding(tGameController::cProfileCamera, tRtsCursorLogic::cActionSelect,
                                  Ekr::GAMEPAD_BUTTON_A);
    controller.fSetMode(tGameController::cModeGamepad);
    Ekr::tGamepad::fScanDevices();
    Ekr::tGamepad* const gamepad = Ekr::tGamepad::fSlot(0);
    ASSERT_NE(gamepad, nullptr);
    ASSERT_TRUE(player->fUserPtr()->fBindGamepad(gamepad));
    tRtsCursorLogic* const cursor = Ekr::fLogicCast<tRtsCursorLogic>(player->fCursorLogic());
    ASSERT_NE(cursor, nullptr);

    Platform::XInput::tGamepad released;
    const auto fPress = [&](Ekr::u32 buttons)
    {
        Platform::XInput::tGamepad pressed;
        pressed.mButtons = static_cast<Ekr::u16>(buttons);
        for (const Platform::XInput::tGamepad& state : {pressed, pressed, released, released})
        {
            Platform::XInput::Test::fSetGamepad(0, state);
            app.fStep(1.0f / 60.0f);
        }
    };
    const auto fStep = [&](Ekr::u32 frames)
    {
        for (Ekr::u32 i = 0; i < frames; ++i)
        {
            app.fStep(1.0f / 60.0f);
        }
    };
    Platform::XInput::Test::fSetGamepad(0, released);
    player->fSetMoney(160);
    const Ekr::f32 built = player->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_TURRETS_BUILT"));
    fStep(10);
    ASSERT_EQ(cursor->fHovered(), first.fGetRawPtr());
    fPress(Ekr::GAMEPAD_BUTTON_A);
    ASSERT_NE(cursor->fPurchaseMenu(), nullptr);
    fPress(Ekr::GAMEPAD_BUTTON_A);
    Ekr::tEntity* const bought = tBuildSiteLogic::fFromEntity(first.fGetRawPtr())->fUnit();
    ASSERT_NE(bought, nullptr);
    ASSERT_NE(tTurretLogic::fFromEntity(bought), nullptr);
    EXPECT_EQ(player->fMoney(), 60);
    EXPECT_EQ(player->fStats().fStat(Ekr::tStringPtr("SESSION_STATS_TURRETS_BUILT")), built + 1.0f);

    // The player uses the bought turret.
    player->fLockInUnitDirect(bought);
    fStep(60);
    ASSERT_NE(player->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(player->fCurrentUnitLogic()->fOwnerEntity(), bought);

    // A second turret to its right; the d-pad's right button switches to it.
    Ekr::tLogic* const beside = player->fBuildTurret(second.fGetRawPtr(), Ekr::tStringPtr("DEV_SITE_TURRET"));
    ASSERT_NE(beside, nullptr);
    fStep(60);
    ASSERT_NE(player->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(player->fCurrentUnitLogic(), beside) << "a built turret is locked into";
    player->fLockInUnitDirect(bought);
    fStep(60);
    ASSERT_NE(player->fCurrentUnitLogic(), nullptr);
    ASSERT_EQ(player->fCurrentUnitLogic()->fOwnerEntity(), bought);
    fPress(Ekr::GAMEPAD_BUTTON_DPAD_RIGHT);
    fStep(60);
    ASSERT_NE(player->fCurrentUnitLogic(), nullptr);
    EXPECT_EQ(player->fCurrentUnitLogic(), beside);
    // The hero goes while its scripts can still let go of its goals.
    hero->fDelete();
    app.fStep(1.0f / 60.0f);
    player->fUserPtr()->fBindGamepad(nullptr);
    app.fShutdown();
    Platform::XInput::Test::fReset();
}

// The application goes while the player's hero soldier still lives on the dev level, the player
// locked into it, shut down or destroyed without its shutdown: either way the soldier's entity
// and goals go while the script machine still stands (destroyed without its shutdown, the goals
// were released into the machine's remains and the program crashed), and the local users made
// on its screen go with it.
TEST_F(GameAppStartup, TheApplicationGoesWhileTheHeroLives)
{
    for (const bool shutDown : {true, false})
    {
        SCOPED_TRACE(shutDown ? "shut down" : "destroyed without its shutdown");
        Ekr::tEntityWeakPtr weak;
        std::filesystem::remove_all(fRoot());
        {
            tTestGameApp app(fRoot());
            ASSERT_TRUE(fRunToTheDevLevel(app, true));
            tPlayer* const player = app.fPlayer(0);
            Ekr::tEntity* const root = app.fLevelEntity();
            tLevelLogic* const level = app.fCurrentLevel().fGetRawPtr();
            ASSERT_TRUE(player != nullptr && player->fUserPtr() != nullptr && root != nullptr &&
                        level != nullptr);
            tHeroRecord& record = player->fGetUserProfile()->fAddHeroRecord(Ekr::tStringPtr("DEV_HERO"));
            record.fConfig().fSetRow(0, Ekr::tStringPtr("DEV_HERO"));
            player->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("DEV_HERO"));
            Ekr::tRefCounterPtr<Ekr::tEntity> point(new Ekr::tEntity());
            point->fSetEnumValue(tLevelLogic::cEnumPlayerId, 0);
            point->fAttachAndSpawn(root);
            ASSERT_TRUE(level->fRegisterHeroSpawner(point.fGetRawPtr()));
            player->fSetPlayerId(0);
            Ekr::tEntity* const hero = player->fSpawnHeroUnit();
            ASSERT_NE(hero, nullptr);
            for (int i = 0; i < 30; ++i)
            {
                app.fStep(1.0f / 60.0f);
            }
            player->fLockInUnitDirect(hero);
            for (int i = 0; i < 30; ++i)
            {
                app.fStep(1.0f / 60.0f);
            }
            ASSERT_NE(tUnitLogic::fFromEntity(hero), nullptr) << "the hero lives to the end";
            weak = Ekr::tEntityWeakPtr(hero);
            if (shutDown)
            {
                app.fShutdown();
            }
        }
        EXPECT_EQ(weak.fGetEntity(), nullptr) << "the hero outlived the application";
        // Nor do the local users keep its screen, whose viewports a later guest would take.
        EXPECT_EQ(Ekr::tUser::fUserScreen(), nullptr);
        EXPECT_EQ(Ekr::tUser::fLocalUsers().fCount(), 0u);
    }
}

// The dev level with the fixture "Barrages.tab": the local player gets the table's artillery
// barrage, which rolls and begins at once, switches its perk on, fires its three shells through
// the projectile code from the launcher "Guns" down towards the zone, switches its perk off and
// ends.
TEST_F(GameAppStartup, ATableArtilleryBarrageShellsTheZone)
{
    ASSERT_NO_FATAL_FAILURE(fWriteTheBarrageTree());
    std::vector<tShell> shells;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(fFireTheTableBarrage(1, shells, ended));
    EXPECT_TRUE(ended);
    ASSERT_EQ(shells.size(), 3u);
    for (const tShell& shell : shells)
    {
        EXPECT_GT(shell.mVelocity.x, 0.0f) << "towards the zone";
        EXPECT_LT(shell.mVelocity.y, 0.0f) << "down from the launcher";
    }
}

// The same barrage in two games from the same seed of the units' generator fires the same shells:
// each starts at the same point with the same velocity.
TEST_F(GameAppStartup, ATableArtilleryBarrageFromOneSeedFiresTheSameShells)
{
    ASSERT_NO_FATAL_FAILURE(fWriteTheBarrageTree());
    std::vector<tShell> runs[2];
    for (std::vector<tShell>& shells : runs)
    {
        bool ended = false;
        ASSERT_NO_FATAL_FAILURE(fFireTheTableBarrage(0x2545F491u, shells, ended));
        EXPECT_TRUE(ended);
    }
    ASSERT_EQ(runs[0].size(), 3u);
    ASSERT_EQ(runs[1].size(), runs[0].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i)
    {
        SCOPED_TRACE(i);
        const tShell& first = runs[0][i];
        const tShell& second = runs[1][i];
        EXPECT_TRUE(second.mStart.x == first.mStart.x && second.mStart.y == first.mStart.y &&
                    second.mStart.z == first.mStart.z);
        EXPECT_TRUE(second.mVelocity.x == first.mVelocity.x && second.mVelocity.y == first.mVelocity.y &&
                    second.mVelocity.z == first.mVelocity.z);
    }
}

// The sample tree as it ships: the sample hero's first perk table lists its barrage, DEV_SHELLS
// of datatables/barrages.tab (an artillery barrage of three PROVING_SHELL rounds, 0.5 s apart,
// from the point named "proving_gun"); once the player's configuration picks that row, the
// player's perk set-up makes it from the table, and given it fires its three shells down towards
// the zone of the player's team and ends.
TEST_F(GameAppStartup, TheSampleHerosFirstPerkIsItsTableBarrageWhichShellsTheZone)
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    std::vector<tShell> shells;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(fFireTheTableBarrage(1, shells, ended, tListedBy::cHerosPerk));
    EXPECT_TRUE(ended);
    ASSERT_EQ(shells.size(), 3u);
    for (const tShell& shell : shells)
    {
        EXPECT_GT(shell.mVelocity.x, 0.0f) << "towards the zone";
        EXPECT_LT(shell.mVelocity.y, 0.0f) << "down from the launcher";
    }
}

// Two games one after the other in one process, each with its local player, on the same sample
// tree: the second reaches the dev level's play as the first did; the first leaves nothing behind
// that holds it back.
TEST_F(GameAppStartup, TheDevLevelPlaysAgainInASecondGameInTheSameProcess)
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "the first game" : "the second game");
        tTestGameApp app(fRoot());
        ASSERT_TRUE(app.fInitOnly("gavrolt"));
        ASSERT_NE(Ekr::tUser::fLocalUsers().fCount(), 0u);
        app.fJoinLocalPlayer(Ekr::tUser::fLocalUsers()[0]);
        ASSERT_TRUE(fRunUntilPlaying(app, 5));
        EXPECT_EQ(app.fCurrentLevelLoadInfo().mRowName, Ekr::tStringPtr("dev_level"));
        EXPECT_NE(app.fPlayer(0), nullptr);
        app.fShutdown();
    }
}

// The first logic of the type in the scene's tree (depth first); null when there is none.
template <class tLogicType>
tLogicType* fFindLogicIn(Ekr::tEntity& scene)
{
    tLogicType* found = nullptr;
    for (std::vector<Ekr::tEntity*> open{&scene}; !open.empty() && found == nullptr;)
    {
        Ekr::tEntity* const entity = open.back();
        open.pop_back();
        found = Ekr::fLogicCast<tLogicType>(entity->fLogic());
        for (Ekr::u32 i = 0; i < entity->fChildCount(); ++i)
        {
            open.push_back(entity->fChild(i));
        }
    }
    return found;
}

// The sample truck (units/truck; its scene, type and hit points in the units table, its body in
// the "VEHICLE" table) on the dev level. Spawned on the goal box's road, of the enemy team, it
// drives that road round its bend at up to 8 m/s into the goal box's zone on its wheels, which
// find the level's ground. A second one a gamepad player takes drives off with the pushed stick; when he
// leaves it, its expiry countdown runs.
TEST_F(GameAppStartup, TheSampleTruckDrivesTheDevRoadAndAPlayerDrivesOneAndLeavesIt)
{
    Platform::XInput::Test::fReset();
    Platform::XInput::Test::fSetConnected(0, true);
    // The road's lanes are drawn from the units' generator, and the truck stops within 2 m of
    // its lane's end, which on an outer lane can be short of the goal box's 1.5 m zone: seeded,
    // the lane is the same whatever ran before in the process.
    tUnitLogic::fRandom().fSetState(1);
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app, true));
    Ekr::tEntity* const root = app.fLevelEntity();
    tPlayer* const player = app.fPlayer(0);
    ASSERT_TRUE(root != nullptr && player != nullptr && player->fUserPtr() != nullptr);
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> kept;
    const auto fSpawnTruck = [&](const Ekr::Math::tVec3f& at) -> Ekr::tRefCounterPtr<tWheeledVehicleLogic>
    {
        Ekr::tEntity* scene = root->fSpawnChildImmediate(Ekr::tFilePathPtr("units\\truck\\truck.ekrb"));
        if (scene == nullptr)
        {
            return {};
        }
        kept.emplace_back(scene);
        tWheeledVehicleLogic* const truck = fFindLogicIn<tWheeledVehicleLogic>(*scene);
        if (truck != nullptr)
        {
            Ekr::Math::tMat3f place = Ekr::Math::tMat3f::cIdentity;
            place.fSetTranslation(at);
            truck->fDrivePhysics().fTeleport(place);
            truck->fOwnerEntity()->fMoveToXForm(place);
        }
        return Ekr::tRefCounterPtr<tWheeledVehicleLogic>(truck);
    };

    const Ekr::tRefCounterPtr<tWheeledVehicleLogic> enemy = fSpawnTruck({15.0f, 1.0f, -8.0f});
    ASSERT_TRUE(enemy) << "the scene's script made its entity a wheeled vehicle";
    EXPECT_EQ(enemy->fUnitType(), UNIT_TYPE_VEHICLE);
    EXPECT_FLOAT_EQ(enemy->fHitPoints(), 300.0f);
    EXPECT_FLOAT_EQ(enemy->fTopSpeed(), 8.0f);
    EXPECT_EQ(enemy->fDrivePhysics().fDescription().mWheels.fCount(), 4u);
    enemy->fSetTeam(1);
    enemy->fUnitPath()->fStartNewPath(Ekr::tStringPtr("dev_goal_road"));
    // At least 18 m from (15, -8) to the goal box's zone (1.5 either side of (5, 6)): 4 to the
    // bend at (15, -4), its first two chords of 5.18 and its last but the zone's 1.5: at 8 m/s at
    // least 2.25 s, 135 frames; 30 s is the cap.
    Ekr::u32 frame = 0;
    for (; frame < 1800 && !enemy->fReachedGoal(); ++frame)
    {
        app.fStep(1.0f / 60.0f);
    }
    ASSERT_TRUE(enemy->fReachedGoal());
    EXPECT_GE(frame, 135u) << "no faster than its top speed";
    const Ekr::Math::tVec3f at = enemy->fOwnerEntity()->fGetPosition();
    EXPECT_LT(std::fabs(at.x - 5.0f), 1.5f);
    EXPECT_LT(std::fabs(at.z - 6.0f), 1.5f);

    const Ekr::Math::tVec3f start(6.0f, 1.0f, -15.0f);
    const Ekr::tRefCounterPtr<tWheeledVehicleLogic> truck = fSpawnTruck(start);
    ASSERT_TRUE(truck);
    Ekr::tGamepad::fScanDevices();
    Ekr::tGamepad* const gamepad = Ekr::tGamepad::fSlot(0);
    ASSERT_NE(gamepad, nullptr);
    ASSERT_TRUE(player->fUserPtr()->fBindGamepad(gamepad));
    ASSERT_TRUE(truck->fTryToUse(player));
    EXPECT_EQ(truck->fUsingPlayer(), player);
    Platform::XInput::tGamepad forward;
    forward.mThumbLY = 32767;
    Platform::XInput::Test::fSetGamepad(0, forward);
    for (Ekr::u32 i = 0; i < 120; ++i)
    {
        app.fStep(1.0f / 60.0f);
    }
    const Ekr::Math::tVec3f driven = truck->fDrivePhysics().mTransform.fTranslation();
    EXPECT_GT(driven.z - start.z, 2.0f) << "driven forward";
    Platform::XInput::Test::fSetGamepad(0, Platform::XInput::tGamepad());
    EXPECT_EQ(truck->fExpiryTimer(), nullptr);
    EXPECT_TRUE(truck->fEndUse(*player));
    ASSERT_NE(truck->fExpiryTimer(), nullptr);
    const Ekr::f32 left = truck->fExpiryTimer()->fTimeLeft();
    app.fStep(1.0f / 60.0f);
    EXPECT_LT(truck->fExpiryTimer()->fTimeLeft(), left) << "counting down";
    player->fUserPtr()->fBindGamepad(nullptr);
    app.fShutdown();
    Platform::XInput::Test::fReset();
}

// The logic of the type in the scene spawned from the path below the level, the flight body
// put at the point (identity turn: facing +z); null when the scene or the logic is missing.
template <class tLogicType>
tLogicType* fSpawnSampleFlyer(Ekr::tEntity& root, const char* path, const Ekr::Math::tVec3f& at,
                              std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>>& kept)
{
    Ekr::tEntity* const scene = root.fSpawnChildImmediate(Ekr::tFilePathPtr(path));
    if (scene == nullptr)
    {
        return nullptr;
    }
    kept.emplace_back(scene);
    tLogicType* const found = fFindLogicIn<tLogicType>(*scene);
    if (found != nullptr)
    {
        Ekr::Math::tMat3f place = Ekr::Math::tMat3f::cIdentity;
        place.fSetTranslation(at);
        found->fPhysics().fTeleport(place);
        found->fOwnerEntity()->fMoveToXForm(place);
    }
    return found;
}

// One sample jet's flight on the dev level: where it was every tenth frame, and the frames it
// took for its alternative path, its turn for the goal and its crash.
struct tSampleFlight
{
    std::vector<Ekr::Math::tVec3f> mTrack;
    Ekr::u32 mAlternativeFrame = 0;
    Ekr::u32 mGoalFrame = 0;
    Ekr::u32 mCrashFrame = 0;
    bool operator==(const tSampleFlight&) const = default;
};

// The sample jet (units/jet: its scene, type and hit points in the units table, its flight body
// in the "AIRBORNE" table) of the enemy team, put 6 short of the dev level's first flight path
// "dev_air" (from (-14, 12, -14) along +x to (14, 12, -14), then to (14, 12, 14)), flies it on
// autopilot; at its end it takes the level's other flight path of the name, the one from
// (14, 12, 14). With its fly time spent it turns for the goal road "dev_air"; shot down there
// it crash-dives into the ground and is destroyed.
void fFlyTheSampleJet(const std::string& root, tSampleFlight& flight)
{
    // The objective generator from one seed, before the level (what it schedules at its start
    // draws from it) and again before the jet (whose path draws its lane from it).
    tUnitLogic::fRandom().fSetState(7);
    tTestGameApp app(root);
    ASSERT_TRUE(app.fInitOnly("gavrolt"));
    for (Ekr::u32 i = 0; i < 1200 && (app.fCurrentLevelLoadInfo().mMapType != 5 || app.fLevelLoadState() ||
                                      app.fPendingState() != nullptr);
         ++i)
    {
        app.fStep(1.0f / 60.0f);
    }
    Ekr::tEntity* const level = app.fLevelEntity();
    const tLevelLogicPtr& logic = app.fCurrentLevel();
    ASSERT_TRUE(level != nullptr && logic);
    ASSERT_EQ(logic->fPathStartCount(tLevelLogic::cFlightPathStart), 2u);
    Ekr::tPathEntity* const first = logic->fPathStart(tLevelLogic::cFlightPathStart, 0);
    Ekr::tPathEntity* const second = logic->fPathStart(tLevelLogic::cFlightPathStart, 1);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(first->fGetNameStr(), second->fGetNameStr());
    EXPECT_NEAR((second->fGetPosition() - Ekr::Math::tVec3f(14.0f, 12.0f, 14.0f)).fLength(), 0.0f, 1e-4f);
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> kept;
    tUnitLogic::fRandom().fSetState(7);
    tAirborneLogic* const jet =
        fSpawnSampleFlyer<tAirborneLogic>(*level, "units\\jet\\jet.ekrb", {-20.0f, 12.0f, -14.0f}, kept);
    ASSERT_NE(jet, nullptr) << "the scene's script made its entity an aircraft";
    EXPECT_EQ(jet->fUnitType(), UNIT_TYPE_AIR);
    EXPECT_FLOAT_EQ(jet->fHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(jet->fPhysics().fDescription().mMaxSpeed, 12.0f);
    EXPECT_EQ(jet->fPhysics().fDescription().mProbePoints.fCount(), 1u);
    jet->fSetTeam(1);
    // Turned to face +x, along the path's first leg.
    Ekr::Math::tMat3f place = Ekr::Math::tMat3f::cIdentity;
    place.fSetXAxis(Ekr::Math::tVec3f(0.0f, 0.0f, -1.0f));
    place.fSetZAxis(Ekr::Math::tVec3f(1.0f, 0.0f, 0.0f));
    place.fSetTranslation(Ekr::Math::tVec3f(-20.0f, 12.0f, -14.0f));
    jet->fPhysics().fTeleport(place);
    jet->fOwnerEntity()->fMoveToXForm(place);
    jet->fSetRandomFlyTime(1000.0f);
    tPathSequenceEntry entry;
    entry.mPath = tPathEntityRef(first);
    entry.mDistance = -1.0f;
    entry.mRandomLane = 0;
    jet->fUnitPath()->fAppendSegment(entry);
    jet->fUnitPath()->fStartPathSequence();

    // Along the first path: near its corner (14, 12, -14), never below 6 or above 20.
    Ekr::f32 closest = 1.0e9f;
    Ekr::u32 frame = 0;
    const auto fStep = [&]
    {
        app.fStep(1.0f / 60.0f);
        if (frame % 10 == 0)
        {
            flight.mTrack.push_back(jet->fPhysics().fPosition());
        }
        ++frame;
    };
    for (; frame < 1800 && jet->fUnitPath()->fPathStart() == first;)
    {
        fStep();
        const Ekr::Math::tVec3f at = jet->fPhysics().fPosition();
        closest = std::min(closest, (at - Ekr::Math::tVec3f(14.0f, 12.0f, -14.0f)).fLength());
        ASSERT_TRUE(at.y > 6.0f && at.y < 20.0f) << "at frame " << frame << ": " << at.y;
    }
    ASSERT_EQ(jet->fUnitPath()->fPathStart(), second) << "the other flight path of the name";
    EXPECT_LT(closest, 4.0f) << "flown past the first path's corner";
    EXPECT_FALSE(jet->fHeadingForGoal());
    flight.mAlternativeFrame = frame;

    // Its fly time spent, it heads for the goal road of the name.
    for (Ekr::u32 i = 0; i < 60; ++i)
    {
        fStep();
    }
    jet->fSetRandomFlyTime(0.0f);
    EXPECT_TRUE(jet->fHeadingForGoal());
    Ekr::tPathEntity* const goal = jet->fUnitPath()->fPathStart();
    ASSERT_NE(goal, nullptr);
    EXPECT_NEAR((goal->fGetPosition() - Ekr::Math::tVec3f(-14.0f, 12.0f, 10.0f)).fLength(), 0.0f, 1e-4f);
    flight.mGoalFrame = frame;
    for (Ekr::u32 i = 0; i < 60; ++i)
    {
        fStep();
    }
    EXPECT_FALSE(jet->fIsDestroyed());

    // Shot down: it dives into the ground (at 0) within 20 s and is destroyed.
    const Ekr::f32 shotAt = jet->fPhysics().fPosition().y;
    jet->fDealDamage(1.0e6f, TEAM_0);
    EXPECT_TRUE(jet->fCrashing());
    for (Ekr::u32 i = 0; i < 1200 && !jet->fCrashed(); ++i)
    {
        fStep();
    }
    ASSERT_TRUE(jet->fCrashed());
    EXPECT_LT(jet->fPhysics().fPosition().y, std::min(shotAt - 3.0f, 4.0f)) << "dived from " << shotAt;
    EXPECT_TRUE(jet->fIsDestroyed());
    flight.mCrashFrame = frame;
    app.fStep(1.0f / 60.0f);
    kept.clear();
    app.fShutdown();
}

TEST_F(GameAppStartup, TheSampleJetFliesItsPathsTurnsForTheGoalAndCrashesAlikeInTwoRuns)
{
    std::filesystem::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), std::filesystem::copy_options::recursive);
    tSampleFlight runs[2];
    for (tSampleFlight& run : runs)
    {
        ASSERT_NO_FATAL_FAILURE(fFlyTheSampleJet(fRoot(), run));
    }
    EXPECT_GT(runs[0].mCrashFrame, runs[0].mGoalFrame);
    EXPECT_TRUE(runs[0] == runs[1]) << "frames " << runs[0].mAlternativeFrame << "/"
                                    << runs[1].mAlternativeFrame << ", " << runs[0].mCrashFrame << "/"
                                    << runs[1].mCrashFrame;
}

// The sample helicopter (units/helicopter; its flight body in the "HELICOPTER" table) of the
// enemy team sent down the dev level's road "dev_heli": it holds the road's height of 6 along
// its first leg, from (-14, 6, -14) to (-14, 6, -2), give or take its lane (an aircraft's lane
// lies within 1 of the points on each axis), then comes down over (-14, 3, 6) to the road's end
// at (-14, 1.5, 14) (its lane a quarter there), where it stops within the path's tolerance of
// 2 and holds its height with its probe, 2 below it, in the ground (whose top is at 0): landed.
// Its height hold (climb 2 x (target - height) - 0.5 x vertical speed, damped at about 0.18 of
// critical) swings more than half a step past a new height, so starting at 6 it swings past
// its lane's height by more than half the lane: a lane near 1 up or down would take it beyond
// 1.2. The lane is the path's draw from the objective generator, whose state is whatever the
// tests before this one left: it is set here, so that the test flies one lane however it runs.
TEST_F(GameAppStartup, TheSampleHelicopterHoldsItsHeightAlongItsRoadAndLands)
{
    tTestGameApp app(fRoot());
    ASSERT_TRUE(fRunToTheDevLevel(app));
    Ekr::tEntity* const level = app.fLevelEntity();
    ASSERT_NE(level, nullptr);
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> kept;
    tUnitLogic::fRandom().fSetState(7);
    tHoverLogic* const helicopter = fSpawnSampleFlyer<tHoverLogic>(
        *level, "units\\helicopter\\helicopter.ekrb", {-14.0f, 6.0f, -16.0f}, kept);
    ASSERT_NE(helicopter, nullptr) << "the scene's script made its entity a helicopter";
    Ekr::tEntity* const entity = helicopter->fOwnerEntity();
    const Ekr::tRefCounterPtr<Ekr::tEntity> held(entity);
    const Ekr::tEntity* const probe = entity->fFirstChildWithName(Ekr::tStringPtr("collisionProbe"), true);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(helicopter->fUnitType(), UNIT_TYPE_AIR);
    EXPECT_FLOAT_EQ(helicopter->fPhysics().fDescription().mMaxSpeed, 6.0f);
    helicopter->fSetTeam(1);
    helicopter->fUnitPath()->fStartNewPath(Ekr::tStringPtr("dev_heli"));
    ASSERT_NE(helicopter->fUnitPath()->fPathStart(), nullptr);
    EXPECT_LE(std::fabs(helicopter->fUnitPath()->fLaneOffset().y), 0.5f)
        << "a lane the hold keeps within 1.2";
    // 3 m/s at its cruise share: 12 along the first leg takes 4 s; 30 s at the most.
    Ekr::f32 progress = -16.0f;
    for (Ekr::u32 frame = 0; frame < 1800 && progress < -4.0f; ++frame)
    {
        app.fStep(1.0f / 60.0f);
        ASSERT_NE(entity->fSceneGraph(), nullptr) << "at frame " << frame;
        const Ekr::Math::tVec3f at = helicopter->fPhysics().fPosition();
        progress = std::max(progress, at.z);
        ASSERT_NEAR(at.y, 6.0f, 1.2f) << "at frame " << frame << " (z " << at.z << ")";
        ASSERT_NEAR(at.x, -14.0f, 1.2f);
    }
    ASSERT_GE(progress, -4.0f) << "along its road";
    // The rest of the road until it stops (within the path's 2 of the end), 30 s at the most;
    // then 5 s in which it stays where it came down.
    for (Ekr::u32 frame = 0;
         frame < 1800 && helicopter->fUnitPath()->fPathMode() != tUnitPath::PATH_MODE_STOP; ++frame)
    {
        app.fStep(1.0f / 60.0f);
        ASSERT_NE(entity->fSceneGraph(), nullptr) << "at frame " << frame;
    }
    ASSERT_EQ(helicopter->fUnitPath()->fPathMode(), tUnitPath::PATH_MODE_STOP) << "at the road's end";
    for (Ekr::u32 i = 0; i < 60; ++i)
    {
        app.fStep(1.0f / 60.0f);
    }
    const Ekr::Math::tVec3f down = helicopter->fPhysics().fPosition();
    for (Ekr::u32 i = 0; i < 240; ++i)
    {
        app.fStep(1.0f / 60.0f);
        ASSERT_NE(entity->fSceneGraph(), nullptr) << "in the level";
    }
    const Ekr::Math::tVec3f end(-14.0f, 1.5f, 14.0f);
    EXPECT_LT((down - end).fLength(), 2.5f) << down.x << " " << down.y << " " << down.z;
    EXPECT_LT((helicopter->fPhysics().fPosition() - down).fLength(), 0.05f) << "stays down";
    EXPECT_LT(probe->fGetPosition().y, 0.0f) << "its probe in the ground";
    kept.clear();
    app.fShutdown();
}
} // namespace
} // namespace Gav
