/*
 * Holds the table of global shader constants and the functions that fill them. Each row gives a
 * name, buffer, type, id, kind of glue and, where there is one, a writer that copies a value from
 * the pass, camera, material or instance into the constant block. fBindShaderGlobals goes through
 * the table for a shader's slots and puts glue into the empty ones; the fMark functions record in
 * which stages constants are used. The constants are built once, on first use and in row order, so
 * a row and its constant share one index.
 */
#include "engine/gfx/materials/ShaderGlobals.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/gfx/constants/tMaterialConstantBlock.hpp"
#include "engine/gfx/constants/tShaderConstantRequirements.hpp"
#include "engine/gfx/constants/tStartupShaderConstant.hpp"
#include "engine/gfx/materials/tMaterialGlue.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"
#include "engine/scene/render/tRenderInstance.hpp"
#include "engine/scene/render/tShadeMaterialGlueValues.hpp"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>

namespace Ekr::Gfx
{
namespace
{
using G = tGlobalGlue;
using Math::tMat3f;
using Math::tMat4f;
using Math::tVec3f;
using Math::tVec4f;

// The pass's values -------------------------------------------------------------------------------

void fWriteRenderTargetDims(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector4(c, a.mContext.mRenderTargetDims);
}

void fWriteViewportTLBR(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector4(c, a.mContext.mViewportTLBR);
}

// Rounded to the nearest pixel through an unsigned integer.
f32 fPixelEdge(f32 fraction, f32 size)
{
    // Adding 0.5 before floor rounds halves up: a fraction of 0.25 on a size of 1922 gives 480.5,
    // then 481. The saturating conversion matters because a plain cast of a negative or too large
    // float to u32 is undefined.
    const f32 pixel = std::floor(fraction * size + 0.5f);
    return static_cast<f32>(fTruncateSaturated<u32>(pixel));
}

// Scales x and z by the target's width and y and w by its height, so the vector alternates
// horizontal and vertical edges. On a 1280 by 720 target, (0, 0, 0.5, 1) becomes (0, 0, 640, 720).
void fWriteViewportPixel(const tGlueApply& a, const tShaderConstant& c)
{
    const tVec4f& v = a.mContext.mViewportTLBR;
    const f32 w = a.mContext.mRenderTargetDims.x;
    const f32 h = a.mContext.mRenderTargetDims.y;
    a.mBlock.fSetVector4(
        c, tVec4f(fPixelEdge(v.x, w), fPixelEdge(v.y, h), fPixelEdge(v.z, w), fPixelEdge(v.w, h)));
}

void fWriteTime(const tGlueApply& a, const tShaderConstant& c)
{
    // Only x and y carry data, the running time and the game time; z and w are constants.
    a.mBlock.fSetVector4(c, tVec4f(a.mContext.mRunningTime, a.mContext.mGameTime, 0.0f, 1.0f));
}

void fWriteFogParams(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector4(c, a.mContext.mFogParams);
}

void fWriteFogColor(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector3(c, a.mContext.mFogColor);
}

void fWriteVerticalFogParams(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector4(c, a.mContext.mVerticalFogParams);
}

void fWriteVerticalFogColor(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector3(c, a.mContext.mVerticalFogColor);
}

void fWriteFlatParticleColor(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector4(c, a.mContext.mFlatParticleColor);
}

// The camera's values (nothing without a camera) ---------------------------------------------------

void fWriteNearFarPlanes(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        const f32 n = camera->mNear;
        const f32 f = camera->mFar;
        // The last two components turn a 0 to 1 depth d into a reciprocal distance: d * z + w is
        // 1/near at d = 0 and 1/far at d = 1. Near 0.5 and far 100 give (0.5, 100, -1.99, 2).
        // Neither plane may be 0, as both are divided by.
        a.mBlock.fSetVector4(c, tVec4f(n, f, 1.0f / f - 1.0f / n, 1.0f / n));
    }
}

void fWriteWorldToProjection(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        a.mBlock.fSetMatrix4x4(c, camera->mWorldToProjection);
    }
}

void fWriteProjectionToWorld(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        // The inverse is worked out on each write and not kept, so a camera change needs no extra
        // step here. The matrix has to be invertible.
        a.mBlock.fSetMatrix4x4(c, camera->mWorldToProjection.fInverse());
    }
}

