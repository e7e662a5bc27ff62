/*
 * Runs a game application from start-up through its frames to shutdown. fStartup loads the
 * settings, then sets up the script VM, scene graph, screen, audio, localisation and local users
 * in an order where later steps use what earlier ones made. fTickApp drives one frame: scene and
 * game world, rendering together with the UI tick, audio, then a reload of changed resources.
 * mCore owns the shared objects, and many are also published through process-wide pointers that
 * fShutdownApp and the destructor take back. Callbacks without an object of their own reach the
 * application through gInstance, and log lines feed the on-screen warnings.
 */
#include "engine/app/tGameAppBase.hpp"

#include "engine/app/steam/tAchievementData.hpp"
#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/tCmdLineOption.hpp"
#include "engine/app/tProjectFile.hpp"
#include "engine/app/tRemoteConnection.hpp"
#include "engine/anim/AnimScriptExports.hpp"
#include "engine/app/tEntityStatsProbe.hpp"
#include "engine/app/tStatsOverlay.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/camera/tFollowPathCameraController.hpp"
#include "engine/base/memory/tDebugWatcher.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/memory/tMemoryProviders.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "engine/fx/tAudioLogic.hpp"
#include "engine/fx/tFxSystem.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/fx/tLenseFlareCanvas.hpp"
#include "engine/ui/canvas/tFont.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/movies/tMoviePlayer.hpp"
#include "engine/gfx/screen/GfxScriptExports.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCanvases.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/gfx/screen/tScreenWorld.hpp"
#include "engine/gfx/lights/LightParams.hpp"
#include "engine/gfxscene/MeshScriptExports.hpp"
#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/gfxscene/tMeshEntity.hpp"
#include "engine/resource/package/tFilePackageResourceProvider.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tLoadInPlaceResourceBuffer.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/depot/tLoadInPlaceResourceBuffer.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/SceneScriptExports.hpp"
#include "engine/scene/breakables/Effects.hpp"
#include "engine/scene/breakables/tUberBreakableLogic.hpp"
#include "engine/scene/shapes/ShapeScriptExports.hpp"
#include "engine/scene/vehicles/VehicleScriptExports.hpp"
#include "engine/scene/goals/tEkrAIGoal.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/canvas/tAsyncTexturedQuad.hpp"
#include "engine/ui/canvas/tColoredQuad.hpp"
#include "engine/user/tDevMenuDisplay.hpp"
#include "engine/ui/canvas/tLineList.hpp"
#include "engine/ui/canvas/tMutableTexturedQuad.hpp"
#include "engine/ui/canvas/tTexturedQuad.hpp"
#include "engine/ui/tCanvasLayer.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiLoadCanvas.hpp"
#include "engine/ui/tLoadScreen.hpp"
#include "engine/scene/world/tRunListEvents.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiSystem.hpp"
#include "engine/ui/tGamerPictureQuad.hpp"
#include "engine/ui/tMovieQuad.hpp"
#include "engine/user/LocalUserFrame.hpp"
#include "engine/user/tFreeCamera.hpp"
#include "engine/user/tUser.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <thread>

