/*
 * Turns a pass's public fields and input list into one full-screen draw or one compute dispatch. A
 * caller sets the kind, shader indices and parameters, appends inputs, and gets a quad batch that
 * refers back to the material; the work itself happens when that batch is applied. Constants reach
 * the shaders by two routes: `fGlobalVector` answers queries by constant id, while
 * `fApplyForBatch` writes the camera matrices and the kind-dependent values directly. For blurs
 * the taps are computed first, because the choice of pixel shader depends on where they land.
 * Film-grain state lives in the material between frames, its scroll offsets accumulating with each
 * step.
 */
#include "engine/gfx/posteffects/tPostEffectMaterial.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/drawing/RenderBatchDrawing.hpp"
#include "engine/gfx/formats/VertexFormats.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"
#include "engine/gfx/materials/ShaderGlobals.hpp"
#include "engine/gfx/materials/tMaterialFile.hpp"
#include "engine/gfx/targets/tRenderToTexture.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
// Dereferences the lookup without a check, so the name must be one the shader globals know.
const tShaderConstant& fNamed(const char* name)
{
    return fShaderGlobalConstant(*fFindShaderGlobal(name));
}

// Compute passes cover 320 pixels per group.
constexpr u32 cGroupPixels = 320;

// Rounds up by testing the remainder instead of adding 319 first, which could overflow near the
// top of u32. 320 pixels give 1 group, 321 give 2, and 0 give 0.
u32 fGroups(u32 pixels) noexcept
{
    return pixels / cGroupPixels + (pixels % cGroupPixels != 0 ? 1 : 0);
}
} // namespace

tPostEffectMaterial::tPostEffectMaterial()
{
    // The pass is one quad drawn while the batch is applied, so there are no per-instance records
    // to gather.
    mInstancing = false;
}

tPostEffectMaterial::tPostEffectMaterial(tResource* materialFile) : tPostEffectMaterial()
{
    fSetMaterialFileResource(materialFile);
}

tPostEffectMaterial::~tPostEffectMaterial() = default;

const tVertexFormat* tPostEffectMaterial::fVertexFormat() const noexcept
{
    return &VertexFormats::fPosition();
}

// Finds the field whose named constant has this id, first among the plain members, then the tints,
// the grain offsets and the values derived on demand. An unknown id returns false and leaves
// `value` untouched. A new published parameter needs an entry here, unless `fApplyForBatch` writes
// it.
bool tPostEffectMaterial::fGlobalVector(u32 globalId, Math::tVec4f& value) const noexcept
{
    struct tField
    {
        const char* mName;
        // A pointer to member lets one static table serve all instances; it is resolved against
        // `this` at the match.
        Math::tVec4f tPostEffectMaterial::*mField;
    };
    static const tField cFields[] = {
        {"gRgbaBlend", &tPostEffectMaterial::mBlendWeights},
        {"gSaturation", &tPostEffectMaterial::mSaturation},
        {"gFilmGrainFlicker", &tPostEffectMaterial::mFilmGrainFlicker},
        {"gContrast", &tPostEffectMaterial::mContrast},
        {"gTransformAdd", &tPostEffectMaterial::mTransformAdd},
        {"gTransformMul", &tPostEffectMaterial::mTransformMul},
    };
    for (const tField& field : cFields)
    {
        if (fNamed(field.mName).mLocalId == globalId)
        {
            value = this->*field.mField;
            return true;
        }
    }
    static const char* const cTints[4] = {"gRgbaTint0", "gRgbaTint1", "gRgbaTint2", "gRgbaTint3"};
    for (u32 i = 0; i < 4; ++i)
    {
        if (fNamed(cTints[i]).mLocalId == globalId)
        {
            value = mTint[i];
            return true;
        }
    }
    for (u32 i = 0; i < 2; ++i)
    {
        if (fNamed(i == 0 ? "gFilmGrainOffsets0" : "gFilmGrainOffsets1").mLocalId == globalId)
        {
            value = mFilmGrainOffsets[i];
            return true;
        }
    }
    // The last three are computed at query time, so changes to the source fields show up without a
    // separate update step.
    if (fNamed("gHDRParams").mLocalId == globalId)
    {
        value = fHdrParams();
        return true;
    }
    if (fNamed("gToneMapParams").mLocalId == globalId)
    {
        value = fToneMapParams();
        return true;
    }
    if (fNamed("gTargetDepthValues").mLocalId == globalId)
    {
        value = fTargetDepthValues();
        return true;
    }
    return false;
}

