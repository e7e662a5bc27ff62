#pragma once

// The base of a game's application: the application object with the game-facing parts of the
// engine started, ticked and stopped in a fixed order. A game derives from it, fills in
// `fConfigureApp` and `fMainPackage`, and calls the base `fStartup`, `fTickApp` and
// `fShutdownApp` from its own. Exactly one exists at a time.
//
// Start-up: the game's packages, the project settings, the script VM with every engine class
// and then the game's, the scene graph's world, the screen (device, screen, debug geometry,
// development font, viewports, the fixed canvas layers, the Flash UI), audio, the level holder,
// the preloads and the input devices. The parts live in one counted holder (`tAppCore`).
//
// Each frame `fTickApp` clamps the frame time, scales it for debugging, ages the warning lines
// and, while the world is active, advances the scene graph, the game's world and the effects
// by it; then it ticks the canvases and renders, and ticks audio. Lines the log writes with
// "WARNING" in them are kept as warning entries for the on-screen overlay.

#include "engine/app/tApplication.hpp"
#include "engine/app/tBuildStampReload.hpp"
#include "engine/app/tFrameTimePanel.hpp"
#include "engine/audio/tAudioSystem.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/canvas/tText.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/gfx/screen/tScreenCreateOpts.hpp"
#include "engine/resource/localisation/tLocResourceSources.hpp"
#include "engine/resource/package/tFilePackage.hpp"
#include "engine/gfxscene/tDebugGeometry.hpp"
#include "engine/gfxscene/tLightEntity.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/script/tScriptObject.hpp"
#include "engine/ui/tFuiLimits.hpp"

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>

namespace Ekr
{
class tScriptVm;
class tRunListDelegate;

struct tWarningEntry
{
    // How many times the same line arrived in a row.
    u32 mRepeat = 1;
    // Seconds left on screen.
    f32 mTimeLeft = 1.0f;
    std::string mText;
};

// What the game decides before start-up (its constructor writes it).
struct tAppStartupSettings
{
    f32 mWorldHalfSize = 1000.0f;
    s32 mViewportCount = 1;
    tAudioSettings mAudio;
    tFuiLimits mUi;
};

// A canvas layer and the script object through which scripts hold it.
struct tCanvasLayer
{
    Gui::tCanvasFramePtr mCanvas;
    tScriptObject mScript;

    void fReset() noexcept
    {
        mScript.fRelease();
        mCanvas.fRelease();
    }
};

// The engine's game-facing parts, held together.
class tAppCore : public tRefCounter
{
public:
    tDevicePtr mDevice;
    Gfx::tAppScreenPtr mScreen;
    tCanvasLayer mHudRoot;
    tCanvasLayer mLoadingCanvas;
    tCanvasLayer mWarningCanvas;
    tCanvasLayer mStatusCanvas;
    tAudioSystemPtr mAudio;
    tAppStartupSettings mStartupSettings;
    // The collector of debug lines and shapes, installed while the screen exists.
    Gfx::tDebugGeometry mDebugGeometry;
    // Where the localisation manager finds its tables and fonts: the application's depot.
    std::unique_ptr<tLocResourceSources> mLocSources;
    // The light the game keeps for scenes without one of their own; shut-down releases it.
    tRefCounterPtr<Gfx::tLightEntity> mDefaultLight;
    // When the current fades end, in the application's total time.
    f32 mFadeToBlackEnd = 0.0f;
    f32 mFadeFromBlackEnd = 0.0f;
};

class tGameAppBase : public tApplication
{
public:
    // A frame never advances the game by more than this.
    static constexpr f32 cMaxTickTime = 1.0f / 12.0f;
    // The time of a single step and of a frame recorded while capturing.
    static constexpr f32 cFixedTickTime = 1.0f / 30.0f;
    // At most this many warning entries are kept; no more than this few are ever dropped.
    static constexpr u32 cMaxWarnings = 1024;
    static constexpr u32 cKeptWarnings = 5;
    // Depths of the screen's root canvas and of the fixed layers under it.
    static constexpr f32 cRootCanvasDepth = 0.9f;
    static constexpr f32 cHudRootDepth = 0.7f;
    static constexpr f32 cLoadingCanvasDepth = 0.5f;
    static constexpr f32 cWarningCanvasDepth = 0.3f;
    static constexpr f32 cStatusCanvasDepth = 0.1f;
    static constexpr const char* cProjectSettingsName = "Project.xml";
    static constexpr const char* cPostEffectsMaterialName = "Shaders/Engine/PostEffects.mtlb";

