#include "engine/app/tGameAppBase.hpp"

#include "engine/app/tProjectFile.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/memory/tMemoryProviders.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCaptures.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSceneTestLogics_test.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiSystem.hpp"
#include "engine/user/tUser.hpp"
#include "platform/kernel/ProgramFolder.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/user/MessageBox.hpp"
#include "engine/ui/tCanvasLayer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
class tTestGameApp : public tGameAppBase
{
public:
    tTestGameApp() { fSceneGraphRef() = new tSceneGraph(); }
    ~tTestGameApp() override { fSceneGraphRef().fRelease(); }
    void fConfigureApp(tApplicationInfo&, s32&) override {}
    void fMainPackage() override {}
    void fTickWorld(f32 time) override { mWorldTime = time; }
    // A screen whose capture flag is set records every frame.
    void fSetCapturing(bool capturing)
    {
        fScreen() = new Gfx::tScreen(nullptr, fSceneGraph(), Gfx::tScreenCreateOpts());
        fScreen()->fSetCanvasLayer(std::make_unique<Gui::tCanvasLayer>());
        fScreen()->fRenderer().fCaptures().fSetCapturing(capturing);
    }

    f32 mWorldTime = 0.0f;
};

// What the scene graph and the game's world are advanced by for a frame of a given length.
TEST(tGameAppBase, FrameTimeIsClampedScaledAndFixedWhileCapturing)
{
    struct tCase
    {
        const char* mFactor;
        bool mCapturing;
        f32 mFrame;
        f32 mExpected;
    };
    const tCase cases[] = {
        {"1", false, 0.25f, 1.0f / 12.0f}, {"0.5", false, 0.25f, (1.0f / 12.0f) * 0.5f},
        {"1", false, 0.02f, 0.02f},        {"1", true, 0.25f, 1.0f / 30.0f},
        {"1", true, 0.01f, 1.0f / 30.0f},
    };
    for (const tCase& test : cases)
    {
        tScopedDevVar factor("Debug_Time_Factor", test.mFactor);
        tTestGameApp app;
        app.fSetCapturing(test.mCapturing);
        app.fStep(test.mFrame);
        SCOPED_TRACE(testing::Message() << "frame " << test.mFrame << " factor " << test.mFactor);
        EXPECT_EQ(app.fSceneGraph()->fFrameTime(), test.mExpected);
        EXPECT_EQ(app.mWorldTime, test.mExpected);
    }
    EXPECT_EQ(1.0f / 12.0f, 0.083333336f);
    EXPECT_EQ(1.0f / 30.0f, 0.033333335f);

    // An inactive world is not advanced.
    tTestGameApp app;
    app.fSetWorldActive(false);
    app.fStep(0.02f);
    EXPECT_EQ(app.fSceneGraph()->fFrameTime(), 0.0f);
    EXPECT_EQ(app.mWorldTime, 0.0f);
}

// The workers' co-render list is over when the frame that started it returns: what the game does
// between frames (a level switch, a release, its shutdown) may delete the logics it visits.
TEST(tGameAppBase, TheCoRenderListEndsWithItsFrame)
{
    tTestGameApp app;
    app.fSetCapturing(false);
    tSceneGraph& sceneGraph = *app.fSceneGraph();
    tRefCounterPtr<SceneTest::tRecordingLogic> logic(new SceneTest::tRecordingLogic("slow", nullptr));
    logic->fSpawn(sceneGraph);
    logic->fRunListInsert(cRunListCoRenderMT);
    std::atomic<u32> finished{0};
    logic->mOnRun = [&finished](u32 list)
    {
        if (list == cRunListCoRenderMT)
        {
            // Long enough for a list left running to be caught after the frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished.fetch_add(1);
        }
    };
    for (u32 frame = 1; frame <= 3; ++frame)
    {
        app.fStep(1.0f / 60.0f);
        EXPECT_EQ(finished.load(), frame);
        EXPECT_FALSE(sceneGraph.fWorkers().fHasPendingList()) << frame;
    }
    logic->mOnRun = nullptr;
    logic->fDeleteFromSceneGraph();
}