bool tPostEffectMaterial::fSetInput(const tShaderConstant& constant, const tRenderToTexture& target)
{
    return fSetInputFromTarget(constant, target, 0);
}

bool tPostEffectMaterial::fSetInputFromTarget(const tShaderConstant& constant, const tRenderToTexture& target,
                                              u32 n)
{
    // Checked before `fTexture(n)` is called, so an index past the colour targets never reaches
    // the target.
    if (n >= tRenderToTexture::cMaxColorTargets)
    {
        return false;
    }
    return fSetInputTexture(constant, target.fTexture(n), target.fWidth(), target.fHeight());
}

bool tPostEffectMaterial::fSetInputTexture(const tShaderConstant& constant, const tTextureReference& texture,
                                           u32 width, u32 height)
{
    if (mInputCount >= cMaxInputs)
    {
        return false;
    }
    tPostEffectInput& input = mInputs[mInputCount++];
    // Keeps the address, not a copy: the texture reference must stay alive and in place until the
    // input is truncated, redirected or no longer applied. The constant, by contrast, is copied.
    input.mTexture = &texture;
    input.mConstant = constant;
    input.mWidth = width;
    input.mHeight = height;
    return true;
}

// Swaps the texture and size but keeps the shader constant, so the slot still feeds the same
// sampler. The size matters as well as the texture, since blurs derive their texel step from input
// 0.
void tPostEffectMaterial::fRedirectInput(u32 i, const tTextureReference& texture, u32 width,
                                         u32 height) noexcept
{
    if (i >= mInputCount)
    {
        return;
    }
    mInputs[i].mTexture = &texture;
    mInputs[i].mWidth = width;
    mInputs[i].mHeight = height;
}

void tPostEffectMaterial::fTruncateInputs(u32 count) noexcept
{
    // Clears through to the last slot, so dropped inputs leave no texture pointers behind and an
    // unused slot reads as null.
    for (u32 i = count; i < cMaxInputs; ++i)
    {
        mInputs[i] = tPostEffectInput();
    }
    // Can shrink the list but not grow it: with 3 inputs in use, a count of 5 leaves 3.
    mInputCount = std::min(mInputCount, count);
}

Math::tVec4f tPostEffectMaterial::fAmbientOcclusionValues() const noexcept
{
    // x is an angle in degrees, converted to radians before the tangent: 10 gives about 0.1763. y
    // is squared here, so 0.5 becomes 0.25.
    return Math::tVec4f(std::tan(mAoParams.x * 0.017453292f), mAoParams.y * mAoParams.y, mAoParams.z, 0.0f);
}

Math::tVec4f tPostEffectMaterial::fAmbientOcclusionBlurParams() const noexcept
{
    // Half of the blur radius plus one: the default 32 gives s = 16.5, and x becomes 1.442695 /
    // 544.5, about 0.00265. The second component divides by `mAoBlurParams.y`, which must not be
    // zero; 0.5 over 8 gives about 0.104.
    const f32 s = (mAoBlurParams.x + 1.0f) * 0.5f;
    return Math::tVec4f(1.442695f / (2.0f * s * s), mAoParams.y / mAoBlurParams.y * 1.6651093f, 0.0f, 0.0f);
}

Math::tVec3f tPostEffectMaterial::fFogColor() const noexcept
{
    // Scales the colour by its w, which acts as strength: (1, 0.5, 0.25) at w 0.5 goes out as
    // (0.5, 0.25, 0.125).
    return Math::tVec3f(mFogColor.x * mFogColor.w, mFogColor.y * mFogColor.w, mFogColor.z * mFogColor.w);
}

Math::tVec3f tPostEffectMaterial::fVerticalFogColor() const noexcept
{
    const Math::tVec4f& c = mVerticalFogColor;
    return Math::tVec3f(c.x * c.w, c.y * c.w, c.z * c.w);
}

