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
#include "engine/gfx/targets/tRenderTargetScreen.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/math/tRect.hpp"
#include "engine/scene/render/tSceneLightingTarget.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/DisplayGamma.hpp"
#include "platform/window/Window.hpp"

#include <functional>
#include <vector>

namespace Ekr
{
class tResourceDepot;
class tSceneGraph;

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
    // The budgets of the shared geometry buffers.
    tDefaultAllocatorSizes mAllocatorSizes;
    Math::tVec4f mClearColour{0.0f, 0.0f, 0.0f, 0.0f};
    // The device's created-with-defaults byte.
    u32 mDeviceDefaults = 1;
    tResourceDepot* mDepot = nullptr;
};

class tScreen : public tThreadSafeRefCounter,
                public tViewportScreen,
                public tRenderTargetScreen,
                public tSceneLightingTarget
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

    tScreen(tDevice* device, tSceneGraph* sceneGraph, const tScreenCreateOpts& options);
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
    tDevice* fDevice() const noexcept override { return mDevice.fGetRawPtr(); }

    // Whether a frame capture is being recorded.
    bool fCapturing() const noexcept { return mCapturing != 0; }
    void fSetCapturing(bool capturing) noexcept { mCapturing = capturing ? 1 : 0; }

    void fPrepareFrame() noexcept { ++mPreparedFrames; }
    // Renders one frame; `canvasTick`, when set, runs in the canvas pass before the canvases
    // are drawn.
    void fRender(const std::function<void()>& canvasTick);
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

    tRenderTarget* fBackBufferTarget() const noexcept { return mBackBuffer.fGetRawPtr(); }
    tRenderTarget* fDepthTarget() const noexcept { return mDepth.fGetRawPtr(); }
    tRenderToTexture* fSceneTargets() const noexcept { return mSceneTargets.fGetRawPtr(); }
    tRenderToTexture* fDepthPrepassTargets() const noexcept { return mDepthPrepassTargets.fGetRawPtr(); }
    tRenderToTexture* fShadowTargets(u32 index) const noexcept { return mShadowTargets[index].fGetRawPtr(); }

    Platform::D3d11::tSwapChain* fSwapChain() const noexcept { return mSwapChain.fGet(); }
    bool fFullScreen() const noexcept { return mFullScreen; }
    u32 fMultiSample() const noexcept { return mMultiSample; }

private:
    tRefCounterPtr<tDevice> mDevice;
    tSceneGraph* mSceneGraph = nullptr;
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
    u32 mSyncInterval = 0;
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
};
using tScreenPtr = tRefCounterPtr<tScreen>;
} // namespace Gfx
} // namespace Ekr