void fWriteViewToProjection(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        a.mBlock.fSetMatrix4x4(c, camera->mViewToProjection);
    }
}

void fWriteProjectionToView(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        a.mBlock.fSetMatrix4x4(c, camera->mViewToProjection.fInverse());
    }
}

void fWriteViewToWorld(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        a.mBlock.fSetMatrix3x4(c, camera->mViewToWorld);
    }
}

// Gives a scale and an offset per axis for turning a pixel index into a view-space slope. If z and
// w of the target dimensions are 1/width and 1/height, index * x + y is the negated clip-space
// position of the pixel's centre divided by p00. With width 4 and p00 = 1 the pair is (-0.5,
// 0.75): pixel 0 gives 0.75 and pixel 3 gives -0.75. Only the two diagonal terms are read, which
// presumes a centred projection.
void fWritePixelToCameraFactors(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        const f32 p00 = camera->mViewToProjection.mRow0.x;
        const f32 p11 = camera->mViewToProjection.mRow1.y;
        const f32 z = a.mContext.mRenderTargetDims.z;
        const f32 w = a.mContext.mRenderTargetDims.w;
        a.mBlock.fSetVector4(c, tVec4f(-2.0f * z / p00, (1.0f - z) / p00, 2.0f * w / p11, (w - 1.0f) / p11));
    }
}

void fWriteWorldEyePos(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        // The far plane distance rides in w, so this vector is not a homogeneous point with w = 1.
        a.mBlock.fSetVector4(c, tVec4f(camera->mEye, camera->mFar));
    }
}

void fWriteWorldEyeDir(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tCameraMatrices* camera = a.mContext.mCamera)
    {
        const tMat3f& m = camera->mViewToWorld;
        // Taking z from each row picks the third column, which is the view's z axis in world
        // space. Its sign is left as it is, and w is 0 as for a direction.
        a.mBlock.fSetVector4(c, tVec4f(m.mRow0.z, m.mRow1.z, m.mRow2.z, 0.0f));
    }
}

// The material's values ------------------------------------------------------------------------------

void fWriteMaterialVector(const tGlueApply& a, const tShaderConstant& c)
{
    tVec4f value(0.0f, 0.0f, 0.0f, 0.0f);
    if (a.mMaterial.fGlobalVector(c.mLocalId, value))
    {
        a.mBlock.fSetVector4(c, value);
    }
}

// Same lookup as fWriteMaterialVector, but w is dropped. It goes with the rows that take three
// components, gDiffuseColor and gEmissiveColor.
void fWriteMaterialColor(const tGlueApply& a, const tShaderConstant& c)
{
    tVec4f value(0.0f, 0.0f, 0.0f, 0.0f);
    if (a.mMaterial.fGlobalVector(c.mLocalId, value))
    {
        a.mBlock.fSetVector3(c, tVec3f(value.x, value.y, value.z));
    }
}

// In the table only gFontMap uses this. A null result leaves the sampler state unchanged.
void fWriteMaterialTexture(const tGlueApply& a, const tShaderConstant& c)
{
    if (const tTextureReference* texture = a.mMaterial.fGlobalTexture(c.mLocalId))
    {
        a.mBlock.fSetSamplerState(c, *texture);
    }
}

void fWriteBackFace(const tGlueApply& a, const tShaderConstant& c)
{
    const tShadeMaterialGlueValues* values = a.mMaterial.fGlueValues();
    // Unlike the other material writers this one writes in either case: a material without glue
    // values sends 0, so no earlier value stays in the block.
    a.mBlock.fSetVector4(c, tVec4f(values != nullptr ? values->mBackFaceFlip : 0.0f, 0.0f, 0.0f, 0.0f));
}

// Lights and shadows ---------------------------------------------------------------------------------

void fWriteRimLight(const tGlueApply& a, const tShaderConstant& c)
{
    // The address of the single light is passed as an array of one.
    a.mBlock.fSetArray(c, &a.mContext.mRimLight);
}

// Always the whole array: the pass's light count does not shorten it.
void fWriteLights(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetArray(c, a.mContext.mLights);
}