namespace Ekr
{
namespace
{
// Shared by both warnings of fLoadProjectSettings, the one for a file that does not load and the
// one for a file that does not parse.
constexpr const char* cDefaultsUsed = "the project settings keep their defaults";

// Milliseconds that fTickApp sleeps in a frame. Zero skips the sleep call altogether.
tDevVarU32 gSleepPerFrame("Debug_Time_SleepPerFrame", 0, 0, 1000);
// Multiplies the frame time after fTickApp has capped or fixed it, so it also stretches single
// steps and captured frames.
tDevVarFloat gTimeFactor("Debug_Time_Factor", 1.0f, 0.01f, 10.0f, 2);
// Checked when a line is logged, not when warnings are shown: switching it off stops new entries,
// while those already collected stay and age as usual.
tDevVarBool gWarnEnable("Debug_Warn_Enable", true);
// Chooses where fRenderStep ticks the UI: on, the tick is handed to the screen's render call; off,
// it runs before the frame is prepared.
tDevVarBool gAsyncCanvasTick("Renderer_Settings_EnableAsyncCanvasTick", true);
tDevVarBool gHideHudRoot("Game_HideHudRoot", false);
tDevVarBool gFullScreen("Renderer_Settings_FullScreen", true);
// This size and the one below are starting values for the screen options. fCreateScreen lets the
// display settings, and then the program's own window size, replace them.
tDevVarU32 gFullScreenResX("Renderer_Settings_DefaultFullScreenResX", 1280);
tDevVarU32 gFullScreenResY("Renderer_Settings_DefaultFullScreenResY", 720);

// The notifications the application raises to script, by name and value.
struct tSystemEvent
{
    const char* mName;
    s32 mValue;
};
// The values are written out because they cannot be counted from the position in the table: 65548
// and 65562 are not used. fExportApplicationScript turns each entry into a script constant, so
// scripts depend on both the spelling and the number.
constexpr tSystemEvent cSystemEvents[] = {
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

// Returns a view into the caller's text, so it copies nothing and is valid just as long as that
// text. Breaks inside the text stay: "\r\none\ntwo\n" becomes "one\ntwo", and a text of nothing
// but breaks becomes empty.
std::string_view fTrimLineBreaks(std::string_view text) noexcept
{
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    {
        text.remove_suffix(1);
    }
    return text;
}

// Script members of the application and of this base --------------------------------------------

void fScriptExitGame(tApplication* app, s32)
{
    app->fExitGame();
}

bool fScriptSysUiShowing(tApplication* app)
{
    return app->fSysUiShowing();
}

// Answers -1 for whatever arguments the script passes, so a script that calls it must be ready for
// a result that is no valid index.
s32 fScriptFindActiveLocalUser(tApplication*, s32, s32)
{
    return -1;
}

tSceneGraph* fScriptSceneGraph(tApplication* app)
{
    return app->fSceneGraph();
}

tScriptObject fScriptHudRoot(tGameAppBase* app)
{
    return app->fCore().mHudRoot.mScript;
}

tScriptObject fScriptHudLayer(tGameAppBase* app, tStringPtr name)
{
    return app->fHudLayer(name);
}

tScriptObject fScriptLoadingCanvas(tGameAppBase* app)
{
    return app->fCore().mLoadingCanvas.mScript;
}

tScriptObject fScriptWarningCanvas(tGameAppBase* app)
{
    return app->fCore().mWarningCanvas.mScript;
}

tScriptObject fScriptStatusCanvas(tGameAppBase* app)
{
    return app->fCore().mStatusCanvas.mScript;
}

// Script integers are signed while the application counts viewports unsigned. A negative index
// gives a default rectangle, the same answer that fComputeViewportRect gives for an index past the
// last viewport.
Math::tRect fScriptComputeViewportRect(tGameAppBase* app, s32 index)
{
    return index < 0 ? Math::tRect() : app->fComputeViewportRect(static_cast<u32>(index));
}

Math::tRect fScriptComputeViewportSafeRect(tGameAppBase* app, s32 index)
{
    return index < 0 ? Math::tRect() : app->fComputeViewportSafeRect(static_cast<u32>(index));
}

bool fScriptIsSnapped(tGameAppBase*)
{
    return false;
}

// The window layer has no minimised state: the game is always visible.
bool fScriptIsVisible(tGameAppBase*)
{
    return true;
}

// No default light exists until the renderer's lights come: scripts see null.
SQInteger fScriptDefaultLight(HSQUIRRELVM vm)
{
    // Squirrel takes a native function's result from the top of the stack, and the returned 1
    // tells it that a value is there. Returning 0 would leave the pushed null unused.
    sq_pushnull(vm);
    return 1;
}

// Hands out the raw pointer, so a script's reference does not keep the audio system alive. It is
// null while the application has no audio system.
tAudioSystem* fScriptAudio(tGameAppBase* app)
{
    return app->fAudio().fGetRawPtr();
}

void fScriptFadeToBlack(tGameAppBase* app, f32 seconds)
{
    app->fFadeToBlack(seconds);
}
// The localised font of a slot.
const tFontResourcePtr& fLocalisedFont(s32 slot)
{
    return tLocMgr::fInstance().fFontForIndex(slot);
}

// The "Gui" script classes of the canvases the application's layers and scripts make.
void fExportCanvasScriptInterfaces(tScriptVm& vm)
{
    Gui::tCanvasFrame::fExportScriptInterface(vm);
    Gui::tColoredQuad::fExportScriptInterface(vm);
    Gui::tLineList::fExportScriptInterface(vm);
    Gui::tAnimatedQuad::fExportScriptInterface(vm);
    Gui::tAsyncTexturedQuad::fExportScriptInterface(vm);
    Gui::tMutableTexturedQuad::fExportScriptInterface(vm);
    Gui::tText::fExportScriptInterface(vm);
    Gui::tFuiCanvas::fExportScriptInterface(vm);
    Gui::tFuiLoadCanvas::fExportScriptInterface(vm);
    Gui::tLoadScreen::fExportScriptInterface(vm);
    Gui::tMovieQuad::fExportScriptInterface(vm);
    Gui::tGamerPictureQuad::fExportScriptInterface(vm);
    Gui::tLenseFlareCanvas::fExportScriptInterface(vm);
}

// Installed as the player of breakable effects by the constructor. False tells the caller that the
// name is no game effect and nothing was played; true means the effect was passed on, with the
// entity as its owner argument.
bool fPlaySceneEffect(tEntity& entity, const tStringPtr& name, const Effects::tEffectParams& params)
{
    tGameEffects& effects = tGameEffects::fInstance();
    if (!effects.fIsEffect(name))
    {
        return false;
    }
    tGameEffectParams played;
    // Points into the caller's parameters, which live at least until this function returns. Null
    // stands for an effect without a transform of its own.
    played.mTransform = params.mHasTransform ? &params.mTransform : nullptr;
    effects.fPlayEffect(&entity, name, played);
    return true;
}
} // namespace

// Set by the constructor and cleared by the destructor, there just if it still names the object
// being destroyed. A later application that has taken the place is therefore left registered.
tGameAppBase* tGameAppBase::gInstance = nullptr;

bool tGameAppBase::fAudioDisabled() noexcept
{
    return tAudioSystem::fIsDisabled();
}

// The instance pointer is set before the log output is added, because fOnLogLine is static and
// finds its application through that pointer.
tGameAppBase::tGameAppBase() : mCore(new tAppCore)
{
    gInstance = this;
    fAddLogOutput(&fOnLogLine);
    // Breakables play their effects as the game's named effects.
    Effects::fSetPlayer(&fPlaySceneEffect);
    // The meshes a breakable's scene file draws are its fragments and looks.
    tUberBreakableLogic::fSetDrawnMeshClass(&Gfx::tMeshEntity::cClassToken);
}

// Has to cope with an application that was shut down, one that stopped half way through start-up
// and one that never started. Shared pointers such as the UI's screen, the debug drawing and the
// scene depot are compared with this application's own first, so that another owner's objects are
// not taken away.
tGameAppBase::~tGameAppBase()
{
    // No line may reach the warnings once they are gone, nor a size message the screen.
    fRemoveLogOutput(&fOnLogLine);
    Effects::fSetPlayer(nullptr);
    tUberBreakableLogic::fSetDrawnMeshClass(nullptr);
    tAppWindow::fClearResizeHook(this);
    // Destroyed without its shutdown, the application still takes the UI off its screen and
    // depot: the UI outlives it, and its next movie would reach for the gone screen.
    tFuiSystem& ui = tFuiSystem::fInstance();
    // After fShutdownApp the screen pointer is empty, so this block is skipped and the UI is not
    // shut down a second time.
    if (mCore->mScreen && ui.fScreen() == mCore->mScreen.fGetRawPtr())
    {
        ui.fShutdown();
        ui.fSetHudRoot(nullptr);
        ui.fSetScreen(nullptr);
        ui.fSetResourceDepot(nullptr);
        tMoviePlayer::fSetResourceDepot(nullptr);
    }
    if (tDebugDraw::fInstance() == &mCore->mDebugGeometry)
    {
        tDebugDraw::fSetInstance(nullptr);
    }
    if (tDevice::fInstance() == mCore->mDevice)
    {
        tDevice::fInstance().fRelease();
    }
    if (tAudioSystem::fInstance() == mCore->mAudio)
    {
        tAudioSystem::fInstance().fRelease();
    }
    // The scene's entities go while the VM still stands: their logics let go of script goals
    // and instances (the scene graph itself is released later, by the application).
    if (tSceneGraph* const sceneGraph = fSceneGraph())
    {
        sceneGraph->fClear();
    }
    // A start-up that stopped early leaves script objects that refer to this application.
    if (mScriptStarted != 0)
    {
        tScriptVm::fInstance().fReset();
    }
    // The VM's record of the script files run outlives its resets, but what this application's
    // scripts defined went with its VM: an application made after this one runs them again.
    tScriptVm::fInstance().fRunScripts().clear();
    // Harmless after a regular shutdown: the sources are gone by then and fStopLocalisation
    // returns after clearing two font pointers.
    fStopLocalisation();
    // Nor do the local users keep its screen: a guest who joins a later game would take a
    // viewport of the gone screen.
    if (mCore->mScreen && tUser::fUserScreen() == mCore->mScreen.fGetRawPtr())
    {
        fStopLocalUsers();
    }
    // The depot goes with the application, also after a start-up that never shut down.
    if (fSceneDepot() == &fResourceDepot())
    {
        fSetSceneDepot(nullptr);
    }
    if (gInstance == this)
    {
        gInstance = nullptr;
    }
}

// Start-up -----------------------------------------------------------------------------------------

void tGameAppBase::fStartup()
{
    // A build made later than this one asks for a reload (see the frame's last step).
    mBuildStampReload.fReadNow();
    // Scene files spawned by entities come from the application's depot.
    fSetSceneDepot(&fResourceDepot());
    fInstallSceneWatcherHooks();
    fMainPackage();
    fLoadProjectSettings();
    fStartupScript();
    fSetupSceneGraph();
    fCreateScreen();
    // fCreateScreen returns without a screen when the device is unusable, so this check also keeps
    // the steps below from using a null screen.
    if (!mCore->mDevice || !mCore->mDevice->fUsable())
    {
        // Nothing may go on without a device, whatever the fatal-error handler chose.
        fFailStartup();
        return;
    }
    fAfterCreateScreen();
    fStartAudio();
    fCreatePostEffects();
    fCreateLevelHolder();
    fAfterTestLoad();
    fStartLocalisation();
    fPreload();
    // The users' dev menus draw over everything else, on the status layer, and flip the game's
    // pause.
    tDevMenuDisplay::fSetCanvasParent(mCore->mStatusCanvas.mCanvas.fGetRawPtr());
    // Both hooks look the application up at the time of the call instead of capturing it. With no
    // application the game counts as not paused and a request to pause does nothing.
    tDevMenuDisplay::fSetPauseHooks(
        []
        {
            const tGameAppBase* const app = tGameAppBase::fInstance();
            return app != nullptr && app->fIsPaused();
        },
        [](bool paused)
        {
            if (tGameAppBase* const app = tGameAppBase::fInstance())
            {
                app->fPause(paused);
            }
        });
    fStartLocalUsers(mCore->mScreen.fGetRawPtr(), fWindow().fWindow(), mDevFont.fGetRawPtr(), "");
    fSetupInputDevices();
    fAfterPreloads();
    // The lobby the command line asks to join, for the game's session code.
    const tCmdLineOption lobby("connect_lobby", fCommandLine());
    u64 lobbyId = 0;
    // Three cases: a value that reads as a number is kept as the invite id, an option that is
    // present but unreadable is reported, and an absent option passes silently.
    if (lobby.fValueAsU64(lobbyId))
    {
        fSetInviteId(lobbyId);
    }
    else if (lobby.mFound)
    {
        fLogRaw(LOG_GROUP_NONE, "Warning: connect_lobby \"%s\" is no lobby id; no lobby is joined\n",
                lobby.mValue.c_str());
    }
}

// Maintains the resource heap and the main heap, the same two whose figures appear in the
// statistics overlay.
void tGameAppBase::fMemoryCheckpoint()
{
    tResourceMemoryProvider::fInstance().fMaintain();
    tMainMemoryProvider::fInstance().fMaintain();
}

void tGameAppBase::fOnOutOfMemory()
{
    tResourceMemoryProvider::fInstance().fLogSummary();
    tMainMemoryProvider::fInstance().fLogSummary();
}

// Opens the package through the package provider and, on success, also records it in mPackages,
// where fFindPackage and fRemovePackage look it up. False covers three cases: no provider, a
// package that is not there, and one that failed to load; the last alone is logged.
bool tGameAppBase::fAddPackage(const tFilePathPtr& folder, const tFilePathPtr& name)
{
    tFilePackageResourceProvider* const provider = fStandardProviders().mPackages.fGetRawPtr();
    if (provider == nullptr)
    {
        return false;
    }
    std::string failure;
    // The failure text separates the two ways of getting no package: it stays empty when there is
    // simply none, and holds the reason when one was found but could not be used.
    tFilePackagePtr package = fOpenPackage(fResourceDepot(), *provider, folder, name, false, &failure);
    if (!package)
    {
        // A package that is not there is no fault: the game then runs on its loose files.
        if (!failure.empty())
        {
            const tFilePathPtr path = folder.fEmpty() ? name : tFilePathPtr::fConstructPath(folder, name);
            fLogRaw(LOG_GROUP_RESOURCE, "WARNING: cannot load %s: %s; it is not mounted\n", path.fCStr(),
                    failure.c_str());
        }
        return false;
    }
    mPackages.fPushBack(package);
    return true;
}

// Matches on the path of the package's resource, not on the folder and name given to fAddPackage,
// and passes over entries without a resource. The pointer returned is not an owning one: it holds
// as long as the package stays in mPackages or something else keeps it.
tFilePackage* tGameAppBase::fFindPackage(const tFilePathPtr& path) const noexcept
{
    for (const tFilePackagePtr& package : mPackages)
    {
        if (package->fResource() && package->fResource()->fId().mPath == path)
        {
            return package.fGetRawPtr();
        }
    }
    return nullptr;
}

// Undoes fAddPackage for the first package with this path and stops there. False means that none
// matched and nothing was changed.
bool tGameAppBase::fRemovePackage(const tFilePathPtr& path)
{
    for (u32 i = 0; i < mPackages.fCount(); ++i)
    {
        // A copy of the pointer rather than a reference to the array's element, so the package
        // stays alive through the removal below even when the array held the last other reference.
        const tFilePackagePtr package = mPackages[i];
        if (!package->fResource() || package->fResource()->fId().mPath != path)
        {
            continue;
        }
        if (tFilePackageResourceProvider* const provider = fStandardProviders().mPackages.fGetRawPtr())
        {
            provider->fRemovePackage(*package);
        }
        // Erasing in order keeps the remaining packages in the sequence they were added. The index
        // is not used again, because the method returns right after.
        mPackages.fEraseOrdered(i);
        return true;
    }
    return false;
}

// Loads the settings file through the depot and parses its bytes in place. A missing or malformed
// file is a warning and not an error, and start-up goes on.
void tGameAppBase::fLoadProjectSettings()
{
    const tResourceId id = fResourceIdFromPath(tFilePathPtr(cProjectSettingsName));
    fAddResource(mProjectResource, id, true);
    if (fWarnUnlessLoaded(mProjectResource.fGetRawPtr(), id.mPath, cDefaultsUsed))
    {
        const tLoadInPlaceResourceBuffer* const buffer = mProjectResource->fBuffer();
        // A resource that loaded without any data is passed over without a parse and without a
        // warning. The view needs the explicit size, as the bytes are not taken to end in a zero.
        if (buffer != nullptr && buffer->fData() != nullptr &&
            !tProjectFile::fInstance().fLoad(
                std::string_view(reinterpret_cast<const char*>(buffer->fData()), buffer->fSize())))
        {
            fLogRaw(LOG_GROUP_RESOURCE, "WARNING: cannot read %s: not a project settings document; %s\n",
                    id.mPath.fCStr(), cDefaultsUsed);
        }
    }
    // Published whether or not the file loaded: the defaults count too.
    fRenderableLodSwitch() = tProjectFile::fInstance().EngineConfig.Renderer.EnableLOD;
    Gfx::tLightProjectSettings::fInstance() = {
        tProjectFile::fInstance().EngineConfig.Renderer.PointLightIntensityMultiplier,
        tProjectFile::fInstance().EngineConfig.Renderer.PointLightSizeMultiplier};
}

// Installs the exporters that bind native classes to script and then has the VM register its
// engine classes. An exporter added later belongs before the call to fRegisterEngineClasses, so
// that it is in place when the registration runs.
void tGameAppBase::fStartupScript()
{
    tScriptVm& vm = tScriptVm::fInstance();
    // Raised before the first exporter is set, so that the destructor resets the VM even when
    // start-up stops somewhere in the steps below.
    mScriptStarted = 1;
    tScriptVm::fSetEngineExporter(tScriptVm::cExportApplication, &fExportApplicationScript);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportGameAppBase, &fExportGameAppBaseScript);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportLeaderboard, &tLeaderboard::fExportScriptInterface);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportRemoteConnection,
                                  &tRemoteConnection::fExportScriptInterface);
    tScriptVm::fSetEngineExporter(tScriptVm::cExportAchievementData,
                                  &tAchievementData::fExportScriptInterface);
    fRegisterEngineFlashFunctions();
    fSetLocalUserScriptExporters();
    fRegisterSceneScriptExporters();
    fRegisterGfxScriptExporters();
    fRegisterMeshScriptExporters();
    tFollowPathCameraController::fRegisterScriptExporter();
    Gfx::fRegisterLightScriptExporter();
    Gfx::fRegisterLightMaker();
    fRegisterShapeScriptExporters();
    fRegisterVehicleScriptExporters();
    tUberBreakableLogic::fRegisterScriptExporter();
    Effects::tFxSystem::fRegisterScriptExporter();
    tGameEffects::fRegisterScriptExporter();
    tAudioLogic::fRegisterScriptExporter();
    Anim::fRegisterAnimation();
    vm.fRegisterEngineClasses();
    // Comes last, once the engine classes are registered, so what the application itself exports
    // can build on them.
    fExportScriptInterface(vm);
}

