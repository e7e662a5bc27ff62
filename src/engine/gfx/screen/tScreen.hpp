#pragma once

// The screen: the engine's one presentation object. It owns the parts a frame is made of, each
// a class of its own: the output (swap chain, display mode, gamma and the targets over the back
// buffer), the viewports and the screen camera, the drawing kit every pass uses, the shadows,
// deferred shading, the post effects' side, the canvases and the screen-space layer, the frame
// captures, the frame hooks and render-to-texture agents, and the world's passes. The screen
// itself runs the frame's road in its fixed order (present, hooks and agents, the lists and the
// lights, the shadow job, the depth prepass, the world, the screen-space layer, the flush) and
// the deferred command lists its jobs are recorded on; it is the render-target screen every
// target set binds through and the viewport screen the viewports point back to. The application
// and the game reach it through `tAppScreen`; the renderer and its extensions through this class
// and the parts' headers.
//
// The screen is made, driven and shut down from the main thread; the shadow and pre-lighting
// jobs run on workers, each on its own deferred context.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/gfx/screen/tScreenCreateOpts.hpp"
#include "engine/gfx/targets/tRenderTargetScreen.hpp"
#include "engine/math/tRect.hpp"
#include "engine/math/tVector.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace Ekr::Gfx
{
class tCommandListRing;
class tScreenCanvases;
class tScreenCaptures;
class tScreenDeferredShading;
class tScreenDrawing;
class tScreenFrameHooks;
class tScreenOutput;
class tScreenPostEffects;
class tScreenShadows;
class tScreenViewports;
class tScreenKeptWorld;
class tScreenWorld;

class tScreen final : public tAppScreen, public tRenderTargetScreen
{
public:
    tScreen(tDevice* device, tRenderScene* scene, const tScreenCreateOpts& options);
    ~tScreen() override;

    // The parts -------------------------------------------------------------------------------------
    tScreenOutput& fOutput() const noexcept { return *mOutput; }
    tScreenViewports& fViewports() const noexcept { return *mViewports; }
    tScreenDrawing& fDrawing() const noexcept { return *mDrawing; }
    tScreenShadows& fShadows() const noexcept { return *mShadows; }
    tScreenDeferredShading& fDeferred() const noexcept { return *mDeferred; }
    tScreenPostEffects& fPostEffects() const noexcept { return *mPostEffects; }
    tScreenCanvases& fCanvases() const noexcept { return *mCanvases; }
    tScreenCaptures& fCaptures() const noexcept { return *mCaptures; }
    tScreenFrameHooks& fHooks() const noexcept { return *mHooks; }
    tScreenWorld& fWorld() const noexcept { return *mWorld; }

    tDevice* fDevice() const noexcept override { return mDevice.fGetRawPtr(); }
    tRenderScene* fScene() const noexcept { return mScene; }
    const tScreenCreateOpts& fOptions() const noexcept { return mOptions; }
    tScreenCreateOpts& fOptions() noexcept override { return mOptions; }
    // The screen the debug commands (capture, gamma) act on: the newest one.
    static tScreen* fCommandScreen() noexcept;
    // The multisample level a new screen starts with: "Renderer_Settings_MultiSample".
    static u32 fDefaultMultiSample() noexcept;

    // The frame ------------------------------------------------------------------------------------
    void fPrepareFrame() noexcept override { ++mPreparedFrames; }
    // Renders one frame: presents the last one, builds each drawn viewport's lists, records the
    // shadow and pre-lighting jobs, draws the world passes with the post-effect stages between
    // them, then the screen-space layer, and flushes. `canvasTick`, when set, runs on this
    // thread while the world is recorded; without the world pass it is not run.
    // A frame that keeps the world (tScreenKeptWorld) restores its picture and draws the layer
    // over it; when the layer would draw what the last frame drew (no render-to-texture agent
    // drawing either), the frame draws nothing at all: the back buffer shows it already.
    void fRender(const std::function<void()>& canvasTick) override;
    // The first step of a frame: the multisample setting, the device's frame, the present of
    // the last frame, then the scene target set bound, its colour cleared. Returns 1.
    u32 fBeginFrame();
    // The last step: the render time, the queued lists executed, the flush, the end hooks.
    void fEndFrame();
    // Between the frame's begin hooks and its end.
    bool fInFrame() const noexcept { return mInFrame; }
    // While the frame's world is drawn.
    bool fRenderingInProgress() const noexcept { return mRenderingInProgress; }
    // Queues a job on a deferred context (run at once on the immediate one with
    // "Renderer_Settings_EnableMultithreading" off or no context free); false, the job not run,
    // without a device.
    bool fSubmitJob(const std::function<void()>& job);
    // Waits for the queued jobs and executes their lists in order.
    void fWaitForJobs();
    // Seconds spent presenting and rendering the last frame.
    f32 fPresentTime() const noexcept { return mPresentTime; }
    f32 fRenderTime() const noexcept { return mRenderTime; }
    u32 fRenderedFrames() const noexcept { return mRenderedFrames; }
    // The frames that drew nothing, their picture the one before.
    u32 fRepeatedFrames() const noexcept { return mRepeatedFrames; }
    u32 fPreparedFrames() const noexcept { return mPreparedFrames; }

    // After drawing that went around the screen (the Flash UI's): the screen-space layer's target
    // set and viewport bound again and the device's cached states forgotten.
    void fReapplyState();
    // Clears what the calling thread has bound: the colour targets with the colour, when asked,
    // and depth to 1 with the stencil value, when asked.
    void fClearTargets(bool clearColour, bool clearDepthStencil, const Math::tVec4f& colour, u8 stencil);

    // The targets that follow the back buffer's size: the output's, then the shadow sets, the
    // G-buffer and the post effects' (let go in the reverse order).
    void fCreateSizeTargets();
    void fReleaseSizeTargets();

    // What the viewports, the application and the game reach -------------------------------------
    u32 fBackBufferWidth() const override;
    u32 fBackBufferHeight() const override;
    u32 fViewportCount() const override;
    const tViewport* fViewport(u32 index) const override;
    tViewport* fViewport(u32 index) noexcept override;
    void fSetViewportCount(u32 count) override;
    void fUpdateSceneCamera() override;
    Math::tRect fComputeUnsafeRect() const noexcept override;
    void fSetCanvasLayer(std::unique_ptr<tScreenCanvasLayer> layer) override;
    Gui::tCanvasFrame& fRootCanvas() noexcept override;
    void fSetDisplayMode(u32 width, u32 height, bool fullScreen) override;
    void fOnWindowResized(u32 width, u32 height) override;
    void fTakeBufferSize() override;
    void fSetGamma(f32 brightness) override;
    void fSetShadowSettings(u32 resolution, u32 layerCount, const f32 (&viewPlaneSizes)[4],
                            const f32 (&depthBiases)[4]) override;
    void fRecreateShadowTargets() override;
    void fSetPostEffectManager(tPostEffectManager* manager) override;
    bool fDeferredShadingActive() const noexcept override;
    tSceneLightingTarget& fSceneLightingTarget() noexcept override;
    void fAddResizeHandler(void* user, tResizeCallback callback) override;
    bool fRemoveResizeHandler(void* user) override;
    void fSetDebugMenuHooks(const tDebugMenuHooks& hooks) noexcept override;
    bool fCapturing() const noexcept override;
    bool fSaveBackBuffer(const std::string& path, u32 fileKind) override;
    tScreen& fRenderer() noexcept override { return *this; }

    // Two blank frames leave nothing of the game on the window; then the screen lets go of the
    // viewports, the canvases, the target sets, the swap chain, the scene and the device.
    void fShutdown() override;

private:
    // Lets go of the shared geometry buffers and engine materials when this screen made them.
    void fReleaseDefaults();

    tRefCounterPtr<tDevice> mDevice;
    tRenderScene* mScene = nullptr;
    tScreenCreateOpts mOptions;
    std::unique_ptr<tScreenDrawing> mDrawing;
    std::unique_ptr<tScreenOutput> mOutput;
    // The begin of a frame without the scene targets' clear, and that clear.
    void fStartFrame();
    void fClearSceneTargets();

    std::unique_ptr<tScreenViewports> mViewports;
    std::unique_ptr<tScreenShadows> mShadows;
    std::unique_ptr<tScreenDeferredShading> mDeferred;
    std::unique_ptr<tScreenPostEffects> mPostEffects;
    std::unique_ptr<tScreenCanvases> mCanvases;
    std::unique_ptr<tScreenCaptures> mCaptures;
    std::unique_ptr<tScreenFrameHooks> mHooks;
    std::unique_ptr<tScreenWorld> mWorld;
    std::unique_ptr<tScreenKeptWorld> mKeptWorld;
    // What the world's lists of the frame draw, while the world is kept between frames.
    std::vector<u8> mWorldDescription;
    std::unique_ptr<tCommandListRing> mCommandLists;
    f32 mPresentTime = 0.0f;
    f32 mRenderTime = 0.0f;
    std::chrono::steady_clock::time_point mRenderStart;
    bool mRenderTimerRunning = false;
    bool mRenderingInProgress = false;
    bool mInFrame = false;
    u32 mPreparedFrames = 0;
    u32 mRenderedFrames = 0;
    u32 mRepeatedFrames = 0;
    // The back buffer holds the whole picture of the last frame, its screen-space layer over it.
    bool mShowsWholeFrame = false;
    // This screen made the shared geometry buffers and loaded the engine materials, and lets
    // go of them at its shutdown.
    bool mMadeDefaultAllocators = false;
    bool mLoadedDefaultMaterials = false;
};
using tScreenPtr = tRefCounterPtr<tScreen>;
} // namespace Ekr::Gfx