void fWriteWorldToLightArray(const tGlueApply& a, const tShaderConstant& c)
{
    // Writes the layers from 0 to cShadowLayers in one go, whereas gWorldToLight below takes layer
    // 0 alone.
    a.mBlock.fSetMatrix4x4Array(c, a.mContext.mWorldToLight, 0, tPassContext::cShadowLayers);
}

void fWriteWorldToLight(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetMatrix4x4(c, a.mContext.mWorldToLight[0]);
}

void fWriteViewToLight(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetMatrix4x4(c, a.mContext.mViewToLight);
}

void fWriteShadowEpsilon(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector4(c, a.mContext.mShadowEpsilon);
}

void fWriteShadowTexelSize(const tGlueApply& a, const tShaderConstant& c)
{
    // The 1 in z is fixed and does not follow the pass's light count, although the constant's name
    // mentions lights.
    a.mBlock.fSetVector4(
        c, tVec4f(static_cast<f32>(a.mContext.mShadowTexelCount), a.mContext.mShadowParams.x, 1.0f, 0.0f));
}

void fWriteShadowSplits(const tGlueApply& a, const tShaderConstant& c)
{
    const f32* s = a.mContext.mShadowSplits;
    // Reads exactly three splits; w is filled with 0.
    a.mBlock.fSetVector4(c, tVec4f(s[0], s[1], s[2], 0.0f));
}

void fWriteShadowDepthRanges(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetVector4(c, a.mContext.fCascadeDepthRanges());
}

// Serves gShadowMap, gShadowMap2DA and gShadowMap3D with the same texture reference. The three
// rows differ in type, so a shader can declare the form it samples.
void fWriteShadowMap(const tGlueApply& a, const tShaderConstant& c)
{
    a.mBlock.fSetSamplerState(c, a.mContext.mShadowMap);
}

// The instance's values ------------------------------------------------------------------------------

void fWriteModelToView(const tGlueApply& a, const tShaderConstant& c)
{
    // The instance, the camera and the world matrix may each be missing; then nothing is written
    // and the block keeps its earlier contents.
    if (a.mInstance != nullptr && a.mContext.mCamera != nullptr && a.mInstance->mWorldMatrix != nullptr)
    {
        // The order matters: the world matrix on the right is applied first, taking model space to
        // world space, and the view matrix follows.
        a.mBlock.fSetMatrix3x4(c, a.mContext.mCamera->mWorldToView * *a.mInstance->mWorldMatrix);
    }
}

void fWriteInstanceTint(const tGlueApply& a, const tShaderConstant& c)
{
    if (a.mInstance != nullptr)
    {
        a.mBlock.fSetVector4(c, a.mInstance->fScaledTint(1.0f));
    }
}

// Sends squared distances, so a shader can compare them with a squared length and needs no square
// root. A fade-out at 100 with a band of 20 gives (6400, 10000, 0, 1).
void fWriteFadeDistSq(const tGlueApply& a, const tShaderConstant& c)
{
    if (a.mInstance != nullptr)
    {
        const f32 d = a.mInstance->fFarFadeOutDistance();
        // The clamp has to come before the squaring: at distance 100 with a band of 120, the
        // unclamped -20 would turn into 400 instead of 0.
        const f32 near = std::max(d - a.mInstance->fFadeBandDistance(), 0.0f);
        a.mBlock.fSetVector4(c, tVec4f(near * near, d * d, 0.0f, 1.0f));
    }
}