// Does nothing without a scene graph. Otherwise it sets the bounds of the world and hooks the
// canvases' think callbacks into the scene's think run list, which ties them to the scene tick
// rather than to the UI tick.
void tGameAppBase::fSetupSceneGraph()
{
    if (tSceneGraph* const sceneGraph = fSceneGraph())
    {
        sceneGraph->fSetSpatialCube(mCore->mStartupSettings.mWorldHalfSize, 0.0f, 0.0f, 0.0f, 6);
        // The run list receives a plain pointer while mCanvasThink owns the delegate, so the
        // delegate must not be replaced or destroyed while the scene graph can still call it.
        mCanvasThink =
            std::make_unique<tRunListDelegate>(nullptr, [](void*, f32) { Gui::fRunCanvasThinkCallbacks(); });
        sceneGraph->fRunListEvents().fSubscribe(cRunListThinkST, mCanvasThink.get());
    }
}

// Stores the device and publishes it before asking whether it is usable, so on failure both
// references exist and the destructor releases them. The caller learns of the failure from the
// result.
bool tGameAppBase::fCreateDevice(Gfx::tScreenCreateOpts& options)
{
    mCore->mDevice = new tDevice();
    tDevice::fInstance() = mCore->mDevice;
    // Overwrites the 1 that fCreateScreen put there with what the device really did.
    options.mDeviceDefaults = mCore->mDevice->fCreatedWithDefaults() ? 1 : 0;
    return mCore->mDevice->fUsable();
}

