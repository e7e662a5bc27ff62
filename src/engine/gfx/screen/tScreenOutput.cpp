/*
 * Owns the swap chain of a screen and the render targets over its back buffer, and handles display
 * modes, window resizes, gamma and presenting. fCreateDeviceObjects describes and makes the chain,
 * then has the screen create its size-dependent targets; fReleaseDeviceObjects undoes this in
 * reverse. mSwapChainDesc holds the size the buffers really have, while mWidth and mHeight hold
 * the size last asked for or reported by the window. Targets have to be released before the
 * buffers are resized or the chain is dropped, since they hold references to the back buffer.
 */
#include "engine/gfx/screen/tScreenOutput.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCreateOpts.hpp"
#include "engine/gfx/targets/tRenderTarget.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/scene/render/tTexturePlatformHandle.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

tDevVarU32 gMultiSample("Renderer_Settings_MultiSample", 0, 0, 2);
// While this is true, fSetGamma returns without touching the display, so the gamma commands below
// change only their labels.
tDevVarBool gIgnoreGamma("Renderer_Settings_IgnoreGamma", true);

// The gamma commands act on the newest screen and keep their labels.
template <int tPercent>
void fOnGammaCommand(void*, tDevVarCallbackArgs& args)
{
    if (tScreen* const screen = tScreen::fCommandScreen())
    {
        screen->fOutput().fSetGamma(static_cast<f32>(tPercent) / 100.0f);
    }
    args.mText = std::to_string(tPercent) + "%";
}
tDevVarCallback gGammaLow("Renderer_Debug_Gamma_00Low", "0%", {nullptr, &fOnGammaCommand<0>});
tDevVarCallback gGammaMid("Renderer_Debug_Gamma_05Mid", "50%", {nullptr, &fOnGammaCommand<50>});
tDevVarCallback gGammaHigh("Renderer_Debug_Gamma_10High", "100%", {nullptr, &fOnGammaCommand<100>});

// The target formats over the back buffer: colour, and depth with stencil.
constexpr u32 cBackBufferFormat = 6;
constexpr u32 cDepthFormat = 1037;
constexpr u32 cBackBufferFlags = 6;
constexpr u32 cDepthFlags = 9;

// Levels 0, 1 and 2 give 1, 2 and 4 samples; anything higher also gives 4.
u32 fSampleCount(u32 level) noexcept
{
    return level == 0 ? 1 : level == 1 ? 2 : 4;
}
} // namespace

tScreenOutput::tScreenOutput(tScreen& screen, u32 width, u32 height, bool fullScreen,
                             u32 multiSample) noexcept
    : mScreen(screen), mWidth(width), mHeight(height), mFullScreen(fullScreen), mMultiSample(multiSample)
{
}

u32 tScreenOutput::fMultiSampleSetting() noexcept
{
    return gMultiSample.fValue();
}

tScreenOutput::~tScreenOutput() = default;

// Lower is better, and 1.0 is an unscaled mode at about 60 Hz. The rate is rounded to the nearest
// 5 first, so 59.94 Hz counts as 60; 50 Hz scores 1.2, 75 Hz 1.25 and 120 Hz 2.0. Centred scaling
// at 60 Hz scores 2.05 and so loses narrowly to an unscaled 120 Hz. A zero denominator or a rate
// that rounds to 0 gets 1e30 and wins only when nothing better fits.
f32 tScreenOutput::fModeScore(const D3d::tModeDesc& mode) noexcept
{
    const f32 rate = mode.mRefreshDenominator != 0 ? static_cast<f32>(mode.mRefreshNumerator) /
                                                         static_cast<f32>(mode.mRefreshDenominator)
                                                   : 0.0f;
    const f32 rounded = std::floor(rate / 5.0f + 0.5f) * 5.0f;
    f32 score = rounded >= 60.0f ? rounded / 60.0f : (rounded > 0.0f ? 60.0f / rounded : 1e30f);
    if (mode.mScaling == D3d::cScalingStretched)
    {
        score *= 4.0f;
    }
    else if (mode.mScaling == D3d::cScalingCentered)
    {
        score *= 2.05f;
    }
    return score;
}

