#include "engine/app/tLoadLevelState.hpp"

#include "scriptc/ScriptCompiler.hpp"
#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/gfx/device/tVRamBuffer.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/files/tTileTestImages_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/tLoadScreen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
class tFadeApp : public tGameAppBase
{
public:
    tFadeApp() { fSceneGraphRef() = new tSceneGraph(); }
    ~tFadeApp() override { fSceneGraphRef().fRelease(); }
    void fConfigureApp(tApplicationInfo&, s32&) override {}
    void fMainPackage() override {}
};

// Each hook notes the frame it ran in; the steps are the engine's.
class tCountingLoad : public tLoadLevelState
{
public:
    tCountingLoad(tGameAppBase& app, const u32& frame, const char* loadScreen = "",
                  const char* levelPath = "", bool reserve = false)
        : tLoadLevelState(app, tFilePathPtr(loadScreen), 3, tFilePathPtr(levelPath), reserve), mFrame(frame)
    {
    }

    struct tCall
    {
        std::string mName;
        u32 mFrame;
        s32 mScreenState;
    };
    std::vector<tCall> mCalls;
    bool mMayFinish = true;

    std::vector<std::string> fNames() const
    {
        std::vector<std::string> names;
        for (const tCall& call : mCalls)
        {
            names.push_back(call.mName);
        }
        return names;
    }
    std::vector<u32> fFrames() const
    {
        std::vector<u32> frames;
        for (const tCall& call : mCalls)
        {
            frames.push_back(call.mFrame);
        }
        return frames;
    }

protected:
    void fNote(const char* name) { mCalls.push_back({name, mFrame, fLoadScreen()->fState()}); }
    void fUnloadCurrentLevel() override { fNote("unload"); }
    void fLoadNextStep() override
    {
        fNote("step");
        tLoadLevelState::fLoadNextStep();
    }
    void fOnPreStartLevel() override { fNote("start"); }
    void fOnFinished() override { fNote("finished"); }
    bool fCanFinish() override { return mMayFinish && tLoadLevelState::fCanFinish(); }

private:
    const u32& mFrame;
};

constexpr const char* cFadeScript = "function BlackCanvasFullAlpha() { return false; }"
                                    "function BlackCanvasZeroAlpha() { return false; }";
constexpr const char* cNoFadeScript = "function BlackCanvasFullAlpha() { return true; }"
                                      "function BlackCanvasZeroAlpha() { return true; }";

// Frames of 1/16 s (exact in binary), three steps that load at once; the hand-over frames are
// worked out from the machine's rules. A fade is over once its script says so or its time has
// passed. Fades of 1 s that the script holds: the first (asked at 0) lets frame 17 show the load
// screen and fade in (to 33/16); frame 18 unloads and runs step 0, 19 and 20 steps 1 and 2, 21
// starts the level; frames 34 on see the fade-in over, the tenth of them (43) fades to black (to
// 59/16) and frame 60 hands over. With a script that says the fades are over (as a missing one
// does) every fade ends at once: frame 1 shows, 2 to 5 load and start, 6 to 14 count, 15 fades and
// 16 hands over. Held by the finishing wait until frame 70, frames 71 to 79 count and 80 fades:
// the hand-over comes at 81 when fades end at once, at 97 when they take their second.
TEST(tLoadLevelState, PhasesFollowTheFadesTheStepsAndTenFramesAfterTheStart)
{
    struct tCase
    {
        bool mFadeScript;
        bool mHeld;
        std::vector<u32> mFrames;
    };
    const tCase cases[] = {
        {true, false, {18, 18, 19, 20, 21, 60}},
        {true, true, {18, 18, 19, 20, 21, 97}},
        {false, false, {2, 2, 3, 4, 5, 16}},
        {false, true, {2, 2, 3, 4, 5, 81}},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "fade script " << test.mFadeScript << ", held " << test.mHeld);
        tFadeApp app;
        ASSERT_TRUE(tScriptVm::fInstance().fCompileAndRun(test.mFadeScript ? cFadeScript : cNoFadeScript,
                                                          "fades.nut"));
        u32 frame = 0;
        // The buffers' render-batch flag is raised from the machine's making until its level
        // starts; the simulation switch, off before, is on once the machine fades to black.
        Gfx::tVRamBuffer::fSetRenderBatchFlag(false);
        app.fSetSimulationRunning(false);
        const tRefCounterPtr<tCountingLoad> load(new tCountingLoad(app, frame));
        EXPECT_TRUE(Gfx::tVRamBuffer::fRenderBatchFlag());
        load->mMayFinish = !test.mHeld;
        app.fFadeToBlack(1.0f);
        app.fSetNextState(load.fGetRawPtr());
        for (frame = 1; frame <= 120 && load->fPhase() != tLoadLevelState::cPhaseDone; ++frame)
        {
            ASSERT_TRUE(app.fPreTick(1.0f / 16.0f));
            app.fTickStates();
            EXPECT_EQ(Gfx::tVRamBuffer::fRenderBatchFlag(), load->mCalls.size() < 5) << frame;
            EXPECT_EQ(app.fSimulationRunning(), load->fPhase() >= tLoadLevelState::cPhaseFinishing) << frame;
            if (test.mHeld && frame == 70)
            {
                // Held in the loading phase with the level started; the wait ends here.
                EXPECT_EQ(load->fPhase(), tLoadLevelState::cPhaseLoading);
                EXPECT_EQ(load->fCounter(), 4u);
                load->mMayFinish = true;
            }
        }
        EXPECT_EQ(load->fNames(),
                  (std::vector<std::string>{"unload", "step", "step", "step", "start", "finished"}));
        EXPECT_EQ(load->fFrames(), test.mFrames);
        // The first step runs in the tick that leaves the shown phase, the others while loading.
        ASSERT_EQ(load->mCalls.size(), 6u);
        EXPECT_EQ(load->mCalls[1].mScreenState, Gui::tLoadScreen::cStateLoading);
        EXPECT_TRUE(load->fIsFinished());
        EXPECT_EQ(load->fLoadScreen()->fState(), Gui::tLoadScreen::cStateFinishing);
    }
    // The fades are left as a missing script leaves them: over.
    ASSERT_TRUE(tScriptVm::fInstance().fCompileAndRun(cNoFadeScript, "fades.nut"));
}