// Columns are name, buffer (255 for none), index into fShaderConstantTypes(), id, glue kind and
// writer. The loops below skip the first cReservedGlobalCount rows, so Invalid and Null must stay
// in front; the other rows need no order, as lookups scan them all. A null writer means the
// general loop in fBindShaderGlobals makes no glue, though it still checks the buffer. The three
// writers that read a.mInstance are marked G::cInstance. Changing the number of rows means
// changing cShaderGlobalCount, which sets the array size.
constexpr tShaderGlobalRow cRows[cReservedGlobalCount + cShaderGlobalCount] = {
    {"Invalid", 255, 8, tShaderConstant::cInvalidId, G::cNone, nullptr},
    {"Null", 255, 8, tShaderConstant::cNullId, G::cNone, nullptr},
    {"gRenderTargetDims", 0, 7, 0x4fc4a097u, G::cShared, &fWriteRenderTargetDims},
    {"gViewportTLBR", 0, 7, 0x84417edcu, G::cShared, &fWriteViewportTLBR},
    {"gViewportPixel", 0, 7, 0x84417eddu, G::cShared, &fWriteViewportPixel},
    {"gNearFarPlanes", 0, 7, 0x59b9ab25u, G::cShared, &fWriteNearFarPlanes},
    {"gWorldToProjection", 0, 2, 0x301435c3u, G::cShared, &fWriteWorldToProjection},
    {"gProjectionToWorld", 0, 2, 0xfbf6b402u, G::cShared, &fWriteProjectionToWorld},
    {"gViewToProjection", 0, 2, 0xd6f326bcu, G::cShared, &fWriteViewToProjection},
    {"gProjectionToView", 0, 2, 0x1a78f061u, G::cShared, &fWriteProjectionToView},
    {"gViewToWorld", 0, 1, 0xe0e4a558u, G::cShared, &fWriteViewToWorld},
    {"gPixelToCameraFactors", 0, 7, 0xb3e1d588u, G::cShared, &fWritePixelToCameraFactors},
    {"gWorldEyePos", 0, 7, 0x2b450f7eu, G::cShared, &fWriteWorldEyePos},
    {"gWorldEyeDir", 0, 7, 0x2b450f7fu, G::cShared, &fWriteWorldEyeDir},
    {"gTime", 0, 7, 0x226c77a3u, G::cShared, &fWriteTime},
    {"gScreenCamera", 1, 2, 0xe926e903u, G::cNone, nullptr},
    {"gSampleOffsets", 1, 22, 0x15923f49u, G::cNone, nullptr},
    {"gRgbaTint0", 1, 7, 0x58ee38bau, G::cShared, &fWriteMaterialVector},
    {"gRgbaTint1", 1, 7, 0x192b39f3u, G::cShared, &fWriteMaterialVector},
    {"gRgbaTint2", 1, 7, 0xc364c70au, G::cShared, &fWriteMaterialVector},
    {"gRgbaTint3", 1, 7, 0x2af93eacu, G::cShared, &fWriteMaterialVector},
    {"gRgbaBlend", 1, 7, 0x75a356c5u, G::cShared, &fWriteMaterialVector},
    {"gTargetDepthValues", 1, 7, 0xf362bfa4u, G::cShared, &fWriteMaterialVector},
    {"gAmbientOcclusionValues", 1, 7, 0x3542cfa2u, G::cNone, nullptr},
    {"gAmbientOcclusionBlurParams", 1, 7, 0xbf83d2b9u, G::cNone, nullptr},
    {"gHDRParams", 1, 7, 0xe3667913u, G::cShared, &fWriteMaterialVector},
    {"gToneMapParams", 1, 7, 0x4ad542aau, G::cShared, &fWriteMaterialVector},
    {"gSaturation", 1, 7, 0xf7e06836u, G::cShared, &fWriteMaterialVector},
    {"gFilmGrainFlicker", 1, 7, 0x2539f973u, G::cShared, &fWriteMaterialVector},
    {"gFilmGrainOffsets0", 1, 7, 0xd6bd13dcu, G::cShared, &fWriteMaterialVector},
    {"gFilmGrainOffsets1", 1, 7, 0x52510d3fu, G::cShared, &fWriteMaterialVector},
    {"gContrast", 1, 7, 0x9be6fc5du, G::cShared, &fWriteMaterialVector},
    {"gTransformAdd", 1, 7, 0x1fa7e201u, G::cShared, &fWriteMaterialVector},
    {"gTransformMul", 1, 7, 0x6f6850ddu, G::cShared, &fWriteMaterialVector},
    {"gBackFace", 1, 7, 0xe297824eu, G::cShared, &fWriteBackFace},
    {"gFogParams", 1, 7, 0x2408f352u, G::cShared, &fWriteFogParams},
    {"gFogColor", 1, 6, 0x42da05f8u, G::cShared, &fWriteFogColor},
    {"gVerticalFogParams", 1, 7, 0xade0cfa4u, G::cShared, &fWriteVerticalFogParams},
    {"gVerticalFogColor", 1, 6, 0x690e446cu, G::cShared, &fWriteVerticalFogColor},
    {"gFlatParticleColor", 1, 7, 0x0d73487du, G::cShared, &fWriteFlatParticleColor},
    {"gDiffuseUvXform", 1, 7, 0xd11f406eu, G::cShared, &fWriteMaterialVector},
    {"gSpecColorUvXform", 1, 7, 0xbda2fc8bu, G::cShared, &fWriteMaterialVector},
    {"gEmissiveUvXform", 1, 7, 0xdd0de040u, G::cShared, &fWriteMaterialVector},
    {"gNormalUvXform", 1, 7, 0x7d537214u, G::cShared, &fWriteMaterialVector},
    {"gDiffuseColor", 1, 6, 0xa0009f4bu, G::cShared, &fWriteMaterialColor},
    {"gSpecColor", 1, 7, 0x4e8ef818u, G::cShared, &fWriteMaterialVector},
    {"gEmissiveColor", 1, 6, 0x33124ad1u, G::cShared, &fWriteMaterialColor},
    {"gBumpDepth_SpecSize_Opacity_BackFaceFlip", 1, 7, 0xb55435f2u, G::cNone, nullptr},
    {"gAtlasCount", 1, 5, 0xc22f2825u, G::cNone, nullptr},
    {"gDamageMaterialIndex", 1, 5, 0xa23bc54au, G::cNone, nullptr},
    {"gTerrainMaterialProps", 1, 20, 0xce1933e7u, G::cNone, nullptr},
    {"gTerrainMaterialProps2", 1, 20, 0x9f390527u, G::cNone, nullptr},
    {"gTextureAtlasUvOffsets", 1, 21, 0x7cf319ecu, G::cNone, nullptr},
    {"gTerrainPos_TerrainSize", 1, 7, 0xbbf66cd7u, G::cNone, nullptr},
    {"gWorldSpaceDims_TexturePixelDims", 1, 7, 0xbbf66cd6u, G::cNone, nullptr},
    {"gGroundCoverColorFactor", 1, 5, 0xe7fa89acu, G::cNone, nullptr},
    {"gWindParams", 1, 7, 0xbbf66cd8u, G::cNone, nullptr},
    {"gWindParams2", 1, 7, 0xbbf66cd9u, G::cNone, nullptr},
    {"gWindFrequencies", 1, 7, 0xbbf66ce0u, G::cNone, nullptr},
    {"gSceneCamera", 2, 2, 0x908c0048u, G::cNone, nullptr},
    {"gModelPosToWorld", 2, 1, 0x0e612034u, G::cModel, nullptr},
    {"gModelNormalToWorld", 2, 0, 0x6e6417c8u, G::cModel, nullptr},
    {"gModelToView", 2, 1, 0x523a95cdu, G::cInstance, &fWriteModelToView},
    {"gInstanceTint", 2, 7, 0xad7cd7ecu, G::cInstance, &fWriteInstanceTint},
    {"gFadeDistSq", 2, 5, 0xfa199ac3u, G::cInstance, &fWriteFadeDistSq},
    {"gProjCursorRange", 2, 7, 0x6c611a98u, G::cNone, nullptr},
    {"gLimitAxis1", 2, 7, 0x6c611a99u, G::cNone, nullptr},
    {"gLimitAxis2", 2, 7, 0x6c611a9au, G::cNone, nullptr},
    {"gRimLightParams", 3, 12, 0x856a8311u, G::cShared, &fWriteRimLight},
    {"gLightParams", 3, 17, 0xc966bfb6u, G::cShared, &fWriteLights},
    {"gWorldToLightArray", 3, 15, 0x6ff89532u, G::cShared, &fWriteWorldToLightArray},
    {"gWorldToLight", 3, 2, 0x2e1712ebu, G::cShared, &fWriteWorldToLight},
    {"gViewToLight", 3, 2, 0xb1fbb7d6u, G::cShared, &fWriteViewToLight},
    {"gShadowMapEpsilon", 3, 7, 0x8abbe24bu, G::cShared, &fWriteShadowEpsilon},
    {"gShadowMapTexelSize_Amount_NumLights", 3, 7, 0xbbda8496u, G::cShared, &fWriteShadowTexelSize},
    {"gShadowMapSplits", 3, 7, 0x929cfc79u, G::cShared, &fWriteShadowSplits},
    {"gShadowMapDepthRanges", 3, 7, 0x929cfc7au, G::cShared, &fWriteShadowDepthRanges},
    {"gSkinningPalette", 4, 14, 0xff7954e0u, G::cNone, nullptr},
    {"gAlignmentColors", 1, 18, 0x0f7ddf93u, G::cNone, nullptr},
    {"gTransitionObjects", 1, 18, 0xbdc57c02u, G::cNone, nullptr},
    {"gPS4ClearColor", 6, 7, 0x0f2f6f90u, G::cShared, &fWriteMaterialVector},
    {"gPS4ClearDepth", 6, 7, 0x0f2f6f91u, G::cShared, &fWriteMaterialVector},
    {"gDepthBuffer", 255, 9, 0xf79bd309u, G::cNone, nullptr},
    {"gGBufferDiffuse", 255, 9, 0xcb2462acu, G::cNone, nullptr},
    {"gGBufferNormal", 255, 9, 0xf7e133c7u, G::cNone, nullptr},
    {"gGBufferAmbientOcclusion", 255, 9, 0xe7ac45f1u, G::cNone, nullptr},
    {"gDefaultAlignment", 255, 7, 0xbacbd1bdu, G::cNone, nullptr},
    {"gDiffuseMap", 255, 9, 0x7620235cu, G::cNone, nullptr},
    {"gSpecColorMap", 255, 9, 0xf33136f6u, G::cNone, nullptr},
    {"gEmissiveMap", 255, 9, 0x9bbc69aau, G::cNone, nullptr},
    {"gNormalMap", 255, 9, 0x7880fe90u, G::cNone, nullptr},
    {"gBlendMap", 255, 9, 0x7880fe91u, G::cNone, nullptr},
    {"gDiffuseMap2DA", 255, 23, 0x6d60e3a8u, G::cNone, nullptr},
    {"gNormalMap2DA", 255, 23, 0x67f2b4eeu, G::cNone, nullptr},
    {"gBlendMap2DA", 255, 23, 0x67f2b4efu, G::cNone, nullptr},
    {"gDiffuseMap3D", 255, 10, 0x6d60e3a7u, G::cNone, nullptr},
    {"gNormalMap3D", 255, 10, 0x67f1b4edu, G::cNone, nullptr},
    {"gBlendMap3D", 255, 10, 0x67f1b4eeu, G::cNone, nullptr},
    {"gShadowMap3D", 255, 10, 0x8e7bd128u, G::cShared, &fWriteShadowMap},
    {"gShadowMap2DA", 255, 23, 0x7181c436u, G::cShared, &fWriteShadowMap},
    {"gShadowMap", 255, 9, 0xac3db6b9u, G::cShared, &fWriteShadowMap},
    {"gCubeMap", 255, 11, 0xaade3b1eu, G::cNone, nullptr},
    {"gScene", 255, 9, 0xdafbe021u, G::cNone, nullptr},
    {"gFilmGrain", 255, 9, 0x0c0e4e0eu, G::cNone, nullptr},
    {"gSource0", 255, 9, 0x0b36cef7u, G::cNone, nullptr},
    {"gSource0_3D", 255, 10, 0x0110bb7fu, G::cNone, nullptr},
    {"gSource1", 255, 9, 0xb5ab6094u, G::cNone, nullptr},
    {"gDepth", 255, 9, 0x699e899cu, G::cNone, nullptr},
    {"gOverlay", 255, 9, 0x1e402ff6u, G::cNone, nullptr},
    {"gMaskMap", 255, 9, 0x4954b4b8u, G::cNone, nullptr},
    {"gMtlIdsMap", 255, 9, 0xe7fa89b9u, G::cNone, nullptr},
    {"gMtlUVMap", 255, 9, 0xe7fa89bau, G::cNone, nullptr},
    {"gMtlColorMap", 255, 9, 0xe7fa89bbu, G::cNone, nullptr},
    {"gBakedDiffuseMap", 255, 9, 0x462ae816u, G::cNone, nullptr},
    {"gColorMap", 255, 9, 0x63cb56dbu, G::cNone, nullptr},
    {"gFontMap", 255, 9, 0xa750eab8u, G::cShared, &fWriteMaterialTexture},
    {"gGroundCoverColorMap", 255, 9, 0xe7fa89abu, G::cNone, nullptr},
    {"gMtlDamageMap", 255, 9, cMtlDamageMapId, G::cNone, nullptr},
};

