#pragma once

// The application: the one object that owns the run loop, the frame timer, the window and the
// platform start, the resource depot, the option files, the command line and the scene graph,
// and that decides in which order the engine's parts start, tick and stop. A game derives from
// it and fills in the pure hooks; exactly one exists at a time.
//
// Start-up (`fInit`): the game's settings, the platform (Steam, the UDP library, the window),
// the determinism recorder, the game root as working folder, the root's option files, the
// resource providers, the depot's option files, the scene graph, then the game's own start-up.
// Each frame: the scene graph's start of frame, the platform (messages, focus, Steam), the
// depot's loads, input, the application states, the game's tick, then the frame hook. A frame's
// time is measured from one reading of the clock to the next, one reading a frame; with a fixed
// step set, every frame of the run loop takes exactly that step, back to back, whatever the
// clock says. Main thread only.

#include "engine/app/tAppWindow.hpp"
#include "engine/app/tApplicationState.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/devvars/tOptionFile.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/providers/StandardProviders.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Ekr
{
class tSceneGraph;
namespace Gfx
{
class tCamera;
}

struct tApplicationInfo
{
    // The window's class name, and its title unless one is given.
    std::string mAppName = "DidOvezedGame";
    std::string mWindowTitle;
    // The window's client size asked for by the program (its command line); 0 x 0 leaves it to
    // the game's graphics settings. A size asked for is windowed.
    u32 mWindowWidth = 0;
    u32 mWindowHeight = 0;
    // Why the frames go where they go (a display found, none, the program told to stay
    // headless), added to the start-up line that says so.
    std::string mDisplayNote;
    // A frame does not start before this much time has passed since the last one.
    f32 mMinFrameTime = 0.0f;
    // The time handed to a frame never exceeds this.
    f32 mMaxFrameTime = 1e10f;
    // Derive the game root from the program's own path.
    u32 mRootFromExePath = 1;
    // When not null, the game root itself (the program's path is not consulted).
    tFilePathPtr mRootPath;
};

// Holds the scene graph for those who keep a reference to its slot: the slot reads null once
// the scene graph is gone.
class tSceneGraphHolder : public tRefCounter
{
public:
    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

// A session invitation waiting for the game to act on it.
class tPendingInvite : public tRefCounter
{
public:
    s32 mUserIndex = 0;
    u64 mInviteId = 0;
};

// Enters every stored class whose files nothing else in the program names (scene definition
// kinds, byte, font, texture and effect files): without it the linker leaves them out and their
// files are refused as being of unknown classes. Again does nothing. The application's start-up
// calls it; so do the tools that load levels.
void fRegisterStoredRecordClasses() noexcept;

class tApplication
{
public:
    // Reads the high-resolution counter; tests inject their own.
    using tClock = std::function<Time::tStamp()>;
    // An editor hosting the engine hands over its window through this.
    using tHostWindowCallback = Platform::tWindow (*)(void* userData);

    static constexpr s32 cWindowWidth = 1280;
    static constexpr s32 cWindowHeight = 720;
    static constexpr const char* cSteamFailedMessage =
        "Couldn't initialize steam.\nPlease install/run steam.";
    // The drive through which the engine reaches a game root found from the program's path.
    static constexpr char cGameRootDrive = 'g';

    tApplication();
    virtual ~tApplication();
    tApplication(const tApplication&) = delete;
    tApplication& operator=(const tApplication&) = delete;

    static tApplication* fInstance() noexcept { return gInstance; }

    // The identity of a class in the class query: the address of one object of that class's own.
    using tClassIdentity = const void*;
    static tClassIdentity fClassIdentity() noexcept { return &gClassIdentity; }
    // The object when it is of the class the identity names or derives from it; null otherwise.
    virtual tApplication* fQueryDerived(tClassIdentity identity) noexcept
    {
        return identity == fClassIdentity() ? this : nullptr;
    }

    // The program's entry: stores the command line, starts, loops until asked to stop, shuts
    // down. The exit status after an orderly end (0 unless the game gave another), -1 when
    // start-up failed (nothing is shut down then).
    s32 fRun(std::string_view commandLine);
    // Stores the command line and only starts (a host that drives the frames itself).
    bool fInitOnly(std::string_view commandLine);
    bool fInit();
    void fShutdown();
    // The frame-timing rule: a time not above 0 is measured from the previous accepted frame.
    bool fPreTick(f32 time);
    void fTick();
    void fStep(f32 time);
    // The loop ends after the current frame; the program then ends in order with the status
    // (not 0: the game could not go on). A later request does not clear an earlier status.
    void fExitGame(s32 status = 0) noexcept
    {
        mExitStatus = mExitStatus != 0 ? mExitStatus : status;
        mKeepRunning = 0;
    }

    // The switch that lets the application tick the scene graph (on from the start).
    void fSetSimulationRunning(bool running) noexcept { mSimulationRunning = running ? 1 : 0; }
    bool fSimulationRunning() const noexcept { return mSimulationRunning != 0; }

    void fSetNextState(tApplicationState* state) { mPendingState = state; }
    tApplicationState* fCurrentState() const noexcept { return mCurrentState.fGetRawPtr(); }
    tApplicationState* fPendingState() const noexcept { return mPendingState.fGetRawPtr(); }
    // The frame's state switch (a pending state becomes current and begins) and the current
    // state's tick; a host that drives the frames itself may run it alone.
    void fTickStates();
    void fAddOptionsFile(const tOptionFilePtr& file);
    void fAddResource(tResourcePtr& out, const tResourceId& id, bool block);

    // The limits every new UDP peer takes, in milliseconds.
    void fSetNetworkTimeouts(u32 minimum, u32 maximum) noexcept;
    // False (nothing changed) while an invite of another user waits.
    bool fSetPendingInvite(s32 userIndex);

    // Accessors.
    const std::string& fCommandLine() const noexcept { return mCommandLine; }
    const std::string& fDevStart() const noexcept { return mDevStart; }
    tResourceDepot& fResourceDepot() noexcept { return *mResourceDepot; }
    tRefCounterPtr<tSceneGraph>& fSceneGraphRef() noexcept { return mSceneGraphHolder->mSceneGraph; }
    tSceneGraph* fSceneGraph() const noexcept { return mSceneGraphHolder->mSceneGraph.fGetRawPtr(); }
    f32 fTotalTime() const noexcept { return mTotalTime; }
    f32 fFrameDeltaTime() const noexcept { return mFrameDeltaTime; }
    const tFilePathPtr& fGameRootPath();
    const tFilePathPtr& fUserDataPath();
    tResourceLoadList& fAppResources() noexcept { return mAppResources; }
    bool fSysUiShowing() const noexcept { return mSysUiShowing != 0; }
    bool fHasFocus() const noexcept { return mHasFocus != 0; }
    bool fIsInitialised() const noexcept { return mInitialised != 0; }
    bool fKeepRunning() const noexcept { return mKeepRunning != 0; }
    tApplicationInfo& fAppInfo() noexcept { return mAppInfo; }
    tStandardProviders& fStandardProviders() noexcept { return mProviders; }
    tAppWindow& fWindow() noexcept { return mWindow; }
    // The sink the window's messages are offered to first; the application's own takes none.
    tAppMessageSink& fMessageSink() noexcept { return *mMessageSink; }
    // Replaces the sink (null puts back one that takes none).
    void fSetMessageSink(std::unique_ptr<tAppMessageSink> sink);
    const tGrowableArray<tOptionFilePtr>& fOptionsFiles() const noexcept { return mOptionsFiles; }
    const tRefCounterPtr<tPendingInvite>& fPendingInvite() const noexcept { return mPendingInvite; }
    void fClearPendingInvite() noexcept { mPendingInvite.fRelease(); }
    // The invitation id a new pending invite copies; the lobby of "connect_lobby" after start-up.
    u64 fInviteId() const noexcept { return mInviteId; }
    void fSetInviteId(u64 id) noexcept { mInviteId = id; }

    void fSetHostWindow(tHostWindowCallback callback, void* userData) noexcept
    {
        mHostWindowCallback = callback;
        mHostWindowUserData = userData;
    }
    void fSetClock(tClock clock);
    // Frames of the run loop follow each other at once, each `seconds` of game time (at least
    // the minimum frame time, at most the maximum); 0 goes back to real time.
    // A fixed step set ends uneven steps (below).
    void fSetFixedStep(f32 seconds) noexcept
    {
        mFixedStep = seconds > 0.0f ? seconds : 0.0f;
        mUnevenSteps = false;
    }
    f32 fFixedStep() const noexcept { return mFixedStep; }
    // With a fixed step: the frames' steps vary as a loaded machine's do, each drawn from a
    // sequence the seed fixes (the same seed, the same steps), from the fixed step, the shortest,
    // to the maximum frame time; mostly 1/60 s. 0 keeps every step the fixed one.
    void fSetUnevenSteps(u32 seed) noexcept
    {
        mUnevenSteps = seed != 0 && mFixedStep > 0.0f;
        mUnevenStepDraws.fSetState(seed);
    }
    // The step of the next frame of a run with a fixed step.
    f32 fNextFixedStep() noexcept;
    // Called at the end of every frame, after the game's tick (the frame is drawn by then), with
    // the number of frames run so far, this one included.
    using tFrameHook = std::function<void(u32 frame)>;
    void fSetFrameHook(tFrameHook hook) { mFrameHook = std::move(hook); }
    u32 fFrameCount() const noexcept { return mFrameCount; }

    // The position of a viewer, from which renderables measure their fade and sort distances:
    // the eye of its camera.
    static const Math::tVec3f& fViewerPosition(const Gfx::tCamera& viewer) noexcept;

    // The game root of a program whose folder (an operating-system path ending in "/") is
    // given: the folder cut before the later of its "/bin/" and "/src/" parts (in any case),
    // joined with "game" and the platform folder; with neither, the folder joined with "game".
    static std::string fGameRootFolder(std::string_view programFolder);
    // The command line of an argument vector: the program's path first, arguments holding
    // blanks in quotes, one space between.
    static std::string fCommandLineFromArguments(int argc, const char* const* argv);

    // Hooks -------------------------------------------------------------------------------------
    virtual void fConfigureApp(tApplicationInfo& info, s32& iconId) = 0;
    virtual void fTickApp() = 0;
    virtual void fStartup() = 0;
    virtual void fShutdownApp() = 0;
    virtual void fOnLocalUsersChanged() {}
    virtual void fOnSystemUiChange(bool) {}
    virtual void fOnSessionJoinRequest(s32) {}
    virtual void fOnPlatformNotice() {}
    virtual void fOnOnlineStateChanged() {}
    virtual void fOnPartyMembersChange() {}
    virtual void fOnInputDevicesChanged() {}
    virtual void fOnUserNotice(s32) {}
    virtual void fOnSystemNotice() {}
    virtual void fForEachLocalPlayer(const std::function<void(s32)>&) {}
    virtual void fMemoryCheckpoint() {}
    // The run loop has ended and the shutdown (which may end the process at once) comes next.
    virtual void fOnLoopEnded() {}
    // Called by the engine heap's out-of-memory report, on the thread whose allocation failed
    // and with that heap's lock held.
    virtual void fOnOutOfMemory() {}
    virtual void fResetFrameTimer();
    virtual void fTickInput();
    virtual void fResourceLists();
    // Called by a resource when its data has been unloaded.
    virtual void fOnResourceUnloaded(tResource*) {}

protected:
    // Platform part.
    bool fInitPlatform();
    void fSetGameRoot();
    void fQueryUserDataFolder();
    void fTickPlatform();
    void fShutdownPlatform() {}
    void fEndFramePlatform() {}

    // The game's start-up found it cannot go on: `fInit` fails once `fStartup` returns.
    void fFailStartup() noexcept { mStartupFailed = 1; }
    bool fStartupHasFailed() const noexcept { return mStartupFailed != 0; }

    tApplicationInfo mAppInfo;
    s32 mWindowIconId = -1;

private:
    void fReadRootOptionFiles();
    void fReadDepotOptionFiles();
    void fWarnUnknownOptionNames() const;

    // The gamepads', the mouse's and the local users' share of the frame.
    void fCaptureMouse();
    // True when a local user's sign-in state changed.
    bool fUpdateLocalUsers();
    // True when a gamepad's connected state changed during the frame.
    bool fUpdateGamepads();
    void fUpdateMouse();
    void fTickUsersDevMenus();
    Time::tStamp fNow() const { return mClock ? mClock() : Time::fGetStamp(); }
    void fResetFrameTimerAt(Time::tStamp now) noexcept;

    static tApplication* gInstance;
    static inline char gClassIdentity = 0;

    tAppWindow mWindow;
    std::unique_ptr<tAppMessageSink> mMessageSink;
    tRefCounterPtr<tPendingInvite> mPendingInvite;
    u64 mInviteId = 0;
    tApplicationStatePtr mCurrentState;
    tApplicationStatePtr mPendingState;
    void* mHostWindowUserData = nullptr;
    tHostWindowCallback mHostWindowCallback = nullptr;
    std::string mCommandLine;
    std::string mDevStart;
    u32 mInitialised = 0;
    u32 mStartupFailed = 0;
    std::unique_ptr<tResourceDepot> mResourceDepot;
    tStandardProviders mProviders;
    tResourceLoadList mStartupResources;
    tResourceLoadList mAppResources;
    tGrowableArray<tOptionFilePtr> mOptionsFiles;
    tClock mClock;
    f32 mFixedStep = 0.0f;
    bool mUnevenSteps = false;
    tRandom mUnevenStepDraws;
    tFrameHook mFrameHook;
    u32 mFrameCount = 0;
    Time::tStamp mTimerStamp = 0;
    f32 mTimerElapsed = 0.0f;
    u32 mTimerRunning = 1;
    u32 mSimulationRunning = 1;
    u32 mKeepRunning = 1;
    s32 mExitStatus = 0;
    f32 mTotalTime = 0.0f;
    f32 mFrameDeltaTime = 0.0f;
    u32 mHasFocus = 1;
    u32 mSysUiShowing = 0;
    tFilePathPtr mGameRootPath;
    tFilePathPtr mUserDataPath;
    tRefCounterPtr<tSceneGraphHolder> mSceneGraphHolder;
};

// The program's entry for a game: runs the application made on the heap with the program's
// arguments, deletes it and returns the exit status (-1, seen as 255, when start-up failed).
// Without a person to answer them, start-up's fatal messages go to standard error and the
// program goes on to end on its own.
int fApplicationMain(tApplication* application, int argc, const char* const* argv);
} // namespace Ekr
