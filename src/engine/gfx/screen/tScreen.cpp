#include "engine/gfx/screen/tScreen.hpp"

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/device/RenderStateApply.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/drawing/tLightCombos.hpp"
#include "engine/gfx/drawing/tRenderListBuilder.hpp"
#include "engine/gfx/lights/ShadowPasses.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"
#include "engine/gfx/textures/TextureAccess.hpp"
#include "engine/gfx/screen/tFuiSystem.hpp"
#include "engine/gfx/screen/tShadowLayerTable.hpp"
#include "engine/base/localisation/tDateTime.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "engine/gfx/textures/tPlatformTexture.hpp"
#include "platform/gfx/D3dx11.hpp"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
namespace D3d = Platform::D3d11;

tDevVarU32 gMultiSample("Renderer_Settings_MultiSample", 0, 0, 2);
tDevVarBool gIgnoreGamma("Renderer_Settings_IgnoreGamma", true);
tDevVarBool gSimpleShadows("Renderer_Debug_SimpleShadows", false);
tDevVarBool gRenderRttAgents("Renderer_Settings_RenderRttAgents", true);
tDevVarBool gRenderShadowmaps("Renderer_Settings_RenderShadowmaps", true);
tDevVarBool gRenderDepthPrepass("Renderer_Settings_RenderWorldDepthPrepass", false);
tDevVarBool gRenderWorld("Renderer_Settings_RenderWorld", true);
tDevVarBool gRenderPostEffects("Renderer_Settings_RenderPostEffects", true);
tDevVarBool gRenderScreenSpace("Renderer_Settings_RenderScreenSpace", true);
tDevVarBool gMultithreading("Renderer_Settings_EnableMultithreading", true);
tDevVarBool gDeferred("Renderer_Deferred", true);
const char* const cDebugViewNames[] = {"None",
                                       "Buffer 0 (Diffuse RGB)",
                                       "Buffer 1 (Normal XYZ)",
                                       "SpecPower (Buffer0.A)",
                                       "SpecValue (Buffer1.A)",
                                       "ShadowMap 0 Layer 0 (R)",
                                       "ShadowMap 0 Layer 1 (R)",
                                       "ShadowMap 0 Layer 2 (R)",
                                       "ShadowMap 0 Layer 3 (R)",
                                       "ShadowMap 1 Layer 0 (R)",
                                       "ShadowMap 1 Layer 1 (R)",
                                       "Depth (R)",
                                       "Light (RGB)",
                                       "Ambient Occlusion (RG16)"};
const tEnumNames cDebugViews("", cDebugViewNames, 14);
tDevVarEnum gDebugView("Renderer_Debug_GBufferDebugDisplay", 0, cDebugViews);
tDevVarBool gCaptureAutoDevMenu("Renderer_Capture_AutoDevMenuOnOff", true);

// The screen the capture and gamma commands act on: the newest one.
tScreen* gCommandScreen = nullptr;
tScreen::tDebugMenuHooks gDebugMenuHooks;

void fOnCaptureCommand(void*, tDevVarCallbackArgs& args)
{
    if (gCommandScreen != nullptr)
    {
        gCommandScreen->fPerformCaptureCommand(args);
    }
    else
    {
        args.mText = "start";
    }
}
// The gamma commands keep their labels.
template <int tPercent>
void fOnGammaCommand(void*, tDevVarCallbackArgs& args)
{
    if (gCommandScreen != nullptr)
    {
        gCommandScreen->fSetGamma(static_cast<f32>(tPercent) / 100.0f);
    }
    args.mText = std::to_string(tPercent) + "%";
}
tDevVarCallback gCaptureCommand("Renderer_Capture_PerformCapture", "start", {nullptr, &fOnCaptureCommand});
tDevVarCallback gGammaLow("Renderer_Debug_Gamma_00Low", "0%", {nullptr, &fOnGammaCommand<0>});
tDevVarCallback gGammaMid("Renderer_Debug_Gamma_05Mid", "50%", {nullptr, &fOnGammaCommand<50>});
tDevVarCallback gGammaHigh("Renderer_Debug_Gamma_10High", "100%", {nullptr, &fOnGammaCommand<100>});
tDevVarS32 gFillMode("Renderer_FillMode", 0, 0, 2);
tDevVarBool gDrawBoundingVolumes("Debug_SceneGraph_BVH_Render", false);
tDevVarBool gBoundingVolumeObjectsOnly("Debug_SceneGraph_BVH_RenderObjectsOnly", true);
tDevVarS32 gBoundingVolumeLevel("Debug_SceneGraph_BVH_RenderLevel", -1, -1, 16);
tDevVarBool gDrawKdTrees("Debug_SceneGraph_BVH_RenderKDTrees", false);
tDevVarS32 gKdTreeLevel("Debug_SceneGraph_BVH_RenderKDTreeLevel", -1, -1, 16);

// The pass numbers the screen draws with.
constexpr u32 cPassWorld = 0;
constexpr u32 cPassShadow = 1;
constexpr u32 cPassDepth = 2;
constexpr u32 cPassDepthVariants = 3;
// The G-buffer passes: after a depth prepass, without one; the blending G-buffer list's two
// surfaces; and the pass over the lit result.
constexpr u32 cPassGBufferAfterPrepass = 4;
constexpr u32 cPassGBuffer = 5;
constexpr u32 cPassGBufferDiffuse = 6;
constexpr u32 cPassGBufferNormal = 7;
constexpr u32 cPassOverLighting = tMaterial::cPassOverDeferredLighting;

const Math::tVec4f cClearBlack(0.0f, 0.0f, 0.0f, 0.0f);

Math::tRect fFullRect() noexcept
{
    Math::tRect rect;
    rect.mBottom = 1.0f;
    rect.mRight = 1.0f;
    return rect;
}

f32 fSecondsSince(std::chrono::steady_clock::time_point start) noexcept
{
    return std::chrono::duration<f32>(std::chrono::steady_clock::now() - start).count();
}

// The target formats the screen asks for: colour, depth with stencil, the shadow maps' single
// channel and their depth.
constexpr u32 cBackBufferFormat = 6;
constexpr u32 cDepthFormat = 1037;
constexpr u32 cShadowColourFormat = 10;
constexpr u32 cShadowDepthFormat = 15;
// The G-buffer's two colour surfaces: diffuse colour and normal.
constexpr u32 cGBufferFormat = 1030;
constexpr u32 cBackBufferFlags = 6;
constexpr u32 cDepthFlags = 9;

u32 fSampleCount(u32 level) noexcept
{
    return level == 0 ? 1 : level == 1 ? 2 : 4;
}

// Files a world canvas's draw items at the canvas's distance from the near plane.
class tWorldCanvasTarget final : public Gui::tCanvasDrawTarget
{
public:
    tWorldCanvasTarget(tRenderableLists& lists, f32 sortValue) : mLists(lists), mSortValue(sortValue) {}
    void fAddScreenSpaceItem(const tRenderRecord& item) override
    {
        if (item.mBatch)
        {
            tRenderRecord filed = item;
            filed.mSortDistance = mSortValue;
            mLists.fAddInstance(filed);
        }
    }

private:
    tRenderableLists& mLists;
    f32 mSortValue;
};
} // namespace

