#include "engine/gfx/screen/tScreen.hpp"

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

tDevVarU32 gMultiSample("Renderer_Settings_MultiSample", 0, 0, 2);
tDevVarBool gIgnoreGamma("Renderer_Settings_IgnoreGamma", true);
tDevVarBool gSimpleShadows("Renderer_Debug_SimpleShadows", false);

// The target formats the screen asks for: colour, depth with stencil, the shadow maps' single
// channel and their depth.
constexpr u32 cBackBufferFormat = 6;
constexpr u32 cDepthFormat = 1037;
constexpr u32 cShadowColourFormat = 10;
constexpr u32 cShadowDepthFormat = 15;
constexpr u32 cBackBufferFlags = 6;
constexpr u32 cDepthFlags = 9;

u32 fSampleCount(u32 level) noexcept
{
    return level == 0 ? 1 : level == 1 ? 2 : 4;
}
} // namespace

tScreen::tScreen(tDevice* device, tSceneGraph* sceneGraph, const tScreenCreateOpts& options)
    : mDevice(device), mSceneGraph(sceneGraph), mOptions(options), mWidth(options.mWidth),
      mHeight(options.mHeight), mRootCanvas(new Gui::tCanvasFrame), mFullScreen(options.mFullScreen != 0)
{
    // The root holds a second frame of its own from the start.
    mRootCanvas->fAddChild(new Gui::tCanvasFrame);
    fCreateDeviceObjects();
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    if (mDevice && mDevice->fUsable() && !defaults.mFontVerts)
    {
        defaults.fCreateAllocators(*mDevice, options.mAllocatorSizes);
        mMadeDefaultAllocators = true;
    }
    if (options.mDepot != nullptr && defaults.mResourceDepot == nullptr)
    {
        defaults.fLoadDefaultMaterials(*options.mDepot, this);
        mLoadedDefaultMaterials = true;
    }
}

tScreen::~tScreen()
{
    fReleaseDefaults();
    fReleaseDeviceObjects();
    fReleaseTargetSets();
}

void tScreen::fReleaseDefaults()
{
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    if (mLoadedDefaultMaterials)
    {
        defaults.fReleaseDefaultMaterials(this);
        mLoadedDefaultMaterials = false;
    }
    if (mMadeDefaultAllocators)
    {
        defaults.fDestroyAllocators();
        mMadeDefaultAllocators = false;
    }
}

void tScreen::fSetViewportCount(u32 count)
{
    if (mViewports.fCount() > count)
    {
        mViewports.fSetCount(count);
    }
    while (mViewports.fCount() < count)
    {
        mViewports.fPushBack(
            tRefCounterPtr<tViewport>(new tViewport(static_cast<s32>(mViewports.fCount()), this)));
    }
}

Math::tRect tScreen::fComputeUnsafeRect() const noexcept
{
    Math::tRect rect;
    rect.mBottom = static_cast<f32>(mHeight);
    rect.mRight = static_cast<f32>(mWidth);
    return rect;
}

Math::tRect tScreen::fComputeSafeRect() noexcept
{
    Math::tRect rect;
    rect.mTop = cSafeMarginY;
    rect.mLeft = cSafeMarginX;
    rect.mBottom = tViewport::cVirtualHeight - cSafeMarginY;
    rect.mRight = tViewport::cVirtualWidth - cSafeMarginX;
    return rect;
}

void tScreen::fRender(const std::function<void()>& canvasTick)
{
    fApplyMultiSampleSetting();
    if (mSwapChain)
    {
        // The previous frame goes to the window.
        mSwapChain->Present(mSyncInterval, 0);
    }
    if (mDevice)
    {
        mDevice->fBeginFrame();
        mDevice->fRunFrameCallbacks();
    }
    // The ranges written since the last frame reach the GPU before anything is drawn.
    fBeginFrameAllAllocators();
    fBeginFrameAllIndexAllocators();
    if (canvasTick)
    {
        canvasTick();
    }
    fEndFrameAllAllocators();
    fEndFrameAllIndexAllocators();
    ++mRenderedFrames;
}

void tScreen::fShutdown()
{
    mViewports.fSetCount(0);
    if (mRootCanvas)
    {
        mRootCanvas->fClearChildren();
    }
    fReleaseTargetSets();
    fReleaseDefaults();
    fReleaseDeviceObjects();
    mSceneGraph = nullptr;
    mDevice.fRelease();
}

f32 tScreen::fModeScore(const D3d::tModeDesc& mode) noexcept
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