TEST(tGameAppBase, WarningLinesAreFoundWhateverTheirCase)
{
    tTestGameApp app;
    fLogRaw(-1, "a Warning in any case\n");
    fLogRaw(-1, "warnings: lower case\n");
    fLogRaw(-1, "no warn here\n");
    const tGrowableArray<tWarningEntry> warnings = app.fWarnings();
    ASSERT_EQ(warnings.fCount(), 2u);
    EXPECT_EQ(warnings[0].mText, "a Warning in any case");
    EXPECT_EQ(warnings[1].mText, "warnings: lower case");
}

TEST(tGameAppBase, WarningLinesAreGatheredAgedAndBounded)
{
    tTestGameApp app;
    fLogRaw(-1, "nothing to report\n");
    for (int i = 0; i < 3; ++i)
    {
        fLogRaw(-1, "WARNING: disk slow\r\n");
    }
    fLogRaw(-1, "WARNING: other\n");
    tGrowableArray<tWarningEntry> warnings = app.fWarnings();
    ASSERT_EQ(warnings.fCount(), 2u);
    EXPECT_EQ(warnings[0].mText, "WARNING: disk slow");
    EXPECT_EQ(warnings[0].mRepeat, 3u);
    EXPECT_EQ(warnings[1].mRepeat, 1u);

    // Entries past their time go, oldest first, but the last five always stay.
    for (int i = 0; i < 4; ++i)
    {
        fLogRaw(-1, "WARNING: %d\n", i);
    }
    app.fStep(0.05f);
    app.fStep(0.05f);
    EXPECT_EQ(app.fWarnings().fCount(), 6u);
    for (int frame = 0; frame < 20; ++frame)
    {
        app.fStep(0.05f);
    }
    warnings = app.fWarnings();
    ASSERT_EQ(warnings.fCount(), 5u);
    EXPECT_EQ(warnings[0].mText, "WARNING: other");

    {
        tScopedDevVar off("Debug_Warn_Enable", "false");
        fLogRaw(-1, "WARNING: ignored\n");
    }
    EXPECT_EQ(app.fWarnings().fCount(), 5u);
}

TEST(tGameAppBase, TheOldestWarningGoesPastTheLimitAtTheNextFrame)
{
    tTestGameApp app;
    for (u32 i = 0; i <= tGameAppBase::cMaxWarnings; ++i)
    {
        fLogRaw(-1, "WARNING %u\n", i);
    }
    EXPECT_EQ(app.fWarnings().fCount(), 1025u);
    app.fStep(0.0001f);
    const tGrowableArray<tWarningEntry> warnings = app.fWarnings();
    ASSERT_EQ(warnings.fCount(), 1024u);
    EXPECT_EQ(warnings[0].mText, "WARNING 1");
}

// An engine heap that runs out reports, then the game's base has the resource memory and then
// the main memory log their summary line.
TEST(tGameAppBase, OutOfMemoryLogsBothProvidersResourceFirst)
{
    tTestGameApp app;
    tMallocHeap heap("test heap");
    tLogCapture log;
    heap.fReportOutOfMemory(tAllocStamp(nullptr, nullptr, tAllocStamp::cNoLine, nullptr, 64));
    const std::string text = log.fText();
    const std::string resource = std::string(" Name: ") + tResourceMemoryProvider::fInstance().fName() + ",";
    const std::string main = std::string(" Name: ") + tMainMemoryProvider::fInstance().fName() + ",";
    const std::size_t report = text.find("Out of memory in heap 'test heap'");
    const std::size_t first = text.find(resource);
    const std::size_t second = text.find(main);
    ASSERT_NE(report, std::string::npos) << text;
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(report, first);
    EXPECT_LT(first, second);
    EXPECT_NE(text.find("SubHeaps: ", first), std::string::npos);
    app.fMemoryCheckpoint();
}