tScreen::tScreen(tDevice* device, tRenderScene* scene, const tScreenCreateOpts& options)
    : mDevice(device), mScene(scene), mOptions(options), mWidth(options.mWidth), mHeight(options.mHeight),
      mRootCanvas(new Gui::tCanvasFrame), mFullScreen(options.mFullScreen != 0)
{
    gCommandScreen = this;
    mScreenSpace.mRecords.fReserve(128);
    // Texture files take their mip bias from the detail the screen was made with.
    fSetTextureDetail(options.mTextureDetail);
    if (mDevice)
    {
        mCommandLists = std::make_unique<tCommandListRing>(*mDevice);
    }
    // The 2-D layer's fixed 1280 x 720 space.
    tLens lens;
    lens.mNear = 0.0f;
    lens.mFar = 1.0f;
    lens.mLeft = 0.0f;
    lens.mRight = tViewport::cVirtualWidth;
    lens.mBottom = tViewport::cVirtualHeight;
    lens.mTop = 0.0f;
    lens.mKind = tLens::cScreenOrthographic;
    mScreenCamera.fSet(lens, tTripod());
    // The root holds a second frame of its own from the start.
    mRootCanvas->fAddChild(new Gui::tCanvasFrame);
    fCreateDeviceObjects();
    fCreateDefaultTextures();
    if (mDevice && mDevice->fUsable() && mDevice->fSysGeometry().fNumVerts() == 0)
    {
        // The unit quad that screen-space and full-screen passes draw with.
        mDevice->fCreateSystemResources();
    }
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
    if (defaults.mMaterialFiles[tDefaultAllocators::cDeferredShadingFile])
    {
        fCreateDeferredResources();
    }
}

void tScreen::fCreateDeferredResources(lip::tMaterialFile* file)
{
    if (mDeferredLighting || !fDeferredShadingActive() || !mDevice || !mDevice->fUsable())
    {
        return;
    }
    tDefaultAllocators& defaults = tDefaultAllocators::fInstance();
    mDeferredLighting = new tDeferredShadingMaterial();
    if (file != nullptr)
    {
        mDeferredLighting->fSetMaterialFile(file);
    }
    else
    {
        mDeferredLighting->fSetMaterialFileResource(
            defaults.mMaterialFiles[tDefaultAllocators::cDeferredShadingFile].fGetRawPtr());
    }
    mLightVolume = new tLightVolumeSphere();
    mLightVolume->fReset(mDevice.fGetRawPtr(), mDeferredLighting.fGetRawPtr(),
                         defaults.mPositionVerts.fGetRawPtr(), defaults.mIndices.fGetRawPtr());
    mLightVolume->fBuild(1.0f);
    // The sphere's vertices and indices reach the device now, not at a later frame's start.
    if (defaults.mPositionVerts)
    {
        defaults.mPositionVerts->fSendPendingWrites();
    }
    if (defaults.mIndices)
    {
        defaults.mIndices->fSendPendingWrites();
    }
    // The full-screen quad: the device's unit quad.
    const tGeometryBufferVRam& quad = mDevice->fSysGeometry();
    if (quad.fNumVerts() != 0)
    {
        tRenderBatchDesc desc;
        desc.mState = &mDeferredLighting->mRenderState;
        desc.mMaterial = mDeferredLighting.fGetRawPtr();
        desc.mVertexFormat = &quad.fFormat();
        desc.mVertexBuffer = &quad;
        desc.mIndexBuffer = &mDevice->fSysIndices();
        desc.mVertexCount = 4;
        desc.fSetPrimitives(2, cPrimitiveTriangleList);
        mLightQuad = tRenderBatch::fFindOrCreate(desc);
    }
    fCreateGBuffer();
}

void tScreen::fReleaseDeferredResources()
{
    mGBuffer.fRelease();
    mLightQuad.fRelease();
    if (mLightVolume)
    {
        mLightVolume->fReleaseRanges();
        mLightVolume.fRelease();
    }
    mDeferredLighting.fRelease();
}

void tScreen::fCreateGBuffer()
{
    mGBuffer.fRelease();
    if (!mDeferredLighting || !mSceneTargets || !mDevice)
    {
        return;
    }
    const u32 formats[2] = {cGBufferFormat, cGBufferFormat};
    mGBuffer =
        tRenderToTexture::fCreateColorSharedDepth(*mDevice, mSceneTargets->fWidth(), mSceneTargets->fHeight(),
                                                  formats, 2, mDepth.fGetRawPtr(), 0, 0, false);
}

bool tScreen::fDrawsDeferred() const noexcept
{
    return fDeferredShadingActive() && mGBuffer && mGBuffer->fColorTargetCount() == 2 && mDeferredLighting &&
           mDeferredLighting->fMaterialFile() != nullptr && mLightQuad;
}

tScreen::~tScreen()
{
    if (gCommandScreen == this)
    {
        gCommandScreen = nullptr;
    }
    mCommandLists.reset();
    fReleaseDeferredResources();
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

void tScreen::fCreateDefaultTextures()
{
    if (!mDevice || !mDevice->fUsable())
    {
        return;
    }
    const Math::tVec4f colours[cDefaultTextureCount] = {
        Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f), Math::tVec4f(0.0f, 0.0f, 0.0f, 1.0f),
        Math::tVec4f(1.0f, 0.0f, 1.0f, 1.0f), Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f)};
    const u32 sizes[cDefaultTextureCount] = {1, 1, 32, 1};
    for (u32 i = 0; i < cDefaultTextureCount; ++i)
    {
        mDefaultTextureObjects[i] = fCreateSolidColorTexture(*mDevice, sizes[i], sizes[i], colours[i], 0);
        if (mDefaultTextureObjects[i])
        {
            mDefaultTextures[i].fSetPlatformHandle(mDefaultTextureObjects[i]->fHandle());
        }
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
    fResetViewportLists(count);
}