// Load screens and level files from a folder of the depot.
class LoadLevelFiles : public testing::Test, public tTempFolder
{
protected:
    LoadLevelFiles()
    {
        EXPECT_TRUE(tScriptVm::fInstance().fCompileAndRun(cNoFadeScript, "fades.nut"));
        Gui::tCanvasFrame::fExportScriptInterface(tScriptVm::fInstance());
        Gui::tLoadScreen::fExportScriptInterface(tScriptVm::fInstance());
        mProvider = new tFolderResourceProvider();
        mProvider->fSetRoot(tFilePathPtr("data"));
        mApp.fResourceDepot().fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
    }
    ~LoadLevelFiles() override { mApp.fResourceDepot().fRemoveProvider(*mProvider); }

    void fWriteScript(const char* path, const std::string& text)
    {
        std::vector<u8> image;
        std::string error;
        ASSERT_TRUE(Tools::fCompileScriptSource(text, path, {}, image, error)) << error;
        fWriteRaw(std::string("data/") + path + "b", std::string(image.begin(), image.end()));
    }
    // A load screen script whose creation function runs `body` with the screen as `screen`.
    void fWriteLoadScreen(const char* path, const std::string& body)
    {
        fWriteScript(path, "//@export CanvasCreateLoadScreen\n"
                           "function CanvasCreateLoadScreen(screen) {\n"
                           "    ::gScreen <- screen;\n"
                           "    local canvas = Gui.CanvasFrame();\n" +
                               body + "\n    return canvas;\n}\n");
    }
    // Runs frames (updating the loads) until the load is done or `frames` have passed; calls
    // `each` after every frame with its number.
    template <typename F>
    void fRun(tCountingLoad& load, u32& frame, u32 frames, F each)
    {
        for (frame = 1; frame <= frames && load.fPhase() != tLoadLevelState::cPhaseDone; ++frame)
        {
            ASSERT_TRUE(mApp.fPreTick(1.0f / 16.0f));
            mApp.fResourceDepot().fUpdateLoads();
            mApp.fTickStates();
            each(frame);
        }
    }
    // Calls the load screen's script method as the screen's script would.
    static s32 fScriptFlag(const char* call)
    {
        s32 value = -1;
        EXPECT_TRUE(tScriptVm::fInstance().fCompileAndRun(
            std::string("function LoadScreenCall() { return ::gScreen.") + call + "(); }", "flag.nut"));
        tScriptFunction(tScriptVm::fInstance().fRootTable(), "LoadScreenCall").fEvaluate(value);
        return value;
    }