// A game on the engine's base alone, started for real on a test folder as its game root.
class tStartupGameApp : public tGameAppBase
{
public:
    void fConfigureApp(tApplicationInfo& info, s32&) override
    {
        info.mAppName = "GavroltStartupTest";
        info.mRootPath = tFilePathPtr("");
    }
    void fMainPackage() override { ++mMainPackages; }
    void fExportScriptInterface(tScriptVm& vm) override
    {
        // The game's classes come after every engine class.
        mApplicationClassFirst = !vm.fRootTable().fGetSlot("tGameAppBase").fIsNull();
        vm.fRootTable().fSetInstance("App", static_cast<tGameAppBase*>(this));
    }

    u32 mMainPackages = 0;
    bool mApplicationClassFirst = false;
};

std::vector<std::string> gStartupFatalTexts;

Platform::eMessageBoxAnswer fStartupAnswerNo(const Platform::tMessageBoxRequest& request)
{
    gStartupFatalTexts.emplace_back(request.mText);
    return Platform::eMessageBoxAnswer::cNo;
}

class GameAppBaseStartup : public ::testing::Test, public tTempFolder
{
protected:
    GameAppBaseStartup() : mWorkingDirectory(Platform::fWorkingDirectory())
    {
        ::unsetenv(Platform::Steam::cUnavailableVariable);
        Platform::Steam::Test::fReset();
        Platform::D3d11::fResetMachine();
        tProjectFile::fInstance().fReset();
        mLiveDeviceObjects = Platform::D3d11::fLiveObjectCount();
        gStartupFatalTexts.clear();
        mPreviousBoxHook = Platform::fSetMessageBoxHook(&fStartupAnswerNo);
    }
    ~GameAppBaseStartup() override
    {
        Platform::fSetMessageBoxHook(mPreviousBoxHook);
        Platform::D3d11::fResetMachine();
        tProjectFile::fInstance().fReset();
        Platform::fSetWorkingDirectory(mWorkingDirectory);
        Platform::fSetDriveFolder(tApplication::cGameRootDrive, "");
    }

    // The value of a script expression, read as an R.
    template <typename R>
    R fGameAppBaseEval(const std::string& expression)
    {
        tScriptVm& vm = tScriptVm::fInstance();
        R result{};
        EXPECT_TRUE(vm.fCompileAndRun("function __Eval() { return (" + expression + "); }", "eval.nut"))
            << expression;
        EXPECT_TRUE(tScriptFunction(vm.fRootTable(), "__Eval").fEvaluate(result)) << expression;
        return result;
    }

    std::string mWorkingDirectory;
    tScopedDevVar mQuitBeforeCrash{"Hack_QuitBeforeCrash", "false"};
    s32 mLiveDeviceObjects = 0;
    Platform::tMessageBoxHook mPreviousBoxHook = nullptr;
};

// An application destroyed after its start-up without a shutdown takes the UI off its screen
// and depot, which go with it: the UI's next movie must not reach for them.
TEST_F(GameAppBaseStartup, DestroyedWithoutItsShutdownItTakesTheUiOffItsScreen)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    {
        tStartupGameApp app;
        ASSERT_TRUE(app.fInitOnly("game"));
        ASSERT_EQ(ui.fScreen(), app.fCore().mScreen.fGetRawPtr());
        ASSERT_NE(ui.fScreen(), nullptr);
    }
    EXPECT_EQ(ui.fScreen(), nullptr);
    EXPECT_EQ(ui.fResourceDepot(), nullptr);
    EXPECT_FALSE(ui.fStarted());
}