D3d::tModeDesc tScreen::fChooseDisplayMode(D3d::tOutput* output, u32 width, u32 height, bool fullScreen)
{
    D3d::tModeDesc wanted;
    wanted.mWidth = width;
    wanted.mHeight = height;
    wanted.mFormat = D3d::cFormatR8G8B8A8Unorm;
    if (!fullScreen || output == nullptr)
    {
        wanted.mRefreshNumerator = 0;
        wanted.mRefreshDenominator = 1;
        return wanted;
    }
    wanted.mRefreshNumerator = 60;
    wanted.mRefreshDenominator = 1;
    u32 count = 0;
    std::vector<D3d::tModeDesc> modes;
    if (output->GetDisplayModeList(wanted.mFormat, 0, &count, nullptr) == D3d::cOk && count != 0)
    {
        modes.resize(count);
        if (output->GetDisplayModeList(wanted.mFormat, 0, &count, modes.data()) != D3d::cOk)
        {
            modes.clear();
        }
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
    D3d::tModeDesc closest = wanted;
    output->FindClosestMatchingMode(wanted, &closest, nullptr);
    return closest;
}

Platform::DisplayGamma::tRamp tScreen::fGammaRamp(f32 brightness) noexcept
{
    const s64 step = 128 - static_cast<s64>(brightness * -255.0);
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

D3d::tSwapChainDesc tScreen::fMakeSwapChainDesc() const
{
    D3d::tSwapChainDesc desc;
    desc.mBufferDesc =
        fChooseDisplayMode(mDevice ? mDevice->fOutput() : nullptr, mWidth, mHeight, mFullScreen);
    const u32 level = std::min<u32>(mMultiSample, 2);
    desc.mSampleDesc.mCount = level == 0 ? 1 : level == 1 ? 2 : 4;
    desc.mSampleDesc.mQuality = level == 0 ? 0 : D3d::cStandardMultisamplePattern;
    desc.mBufferUsage = D3d::cUsageRenderTargetOutput;
    desc.mBufferCount = 2;
    desc.mOutputWindow = mOptions.mWindow;
    desc.mWindowed = !mFullScreen;
    desc.mSwapEffect = D3d::cSwapEffectDiscard;
    desc.mFlags = D3d::cSwapChainFlagAllowModeSwitch;
    return desc;
}

void tScreen::fCreateDeviceObjects()
{
    D3d::tFactory* const factory = mDevice ? mDevice->fFactory() : nullptr;
    if (factory == nullptr || mDevice->fD3DDevice() == nullptr)
    {
        return;
    }
    factory->MakeWindowAssociation(mOptions.mWindow, 0);
    mSwapChainDesc = fMakeSwapChainDesc();
    D3d::tSwapChain* made = nullptr;
    const D3d::tResult result = factory->CreateSwapChain(mDevice->fD3DDevice(), mSwapChainDesc, &made);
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
    fCreateSizeTargets();
}

void tScreen::fReleaseDeviceObjects()
{
    fReleaseSizeTargets();
    if (mSwapChain)
    {
        mSwapChain->SetFullscreenState(false, nullptr);
        mSwapChain.fReset();
    }
}

void tScreen::fSetAmbientOcclusion(const Math::tVec4f& parameters, f32 blurRadius, f32 blurSharpness)
{
    mPendingLighting.mAmbientOcclusion = parameters;
    mPendingLighting.mBlurRadius = blurRadius;
    mPendingLighting.mBlurSharpness = blurSharpness;
}

void tScreen::fSetFog(const Math::tVec4f (&fog)[4])
{
    std::copy(std::begin(fog), std::end(fog), std::begin(mPendingLighting.mFog));
}

void tScreen::fSetDepthOfField(const Math::tVec4f& focus)
{
    mPendingLighting.mDepthOfField = focus;
}

void tScreen::fSetToneMapping(const Math::tVec4f& toneMap, const Math::tVec3f& exposure)
{
    mPendingLighting.mToneMapping = toneMap;
    mPendingLighting.mExposure = exposure;
}

void tScreen::fCommitLighting()
{
    mSceneLighting = mPendingLighting;
}

void tScreen::fCommitLightingAlt()
{
    mSpawnedSceneLighting = mPendingLighting;
}

u32 tScreen::fShadowLayers(u32 layerCount, bool simpleShadows) noexcept
{
    return simpleShadows ? 1 : std::clamp<u32>(layerCount, 1, cMaxShadowLayers);
}

void tScreen::fCreateSizeTargets()
{
    if (!mSwapChain || !mDevice)
    {
        return;
    }
    D3d::tTexture2D* buffer = nullptr;
    if (mSwapChain->GetBuffer(0, &buffer) != D3d::cOk || buffer == nullptr)
    {
        return;
    }
    const u32 width = mSwapChainDesc.mBufferDesc.mWidth;
    const u32 height = mSwapChainDesc.mBufferDesc.mHeight;
    const u32 samples = fSampleCount(std::min<u32>(mMultiSample, 2));
    // The handle takes over the buffer's reference.
    const tRefCounterPtr<tTexturePlatformHandle> texture(new tTexturePlatformHandle(buffer, nullptr));
    mBackBuffer = new tRenderTarget(*mDevice, texture.fGetRawPtr(), width, height, cBackBufferFormat, samples,
                                    0, cBackBufferFlags);
    mDepth = new tRenderTarget(*mDevice, width, height, cDepthFormat, samples, cDepthFlags);
    mSceneTargets = tRenderToTexture::fCreateFromColor(mBackBuffer.fGetRawPtr(), mDepth.fGetRawPtr(), 0);
    mDepthPrepassTargets = tRenderToTexture::fCreateFromDepth(width, height, mDepth.fGetRawPtr(), 0);
    fCreateShadowTargets();
}

void tScreen::fReleaseSizeTargets()
{
    fReleaseShadowTargets();
    if (mDevice && mDevice->fImmediateContext() != nullptr)
    {
        mDevice->fImmediateContext()->OMSetRenderTargets(0, nullptr, nullptr);
    }
    fSetCurrentTargetSet(nullptr);
    mDepthPrepassTargets.fRelease();
    mSceneTargets.fRelease();
    mDepth.fRelease();
    mBackBuffer.fRelease();
}

void tScreen::fCreateShadowTargets()
{
    if (!mDevice)
    {
        return;
    }
    const u32 side = std::max<u32>(mOptions.mShadowResolution, 1);
    const u32 layers = fShadowLayers(mOptions.mShadowLayerCount, gSimpleShadows);
    tDevice& device = *mDevice;
    mShadowTargets[0] = tRenderToTexture::fCreateSingleColor(device, side, side, cShadowColourFormat, nullptr,
                                                             1, layers, false);
    mShadowTargets[1] = tRenderToTexture::fCreateDepthOnly(device, side, side, cShadowDepthFormat, 2);
    mShadowTargets[2] = tRenderToTexture::fCreateDepthOnly(device, side, side, cShadowDepthFormat, 0);
    mShadowTargets[3] =
        tRenderToTexture::fCreateSingleColor(device, side, side, cShadowColourFormat, nullptr, 1, 0, false);
}

void tScreen::fReleaseShadowTargets()
{
    for (tRenderToTexture::tPtr& set : mShadowTargets)
    {
        set.fRelease();
    }
}

void tScreen::fSetDisplayMode(u32 width, u32 height, bool fullScreen)
{
    if (!mSwapChain)
    {
        return;
    }
    const D3d::tModeDesc mode =
        fChooseDisplayMode(mDevice ? mDevice->fOutput() : nullptr, width, height, fullScreen);
    if (!fullScreen)
    {
        mSwapChain->SetFullscreenState(false, nullptr);
    }
    mSwapChain->ResizeTarget(mode);
    if (fullScreen)
    {
        mSwapChain->SetFullscreenState(true, mDevice ? mDevice->fOutput() : nullptr);
        mSwapChain->ResizeTarget(mode);
    }
}

void tScreen::fOnWindowResized(u32 width, u32 height)
{
    if (!mSwapChain)
    {
        return;
    }
    bool fullScreen = mFullScreen;
    mSwapChain->GetFullscreenState(&fullScreen, nullptr);
    mFullScreen = fullScreen;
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
    fReleaseSizeTargets();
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
        fCreateSizeTargets();
        return;
    }
    mSwapChainDesc.mBufferDesc.mWidth = width;
    mSwapChainDesc.mBufferDesc.mHeight = height;
    fCreateSizeTargets();
    for (const tResizeHandler& handler : std::vector<tResizeHandler>(mResizeHandlers))
    {
        handler.mCallback(handler.mUser, width, height);
    }
}

void tScreen::fAddResizeHandler(void* user, tResizeCallback callback)
{
    mResizeHandlers.push_back({user, callback});
}

bool tScreen::fRemoveResizeHandler(void* user)
{
    for (tResizeHandler& handler : mResizeHandlers)
    {
        if (handler.mUser == user)
        {
            handler = mResizeHandlers.back();
            mResizeHandlers.pop_back();
            return true;
        }
    }
    return false;
}

void tScreen::fSetGamma(f32 brightness)
{
    if (gIgnoreGamma)
    {
        return;
    }
    Platform::DisplayGamma::fSetDeviceGammaRamp(fGammaRamp(brightness));
}

void tScreen::fApplyMultiSampleSetting()
{
    if (mFullScreen || gMultiSample.fValue() == mMultiSample)
    {
        return;
    }
    mMultiSample = gMultiSample.fValue();
    fSetDisplayMode(mWidth, mHeight, false);
}
} // namespace Ekr::Gfx