// Builds the options in layers, later ones winning: development variables, project settings,
// fDisplaySettings, then the program's own window size. After that come window, device, screen,
// viewports, canvas layers and UI. An unusable device ends the method early with no screen, which
// fStartup checks for.
void tGameAppBase::fCreateScreen()
{
    const tEngineConfig& config = tProjectFile::fInstance().EngineConfig;
    Gfx::tScreenCreateOpts options;
    options.mWindow = fWindow().fWindow();
    options.mFullScreen = gFullScreen ? 1 : 0;
    options.mWidth = gFullScreenResX.mValue;
    options.mHeight = gFullScreenResY.mValue;
    options.mFlags = 1;
    for (u32 layer = 0; layer < 4; ++layer)
    {
        options.mShadowDistances[layer] = config.Renderer.ShadowRuntime.ShadowDist[layer];
    }
    options.mShadowLayerCount = config.Renderer.ShadowShaderGeneration.ShadowMapLayerCount;
    options.mMultiSample = Gfx::tScreen::fDefaultMultiSample();
    // The byte values 164, 216 and 255 scaled to the range 0 to 1, about 0.64, 0.85 and 1.0: a
    // light blue, fully opaque.
    options.mClearColour = Math::tVec4f(164.0f / 255.0f, 216.0f / 255.0f, 1.0f, 1.0f);
    options.mDeviceDefaults = 1;
    options.mDepot = &fResourceDepot();
    fDisplaySettings(options);
    // Both sides must be given: a width without a height leaves the settings' size and full-screen
    // choice as they are.
    if (mAppInfo.mWindowWidth != 0 && mAppInfo.mWindowHeight != 0)
    {
        // The program's own size (its command line) wins over the settings', windowed.
        options.mWidth = mAppInfo.mWindowWidth;
        options.mHeight = mAppInfo.mWindowHeight;
        options.mFullScreen = 0;
    }

    if (options.mFullScreen != 0)
    {
        // In full screen the window gets this fixed size while the options keep their own width
        // and height for the screen.
        fWindow().fSetClientSize(cWindowWidth, cWindowHeight, tAppWindow::cCentred, tAppWindow::cCentred);
    }
    else
    {
        fWindow().fSetClientSize(static_cast<s32>(options.mWidth), static_cast<s32>(options.mHeight),
                                 tAppWindow::cCentred, tAppWindow::cCentred);
        // A real window larger than its display is given less: the screen is made for the
        // window it has.
        const Platform::tRect client = Platform::fClientRect(fWindow().fWindow());
        // For example, a request for 2560 by 1440 that yields a client area of 1900 by 1000 makes
        // a screen of 1900 by 1000. Without a real window handle, or with an empty client area,
        // the requested size stands.
        if (Platform::fRealWindowHandle(fWindow().fWindow()) != nullptr && client.fWidth() > 0 &&
            client.fHeight() > 0)
        {
            options.mWidth = static_cast<u32>(client.fWidth());
            options.mHeight = static_cast<u32>(client.fHeight());
        }
    }
    fWindow().fShow(false, true);

    if (!fCreateDevice(options))
    {
        return;
    }
    mCore->mScreen = Gfx::tAppScreen::fCreate(mCore->mDevice.fGetRawPtr(), fSceneGraph(), options);
    // A spawned light with a flare key draws the project's flare of that key in every viewport.
    Gfx::tLightEntity::fSetLenseFlareHooks(
        {[](Gfx::tLightEntity& light, Gfx::tLightEntity::tLenseFlares& flares)
         {
             if (gInstance != nullptr && gInstance->fScreen())
             {
                 Gui::tLenseFlareCanvas::fMakeForLight(
                     light, tProjectFile::fInstance().fFindLenseFlare(light.fLenseFlareKey()),
                     *gInstance->fScreen(), flares);
             }
         },
         [](tRefCounter& flare) { static_cast<Gui::tCanvas&>(flare).fDeleteSelf(); }});
    // The canvas tree sits above the renderer: the screen draws its root through the layer.
    mCore->mScreen->fSetCanvasLayer(std::make_unique<Gui::tCanvasLayer>());
    // The window's size messages (a user dragging its frame, full screen taken or left) resize
    // the back buffers.
    tAppWindow::fSetResizeHook(
        [](void* context, u32 width, u32 height)
        {
            if (const Gfx::tAppScreenPtr& screen = static_cast<tGameAppBase*>(context)->fScreen())
            {
                screen->fOnWindowResized(width, height);
            }
        },
        this);
    // Where the frames go, in one line: a real window on the display, or nowhere (headless).
    const bool real = Platform::fRealWindowHandle(fWindow().fWindow()) != nullptr;
    if (!real)
    {
        // Without a display a full-screen size is drawn at the one mode there is: the viewports
        // and the user interface are laid out on that.
        mCore->mScreen->fTakeBufferSize();
    }
    // Logged after the size adjustments above, so it names the size in use. A full-screen window
    // gives "window 1920x1080 full screen" and a run without a display "headless 1280x720"; a
    // display note follows in brackets when there is one.
    fLogRaw(LOG_GROUP_NONE, "%s %ux%u%s%s%s%s\n", real ? "window" : "headless",
            mCore->mScreen->fBackBufferWidth(), mCore->mScreen->fBackBufferHeight(),
            real && options.mFullScreen != 0 ? " full screen" : "", mAppInfo.mDisplayNote.empty() ? "" : " (",
            mAppInfo.mDisplayNote.c_str(), mAppInfo.mDisplayNote.empty() ? "" : ")");
    // Captures stop when a local user's debug menu opens and close the menus when they start.
    Gfx::tAppScreen::tDebugMenuHooks menus;
    // The list of users may hold empty places, hence the null test in both hooks. Neither hook
    // captures the application.
    menus.mAnyOpen = []
    {
        for (const tRefCounterPtr<tUser>& user : tUser::fLocalUsers())
        {
            if (user && user->fDevMenu().fIsOpen())
            {
                return true;
            }
        }
        return false;
    };
    menus.mCloseAll = []
    {
        for (const tRefCounterPtr<tUser>& user : tUser::fLocalUsers())
        {
            if (user && user->fDevMenu().fIsOpen())
            {
                user->fDevMenu().fClose(*user);
            }
        }
    };
    mCore->mScreen->fSetDebugMenuHooks(menus);
    if (tSceneGraph* const sceneGraph = fSceneGraph())
    {
        sceneGraph->fSetScreen(mCore->mScreen.fGetRawPtr());
    }
    // The geometry gets its depot and device, then its device resources, and is published last, so
    // that code drawing through the global instance does not meet it half set up.
    mCore->mDebugGeometry.fSetup(&fResourceDepot(), mCore->mDevice.fGetRawPtr());
    mCore->mDebugGeometry.fCreateDeviceResources(fResourceDepot(), *mCore->mDevice);
    tDebugDraw::fSetInstance(&mCore->mDebugGeometry);
    // The free camera's input lines go to the application's on-screen debug text.
    tFreeCamera::fSetDebugTextSink(
        [](f32 x, f32 y, const char* text, const Math::tVec4f& colour)
        {
            if (tGameAppBase* app = tGameAppBase::fInstance())
            {
                app->fDrawDebugText(text, x, y, colour);
            }
        });

    // Each warning says what the player goes without.
    struct tStartUpFile
    {
        tResourcePtr* mResource;
        const char* mName;
        const char* mWithout;
    };
    for (const tStartUpFile& file :
         {tStartUpFile{&mPostEffectsMaterial, cPostEffectsMaterialName,
                       "frames are drawn without post effects"},
          tStartUpFile{&mDevFont, Gui::cDevFontPath, "the statistics overlay and debug texts have no font"}})
    {
        const tResourceId id = fResourceIdFromPath(tFilePathPtr(file.mName));
        // Loaded before the texts below are made, since they take mDevFont as it is at that
        // moment. A file that fails costs a feature and a warning, not the start-up.
        fAddResource(*file.mResource, id, true);
        fWarnUnlessLoaded(file.mResource->fGetRawPtr(), id.mPath, file.mWithout);
    }
    for (Gui::tTextPtr& text : mStatsTexts)
    {
        text = new Gui::tText;
        text->fSetFont(mDevFont);
    }
    mWarningText = new Gui::tText;
    mWarningText->fSetFont(mDevFont);
    mWatcherText = new Gui::tText;
    mWatcherText->fSetFont(mDevFont);

    // The count is signed in the settings. Clamping it before the cast keeps a value of -1 from
    // becoming 4294967295 viewports. Nothing is assigned to users here, as fStartLocalUsers runs
    // later in fStartup.
    const u32 viewports = static_cast<u32>(std::max(mCore->mStartupSettings.mViewportCount, 0));
    fSetupViewports(viewports, viewports, false);

    Gui::tCanvasFrame& root = mCore->mScreen->fRootCanvas();
    root.fSetZPos(cRootCanvasDepth);
    mCore->mHudRoot = fMakeCanvasLayer(cHudRootDepth);
    mCore->mLoadingCanvas = fMakeCanvasLayer(cLoadingCanvasDepth);
    mCore->mWarningCanvas = fMakeCanvasLayer(cWarningCanvasDepth);
    mCore->mStatusCanvas = fMakeCanvasLayer(cStatusCanvasDepth);
    // The four layers hang directly under the screen's root canvas, and their depths, not the
    // order of adding, are what is set to place them. fTickUi relies on this tree: ticking the
    // root is how it ticks the layers.
    for (tCanvasLayer* layer :
         {&mCore->mHudRoot, &mCore->mLoadingCanvas, &mCore->mWarningCanvas, &mCore->mStatusCanvas})
    {
        root.fAddChild(layer->mCanvas.fGetRawPtr());
    }
    // The development texts belong to the status canvas, hidden until their switches show them.
    for (Gui::tText* text : {mStatsTexts[0].fGetRawPtr(), mStatsTexts[1].fGetRawPtr(),
                             mWarningText.fGetRawPtr(), mWatcherText.fGetRawPtr()})
    {
        text->fSetInvisible(true);
        mCore->mStatusCanvas.mCanvas->fAddChild(text);
    }

    tFuiSystem& ui = tFuiSystem::fInstance();
    ui.fSetResourceDepot(&fResourceDepot());
    tMoviePlayer::fSetResourceDepot(&fResourceDepot());
    ui.fSetScreen(mCore->mScreen.fGetRawPtr());
    ui.fSetHudRoot(mCore->mHudRoot.mCanvas.fGetRawPtr());
    // Depot, screen and HUD root are handed over first, so the UI has them at hand when it starts.
    // Shutdown goes the other way round: fShutdown first, then the pointers.
    ui.fStartup(mCore->mDevice.fGetRawPtr(), mCore->mStartupSettings.mUi);
}