    tGameAppBase();
    ~tGameAppBase() override;

    // The one game application, null before the first is made.
    static tGameAppBase* fInstance() noexcept { return gInstance; }
    static tClassIdentity fClassIdentity() noexcept { return &gClassIdentity; }
    tApplication* fQueryDerived(tClassIdentity identity) noexcept override
    {
        return identity == fClassIdentity() ? this : tApplication::fQueryDerived(identity);
    }
    // Whether audio is switched off for debugging (`Debug_Audio_Disable`).
    static bool fAudioDisabled() noexcept;

    void fStartup() override;
    void fTickApp() override;
    void fShutdownApp() override;
    // The resource memory provider, then the main one, are maintained, or log their summary.
    void fMemoryCheckpoint() override;
    void fOnOutOfMemory() override;

    // Hooks, in the order the game may fill them ----------------------------------------------
    virtual void fPause(bool) {}
    virtual bool fIsPaused() const { return false; }
    virtual void fSetWorldActive(bool active) { mWorldActive = active ? 1 : 0; }
    virtual bool fWorldActive() const { return mWorldActive != 0; }
    virtual void fSetGameValue(s32 value) { mGameValue = value; }
    virtual s32 fGameValue() const { return mGameValue; }
    // Fixed-rate frames of `time` seconds.
    virtual void fSetFixedFrameTime(f32 time);
    // The time the scene graph advances by for a frame time.
    virtual f32 fSimulationTime(f32 frameTime) { return frameTime; }
    virtual void fBuildInfo(std::ostream&) {}
    virtual void fDrawDebugText(const char*, f32, f32, const Math::tVec4f&) {}
    // The game adds its main package (`fAddPackage`).
    virtual void fMainPackage() = 0;
    // The game's graphics settings fill the screen's settings.
    virtual void fDisplaySettings(Gfx::tScreenCreateOpts&) {}
    virtual void fStartupScript();
    virtual void fSetupSceneGraph();
    virtual void fCreateScreen();
    virtual void fAfterCreateScreen() {}
    // False when no usable device could be made.
    virtual bool fCreateDevice(Gfx::tScreenCreateOpts& options);
    virtual void fStartAudio() {}
    // The game's post effects are made for the screen here, after audio.
    virtual void fCreatePostEffects() {}
    // The keyboard, mouse, touch input and the local users are bound to the screen's window
    // here once they take a window.
    virtual void fSetupInputDevices() {}
    // The local users are bound to input and the viewports: the game sets up its players.
    virtual void fAfterPreloads() {}
    virtual void fExportScriptInterface(tScriptVm&) {}
    virtual void fAfterTestLoad() {}
    // The localisation manager's string tables and fonts load here.
    virtual void fPreload() {}
    virtual void fCreateLevelHolder() {}
    virtual void fWaitForPrimaryUser(s32) {}
    virtual void fLoadFrontEnd() {}
    // The game's world for one frame, after the scene graph.
    virtual void fTickWorld(f32) {}
    virtual void fTickUi(f32 time);
    // True for a frame that steps a paused game once; false until gamepads are read.
    virtual bool fSingleStep() { return false; }
    virtual void fDebugText(std::ostream&) {}

    // Services -----------------------------------------------------------------------------------
    // Opens folder + name as a package when the file exists; true when it was added. The folder
    // is relative to the game root (empty for the root itself), as every depot path is. A
    // package that exists but cannot be used is told in a warning.
    bool fAddPackage(const tFilePathPtr& folder, const tFilePathPtr& name);
    const tGrowableArray<tFilePackagePtr>& fPackages() const noexcept { return mPackages; }
    // The package opened from this path, or null.
    tFilePackage* fFindPackage(const tFilePathPtr& path) const noexcept;
    // Takes the package of the path out of the depot and the list; false when none was mounted.
    bool fRemovePackage(const tFilePathPtr& path);
    void fLoadProjectSettings();

    tAppCore& fCore() noexcept { return *mCore; }
    Gfx::tAppScreenPtr& fScreen() noexcept { return mCore->mScreen; }
    tAudioSystemPtr& fAudio() noexcept { return mCore->mAudio; }
    tAppStartupSettings& fStartupSettings() noexcept { return mCore->mStartupSettings; }
    const tRefCounterPtr<Gfx::tLightEntity>& fDefaultLight() const noexcept { return mCore->mDefaultLight; }
    // Takes a reference to the light (null for none) and drops the one held before.
    void fSetDefaultLight(Gfx::tLightEntity* light) { mCore->mDefaultLight = light; }
    // Whether the screen records a frame capture.
    bool fCapturing() const noexcept { return mCore->mScreen && mCore->mScreen->fCapturing(); }