D3d::tModeDesc tScreenOutput::fChooseDisplayMode(D3d::tOutput* output, u32 width, u32 height, bool fullScreen)
{
    D3d::tModeDesc wanted;
    wanted.mWidth = width;
    wanted.mHeight = height;
    wanted.mFormat = D3d::cFormatR8G8B8A8Unorm;
    if (!fullScreen || output == nullptr)
    {
        // A rate of 0/1 leaves the refresh rate open, as a window runs at the desktop's rate.
        wanted.mRefreshNumerator = 0;
        wanted.mRefreshDenominator = 1;
        return wanted;
    }
    wanted.mRefreshNumerator = 60;
    wanted.mRefreshDenominator = 1;
    u32 count = 0;
    std::vector<D3d::tModeDesc> modes;
    // The first call only asks for the number of modes, the second fills the array. If either
    // fails the list is empty and the closest-match search below decides.
    if (output->GetDisplayModeList(wanted.mFormat, 0, &count, nullptr) == D3d::cOk && count != 0)
    {
        modes.resize(count);
        if (output->GetDisplayModeList(wanted.mFormat, 0, &count, modes.data()) != D3d::cOk)
        {
            modes.clear();
        }
        // The second call writes the count again; if it came back smaller, the unfilled entries at
        // the end are cut off.
        modes.resize(std::min<std::size_t>(modes.size(), count));
    }
    const D3d::tModeDesc* best = nullptr;
    f32 bestScore = 0.0f;
    for (const D3d::tModeDesc& mode : modes)
    {
        if (mode.mWidth != width || mode.mHeight != height)
        {
            continue;
        }
        const f32 score = fModeScore(mode);
        // The strict comparison keeps the first of several modes with equal scores.
        if (best == nullptr || score < bestScore)
        {
            best = &mode;
            bestScore = score;
        }
    }
    if (best != nullptr)
    {
        return *best;
    }
    // Starts as a copy of the request, so there is a filled-in mode to return even if the search
    // writes nothing.
    D3d::tModeDesc closest = wanted;
    output->FindClosestMatchingMode(wanted, &closest, nullptr);
    return closest;
}

Platform::DisplayGamma::tRamp tScreenOutput::fGammaRamp(f32 brightness) noexcept
{
    // The step is the rise per ramp entry: brightness 0 gives 128 (entry 255 becomes 32640, about
    // half of the range), 0.5 gives 255 (65025) and 1.0 gives 383, which reaches the 65535 limit
    // from entry 172 on. The arithmetic is 64-bit because a saturated 32-bit value subtracted from
    // 128 could overflow.
    const s64 step = 128 - fTruncateSaturated<s32>(brightness * -255.0);
    Platform::DisplayGamma::tRamp ramp{};
    for (auto& channel : ramp)
    {
        for (u32 i = 0; i < 256; ++i)
        {
            // A brightness below -0.5 would give a falling ramp: it stays black instead.
            channel[i] = static_cast<u16>(std::clamp<s64>(static_cast<s64>(i) * step, 0, 65535));
        }
    }
    return ramp;
}

D3d::tSwapChainDesc tScreenOutput::fMakeSwapChainDesc() const
{
    tDevice* const device = mScreen.fDevice();
    D3d::tSwapChainDesc desc;
    desc.mBufferDesc =
        fChooseDisplayMode(device != nullptr ? device->fOutput() : nullptr, mWidth, mHeight, mFullScreen);
    const u32 level = std::min<u32>(mMultiSample, 2);
    desc.mSampleDesc.mCount = level == 0 ? 1 : level == 1 ? 2 : 4;
    desc.mSampleDesc.mQuality = level == 0 ? 0 : D3d::cStandardMultisamplePattern;
    desc.mBufferUsage = D3d::cUsageRenderTargetOutput;
    desc.mBufferCount = 2;
    desc.mOutputWindow = mScreen.fOptions().mWindow;
    desc.mWindowed = !mFullScreen;
    // Multisampled back buffers need a blt-model swap effect such as this one; the flip-model
    // effects do not accept them.
    desc.mSwapEffect = D3d::cSwapEffectDiscard;
    desc.mFlags = D3d::cSwapChainFlagAllowModeSwitch;
    return desc;
}