void tScreen::fResetViewportLists(u32 count)
{
    // Fresh records on every call, also for an unchanged count.
    mViewportLists.clear();
    for (u32 i = 0; i < count; ++i)
    {
        mViewportLists.push_back(std::make_unique<tViewportRenderLists>());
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

Math::tRect tScreen::fComputeSafePixelRect() const noexcept
{
    const f32 width = mSceneTargets ? static_cast<f32>(mSceneTargets->fWidth()) : static_cast<f32>(mWidth);
    const f32 height = mSceneTargets ? static_cast<f32>(mSceneTargets->fHeight()) : static_cast<f32>(mHeight);
    Math::tRect rect = tViewport::fSafeAreaForAspect(width, height);
    rect.mTop *= height;
    rect.mBottom *= height;
    rect.mLeft *= width;
    rect.mRight *= width;
    return rect;
}

void tScreen::fShutdown()
{
    // Two blank frames leave nothing of the game on the window.
    for (u32 i = 0; i < 2; ++i)
    {
        fBeginFrame();
        if (mDevice)
        {
            mDevice->fRunFrameCallbacks();
        }
        fEndFrame();
    }
    mCommandLists.reset();
    fReleaseDeferredResources();
    fReleaseDefaults();
    for (tPlatformTexturePtr& texture : mDefaultTextureObjects)
    {
        texture.fRelease();
    }
    for (tTextureReference& texture : mDefaultTextures)
    {
        texture = tTextureReference();
    }
    mViewports.fSetCount(0);
    mViewportLists.clear();
    mFrameLists.clear();
    mScreenSpace.mRecords.fSetCount(0);
    if (mRootCanvas)
    {
        mRootCanvas->fClearChildren();
    }
    mPostEffects.fRelease();
    mHooks.clear();
    mAgents.clear();
    fReleaseTargetSets();
    fReleaseDeviceObjects();
    mScene = nullptr;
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
    if (!mPostEffects)
    {
        return;
    }
    // The level's values handed down to the post effects, which build their sequences again.
    const tSceneLighting& l = mSceneLighting;
    mPostEffects->fSetAmbientOcclusionParams(l.mAmbientOcclusion,
                                             Math::tVec4f(l.mBlurRadius, l.mBlurSharpness, 0.0f, 0.0f));
    mPostEffects->fSetFogParams(l.mFog[0], l.mFog[1], l.mFog[2], l.mFog[3]);
    mPostEffects->fSetDofParams(l.mDepthOfField);
    // Tone mapping: (bloom cut-off, least and most average luminance, burn-out) with (exposure,
    // bloom factor): the high pass's threshold and the bloom's scale, then the key, the two
    // luminance limits and the white.
    mPostEffects->fSetHdrParams(
        Math::tVec4f(l.mToneMapping.x, l.mExposure.y, 0.0f, 0.0f),
        Math::tVec4f(l.mExposure.x, l.mToneMapping.y, l.mToneMapping.z, l.mToneMapping.w));
    mPostEffects->fRebuildSequences(*this);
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
    if (mDeferredLighting)
    {
        fCreateGBuffer();
    }
    if (mPostEffects)
    {
        mPostEffects->fCreateTargets(*this);
        mPostEffects->fOnScreenResized(width, height);
    }
}

void tScreen::fReleaseSizeTargets()
{
    if (mPostEffects)
    {
        mPostEffects->fReleaseTargets();
    }
    fReleaseShadowTargets();
    if (mDevice && mDevice->fImmediateContext() != nullptr)
    {
        mDevice->fImmediateContext()->OMSetRenderTargets(0, nullptr, nullptr);
    }
    fSetCurrentTargetSet(nullptr);
    mGBuffer.fRelease();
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
    // The colour sets draw straight into the textures the lighting samples (no resolve).
    mShadowTargets[0] = tRenderToTexture::fCreateSingleColor(device, side, side, cShadowColourFormat, nullptr,
                                                             0, layers, false);
    mShadowTargets[1] = tRenderToTexture::fCreateDepthOnly(device, side, side, cShadowDepthFormat, 2);
    mShadowTargets[2] = tRenderToTexture::fCreateDepthOnly(device, side, side, cShadowDepthFormat, 0);
    mShadowTargets[3] =
        tRenderToTexture::fCreateSingleColor(device, side, side, cShadowColourFormat, nullptr, 0, 0, false);
    fRebuildShadowFilters();
    tShadowLayerTable& table = tShadowLayerTable::fInstance();
    std::copy(std::begin(mOptions.mShadowViewPlaneSizes), std::end(mOptions.mShadowViewPlaneSizes),
              std::begin(table.mViewPlaneSizes));
}

void tScreen::fSetShadowSettings(u32 resolution, u32 layerCount, const f32 (&viewPlaneSizes)[4],
                                 const f32 (&depthBiases)[4])
{
    mOptions.mShadowResolution = resolution;
    mOptions.mShadowLayerCount = layerCount;
    std::copy(std::begin(viewPlaneSizes), std::end(viewPlaneSizes),
              std::begin(mOptions.mShadowViewPlaneSizes));
    std::copy(std::begin(depthBiases), std::end(depthBiases), std::begin(mOptions.mShadowDepthBiases));
}

void tScreen::fRecreateShadowTargets()
{
    fReleaseShadowTargets();
    fCreateShadowTargets();
}

void tScreen::fRebuildShadowFilters()
{
    mShadowFilters.clear();
    if (!mPostEffects || !mShadowTargets[0])
    {
        return;
    }
    tRenderToTexture* const sets[3] = {mShadowTargets[0].fGetRawPtr(), mShadowTargets[2].fGetRawPtr(),
                                       mShadowTargets[3].fGetRawPtr()};
    const u32 layers = std::max<u32>(mShadowTargets[0]->fSliceCount(), 1);
    for (u32 layer = 0; layer < layers; ++layer)
    {
        mShadowFilters.push_back(mPostEffects->fMakeShadowFilterSequence(*this, layer, sets));
    }
}

Math::tRect tScreen::fShadowLayerWindow(const Math::tVec2f& offset, f32 extent) noexcept
{
    Math::tRect window;
    window.mTop = (1.0f - offset.y / extent) * 0.5f;
    window.mLeft = (1.0f - offset.x / extent) * 0.5f;
    window.mBottom = 1.0f - window.mTop;
    window.mRight = 1.0f - window.mLeft;
    return window;
}

void tScreen::fFilterShadowLayer(u32 layer, const Math::tVec2f& offset, f32 extent, f32 nearDepth,
                                 f32 farDepth, f32 filterWidth)
{
    if (!mPostEffects || fShadowFilter(layer) == nullptr)
    {
        return;
    }
    const f32 scale = filterWidth / extent;
    const f32 range = farDepth - nearDepth;
    mPostEffects->fRenderShadowFilter(*this, *mShadowFilters[layer], fShadowLayerWindow(offset, extent),
                                      Math::tVec2f(scale, scale), Math::tVec4f(range, range, range, range));
    fEndShadowLayer();
}

void tScreen::fReleaseShadowTargets()
{
    mShadowFilters.clear();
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

// The frame --------------------------------------------------------------------------------------

bool tScreen::fIsDrawn(const tViewport& viewport) noexcept
{
    const Math::tRect& rect = viewport.fRect();
    return !viewport.fIsHidden() && rect.mBottom - rect.mTop > 0.0f && rect.mRight - rect.mLeft > 0.0f;
}

void tScreen::fMarker(const char* name) const
{
    Platform::D3d11::tDeviceContext* const context = mDevice ? mDevice->fContextForThread() : nullptr;
    if (context != nullptr)
    {
        context->SetMarker(name);
    }
}

tCameraMatrices tScreen::fCameraMatrices(const tCamera& camera) noexcept
{
    tCameraMatrices matrices;
    matrices.mNear = camera.fLens().mNear;
    matrices.mFar = camera.fLens().mFar;
    matrices.mEye = camera.fEye();
    matrices.mViewToWorld = camera.fCameraToWorld();
    matrices.mWorldToView = camera.fWorldToCamera();
    matrices.mViewToProjection = camera.fProjection();
    matrices.mWorldToProjection = camera.fWorldToProjection();
    return matrices;
}

void tScreen::fFillPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera, u32 passKind,
                        const tRenderToTexture* target, const Math::tRect& rect) const
{
    matrices = fCameraMatrices(camera);
    pass.mCamera = &matrices;
    pass.mPassKind = passKind;
    // Debug fill modes: 1 wireframe, 2 wireframe over the solid pass.
    if (gFillMode.mValue == 1)
    {
        pass.mFillOverride = tRenderState::cFillWireframe;
    }
    else if (gFillMode.mValue == 2)
    {
        pass.mFillOverride = tRenderState::cFillWireframeOverlay;
    }
    const f32 width = target != nullptr && target->fWidth() != 0 ? static_cast<f32>(target->fWidth()) : 1.0f;
    const f32 height =
        target != nullptr && target->fHeight() != 0 ? static_cast<f32>(target->fHeight()) : 1.0f;
    pass.mRenderTargetDims = Math::tVec4f(width, height, 1.0f / width, 1.0f / height);
    pass.mViewportTLBR = Math::tVec4f(rect.mTop, rect.mLeft, rect.mBottom, rect.mRight);
    pass.fSetRimLightFromSettings();
    pass.mDefaultTexture = mDefaultTextures[cWhiteTexture];
}

void tScreen::fBindWithRect(tRenderToTexture* target, const Math::tRect& rect, bool readOnlyDepth)
{
    if (target == nullptr)
    {
        return;
    }
    target->fApply(*this, 0, readOnlyDepth);
    target->fSetViewport(*this, rect.mLeft, rect.mTop, rect.mRight, rect.mBottom);
}

void tScreen::fClearBound(bool colour, bool depth)
{
    fClear(colour, depth, cClearBlack, 0);
}

void tScreen::fClear(bool clearColour, bool clearDepth, const Math::tVec4f& colour, u8 stencil)
{
    Platform::D3d11::tDeviceContext* const context = mDevice ? mDevice->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    // Copies: clearing must not depend on the bound state it reads.
    const Platform::D3d11::tBoundState& bound = context->fBoundState();
    std::vector<Platform::D3d11::tRef<Platform::D3d11::tRenderTargetView>> views(
        std::begin(bound.mRenderTargets), std::end(bound.mRenderTargets));
    const Platform::D3d11::tRef<Platform::D3d11::tDepthStencilView> depth = bound.mDepthTarget;
    if (clearColour && fCurrentTargetSet() != nullptr)
    {
        const float rgba[4] = {colour.x, colour.y, colour.z, colour.w};
        for (const auto& view : views)
        {
            if (view)
            {
                context->ClearRenderTargetView(view.fGet(), rgba);
            }
        }
    }
    if (clearDepth && depth)
    {
        context->ClearDepthStencilView(
            depth.fGet(), Platform::D3d11::cClearDepth | Platform::D3d11::cClearStencil, 1.0f, stencil);
    }
}

void tScreen::fSetPixelViewport(u32 x, u32 y, u32 width, u32 height)
{
    if (mDevice && mDevice->fImmediateContext() != nullptr)
    {
        const Platform::D3d11::tViewport viewport{static_cast<f32>(x),
                                                  static_cast<f32>(y),
                                                  static_cast<f32>(width),
                                                  static_cast<f32>(height),
                                                  0.0f,
                                                  1.0f};
        mDevice->fImmediateContext()->RSSetViewports(1, &viewport);
    }
}

void tScreen::fAddFrameHook(eFrameHook kind, void* user, tFrameHook hook)
{
    mHooks.push_back(tHook{kind, user, hook, nullptr});
}

void tScreen::fAddViewportHook(void* user, tViewportHook hook)
{
    mHooks.push_back(tHook{cHookKindCount, user, nullptr, hook});
}

bool tScreen::fRemoveHooks(void* user)
{
    const std::size_t before = mHooks.size();
    std::erase_if(mHooks, [user](const tHook& hook) { return hook.mUser == user; });
    return mHooks.size() != before;
}

void tScreen::fRunFrameHooks(eFrameHook kind)
{
    for (const tHook& hook : std::vector<tHook>(mHooks))
    {
        if (hook.mKind == kind && hook.mFrame != nullptr)
        {
            hook.mFrame(hook.mUser, *this);
        }
    }
}

void tScreen::fAddWorldCanvas(Gui::tCanvas* canvas, bool translucent)
{
    if (canvas != nullptr)
    {
        mWorldCanvases[translucent ? 1 : 0].push_back(Gui::tCanvasPtr(canvas));
    }
}

void tScreen::fFileWorldCanvases(bool translucent, const tViewport& viewport, tRenderableLists& lists) const
{
    const Math::tFrustum<f32>& frustum = viewport.fRenderCamera().fFrustum();
    for (const Gui::tCanvasPtr& canvas : mWorldCanvases[translucent ? 1 : 0])
    {
        if (!canvas->fInvisible())
        {
            tWorldCanvasTarget target(lists, -frustum.mPlanes[4].fSignedDistance(canvas->fPosition()));
            canvas->fDraw(target);
        }
    }
}

void tScreen::fAddScreenSpaceItem(const tRenderRecord& item)
{
    if (item.mBatch)
    {
        mScreenSpace.mRecords.fPushBack(item);
    }
}

void tScreen::fBeginSafeAreaDrawing()
{
    if (!mSceneTargets)
    {
        return;
    }
    mSceneTargets->fApply(*this, 0, false);
    const Math::tRect safe = fComputeSafePixelRect();
    tRenderTargetScreen::fSetViewport(safe.mLeft, safe.mTop, safe.mRight - safe.mLeft,
                                      safe.mBottom - safe.mTop);
    if (mDevice)
    {
        mDevice->fSetStateInvalid(1);
        mDevice->fSetBoundPass(nullptr);
    }
}

void tScreen::fSetPostEffectManager(tPostEffectManager* manager)
{
    mPostEffects = manager;
    if (mPostEffects && mBackBuffer)
    {
        mPostEffects->fCreateTargets(*this);
    }
    fRebuildShadowFilters();
}

bool tScreen::fDeferredShadingActive() const noexcept
{
    return mDeferredAllowed && gDeferred;
}

void tScreen::fUpdateSceneCamera()
{
    if (mViewports.fCount() != 0 && mScene != nullptr)
    {
        mScene->fUpdateEyeGroups(mViewports[0]->fRenderCamera().fEye());
    }
}

u32 tScreen::fBeginFrame()
{
    fApplyMultiSampleSetting();
    if (mDevice)
    {
        mDevice->fBeginFrame();
    }
    const auto presentStart = std::chrono::steady_clock::now();
    if (mSwapChain)
    {
        // The previous frame goes to the window.
        mSwapChain->Present(mOptions.mSyncInterval, 0);
    }
    mPresentTime = fSecondsSince(presentStart);
    mRenderStart = std::chrono::steady_clock::now();
    mRenderTimerRunning = true;
    // The ranges written since the last frame reach the GPU before anything is drawn.
    fBeginFrameAllAllocators();
    fBeginFrameAllIndexAllocators();
    if (mSceneTargets)
    {
        fBindWithRect(mSceneTargets.fGetRawPtr(), fFullRect(), false);
        fClearBound(true, false);
    }
    return 1;
}

void tScreen::fEndFrame()
{
    if (mCapture)
    {
        ++mCapture->mFrameCounter;
    }
    if (fShouldStopCapture())
    {
        fStopCapture();
    }
    if (mRenderTimerRunning)
    {
        mRenderTime = fSecondsSince(mRenderStart);
        mRenderTimerRunning = false;
    }
    if (mCommandLists)
    {
        // Jobs of a frame that drew no world still reach the device.
        mCommandLists->fWait();
    }
    fEndFrameAllAllocators();
    fEndFrameAllIndexAllocators();
    if (mDevice && mDevice->fImmediateContext() != nullptr)
    {
        mDevice->fImmediateContext()->Flush();
    }
    fRunFrameHooks(cHookEndFrame);
    if (mCommandLists)
    {
        mCommandLists->fFreeSlots();
    }
}

tLightShadowSetup tScreen::fLightShadowSetup() const noexcept
{
    tLightShadowSetup setup;
    setup.mShadowsOn = mOptions.mShadowsEnabled != 0;
    const u32 side = std::max<u32>(mOptions.mShadowResolution, 1);
    if (mShadowTargets[0])
    {
        setup.mDirectional = {fShadowLayers(mOptions.mShadowLayerCount, gSimpleShadows), side};
    }
    if (mShadowTargets[1])
    {
        setup.mPoint = {2, side};
    }
    if (mViewports.fCount() != 0)
    {
        setup.mViewCamera = &mViewports[0]->fRenderCamera();
    }
    std::copy(std::begin(tShadowLayerTable::fInstance().mViewPlaneSizes),
              std::end(tShadowLayerTable::fInstance().mViewPlaneSizes), std::begin(setup.mViewPlaneSizes));
    setup.mMaxLayers = cMaxShadowLayers;
    return setup;
}

void tScreen::fChooseFrameLights()
{
    mFrameLights.fSetCount(0);
    for (u32 i = 0; i < mViewports.fCount() && i < mViewportLists.size(); ++i)
    {
        if (!mViewports[i]->fIsHidden())
        {
            fMergeFrameLights(mViewportLists[i]->mLights, mFrameLights);
        }
    }
    const Math::tVec3f reference = mViewports.fCount() != 0 ? mViewports[0]->fRenderCamera().fTripod().mLookAt
                                                            : Math::tVec3f(0.0f, 0.0f, 0.0f);
    const f32 step = mScene != nullptr ? mScene->fLastFrameStep() : 0.0f;
    const tLightShadowSetup setup = fLightShadowSetup();
    fChooseShadowCasters(mFrameLights, setup, reference, mOptions.mShadowsEnabled, step, mPointShadowSelector,
                         mShadowCasters);
    for (tSceneLight* caster : mShadowCasters)
    {
        caster->fGatherShadowCasters(setup);
    }
}

namespace
{
std::vector<tScreen::tFrameStartRenderer>& fFrameStartRenderers()
{
    // Process lifetime: screens made late still find it.
    static auto* renderers = new std::vector<tScreen::tFrameStartRenderer>();
    return *renderers;
}
} // namespace

void tScreen::fAddFrameStartRenderer(tFrameStartRenderer renderer)
{
    std::vector<tFrameStartRenderer>& renderers = fFrameStartRenderers();
    if (renderer != nullptr && std::find(renderers.begin(), renderers.end(), renderer) == renderers.end())
    {
        renderers.push_back(renderer);
    }
}

void tScreen::fRender(const std::function<void()>& canvasTick)
{
    fBeginFrame();
    if (mDevice)
    {
        mDevice->fRunFrameCallbacks();
    }
    fRunFrameHooks(cHookBeginFrame);
    for (const tFrameStartRenderer renderer : fFrameStartRenderers())
    {
        renderer(*this);
    }
    mShadowStats = tRenderStats();
    mDepthPrepassStats = tRenderStats();
    mWorldStats = tRenderStats();
    mInFrame = true;
    if (gRenderRttAgents)
    {
        for (const tRenderToTextureAgentPtr& agent : std::vector<tRenderToTextureAgentPtr>(mAgents))
        {
            fDrawAgent(*agent);
        }
    }

    mFrameDeferred = fDrawsDeferred();
    if (mViewports.fCount() != 0 && mScene != nullptr)
    {
        mScene->fPrepareForCamera(mViewports[0]->fRenderCamera());
    }
    for (const std::unique_ptr<tViewportRenderLists>& record : mViewportLists)
    {
        record->fReset();
    }
    if (mScene != nullptr)
    {
        tListBuildOptions options;
        // Forward while deferred shading has no lighting objects yet.
        options.mDeferred = mFrameDeferred;
        options.mDepthPrepass = static_cast<bool>(mDepthPrepassTargets);
        for (u32 i = 0; i < mViewports.fCount() && i < mViewportLists.size(); ++i)
        {
            if (!mViewports[i]->fIsHidden())
            {
                fBuildViewportLists(*mScene, *mViewports[i], *mViewportLists[i], options);
            }
        }
    }
    fChooseFrameLights();

    mRenderingInProgress = true;
    if (mCommandLists)
    {
        mCommandLists->fSubmit([this] { fShadowJob(); }, gMultithreading);
    }
    mDepthPrepassRan = false;
    if (gRenderDepthPrepass)
    {
        fDepthPrepass();
    }
    if (gRenderWorld)
    {
        fRenderWorld(canvasTick);
    }
    mRenderingInProgress = false;
    if (gRenderScreenSpace)
    {
        fRenderScreenSpace();
    }
    else
    {
        mScreenSpace.mRecords.fSetCount(0);
    }
    mInFrame = false;
    fEndFrame();
    ++mRenderedFrames;
}

void tScreen::fAddRenderToTextureAgent(tRenderToTextureAgent* agent)
{
    if (agent != nullptr)
    {
        mAgents.push_back(tRenderToTextureAgentPtr(agent));
    }
}

bool tScreen::fRemoveRenderToTextureAgent(tRenderToTextureAgent* agent)
{
    for (auto it = mAgents.begin(); it != mAgents.end(); ++it)
    {
        if (it->fGetRawPtr() == agent)
        {
            mAgents.erase(it);
            return true;
        }
    }
    return false;
}

void tScreen::fRenderAgent(tRenderToTextureAgent& agent)
{
    if (mInFrame)
    {
        fDrawAgent(agent);
        return;
    }
    fBeginFrame();
    fDrawAgent(agent);
    fEndFrame();
}

void tScreen::fDrawAgent(tRenderToTextureAgent& agent)
{
    tRenderToTexture* const target = agent.mTargets.fGetRawPtr();
    if (target == nullptr || !mDevice)
    {
        return;
    }
    fMarker("RenderToTexture");
    fBindWithRect(target, fFullRect(), false);
    tRenderableLists lists;
    agent.fGatherRenderables(lists);
    lists.fSort();
    tPassContext pass;
    tCameraMatrices matrices;
    fFillPass(pass, matrices, agent.mCamera, cPassDepth, target, fFullRect());
    const tSceneLight* const light = agent.mLight;
    pass.fSetLights(&light, light != nullptr ? 1 : 0, true, true);
    fClearBound(false, true);
    fRenderAll(lists, *mDevice, pass);
    pass.mPassKind = cPassWorld;
    fClear(true, false, agent.mClearColour, 0);
    fRenderAll(lists, *mDevice, pass);
    if (agent.mResolveTarget && agent.mResolveTarget->fColorTargetCount() != 0)
    {
        target->fResolveTo(*this, agent.mResolveTarget->fTexture(0).fPlatformHandle(), 0);
    }
    else
    {
        fSetCurrentTargetSet(nullptr);
    }
    mDevice->fImmediateContext()->OMSetRenderTargets(0, nullptr, nullptr);
}

void tScreen::fShadowJob()
{
    fMarker("ShadowJob");
    // Every layer of every shadow set starts cleared.
    if (tRenderToTexture* set = mShadowTargets[0].fGetRawPtr())
    {
        for (u32 layer = 0; layer < std::max<u32>(set->fSliceCount(), 1); ++layer)
        {
            set->fApply(*this, layer, false);
            set->fSetViewport(*this, 0.0f, 0.0f, 1.0f, 1.0f);
            fClearBound(true, false);
        }
    }
    if (tRenderToTexture* set = mShadowTargets[1].fGetRawPtr())
    {
        for (u32 layer = 0; layer < std::max<u32>(set->fSliceCount(), 1); ++layer)
        {
            set->fApply(*this, layer, false);
            fClearBound(false, true);
        }
    }
    if (tRenderToTexture* set = mShadowTargets[2].fGetRawPtr())
    {
        set->fApplySingle(*this, 0);
        set->fSetViewport(*this, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    if (tRenderToTexture* set = mShadowTargets[3].fGetRawPtr())
    {
        set->fApply(*this, 0, false);
        set->fSetViewport(*this, 0.0f, 0.0f, 1.0f, 1.0f);
        fClearBound(true, false);
    }
    fSetCurrentTargetSet(nullptr);
    if (mOptions.mShadowsEnabled != 0 && gRenderShadowmaps)
    {
        for (tSceneLight* caster : mShadowCasters)
        {
            caster->fRenderShadowMaps(*this);
        }
    }
}

void tScreen::fUnbindShaderInputs()
{
    Platform::D3d11::tDeviceContext* const context = mDevice ? mDevice->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    Platform::D3d11::tShaderResourceView* const none[16] = {};
    context->PSSetShaderResources(0, 16, none);
    context->VSSetShaderResources(0, 16, none);
    mDevice->fSetBoundPass(nullptr);
}

void tScreen::fBeginShadowLayer(u32 slice, bool cascade, f32 left, f32 top, f32 right, f32 bottom)
{
    const bool filtered = cascade && fShadowFilter(slice) != nullptr;
    tRenderToTexture* const set = mShadowTargets[filtered ? 2 : 1].fGetRawPtr();
    if (set == nullptr)
    {
        return;
    }
    fMarker(("ShadowLayer " + std::to_string(slice)).c_str());
    set->fApplySingle(*this, cascade ? 0 : slice);
    set->fSetViewport(*this, left, top, right, bottom);
    fClearBound(false, true);
}

void tScreen::fFillShadowPass(tPassContext& pass, tCameraMatrices& matrices, const tCamera& camera)
{
    fFillPass(pass, matrices, camera, cPassShadow, mShadowTargets[1].fGetRawPtr(), fFullRect());
}

void tScreen::fDrawShadowCasters(tRenderList& casters, const tPassContext& pass)
{
    if (!mDevice)
    {
        return;
    }
    // The list may be drawn more than once a frame (a point light's two halves): count each draw.
    const tRenderStats before = casters.mStats;
    casters.mStats = tRenderStats();
    fRenderList(casters, *mDevice, pass);
    mShadowStats.fAdd(casters.mStats);
    casters.mStats.fAdd(before);
}

void tScreen::fEndShadowLayer()
{
    if (mDevice && mDevice->fContextForThread() != nullptr)
    {
        mDevice->fContextForThread()->OMSetRenderTargets(0, nullptr, nullptr);
    }
    fSetCurrentTargetSet(nullptr);
}

void tScreen::fFinishShadowCascade(u32 layer, const Math::tVec2f& extents, f32 size, f32 nearDepth,
                                   f32 farDepth, f32 filterWidth)
{
    if (mPostEffects && fShadowFilter(layer) != nullptr)
    {
        fFilterShadowLayer(layer, extents, size, nearDepth, farDepth, filterWidth);
        return;
    }
    tRenderToTexture* const layers = mShadowTargets[0].fGetRawPtr();
    tRenderToTexture* const depth = mShadowTargets[1].fGetRawPtr();
    if (layers == nullptr || depth == nullptr || !mDeferredLighting || !mLightQuad ||
        mDeferredLighting->fMaterialFile() == nullptr || layer >= std::max<u32>(layers->fSliceCount(), 1) ||
        !(size > 0.0f))
    {
        return;
    }
    fMarker(("ShadowCopy " + std::to_string(layer)).c_str());
    const Math::tRect window = fCascadeViewport(extents, size);
    layers->fApply(*this, layer, false);
    layers->fSetViewport(*this, window.mLeft, window.mTop, window.mRight, window.mBottom);
    tPassContext pass;
    tCameraMatrices matrices;
    fFillPass(pass, matrices, mScreenCamera, cPassWorld, layers, window);
    pass.mShadowMap = depth->fTexture(0);
    pass.mShadowMap.fSetSampler(static_cast<u8>(cFilterPoint), cAddressModeClamp);
    mDeferredLighting->fDrawShadowCopy(*mDevice, pass, *mLightQuad);
    fEndShadowLayer();
}

const tTextureReference& tScreen::fShadowMapTexture(bool point) const
{
    static const tTextureReference cNone;
    const tRenderToTexture* const set = mShadowTargets[point ? 1 : 0].fGetRawPtr();
    return set != nullptr ? set->fTexture(0) : cNone;
}

const f32* tScreen::fShadowDepthBiases() const
{
    return tShadowLayerTable::fInstance().mDepthBiases;
}

const f32* tScreen::fShadowViewPlaneSizes() const
{
    return tShadowLayerTable::fInstance().mViewPlaneSizes;
}

void tScreen::fDepthPrepass()
{
    tRenderToTexture* const target = mDepthPrepassTargets.fGetRawPtr();
    if (target == nullptr || !mDevice)
    {
        return;
    }
    fMarker("DepthPrepass");
    fBindWithRect(target, fFullRect(), false);
    fClearBound(false, true);
    for (u32 i = 0; i < mViewports.fCount() && i < mViewportLists.size(); ++i)
    {
        const tViewport& viewport = *mViewports[i];
        if (!fIsDrawn(viewport))
        {
            continue;
        }
        target->fSetViewport(*this, viewport.fRect().mLeft, viewport.fRect().mTop, viewport.fRect().mRight,
                             viewport.fRect().mBottom);
        tPassContext pass;
        tCameraMatrices matrices;
        fFillPass(pass, matrices, viewport.fRenderCamera(), cPassDepth, target, viewport.fRect());
        tRenderableLists& lists = mViewportLists[i]->mDepthPrepass;
        fRenderAll(lists, *mDevice, pass);
        mDepthPrepassStats.fAdd(lists.fTotals());
    }
    mDepthPrepassRan = true;
}

tRenderToTexture* tScreen::fViewportTarget(const tViewport& viewport) const
{
    if (mPostEffects && gRenderPostEffects)
    {
        if (tRenderToTexture* target = mPostEffects->fSequenceTarget(viewport.fName()))
        {
            return target;
        }
    }
    return mSceneTargets.fGetRawPtr();
}

void tScreen::fApplyDebugView()
{
    const char* const name = tPostEffectManager::fDebugViewName(gDebugView);
    if (name == nullptr)
    {
        return;
    }
    const tStringPtr sequence(name);
    for (u32 i = 0; i < mViewports.fCount(); ++i)
    {
        mViewports[i]->fSetName(sequence);
    }
}

void tScreen::fStartCaptureNow(const std::string& folder)
{
    if (mFullScreen)
    {
        return;
    }
    const std::string path =
        (std::filesystem::path(folder) /
         tScreenCapture::fFolderName(Time::tDateTime::fFromSeconds(std::time(nullptr), false)))
            .string();
    mCapture = new tScreenCapture(path);
    std::error_code error;
    std::filesystem::create_directories(path, error);
}

void tScreen::fStopCapture()
{
    if (mCapture)
    {
        mCapture->fWriteCameraFile();
        mCapture.fRelease();
    }
}

void tScreen::fPerformCaptureCommand(tDevVarCallbackArgs& args)
{
    if (mCapture)
    {
        fStopCapture();
    }
    else
    {
        fStartCaptureNow("~captures");
    }
    args.mText = mCapture ? "stop" : "start";
    gCaptureCommand.mLabel = args.mText;
    if (mCapture && gCaptureAutoDevMenu && gDebugMenuHooks.mCloseAll != nullptr)
    {
        gDebugMenuHooks.mCloseAll();
    }
}

bool tScreen::fShouldStopCapture()
{
    if (!gCaptureAutoDevMenu || !mCapture || gDebugMenuHooks.mAnyOpen == nullptr ||
        !gDebugMenuHooks.mAnyOpen())
    {
        return false;
    }
    gCaptureCommand.mLabel = "start";
    return true;
}

void tScreen::fSetDebugMenuHooks(const tDebugMenuHooks& hooks) noexcept
{
    gDebugMenuHooks = hooks;
}

const std::string& tScreen::fCaptureCommandLabel() noexcept
{
    return gCaptureCommand.mLabel;
}

bool tScreen::fSaveBackBuffer(const std::string& path, u32 fileKind)
{
    D3d::tTexture2D* buffer = nullptr;
    if (!mDevice || !mSwapChain || mSwapChain->GetBuffer(0, &buffer) != D3d::cOk || buffer == nullptr)
    {
        return false;
    }
    // The capture's folders are the host's (relative to the working folder), not engine paths.
    std::vector<u8> bytes;
    bool saved = D3d::D3DX11SaveTextureToMemory(mDevice->fImmediateContext(), buffer,
                                                fImageFileKind(fileKind), &bytes) == D3d::cOk;
    buffer->Release();
    if (saved)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        saved = !file.fail();
        if (!saved)
        {
            std::error_code error;
            std::filesystem::remove(path, error);
        }
    }
    if (!saved)
    {
        fLogRaw(0, "Warning: the frame could not be saved to '%s'\n", path.c_str());
    }
    return saved;
}

void tScreen::fRecordCaptureCameras()
{
    if (!mCapture)
    {
        return;
    }
    std::vector<tCamera> cameras;
    for (u32 i = 0; i < mViewports.fCount(); ++i)
    {
        cameras.push_back(mViewports[i]->fRenderCamera());
    }
    mCapture->fRecordFrame(std::move(cameras));
}

void tScreen::fRunStage(u32 stage)
{
    fApplyDebugView();
    if (!mPostEffects)
    {
        return;
    }
    s32 first = -1;
    s32 last = -1;
    for (u32 i = 0; i < mViewports.fCount(); ++i)
    {
        const tViewport& viewport = *mViewports[i];
        if (fIsDrawn(viewport) && mPostEffects->fHasPasses(viewport.fName(), stage))
        {
            first = first < 0 ? static_cast<s32>(i) : first;
            last = static_cast<s32>(i);
        }
    }
    if (first < 0)
    {
        return;
    }
    // The sequences bind their own targets.
    if (Platform::D3d11::tDeviceContext* context = mDevice ? mDevice->fContextForThread() : nullptr)
    {
        context->OMSetRenderTargets(0, nullptr, nullptr);
    }
    fSetCurrentTargetSet(nullptr);
    for (u32 i = 0; i < mViewports.fCount(); ++i)
    {
        const tViewport& viewport = *mViewports[i];
        if (fIsDrawn(viewport) && mPostEffects->fHasPasses(viewport.fName(), stage))
        {
            const std::string marker =
                std::string("Stage ") + tPostEffectManager::fStageName(stage) + " " + std::to_string(i);
            fMarker(marker.c_str());
            mPostEffects->fRunStage(*this, viewport, stage, static_cast<s32>(i) == first,
                                    static_cast<s32>(i) == last);
        }
    }
}

void tScreen::fPreLightingJob()
{
    fMarker("PreLightingJob");
    fRunFrameHooks(cHookPreLighting);
    if (mScene != nullptr)
    {
        tSceneDebugDrawing drawing;
        drawing.mBoundingVolumes = gDrawBoundingVolumes && !mScene->fIsLocked();
        drawing.mObjectsOnly = gBoundingVolumeObjectsOnly;
        drawing.mBoundingVolumeLevel = gBoundingVolumeLevel.mValue;
        drawing.mKdTrees = gDrawKdTrees;
        drawing.mKdTreeLevel = gKdTreeLevel.mValue;
        if (drawing.mBoundingVolumes || drawing.mKdTrees)
        {
            mScene->fDrawDebug(drawing);
        }
    }
    tRenderToTexture* const target = mFrameDeferred ? mGBuffer.fGetRawPtr() : mSceneTargets.fGetRawPtr();
    if (target == nullptr || !mDevice)
    {
        return;
    }
    fBindWithRect(target, fFullRect(), false);
    fClearBound(true, !mDepthPrepassRan);
    for (u32 i = 0; i < mViewports.fCount() && i < mFrameLists.size(); ++i)
    {
        if (fIsDrawn(*mViewports[i]))
        {
            fFileWorldCanvases(false, *mViewports[i], *mFrameLists[i]);
        }
        if (fIsDrawn(*mViewports[i]) && mScene != nullptr)
        {
            if (mFrameDeferred)
            {
                // Filed as the viewport's own lists are: unlit opaque instances over the lit
                // result.
                tLitInstanceCollector collector(*mFrameLists[i], mViewportLists[i]->mCombos, nullptr, 0,
                                                true);
                mScene->fAddGroupRenderables(*mViewports[i], collector);
            }
            else
            {
                mScene->fAddGroupRenderables(*mViewports[i], *mFrameLists[i]);
            }
            mFrameLists[i]->fSort();
        }
    }
    // The G-buffer pass of the world's opaque instances (the forward pass without deferred
    // shading).
    const u32 opaquePass =
        !mFrameDeferred ? cPassWorld : (mDepthPrepassRan ? cPassGBufferAfterPrepass : cPassGBuffer);
    for (u32 i = 0; i < mViewports.fCount() && i < mViewportLists.size(); ++i)
    {
        const tViewport& viewport = *mViewports[i];
        if (!fIsDrawn(viewport))
        {
            continue;
        }
        target->fSetViewport(*this, viewport.fRect().mLeft, viewport.fRect().mTop, viewport.fRect().mRight,
                             viewport.fRect().mBottom);
        tPassContext pass;
        tCameraMatrices matrices;
        fFillPass(pass, matrices, viewport.fRenderCamera(), opaquePass, target, viewport.fRect());
        const std::string marker = "World " + std::to_string(i) + " pass " + std::to_string(pass.mPassKind);
        fMarker(marker.c_str());
        tRenderList& list = mViewportLists[i]->mLists.fList(tRenderableLists::cOpaque);
        tRenderList& frameList = mFrameLists[i]->fList(tRenderableLists::cOpaque);
        fRenderList(list, *mDevice, pass);
        fRenderList(frameList, *mDevice, pass);
        tRenderList& blending = mViewportLists[i]->mLists.fList(tRenderableLists::cBlendOwnList);
        if (mFrameDeferred && blending.mRecords.fCount() != 0)
        {
            // Instances blending into the G-buffer: each surface on its own.
            const u32 passes[2] = {cPassGBufferDiffuse, cPassGBufferNormal};
            for (u32 surface = 0; surface < 2; ++surface)
            {
                mGBuffer->fApplyColor(*this, surface);
                pass.mPassKind = passes[surface];
                fMarker(("World " + std::to_string(i) + " pass " + std::to_string(pass.mPassKind)).c_str());
                fRenderList(blending, *mDevice, pass);
            }
            mGBuffer->fApply(*this, 0, false);
        }
    }
    if (gRenderPostEffects)
    {
        fRunStage(tPostEffectManager::cPreLightingStage);
    }
    fSetCurrentTargetSet(nullptr);
}

void tScreen::fLightViewport(u32 index)
{
    const tViewport& viewport = *mViewports[index];
    const Math::tRect& rect = viewport.fRect();
    const std::string number = std::to_string(index);
    fMarker(("Lighting " + number).c_str());
    // The G-buffer is read from now on.
    mDevice->fImmediateContext()->OMSetRenderTargets(0, nullptr, nullptr);
    fSetCurrentTargetSet(nullptr);
    // The manager's scene target is where the viewport's sequence reads the lit scene; a
    // viewport naming no sequence of the manager draws the rest of its world into the scene
    // target set, so it is lit there too.
    tRenderToTexture* target = mSceneTargets.fGetRawPtr();
    if (mPostEffects && gRenderPostEffects && mPostEffects->fSceneTarget() != nullptr &&
        mPostEffects->fSequenceTarget(viewport.fName()) != nullptr)
    {
        target = mPostEffects->fSceneTarget();
    }
    tDeferredShadingMaterial& lighting = *mDeferredLighting;
    const auto sampled = [](tTextureReference& to, const tTextureReference& from)
    {
        to = from;
        to.fSetSampler(static_cast<u8>(cFilterPoint), cAddressModeClamp);
    };
    sampled(lighting.mDepthBuffer,
            mDepthPrepassTargets ? mDepthPrepassTargets->fTexture(0) : tTextureReference());
    sampled(lighting.mGBufferDiffuse, mGBuffer->fTexture(0));
    sampled(lighting.mGBufferNormal, mGBuffer->fTexture(1));
    const bool occlusion = mPostEffects && mPostEffects->fWantsAmbientOcclusion(viewport.fName()) &&
                           mPostEffects->fAmbientOcclusionTarget() != nullptr;
    if (occlusion)
    {
        sampled(lighting.mGBufferAmbientOcclusion, mPostEffects->fAmbientOcclusionTarget()->fTexture(0));
    }
    fBindWithRect(target, rect, true);
    tPassContext pass;
    tCameraMatrices matrices;
    fFillPass(pass, matrices, viewport.fRenderCamera(), cPassWorld, target, rect);
    std::vector<tDeferredShadingMaterial::tLightInput> lights;
    for (tSceneLight* light : mFrameLights)
    {
        bool shadowed = false;
        for (const tSceneLight* caster : mShadowCasters)
        {
            shadowed = shadowed || caster == light;
        }
        lights.push_back({light, shadowed && mOptions.mShadowsEnabled != 0 && gRenderShadowmaps});
    }
    lighting.fDrawLights(*mDevice, pass, lights.data(), static_cast<u32>(lights.size()), occlusion,
                         mLightQuad.fGetRawPtr(), mLightVolume ? mLightVolume->fBatch() : nullptr, this);
    // What is drawn over the lit result, with the depth the G-buffer pass left.
    fBindWithRect(target, rect, false);
    tRenderableLists& lists = mViewportLists[index]->mLists;
    tRenderableLists& frameLists = *mFrameLists[index];
    pass.mPassKind = cPassOverLighting;
    fMarker(("Lit " + number + " pass 9").c_str());
    fRenderList(lists.fList(tRenderableLists::cShadowCasters), *mDevice, pass);
    fRenderList(frameLists.fList(tRenderableLists::cShadowCasters), *mDevice, pass);
    pass.mPassKind = cPassWorld;
    fMarker(("Lit " + number + " pass 0").c_str());
    fRenderList(lists.fList(tRenderableLists::cOwnList), *mDevice, pass);
    fRenderList(frameLists.fList(tRenderableLists::cOwnList), *mDevice, pass);
}

void tScreen::fRenderWorld(const std::function<void()>& canvasTick)
{
    mFrameLists.clear();
    for (u32 i = 0; i < mViewports.fCount(); ++i)
    {
        mFrameLists.push_back(std::make_unique<tRenderableLists>());
    }
    if (mCommandLists)
    {
        mCommandLists->fSubmit([this] { fPreLightingJob(); }, gMultithreading);
    }
    else
    {
        fPreLightingJob();
    }
    if (canvasTick)
    {
        canvasTick();
    }
    if (mRootCanvas && !mRootCanvas->fInvisible())
    {
        mRootCanvas->fDraw(*this);
    }
    if (mCommandLists)
    {
        mCommandLists->fWait();
    }
    tRenderToTexture* const sceneTarget = mSceneTargets.fGetRawPtr();
    if (sceneTarget != nullptr && mDevice)
    {
        fBindWithRect(mFrameDeferred ? mGBuffer.fGetRawPtr() : sceneTarget, fFullRect(), false);
        if (mFrameDeferred)
        {
            for (u32 i = 0; i < mViewports.fCount() && i < mViewportLists.size(); ++i)
            {
                if (fIsDrawn(*mViewports[i]))
                {
                    fLightViewport(i);
                }
            }
        }
        if (gRenderPostEffects)
        {
            fRunStage(tPostEffectManager::cPreAlphaStage);
        }
        for (u32 i = 0; i < mViewports.fCount() && i < mViewportLists.size(); ++i)
        {
            const tViewport& viewport = *mViewports[i];
            if (!fIsDrawn(viewport))
            {
                continue;
            }
            tRenderToTexture* const target = fViewportTarget(viewport);
            fBindWithRect(target, viewport.fRect(), false);
            tPassContext pass;
            tCameraMatrices matrices;
            fFillPass(pass, matrices, viewport.fRenderCamera(), cPassWorld, target, viewport.fRect());
            tRenderableLists& lists = mViewportLists[i]->mLists;
            tRenderableLists& frameLists = *mFrameLists[i];
            const std::string index = std::to_string(i);
            fMarker(("Alpha " + index + " pass 0").c_str());
            fRenderList(lists.fList(tRenderableLists::cBlended), *mDevice, pass);
            fRenderList(frameLists.fList(tRenderableLists::cBlended), *mDevice, pass);
            RenderStateApply::fSetColorWriteMask(*mDevice, false);
            tPassContext depthPass = pass;
            depthPass.mPassKind = cPassDepthVariants;
            fMarker(("Alpha " + index + " pass 3").c_str());
            fRenderList(lists.fList(tRenderableLists::cDepthVariants), *mDevice, depthPass);
            fRenderList(frameLists.fList(tRenderableLists::cDepthVariants), *mDevice, depthPass);
            RenderStateApply::fSetColorWriteMask(*mDevice, true);
            fMarker(("Alpha " + index + " pass 0").c_str());
            fRenderList(lists.fList(tRenderableLists::cBlendedWithDepth), *mDevice, pass);
            fRenderList(frameLists.fList(tRenderableLists::cBlendedWithDepth), *mDevice, pass);
            if (!mWorldCanvases[1].empty())
            {
                fMarker(("Canvases " + index).c_str());
                fClearBound(false, true);
                tRenderableLists filed;
                fFileWorldCanvases(true, viewport, filed);
                // One list, back to front by the canvases' distances (without the copies the
                // filing makes for shadows and depth variants).
                tRenderList canvases;
                for (u32 list = 0; list < tRenderableLists::cListCount; ++list)
                {
                    if (list == tRenderableLists::cShadowCasters || list == tRenderableLists::cDepthVariants)
                    {
                        continue;
                    }
                    for (const tRenderRecord& record : filed.fList(list).mRecords)
                    {
                        canvases.mRecords.fPushBack(record);
                    }
                }
                canvases.fSortBackToFront();
                fRenderList(canvases, *mDevice, pass);
                mWorldStats.fAdd(canvases.mStats);
            }
            for (const tHook& hook : std::vector<tHook>(mHooks))
            {
                if (hook.mViewport != nullptr)
                {
                    hook.mViewport(hook.mUser, *this, viewport, pass);
                }
            }
            mWorldStats.fAdd(lists.fTotals());
            mWorldStats.fAdd(frameLists.fTotals());
        }
        if (gRenderPostEffects)
        {
            fRunStage(tPostEffectManager::cPostAlphaStage);
        }
    }
    mFrameLists.clear();
    for (std::vector<Gui::tCanvasPtr>& canvases : mWorldCanvases)
    {
        canvases.clear();
    }
}

void tScreen::fRenderScreenSpace()
{
    if (!mSceneTargets || !mDevice)
    {
        mScreenSpace.mRecords.fSetCount(0);
        return;
    }
    fMarker("ScreenSpace");
    fBeginSafeAreaDrawing();
    fClearBound(false, true);
    std::stable_sort(mScreenSpace.mRecords.fBegin(), mScreenSpace.mRecords.fEnd(),
                     [](const tRenderRecord& a, const tRenderRecord& b)
                     { return a.mSortDistance > b.mSortDistance; });
    tPassContext pass;
    tCameraMatrices matrices;
    const Math::tRect safe = fComputeSafePixelRect();
    const f32 width = static_cast<f32>(std::max<u32>(mSceneTargets->fWidth(), 1));
    const f32 height = static_cast<f32>(std::max<u32>(mSceneTargets->fHeight(), 1));
    Math::tRect rect;
    rect.mTop = safe.mTop / height;
    rect.mLeft = safe.mLeft / width;
    rect.mBottom = safe.mBottom / height;
    rect.mRight = safe.mRight / width;
    fFillPass(pass, matrices, mScreenCamera, cPassWorld, mSceneTargets.fGetRawPtr(), rect);
    mScreenSpace.mStats = tRenderStats();
    tFuiSystem& ui = tFuiSystem::fInstance();
    if (ui.fDrawsScreen())
    {
        ui.fDraw(*this);
    }
    else
    {
        fRenderList(mScreenSpace, *mDevice, pass);
    }
    ui.fEndDraw();
    mScreenSpaceStats = mScreenSpace.mStats;
    mScreenSpace.mRecords.fSetCount(0);
}
} // namespace Ekr::Gfx