    tFadeApp mApp;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
};

TEST_F(LoadLevelFiles, TheLoadScreenIsAMovieForSwfAndAScriptOtherwise)
{
    fWriteRaw("data/ls/screen.swfb", "not a movie");
    fWriteLoadScreen("ls/screen.nut", "");
    struct tCase
    {
        const char* mPath;
        Rtti::tClassId mClassId;
    };
    const tCase cases[] = {
        {"ls/screen.swf", Rtti::FixedId::tSwfFile}, {"ls/screen.nut", Rtti::FixedId::tScriptFile}, {"", 0}};
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.mPath);
        u32 frame = 0;
        const tRefCounterPtr<tCountingLoad> load(new tCountingLoad(mApp, frame, test.mPath));
        const tResourcePtr& resource = load->fLoadScreen()->fResource();
        EXPECT_EQ(resource ? resource->fId().mClassId : 0u, test.mClassId);
    }
}

// The screen's flags hold the machine where the text says: until it has faded in, it does not
// unload; until it lets the level proceed, the level does not start; until it has faded out, it
// does not hand over. A script that sets all three at once, or a file without the creation
// function, holds nothing: the frames are those of no load screen.
TEST_F(LoadLevelFiles, TheScreensFlagsHoldTheirPhasesAndNothingElse)
{
    struct tCase
    {
        const char* mName;
        std::string mBody;
        bool mExport;
        std::vector<u32> mFrames;
        // The frame that enters the finishing phase.
        u32 mFinishing;
    };
    const tCase cases[] = {
        {"all at once",
         "screen.SetCanvasIsFadedIn(); screen.SetCanProceedToNewLevel(); screen.SetCanvasIsFadedOut();",
         true,
         {2, 2, 3, 4, 5, 16},
         15},
        {"no creation function", "", false, {2, 2, 3, 4, 5, 16}, 15},
        // Faded in at frame 10: 11 unloads, 11 to 13 step, 14 starts, 15 to 23 count, 24 fades,
        // 25 hands over.
        {"faded in late",
         "screen.SetCanProceedToNewLevel(); screen.SetCanvasIsFadedOut();",
         true,
         {11, 11, 12, 13, 14, 25},
         24},
        // Let through at frame 10: it starts at 11 (not before), 12 to 20 count, 21 fades, 22 hands
        // over.
        {"proceeds late",
         "screen.SetCanvasIsFadedIn(); screen.SetCanvasIsFadedOut();",
         true,
         {2, 2, 3, 4, 11, 22},
         21},
        // Faded out at frame 30: the hand-over comes at 31.
        {"fades out late",
         "screen.SetCanvasIsFadedIn(); screen.SetCanProceedToNewLevel();",
         true,
         {2, 2, 3, 4, 5, 31},
         15},
    };
    u32 index = 0;
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        // Each case's screen is a file of its own.
        const std::string path = "ls/screen" + std::to_string(index++) + ".nut";
        if (test.mExport)
        {
            fWriteLoadScreen(path.c_str(), test.mBody);
        }
        else
        {
            fWriteScript(path.c_str(), "function Other() {}\n");
        }
        u32 frame = 0;
        const tRefCounterPtr<tCountingLoad> load(new tCountingLoad(mApp, frame, path.c_str()));
        load->fLoadScreen()->fResource()->fBlockUntilLoaded();
        mApp.fSetNextState(load.fGetRawPtr());
        std::vector<s32> newLevelFlags;
        fRun(*load, frame, 60,
             [&](u32 at)
             {
                 if (!test.mExport)
                 {
                     return;
                 }
                 newLevelFlags.push_back(fScriptFlag("NewLevelIsLoaded"));
                 if (at == 10)
                 {
                     fScriptFlag("SetCanvasIsFadedIn");
                     fScriptFlag("SetCanProceedToNewLevel");
                 }
                 if (at == 30)
                 {
                     fScriptFlag("SetCanvasIsFadedOut");
                 }
             });
        EXPECT_EQ(load->fFrames(), test.mFrames);
        EXPECT_TRUE(load->fIsFinished());
        if (test.mExport)
        {
            // "NewLevelIsLoaded" reads 1 from the frame that entered the finishing phase on.
            for (u32 i = 0; i < newLevelFlags.size(); ++i)
            {
                EXPECT_EQ(newLevelFlags[i], i + 1 >= test.mFinishing ? 1 : 0) << "frame " << i + 1;
            }
        }
        else
        {
            EXPECT_FALSE(load->fLoadScreen()->fResource()) << "a screen without its function counts as none";
        }
    }
}