// Compares each pair of rows once while compiling. A repeated id would hide the later row from
// fFindShaderGlobalById, which stops at the first match. Names are not compared, so those must be
// kept distinct by hand.
consteval bool fIdsAreDistinct()
{
    for (u32 i = 0; i < std::size(cRows); ++i)
    {
        for (u32 j = i + 1; j < std::size(cRows); ++j)
        {
            if (cRows[i].mId == cRows[j].mId)
            {
                return false;
            }
        }
    }
    return true;
}
static_assert(fIdsAreDistinct(), "two shader globals share an id");

// The constants of the rows, made on first use and never destroyed (listed with the start-up
// constants for the life of the program).
struct tGlobalConstants
{
    // Raw bytes let each constant be built in place with its row's arguments, with no default
    // constructor and no destructor call. The element size and alignas make every entry a valid
    // place for the object.
    alignas(tStartupShaderConstant) unsigned char mStorage[std::size(cRows)][sizeof(tStartupShaderConstant)];

    tGlobalConstants()
    {
        for (u32 i = 0; i < std::size(cRows); ++i)
        {
            const tShaderGlobalRow& row = cRows[i];
            // Slot i gets the constant of row i, and fShaderGlobalConstant relies on that match. A
            // buffer of 255 is handed over as -1: gTime keeps 0, gDiffuseMap gets -1.
            new (mStorage[i])
                tStartupShaderConstant(row.mBuffer == 255 ? -1 : row.mBuffer,
                                       fShaderConstantTypes()[row.mTypeIndex], row.mName, row.mId);
        }
    }
    const tShaderConstant& fGet(u32 index) const noexcept
    {
        // std::launder is needed to reach an object made by placement new through a pointer to the
        // bytes it lies in. The index is not checked and must be below the number of rows.
        return *std::launder(reinterpret_cast<const tStartupShaderConstant*>(mStorage[index]));
    }
};

