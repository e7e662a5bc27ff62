/*
 * Mirrors the stored bytes of each material kind in plain structs. Each kind begins with the
 * shared tMaterial, directly or through tHeightFieldMaterialBase, so the class id is at offset 0
 * whatever the kind. Ptr and Slot take 4 bytes and Array takes 8, which keeps the 32-bit layout in
 * a 64-bit build. The static_asserts pin sizes and offsets while compiling, and the RTTI
 * declarations at the end name the same structs. A field can be changed only if the stored data,
 * these checks and the class sizes still agree.
 */
#pragma once

// The stored materials inside scene, mesh, effect and font files: the base (flags, material
// file, render state), the texture reference, and each material kind with its pass records,
// laid out as the 32-bit original laid them out. Every kind's first word holds its class id;
// the word the original used for the reference counter's table is a run-time word. The
// renderer builds its native materials from these records (StoredMaterials).

#include "engine/gfx/formats/GeometryBufferRecords.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/rtti/tClassTable.hpp"
#include "engine/rtti/tDescribe.hpp"

namespace Ekr::lip
{
// Fills 8 bytes without a gap: the flag word takes 0 to 3 and four single bytes take 4 to 7. A
// wider field would lengthen tMaterial and move the fields that each kind adds after it.
struct tRenderState
{
    u32 mFlags;
    u8 mCutOutThreshold;
    u8 mSrcDstBlend;
    // Signed, unlike the two bytes before it, so both biases can be negative, from -128 to 127.
    // Read as unsigned, a stored -1 would become 255.
    s8 mDepthBias;
    s8 mSlopeScaleBias;
};

// A texture a material samples: the texture resource named in the file, run-time words for a
// dynamic resource, raw bytes and the platform texture, and the sampler settings.
struct tTextureReference
{
    // Four 4-byte words come before the settings, which puts the sampler bytes at 16 to 19 and
    // makes a reference 20 bytes long.
    Ptr<tLoadInPlaceResourcePtr> mLip;
    // The three slots keep their place even where nothing reads them: dropping one would shift the
    // sampler settings by 4 bytes.
    Slot<void> mDynamic;
    Slot<void> mRaw;
    Slot<void> mTexture;
    u8 mFilterMode;
    u8 mAddressModeU;
    u8 mAddressModeV;
    u8 mAddressModeW;
};

// The 32-byte head of the material records. Kinds hold it as a member instead of deriving from it,
// because a struct with fields in both base and derived class is not standard-layout, and offsetof
// is only sure to work on standard-layout types.
struct tMaterial
{
    // Check this before treating a tMaterial as a larger kind; it decides how the bytes after the
    // head are to be read.
    Rtti::tClassId mClassId;
    tRefCounter mRefCounter;
    u32 mMaterialFlags;
    // Written out because an alignment of 4 would not add it: the flags already end at 16. Without
    // it mMaterialFile would be read from 16 instead of 20.
    u32 _pad0;
    Ptr<tLoadInPlaceResourcePtr> mMaterialFile;
    tRenderState mRenderState;
};

// Has the same fields as tSolidColorMaterial, so only the class id tells the two apart. Each still
// needs its own struct for its own size constant and RTTI entry.
struct tDefaultMaterial
{
    tMaterial base;
};

struct tSolidColorMaterial
{
    tMaterial base;
};

struct tDecalMaterial
{
    tMaterial base;
    tTextureReference mDiffuseMap;
    tTextureReference mNormalMap;
    // One vector carries the four values its name lists. It starts at 72, which is no multiple of
    // 16, so the vector type must keep an alignment of 4; a 16-byte aligned one would move to 80.
    Math::tVec4f mBumpDepth_SpecSize_Opacity_BackFaceFlip;
};

// The context is filled by the deferred shading at run time; its bytes are kept as stored.
struct tDeferredShadingMaterial
{
    tMaterial base;
    u8 mContext[1660];
};

struct tFontMaterial
{
    tMaterial base;
    Ptr<tLoadInPlaceResourcePtr> mFontMap;
    u16 mVsSlot;
    u16 mPsSlot;
    // The two 16-bit slots already end at 40, so the compiler would not add this word, and the
    // record would be 40 bytes instead of 44. The _pad0 of the head is a member of base and does
    // not clash with it.
    u32 _pad0;
};

struct tFullBrightMaterial
{
    tMaterial base;
    tTextureReference mColorMap;
    u16 mShaderSlotVS;
    u16 mShaderSlotPS;
    u32 _pad0;
};

struct tGroundCoverMaterial
{
    tMaterial base;
    tTextureReference mMtlColorMap;
    // Starts at 52, which again needs a vector alignment of 4; with 8 it would move to 56.
    Math::tVec2f mColorMapWorldPos;
    Math::tVec2f mColorMapWorldSize;
    f32 mColorFactor;
    f32 mBendFactor;
    // Points at another material through the common head. The record behind it may be a larger
    // kind, so a copy made by value as tMaterial would lose everything after the first 32 bytes.
    Ptr<tMaterial> mBaseMaterial;
};

struct tParticleMaterial
{
    tMaterial base;
    tTextureReference mEmissiveMap;
};

// The vertex and pixel shader indices of one pass.
struct tMaterialPassShaders
{
    u16 mVS;
    u16 mPS;
};

// The maps are bare resource pointers without sampler settings, and each has its own UV transform
// vector. Single words and shader index pairs run up to 64, then eight vectors of 16 bytes run to
// 192.
struct tPhongMaterial
{
    tMaterial base;
    u32 mVertexFormatSlot;
    tMaterialPassShaders mLightingPass;
    tMaterialPassShaders mShadowMapPass;
    // Keeps the map pointers at 48 and the vectors at 64. Without it everything from mDiffuseMap
    // on would be read 4 bytes too early.
    u32 _pad0;
    Ptr<tLoadInPlaceResourcePtr> mDiffuseMap;
    Ptr<tLoadInPlaceResourcePtr> mSpecColorMap;
    Ptr<tLoadInPlaceResourcePtr> mEmissiveMap;
    Ptr<tLoadInPlaceResourcePtr> mNormalMap;
    Math::tVec4f mDiffuseUvXform;
    Math::tVec4f mSpecColorUvXform;
    Math::tVec4f mEmissiveUvXform;
    Math::tVec4f mNormalUvXform;
    // Stored with four components, though the gDiffuseColor row in ShaderGlobals passes on only x,
    // y and z. The same goes for gEmissiveColor, while gSpecColor passes on all four.
    Math::tVec4f mDiffuseColor;
    Math::tVec4f mSpecColor;
    Math::tVec4f mEmissiveColor;
    Math::tVec4f mBumpDepth_SpecSize_Opacity_BackFaceFlip;
};

struct tProjCursorMaterial
{
    tMaterial base;
    tTextureReference mColorMap;
    tTextureReference mDepthMap;
    Math::tVec4f mRange;
    Math::tVec4f mLimitAxis[2];
};

// Element of mSamplers with a stride of 40 bytes, so entry 2 starts at 80.
struct tShadeTextureGlue
{
    u32 mTexSrc;
    tTextureReference mTexRef;
    Math::tVec4f mInfo;
};

// Each array is an 8-byte header whose elements lie elsewhere, so the record stays 32 bytes
// however many samplers, vectors or strings it names. That fixed size lets tShadeMaterial hold it
// by value at offset 48.
struct tShadeMaterialGlueValues
{
    Array<tShadeTextureGlue> mSamplers;
    Array<Math::tVec4f> mVectors;
    Array<Str> mStrings;
    f32 mBackFaceFlip;
    u32 mUseDynamicConstants;
};

struct tShadeMaterial
{
    tMaterial base;
    tVertexFormat mVertexFormat;
    Array<u8> mBaseFeatureValues;
    tShadeMaterialGlueValues mGlueValues;
};

// Element of mMaterialProps: eight 4-byte fields, so entry 3 starts at 96. With another size,
// every entry after the first would be misread.
struct tTerrainMaterialProperties
{
    f32 mAngleTop;
    f32 mAngleBottom;
    f32 mTileFactor;
    f32 mIndirection;
    f32 mBlendSlope;
    f32 mPullFactor;
    f32 mPullResponse;
    u32 mOrder;
};

// Front part of both height-field kinds; from there the head is reached as base.base. Seven
// references run from 32 to 172 (32 + 7 * 20), and the part ends at 240, where each kind puts its
// own pass data.
struct tHeightFieldMaterialBase
{
    tMaterial base;
    tTextureReference mMaskMap;
    tTextureReference mMtlIdsMap;
    tTextureReference mMtlUVMap;
    tTextureReference mMtlColorMap;
    tTextureReference mDiffuseMap;
    tTextureReference mNormalMap;
    tTextureReference mBlendMap;
    // A lone run-time word, not a tTextureReference, so it stores neither a resource name nor
    // sampler settings.
    Slot<void> mDamageTexture;
    u32 mUseCompressedVerts;
    u32 mDamageLayerIndex;
    Math::tVec2f mWorldSpaceDims;
    Math::tVec2f mIDsRectDims;
    Math::tVec2f mSubDiffuseRectDims;
    Math::tVec2f mSubNormalRectDims;
    Math::tVec2f mSubBlendRectDims;
    Math::tVec2f mAtlasCount;
    Array<tTerrainMaterialProperties> mMaterialProps;
};

// Its two pass records are empty single bytes.
struct tHeightFieldMaterial
{
    tHeightFieldMaterialBase base;
    u8 mLightingPass;
    u8 mShadowMapPass;
    // The two bytes before it end at 242. Alignment alone would round the record up to 244, so six
    // bytes are needed to reach 248.
    u8 _pad0[6];
};

// As long as tHeightFieldMaterial, 248 bytes, but with other contents from 240 on: a variation
// word and a pair of shader indices. Size cannot tell the two kinds apart, so the class id must.
struct tHeightFieldTransitionMaterial
{
    tHeightFieldMaterialBase base;
    u32 mLightingPassVariation;
    tMaterialPassShaders mShadowMapPass;
};

// Nested records are checked against written-out sizes, material kinds against the Rtti::FixedSize
// constants, so struct and RTTI size cannot drift apart unnoticed. First members have no offset
// check, since they are at 0 in a standard-layout struct.
static_assert(sizeof(tRenderState) == 8 && alignof(tRenderState) == 4);
static_assert(offsetof(tRenderState, mCutOutThreshold) == 4 && offsetof(tRenderState, mSrcDstBlend) == 5 &&
              offsetof(tRenderState, mDepthBias) == 6 && offsetof(tRenderState, mSlopeScaleBias) == 7);
static_assert(sizeof(tTextureReference) == 20 && alignof(tTextureReference) == 4);
static_assert(offsetof(tTextureReference, mDynamic) == 4 && offsetof(tTextureReference, mRaw) == 8 &&
              offsetof(tTextureReference, mTexture) == 12 && offsetof(tTextureReference, mFilterMode) == 16 &&
              offsetof(tTextureReference, mAddressModeU) == 17 &&
              offsetof(tTextureReference, mAddressModeV) == 18 &&
              offsetof(tTextureReference, mAddressModeW) == 19);
// The kinds build on this size: if the head grew by 4 bytes, the offset checks of the kinds with
// fields of their own would fail too.
static_assert(sizeof(tMaterial) == Rtti::FixedSize::tMaterial && alignof(tMaterial) == 4);
static_assert(offsetof(tMaterial, mRefCounter) == 4 && offsetof(tMaterial, mMaterialFlags) == 12 &&
              offsetof(tMaterial, _pad0) == 16 && offsetof(tMaterial, mMaterialFile) == 20 &&
              offsetof(tMaterial, mRenderState) == 24);
static_assert(sizeof(tDefaultMaterial) == Rtti::FixedSize::tDefaultMaterial &&
              alignof(tDefaultMaterial) == 4);
static_assert(sizeof(tSolidColorMaterial) == Rtti::FixedSize::tSolidColorMaterial &&
              alignof(tSolidColorMaterial) == 4);
static_assert(sizeof(tDecalMaterial) == Rtti::FixedSize::tDecalMaterial && alignof(tDecalMaterial) == 4);
static_assert(offsetof(tDecalMaterial, mDiffuseMap) == 32 && offsetof(tDecalMaterial, mNormalMap) == 52 &&
              offsetof(tDecalMaterial, mBumpDepth_SpecSize_Opacity_BackFaceFlip) == 72);
static_assert(sizeof(tDeferredShadingMaterial) == Rtti::FixedSize::tDeferredShadingMaterial &&
              alignof(tDeferredShadingMaterial) == 4 && offsetof(tDeferredShadingMaterial, mContext) == 32);
static_assert(sizeof(tFontMaterial) == Rtti::FixedSize::tFontMaterial && alignof(tFontMaterial) == 4);
static_assert(offsetof(tFontMaterial, mFontMap) == 32 && offsetof(tFontMaterial, mVsSlot) == 36 &&
              offsetof(tFontMaterial, mPsSlot) == 38 && offsetof(tFontMaterial, _pad0) == 40);
static_assert(sizeof(tFullBrightMaterial) == Rtti::FixedSize::tFullBrightMaterial &&
              alignof(tFullBrightMaterial) == 4);
static_assert(offsetof(tFullBrightMaterial, mColorMap) == 32 &&
              offsetof(tFullBrightMaterial, mShaderSlotVS) == 52 &&
              offsetof(tFullBrightMaterial, mShaderSlotPS) == 54 &&
              offsetof(tFullBrightMaterial, _pad0) == 56);
static_assert(sizeof(tGroundCoverMaterial) == Rtti::FixedSize::tGroundCoverMaterial &&
              alignof(tGroundCoverMaterial) == 4);
static_assert(offsetof(tGroundCoverMaterial, mMtlColorMap) == 32 &&
              offsetof(tGroundCoverMaterial, mColorMapWorldPos) == 52 &&
              offsetof(tGroundCoverMaterial, mColorMapWorldSize) == 60 &&
              offsetof(tGroundCoverMaterial, mColorFactor) == 68 &&
              offsetof(tGroundCoverMaterial, mBendFactor) == 72 &&
              offsetof(tGroundCoverMaterial, mBaseMaterial) == 76);
static_assert(sizeof(tParticleMaterial) == Rtti::FixedSize::tParticleMaterial &&
              alignof(tParticleMaterial) == 4 && offsetof(tParticleMaterial, mEmissiveMap) == 32);
static_assert(sizeof(tMaterialPassShaders) == 4 && offsetof(tMaterialPassShaders, mPS) == 2);
static_assert(sizeof(tPhongMaterial) == Rtti::FixedSize::tPhongMaterial && alignof(tPhongMaterial) == 4);
static_assert(offsetof(tPhongMaterial, mVertexFormatSlot) == 32 &&
              offsetof(tPhongMaterial, mLightingPass) == 36 &&
              offsetof(tPhongMaterial, mShadowMapPass) == 40 && offsetof(tPhongMaterial, _pad0) == 44 &&
              offsetof(tPhongMaterial, mDiffuseMap) == 48 && offsetof(tPhongMaterial, mSpecColorMap) == 52 &&
              offsetof(tPhongMaterial, mEmissiveMap) == 56 && offsetof(tPhongMaterial, mNormalMap) == 60 &&
              offsetof(tPhongMaterial, mDiffuseUvXform) == 64 &&
              offsetof(tPhongMaterial, mSpecColorUvXform) == 80 &&
              offsetof(tPhongMaterial, mEmissiveUvXform) == 96 &&
              offsetof(tPhongMaterial, mNormalUvXform) == 112 &&
              offsetof(tPhongMaterial, mDiffuseColor) == 128 && offsetof(tPhongMaterial, mSpecColor) == 144 &&
              offsetof(tPhongMaterial, mEmissiveColor) == 160 &&
              offsetof(tPhongMaterial, mBumpDepth_SpecSize_Opacity_BackFaceFlip) == 176);
static_assert(sizeof(tProjCursorMaterial) == Rtti::FixedSize::tProjCursorMaterial &&
              alignof(tProjCursorMaterial) == 4);
static_assert(offsetof(tProjCursorMaterial, mColorMap) == 32 &&
              offsetof(tProjCursorMaterial, mDepthMap) == 52 && offsetof(tProjCursorMaterial, mRange) == 72 &&
              offsetof(tProjCursorMaterial, mLimitAxis) == 88);
static_assert(sizeof(tShadeTextureGlue) == 40 && alignof(tShadeTextureGlue) == 4 &&
              offsetof(tShadeTextureGlue, mTexRef) == 4 && offsetof(tShadeTextureGlue, mInfo) == 24);
static_assert(sizeof(tShadeMaterialGlueValues) == 32 && alignof(tShadeMaterialGlueValues) == 4);
static_assert(offsetof(tShadeMaterialGlueValues, mVectors) == 8 &&
              offsetof(tShadeMaterialGlueValues, mStrings) == 16 &&
              offsetof(tShadeMaterialGlueValues, mBackFaceFlip) == 24 &&
              offsetof(tShadeMaterialGlueValues, mUseDynamicConstants) == 28);
static_assert(sizeof(tShadeMaterial) == Rtti::FixedSize::tShadeMaterial && alignof(tShadeMaterial) == 4);
static_assert(offsetof(tShadeMaterial, mVertexFormat) == 32 &&
              offsetof(tShadeMaterial, mBaseFeatureValues) == 40 &&
              offsetof(tShadeMaterial, mGlueValues) == 48);
static_assert(sizeof(tTerrainMaterialProperties) == 32 && alignof(tTerrainMaterialProperties) == 4);
static_assert(offsetof(tTerrainMaterialProperties, mAngleBottom) == 4 &&
              offsetof(tTerrainMaterialProperties, mTileFactor) == 8 &&
              offsetof(tTerrainMaterialProperties, mIndirection) == 12 &&
              offsetof(tTerrainMaterialProperties, mBlendSlope) == 16 &&
              offsetof(tTerrainMaterialProperties, mPullFactor) == 20 &&
              offsetof(tTerrainMaterialProperties, mPullResponse) == 24 &&
              offsetof(tTerrainMaterialProperties, mOrder) == 28);
static_assert(sizeof(tHeightFieldMaterialBase) == Rtti::FixedSize::tHeightFieldMaterialBase &&
              alignof(tHeightFieldMaterialBase) == 4);
static_assert(offsetof(tHeightFieldMaterialBase, mMaskMap) == 32 &&
              offsetof(tHeightFieldMaterialBase, mMtlIdsMap) == 52 &&
              offsetof(tHeightFieldMaterialBase, mMtlUVMap) == 72 &&
              offsetof(tHeightFieldMaterialBase, mMtlColorMap) == 92 &&
              offsetof(tHeightFieldMaterialBase, mDiffuseMap) == 112 &&
              offsetof(tHeightFieldMaterialBase, mNormalMap) == 132 &&
              offsetof(tHeightFieldMaterialBase, mBlendMap) == 152 &&
              offsetof(tHeightFieldMaterialBase, mDamageTexture) == 172 &&
              offsetof(tHeightFieldMaterialBase, mUseCompressedVerts) == 176 &&
              offsetof(tHeightFieldMaterialBase, mDamageLayerIndex) == 180 &&
              offsetof(tHeightFieldMaterialBase, mWorldSpaceDims) == 184 &&
              offsetof(tHeightFieldMaterialBase, mIDsRectDims) == 192 &&
              offsetof(tHeightFieldMaterialBase, mSubDiffuseRectDims) == 200 &&
              offsetof(tHeightFieldMaterialBase, mSubNormalRectDims) == 208 &&
              offsetof(tHeightFieldMaterialBase, mSubBlendRectDims) == 216 &&
              offsetof(tHeightFieldMaterialBase, mAtlasCount) == 224 &&
              offsetof(tHeightFieldMaterialBase, mMaterialProps) == 232);
static_assert(sizeof(tHeightFieldMaterial) == Rtti::FixedSize::tHeightFieldMaterial &&
              alignof(tHeightFieldMaterial) == 4);
static_assert(offsetof(tHeightFieldMaterial, mLightingPass) == 240 &&
              offsetof(tHeightFieldMaterial, mShadowMapPass) == 241 &&
              offsetof(tHeightFieldMaterial, _pad0) == 242);
static_assert(sizeof(tHeightFieldTransitionMaterial) == Rtti::FixedSize::tHeightFieldTransitionMaterial &&
              alignof(tHeightFieldTransitionMaterial) == 4);
static_assert(offsetof(tHeightFieldTransitionMaterial, mLightingPassVariation) == 240 &&
              offsetof(tHeightFieldTransitionMaterial, mShadowMapPass) == 244);
} // namespace Ekr::lip