// Shown, a script screen's canvas joins the status canvas and the screen waits for its fade-in;
// a creation function that returns no canvas leaves nothing there, and the screen then counts
// as one without a file.
TEST_F(LoadLevelFiles, TheScriptsCanvasJoinsTheStatusCanvas)
{
    fWriteLoadScreen("ls/canvas.nut", "");
    fWriteScript("ls/nocanvas.nut",
                 "//@export CanvasCreateLoadScreen\nfunction CanvasCreateLoadScreen(screen) { return 3; }\n");
    for (const bool canvas : {true, false})
    {
        SCOPED_TRACE(canvas ? "a canvas" : "no canvas");
        const tResourcePtr resource = mApp.fResourceDepot().fQueryLoadBlock(
            fResourceIdFromPath(tFilePathPtr(canvas ? "ls/canvas.nut" : "ls/nocanvas.nut")), this);
        ASSERT_TRUE(resource && resource->fIsLoaded());
        const Gui::tCanvasFramePtr status(new Gui::tCanvasFrame);
        {
            Gui::tLoadScreen screen(resource);
            screen.fShow(status.fGetRawPtr());
            EXPECT_EQ(status->fChildCount(), canvas ? 1u : 0u);
            EXPECT_EQ(static_cast<bool>(screen.fResource()), canvas);
            EXPECT_EQ(screen.fBeginLoading(), !canvas) << "a screen with its canvas waits for the fade-in";
            EXPECT_EQ(screen.fCanProceed(), !canvas);
        }
        status->fClearChildren();
    }
}

// A level file that does not load still ends the last step: the level does not start and the
// machine finishes all the same.
TEST_F(LoadLevelFiles, ALevelThatFailsToLoadEndsItsStepAndTheMachineFinishes)
{
    fWriteRaw("data/levels/broken.ekrb", "not a scene");
    for (const char* level : {"levels/broken.ekrml", "levels/missing.ekrml"})
    {
        SCOPED_TRACE(level);
        u32 frame = 0;
        const tRefCounterPtr<tCountingLoad> load(new tCountingLoad(mApp, frame, "", level));
        mApp.fSetNextState(load.fGetRawPtr());
        // The file's read ends within the frame it was asked for.
        fRun(*load, frame, 200,
             [&](u32)
             {
                 if (load->fLevelResource())
                 {
                     load->fLevelResource()->fBlockUntilLoaded();
                 }
             });
        EXPECT_EQ(load->fNames(), (std::vector<std::string>{"unload", "step", "step", "step", "finished"}));
        EXPECT_TRUE(load->fLevelFailed());
        EXPECT_TRUE(load->fIsFinished());
    }
}
// A state that reserves resources holds the loaded scene files across the switch while every
// type is reserved, not with "Resources_ReserveAllTypes" off (textures only then); the finish
// lets go of what it held.
TEST_F(LoadLevelFiles, ReservingHoldsSceneFilesOnlyWhileEveryTypeIsReserved)
{
    const std::vector<u8> image = TileTest::fNamedSceneImage("old");
    fWriteRaw("data/levels/old.ekrb", std::string(image.begin(), image.end()));
    const tResourcePtr old =
        mApp.fResourceDepot().fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("levels/old.ekrml")), this);
    ASSERT_TRUE(old && old->fIsLoaded());
    for (const bool all : {true, false})
    {
        SCOPED_TRACE(all ? "every type" : "textures only");
        tScopedDevVar reserveAll("Resources_ReserveAllTypes", all ? "true" : "false");
        u32 frame = 0;
        const tRefCounterPtr<tCountingLoad> load(new tCountingLoad(mApp, frame, "", "", true));
        mApp.fSetNextState(load.fGetRawPtr());
        bool heldWhileLoading = false;
        fRun(*load, frame, 200,
             [&](u32)
             {
                 if (load->fPhase() == tLoadLevelState::cPhaseLoading)
                 {
                     heldWhileLoading = heldWhileLoading || load->fReserved().fFind(old) != nullptr;
                 }
             });
        EXPECT_EQ(heldWhileLoading, all);
        EXPECT_TRUE(load->fIsFinished());
        EXPECT_EQ(load->fReserved().fCount(), 0u);
    }
}
} // namespace
} // namespace Ekr