// Makes a canvas frame together with the script object that stands for it. The layer is returned
// by value and is not yet part of the canvas tree; the caller must add it to a parent.
tCanvasLayer tGameAppBase::fMakeCanvasLayer(f32 depth)
{
    tCanvasLayer layer;
    layer.mCanvas = new Gui::tCanvasFrame;
    layer.mCanvas->fSetZPos(depth);
    tScriptVm& vm = tScriptVm::fInstance();
    // Scripts hold the layer through an instance that refers to it.
    if (!fScriptClassData<Gui::tCanvasFrame>().fIsMade())
    {
        fExportCanvasScriptInterfaces(vm);
    }
    // The instance is pushed, picked up from the top of the stack (index -1) and popped again. The
    // script object holds its own reference, and the stack ends at the height it had, which
    // repeated calls depend on.
    fPushScriptInstance(vm.fVm(), layer.mCanvas.fGetRawPtr());
    layer.mScript = tScriptObject(vm.fVm(), SQInteger{-1});
    sq_pop(vm.fVm(), 1);
    return layer;
}

// Screen services ----------------------------------------------------------------------------------

tScriptObject tGameAppBase::fHudLayer(const tStringPtr& name)
{
    if (name.fEmpty())
    {
        return mCore->mHudRoot.mScript;
    }
    if (const auto found = mHudLayers.find(name); found != mHudLayers.end())
    {
        return found->second.mScript;
    }
    tCanvasLayer layer = fMakeCanvasLayer(0.0f);
    if (mCore->mHudRoot.mCanvas)
    {
        mCore->mHudRoot.mCanvas->fAddChild(layer.mCanvas.fGetRawPtr());
    }
    // A new layer takes on the current state. Without these two lines a layer first asked for
    // during a pause would run while its neighbours stand still.
    layer.mCanvas->fSetDisabled(mHudLayersPaused != 0);
    layer.mCanvas->fSetInvisible(mHudLayersHidden != 0);
    return mHudLayers.emplace(name, layer).first->second.mScript;
}

// The flag is stored as well as applied, because fHudLayer reads it for layers made later.
// Disabling is separate from hiding: a paused layer keeps its visibility.
void tGameAppBase::fSetHudLayersPaused(bool paused)
{
    mHudLayersPaused = paused ? 1 : 0;
    for (auto& [name, layer] : mHudLayers)
    {
        layer.mCanvas->fSetDisabled(paused);
    }
}

void tGameAppBase::fSetHudLayersHidden(bool hidden)
{
    mHudLayersHidden = hidden ? 1 : 0;
    for (auto& [name, layer] : mHudLayers)
    {
        layer.mCanvas->fSetInvisible(hidden);
    }
}

// Sets the number of viewports and of audio listeners, each just if its object exists. With assign
// set it also spreads the local users over the new viewports; without it the users keep what they
// had.
void tGameAppBase::fSetupViewports(u32 count, u32 listenerCount, bool assign)
{
    if (mCore->mScreen)
    {
        mCore->mScreen->fSetViewportCount(count);
    }
    if (mCore->mAudio)
    {
        // One bit per listener from bit 0 up: 2 listeners give (1 << 2) - 1 = 3, and 0 give 0.
        // From 32 on the mask is written out, because shifting a 32-bit value by 32 is undefined.
        mCore->mAudio->fSetListenerMask(listenerCount >= 32 ? 0xFFFFFFFFu : (1u << listenerCount) - 1u);
    }
    // Local user i takes viewport min(i, count - 1) of the new set, whose viewport of its own
    // index shows: no user keeps a viewport that the new count dropped.
    if (!assign || !mCore->mScreen)
    {
        return;
    }
    Gfx::tAppScreen& screen = *mCore->mScreen;
    // Read back from the screen instead of reusing count, so the indexes below fit the viewports
    // that really exist.
    const u32 viewports = screen.fViewportCount();
    const tGrowableArray<tRefCounterPtr<tUser>>& users = tUser::fLocalUsers();
    for (u32 i = 0; i < users.fCount(); ++i)
    {
        if (!users[i])
        {
            continue;
        }
        // With 3 users and 2 viewports, users 0, 1 and 2 get viewports 0, 1 and 1. With no
        // viewports the users get null, and the test comes first because viewports - 1 would wrap
        // round.
        users[i]->fSetViewport(&screen,
                               viewports != 0 ? screen.fViewport(std::min(i, viewports - 1)) : nullptr);
        if (i < viewports)
        {
            screen.fViewport(i)->fSetHidden(false);
        }
    }
}

// Gives the screen's viewports a default camera, so that none goes on showing the view of its
// previous one.
void tGameAppBase::fResetViewportCameras()
{
    if (!mCore->mScreen)
    {
        return;
    }
    for (u32 i = 0; i < mCore->mScreen->fViewportCount(); ++i)
    {
        mCore->mScreen->fViewport(i)->fSetCamera(Gfx::tCamera());
    }
}

// Calls a fade function in the script's root table, passing the seconds. A game whose scripts do
// not define it is a normal case: the result is false and nothing is logged here.
bool tGameAppBase::fCallFadeScript(const char* name, f32 seconds)
{
    const tScriptObject& root = tScriptVm::fInstance().fRootTable();
    if (root.fGetSlot(name).fIsNull())
    {
        return false;
    }
    return tScriptFunction(root, name).fCall(seconds);
}

bool tGameAppBase::fAskFadeScript(const char* name)
{
    const tScriptObject& root = tScriptVm::fInstance().fRootTable();
    // Stands as the answer when the script has no such function, so code that waits for a fade
    // does not wait for one nobody draws.
    bool answer = true;
    if (!root.fGetSlot(name).fIsNull())
    {
        tScriptFunction(root, name).fEvaluate(answer);
    }
    return answer;
}