TEST_F(GameAppBaseStartup, AnEmptyRootStartsOnDefaultsAndShutsEverythingDown)
{
    tStartupGameApp app;
    // The game's limits before start-up, as the game's constructor writes them.
    app.fStartupSettings().mUi.mTextureHandles = 400;
    app.fStartupSettings().mUi.mTextureBytes = 52428800;
    ASSERT_TRUE(app.fInitOnly("game -logRes -connect_lobby 109775241021390283"));
    EXPECT_TRUE(gStartupFatalTexts.empty());
    EXPECT_EQ(app.fInviteId(), 109775241021390283ull) << "the lobby to join, for the session code";
    EXPECT_EQ(app.mMainPackages, 1u);
    EXPECT_TRUE(app.mApplicationClassFirst);
    EXPECT_FALSE(app.fProjectResource()) << "no Project.xml in the root";
    EXPECT_EQ(tProjectFile::fInstance().EngineConfig.Renderer.ShadowShaderGeneration.ShadowMapLayerCount, 4u);
    EXPECT_EQ(fRenderableLodSwitch(), 0u);

    // The post-effects material and the development font are queried with the screen, then the
    // localisation's language table and string tables (the log keeps their folders).
    std::ifstream log(mFolder + "/resQueries.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
    {
        lines.push_back(line);
    }
    const std::vector<std::string> expectedTail = {"shaders\\engine", "gui\\font", "datatables", "loc\\en"};
    ASSERT_GE(lines.size(), expectedTail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), expectedTail);

    // The device is the engine's, the screen the scene graph's, at the window's size.
    tAppCore& core = app.fCore();
    ASSERT_TRUE(core.mDevice);
    EXPECT_EQ(tDevice::fInstance(), core.mDevice);
    ASSERT_TRUE(core.mScreen);
    EXPECT_EQ(app.fSceneGraph()->fScreen(), core.mScreen.fGetRawPtr());
    EXPECT_EQ(core.mScreen->fBackBufferWidth(), 1280u);
    EXPECT_EQ(core.mScreen->fViewportCount(), 1u);
    EXPECT_EQ(tDebugDraw::fInstance(), &core.mDebugGeometry);
    EXPECT_EQ(fSceneDepot(), &app.fResourceDepot())
        << "entities spawn scene files from the application's depot";
    EXPECT_EQ(tUser::fLocalUsers().fCount(), 1u) << "the local user comes with the screen";
    ASSERT_TRUE(core.mLocSources);
    EXPECT_EQ(tLocMgr::fInstance().fSources(), core.mLocSources.get()) << "strings come from the depot";
    EXPECT_EQ(tLocMgr::fInstance().fLocalizationDirectory(), tFilePathPtr("loc/en"))
        << "a root without a Languages table falls back to English";
    // Debug text takes the localisation's fonts, slot by slot (none in this root).
    const tDebugDraw::tFontSource fonts = core.mDebugGeometry.fFontSource();
    ASSERT_NE(fonts, nullptr);
    for (s32 slot = 0; slot < FONT_COUNT; ++slot)
    {
        EXPECT_EQ(&fonts(slot), &core.mLocSources->fFont(slot)) << slot;
    }
    EXPECT_TRUE(Gfx::tDefaultAllocators::fInstance().mFontProvider) << "so do texts, by index";
    const Platform::tRect client = Platform::fClientRect(app.fWindow().fWindow());
    EXPECT_EQ(client.mRight - client.mLeft, 1280);
    EXPECT_EQ(client.mBottom - client.mTop, 720);

    // Four layers under the root (after the root's own frame), front to back.
    Gui::tCanvasFrame& root = core.mScreen->fRootCanvas();
    EXPECT_EQ(root.fZPos(), 0.9f);
    ASSERT_EQ(root.fChildCount(), 5u);
    const Gui::tCanvasFrame* const layers[] = {
        core.mHudRoot.mCanvas.fGetRawPtr(), core.mLoadingCanvas.mCanvas.fGetRawPtr(),
        core.mWarningCanvas.mCanvas.fGetRawPtr(), core.mStatusCanvas.mCanvas.fGetRawPtr()};
    const f32 depths[] = {0.7f, 0.5f, 0.3f, 0.1f};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(root.fChild(i + 1), layers[i]) << i;
        EXPECT_EQ(layers[i]->fZPos(), depths[i]) << i;
    }

    // The Flash UI runs on the device with the application's limits, depot, screen and HUD root.
    tFuiSystem& ui = tFuiSystem::fInstance();
    EXPECT_TRUE(ui.fStarted());
    EXPECT_EQ(ui.fDevice(), core.mDevice.fGetRawPtr());
    EXPECT_EQ(ui.fLimits().mTextureHandles, 400);
    EXPECT_EQ(ui.fLimits().mTextureBytes, 52428800);
    EXPECT_EQ(ui.fLimits().mRenderTargetHandles, 1) << "the rest as the default record";
    EXPECT_EQ(ui.fResourceDepot(), &app.fResourceDepot());
    EXPECT_EQ(ui.fScreen(), core.mScreen.fGetRawPtr());

    // A frame ticks the canvas tree inside the screen's render and renders once.
    app.fStep(0.02f);
    EXPECT_EQ(core.mScreen->fRenderer().fRenderedFrames(), 1u);
    EXPECT_EQ(layers[0]->fTickedTime(), 0.02f);
    app.fSetWorldActive(false);
    app.fStep(0.02f);
    EXPECT_EQ(layers[0]->fTickedTime(), 0.02f) << "only the status canvas ticks while the world is off";
    EXPECT_EQ(layers[3]->fTickedTime(), 0.04f);
    app.fSetWorldActive(true);
    // The development texts (panel, statistics, warnings, watcher) sit in the status canvas and
    // show only while their switches are on.
    const auto devTextsShown = [&]()
    {
        std::string shown;
        for (u32 i = 0; i < layers[3]->fChildCount(); ++i)
        {
            const Gui::tCanvas* const child = layers[3]->fChild(i);
            shown += dynamic_cast<const Gui::tText*>(child) == nullptr ? "?"
                     : child->fInvisible()                             ? "-"
                                                                       : "+";
        }
        return shown;
    };
    EXPECT_EQ(devTextsShown(), "----");
    {
        // The statistics overlay and the watcher text lay out against the screen.
        tScopedDevVar stats("Debug_Stats_Render", "true");
        tScopedDevVar watcher("Debug_Watcher_Visible", "true");
        app.fStep(0.02f);
        EXPECT_EQ(core.mScreen->fRenderer().fRenderedFrames(), 3u);
        EXPECT_EQ(devTextsShown(), "++++");
        watcher.fRestore();
        app.fStep(0.02f);
        EXPECT_EQ(devTextsShown(), "+++-");
    }
    app.fStep(0.02f);
    EXPECT_EQ(devTextsShown(), "----");

    // The default light is held by the application until its shut-down.
    const tRefCounterPtr<Gfx::tLightEntity> light(
        new Gfx::tLightEntity(Math::tMat3f::cIdentity, Gfx::tLight(), "$DefaultLight"));
    const tRefCounterPtr<Gfx::tLightEntity> other(
        new Gfx::tLightEntity(Math::tMat3f::cIdentity, Gfx::tLight(), "$DefaultLight"));
    app.fSetDefaultLight(other.fGetRawPtr());
    app.fSetDefaultLight(light.fGetRawPtr());
    EXPECT_EQ(app.fDefaultLight(), light);
    EXPECT_EQ(other->fRefCount(), 1) << "the light replaced is let go";
    EXPECT_EQ(light->fRefCount(), 2);

    app.fShutdown();
    EXPECT_FALSE(app.fDefaultLight());
    EXPECT_EQ(light->fRefCount(), 1);
    EXPECT_FALSE(tDevice::fInstance());
    EXPECT_EQ(tDebugDraw::fInstance(), nullptr);
    EXPECT_FALSE(core.mScreen);
    EXPECT_EQ(tUser::fLocalUsers().fCount(), 0u);
    EXPECT_EQ(app.fSceneGraph(), nullptr);
    EXPECT_EQ(fSceneDepot(), nullptr);
    EXPECT_EQ(tLocMgr::fInstance().fSources(), nullptr);
    EXPECT_FALSE(core.mLocSources);
    EXPECT_EQ(core.mDebugGeometry.fFontSource(), nullptr);
    EXPECT_FALSE(Gfx::tDefaultAllocators::fInstance().mFontProvider);
    EXPECT_FALSE(tFuiSystem::fInstance().fStarted());
    EXPECT_EQ(Platform::D3d11::fLiveObjectCount(), mLiveDeviceObjects) << "every device object is released";
}