// The static pointer is set once even if several threads arrive together. As the object is never
// deleted, references to its constants stay valid during program exit too.
const tGlobalConstants& fConstants() noexcept
{
    static const tGlobalConstants* const constants = new tGlobalConstants;
    return *constants;
}

// For names known to be in the table: the result is dereferenced without a test, and a miss would
// be a null pointer.
const tShaderGlobalRow& fRow(const char* name) noexcept
{
    return *fFindShaderGlobal(name);
}
} // namespace

// Points at the first reserved row; the array has cReservedGlobalCount + cShaderGlobalCount
// entries.
const tShaderGlobalRow* fShaderGlobalRows() noexcept
{
    return cRows;
}

// The index counts the reserved rows as well. The first call builds all the constants.
const tShaderConstant& fShaderGlobal(u32 index) noexcept
{
    return fConstants().fGet(index);
}

// Exact, case-sensitive match by linear scan; null if the name is unknown. The reserved names
// Invalid and Null are found too.
const tShaderGlobalRow* fFindShaderGlobal(std::string_view name) noexcept
{
    for (const tShaderGlobalRow& row : cRows)
    {
        if (name == row.mName)
        {
            return &row;
        }
    }
    return nullptr;
}

const tShaderGlobalRow* fFindShaderGlobalById(u32 id) noexcept
{
    for (const tShaderGlobalRow& row : cRows)
    {
        if (row.mId == id)
        {
            return &row;
        }
    }
    return nullptr;
}