// The script does the drawing; the native side just records when the fade is due to end. Called at
// total time 10 with 2 seconds, it sets the end to 12.
void tGameAppBase::fFadeToBlack(f32 seconds)
{
    fCallFadeScript("FadeToBlack", seconds);
    mCore->mFadeToBlackEnd = fTotalTime() + seconds;
}

void tGameAppBase::fFadeFromBlack(f32 seconds)
{
    fCallFadeScript("FadeFromBlack", seconds);
    mCore->mFadeFromBlackEnd = fTotalTime() + seconds;
}

// True once the recorded end has passed, or earlier if the script says that the canvas is fully
// black. After the end the script is no longer asked, so a script that keeps answering false
// cannot hold the game up. Without the script function the answer is true at once.
bool tGameAppBase::fBlackCanvasFullAlpha()
{
    return fTotalTime() > mCore->mFadeToBlackEnd || fAskFadeScript("BlackCanvasFullAlpha");
}

bool tGameAppBase::fBlackCanvasZeroAlpha()
{
    return fTotalTime() > mCore->mFadeFromBlackEnd || fAskFadeScript("BlackCanvasZeroAlpha");
}

// Scales the viewport to the current back buffer, so the result goes out of date when the window
// is resized. No screen or an index out of range gives a default rectangle.
Math::tRect tGameAppBase::fComputeViewportRect(u32 index) const
{
    const Gfx::tAppScreen* const screen = mCore->mScreen.fGetRawPtr();
    if (screen == nullptr || index >= screen->fViewportCount())
    {
        return {};
    }
    return screen->fViewport(index)->fRectInPixels(static_cast<f32>(screen->fBackBufferWidth()),
                                                   static_cast<f32>(screen->fBackBufferHeight()));
}

Math::tRect tGameAppBase::fComputeViewportSafeRect(u32 index) const
{
    const Gfx::tAppScreen* const screen = mCore->mScreen.fGetRawPtr();
    if (screen == nullptr || index >= screen->fViewportCount())
    {
        return {};
    }
    return screen->fViewport(index)->fSafeRect();
}

// The frame ------------------------------------------------------------------------------------------

void tGameAppBase::fTickApp()
{
    f32 time = fFrameDeltaTime();
    if (time > cMaxTickTime)
    {
        // A long frame, such as one spent loading, would otherwise move the simulation by its
        // whole length in one tick.
        time = cMaxTickTime;
    }
    // A single step of a paused game and a captured frame advance by one fixed frame.
    const bool singleStep = fSingleStep();
    tSceneGraph* const sceneGraph = fSceneGraph();
    u16 requestedPause = 0;
    if (singleStep || fCapturing())
    {
        time = cFixedTickTime;
    }
    if (singleStep && sceneGraph != nullptr)
    {
        // A single step has to run a scene that is paused. The pause mask is kept and cleared here
        // and put back near the end of the frame, so the scene moves once and is paused again.
        requestedPause = sceneGraph->fPendingPauseMask();
        sceneGraph->fSetPauseMask(0);
    }
    if (gSleepPerFrame.mValue != 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(gSleepPerFrame.mValue));
    }
    time *= gTimeFactor.mValue;

    fAgeWarnings(time);

    if (mWorldActive != 0)
    {
        if (sceneGraph != nullptr && fSimulationRunning())
        {
            sceneGraph->fTick(fSimulationTime(time));
        }
        fTickWorld(time);
        tGameEffects::fInstance().fUpdate();
    }
    // Runs with or without an active world, so the status layer still ticks and frames are still
    // drawn while the world is off.
    fRenderStep(time);
    if (!tAudioSystem::fIsDisabled() && mCore->mAudio)
    {
        mCore->mAudio->fTick(time);
    }
    if (singleStep && sceneGraph != nullptr)
    {
        sceneGraph->fSetPauseMask(requestedPause);
    }
    // The last step of the frame, after the co-render workers have been joined in fRenderStep and
    // the scene, the UI and the audio have ticked with the old resources.
    if (mBuildStampReload.fTick(time))
    {
        fReloadChangedResources();
    }
}

void tGameAppBase::fReloadChangedResources()
{
    // Localisation tables, data tables, scripts, Flash movies, effects and materials.
    static constexpr Rtti::tClassId cReloadedTypes[] = {0xD5CB5860, 0xA687305F, 0x08139E89,
                                                        0x84E879BE, 0x0D00A932, 0x26980D95};
    if (tSceneGraph* const sceneGraph = fSceneGraph())
    {
        // Reloading replaces data that co-render work might be reading, so that work must be
        // finished first.
        sceneGraph->fJoinCoRender();
    }
    fResourceDepot().fReloadChanged(cReloadedTypes, sizeof(cReloadedTypes) / sizeof(cReloadedTypes[0]));
}

// Renders one frame: development texts, UI tick, camera and then the drawing. The co-render work
// runs alongside the drawing and is joined before the method returns.
void tGameAppBase::fRenderStep(f32 time)
{
    Gfx::tAppScreen* const screen = mCore->mScreen.fGetRawPtr();
    fUpdateDevTexts();
    std::function<void()> canvasTick;
    if (gAsyncCanvasTick)
    {
        // The time is captured by value, as the screen calls this later from fRender. When the UI
        // has been ticked here instead, the function stays empty and the screen receives that.
        canvasTick = [this, time] { fTickUi(time); };
    }
    else
    {
        fTickUi(time);
    }
    if (screen == nullptr)
    {
        return;
    }
    screen->fPrepareFrame();
    if (mWorldActive != 0)
    {
        if (tSceneGraph* const sceneGraph = fSceneGraph())
        {
            // Started after fPrepareFrame and matched by the join below. The join is not tied to
            // mWorldActive, so it is also reached when nothing was started.
            sceneGraph->fStartCoRender();
        }
    }
    screen->fUpdateSceneCamera();
    screen->fRender(canvasTick);
    // The co-render list overlaps the rendering only. Whatever runs between here and the next
    // scene tick (the game's level switches, deferred releases, shutdown, callers between
    // frames) may delete the logics it visits or change the list under the workers.
    if (tSceneGraph* const sceneGraph = fSceneGraph())
    {
        sceneGraph->fJoinCoRender();
    }
    mFrameTimePanel.fEndFrame();
}