TEST_F(GameAppBaseStartup, ScriptSeesTheApplicationAndItsLayers)
{
    tStartupGameApp app;
    ASSERT_TRUE(app.fInitOnly("game"));

    struct tEvent
    {
        const char* mName;
        s32 mValue;
    };
    const tEvent events[] = {
        {"ON_SYSTEM_UI_CHANGE", 65537},
        {"ON_PARTY_MEMBERS_CHANGE", 65538},
        {"SESSION_CREATED", 65539},
        {"SESSION_STARTED", 65540},
        {"SESSION_ENDED", 65541},
        {"SESSION_DELETED", 65542},
        {"SESSION_SEARCH_COMPLETE", 65543},
        {"SESSION_USERS_CHANGED", 65544},
        {"SESSION_FILLED", 65545},
        {"SESSION_LOAD_LEVEL", 65546},
        {"SESSION_INVITE_ACCEPTED", 65547},
        {"SESSION_INVITE_REJECTED", 65549},
        {"SESSION_REJECTED", 65550},
        {"SESSION_STATS_LOST", 65551},
        {"ON_DISCONNECT", 65552},
        {"ON_PLAYER_NO_LIVE", 65553},
        {"ON_PLAYER_YES_LIVE", 65554},
        {"ON_PLAYER_SIGN_OUT", 65555},
        {"ON_PLAYER_SIGN_IN", 65556},
        {"ON_PLAYER_LOSE_INPUT", 65557},
        {"ON_PLAYER_INPUT_ACTIVITY_CHANGE", 65558},
        {"LOBBY_MENU_STATE_CHANGE", 65559},
        {"LOBBY_CLIENT_STATE_CHANGE", 65560},
        {"ON_PROFILE_STORAGE_DEVICE_REMOVED", 65561},
        {"ON_TOUCH_INPUT", 65563},
        {"ON_METRO_SUSPENDING", 65564},
        {"ON_METRO_SETTINGS_CHARM", 65565},
        {"ON_MOLIVE_LOGIN_FAILED", 65566},
    };
    for (const tEvent& event : events)
    {
        EXPECT_EQ(fGameAppBaseEval<s32>(event.mName), event.mValue) << event.mName;
    }

    EXPECT_EQ(fGameAppBaseEval<s32>("Application.FindActiveLocalUser(0, 7)"), -1);
    EXPECT_FALSE(fGameAppBaseEval<bool>("Application.SysUiShowing()"));
    EXPECT_TRUE(fGameAppBaseEval<bool>("Application.SceneGraph() != null"));

    // Layers: one canvas per name, the HUD root for "", and made paused while paused.
    EXPECT_TRUE(fGameAppBaseEval<bool>("App.HudLayer(\"HudLayer\") == App.HudLayer(\"HudLayer\")"));
    EXPECT_TRUE(fGameAppBaseEval<bool>("App.HudLayer(\"\") == App.HudRoot()"));
    EXPECT_FALSE(fGameAppBaseEval<bool>("App.HudLayer(\"other\") == App.HudLayer(\"HudLayer\")"));
    auto* const layer = static_cast<Gui::tCanvasFrame*>(app.fHudLayer(tStringPtr("HudLayer")).fGetInstance());
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->fDisabled());
    app.fSetHudLayersPaused(true);
    EXPECT_TRUE(layer->fDisabled());
    auto* const late = static_cast<Gui::tCanvasFrame*>(app.fHudLayer(tStringPtr("Late")).fGetInstance());
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->fDisabled());
    EXPECT_EQ(app.fCore().mHudRoot.mCanvas->fChildCount(), 3u);
    // Hidden: every layer, and one made meanwhile; shown again, all of them.
    app.fSetHudLayersHidden(true);
    auto* const hiddenLate =
        static_cast<Gui::tCanvasFrame*>(app.fHudLayer(tStringPtr("HiddenLate")).fGetInstance());
    ASSERT_NE(hiddenLate, nullptr);
    EXPECT_TRUE(layer->fInvisible());
    EXPECT_TRUE(hiddenLate->fInvisible());
    app.fSetHudLayersHidden(false);
    EXPECT_FALSE(layer->fInvisible());
    EXPECT_FALSE(hiddenLate->fInvisible());
    EXPECT_FALSE(app.fCore().mHudRoot.mCanvas->fInvisible()) << "the HUD root itself stays";

    // Viewport rectangles: the whole back buffer for the one viewport, zeros past the count.
    EXPECT_TRUE(fGameAppBaseEval<bool>("App.ComputeViewportRect(0).Bottom == 720 && "
                                       "App.ComputeViewportRect(0).Right == 1280"));
    EXPECT_TRUE(
        fGameAppBaseEval<bool>("App.ComputeViewportRect(1).Top == 0 && App.ComputeViewportRect(1).Left == 0 "
                               "&& App.ComputeViewportRect(1).Bottom == 0 && "
                               "App.ComputeViewportRect(1).Right == 0"));
    EXPECT_FALSE(fGameAppBaseEval<bool>("App.IsSnapped()"));

    // Fades ask the start-up script, but a passed fade time wins over its answer.
    ASSERT_TRUE(
        tScriptVm::fInstance().fCompileAndRun("FadeSeconds <- 0.0;"
                                              "function FadeToBlack(seconds) { ::FadeSeconds = seconds; }"
                                              "function BlackCanvasFullAlpha() { return false; }",
                                              "fades.nut"));
    EXPECT_TRUE(fGameAppBaseEval<bool>("(App.FadeToBlack(0.5), true)"));
    EXPECT_EQ(fGameAppBaseEval<f32>("FadeSeconds"), 0.5f);
    EXPECT_FALSE(app.fBlackCanvasFullAlpha());
    app.fStep(0.3f);
    EXPECT_FALSE(app.fBlackCanvasFullAlpha());
    app.fStep(0.3f);
    EXPECT_TRUE(app.fBlackCanvasFullAlpha());
    EXPECT_TRUE(app.fBlackCanvasZeroAlpha()) << "no script function: the fade counts as done";

    // "ExitGame" lets the frame finish: the loop sees it after the frame.
    EXPECT_TRUE(app.fKeepRunning());
    EXPECT_TRUE(fGameAppBaseEval<bool>("(Application.ExitGame(0), true)"));
    EXPECT_FALSE(app.fKeepRunning());
    app.fShutdown();
}