// Gets the index from the row's address, so the argument must be an element of the table itself,
// not a copy. The row of gRenderTargetDims is the third, which gives index 2.
const tShaderConstant& fShaderGlobalConstant(const tShaderGlobalRow& row) noexcept
{
    return fShaderGlobal(static_cast<u32>(&row - cRows));
}

// The name must exist in the table; call fFindShaderGlobal first where it may not.
const tShaderConstant& fShaderGlobalNamed(std::string_view name) noexcept
{
    return fShaderGlobalConstant(*fFindShaderGlobal(name));
}

// Appends one line, so a caller can collect several reports in the same string. For example:
// "Global gTime is defined in constant buffer 1 but should be in 0". An s64 needs at most 20
// characters and the terminator, which fits in the 64-byte buffer.
void fReportGlobalPlacement(const tStringPtr& name, s64 declared, s64 registered, std::string& errors)
{
    char numbers[64];
    errors += "Global ";
    errors += name.fCStr();
    errors += " is defined in constant buffer ";
    std::snprintf(numbers, sizeof(numbers), "%" PRId64, declared);
    errors += numbers;
    errors += " but should be in ";
    std::snprintf(numbers, sizeof(numbers), "%" PRId64, registered);
    errors += numbers;
    errors += "\n";
}

// A key in slots stands for a constant the shader uses, and an empty value for one without glue
// yet; filled slots are left alone. A wrong buffer is reported and makes the result false, but the
// loop goes on, so the remaining slots are filled and all misplacements are listed. Pass null for
// declared to skip the placement check.
bool fBindShaderGlobals(tGlueSlots& slots, const tDeclaredBuffers* declared, std::string& errors)
{
    bool placed = true;
    const tShaderConstant& position = fShaderGlobalConstant(fRow("gModelPosToWorld"));
    const tShaderConstant& normal = fShaderGlobalConstant(fRow("gModelNormalToWorld"));
    // The two model matrices have no writer in the table and get their glue here. If the normal
    // matrix is present, one glue built with both constants is used, and the position slot gets
    // none of its own, even when it is present too.
    if (auto found = slots.find(normal.mName.fId()); found != slots.end())
    {
        if (!found->second)
        {
            found->second = new (std::nothrow) tVsGlueModelNormalToWorld(position, normal);
        }
    }
    else if (auto found = slots.find(position.mName.fId()); found != slots.end() && !found->second)
    {
        // Reached only if the shader has no normal matrix. With std::nothrow, a failed allocation
        // leaves the slot empty instead of throwing.
        found->second = new (std::nothrow) tVsGlueModelPosToWorld(position);
    }
    for (u32 i = cReservedGlobalCount; i < std::size(cRows); ++i)
    {
        const tShaderConstant& constant = fShaderGlobal(i);
        const auto found = slots.find(constant.mName.fId());
        if (found == slots.end())
        {
            continue;
        }
        // Rows without a buffer, such as the textures, have no placement to compare. A constant
        // absent from declared passes as well.
        if (cRows[i].mBuffer != tShaderConstant::cNoBuffer && declared != nullptr)
        {
            const auto place = declared->find(constant.mName.fId());
            if (place != declared->end() && place->second != static_cast<s32>(cRows[i].mBuffer))
            {
                fReportGlobalPlacement(constant.mName, place->second, cRows[i].mBuffer, errors);
                placed = false;
            }
        }
        // Comes after the placement check, so rows without a writer are checked too. The second
        // test keeps glue that was put in the slot before this call.
        if (cRows[i].mWrite != nullptr && !found->second)
        {
            found->second = tAutoGlue::fCreate(cRows[i].mId, constant);
        }
    }
    return placed;
}