// Lays out the statistics, warnings and watcher texts before the frame is drawn. Visibility is set
// in each frame even when nothing else is done, so switching an overlay off hides its text at once
// and skips the cost of building it.
void tGameAppBase::fUpdateDevTexts()
{
    tStatsOverlay::fResetOneShots();
    Gfx::tAppScreen* const screen = mCore->mScreen.fGetRawPtr();
    const Math::tRect safe = Gfx::tAppScreen::fComputeSafeRect();
    const bool statsVisible = tStatsOverlay::fVisible(fCapturing());
    const bool watcherVisible = fWatcherReportVisible();
    for (Gui::tText* text :
         {mStatsTexts[0].fGetRawPtr(), mStatsTexts[1].fGetRawPtr(), mWarningText.fGetRawPtr()})
    {
        if (text != nullptr)
        {
            text->fSetInvisible(!statsVisible);
        }
    }
    if (mWatcherText)
    {
        mWatcherText->fSetInvisible(!watcherVisible);
    }
    if (statsVisible && mStatsTexts[0] && mStatsTexts[1] && mWarningText)
    {
        // The screen's last frame: its render time, the time its present waited, its counts.
        Gfx::tScreen* const renderer = screen != nullptr ? &screen->fRenderer() : nullptr;
        mFrameTimePanel.fUpdate(renderer != nullptr ? renderer->fRenderTime() : 0.0f,
                                renderer != nullptr ? renderer->fPresentTime() : 0.0f);
        // Needed before the layout: the figures' text starts below the panel, and fOverlayY places
        // both from their combined heights.
        const f32 panelHeight = mFrameTimePanel.fHeight(*mStatsTexts[0]);
        tStatsFigures figures;
        if (renderer != nullptr)
        {
            tStatsOverlay::fTakeRenderCounts(figures, renderer->fWorld().fStats(),
                                             renderer->fShadows().fStats(),
                                             renderer->fCanvases().fScreenSpaceStats());
        }
        figures.mLiveLogics = static_cast<u32>(tLogic::fLiveCount());
        figures.mTotalLogics = static_cast<u32>(tLogic::fMaxLiveCount());
        figures.mLiveEntities = static_cast<u32>(tEntity::fLiveCount());
        figures.mTotalEntities = static_cast<u32>(tEntity::fMaxLiveCount());
        figures.mGoals = static_cast<u32>(AI::tEkrAIGoal::fLiveCount());
        tChunkyHeap* const providers[] = {&tResourceMemoryProvider::fInstance(),
                                          &tMainMemoryProvider::fInstance()};
        f32* const megabytes[] = {figures.mResourceMB, figures.mMainMB};
        for (u32 i = 0; i < 2; ++i)
        {
            // Used size, total size and largest free chunk in megabytes, 1048576 being 1024 times
            // 1024: 3145728 bytes show as 3.0.
            megabytes[i][0] = static_cast<f32>(providers[i]->fGetUsedSize()) / 1048576.0f;
            megabytes[i][1] = static_cast<f32>(providers[i]->fGetTotalSize()) / 1048576.0f;
            megabytes[i][2] = static_cast<f32>(providers[i]->fGetLargestFreeChunk()) / 1048576.0f;
        }
        if (const tSceneGraph* const sceneGraph = fSceneGraph())
        {
            figures.mGameTime = sceneGraph->fGameTime();
        }
        figures.mLoadTime = mLoadTime;
        bool devMenuOpen = false;
        for (const tRefCounterPtr<tUser>& user : tUser::fLocalUsers())
        {
            devMenuOpen = devMenuOpen || user->fDevMenu().fIsOpen();
        }
        std::ostringstream build;
        fBuildInfo(build);
        std::string statsText = tStatsOverlay::fStatsText(figures);
        tStatsOverlay::fAppendTail(statsText, *tHeap::fInstance(), build.str(), fResourceDepot(),
                                   tFuiSystem::fInstance());
        // Setting the text returns the height it takes after wrapping, which is why the position
        // can be computed just after this call.
        const f32 textHeight = mStatsTexts[1]->fSetText(statsText, tStatsOverlay::cStatsWrapWidth);
        const f32 screenHeight = screen != nullptr ? static_cast<f32>(screen->fBackBufferHeight()) : 0.0f;
        const f32 x = tStatsOverlay::fOverlayX(safe.mLeft, devMenuOpen);
        const f32 y = tStatsOverlay::fOverlayY(screenHeight, panelHeight, textHeight);
        mFrameTimePanel.fDraw(*mStatsTexts[0], x, y);
        mStatsTexts[0]->fSetRgba(tStatsOverlay::fTextColour());
        mStatsTexts[1]->fSetRgba(tStatsOverlay::fTextColour());
        mWarningText->fSetRgba(tStatsOverlay::fWarningColour());
        mStatsTexts[1]->fSetPosition(Math::tVec3f(x, y + panelHeight, 0.0f));

        const f32 warningHeight = mWarningText->fSetText(tStatsOverlay::fWarningText(fWarnings()),
                                                         tStatsOverlay::cWarningWrapWidth);
        mWarningText->fSetPosition(
            Math::tVec3f(tStatsOverlay::fWarningX(), tStatsOverlay::fWarningY(warningHeight), 0.0f));
    }
    if (watcherVisible && mWatcherText)
    {
        tFixedStringN<tStatsOverlay::cWatcherTextSize> lines;
        fWriteWatcherReport(&lines);
        mWatcherText->fSetText(std::string(lines.fView()), tStatsOverlay::cWatcherWrapWidth);
        mWatcherText->fSetRgba(tStatsOverlay::fTextColour());
        const f32 width = screen != nullptr ? static_cast<f32>(screen->fBackBufferWidth()) : 0.0f;
        // Puts the text against the right side, using the left safe margin on the right as well.
        // If the screen is 1280 wide, the margin 64 and the wrap width 400, the text starts at
        // 816.
        mWatcherText->fSetPosition(
            Math::tVec3f(width - safe.mLeft - tStatsOverlay::cWatcherWrapWidth, safe.mTop, 0.0f));
    }
    tEntityStatsProbe::fDrawOverlay();
}

// Called directly by fRenderStep or handed to the screen's render call, depending on
// gAsyncCanvasTick. In the second case it runs within fRender, so it should not rely on running
// before the frame is prepared.
void tGameAppBase::fTickUi(f32 time)
{
    // The movies' frames fall due by the game's frame time.
    tFuiSystem::fInstance().fAdvanceClock(time);
    // The clock is moved first, so the movies' tick sees the time of this frame and not of the
    // last one.
    tFuiSystem::fInstance().fTick();
    Gfx::tAppScreen* const screen = mCore->mScreen.fGetRawPtr();
    if (screen == nullptr)
    {
        return;
    }
    if (mWorldActive != 0)
    {
        Gui::tCanvasFrame& root = screen->fRootCanvas();
        root.fOnTick(time);
        // The switch acts on the screen's root canvas, the parent of the loading, warning and
        // status layers too, and not on mHudRoot alone.
        root.fSetInvisible(gHideHudRoot);
    }
    else if (mCore->mStatusCanvas.mCanvas)
    {
        // Without an active world just the status layer is ticked; the HUD, loading and warning
        // layers stand still.
        mCore->mStatusCanvas.mCanvas->fOnTick(time);
    }
}

// The sources and their font callback are in place before the loads, because loading the tables
// and fonts goes through them. The manager gets a plain pointer while mCore owns the sources, so
// fStopLocalisation must run before they go.
void tGameAppBase::fStartLocalisation()
{
    mCore->mLocSources = std::make_unique<tLocResourceSources>(fResourceDepot());
    // The language's fonts reach the movies under their slot names ("Font_Simple_Med").
    mCore->mLocSources->fSetInstallFont([](const tStringPtr& name, const u8* bytes, u32 size)
                                        { tFuiSystem::fInstance().fInstallFont(name, bytes, size, 0); });
    tLocMgr& loc = tLocMgr::fInstance();
    loc.fSetSources(mCore->mLocSources.get());
    loc.fLoadStringTables();
    loc.fLoadFonts();
    // Debug text, and texts that take their font by index, are drawn in the localised fonts.
    mCore->mDebugGeometry.fSetFontSource(&fLocalisedFont);
    Gfx::tDefaultAllocators::fInstance().mFontProvider = &fLocalisedFont;
}

// Can be called more than once, as shutdown and the destructor both do: the font pointers are
// simply cleared again, and without sources it returns early.
void tGameAppBase::fStopLocalisation() noexcept
{
    mCore->mDebugGeometry.fSetFontSource(nullptr);
    Gfx::tDefaultAllocators::fInstance().mFontProvider = nullptr;
    if (!mCore->mLocSources)
    {
        return;
    }
    tLocMgr& loc = tLocMgr::fInstance();
    // The manager may have been given other sources in the meantime; those are left alone. If it
    // still uses ours, it unloads and lets go of them before they are destroyed below.
    if (loc.fSources() == mCore->mLocSources.get())
    {
        loc.fUnload();
        loc.fSetSources(nullptr);
    }
    mCore->mLocSources.reset();
}

// Shutdown ---------------------------------------------------------------------------------------------