// Each new set of viewports goes to the local users: user i takes viewport min(i, count - 1)
// and viewport i shows, so that no user keeps a viewport that a smaller set dropped (a
// development guest given the second viewport once kept it after the front end's set of one).
TEST_F(GameAppBaseStartup, EachNewSetOfViewportsGoesToTheLocalUsers)
{
    const tScopedDevVar guests{"Debug_Users_LocalGuests", "1"};
    tStartupGameApp app;
    ASSERT_TRUE(app.fInitOnly("game"));
    const tAppCore& core = app.fCore();
    ASSERT_TRUE(core.mScreen);
    ASSERT_EQ(tUser::fLocalUsers().fCount(), 2u);
    for (const u32 count : {2u, 1u, 2u, 2u})
    {
        if (count == 2u)
        {
            core.mScreen->fViewport(0)->fSetHidden(true);
        }
        app.fSetupViewports(count, count, true);
        ASSERT_EQ(core.mScreen->fViewportCount(), count);
        for (u32 i = 0; i < 2u; ++i)
        {
            EXPECT_EQ(tUser::fLocalUsers()[i]->fViewport(), core.mScreen->fViewport(std::min(i, count - 1)))
                << count << " viewports, user " << i;
        }
        EXPECT_FALSE(core.mScreen->fViewport(0)->fIsHidden()) << count << " viewports";
    }
    app.fShutdown();
}