Math::tVec4f tPostEffectMaterial::fTargetDepthValues() const noexcept
{
    const Math::tVec4f& d = mDofParams;
    // x is the centre of a range and y its full width, so 30 and 30 give the limits 15 and 45. z
    // and w go out as reciprocals, 0.05 becoming 20 and 0.01 becoming 100, and so must be
    // non-zero.
    return Math::tVec4f(d.x - d.y * 0.5f, d.x + d.y * 0.5f, 1.0f / d.z, 1.0f / d.w);
}

Math::tVec4f tPostEffectMaterial::fHdrParams() const noexcept
{
    return Math::tVec4f(mHdrParams.x, mHdrParams.y, 0.0f, 0.0f);
}

Math::tVec4f tPostEffectMaterial::fToneMapParams() const noexcept
{
    const Math::tVec4f& t = mToneMapParams;
    // w goes out as its inverse square, so 2 becomes 0.25; it must be non-zero.
    return Math::tVec4f(t.x, t.y, t.z, 1.0f / (t.w * t.w));
}

// Builds a symmetric kernel around taps[n] from the size of input 0, so that input has to be set
// before the offsets mean anything. The taps a side are capped at six; a wider radius spreads them
// further apart instead of adding more.
void tPostEffectMaterial::fGaussianTaps(Math::tVec4f (&taps)[cSampleOffsetCount]) const noexcept
{
    // The whole array is uploaded as constants, so the unused tail must hold zeros and not stack
    // contents.
    std::fill(std::begin(taps), std::end(taps), Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));
    const bool horizontal = mKind == cKindGaussBlurH || mKind == cKindLogGaussBlurH;
    const u32 size = horizontal ? mInputs[0].mWidth : mInputs[0].mHeight;
    const f32 scale = mBlurScale[horizontal ? 0 : 1];
    const f32 texel = 1.0f / static_cast<f32>(std::max<u32>(size, 1));
    const f32 radius = static_cast<f32>(mBlurRadius) * scale;
    // A radius of zero or less takes the single-tap path below, which passes the source through at
    // weight 1. A fractional radius rounds up: 2.5 gives three taps a side, each 2.5 / 3 texels
    // apart.
    const u32 n = radius > 0.0f ? std::min<u32>(fTruncateSaturated<u32>(std::ceil(radius)), cMaxBlurTaps) : 0;
    if (n == 0)
    {
        taps[0] = Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f);
        return;
    }
    // Sigma follows the tap count, not the radius, so the outermost tap sits at three sigma.
    // Radius 12 gives n = 6, sigma 2 and a step of two texels.
    const f32 sigma = static_cast<f32>(n) / 3.0f;
    const f32 step = radius / static_cast<f32>(n) * texel;
    const f32 w0 = 1.0f / std::sqrt(6.2831855f * sigma * sigma);
    const f32 k = -1.0f / (2.0f * sigma * sigma);
    taps[n] = Math::tVec4f(0.0f, w0, 0.0f, 0.0f);
    for (u32 i = 1; i <= n; ++i)
    {
        const f32 fi = static_cast<f32>(i);
        const f32 weight = w0 * std::exp(fi * fi * k);
        taps[n - i] = Math::tVec4f(-fi * step, weight, 0.0f, 0.0f);
        taps[n + i] = Math::tVec4f(fi * step, weight, 0.0f, 0.0f);
    }
    // Written after the loop because its last turn assigns the whole of taps[0], w included; set
    // earlier, the count would be lost.
    taps[0].w = static_cast<f32>(2 * n + 1);
}