void tScreenOutput::fCreateDeviceObjects()
{
    tDevice* const device = mScreen.fDevice();
    D3d::tFactory* const factory = device != nullptr ? device->fFactory() : nullptr;
    if (factory == nullptr || device->fD3DDevice() == nullptr)
    {
        return;
    }
    factory->MakeWindowAssociation(mScreen.fOptions().mWindow, 0);
    mSwapChainDesc = fMakeSwapChainDesc();
    D3d::tSwapChain* made = nullptr;
    const D3d::tResult result = factory->CreateSwapChain(device->fD3DDevice(), mSwapChainDesc, &made);
    // The pointer decides, not the result code, because DXGI can also answer with a success status
    // other than cOk.
    if (made == nullptr)
    {
        if (!mReportedSwapChainFailure)
        {
            mReportedSwapChainFailure = true;
            fLogRaw(0, "Warning: the swap chain could not be made (0x%08X)\n", static_cast<u32>(result));
        }
        return;
    }
    mSwapChain = D3d::tRef<D3d::tSwapChain>::fAdopt(made);
    mScreen.fCreateSizeTargets();
}

void tScreenOutput::fReleaseDeviceObjects()
{
    mScreen.fReleaseSizeTargets();
    if (mSwapChain)
    {
        // DXGI does not allow a swap chain to be released while it is full screen, so it goes back
        // to a window first.
        mSwapChain->SetFullscreenState(false, nullptr);
        mSwapChain.fReset();
    }
}

bool tScreenOutput::fCreateTargets()
{
    tDevice* const device = mScreen.fDevice();
    if (!mSwapChain || device == nullptr)
    {
        return false;
    }
    D3d::tTexture2D* buffer = nullptr;
    if (mSwapChain->GetBuffer(0, &buffer) != D3d::cOk || buffer == nullptr)
    {
        return false;
    }
    // The size comes from the chain's description, not from mWidth and mHeight: a full-screen mode
    // picked as the closest match, or a failed resize, can leave the two different.
    const u32 width = mSwapChainDesc.mBufferDesc.mWidth;
    const u32 height = mSwapChainDesc.mBufferDesc.mHeight;
    const u32 samples = fSampleCount(std::min<u32>(mMultiSample, 2));
    // The handle takes over the buffer's reference.
    const tRefCounterPtr<tTexturePlatformHandle> texture(new tTexturePlatformHandle(buffer, nullptr));
    mBackBuffer = new tRenderTarget(*device, texture.fGetRawPtr(), width, height, cBackBufferFormat, samples,
                                    0, cBackBufferFlags);
    // Depth has the same sample count as colour, which Direct3D 11 requires of targets bound
    // together. Both target sets below share this one depth buffer, so depth written through the
    // prepass set is there for the scene set.
    mDepth = new tRenderTarget(*device, width, height, cDepthFormat, samples, cDepthFlags);
    mSceneTargets = tRenderToTexture::fCreateFromColor(mBackBuffer.fGetRawPtr(), mDepth.fGetRawPtr(), 0);
    mDepthPrepassTargets = tRenderToTexture::fCreateFromDepth(width, height, mDepth.fGetRawPtr(), 0);
    return true;
}

void tScreenOutput::fReleaseTargets()
{
    mDepthPrepassTargets.fRelease();
    mSceneTargets.fRelease();
    mDepth.fRelease();
    mBackBuffer.fRelease();
}