TEST_F(GameAppBaseStartup, ProjectSettingsComeFromTheRoot)
{
    fWriteRaw("project.xmlb", "<EkrProj><EngineConfig><Renderer><EnableLOD>1</EnableLOD>"
                              "<ShadowShaderGeneration><ShadowMapLayerCount>2</ShadowMapLayerCount>"
                              "</ShadowShaderGeneration></Renderer></EngineConfig></EkrProj>");
    tStartupGameApp app;
    tLogCapture log;
    ASSERT_TRUE(app.fInitOnly("game -connect_lobby 12abc"));
    EXPECT_EQ(app.fInviteId(), 0u) << "no lobby from a value that is no number";
    EXPECT_NE(log.fText().find("Warning: connect_lobby \"12abc\" is no lobby id"), std::string::npos);
    EXPECT_TRUE(app.fProjectResource());
    EXPECT_EQ(fRenderableLodSwitch(), 1u);
    EXPECT_EQ(app.fCore().mScreen->fOptions().mShadowLayerCount, 2u);
    app.fShutdown();
    fRenderableLodSwitch() = 0;
}

// Without a display the graphics layer lists one mode: a full-screen size it lacks is drawn at that
// mode, and the screen, its viewports and the log line say so.
TEST_F(GameAppBaseStartup, AHeadlessFullScreenSizeWithoutItsModeIsLaidOutAtTheModeDrawn)
{
    const tScopedDevVar full("Renderer_Settings_FullScreen", "true");
    const tScopedDevVar width("Renderer_Settings_DefaultFullScreenResX", "1920");
    const tScopedDevVar height("Renderer_Settings_DefaultFullScreenResY", "1080");
    Platform::D3d11::fMachine().mModes = {Platform::D3d11::tModeDesc{1280, 720}};
    tStartupGameApp app;
    tLogCapture log;
    ASSERT_TRUE(app.fInitOnly("game"));
    const Gfx::tAppScreenPtr& screen = app.fCore().mScreen;
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->fBackBufferWidth(), 1280u);
    EXPECT_EQ(screen->fBackBufferHeight(), 720u);
    const Math::tRect rect = app.fComputeViewportRect(0);
    EXPECT_EQ(rect.mRight - rect.mLeft, 1280.0f);
    EXPECT_EQ(rect.mBottom - rect.mTop, 720.0f);
    EXPECT_NE(log.fText().find("headless 1280x720"), std::string::npos) << log.fText();
    app.fShutdown();
}