void tGameAppBase::fShutdownApp()
{
    tAppCore& core = *mCore;
    if (core.mScreen)
    {
        core.mScreen->fRootCanvas().fClearChildren();
    }
    // The layers hold script objects as well as canvases, so they are reset long before the VM is.
    core.mHudRoot.fReset();
    core.mLoadingCanvas.fReset();
    core.mWarningCanvas.fReset();
    core.mStatusCanvas.fReset();
    tDevMenuDisplay::fSetCanvasParent(nullptr);
    tDevMenuDisplay::fSetPauseHooks(nullptr, nullptr);
    mHudLayers.clear();
    core.mDefaultLight.fRelease();
    if (tSceneGraph* const sceneGraph = fSceneGraph())
    {
        sceneGraph->fClear();
        sceneGraph->fSetScreen(nullptr);
        // The global pointer is cleared just if it names this graph, and before the application's
        // own reference is released below.
        if (tSceneGraph::fApplicationSceneGraph() == sceneGraph)
        {
            tSceneGraph::fSetApplicationSceneGraph(nullptr);
        }
    }
    fSceneGraphRef().fRelease();
    fStopLocalisation();
    if (fSceneDepot() == &fResourceDepot())
    {
        fSetSceneDepot(nullptr);
    }
    fSetNextState(nullptr);
    fStopLocalUsers();
    for (Gui::tTextPtr& text : mStatsTexts)
    {
        text.fRelease();
    }
    mWarningText.fRelease();
    mWatcherText.fRelease();
    core.mDebugGeometry.fClear();
    if (tDebugDraw::fInstance() == &core.mDebugGeometry)
    {
        tDebugDraw::fSetInstance(nullptr);
    }
    // Clears the depot and device pointers that fCreateScreen set, as both objects may go before
    // the geometry does.
    core.mDebugGeometry.fSetup(nullptr, nullptr);
    core.mDebugGeometry.fReleaseDeviceResources();
    tFreeCamera::fSetDebugTextSink(nullptr);
    tAppWindow::fClearResizeHook(this);
    // The UI's players hold resize handlers of the screen and resources of the depot: they go first.
    tFuiSystem& ui = tFuiSystem::fInstance();
    ui.fShutdown();
    ui.fSetHudRoot(nullptr);
    ui.fSetScreen(nullptr);
    ui.fSetResourceDepot(nullptr);
    tMoviePlayer::fSetResourceDepot(nullptr);
    if (core.mScreen)
    {
        // The screen is shut down explicitly and then released, so its shutdown takes place here
        // even if something else still holds a reference to it.
        core.mScreen->fShutdown();
        core.mScreen.fRelease();
    }
    tScriptVm& vm = tScriptVm::fInstance();
    vm.fCollectGarbage();
    // Follows the release of the canvases, the scene and the UI, whose script objects and
    // instances refer to the VM. Lowering the flag afterwards tells the destructor that no second
    // reset is needed.
    vm.fReset();
    mScriptStarted = 0;
    // The device outlives the screen made with it. Two references are released, the application's
    // and the global one; the same holds for the audio system below.
    core.mDevice.fRelease();
    tDevice::fInstance().fRelease();
    core.mAudio.fRelease();
    tAudioSystem::fInstance().fRelease();
}

// Makes the lower and the upper limit of the frame time equal, which leaves no room for a varying
// one: 0.02 asks for frames of 0.02.
void tGameAppBase::fSetFixedFrameTime(f32 time)
{
    mAppInfo.mMinFrameTime = time;
    mAppInfo.mMaxFrameTime = time;
}

// Warnings ---------------------------------------------------------------------------------------------

tGrowableArray<tWarningEntry> tGameAppBase::fWarnings() const
{
    tScopedLock lock(mWarningsLock);
    return mWarnings;
}

// Receives every log line and keeps those that contain "warning" in upper or lower case anywhere
// in the text. It is static, so it goes through gInstance and ignores lines logged when there is
// no application.
void tGameAppBase::fOnLogLine(const char* line) noexcept
{
    tGameAppBase* const app = gInstance;
    if (app == nullptr || !gWarnEnable || StringUtil::fFindNoCase(line, "WARNING") == nullptr)
    {
        return;
    }
    app->fAddWarning(line);
}

// Folds a line into the newest entry if the text is the same, raising its count and renewing its
// time. Older entries are not compared: the lines A, A, B, A give three entries, the first with
// one repeat.
void tGameAppBase::fAddWarning(const char* line)
{
    // The view points into the log's line, so the entry must copy the text before this method
    // returns.
    const std::string_view text = fTrimLineBreaks(line);
    tScopedLock lock(mWarningsLock);
    if (mWarnings.fCount() != 0 && mWarnings.fBack().mText == text)
    {
        mWarnings.fBack().mRepeat += 1;
        mWarnings.fBack().mTimeLeft = 1.0f;
        return;
    }
    tWarningEntry entry;
    entry.mText = text;
    mWarnings.fPushBack(entry);
}

// Entries age by the frame time and leave from the front, oldest first. There are two limits:
// above cMaxWarnings the oldest go whatever time they have left, and above cKeptWarnings just
// those at the front whose time has run out. Up to cKeptWarnings entries therefore stay in the
// list even when expired.
void tGameAppBase::fAgeWarnings(f32 time)
{
    tScopedLock lock(mWarningsLock);
    for (tWarningEntry& entry : mWarnings)
    {
        // An entry is aged until it falls to zero or below: 0.01 left and a frame of 0.016 give
        // -0.006, which counts as expired and is not lowered further.
        if (entry.mTimeLeft > 0.0f)
        {
            entry.mTimeLeft -= time;
        }
    }
    if (mWarnings.fCount() > cMaxWarnings)
    {
        mWarnings.fEraseOrdered(0, mWarnings.fCount() - cMaxWarnings);
    }
    while (mWarnings.fCount() > cKeptWarnings && mWarnings.fFront().mTimeLeft < 0.0f)
    {
        mWarnings.fEraseOrdered(0);
    }
}

// Script classes -----------------------------------------------------------------------------------------

void tGameAppBase::fExportApplicationScript(tScriptVm& vm)
{
    tScriptConstTable& constants = vm.fConstTable();
    for (const tSystemEvent& event : cSystemEvents)
    {
        constants.fConst(event.mName, event.mValue);
    }
    // The scene graph's instances need its class, whoever binds its members.
    static_cast<void>(tScriptClass<tSceneGraph, tScriptNoConstructor<tSceneGraph>>(vm.fVm()));
    tScriptClass<tApplication, tScriptNoConstructor<tApplication>> application(vm.fVm());
    application.fFunc("ExitGame", &fScriptExitGame)
        .fFunc("SysUiShowing", &fScriptSysUiShowing)
        .fFunc("FindActiveLocalUser", &fScriptFindActiveLocalUser)
        .fFunc("SceneGraph", &fScriptSceneGraph);
    vm.fRootTable().fBind("tApplication", application);
    vm.fRootTable().fSetInstance("Application", tApplication::fInstance());
}

void tGameAppBase::fExportGameAppBaseScript(tScriptVm& vm)
{
    // Rectangles and the audio system reach script as instances of their classes.
    tScriptClass<Math::tRect, tScriptCopyOnly<Math::tRect>> rect(vm.fVm());
    rect.fVar("Top", &Math::tRect::mTop)
        .fVar("Left", &Math::tRect::mLeft)
        .fVar("Bottom", &Math::tRect::mBottom)
        .fVar("Right", &Math::tRect::mRight);
    tAudioSystem::fExportScriptInterface(vm);
    tAudioSource::fExportScriptInterface(vm);
    // The accessors below return canvas layers, so their classes are exported together with the
    // application's.
    fExportCanvasScriptInterfaces(vm);

    // Derives from the tApplication class, so scripts can call that class's functions on the same
    // instance. Neither class can be constructed from script; the objects come from native code.
    tScriptDerivedClass<tGameAppBase, tApplication, tScriptNoConstructor<tGameAppBase>> base(vm.fVm());
    base.fFunc("HudRoot", &fScriptHudRoot)
        .fFunc("HudLayer", &fScriptHudLayer)
        .fFunc("LoadingCanvas", &fScriptLoadingCanvas)
        .fFunc("WarningCanvas", &fScriptWarningCanvas)
        .fFunc("StatusCanvas", &fScriptStatusCanvas)
        .fFunc("ComputeViewportRect", &fScriptComputeViewportRect)
        .fFunc("ComputeViewportSafeRect", &fScriptComputeViewportSafeRect)
        .fFunc("IsSnapped", &fScriptIsSnapped)
        .fFunc("IsVisible", &fScriptIsVisible)
        .fSquirrelFunc("DefaultLight", &fScriptDefaultLight)
        .fFunc("Audio", &fScriptAudio)
        .fFunc("FadeToBlack", &fScriptFadeToBlack);
    vm.fRootTable().fBind("tGameAppBase", base);
}
} // namespace Ekr