u8 tPostEffectMaterial::fPixelShader(const Math::tVec4f (&taps)[cSampleOffsetCount], u32 targetWidth,
                                     u32 targetHeight) const noexcept
{
    const u8 own = static_cast<u8>(mKind);
    const bool horizontal = mKind == cKindGaussBlurH;
    // Log-space blurs and other kinds keep the shader numbered like their kind, as does a blur
    // without a source texture to inspect.
    if ((!horizontal && mKind != cKindGaussBlurV) || mInputCount == 0 || mInputs[0].mTexture == nullptr)
    {
        return own;
    }
    const tPostEffectInput& source = mInputs[0];
    // The pixel's own texel centre, and the shader's wrap the sampler's (address mode 0).
    const u8 address = horizontal ? source.mTexture->fAddressU() : source.mTexture->fAddressV();
    if (source.mWidth != targetWidth || source.mHeight != targetHeight || address != 0)
    {
        return own;
    }
    const f32 size = static_cast<f32>(horizontal ? source.mWidth : source.mHeight);
    // The count travels as a float, so half is added before truncation to land on the intended
    // integer; the cap keeps the loop inside the array.
    const u32 count = std::min<u32>(fTruncateSaturated<u32>(taps[0].w + 0.5f), cSampleOffsetCount);
    bool oneApart = count == cSampleOffsetCount;
    for (u32 i = 0; i < count; ++i)
    {
        const f32 texels = taps[i].x * size;
        // Within a thousandth of a texel a filtered tap is the texel; the shader wraps once.
        if (std::fabs(texels - std::round(texels)) > 0.001f || std::fabs(texels) >= size)
        {
            return own;
        }
        // Compares each tap with its place in the thirteen-tap layout, tap 0 at -6 up to tap 12 at
        // +6. Radius 6 at scale 2 puts tap 0 at -12, so it fails here but still qualifies for the
        // general whole-texel shader.
        oneApart = oneApart && std::round(texels) == static_cast<f32>(i) - static_cast<f32>(cMaxBlurTaps);
    }
    if (oneApart)
    {
        return horizontal ? cThirteenTexelBlurShaderH : cThirteenTexelBlurShaderV;
    }
    return horizontal ? cWholeTexelBlurShaderH : cWholeTexelBlurShaderV;
}

tDispatchSize tPostEffectMaterial::fDispatchAlongRows(u32 width, u32 height) noexcept
{
    return {fGroups(width), height, 1};
}

tDispatchSize tPostEffectMaterial::fDispatchAlongColumns(u32 width, u32 height) noexcept
{
    // Height is split into groups and width becomes the second count: 100 x 641 gives {3, 100, 1}.
    // The compute shader must read its group ids in that swapped order.
    return {fGroups(height), width, 1};
}

tDispatchSize tPostEffectMaterial::fDispatchSize(u32 width, u32 height) const noexcept
{
    switch (mDispatch)
    {
        case tDispatch::cAlongRows:
            return fDispatchAlongRows(width, height);
        case tDispatch::cAlongColumns:
            return fDispatchAlongColumns(width, height);
        case tDispatch::cNone:
            break;
    }
    // Without a direction the dispatch has zero groups, so a compute pass must set `mDispatch` to
    // do any work.
    return {0, 0, 0};
}