TEST_F(GameAppBaseStartup, NoUsableDeviceStopsTheStartUp)
{
    struct tCase
    {
        const char* mName;
        Platform::D3d11::tResult mResult;
        u32 mLevel;
    };
    const tCase cases[] = {
        {"creation fails", Platform::D3d11::cUnsupported, Platform::D3d11::cLevel11_0},
        {"below level 10.0", Platform::D3d11::cOk, Platform::D3d11::cLevel9_3},
    };
    for (const tCase& test : cases)
    {
        gStartupFatalTexts.clear();
        Platform::D3d11::fMachine().mCreateResult = test.mResult;
        Platform::D3d11::fMachine().mBestLevel = test.mLevel;
        {
            tStartupGameApp app;
            EXPECT_FALSE(app.fInitOnly("game")) << test.mName;
            EXPECT_FALSE(app.fCore().mScreen) << test.mName;
        }
        EXPECT_EQ(gStartupFatalTexts.size(), 1u) << test.mName;
        EXPECT_EQ(fSceneDepot(), nullptr) << test.mName << ": no pointer outlives the application's depot";
        EXPECT_FALSE(tDevice::fInstance()) << test.mName;
        EXPECT_EQ(Platform::D3d11::fLiveObjectCount(), mLiveDeviceObjects) << test.mName;
    }
}
} // namespace
} // namespace Ekr