    // The canvas layer of the name, made under the HUD root on first request; an empty name
    // gives the HUD root itself.
    tScriptObject fHudLayer(const tStringPtr& name);
    void fSetHudLayersPaused(bool paused);
    // Hides or shows every HUD layer at once (a full-screen menu over the level hides what the
    // level draws over its world); a layer made while they are hidden starts hidden.
    void fSetHudLayersHidden(bool hidden);
    bool fHudLayersHidden() const noexcept { return mHudLayersHidden != 0; }
    // The screen's viewports and the audio's listeners; with `assign`, local user i then takes
    // viewport min(i, count - 1) and the viewport of its own index shows.
    void fSetupViewports(u32 count, u32 listenerCount, bool assign);
    void fResetViewportCameras();
    void fFadeToBlack(f32 seconds);
    void fFadeFromBlack(f32 seconds);
    bool fBlackCanvasFullAlpha();
    bool fBlackCanvasZeroAlpha();
    // Seconds the level load under way has taken, shown with the frame figures.
    void fSetLoadTime(f32 seconds) noexcept { mLoadTime = seconds; }
    f32 fLoadTime() const noexcept { return mLoadTime; }
    // The viewport's pixel rectangle (or its safe area); zeros without a screen or viewport.
    Math::tRect fComputeViewportRect(u32 index) const;
    Math::tRect fComputeViewportSafeRect(u32 index) const;

    const tResourcePtr& fProjectResource() const noexcept { return mProjectResource; }
    const tResourcePtr& fDevFont() const noexcept { return mDevFont; }
    // "Shaders/Engine/PostEffects.mtlb", loaded with the screen: the passes of post effects.
    const tResourcePtr& fPostEffectsMaterial() const noexcept { return mPostEffectsMaterial; }

    tBuildStampReload& fBuildStampReload() noexcept { return mBuildStampReload; }

    // A copy of the warning entries, oldest first.
    tGrowableArray<tWarningEntry> fWarnings() const;

    // The script classes of the application and of this base.
    static void fExportApplicationScript(tScriptVm& vm);
    static void fExportGameAppBaseScript(tScriptVm& vm);

private:
    static void fOnLogLine(const char* line) noexcept;
    void fAddWarning(const char* line);
    void fAgeWarnings(f32 time);
    void fRenderStep(f32 time);
    // The statistics overlay, the warning lines and the watcher text of this frame.
    void fUpdateDevTexts();
    // Reloads the resources a new data build may have changed.
    void fReloadChangedResources();
    // Chooses the language and region and loads the string tables and fonts from the depot;
    // the stop drops them before the depot goes.
    void fStartLocalisation();
    void fStopLocalisation() noexcept;
    tCanvasLayer fMakeCanvasLayer(f32 depth);
    bool fCallFadeScript(const char* name, f32 seconds);
    bool fAskFadeScript(const char* name);

    static tGameAppBase* gInstance;
    static inline char gClassIdentity = 0;

    u32 mScriptStarted = 0;
    u32 mWorldActive = 1;
    s32 mGameValue = 0;
    tBuildStampReload mBuildStampReload;
    f32 mLoadTime = 0.0f;
    tGrowableArray<tFilePackagePtr> mPackages;
    u8 mHudLayersPaused = 0;
    u8 mHudLayersHidden = 0;
    // Runs the canvas frames' think callbacks in the scene graph's think pass.
    std::unique_ptr<tRunListDelegate> mCanvasThink;
    struct tNameHash
    {
        std::size_t operator()(const tStringPtr& name) const noexcept { return name.fId(); }
    };
    std::unordered_map<tStringPtr, tCanvasLayer, tNameHash> mHudLayers;
    tResourcePtr mProjectResource;
    tResourcePtr mPostEffectsMaterial;
    tResourcePtr mDevFont;
    Gui::tTextPtr mStatsTexts[2];
    Gui::tTextPtr mWarningText;
    Gui::tTextPtr mWatcherText;
    tFrameTimePanel mFrameTimePanel;
    mutable tCriticalSection mWarningsLock;
    tGrowableArray<tWarningEntry> mWarnings;
    tRefCounterPtr<tAppCore> mCore;
};
} // namespace Ekr
