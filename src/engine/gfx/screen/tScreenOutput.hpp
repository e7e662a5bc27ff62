#pragma once

// The screen's window-facing half: the swap chain over the window, the display mode asked for,
// the back buffers following the window's size (resize handlers hear of each change), the
// multisample level, the desktop gamma ramp, and the targets over the back buffer (its colour
// and depth targets, the scene target set and the depth-prepass set). Results of swap-chain and
// mode calls are not reported; a failed creation or resize is logged once and leaves what was
// there. Used from the main thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "platform/gfx/BoundState.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/gfx/DisplayGamma.hpp"

#include <vector>

namespace Ekr::Gfx
{
class tRenderTarget;
class tRenderToTexture;
class tScreen;

class tScreenOutput
{
public:
    using tResizeCallback = void (*)(void* user, u32 width, u32 height);

    tScreenOutput(tScreen& screen, u32 width, u32 height, bool fullScreen, u32 multiSample) noexcept;
    ~tScreenOutput();
    tScreenOutput(const tScreenOutput&) = delete;
    tScreenOutput& operator=(const tScreenOutput&) = delete;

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

    // Associates the window and makes the swap chain, then the screen's size targets.
    void fCreateDeviceObjects();
    // Lets go of the screen's size targets, leaves full screen and lets go of the swap chain.
    void fReleaseDeviceObjects();
    void fSetDisplayMode(u32 width, u32 height, bool fullScreen);
    // The window's client size changed (0 x 0 while minimised).
    void fOnWindowResized(u32 width, u32 height);
    void fAddResizeHandler(void* user, tResizeCallback callback);
    // Removes the first handler of the user; false when there is none.
    bool fRemoveResizeHandler(void* user);
    void fSetGamma(f32 brightness);
    // The value of "Renderer_Settings_MultiSample".
    static u32 fMultiSampleSetting() noexcept;
    // Follows "Renderer_Settings_MultiSample" while windowed (at each frame's start).
    void fApplyMultiSampleSetting();
    // The previous frame goes to the window, with the options' sync interval.
    void fPresent();

    // The back-buffer colour and depth targets and the scene and depth-prepass target sets over
    // them; false (nothing made) without a swap chain or its buffer.
    bool fCreateTargets();
    void fReleaseTargets();

    u32 fWidth() const noexcept { return mWidth; }
    u32 fHeight() const noexcept { return mHeight; }
    // The size the back buffers were made with.
    u32 fBufferWidth() const noexcept { return mSwapChainDesc.mBufferDesc.mWidth; }
    u32 fBufferHeight() const noexcept { return mSwapChainDesc.mBufferDesc.mHeight; }
    tRenderTarget* fBackBufferTarget() const noexcept { return mBackBuffer.fGetRawPtr(); }
    tRenderTarget* fDepthTarget() const noexcept { return mDepth.fGetRawPtr(); }
    tRenderToTexture* fSceneTargets() const noexcept { return mSceneTargets.fGetRawPtr(); }
    tRenderToTexture* fDepthPrepassTargets() const noexcept { return mDepthPrepassTargets.fGetRawPtr(); }
    Platform::D3d11::tSwapChain* fSwapChain() const noexcept { return mSwapChain.fGet(); }
    bool fFullScreen() const noexcept { return mFullScreen; }
    u32 fMultiSample() const noexcept { return mMultiSample; }

private:
    struct tResizeHandler
    {
        void* mUser;
        tResizeCallback mCallback;
    };

    tScreen& mScreen;
    u32 mWidth = 0;
    u32 mHeight = 0;
    Platform::D3d11::tRef<Platform::D3d11::tSwapChain> mSwapChain;
    Platform::D3d11::tSwapChainDesc mSwapChainDesc;
    bool mFullScreen = false;
    u32 mMultiSample = 0;
    bool mReportedSwapChainFailure = false;
    std::vector<tResizeHandler> mResizeHandlers;
    tRefCounterPtr<tRenderTarget> mBackBuffer;
    tRefCounterPtr<tRenderTarget> mDepth;
    tRefCounterPtr<tRenderToTexture> mSceneTargets;
    tRefCounterPtr<tRenderToTexture> mDepthPrepassTargets;
};
} // namespace Ekr::Gfx