// Flicker is replaced on each call, while the offsets add up. The generator is drawn from in a
// fixed order of layers, which lets a seeded generator reproduce the sequence; reordering the
// draws changes the result.
void tPostEffectMaterial::fStepFilmGrain(f32 dt, tRandom& generator, f32 intensity)
{
    // Smudges, hairs and lines, then grain: their flicker component and the vector and half
    // of the offsets they scroll.
    struct tLayerSlot
    {
        u32 mLayer;
        f32 mThreshold1;
        f32 mThreshold2;
        u32 mOffsets;
        u32 mHalf;
    };
    static const tLayerSlot cSlots[3] = {
        {tPostEffectParams::cSmudges, 0.75f, 0.55f, 0, 0},
        {tPostEffectParams::cHairs, 0.25f, 0.55f, 0, 1},
        {tPostEffectParams::cLines, 0.125f, 0.25f, 1, 0},
    };
    f32 flicker[4] = {};
    const auto scroll = [&generator, dt, this](const tFilmGrainLayer& layer, u32 vector, u32 half)
    {
        // Drawn in separate statements to fix their order. Their product favours small moves in
        // either direction, and a dt of 0 still uses up both draws.
        const f32 a = generator.fFloatZeroToOne();
        const f32 b = generator.fFloatMinusOneToOne();
        const f32 s = b * a * dt;
        Math::tVec4f& offsets = mFilmGrainOffsets[vector];
        if (half == 0)
        {
            offsets.x += layer.mSpeed.x * s;
            offsets.y += layer.mSpeed.y * s;
        }
        else
        {
            offsets.z += layer.mSpeed.x * s;
            offsets.w += layer.mSpeed.y * s;
        }
    };
    for (u32 i = 0; i < 3; ++i)
    {
        const tLayerSlot& slot = cSlots[i];
        const tFilmGrainLayer layer = tPostEffectParams::fLiveLayer(slot.mLayer);
        f32 f = 1.0f;
        // Frequency times threshold is the chance of dropping out: 1 x 0.75 blanks the smudges in
        // about three steps of four, and 0 never does. The second test runs, and draws, only if
        // the first fails; it turns the flicker negative by a random amount. A layer therefore
        // uses one, two or three draws before its scroll.
        if (layer.mFlickerFreq * slot.mThreshold1 > generator.fFloatZeroToOne())
        {
            f = 0.0f;
        }
        else if (layer.mFlickerFreq * slot.mThreshold2 > generator.fFloatZeroToOne())
        {
            f = -generator.fFloatZeroToOne();
        }
        flicker[i] = f * layer.mFlickerScale;
        scroll(layer, slot.mOffsets, slot.mHalf);
    }
    const tFilmGrainLayer grain = tPostEffectParams::fLiveLayer(tPostEffectParams::cGrain);
    // Grain does not drop to a fixed zero: its base lies between 0.125 and 0.25, and sometimes a
    // random share of that is negated.
    f32 f = generator.fFloatZeroToOne() * 0.125f + 0.125f;
    if (grain.mFlickerFreq * 0.125f > generator.fFloatZeroToOne())
    {
        f = -(generator.fFloatZeroToOne() * f);
    }
    flicker[3] = f * grain.mFlickerScale;
    scroll(grain, 1, 1);
    // Intensity scales the flicker alone; the scroll has already been applied at full speed.
    mFilmGrainFlicker = Math::tVec4f(flicker[0] * intensity, flicker[1] * intensity, flicker[2] * intensity,
                                     flicker[3] * intensity);
}

tRefCounterPtr<tRenderBatch> tPostEffectMaterial::fMakeBatch(const tRenderState* state, tDevice& device)
{
    const tGeometryBufferVRam& quad = device.fSysGeometry();
    tRenderBatchDesc desc;
    // Without a given state the batch points at the material's own, which stays valid as long as
    // the batch holds the material.
    desc.mState = state != nullptr ? state : &mRenderState;
    desc.mMaterial = this;
    desc.mVertexFormat = &quad.fFormat();
    desc.mVertexBuffer = &quad;
    desc.mIndexBuffer = &device.fSysIndices();
    desc.mVertexCount = 4;
    desc.fSetPrimitives(2, cPrimitiveTriangleList);
    return tRenderBatch::fFindOrCreate(desc);
}