void fMarkShaderGlobalsUsed(u32 stage, const tGlueSlots& slots, tShaderConstantRequirements& requirements)
{
    // The shader stages handled here end at cComputeShader; a higher number is ignored and marks
    // nothing.
    if (stage > tShaderConstantRequirements::cComputeShader)
    {
        return;
    }
    for (u32 i = cReservedGlobalCount; i < std::size(cRows); ++i)
    {
        const tShaderConstant& constant = fShaderGlobal(i);
        // Only the key counts, not the glue: a constant that is present but has no writer is still
        // marked as used by the stage.
        if (slots.count(constant.mName.fId()) != 0)
        {
            requirements.fSetStageBit(constant, stage, true);
        }
    }
}

// Takes the rows of buffer 0, gRenderTargetDims to gTime, and marks them for the vertex, pixel and
// compute stages without looking at any shader's slots. A row added with buffer 0 is included by
// itself.
void fMarkViewGlobalsForAllStages(tShaderConstantRequirements& requirements)
{
    for (u32 i = cReservedGlobalCount; i < std::size(cRows); ++i)
    {
        if (cRows[i].mBuffer == 0)
        {
            for (const u32 stage :
                 {tShaderConstantRequirements::cVertexShader, tShaderConstantRequirements::cPixelShader,
                  tShaderConstantRequirements::cComputeShader})
            {
                requirements.fSetStageBit(fShaderGlobal(i), stage, true);
            }
        }
    }
}
} // namespace Ekr::Gfx
