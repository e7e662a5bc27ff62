#pragma once

// The screen: the engine's one presentation object. It holds the viewports (one per
// split-screen user), the root canvas frame that every 2-D layer hangs under, the safe-area
// rectangles, and the frame-capture flag, and it renders one frame per call with the canvas
// tick run inside its canvas pass. Its window-facing half keeps the swap chain: the display
// mode asked for, the back buffers following the window's size (resize handlers hear of each
// change), the multisample level and the desktop gamma ramp. Results of swap-chain and mode
// calls are not reported; a failed creation or resize is logged once and leaves what was there.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/canvas/tCanvas.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/gfx/drawing/tDeferredShadingMaterial.hpp"
#include "engine/gfx/drawing/tViewportRenderLists.hpp"
#include "engine/gfx/lights/SceneLights.hpp"
#include "engine/gfx/lights/tLightVolumeSphere.hpp"
#include "engine/gfx/screen/tCommandListRing.hpp"
#include "engine/gfx/screen/tPostEffectManager.hpp"
#include "engine/gfx/screen/tScreenCapture.hpp"
#include "engine/gfx/screen/tRenderToTextureAgent.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "engine/gfx/targets/tRenderTargetScreen.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/scene/render/tSceneLightingTarget.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/DisplayGamma.hpp"
#include "platform/window/Window.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ekr
{
class tResourceDepot;
struct tDevVarCallbackArgs;

namespace Gfx
{
// What the application fills before the screen is made.
struct tScreenCreateOpts
{
    Platform::tWindow mWindow = nullptr;
    u32 mFullScreen = 0;
    u32 mWidth = 0;
    u32 mHeight = 0;
    u32 mFlags = 1;
    // The adapter the screen uses unless told otherwise.
    u32 mAdapter = 0;
    // The shadow split distances and layer count of the project settings.
    f32 mShadowDistances[4] = {};
    u32 mShadowLayerCount = 4;
    // The side of the square shadow maps (0 is taken as 1).
    u32 mShadowResolution = 1024;
    // Shadow maps are rendered; the graphics settings write it.
    u32 mShadowsEnabled = 1;
    // The extent covered by shadow layers 0 to 3, and their depth biases.
    f32 mShadowViewPlaneSizes[4] = {50.0f, 150.0f, 200.0f, 450.0f};
    f32 mShadowDepthBiases[4] = {0.55f, 2.0f, 3.0f, 4.0f};
    // The first argument of every present; the graphics settings' vertical sync writes it.
    u32 mSyncInterval = 1;
    // Mip levels textures drop.
    u32 mTextureDetail = 0;
    // The budgets of the shared geometry buffers.
    tDefaultAllocatorSizes mAllocatorSizes;
    Math::tVec4f mClearColour{0.0f, 0.0f, 0.0f, 0.0f};
    // The device's created-with-defaults byte.
    u32 mDeviceDefaults = 1;
    tResourceDepot* mDepot = nullptr;
};

class tScreen : public tThreadSafeRefCounter,
                public Gui::tCanvasDrawTarget,
                public tViewportScreen,
                public tRenderTargetScreen,
                public tSceneLightingTarget,
                public tShadowMapRenderer
{
public:
    // The scene-lighting values last set and committed (the post effects read them once they
    // exist).
    struct tSceneLighting
    {
        Math::tVec4f mAmbientOcclusion{0.0f, 0.0f, 0.0f, 0.0f};
        f32 mBlurRadius = 0.0f;
        f32 mBlurSharpness = 0.0f;
        Math::tVec4f mFog[4] = {};
        Math::tVec4f mDepthOfField{0.0f, 0.0f, 0.0f, 0.0f};
        Math::tVec4f mToneMapping{0.0f, 0.0f, 0.0f, 0.0f};
        Math::tVec3f mExposure{0.0f, 0.0f, 0.0f};
    };

    // The fixed 2-D space of the layer drawn over the world.
    static constexpr f32 cSafeMarginX = 64.0f;
    static constexpr f32 cSafeMarginY = 36.0f;

    tScreen(tDevice* device, tRenderScene* scene, const tScreenCreateOpts& options);
    ~tScreen() override;

    u32 fBackBufferWidth() const override { return mWidth; }
    u32 fBackBufferHeight() const override { return mHeight; }
    u32 fViewportCount() const override { return mViewports.fCount(); }
    const tViewport* fViewport(u32 index) const override { return mViewports[index].fGetRawPtr(); }
    tViewport* fViewport(u32 index) noexcept { return mViewports[index].fGetRawPtr(); }
    void fSetViewportCount(u32 count);

    // The whole back buffer: top 0, left 0, bottom its height, right its width.
    Math::tRect fComputeUnsafeRect() const noexcept;
    // The fixed safe frame of the 1280 x 720 space.
    static Math::tRect fComputeSafeRect() noexcept;

    Gui::tCanvasFrame& fRootCanvas() noexcept { return *mRootCanvas; }
    const tScreenCreateOpts& fOptions() const noexcept { return mOptions; }
    // The graphics settings write the shadows flag and the sync interval here directly.
    tScreenCreateOpts& fOptions() noexcept { return mOptions; }
    tDevice* fDevice() const noexcept override { return mDevice.fGetRawPtr(); }

    // Whether a frame capture is being recorded.
    bool fCapturing() const noexcept { return mCapturing != 0; }
    void fSetCapturing(bool capturing) noexcept { mCapturing = capturing ? 1 : 0; }

    void fPrepareFrame() noexcept { ++mPreparedFrames; }
    // Renders one frame: presents the last one, builds each drawn viewport's lists, records the
    // shadow and pre-lighting jobs, draws the world passes with the post-effect stages between
    // them, then the screen-space layer, and flushes. `canvasTick`, when set, runs on this
    // thread while the world is recorded; without the world pass it is not run.
    void fRender(const std::function<void()>& canvasTick);
    // The first step of a frame: the multisample setting, the device's frame, the present of
    // the last frame, then the scene target set bound, its colour cleared. Returns 1.
    u32 fBeginFrame();
    // The last step: the render time, the queued lists executed, the flush, the end hooks.
    void fEndFrame();
    // The eye of the first viewport's render camera to the scene's eye-dependent groups.
    void fUpdateSceneCamera();

    // A viewport is drawn when it is not hidden and its rectangle has a width and a height.
    static bool fIsDrawn(const tViewport& viewport) noexcept;
    tViewportRenderLists& fViewportLists(u32 index) noexcept { return *mViewportLists[index]; }

    // World-space canvases for the next world pass: opaque ones are drawn with the world's
    // opaque instances, translucent ones after the alpha passes over a cleared depth, both
    // ordered by their distance from the near plane of each viewport's camera. Both lists are
    // emptied after every world pass.
    void fAddWorldCanvas(Gui::tCanvas* canvas, bool translucent);
    u32 fWorldCanvasCount(bool translucent) const noexcept
    {
        return static_cast<u32>(mWorldCanvases[translucent ? 1 : 0].size());
    }

    // Screen-space items: an item without a render batch is dropped.
    void fAddScreenSpaceItem(const tRenderRecord& item) override;
    const tRenderList& fScreenSpaceList() const noexcept { return mScreenSpace; }
    // The scene target set at the 16:9 safe pixel rectangle, the device's bindings forgotten.
    void fBeginSafeAreaDrawing();
    // Clears what is bound on the immediate context: every colour view with the colour (when
    // this thread has a set bound), depth to 1 and stencil to the value.
    void fClear(bool clearColour, bool clearDepth, const Math::tVec4f& colour, u8 stencil);
    void fSetPixelViewport(u32 x, u32 y, u32 width, u32 height);
    // The 16:9 safe area of the scene target set in pixels.
    Math::tRect fComputeSafePixelRect() const noexcept;
    const tCamera& fScreenCamera() const noexcept { return mScreenCamera; }
    // What the glue reads of a camera.
    static tCameraMatrices fCameraMatrices(const tCamera& camera) noexcept;

    void fSetPostEffectManager(tPostEffectManager* manager);
    // With "Renderer_Debug_GBufferDebugDisplay" at 1 to 13, names every viewport's sequence
    // after that debug view (other values leave the names); run before every stage.
    void fApplyDebugView();
    // Captures: started in a folder named after the local time inside `folder` (nothing in
    // full-screen mode); stopping writes "camera.txt" and drops the capture. Each frame's end
    // counts a running capture's frames.
    void fStartCaptureNow(const std::string& folder);
    void fStopCapture();
    void fRecordCaptureCameras();
    const tScreenCapture* fCapture() const noexcept { return mCapture.fGetRawPtr(); }
    // The command "Renderer_Capture_PerformCapture": stops a running capture or starts one in
    // "~captures", labels the command with the next action ("start" or "stop") and, with
    // "Renderer_Capture_AutoDevMenuOnOff", closes the debug menus once a capture runs.
    void fPerformCaptureCommand(tDevVarCallbackArgs& args);
    // True when "Renderer_Capture_AutoDevMenuOnOff" is on, a capture runs and a local user's
    // debug menu is open (the command is labelled "start" again); each frame's end then stops it.
    bool fShouldStopCapture();
    // The debug menus live above the screen: the application tells it whether one is open and
    // how to close them.
    struct tDebugMenuHooks
    {
        bool (*mAnyOpen)() = nullptr;
        void (*mCloseAll)() = nullptr;
    };
    static void fSetDebugMenuHooks(const tDebugMenuHooks& hooks) noexcept;
    // The label the capture command shows.
    static const std::string& fCaptureCommandLabel() noexcept;
    // Saves the back buffer as an image file of the kind (cTextureFilePng and the others) at the
    // host path, for frames grabbed under `tScreenCapture::fFrameFileName`'s names; false (the path
    // logged) when there is no back buffer or it cannot be written.
    bool fSaveBackBuffer(const std::string& path, u32 fileKind);
    tPostEffectManager* fPostEffectManager() const noexcept { return mPostEffects.fGetRawPtr(); }
    // The post-effect stage of every drawn viewport whose sequence has passes in it.
    void fRunStage(u32 stage);
    bool fDeferredShadingActive() const noexcept;
    void fSetDeferredShadingAllowed(bool allowed) noexcept { mDeferredAllowed = allowed; }
    // Whether this frame draws deferred: deferred shading is active and the lighting objects
    // are ready (the G-buffer made, the lighting material's file loaded).
    bool fDrawsDeferred() const noexcept;
    // The lighting objects of deferred shading while it is active: the light-pass material (of
    // `file`, else the engine's deferred shading file of the default set), the light-volume
    // sphere and the full-screen quad, then the G-buffer. Nothing when they exist.
    void fCreateDeferredResources(lip::tMaterialFile* file = nullptr);
    void fReleaseDeferredResources();
    tDeferredShadingMaterial* fDeferredLighting() const noexcept { return mDeferredLighting.fGetRawPtr(); }
    // Two colour surfaces (diffuse colour, normal) over the scene set's depth target.
    tRenderToTexture* fGBuffer() const noexcept { return mGBuffer.fGetRawPtr(); }

    // Render-to-texture agents, drawn each frame in the order they were added (with
    // "Renderer_Settings_RenderRttAgents").
    void fAddRenderToTextureAgent(tRenderToTextureAgent* agent);
    bool fRemoveRenderToTextureAgent(tRenderToTextureAgent* agent);
    // Draws one agent now: pass 2 after a depth clear, then pass 0 after a colour clear, then
    // the resolve. Outside a frame it begins and ends one around that.
    void fRenderAgent(tRenderToTextureAgent& agent);

    // Hooks: the frame's begin and end, the pre-lighting job (on the job's thread), and each
    // drawn viewport after its alpha passes, with its target bound, its rectangle set and the
    // pass context of the alpha passes (debug drawing per viewport goes there).
    enum eFrameHook : u32
    {
        cHookBeginFrame,
        cHookEndFrame,
        cHookPreLighting,
        cHookKindCount,
    };
    using tFrameHook = void (*)(void* user, tScreen& screen);
    using tViewportHook = void (*)(void* user, tScreen& screen, const tViewport& viewport,
                                   const tPassContext& pass);
    void fAddFrameHook(eFrameHook kind, void* user, tFrameHook hook);
    void fAddViewportHook(void* user, tViewportHook hook);
    // Removes every hook of the user; false when it had none.
    bool fRemoveHooks(void* user);
    // Process-wide renderers every screen runs at the start of its frames, before any view is
    // drawn, in the order added (a renderer added twice runs once): what draws into textures
    // the views then read (ground-cover stamp maps). Added from the main thread.
    using tFrameStartRenderer = void (*)(tScreen& screen);
    static void fAddFrameStartRenderer(tFrameStartRenderer renderer);

    // The lights of the last frame (each once) and its shadow casters: at most one directional
    // light, then at most one point light.
    const tGrowableArray<tSceneLight*>& fFrameLights() const noexcept { return mFrameLights; }
    const tGrowableArray<tSceneLight*>& fShadowCasters() const noexcept { return mShadowCasters; }
    const tPointLightShadowSelector& fPointShadowSelector() const noexcept { return mPointShadowSelector; }
    // What the lights read of the screen's shadow targets and first viewport.
    tLightShadowSetup fLightShadowSetup() const noexcept;

    // Draw counts of the last frame: shadow maps, depth prepass, world, screen space.
    const tRenderStats& fShadowStats() const noexcept { return mShadowStats; }
    const tRenderStats& fDepthPrepassStats() const noexcept { return mDepthPrepassStats; }
    const tRenderStats& fWorldStats() const noexcept { return mWorldStats; }
    const tRenderStats& fScreenSpaceStats() const noexcept { return mScreenSpaceStats; }
    // Seconds spent presenting and rendering the last frame.
    f32 fPresentTime() const noexcept { return mPresentTime; }
    f32 fRenderTime() const noexcept { return mRenderTime; }
    bool fRenderingInProgress() const noexcept { return mRenderingInProgress; }

    // The default textures: white, black, a 32 x 32 magenta and a CPU-writable white.
    enum : u32
    {
        cWhiteTexture,
        cBlackTexture,
        cMagentaTexture,
        cWritableWhiteTexture,
        cDefaultTextureCount,
    };
    const tTextureReference& fDefaultTexture(u32 which) const noexcept { return mDefaultTextures[which]; }
    u32 fRenderedFrames() const noexcept { return mRenderedFrames; }
    u32 fPreparedFrames() const noexcept { return mPreparedFrames; }

    // Lets go of the viewports, the canvases, the target sets, the swap chain, the scene graph
    // and the device.
    void fShutdown();

    // The window-facing half ----------------------------------------------------------------------
    using tResizeCallback = void (*)(void* user, u32 width, u32 height);

    // Full screen: the listed mode of exactly that size with the lowest score (refresh rounded
    // to 5 Hz, over 60 or 60 over it; x 4 stretched, x 2.05 centred; the first listed wins a
    // tie), else the output's closest match. Windowed: that size at refresh 0/1.
    static Platform::D3d11::tModeDesc fChooseDisplayMode(Platform::D3d11::tOutput* output, u32 width,
                                                         u32 height, bool fullScreen);
    static f32 fModeScore(const Platform::D3d11::tModeDesc& mode) noexcept;
    // Entry i of each channel: i x (128 + 255 x brightness, truncated), kept within 0-65535.
    static Platform::DisplayGamma::tRamp fGammaRamp(f32 brightness) noexcept;
    // The description of the swap chain for the current size, mode and multisample level.
    Platform::D3d11::tSwapChainDesc fMakeSwapChainDesc() const;

    // Associates the window and makes the swap chain.
    void fCreateDeviceObjects();
    // Leaves full screen and lets go of the swap chain.
    void fReleaseDeviceObjects();
    void fSetDisplayMode(u32 width, u32 height, bool fullScreen);
    // The window's client size changed (0 x 0 while minimised).
    void fOnWindowResized(u32 width, u32 height);
    void fAddResizeHandler(void* user, tResizeCallback callback);
    // Removes the first handler of the user; false when there is none.
    bool fRemoveResizeHandler(void* user);
    void fSetGamma(f32 brightness);
    // Lets go of the shared geometry buffers and engine materials when this screen made them.
    void fReleaseDefaults();
    // Follows "Renderer_Settings_MultiSample" while windowed (at each frame's start).
    void fApplyMultiSampleSetting();

    // Scene lighting -------------------------------------------------------------------------------
    void fSetAmbientOcclusion(const Math::tVec4f& parameters, f32 blurRadius, f32 blurSharpness) override;
    void fSetFog(const Math::tVec4f (&fog)[4]) override;
    void fSetDepthOfField(const Math::tVec4f& focus) override;
    void fSetToneMapping(const Math::tVec4f& toneMap, const Math::tVec3f& exposure) override;
    void fCommitLighting() override;
    void fCommitLightingAlt() override;
    const tSceneLighting& fPendingLighting() const noexcept { return mPendingLighting; }
    const tSceneLighting& fSceneLighting() const noexcept { return mSceneLighting; }
    const tSceneLighting& fSpawnedSceneLighting() const noexcept { return mSpawnedSceneLighting; }

    // The targets that follow the back buffer's size and the shadow settings -------------------
    static constexpr u32 cShadowSetCount = 4;
    static constexpr u32 cMaxShadowLayers = 4;
    // Shadow set 0's layers: one with simple shadows, else the layer count within 1-4.
    static u32 fShadowLayers(u32 layerCount, bool simpleShadows) noexcept;
    // The back-buffer colour and depth targets, the scene and depth-prepass target sets, then
    // the shadow sets.
    void fCreateSizeTargets();
    void fReleaseSizeTargets();
    void fCreateShadowTargets();
    void fReleaseShadowTargets();
    void fSetShadowSettings(u32 resolution, u32 layerCount, const f32 (&viewPlaneSizes)[4],
                            const f32 (&depthBiases)[4]);
    void fRecreateShadowTargets();
    // One filter sequence per layer of shadow set 0, made by the post-effect manager (none
    // without one).
    u32 fShadowFilterCount() const noexcept { return static_cast<u32>(mShadowFilters.size()); }
    tPostEffectPassList* fShadowFilter(u32 layer) const noexcept
    {
        return layer < mShadowFilters.size() ? mShadowFilters[layer].fGetRawPtr() : nullptr;
    }
    // The window of shadow layer i in texture space, from its offset and extent.
    static Math::tRect fShadowLayerWindow(const Math::tVec2f& offset, f32 extent) noexcept;
    // Lets the layer's filter sequence run over its window: its passes get the filter scale
    // (filter width / extent) and the depth range (far - near). Nothing without a manager.
    void fFilterShadowLayer(u32 layer, const Math::tVec2f& offset, f32 extent, f32 nearDepth, f32 farDepth,
                            f32 filterWidth);

    // What the frame's shadow casters draw their maps with (in the shadow job) ----------------
    void fUnbindShaderInputs() override;
    // A cascade with a filter sequence is drawn into shadow set 2, which its filter reads; other
    // cascades into slice 0 of shadow set 1, a point light's halves into their slices.
    void fBeginShadowLayer(u32 slice, bool cascade, f32 left, f32 top, f32 right, f32 bottom) override;
    void fFillShadowPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera) override;
    void fDrawShadowCasters(tRenderList& casters, const tPassContext& pass) override;
    void fEndShadowLayer() override;
    // The layer's filter sequence when there is one; else the cascade's depth is copied into
    // its window of the layer, so that the lighting reads it unfiltered.
    void fFinishShadowCascade(u32 layer, const Math::tVec2f& extents, f32 size, f32 nearDepth, f32 farDepth,
                              f32 filterWidth) override;
    // Shadow set 0's layers for directional lights, shadow set 1 for point lights.
    const tTextureReference& fShadowMapTexture(bool point) const override;
    const f32* fShadowDepthBiases() const override;
    const f32* fShadowViewPlaneSizes() const override;

    tRenderTarget* fBackBufferTarget() const noexcept { return mBackBuffer.fGetRawPtr(); }
    tRenderTarget* fDepthTarget() const noexcept { return mDepth.fGetRawPtr(); }
    tRenderToTexture* fSceneTargets() const noexcept { return mSceneTargets.fGetRawPtr(); }
    tRenderToTexture* fDepthPrepassTargets() const noexcept { return mDepthPrepassTargets.fGetRawPtr(); }
    tRenderToTexture* fShadowTargets(u32 index) const noexcept { return mShadowTargets[index].fGetRawPtr(); }

    Platform::D3d11::tSwapChain* fSwapChain() const noexcept { return mSwapChain.fGet(); }
    bool fFullScreen() const noexcept { return mFullScreen; }
    u32 fMultiSample() const noexcept { return mMultiSample; }

private:
    struct tHook
    {
        u32 mKind;
        void* mUser;
        tFrameHook mFrame;
        tViewportHook mViewport;
    };

    // A pass context for a viewport (or the whole target without one) drawn into a set.
    void fFillPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera, u32 passKind,
                   const tRenderToTexture* target, const Math::tRect& rect) const;
    void fBindWithRect(tRenderToTexture* target, const Math::tRect& rect, bool readOnlyDepth);
    void fClearBound(bool colour, bool depth);
    void fRunFrameHooks(eFrameHook kind);
    void fShadowJob();
    // Merges the viewports' lights into the frame's and chooses the shadow casters.
    void fChooseFrameLights();
    void fDepthPrepass();
    void fRenderWorld(const std::function<void()>& canvasTick);
    void fPreLightingJob();
    void fRenderScreenSpace();
    // The target the viewport's lighting and alpha passes draw into.
    tRenderToTexture* fViewportTarget(const tViewport& viewport) const;
    // The deferred light pass of a drawn viewport into the lighting target, then the lists
    // drawn over the lit result (pass 9 with list 3, pass 0 with list 4).
    void fLightViewport(u32 index);
    void fCreateGBuffer();
    void fMarker(const char* name) const;
    void fCreateDefaultTextures();
    void fResetViewportLists(u32 count);

    tRefCounterPtr<tDevice> mDevice;
    tRenderScene* mScene = nullptr;
    tPostEffectManagerPtr mPostEffects;
    tScreenCapturePtr mCapture;
    std::vector<std::unique_ptr<tViewportRenderLists>> mViewportLists;
    // The world job's lists of each viewport for the frame being drawn.
    std::vector<std::unique_ptr<tRenderableLists>> mFrameLists;
    tRenderList mScreenSpace;
    std::vector<Gui::tCanvasPtr> mWorldCanvases[2];
    // Files the world canvases of one kind for a viewport into lists.
    void fFileWorldCanvases(bool translucent, const tViewport& viewport, tRenderableLists& lists) const;
    tCamera mScreenCamera;
    std::unique_ptr<tCommandListRing> mCommandLists;
    std::vector<tHook> mHooks;
    tRenderStats mShadowStats;
    tGrowableArray<tSceneLight*> mFrameLights;
    tGrowableArray<tSceneLight*> mShadowCasters;
    tPointLightShadowSelector mPointShadowSelector;
    tRenderStats mDepthPrepassStats;
    tRenderStats mWorldStats;
    tRenderStats mScreenSpaceStats;
    f32 mPresentTime = 0.0f;
    f32 mRenderTime = 0.0f;
    std::chrono::steady_clock::time_point mRenderStart;
    bool mRenderTimerRunning = false;
    bool mRenderingInProgress = false;
    bool mDeferredAllowed = true;
    bool mDepthPrepassRan = false;
    void fRebuildShadowFilters();
    void fDrawAgent(tRenderToTextureAgent& agent);

    std::vector<tRenderToTextureAgentPtr> mAgents;
    bool mInFrame = false;

    std::vector<tPostEffectPassListPtr> mShadowFilters;
    tPlatformTexturePtr mDefaultTextureObjects[cDefaultTextureCount];
    tTextureReference mDefaultTextures[cDefaultTextureCount];
    tScreenCreateOpts mOptions;
    u32 mWidth = 0;
    u32 mHeight = 0;
    tGrowableArray<tRefCounterPtr<tViewport>> mViewports;
    Gui::tCanvasFramePtr mRootCanvas;
    u32 mCapturing = 0;
    u32 mPreparedFrames = 0;
    u32 mRenderedFrames = 0;

    struct tResizeHandler
    {
        void* mUser;
        tResizeCallback mCallback;
    };
    Platform::D3d11::tRef<Platform::D3d11::tSwapChain> mSwapChain;
    Platform::D3d11::tSwapChainDesc mSwapChainDesc;
    bool mFullScreen = false;
    u32 mMultiSample = 0;
    bool mReportedSwapChainFailure = false;
    std::vector<tResizeHandler> mResizeHandlers;
    // This screen made the shared geometry buffers and loaded the engine materials, and lets
    // go of them at its shutdown.
    tSceneLighting mPendingLighting;
    tSceneLighting mSceneLighting;
    tSceneLighting mSpawnedSceneLighting;
    bool mMadeDefaultAllocators = false;
    bool mLoadedDefaultMaterials = false;
    tRefCounterPtr<tRenderTarget> mBackBuffer;
    tRefCounterPtr<tRenderTarget> mDepth;
    tRenderToTexture::tPtr mSceneTargets;
    tRenderToTexture::tPtr mDepthPrepassTargets;
    tRenderToTexture::tPtr mShadowTargets[cShadowSetCount];
    tRenderToTexture::tPtr mGBuffer;
    tRefCounterPtr<tDeferredShadingMaterial> mDeferredLighting;
    tRefCounterPtr<tLightVolumeSphere> mLightVolume;
    tRefCounterPtr<tRenderBatch> mLightQuad;
    // The frame being drawn goes through the G-buffer.
    bool mFrameDeferred = false;
};
using tScreenPtr = tRefCounterPtr<tScreen>;
} // namespace Gfx
} // namespace Ekr