// Binds shaders, fills the constant block, commits it, then draws or dispatches. The order
// matters: the block is fetched after the shaders are applied, and the commit has to come after
// the last write and before the work is issued.
void tPostEffectMaterial::fApplyForBatch(tDevice& device, const tPassContext& pass, const tRenderBatch& batch)
{
    const bool compute = mComputeShader != cNoComputeShader;
    // Leaves before anything is bound, so on a device without compute support the pass does
    // nothing.
    if (compute && !device.fSupportsComputeShaders())
    {
        return;
    }
    // Relies on the four blur kinds being numbered consecutively, 6 to 9.
    const bool blur = mKind >= cKindGaussBlurH && mKind <= cKindLogGaussBlurV;
    // Left unfilled for other kinds; both later uses are guarded by `blur`.
    Math::tVec4f taps[cSampleOffsetCount];
    if (blur)
    {
        fGaussianTaps(taps);
    }
    const u8 pixelShader = blur ? fPixelShader(taps, fTruncateSaturated<u32>(pass.mRenderTargetDims.x),
                                               fTruncateSaturated<u32>(pass.mRenderTargetDims.y))
                                : static_cast<u8>(mKind);
    const bool bound =
        compute ? fApplyComputeShader(2, static_cast<u8>(mComputeShader), device, pass, batch)
                : fApplyShaders(0, static_cast<u8>(mVertexShader), 1, pixelShader, device, pass, batch);
    tMaterialConstantBlock* const block = fConstantsForThread();
    if (!bound || block == nullptr)
    {
        return;
    }
    // A function-local static, so the lookup by name runs once, on the first apply that gets here,
    // and not for each pass.
    static const tShaderConstant& worldToProjection = fNamed("gWorldToProjection");
    if (pass.mCamera != nullptr)
    {
        block->fSetMatrix4x4(worldToProjection, pass.mCamera->mWorldToProjection);
    }
    if (pass.mSceneCamera != nullptr)
    {
        // The passes reading depth place its points in the scene they work on.
        static const tShaderConstant& projectionToView = fNamed("gProjectionToView");
        static const tShaderConstant& projectionToWorld = fNamed("gProjectionToWorld");
        // The inverses take a depth sample's projected position back to view and world space. They
        // come from the scene camera because `mCamera` supplies the transform the quad itself is
        // drawn with.
        block->fSetMatrix4x4(projectionToView, pass.mSceneCamera->mViewToProjection.fInverse());
        block->fSetMatrix4x4(projectionToWorld, pass.mSceneCamera->mWorldToProjection.fInverse());
    }
    if (mKind == cKindLogGaussBlurH || mKind == cKindLogGaussBlurV)
    {
        static const tShaderConstant& transformMul = fNamed("gTransformMul");
        block->fSetVector4(transformMul, mTransformMul);
    }
    if (blur)
    {
        static const tShaderConstant& offsets = fNamed("gSampleOffsets");
        block->fSetVector4Array(offsets, taps, 0, cSampleOffsetCount);
    }
    else if (mKind == cKindFog)
    {
        static const tShaderConstant& fogColor = fNamed("gFogColor");
        static const tShaderConstant& fogParams = fNamed("gFogParams");
        static const tShaderConstant& verticalColor = fNamed("gVerticalFogColor");
        static const tShaderConstant& verticalParams = fNamed("gVerticalFogParams");
        block->fSetVector3(fogColor, fFogColor());
        block->fSetVector4(fogParams, fFogParams());
        block->fSetVector3(verticalColor, fVerticalFogColor());
        block->fSetVector4(verticalParams, fVerticalFogParams());
    }
    // Keyed on the compute shader and not the kind, so these run in addition to the branch above.
    if (mComputeShader == 0 || mComputeShader == 1)
    {
        static const tShaderConstant& values = fNamed("gAmbientOcclusionValues");
        block->fSetVector4(values, fAmbientOcclusionValues());
    }
    else if (mComputeShader == 2 || mComputeShader == 3)
    {
        static const tShaderConstant& blur = fNamed("gAmbientOcclusionBlurParams");
        block->fSetVector4(blur, fAmbientOcclusionBlurParams());
    }
    for (u32 i = 0; i < mInputCount; ++i)
    {
        if (mInputs[i].mTexture != nullptr)
        {
            block->fSetSamplerState(mInputs[i].mConstant, *mInputs[i].mTexture);
        }
    }
    fCommitConstantBuffers(*block);
    if (compute)
    {
        const Math::tVec4f& v = pass.mViewportTLBR;
        // The viewport is held as fractions of the target in the order top, left, bottom, right,
        // hence w - y for width and z - x for height. Adding 0.5 before the floor rounds to the
        // nearest pixel: half of a 641-pixel target is 320.5, which becomes 321 and needs two
        // groups along a row.
        const u32 width = fTruncateSaturated<u32>(std::floor((v.w - v.y) * pass.mRenderTargetDims.x + 0.5f));
        const u32 height = fTruncateSaturated<u32>(std::floor((v.z - v.x) * pass.mRenderTargetDims.y + 0.5f));
        const tDispatchSize groups = fDispatchSize(width, height);
        device.fDispatch(groups[0], groups[1], groups[2]);
    }
    else
    {
        fDrawBatch(batch, device);
    }
    // Releases the inputs once the work is issued, so that a texture read here is not still bound
    // when a later pass writes to it.
    device.fClearShaderResources();
}

// Empty because `fApplyForBatch` has already drawn the quad; drawing here as well would repeat the
// pass for each record.
void tPostEffectMaterial::fDrawInstance(tDevice&, const tPassContext&, const tRenderBatch&,
                                        const tRenderRecord&)
{
}
} // namespace Ekr::Gfx