// Changes the window or display only; mWidth, mHeight and the buffers follow in fOnWindowResized.
void tScreenOutput::fSetDisplayMode(u32 width, u32 height, bool fullScreen)
{
    if (!mSwapChain)
    {
        return;
    }
    tDevice* const device = mScreen.fDevice();
    D3d::tOutput* const output = device != nullptr ? device->fOutput() : nullptr;
    const D3d::tModeDesc mode = fChooseDisplayMode(output, width, height, fullScreen);
    if (!fullScreen)
    {
        mSwapChain->SetFullscreenState(false, nullptr);
    }
    // In a window this call sizes the window; the second call below, made once the chain is full
    // screen, sets the display mode itself.
    mSwapChain->ResizeTarget(mode);
    if (fullScreen)
    {
        mSwapChain->SetFullscreenState(true, output);
        mSwapChain->ResizeTarget(mode);
    }
}

void tScreenOutput::fOnWindowResized(u32 width, u32 height)
{
    if (!mSwapChain)
    {
        return;
    }
    // Preset with the current value, so a failed query changes nothing. The chain is asked because
    // DXGI can switch the state by itself, for example on Alt+Enter.
    bool fullScreen = mFullScreen;
    mSwapChain->GetFullscreenState(&fullScreen, nullptr);
    mFullScreen = fullScreen;
    // A minimised window reports 0 x 0; the last real size and the buffers are kept for its
    // return.
    if (width == 0 && height == 0)
    {
        return;
    }
    mWidth = width;
    mHeight = height;
    if (width == mSwapChainDesc.mBufferDesc.mWidth && height == mSwapChainDesc.mBufferDesc.mHeight)
    {
        return;
    }
    // ResizeBuffers fails while anything still refers to a back buffer, so the targets go first.
    mScreen.fReleaseSizeTargets();
    const D3d::tResult result =
        mSwapChain->ResizeBuffers(mSwapChainDesc.mBufferCount, width, height,
                                  mSwapChainDesc.mBufferDesc.mFormat, mSwapChainDesc.mFlags);
    if (result != D3d::cOk)
    {
        if (!mReportedSwapChainFailure)
        {
            mReportedSwapChainFailure = true;
            fLogRaw(0, "Warning: the back buffers could not take %u x %u (0x%08X)\n", width, height,
                    static_cast<u32>(result));
        }
        // The old buffers are still there: so are their targets again.
        mScreen.fCreateSizeTargets();
        return;
    }
    // Updated only after success: after a failure the description still matches the old buffers,
    // and the next report of the new size tries again.
    mSwapChainDesc.mBufferDesc.mWidth = width;
    mSwapChainDesc.mBufferDesc.mHeight = height;
    mScreen.fCreateSizeTargets();
    // Runs over a copy, because a handler may add or remove handlers and so invalidate iterators
    // of the member list. The targets already have the new size here.
    for (const tResizeHandler& handler : std::vector<tResizeHandler>(mResizeHandlers))
    {
        handler.mCallback(handler.mUser, width, height);
    }
}

void tScreenOutput::fAddResizeHandler(void* user, tResizeCallback callback)
{
    mResizeHandlers.push_back({user, callback});
}

bool tScreenOutput::fRemoveResizeHandler(void* user)
{
    for (tResizeHandler& handler : mResizeHandlers)
    {
        if (handler.mUser == user)
        {
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B. Only the first entry of this user goes, and the loop must end here because the
            // list has changed.
            handler = mResizeHandlers.back();
            mResizeHandlers.pop_back();
            return true;
        }
    }
    return false;
}

void tScreenOutput::fSetGamma(f32 brightness)
{
    if (gIgnoreGamma)
    {
        return;
    }
    Platform::DisplayGamma::fSetDeviceGammaRamp(fGammaRamp(brightness));
}

void tScreenOutput::fApplyMultiSampleSetting()
{
    // In full screen mMultiSample keeps its old value, so a later call in a window still sees the
    // difference.
    if (mFullScreen || gMultiSample.fValue() == mMultiSample)
    {
        return;
    }
    mMultiSample = gMultiSample.fValue();
    fSetDisplayMode(mWidth, mHeight, false);
}

void tScreenOutput::fPresent()
{
    if (mSwapChain)
    {
        // The sync interval is the number of vertical blanks to wait for; 0 presents at once.
        mSwapChain->Present(mScreen.fOptions().mSyncInterval, 0);
    }
}
} // namespace Ekr::Gfx
