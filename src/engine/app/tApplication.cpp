#include "engine/app/tApplication.hpp"

#include "engine/app/steam/tLeaderboardUploadWatcher.hpp"
#include "engine/app/steam/tSteamServices.hpp"
#include "engine/app/tCmdLineOption.hpp"
#include "engine/input/tTouchDevice.hpp"
#include "engine/base/debug/FatalError.hpp"
#include "engine/base/devtools/ToolEnvironment.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/fx/tFxFile.hpp"
#include "engine/ui/canvas/FontRecords.hpp"
#include "engine/gfx/visibility/tVisibilityList.hpp"
#include "engine/gfx/visibility/tVisibilityGroupSet.hpp"
#include "engine/input/tGamepad.hpp"
#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/physics/tPhysicsWorld.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/scene/files/tAttachmentEntity.hpp"
#include "engine/scene/files/tCameraEntity.hpp"
#include "engine/scene/files/tNavGraphEntity.hpp"
#include "engine/scene/files/tPathEntityDef.hpp"
#include "engine/scene/files/tNavMeshEntityDef.hpp"
#include "engine/gfxscene/LightRecords.hpp"
#include "engine/gfxscene/MeshRecords.hpp"
#include "engine/gfxscene/tHeightFieldChunkEntity.hpp"
#include "engine/gfxscene/tPathDecalEntity.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "engine/scene/files/tTileEntityDef.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/sync/tSync.hpp"
#include "engine/user/LocalUserFrame.hpp"
#include "engine/user/tUser.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/kernel/ProgramFolder.hpp"
#include "platform/net/Udp.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/thread/Thread.hpp"
#include "platform/user/MessageBox.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Ekr
{
tApplication* tApplication::gInstance = nullptr;

namespace
{
tDevVarBool gNetworkNoTimeout("Debug_Network_NoTimeout", false);
// Ends the process inside the shutdown, before the game's own shutdown runs, with the status
// the game gave.
tDevVarBool gQuitBeforeCrash("Hack_QuitBeforeCrash", true);

// The resource load priorities are 0 to 4: one file-reader queue each.
constexpr u32 cFileReaderQueues = 5;
constexpr const char* cOptionFileExtension = ".ini";
// The main window's extended style: a button on the task bar.
constexpr u32 cWsExAppWindow = 0x00040000;

// The start of the last case-insensitive match, or npos.
std::size_t fFindLastNoCase(const std::string& text, const char* pattern)
{
    std::size_t found = std::string::npos;
    for (const char* at = text.c_str(); (at = StringUtil::fFindNoCase(at, pattern)) != nullptr; ++at)
    {
        found = static_cast<std::size_t>(at - text.c_str());
    }
    return found;
}

// The engine heap's out-of-memory report and the resources' unloads reach the application
// through these.
void fHeapOutOfMemory()
{
    if (tApplication* const application = tApplication::fInstance())
    {
        application->fOnOutOfMemory();
    }
}

void fResourceUnloaded(tResource& resource)
{
    if (tApplication* const application = tApplication::fInstance())
    {
        application->fOnResourceUnloaded(&resource);
    }
}

// A box a person would answer: with nobody there, it is written out and answered "do not
// crash", so the program ends on its own path.
Platform::eMessageBoxAnswer fAnswerHeadless(const Platform::tMessageBoxRequest& request)
{
    std::fprintf(stderr, "[%s]\n%s\n", request.mCaption != nullptr ? request.mCaption : "",
                 request.mText != nullptr ? request.mText : "");
    std::fflush(stderr);
    switch (request.mButtons)
    {
        case Platform::eMessageBoxButtons::cYesNo:
            return Platform::eMessageBoxAnswer::cNo;
        case Platform::eMessageBoxButtons::cRetryCancel:
        case Platform::eMessageBoxButtons::cOkCancel:
            return Platform::eMessageBoxAnswer::cCancel;
        case Platform::eMessageBoxButtons::cOk:
            break;
    }
    return Platform::eMessageBoxAnswer::cOk;
}
} // namespace

void tApplicationState::fSetNextState(tApplicationState* state)
{
    mApplication.fSetNextState(state);
}

tApplication::tApplication()
    : mResourceDepot(std::make_unique<tResourceDepot>()), mStartupResources(*mResourceDepot),
      mAppResources(*mResourceDepot), mSceneGraphHolder(new tSceneGraphHolder)
{
    mTimerStamp = fNow();
    gInstance = this;
    fSetMessageSink(nullptr);
    tHeap::fSetMemorySummaryHook(&fHeapOutOfMemory);
    tResource::fSetUnloadedHook(&fResourceUnloaded);
    fSetFileReaderLevelCount(cFileReaderQueues);
}

tApplication::~tApplication()
{
    tHeap::fSetMemorySummaryHook(nullptr);
    tResource::fSetUnloadedHook(nullptr);
    if (tAppWindow::fMessageSink() == mMessageSink.get())
    {
        tAppWindow::fSetMessageSink(nullptr);
    }
    gInstance = nullptr;
    if (tSceneGraph* const sceneGraph = fSceneGraph();
        sceneGraph != nullptr && tSceneGraph::fApplicationSceneGraph() == sceneGraph)
    {
        tSceneGraph::fSetApplicationSceneGraph(nullptr);
    }
    mSceneGraphHolder->mSceneGraph.fRelease();
    mSceneGraphHolder.fRelease();
    mGameRootPath = tFilePathPtr();
    mUserDataPath = tFilePathPtr();
    mOptionsFiles.fSetCount(0);
    mStartupResources.fClear();
    mAppResources.fClear();
    mProviders = tStandardProviders();
    mResourceDepot.reset();
    mCurrentState.fRelease();
    mPendingState.fRelease();
}

void tApplication::fSetMessageSink(std::unique_ptr<tAppMessageSink> sink)
{
    if (!sink)
    {
        sink = std::make_unique<tAppMessageSink>();
    }
    tAppWindow::fSetMessageSink(sink.get());
    mMessageSink = std::move(sink);
}

void tApplication::fSetClock(tClock clock)
{
    mClock = std::move(clock);
    fResetFrameTimer();
}

s32 tApplication::fRun(std::string_view commandLine)
{
    mCommandLine.assign(commandLine);
    if (!fInit())
    {
        return -1;
    }
    // Frames start on a grid of absolute deadlines one minimum frame time apart: the loop sleeps to
    // the next one, so a frame that starts late does not move the ones after it. A loop more than a
    // whole period behind starts the grid again from now rather than hurrying to catch up. An
    // injected clock is never slept on (it alone says what time it is): frames that come too early
    // are then refused and asked for again, as they are with no minimum frame time.
    Time::tStamp deadline = fNow();
    while (mKeepRunning != 0)
    {
        if (mFixedStep > 0.0f)
        {
            // A step below the minimum would be refused for ever.
            fStep(std::max(fNextFixedStep(), mAppInfo.mMinFrameTime));
            continue;
        }
        const f32 period = mAppInfo.mMinFrameTime;
        if (period > 0.0f && !mClock && mTimerRunning != 0)
        {
            deadline = Time::fAddSeconds(deadline, period);
            Time::tStamp now = fNow();
            if (now > deadline && Time::fStampDeltaSeconds(deadline, now) > period)
            {
                deadline = now;
            }
            while (now < deadline)
            {
                Platform::fSleepMicroseconds(
                    static_cast<u64>(Time::fStampDeltaSeconds(now, deadline) * 1e6f) + 1);
                now = fNow();
            }
            // Timer jitter may leave the time since the last frame a hair short of the period.
            const f32 elapsed = Time::fStampDeltaSeconds(mTimerStamp, now);
            if (fPreTick(elapsed < period ? period : elapsed))
            {
                fTick();
            }
            continue;
        }
        if (fPreTick(-1.0f))
        {
            fTick();
        }
    }
    fOnLoopEnded();
    fShutdown();
    return mExitStatus;
}

bool tApplication::fInitOnly(std::string_view commandLine)
{
    mCommandLine.assign(commandLine);
    return fInit();
}

void fRegisterStoredRecordClasses() noexcept
{
    fRegisterByteFileClasses();
    Gui::fRegisterFontClasses();
    fRegisterTileEntityDefs();
    fRegisterCameraEntityDef();
    fRegisterAttachmentEntityDef();
    fRegisterPathEntityDef();
    fRegisterNavGraphEntityDef();
    fRegisterNavMeshEntityDef();
    fRegisterShapeEntityDef();
    fRegisterMeshEntityDef();
    fRegisterPathDecalEntityDef();
    fRegisterHeightFieldEntityDef();
    fRegisterLightEntityDef();
    Gfx::fRegisterTextureFileClasses();
    fRegisterFxFile();
}

bool tApplication::fInit()
{
    if (mInitialised != 0)
    {
        return true;
    }
    fConfigureApp(mAppInfo, mWindowIconId);
    fRegisterStoredRecordClasses();
    if (!fInitPlatform())
    {
        return false;
    }
    tSync::fInstance();
    fSetGameRoot();
    fReadRootOptionFiles();
    fResourceLists();
    fReadDepotOptionFiles();

    tPhysicsWorld::fRegisterWithSceneGraphs();
    Gfx::tVisibilityList::fRegisterWithSceneGraphs();
    Gfx::tVisibilityGroupSet::fRegisterWithSceneGraphs();
    // The renderer draws from two spatial sets of its own (the second for alternate
    // renderables).
    const tSceneGraph::tEngineSpatialSets& sets = tSceneGraph::fEngineSpatialSets();
    tSceneGraph::fSetRenderedSets(sets.mRendered[0], sets.mRendered[1]);
    // Ray queries search the first rendered set, then the collision shapes' set (where the
    // ground that vehicles' wheels probe for lies).
    tEntityQueryFilter::fSetRaySets(sets.mRendered[0], tShapeEntity::fShapeSpatialSetIndex(), -1);
    mSceneGraphHolder->mSceneGraph = new tSceneGraph();
    tSceneGraph::fSetApplicationSceneGraph(fSceneGraph());

    if (gNetworkNoTimeout)
    {
        fSetNetworkTimeouts(0xFFFFFFFFu, 0xFFFFFFFFu);
    }
    fStartup();
    fWarnUnknownOptionNames();
    mStartupResources.fClear();
    if (mStartupFailed != 0)
    {
        return false;
    }
    mInitialised = 1;
    return true;
}

void tApplication::fReadRootOptionFiles()
{
    // Only the files directly in the root, by full path.
    tPathArray files;
    FileSystem::fFindFiles(files, fGameRootPath(), true, false, cOptionFileExtension);
    for (const tFilePathPtr& path : files)
    {
        tOptionFilePtr file(new tOptionFile);
        if (file->fLoadFile(path))
        {
            fAddOptionsFile(file);
        }
    }
}

void tApplication::fReadDepotOptionFiles()
{
    tPathArray files;
    tPathArray folders;
    folders.fPushBack(tFilePathPtr(""));
    mResourceDepot->fListFiles(files, cOptionFileExtension, true, folders);
    for (const tFilePathPtr& path : files)
    {
        const tResourcePtr resource = mResourceDepot->fQuery(fResourceIdFromPath(path));
        // The game root's own files were read before the resource lists, by their full paths.
        if (!resource || (resource->fProvider() == mProviders.mGameFolder.fGetRawPtr() &&
                          path.fView().find('\\') == std::string_view::npos))
        {
            continue;
        }
        resource->fLoadDefault(this);
        resource->fBlockUntilLoaded();
        const tLoadInPlaceResourceBuffer* const buffer = resource->fBuffer();
        if (buffer == nullptr || buffer->fData() == nullptr)
        {
            continue;
        }
        tOptionFilePtr file(new tOptionFile(resource->fProvider() == mProviders.mPackages.fGetRawPtr()));
        if (file->fLoadText(reinterpret_cast<const char*>(buffer->fData()), buffer->fSize(), path.fCStr()))
        {
            fAddOptionsFile(file);
        }
    }
}

void tApplication::fWarnUnknownOptionNames() const
{
    // Once start-up has made the program's variables: a name none of them has sets nothing.
    const auto ownNames = [](std::string_view name) { return name == "@CmdLine" || name == "DevStart"; };
    for (const tOptionFilePtr& file : mOptionsFiles)
    {
        file->fWarnUnknownNames(ownNames);
    }
}

void tApplication::fAddOptionsFile(const tOptionFilePtr& file)
{
    // Copied first: a reference that lies inside the array must survive its growth.
    const tOptionFilePtr added = file;
    mOptionsFiles.fPushBack(added);
    if (const tOptionEntry* entry = added->fFind(tStringPtr("@CmdLine")))
    {
        mCommandLine = entry->mTextValue.fNull() ? std::string() : std::string(entry->mTextValue.fView());
    }
    if (const tOptionEntry* entry = added->fFind(tStringPtr("DevStart")))
    {
        mDevStart = entry->mTextValue.fNull() ? std::string() : std::string(entry->mTextValue.fView());
    }
}

void tApplication::fResourceLists()
{
    if (tCmdLineOption("logRes", mCommandLine).mFound)
    {
        mResourceDepot->fOpenQueryLog(tResourceDepot::fQueryLogPath());
    }
    // The depot asks its providers in the order they are added: packages first, then the game
    // root's loose files (told by "meta.sacb" which exist), then the user's data folder.
    mProviders = fAddStandardProviders(*mResourceDepot, fGameRootPath(), fUserDataPath());
    // The meta index is loading at the most urgent priority; its outcome is told now.
    if (mProviders.mMetaIndex)
    {
        mProviders.mMetaIndex->fBlockUntilLoaded();
    }
    fWarnUnlessLoaded(mProviders.mMetaIndex.fGetRawPtr(), tFilePathPtr(cMetaIndexName),
                      "loose files are looked for on the disk");
}

void tApplication::fAddResource(tResourcePtr& out, const tResourceId& id, bool block)
{
    out = mAppResources.fAdd(id);
    if (out && block)
    {
        out->fBlockUntilLoaded();
    }
}

void tApplication::fResetFrameTimer()
{
    fResetFrameTimerAt(fNow());
}

void tApplication::fResetFrameTimerAt(Time::tStamp now) noexcept
{
    mTimerStamp = now;
    mTimerElapsed = 0.0f;
}

bool tApplication::fPreTick(f32 time)
{
    // One reading of the clock a frame: the time it measures is where the next frame's begins,
    // so no time passes unmeasured between the two (a clock that moves on with every reading
    // would otherwise count each frame twice).
    const bool measured = !(time > 0.0f);
    Time::tStamp now = mTimerStamp;
    if (measured)
    {
        if (mTimerRunning != 0)
        {
            now = fNow();
            mTimerElapsed = Time::fStampDeltaSeconds(mTimerStamp, now);
        }
        time = mTimerElapsed;
    }
    if (time < mAppInfo.mMinFrameTime)
    {
        return false;
    }
    if (time > mAppInfo.mMaxFrameTime)
    {
        time = mAppInfo.mMaxFrameTime;
    }
    if (measured && mTimerRunning != 0)
    {
        fResetFrameTimerAt(now);
    }
    else
    {
        fResetFrameTimer();
    }
    mFrameDeltaTime = time;
    mTotalTime += time;
    return true;
}

f32 tApplication::fNextFixedStep() noexcept
{
    if (!mUnevenSteps)
    {
        return mFixedStep;
    }
    // Frames a second of each kind of frame and how many in a hundred come at it; 0 is the
    // longest a frame may cover (a hitch).
    static constexpr struct
    {
        f32 mRate;
        s32 mShare;
    } cSteps[] = {{120.0f, 15}, {90.0f, 10}, {60.0f, 30}, {50.0f, 15},
                  {40.0f, 10},  {30.0f, 10}, {20.0f, 7},  {0.0f, 3}};
    const f32 longest =
        std::max(mAppInfo.mMaxFrameTime > 0.0f ? mAppInfo.mMaxFrameTime : 1.0f / 15.0f, mFixedStep);
    s32 draw = mUnevenStepDraws.fInt(0, 99);
    for (const auto& step : cSteps)
    {
        if ((draw -= step.mShare) < 0)
        {
            return step.mRate > 0.0f ? std::clamp(1.0f / step.mRate, mFixedStep, longest) : longest;
        }
    }
    return longest; // the shares make a hundred
}

void tApplication::fStep(f32 time)
{
    if (fPreTick(time))
    {
        fTick();
    }
}

void tApplication::fTick()
{
    if (tSceneGraph* const sceneGraph = fSceneGraph())
    {
        sceneGraph->fBeginFrame();
    }
    fTickPlatform();
    mResourceDepot->fUpdateLoads();
    fPollSharedState();
    fCaptureMouse();
    if (fUpdateLocalUsers())
    {
        fOnLocalUsersChanged();
    }
    fTickInput();
    fTickStates();
    fTickApp();
    fEndFramePlatform();
    ++mFrameCount;
    if (mFrameHook)
    {
        mFrameHook(mFrameCount);
    }
}

void tApplication::fTickStates()
{
    if (mPendingState)
    {
        if (mPendingState != mCurrentState)
        {
            mCurrentState = mPendingState;
        }
        // The same state set again begins again.
        const tApplicationStatePtr beginning = mCurrentState;
        mPendingState.fRelease();
        beginning->fBegin();
    }
    if (mCurrentState)
    {
        const tApplicationStatePtr current = mCurrentState;
        current->fTick();
    }
}

void tApplication::fCaptureMouse()
{
    fCaptureInputFrame(mWindow.fWindow(), mFrameDeltaTime);
}

bool tApplication::fUpdateLocalUsers()
{
    return tUser::fUpdateLocalUsers();
}

bool tApplication::fUpdateGamepads()
{
    return tGamepad::fUpdateAll(mFrameDeltaTime, mHasFocus != 0);
}

void tApplication::fUpdateMouse()
{
    tMouse::fInstance().fUpdate(mFrameDeltaTime, mHasFocus != 0);
}

void tApplication::fTickUsersDevMenus()
{
    tUser::fTickLocalUserDevMenus(mFrameDeltaTime);
}

void tApplication::fTickInput()
{
    const bool gamepadsChanged = fUpdateGamepads();
    fUpdateMouse();
    tKeyboard::fInstance().fUpdate(mFrameDeltaTime, mHasFocus != 0);
    tTouchDevice::fInstance()->fUpdate(mFrameDeltaTime, mHasFocus != 0);
    fTickUsersDevMenus();
    if (gamepadsChanged)
    {
        fOnInputDevicesChanged();
    }
}

void tApplication::fShutdown()
{
    if (gQuitBeforeCrash)
    {
        std::fflush(nullptr);
        std::_Exit(mExitStatus);
    }
    if (tSceneGraph* const sceneGraph = fSceneGraph())
    {
        // The co-render list of the last frame may still run on the workers: it must be over
        // before the game lets go of the logics in it.
        sceneGraph->fJoinCoRender();
        sceneGraph->fBeginFrame();
    }
    mAppResources.fClear();
    fShutdownApp();
    fShutdownPlatform();
}

// Platform part ---------------------------------------------------------------------------------

bool tApplication::fInitPlatform()
{
    if (!tSteamServices::fInstance().fInit())
    {
        fFatalError(cSteamFailedMessage);
        return false;
    }
    // A failed start is found out later by the network code.
    Platform::fUdpStartup();
    if (mHostWindowCallback == nullptr)
    {
        // A frame the user can resize; the screen's back buffers follow its size.
        if (!mWindow.fCreate(mAppInfo.mAppName.c_str(), cWindowWidth, cWindowHeight, mWindowIconId, 4,
                             Platform::cWsCaption | Platform::cWsSysMenu | Platform::cWsMinimizeBox |
                                 Platform::cWsMaximizeBox | Platform::cWsThickFrame,
                             cWsExAppWindow, tAppWindow::cCentred, tAppWindow::cCentred))
        {
            return false;
        }
        if (!mAppInfo.mWindowTitle.empty())
        {
            Platform::fSetWindowText(mWindow.fWindow(), mAppInfo.mWindowTitle.c_str());
        }
        return true;
    }
    const Platform::tWindow host = mHostWindowCallback(mHostWindowUserData);
    if (host == nullptr)
    {
        return false;
    }
    mWindow.fAttach(host);
    return true;
}

const Math::tVec3f& tApplication::fViewerPosition(const Gfx::tCamera& viewer) noexcept
{
    return viewer.fEye();
}

std::string tApplication::fGameRootFolder(std::string_view programFolderView)
{
    const std::string programFolder(programFolderView);
    const std::size_t bin = fFindLastNoCase(programFolder, "/bin/");
    const std::size_t src = fFindLastNoCase(programFolder, "/src/");
    std::size_t cut = std::string_view::npos;
    if (bin != std::string_view::npos)
    {
        cut = bin;
    }
    if (src != std::string_view::npos && (cut == std::string_view::npos || src > cut))
    {
        cut = src;
    }
    if (cut == std::string_view::npos)
    {
        std::string root(programFolder);
        if (!root.empty() && root.back() != '/')
        {
            root += '/';
        }
        return root + "game";
    }
    return ToolEnvironment::fGameDataRoot(programFolder.substr(0, cut), '/');
}

void tApplication::fSetGameRoot()
{
    if (!mAppInfo.mRootPath.fNull())
    {
        mGameRootPath = mAppInfo.mRootPath;
    }
    else if (mAppInfo.mRootFromExePath == 0)
    {
        return;
    }
    else
    {
        // The folder enters the engine as a drive of its own: the engine's paths are not the
        // operating system's.
        const std::string program = Platform::fProgramPath();
        const std::size_t slash = program.find_last_of('/');
        const std::string folder =
            slash == std::string::npos ? std::string("./") : program.substr(0, slash + 1);
        Platform::fSetDriveFolder(cGameRootDrive, fGameRootFolder(folder));
        mGameRootPath = tFilePathPtr(std::string(1, cGameRootDrive) + ":");
    }
    std::string osRoot;
    if (!Platform::fTranslatePath(mGameRootPath.fView(), osRoot) || !Platform::fSetWorkingDirectory(osRoot))
    {
        fLogRaw(LOG_GROUP_RESOURCE,
                "WARNING: the game root %s is not a folder that can be entered; no data is found\n",
                osRoot.empty() ? mGameRootPath.fCStr() : osRoot.c_str());
    }
}

const tFilePathPtr& tApplication::fGameRootPath()
{
    if (mGameRootPath.fNull())
    {
        fSetGameRoot();
    }
    return mGameRootPath;
}

void tApplication::fQueryUserDataFolder()
{
    char folder[2048] = {};
    Platform::Steam::fGetUserDataFolder(folder, sizeof(folder));
    // The client names an operating-system folder: it enters the engine as a drive of its own.
    mUserDataPath =
        tFilePathPtr(folder[0] == '/' ? Platform::fHostFolderAsEnginePath(folder) : std::string());
}

const tFilePathPtr& tApplication::fUserDataPath()
{
    if (mUserDataPath.fNull())
    {
        fQueryUserDataFolder();
    }
    return mUserDataPath;
}

void tApplication::fTickPlatform()
{
    if (!mWindow.fPumpMessages())
    {
        mKeepRunning = 0;
    }
    mHasFocus = mWindow.fWindow() != nullptr && Platform::fForegroundWindow() == mWindow.fWindow() ? 1 : 0;
    tSteamServices::fInstance().fTick();
    tLeaderboardUploadWatcher::fTickAll();
}

void tApplication::fSetNetworkTimeouts(u32 minimum, u32 maximum) noexcept
{
    Platform::fSetUdpPeerTimeouts(minimum, maximum);
}

bool tApplication::fSetPendingInvite(s32 userIndex)
{
    if (mPendingInvite && mPendingInvite->mUserIndex != userIndex)
    {
        return false;
    }
    tRefCounterPtr<tPendingInvite> invite(new tPendingInvite);
    invite->mUserIndex = userIndex;
    invite->mInviteId = mInviteId;
    mPendingInvite = invite;
    return true;
}

std::string tApplication::fCommandLineFromArguments(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i)
    {
        const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
        if (i != 0)
        {
            line += ' ';
        }
        const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
        if (quote)
        {
            line += '"';
        }
        line += argument;
        if (quote)
        {
            line += '"';
        }
    }
    return line;
}

int fApplicationMain(tApplication* application, int argc, const char* const* argv)
{
    if (application == nullptr)
    {
        return -1;
    }
    Platform::fSetMessageBoxHook(&fAnswerHeadless);
    const s32 result = application->fRun(tApplication::fCommandLineFromArguments(argc, argv));
    delete application;
    return result;
}
} // namespace Ekr