namespace Ekr::Gfx
{
// Registers the stored material kinds with the class table (once), so that loaders accept
// them; the native builder calls it.
void fRegisterMaterialRecordClasses() noexcept;
} // namespace Ekr::Gfx

// Stands outside the namespaces and uses full names. Nested records such as tTextureReference are
// listed as well as the material kinds, so a new struct above needs a line here too.
EKR_RTTI_DECLARE(Ekr::lip::tRenderState)
EKR_RTTI_DECLARE(Ekr::lip::tTextureReference)
EKR_RTTI_DECLARE(Ekr::lip::tMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tDefaultMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tSolidColorMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tDecalMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tDeferredShadingMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tFontMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tFullBrightMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tGroundCoverMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tParticleMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tMaterialPassShaders)
EKR_RTTI_DECLARE(Ekr::lip::tPhongMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tProjCursorMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tShadeTextureGlue)
EKR_RTTI_DECLARE(Ekr::lip::tShadeMaterialGlueValues)
EKR_RTTI_DECLARE(Ekr::lip::tShadeMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tTerrainMaterialProperties)
EKR_RTTI_DECLARE(Ekr::lip::tHeightFieldMaterialBase)
EKR_RTTI_DECLARE(Ekr::lip::tHeightFieldMaterial)
EKR_RTTI_DECLARE(Ekr::lip::tHeightFieldTransitionMaterial)
