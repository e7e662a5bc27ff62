#include "engine/gfx/screen/tPostEffectManager.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/RenderListDrawing.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenDeferredShading.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/screen/tScreenOutput.hpp"
#include "engine/gfx/screen/tScreenShadows.hpp"
#include "engine/gfx/screen/tScreenViewports.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/scene/render/tViewport.hpp"

#include <algorithm>
#include <string>
#include <iterator>

namespace Ekr::Gfx
{
const char* tPostEffectManager::fStageName(u32 stage) noexcept
{
    switch (stage)
    {
        case cPreLightingStage:
            return "cPreLightingSequence";
        case cPreAlphaStage:
            return "cPreAlphaSequence";
        case cPostAlphaStage:
            return "cPostAlphaSequence";
        default:
            return "Unknown";
    }
}
} // namespace Ekr::Gfx

namespace Ekr::Gfx
{
namespace
{
const tShaderConstant& fInput(const char* name)
{
    return fShaderGlobalConstant(*fFindShaderGlobal(name));
}

constexpr f32 cLargestHalf = 65504.0f;
} // namespace

tPostEffectMaterialPtr tPostEffectManager::fNewMaterial(u16 kind, u16 vertexShader) const
{
    tPostEffectMaterialPtr material(new tPostEffectMaterial(mMaterialFile));
    material->mKind = kind;
    material->mVertexShader = vertexShader;
    return material;
}

tPostEffectMaterialPtr tPostEffectManager::fNewMaterial(u16 kind, tTarget& source) const
{
    tPostEffectMaterialPtr material = fNewMaterial(kind);
    material->fSetInput(fInput("gSource0"), source);
    return material;
}

tPostEffectPass* tPostEffectManager::fAppend(tPostEffectPassList& list,
                                             const tPostEffectMaterialPtr& material, tTarget& target,
                                             const char* name, bool clearColour, u32 slice)
{
    tPostEffectPass pass;
    pass.mMaterial = material;
    pass.mTarget = tRenderToTexture::tPtr(&target);
    pass.mSlice = slice;
    pass.mClearColor = clearColour ? 1 : 0;
    pass.mName = name;
    return list.mPasses.fPushBack(pass);
}

tPostEffectPass* tPostEffectManager::fAddCopyPass(tPostEffectPassList& list, tTarget& source, tTarget& target,
                                                  const Math::tVec4f& tint)
{
    const tPostEffectMaterialPtr material = fNewMaterial(0, source);
    material->mTint[0] = tint;
    return fAppend(list, material, target, "Copy");
}

tPostEffectPass* tPostEffectManager::fAddCopyTargetPass(tPostEffectPassList& list, tTarget& source, u32 n,
                                                        tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(0);
    material->fSetInputFromTarget(fInput("gSource0"), source, n);
    return fAppend(list, material, target, "Copy Specific RT");
}

tPostEffectPass* tPostEffectManager::fAddSwizzleTargetPass(tPostEffectPassList& list, tTarget& source, u32 n,
                                                           u32 layer, tTarget& target,
                                                           const tSwizzle& swizzle)
{
    const u32 layers = std::max<u32>(source.fSliceCount(), 1);
    const bool flat = layers < 2;
    const tPostEffectMaterialPtr material = fNewMaterial(flat ? 2 : 26);
    material->fSetInputFromTarget(fInput(flat ? "gSource0" : "gSource0_3D"), source, n);
    std::copy(std::begin(swizzle), std::end(swizzle), std::begin(material->mTint));
    material->mTransformAdd =
        Math::tVec4f(0.0f, 0.0f, (static_cast<f32>(layer) + 0.5f) / static_cast<f32>(layers), 0.0f);
    return fAppend(list, material, target, "Swizzle Specific RT");
}

tPostEffectPass* tPostEffectManager::fAddLinearDepthPass(tPostEffectPassList& list, tTarget& depth,
                                                         tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(3);
    material->fSetInput(fInput("gDepth"), depth);
    material->mTint[0] = Math::tVec4f(0.0f, 400.0f, 0.0f, 0.0f);
    return fAppend(list, material, target, "Linear Depth");
}

tPostEffectPass* tPostEffectManager::fAddAddPass(tPostEffectPassList& list, tTarget& a, tTarget& b,
                                                 tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(1, a);
    material->fSetInput(fInput("gSource1"), b);
    return fAppend(list, material, target, "Add", true);
}

tPostEffectPass* tPostEffectManager::fAddBlendPass(tPostEffectPassList& list, tTarget& a, tTarget& b,
                                                   tTarget& target, const Math::tVec4f& weights)
{
    const tPostEffectMaterialPtr material = fNewMaterial(10, a);
    material->fSetInput(fInput("gSource1"), b);
    material->mBlendWeights = weights;
    return fAppend(list, material, target, "Blend");
}

tPostEffectPass* tPostEffectManager::fAddBlendSrc1AlphaPass(tPostEffectPassList& list, tTarget& a, tTarget& b,
                                                            tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(11, a);
    material->fSetInput(fInput("gSource1"), b);
    return fAppend(list, material, target, "BlendSrc1Alpha");
}

tPostEffectPass* tPostEffectManager::fAddBlendSrc1AlphaTexturePass(tPostEffectPassList& list, tTarget& a,
                                                                   const tTextureReference& texture,
                                                                   u32 width, u32 height, tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(11, a);
    material->fSetInputTexture(fInput("gSource1"), texture, width, height);
    return fAppend(list, material, target, "BlendSrc1Alpha 2");
}

tPostEffectPass* tPostEffectManager::fAddDownsample2x2Pass(tPostEffectPassList& list, tTarget& source,
                                                           tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(4, source);
    return fAppend(list, material, target, "Downsample 2x2", true);
}

tPostEffectPass* tPostEffectManager::fAddDownsample4x4Pass(tPostEffectPassList& list, tTarget& source,
                                                           tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(5, source);
    return fAppend(list, material, target, "Downsample 4x4", true);
}

void tPostEffectManager::fAddGaussBlurPasses(tPostEffectPassList& list, tTarget& set, tTarget& temporary,
                                             tGrowableArray<tPostEffectMaterialPtr>* materials)
{
    const tPostEffectMaterialPtr across = fNewMaterial(tPostEffectMaterial::cKindGaussBlurH);
    across->fSetInput(fInput("gSource0"), set);
    fAppend(list, across, temporary, "Gauss Blur");
    const tPostEffectMaterialPtr down = fNewMaterial(tPostEffectMaterial::cKindGaussBlurV);
    down->fSetInput(fInput("gSource0"), temporary);
    fAppend(list, down, set, "Gauss Blur");
    if (materials != nullptr)
    {
        materials->fPushBack(across);
        materials->fPushBack(down);
    }
}

void tPostEffectManager::fAddLogGaussBlurPasses(tPostEffectPassList& list, tTarget& source, u32 n,
                                                tTarget& temporary, u32 m, tTarget& target, u32 k)
{
    const tPostEffectMaterialPtr across = fNewMaterial(tPostEffectMaterial::cKindLogGaussBlurH);
    across->fSetInputFromTarget(fInput("gSource0"), source, n);
    fAppend(list, across, temporary, "Log space Gauss Blur", false, m);
    const tPostEffectMaterialPtr down = fNewMaterial(tPostEffectMaterial::cKindLogGaussBlurV);
    down->fSetInputFromTarget(fInput("gSource0"), temporary, m);
    tPostEffectPass* const pass = fAppend(list, down, target, "Log space Gauss Blur", true, k);
    std::fill(std::begin(pass->mClearValue), std::end(pass->mClearValue), cLargestHalf);
}

tPostEffectPass* tPostEffectManager::fAddDofPass(tPostEffectPassList& list, tTarget& scene, tTarget& blurred,
                                                 tTarget& depth, tTarget& target, const Math::tVec4f& params,
                                                 const Math::tVec3f* saturation)
{
    static const tTextureReference cNoOverlay;
    return fAddDofOverlayPass(list, cNoOverlay, 0, 0, scene, blurred, depth, target, params, saturation);
}

tPostEffectPass* tPostEffectManager::fAddDofOverlayPass(tPostEffectPassList& list,
                                                        const tTextureReference& overlay, u32 width,
                                                        u32 height, tTarget& scene, tTarget& blurred,
                                                        tTarget& depth, tTarget& target,
                                                        const Math::tVec4f& params,
                                                        const Math::tVec3f* saturation)
{
    const bool withOverlay = !overlay.fIsNull();
    static const u16 cKinds[2][2] = {{12, 24}, {17, 25}};
    static const char* const cNames[2][2] = {{"DOF", "DOF + Saturate"},
                                             {"DOF w/ Overlay", "DOF w/ Overlay + Saturate"}};
    const u32 o = withOverlay ? 1 : 0;
    const u32 s = saturation != nullptr ? 1 : 0;
    const tPostEffectMaterialPtr material = fNewMaterial(cKinds[o][s], scene);
    material->fSetInput(fInput("gSource1"), blurred);
    material->fSetInput(fInput("gDepth"), depth);
    if (withOverlay)
    {
        material->fSetInputTexture(fInput("gOverlay"), overlay, width, height);
    }
    material->mDofParams = params;
    if (saturation != nullptr)
    {
        material->mSaturation = Math::tVec4f(saturation->x, saturation->y, saturation->z, 1.0f);
    }
    return fAppend(list, material, target, cNames[o][s]);
}

tPostEffectPass* tPostEffectManager::fAddFogPass(tPostEffectPassList& list, tTarget& scene, tTarget& depth,
                                                 tTarget& target, const Math::tVec4f& fogColor,
                                                 const Math::tVec4f& fogParams,
                                                 const Math::tVec4f& verticalColor,
                                                 const Math::tVec4f& verticalParams)
{
    const tPostEffectMaterialPtr material = fNewMaterial(tPostEffectMaterial::cKindFog, scene);
    material->fSetInput(fInput("gDepth"), depth);
    material->mFogColor = fogColor;
    material->mFogParams = fogParams;
    material->mVerticalFogColor = verticalColor;
    material->mVerticalFogParams = verticalParams;
    return fAppend(list, material, target, "Fog");
}

tPostEffectPass* tPostEffectManager::fAddSaturationPass(tPostEffectPassList& list, tTarget& source,
                                                        tTarget& target, const Math::tVec3f& colour)
{
    const tPostEffectMaterialPtr material = fNewMaterial(14, source);
    material->mSaturation = Math::tVec4f(colour.x, colour.y, colour.z, 1.0f);
    return fAppend(list, material, target, "Saturation");
}

tPostEffectPass* tPostEffectManager::fAddFilmGrainPass(tPostEffectPassList& list, tTarget& scene,
                                                       const tTextureReference& grain, u32 width, u32 height,
                                                       tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(15);
    material->fSetInput(fInput("gScene"), scene);
    fSetPassInput(*material, grain, width, height);
    return fAppend(list, material, target, "FilmGrain");
}

void tPostEffectManager::fSetPassInput(tPostEffectMaterial& material, const tTextureReference& grain,
                                       u32 width, u32 height)
{
    if (material.mKind != 15)
    {
        return;
    }
    material.fTruncateInputs(1);
    material.fSetInputTexture(fInput("gFilmGrain"), grain, width, height);
}

tPostEffectPass* tPostEffectManager::fAddTransformPass(tPostEffectPassList& list, tTarget& source,
                                                       tTarget& target, const Math::tVec4f& add,
                                                       const Math::tVec4f& multiply)
{
    const tPostEffectMaterialPtr material = fNewMaterial(16, source);
    material->mTransformAdd = add;
    material->mTransformMul = multiply;
    return fAppend(list, material, target, "Transform");
}

tPostEffectPass* tPostEffectManager::fAddHighPassPass(tPostEffectPassList& list, tTarget& source,
                                                      tTarget& target, const Math::tVec4f& params)
{
    const tPostEffectMaterialPtr material = fNewMaterial(18, source);
    material->mHdrParams = params;
    return fAppend(list, material, target, "High Pass", true);
}

void tPostEffectManager::fAddLuminancePass(tPostEffectPassList& list, tTarget& source, tTarget& target,
                                           bool fourByFour)
{
    const tPostEffectMaterialPtr material =
        fNewMaterial(fourByFour ? tPostEffectMaterial::cKindLuminance4x4 : 19, source);
    fAppend(list, material, target, "Luminance");
}

void tPostEffectManager::fAddExponentialPass(tPostEffectPassList& list, tTarget& source, tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(20, source);
    fAppend(list, material, target, "Exponential");
}

tPostEffectPass* tPostEffectManager::fAddFxaaPass(tPostEffectPassList& list, tTarget& source, tTarget& target)
{
    const tPostEffectMaterialPtr material = fNewMaterial(23, source);
    return fAppend(list, material, target, "FXAA");
}

void tPostEffectManager::fAddToneMapPass(tPostEffectPassList& list, tTarget& scene, tTarget* bloom,
                                         tTarget& luminance, tTarget& target, const Math::tVec4f& hdrParams,
                                         const Math::tVec4f& toneMapParams)
{
    const tPostEffectMaterialPtr material = fNewMaterial(
        bloom != nullptr ? tPostEffectMaterial::cKindToneMap : tPostEffectMaterial::cKindToneMapScene, 1);
    material->fSetInput(fInput("gScene"), scene);
    if (bloom != nullptr)
    {
        material->fSetInput(fInput("gSource0"), *bloom);
    }
    material->fSetInput(fInput("gSource1"), luminance);
    material->mHdrParams = hdrParams;
    material->mToneMapParams = toneMapParams;
    fAppend(list, material, target, "Tone Map");
    list.mFlags |= tPostEffectPassList::cHasToneMap;
}

void tPostEffectManager::fAddAmbientOcclusionPasses(tPostEffectPassList& list, tTarget& depth, tTarget& first,
                                                    tTarget& second, const Math::tVec4f& params,
                                                    const Math::tVec4f& blurParams)
{
    using tDispatch = tPostEffectMaterial::tDispatch;
    struct tStep
    {
        tDispatch mDispatch;
        tTarget* mSource;
        bool mDepth;
        tTarget* mTarget;
    };
    const tStep steps[4] = {
        {tDispatch::cAlongRows, nullptr, true, &first},
        {tDispatch::cAlongColumns, &first, true, &second},
        {tDispatch::cAlongRows, &second, false, &first},
        {tDispatch::cAlongColumns, &first, false, &second},
    };
    // The blur radius is in the depth's pixels; targets smaller than the depth blur over as much
    // of the screen, in their own pixels (the sigma, (radius + 1) / 2, scaled).
    const f32 scale =
        depth.fWidth() > 0 ? static_cast<f32>(first.fWidth()) / static_cast<f32>(depth.fWidth()) : 1.0f;
    Math::tVec4f ownBlur = blurParams;
    ownBlur.x = std::max((blurParams.x + 1.0f) * scale - 1.0f, 0.0f);
    for (u16 i = 0; i < 4; ++i)
    {
        const tPostEffectMaterialPtr material = fNewMaterial(tPostEffectMaterial::cKindSharedCopy);
        material->mComputeShader = i;
        material->mDispatch = steps[i].mDispatch;
        if (steps[i].mSource != nullptr)
        {
            material->fSetInput(fInput("gSource0"), *steps[i].mSource);
        }
        if (steps[i].mDepth)
        {
            material->fSetInput(fInput("gDepth"), depth);
        }
        material->mAoParams = params;
        material->mAoBlurParams = ownBlur;
        // The shader's direction (along rows or down columns), for the second pass that it adds
        // the first one's occlusion into the visibility, and for the last two that they blur.
        const bool rows = steps[i].mDispatch == tDispatch::cAlongRows;
        material->mTint[0] =
            Math::tVec4f(rows ? 1.0f : 0.0f, rows ? 0.0f : 1.0f, i == 1 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f);
        fAppend(list, material, *steps[i].mTarget, "AO");
    }
    list.mFlags |= tPostEffectPassList::cHasAmbientOcclusion;
}

tPostEffectPassListPtr tPostEffectManager::fCreateBlurPassList(tTarget& source, tTarget& temporary,
                                                               tTarget& target, u32 index, tDevice& device)
{
    tPostEffectPassListPtr list(new tPostEffectPassList());
    fAddLogGaussBlurPasses(*list, source, 0, temporary, 0, target, index);
    for (tPostEffectPass& pass : list->mPasses)
    {
        pass.mBatch = pass.mMaterial->fMakeBatch(&mRenderState, device);
    }
    return list;
}

tPostEffectPassListPtr tPostEffectManager::fMakeShadowFilterSequence(tScreen& screen, u32 layer,
                                                                     tRenderToTexture* const (&sets)[3])
{
    tDevice* const device = screen.fDevice();
    if (device == nullptr || sets[0] == nullptr || sets[1] == nullptr || sets[2] == nullptr ||
        layer >= std::max<u32>(sets[0]->fSliceCount(), 1))
    {
        return {};
    }
    return fCreateBlurPassList(*sets[1], *sets[2], *sets[0], layer, *device);
}

void tPostEffectManager::fRenderShadowFilter(tScreen& screen, tPostEffectPassList& sequence,
                                             const Math::tRect& window, const Math::tVec2f& filterScale,
                                             const Math::tVec4f& depthRange, bool clears)
{
    for (tPostEffectPass& pass : sequence.mPasses)
    {
        if (pass.mMaterial)
        {
            pass.mMaterial->mBlurScale[0] = filterScale.x;
            pass.mMaterial->mBlurScale[1] = filterScale.y;
            pass.mMaterial->mTransformMul = depthRange;
        }
    }
    fRender(screen, sequence, window, true, nullptr, clears);
}

void tPostEffectManager::fRender(tScreen& screen, tPostEffectPassList& list, const Math::tRect& rect,
                                 bool resolveLast, const tCamera* sceneCamera, bool clears)
{
    tDevice* const device = screen.fDevice();
    if (device == nullptr)
    {
        return;
    }
    // The first pass sends every state again.
    device->fSetStateInvalid(1);
    const tCameraMatrices matrices = tScreenDrawing::fCameraMatrices(screen.fViewports().fScreenCamera());
    const tCameraMatrices scene =
        sceneCamera != nullptr ? tScreenDrawing::fCameraMatrices(*sceneCamera) : matrices;
    tPassContext pass;
    pass.mCamera = &matrices;
    pass.mSceneCamera = &scene;
    pass.mViewportTLBR = Math::tVec4f(rect.mTop, rect.mLeft, rect.mBottom, rect.mRight);
    // A pixel pass over its whole target writes every texel, every channel and without blending:
    // a colour clear before it would be overwritten, and each costs a write of the whole target.
    const bool whole = rect.mLeft <= 0.0f && rect.mTop <= 0.0f && rect.mRight >= 1.0f && rect.mBottom >= 1.0f;
    for (u32 i = 0; i < list.mPasses.fCount(); ++i)
    {
        tPostEffectPass& record = list.mPasses[i];
        tRenderToTexture* const target = record.mTarget.fGetRawPtr();
        tPostEffectMaterial* const material = record.mMaterial.fGetRawPtr();
        if (target == nullptr || material == nullptr ||
            (material->mComputeShader != tPostEffectMaterial::cNoComputeShader &&
             !device->fSupportsComputeShaders()))
        {
            continue;
        }
        const bool compute = material->mComputeShader != tPostEffectMaterial::cNoComputeShader;
        if (compute)
        {
            fBindComputeOutputs(screen, target);
        }
        else
        {
            target->fApply(screen, record.mSlice, false);
        }
        const f32 w = static_cast<f32>(std::max<u32>(target->fWidth(), 1));
        const f32 h = static_cast<f32>(std::max<u32>(target->fHeight(), 1));
        pass.mRenderTargetDims = Math::tVec4f(w, h, 1.0f / w, 1.0f / h);
        const bool clearColour = record.mClearColor != 0 && (compute || !whole);
        if (clears && (clearColour || record.mClearDepth != 0))
        {
            target->fSetViewport(screen, 0.0f, 0.0f, 1.0f, 1.0f);
            const f32* c = record.mClearValue;
            screen.fDrawing().fClear(clearColour, record.mClearDepth != 0,
                                     Math::tVec4f(c[0], c[1], c[2], c[3]), 0);
        }
        target->fSetViewport(screen, rect.mLeft, rect.mTop, rect.mRight, rect.mBottom);
        if (!record.mBatch)
        {
            record.mBatch = material->fMakeBatch(&mRenderState, *device);
        }
        fRenderOnce(record.mBatch, *device, pass);
        if (compute)
        {
            // Written through its unordered-access views: nothing to resolve.
            fBindComputeOutputs(screen, nullptr);
            continue;
        }
        if (!resolveLast && i + 1 == list.mPasses.fCount())
        {
            break;
        }
        target->fResolveTo(screen, nullptr, record.mSlice);
    }
}

void tPostEffectManager::fBindComputeOutputs(tScreen& screen, tRenderToTexture* target)
{
    tDevice* const device = screen.fDevice();
    Platform::D3d11::tDeviceContext* const context =
        device != nullptr ? device->fContextForThread() : nullptr;
    if (context == nullptr)
    {
        return;
    }
    // Slice 0 of each colour target; an empty list unbinds what the last compute pass wrote.
    Platform::D3d11::tUnorderedAccessView* views[cMaxComputeOutputs] = {};
    if (target != nullptr)
    {
        context->OMSetRenderTargets(0, nullptr, nullptr);
        for (u32 i = 0; i < std::min<u32>(target->fColorTargetCount(), cMaxComputeOutputs); ++i)
        {
            views[i] = target->fColorTarget(i) != nullptr ? target->fColorTarget(i)->fUnorderedAccessView(0)
                                                          : nullptr;
        }
    }
    context->CSSetUnorderedAccessViews(0, cMaxComputeOutputs, views);
    if (target != nullptr)
    {
        screen.fSetCurrentRenderTargetSet(target);
    }
}

void tPostEffectManager::fCreateTargets(tScreen& screen)
{
    fClearSequences();
    tDevice* const device = screen.fDevice();
    if (device == nullptr)
    {
        return;
    }
    const u32 w = std::max<u32>(screen.fBackBufferWidth(), 1);
    const u32 h = std::max<u32>(screen.fBackBufferHeight(), 1);
    const auto make = [device](u32 width, u32 height, u32 format, tRenderTarget* depth, bool unordered)
    {
        return tRenderToTexture::fCreateSingleColor(*device, std::max<u32>(width, 1),
                                                    std::max<u32>(height, 1), format, depth, 0, 0, unordered);
    };
    mDisplayTargets[0] = make(w, h, cTextureFormatR8G8B8A8, nullptr, false);
    mDisplayTargets[1] = make(w, h, cTextureFormatR8G8B8A8, screen.fOutput().fDepthTarget(), false);
    for (tRenderToTexture::tPtr& target : mHdrTargets)
    {
        target = make(w, h, cTextureFormatR16G16B16A16Float, nullptr, false);
    }
    // Ambient occlusion at half the screen's size: a quarter of the pixels to measure and blur,
    // and the lighting reads it filtered.
    for (tRenderToTexture::tPtr& target : mAoTargets)
    {
        target = device->fSupportsComputeShaders()
                     ? make((w + 1) / 2, (h + 1) / 2, cTextureFormatR16G16Float, nullptr, true)
                     : tRenderToTexture::tPtr();
    }
    mBloomChainA.fSetCount(0);
    mBloomChainB.fSetCount(0);
    for (u32 i = 1; i <= 4; ++i)
    {
        mBloomChainA.fPushBack(make(w >> i, h >> i, cTextureFormatR16G16B16A16Float, nullptr, false));
        mBloomChainB.fPushBack(make(w >> i, h >> i, cTextureFormatR16G16B16A16Float, nullptr, false));
    }
    mLuminanceTargets.fSetCount(0);
    for (u32 side = 1; side <= 64; side *= 4)
    {
        mLuminanceTargets.fPushBack(make(side, side, cTextureFormatR16Float, nullptr, false));
    }
    mHdrSceneTarget = tRenderToTexture::fCreateFromColor(mHdrTargets[0]->fColorTarget(0),
                                                         screen.fOutput().fDepthTarget(), 0);
}

void tPostEffectManager::fReleaseTargets()
{
    for (tRenderToTexture::tPtr* pair : {mDisplayTargets, mHdrTargets, mAoTargets})
    {
        pair[0].fRelease();
        pair[1].fRelease();
    }
    mBloomChainA.fSetCount(0);
    mBloomChainB.fSetCount(0);
    mLuminanceTargets.fSetCount(0);
    // Released with the others: the set keeps the device's surfaces alive.
    mHdrSceneTarget.fRelease();
    fClearSequences();
}

bool tPostEffectManager::fCreateSequence(const tPostEffectSettings& settings, tPostEffectHandles* handles,
                                         tScreen& screen, const tStringPtr& name,
                                         const tPostEffectPassList* finalPasses)
{
    if (name.fEmpty() || mSequences.count(name.fId()) != 0 || !mHdrTargets[0] || !mDisplayTargets[0])
    {
        return false;
    }
    const tPostEffectSequencePtr sequence(new tPostEffectSequence());
    sequence->mName = name;
    fBuildPasses(settings, handles, *sequence, finalPasses, screen);
    fFinishSequence(*sequence, screen);
    u32 total = 0;
    for (tPostEffectPassList& list : sequence->mPassLists)
    {
        total += list.fCount();
        if (tDevice* device = screen.fDevice())
        {
            for (tPostEffectPass& pass : list.mPasses)
            {
                pass.mBatch = pass.mMaterial->fMakeBatch(&mRenderState, *device);
            }
        }
    }
    const tPostEffectPassList& preAlpha = sequence->mPassLists[cPreAlphaStage];
    tRenderToTexture* const drawnOver = preAlpha.fEmpty()
                                            ? mHdrTargets[0].fGetRawPtr()
                                            : preAlpha.mPasses[preAlpha.fCount() - 1].mTarget.fGetRawPtr();
    sequence->mStageTarget =
        tRenderToTexture::fCreateFromColor(drawnOver->fColorTarget(0), screen.fOutput().fDepthTarget(), 0);
    if (total == 0)
    {
        return false;
    }
    mSequences.emplace(name.fId(), sequence);
    return true;
}

void tPostEffectManager::fBuildPasses(const tPostEffectSettings& settings, tPostEffectHandles* handles,
                                      tPostEffectSequence& sequence, const tPostEffectPassList* finalPasses,
                                      tScreen& screen)
{
    tRenderToTexture* slots[2] = {mHdrTargets[0].fGetRawPtr(), mHdrTargets[1].fGetRawPtr()};
    tRenderToTexture* src = slots[0];
    tRenderToTexture* dst = slots[1];
    u32 index = 1;
    const auto advance = [&]()
    {
        src = dst;
        index ^= 1;
        dst = slots[index];
    };
    tPostEffectPassList& preLighting = sequence.mPassLists[cPreLightingStage];
    tPostEffectPassList& preAlpha = sequence.mPassLists[cPreAlphaStage];
    tPostEffectPassList& postAlpha = sequence.mPassLists[cPostAlphaStage];
    tRenderToTexture* const depth = screen.fOutput().fDepthPrepassTargets();
    if (settings.mAmbientOcclusion != 0 && mAoTargets[0] && mAoTargets[1] && depth != nullptr &&
        tPostEffectSwitches::fAllowAmbientOcclusion())
    {
        fAddAmbientOcclusionPasses(preLighting, *depth, *mAoTargets[0], *mAoTargets[1], settings.mAoParams,
                                   settings.mAoBlurParams);
    }
    if (settings.mFog != 0 && depth != nullptr && tPostEffectSwitches::fAllowFog())
    {
        fAddFogPass(preAlpha, *src, *depth, *dst, settings.mFogColor, settings.mFogParams,
                    settings.mVerticalFogColor, settings.mVerticalFogParams);
        if (handles != nullptr)
        {
            (*handles)[0].fPushBack(preAlpha.mPasses[preAlpha.fCount() - 1].mMaterial);
        }
        advance();
    }
    if (settings.mDepthOfField != 0 && depth != nullptr && tPostEffectSwitches::fAllowDepthOfField())
    {
        fAddDownsample4x4Pass(preAlpha, *src, *mBloomChainA[1]);
        fAddGaussBlurPasses(preAlpha, *mBloomChainA[1], *mBloomChainB[1], nullptr);
        fAddDofPass(preAlpha, *src, *mBloomChainA[1], *depth, *dst, settings.mDofParams, nullptr);
        if (handles != nullptr)
        {
            (*handles)[1].fPushBack(preAlpha.mPasses[preAlpha.fCount() - 1].mMaterial);
        }
        advance();
    }
    if (settings.mHdr != 0 && tPostEffectSwitches::fAllowHdr())
    {
        tGrowableArray<tRenderToTexture::tPtr>& luminance = mLuminanceTargets;
        // The average is taken over 256 x 256 samples of the scene: an estimate as good as one
        // over every pixel for the exposure, at a sixteenth of the 1024 x 1024 pass's fill. Each
        // texel of the 64 x 64 step takes the mean of 4 x 4 of them (the 256 x 256 pass and its
        // 4 x 4 downsample in one: a software rasteriser waits for every pass), and the
        // exponential takes the mean of its whole source at once: the steps to 16 x 16 and 4 x 4
        // would cost a pass each for a few hundred texels.
        fAddLuminancePass(postAlpha, *src, *luminance[3], true);
        fAddExponentialPass(postAlpha, *luminance[3], *luminance[0]);
        // The bloom: the high pass at half size, taken down to the smallest level; the smallest
        // blurred, then each larger level added to the one below it and blurred, up to the
        // half-size level the tone map reads.
        const u32 levels = std::min<u32>(
            {settings.mBloomLevels, tPostEffectSwitches::fBloomLevels(), mBloomChainA.fCount()});
        tRenderToTexture* bloom = nullptr;
        if (levels != 0)
        {
            fAddHighPassPass(postAlpha, *src, *mBloomChainA[0], settings.mHdrParams);
            for (u32 i = 0; i + 1 < levels; ++i)
            {
                fAddDownsample2x2Pass(postAlpha, *mBloomChainA[i], *mBloomChainA[i + 1]);
            }
            bloom = mBloomChainA[levels - 1].fGetRawPtr();
            fAddGaussBlurPasses(postAlpha, *bloom, *mBloomChainB[levels - 1], nullptr);
            for (u32 i = levels - 1; i-- > 0;)
            {
                fAddAddPass(postAlpha, *bloom, *mBloomChainA[i], *mBloomChainB[i]);
                bloom = mBloomChainB[i].fGetRawPtr();
                fAddGaussBlurPasses(postAlpha, *bloom, *mBloomChainA[i], nullptr);
            }
        }
        fAddToneMapPass(postAlpha, *src, bloom, *luminance[0], *dst, settings.mHdrParams,
                        settings.mToneMapParams);
        advance();
    }
    slots[0] = mDisplayTargets[0].fGetRawPtr();
    slots[1] = mDisplayTargets[1].fGetRawPtr();
    dst = slots[index];
    if (settings.mFxaa != 0 && tPostEffectSwitches::fAllowFxaa())
    {
        fAddFxaaPass(postAlpha, *src, *dst);
        advance();
    }
    if (finalPasses == nullptr)
    {
        return;
    }
    const tTextureReference* const displayTexture = &mDisplayTargets[0]->fTexture(0);
    for (const tPostEffectPass& given : finalPasses->mPasses)
    {
        tPostEffectPass* const pass = postAlpha.mPasses.fPushBack(given);
        tPostEffectMaterial& material = *pass->mMaterial;
        for (u32 i = 0; i < material.fInputCount(); ++i)
        {
            if (material.fInput(i).mTexture == displayTexture)
            {
                material.fRedirectInput(i, src->fTexture(0), src->fWidth(), src->fHeight());
            }
        }
        if (pass->mTarget == mDisplayTargets[1])
        {
            pass->mTarget = tRenderToTexture::tPtr(dst);
            advance();
        }
    }
}

void tPostEffectManager::fFinishSequence(tPostEffectSequence& sequence, tScreen& screen)
{
    tRenderToTexture* const scene = screen.fOutput().fSceneTargets();
    sequence.mOutputTarget = tRenderToTexture::fCreateFromColor(
        scene != nullptr ? scene->fColorTarget(0) : mDisplayTargets[0]->fColorTarget(0), nullptr, 0);
    tPostEffectPassList& preAlpha = sequence.mPassLists[cPreAlphaStage];
    tPostEffectPassList& postAlpha = sequence.mPassLists[cPostAlphaStage];
    if (preAlpha.fCount() + postAlpha.fCount() != 0)
    {
        tPostEffectPassList& last = postAlpha.fEmpty() ? preAlpha : postAlpha;
        last.mPasses[last.fCount() - 1].mTarget = sequence.mOutputTarget;
        return;
    }
    fAddCopyPass(postAlpha, *mHdrTargets[0], *sequence.mOutputTarget, Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

tPostEffectSequencePtr tPostEffectManager::fRemoveSequence(const tStringPtr& name)
{
    const auto found = mSequences.find(name.fId());
    if (found == mSequences.end())
    {
        return {};
    }
    tPostEffectSequencePtr sequence = found->second;
    mSequences.erase(found);
    return sequence;
}

void tPostEffectManager::fPassMaterials(const tStringPtr& sequence,
                                        std::vector<const tPostEffectMaterial*>& into) const
{
    if (const tPostEffectSequence* const found = fFindSequence(sequence))
    {
        for (const tPostEffectPassList& list : found->mPassLists)
        {
            for (const tPostEffectPass& pass : list.mPasses)
            {
                into.push_back(pass.mMaterial.fGetRawPtr());
            }
        }
    }
}

const tPostEffectSequence* tPostEffectManager::fFindSequence(const tStringPtr& name) const
{
    const auto found = mSequences.find(name.fId());
    return found != mSequences.end() ? found->second.fGetRawPtr() : nullptr;
}

bool tPostEffectManager::fHasPasses(const tStringPtr& sequence, u32 stage) const
{
    const tPostEffectSequence* const found = fFindSequence(sequence);
    return found != nullptr && stage < cStageCount && !found->mPassLists[stage].fEmpty();
}

void tPostEffectManager::fRenderStage(tScreen& screen, const tStringPtr& name, const Math::tRect& rect,
                                      u32 stage, bool resolveLast, const tCamera* sceneCamera)
{
    const auto found = mSequences.find(name.fId());
    if (found == mSequences.end() || stage >= cStageCount)
    {
        return;
    }
    // The sequence stays alive while it renders.
    const tPostEffectSequencePtr sequence = found->second;
    fRender(screen, sequence->mPassLists[stage], rect, resolveLast, sceneCamera);
}

void tPostEffectManager::fRenderViewportStage(tScreen& screen, const tViewport& viewport, u32 stage,
                                              bool first, bool last)
{
    (void)first;
    fRenderStage(screen, viewport.fName(), viewport.fRect(), stage, !last, &viewport.fCamera());
}

tRenderToTexture* tPostEffectManager::fSequenceTarget(const tStringPtr& sequence) const
{
    const tPostEffectSequence* const found = fFindSequence(sequence);
    return found != nullptr ? found->mStageTarget.fGetRawPtr() : nullptr;
}

bool tPostEffectManager::fUsesAmbientOcclusion(const tStringPtr& sequence) const
{
    const tPostEffectSequence* const found = fFindSequence(sequence);
    return found != nullptr &&
           (found->mPassLists[cPreLightingStage].mFlags & tPostEffectPassList::cHasAmbientOcclusion) != 0;
}

bool tPostEffectManager::fUsesToneMap(const tStringPtr& sequence) const
{
    const tPostEffectSequence* const found = fFindSequence(sequence);
    return found != nullptr &&
           (found->mPassLists[cPostAlphaStage].mFlags & tPostEffectPassList::cHasToneMap) != 0;
}

const char* tPostEffectManager::fDebugViewName(u32 view) noexcept
{
    static const char* const cNames[13] = {"DidOvezed.Debug.GBuffer0",
                                           "DidOvezed.Debug.GBuffer1",
                                           "DidOvezed.Debug.SpecPower",
                                           "DidOvezed.Debug.SpecValue",
                                           "DidOvezed.Debug.ShadowMap0.Layer0",
                                           "DidOvezed.Debug.ShadowMap0.Layer1",
                                           "DidOvezed.Debug.ShadowMap0.Layer2",
                                           "DidOvezed.Debug.ShadowMap0.Layer3",
                                           "DidOvezed.Debug.ShadowMap1.Layer0",
                                           "DidOvezed.Debug.ShadowMap1.Layer1",
                                           "DidOvezed.Debug.Depth",
                                           "DidOvezed.Debug.LightAccumulation",
                                           "DidOvezed.Debug.AO"};
    return view >= 1 && view <= 13 ? cNames[view - 1] : nullptr;
}

void tPostEffectManager::fAddDebugViews(tScreen& screen)
{
    tDebugViewSources sources;
    sources.mGBuffer = screen.fDeferred().fGBuffer();
    sources.mShadowMaps[0] = screen.fShadows().fTargets(0);
    sources.mShadowMaps[1] = screen.fShadows().fTargets(1);
    sources.mDepth = screen.fOutput().fDepthPrepassTargets();
    sources.mOutput = screen.fOutput().fSceneTargets();
    fAddDebugViews(screen, sources);
}

void tPostEffectManager::fAddDebugViews(tScreen& screen, const tDebugViewSources& sources)
{
    if (sources.mOutput == nullptr)
    {
        return;
    }
    tRenderToTexture& output = *sources.mOutput;
    const auto view = [this, &screen](const std::string& name, const tPostEffectPassList& finals,
                                      const tPostEffectSettings& settings)
    { fCreateSequence(settings, nullptr, screen, tStringPtr(name.c_str()), &finals); };
    const tPostEffectSettings none;
    if (tRenderToTexture* gbuffer = sources.mGBuffer)
    {
        for (u32 i = 0; i < std::min<u32>(gbuffer->fColorTargetCount(), 2); ++i)
        {
            tPostEffectPassList finals;
            fAddCopyTargetPass(finals, *gbuffer, i, output);
            view(fDebugViewName(1 + i), finals, none);
        }
        const tSwizzle power = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
        const tSwizzle value = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}};
        tPostEffectPassList powerPass;
        fAddSwizzleTargetPass(powerPass, *gbuffer, 0, 0, output, power);
        view(fDebugViewName(3), powerPass, none);
        tPostEffectPassList valuePass;
        fAddSwizzleTargetPass(valuePass, *gbuffer, 1, 0, output, value);
        view(fDebugViewName(4), valuePass, none);
    }
    const tSwizzle grey = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (u32 map = 0; map < 2; ++map)
    {
        tRenderToTexture* const shadows = sources.mShadowMaps[map];
        if (shadows == nullptr)
        {
            continue;
        }
        for (u32 layer = 0; layer < std::max<u32>(shadows->fSliceCount(), 1); ++layer)
        {
            tPostEffectPassList finals;
            fAddSwizzleTargetPass(finals, *shadows, 0, layer, output, grey);
            view("DidOvezed.Debug.ShadowMap" + std::to_string(map) + ".Layer" + std::to_string(layer), finals,
                 none);
        }
    }
    if (sources.mDepth != nullptr)
    {
        tPostEffectPassList finals;
        fAddLinearDepthPass(finals, *sources.mDepth, output);
        view(fDebugViewName(11), finals, none);
    }
    if (mHdrTargets[0])
    {
        tPostEffectPassList finals;
        fAddCopyTargetPass(finals, *mHdrTargets[0], 0, output);
        view(fDebugViewName(12), finals, none);
    }
    if (mAoTargets[1])
    {
        tPostEffectSettings occlusion = none;
        occlusion.mAmbientOcclusion = 1;
        fGetParams(occlusion);
        const tSwizzle white = {{1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        tPostEffectPassList finals;
        fAddSwizzleTargetPass(finals, *mAoTargets[1], 0, 0, output, white);
        view(fDebugViewName(13), finals, occlusion);
    }
}
} // namespace Ekr::Gfx
