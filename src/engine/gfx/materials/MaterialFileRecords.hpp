/*
 * Fixes the byte layout of a material file's data as plain structs, then pins that layout with
 * compile-time checks. The root record leads to lists of shaders and to passes; a shader leads to
 * two arrays of glue records, and a pass to its features. Run-time state gets 4-byte slots among
 * the stored fields, so the sizes don't depend on the width of a native pointer. Changing a
 * member's type or order changes how stored bytes are read, so the assertions have to be worked
 * out again with it.
 */
#pragma once

// The stored records of a material file (".mtlb"): the shader lists, the passes with their
// feature ranges, the glue records each shader carries, the generation recipes and the file's
// root. Laid out as the 32-bit original laid them out; the native classes that run them
// (tMaterialGlue, tMaterialFileRuntime, tShaderPass) are built from them at load.
//
// A glue record is polymorphic: its first word holds its class id (one of the fourteen named
// kinds, or the id of a shader global for the automatic glue of that global). The word the
// original used for the reference counter's table is the slot of the record's native peer.

#include "engine/gfx/constants/ShaderConstantRecords.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/rtti/FixedClassIds.hpp"

namespace Ekr::Gfx
{
// Names alone are enough here: the records mention these classes only as the argument of a Slot,
// so this header doesn't pull in their definitions.
class tMaterialGlue;
class tMaterialFileRuntime;
} // namespace Ekr::Gfx

namespace Ekr::lip
{
// Shader types of a shader record.
inline constexpr u32 cShaderTypeVertex = 0;
inline constexpr u32 cShaderTypePixel = 1;
inline constexpr u32 cShaderTypeCompute = 2;

// The 12-byte head of each glue record. The kinds below hold it as a first member called base
// instead of inheriting it. That keeps them standard layout, so offsetof is well defined and the
// address of a record is also the address of its head.
struct tMaterialGlue
{
    // Read this before casting to a larger record: the glue arrays of a shader point at heads
    // only, and the id is what tells which record the head belongs to.
    Rtti::tClassId mClassId;
    // Four bytes wide, since mRefCount follows at offset 8, so a 64-bit pointer would not fit
    // here.
    Slot<Gfx::tMaterialGlue> mNativePeer;
    s32 mRefCount;
};

// The automatic glue of one shader global: the record's class id is the global's id.
struct tAutoGlue
{
    tMaterialGlue base;
    // A constant takes 12 bytes, so the record ends at 24. Several named kinds have the very same
    // shape, which means the size can't tell them apart from an automatic glue; the class id has
    // to.
    tShaderConstant mConstant;
};

// The kinds with one constant and nothing else.
struct tVsGlueModelPosToWorld
{
    tMaterialGlue base;
    tShaderConstant mPRegister;
};

struct tVsGlueModelNormalToWorld
{
    tMaterialGlue base;
    tShaderConstant mPRegister;
    // Starts at 24: 12 bytes of head plus the 12 bytes of mPRegister.
    tShaderConstant mNRegister;
};

struct tVsGlueSkinningPalette
{
    tMaterialGlue base;
    tShaderConstant mRegister;
};

struct tVsGlueLightParamsSeperated
{
    tMaterialGlue base;
    // The count sits in front of the constants, so the first of them starts at 16 and not at 12 as
    // in the other kinds. Six constants of 12 bytes then end the record at 16 + 72 = 88.
    u32 mNumLights;
    tShaderConstant mRegDirection;
    tShaderConstant mRegPosition;
    tShaderConstant mRegAttenuation;
    tShaderConstant mRegAngles;
    tShaderConstant mRegColorAmbient;
    tShaderConstant mRegColorFront;
};

struct tPsGlueBackFacePlusShadowMapParams
{
    tMaterialGlue base;
    tShaderConstant mRegister;
    tShaderConstant mEpsRegister;
};

struct tPsGlueWorldToLightSpaceArray
{
    tMaterialGlue base;
    tShaderConstant mRegister;
};

struct tPsGlueDynamicVec4
{
    tMaterialGlue base;
    tShaderConstant mRegister;
    // A plain number and not a Ptr, so the record itself holds no bound for it.
    u32 mNameIndex;
};

struct tPsGlueShadowMap
{
    tMaterialGlue base;
    tShaderConstant mTarget;
};

struct tPsGlueMaterialVector
{
    tMaterialGlue base;
    tShaderConstant mRegister;
    u32 mVectorIndex;
};

struct tPsGlueMaterialSampler
{
    tMaterialGlue base;
    tShaderConstant mTarget;
    u32 mGlueIndex;
};

struct tPsGlueMaterialAtlasSampler
{
    tMaterialGlue base;
    tShaderConstant mSamplerRegister;
    tShaderConstant mVectorRegister;
    // Two constants come first, which puts this index at 12 + 12 + 12 = 36. In
    // tPsGlueMaterialSampler the index is at 24, so reading one kind as the other would take part
    // of a constant for the index.
    u32 mSamplerIndex;
};

struct tPsGlueTransitionDefaultId
{
    tMaterialGlue base;
    tShaderConstant mRegisterIndex;
};

struct tPsGlueTransitionEdgeColors
{
    tMaterialGlue base;
    tShaderConstant mRegisterIndex;
};

struct tPsGlueTransitionObjects
{
    tMaterialGlue base;
    tShaderConstant mRegisterIndex;
};

// One compiled shader: its glue, its type and where its byte code lies in the image.
struct tMaterialFileShader
{
    // Both arrays hold pointers and not the records themselves, because the kinds differ in size
    // and could not lie in one array with a fixed stride.
    Array<Ptr<tMaterialGlue>> mGlueShared;
    Array<Ptr<tMaterialGlue>> mGlueInstance;
    u32 mType;
    // With mBufferSize this gives a half-open range: offset 1000 and size 200 cover bytes 1000 to
    // 1199. A bounds check should avoid adding the two as u32, where a large pair wraps round to a
    // small sum.
    u32 mBufferOffset;
    u32 mBufferSize;
    Slot<void> mPlatformHandle;
    Slot<void> mFormatMapping;
};

using tShaderList = Array<tMaterialFileShader>;

// List step and shader step, each 8 bits.
struct tMaterialFileShaderOffset
{
    u8 mList;
    u8 mShader;
};

// Vertex and pixel shader have separate steps, so one feature can move the two choices by
// different amounts. All members are bytes, so features pack without padding: the third one in an
// array starts at byte 12.
struct tMaterialFilePassFeature
{
    tMaterialFileShaderOffset mVsOffset;
    tMaterialFileShaderOffset mPsOffset;
    u8 mMinValue;
    u8 mMaxValue;
};

struct tMaterialFilePass
{
    // The pass is only this 8-byte array header; the features lie elsewhere in the image.
    Array<tMaterialFilePassFeature> mFeatures;
};

struct tShaderMacroDef
{
    Str mMacro;
    Str mValue;
};

struct tMaterialGenCombination
{
    u32 mShaderType;
    Str mEntryPoint;
    // Ten entries are stored inline whatever the number in use, and no count goes with them. They
    // make up 80 of the record's 88 bytes.
    tShaderMacroDef mMacroDefs[10];
};

struct tMaterialFile
{
    tLoadInPlaceFileBase base;
    Rtti::tClassId mMaterialCid;
    // Tied to the layout of the root: a file that states 64 here is refused at load.
    u32 mHeaderSize;
    u32 mDiscardShaderBuffers;
    Array<tShaderList> mShaderLists;
    Array<tMaterialFilePass> mPasses;
    tShaderConstantRequirements mShaderConstantRequirements;
    // Filled in for a loaded file and not meaningful as stored data; the run time reached through
    // it ends with the unload.
    Slot<Gfx::tMaterialFileRuntime> mRuntime;
    u32 mEmissive;
    u32 mRecompileShaders;
    Path mSourcePath;
    Array<tMaterialGenCombination> mCombinations;
    // mCombinations is one flat array with its own length, so these two dimensions are extra
    // information and have to be kept in step with it.
    u32 mCombinationsOuterDim;
    u32 mCombinationsInnerDim;
    // Three levels deep, with the raw bytes innermost. This is separate from the offset and size
    // that each tMaterialFileShader carries.
    Array<Array<Array<u8>>> mShaderBuffers;
    Slot<void> mCommonGlue;
};

// The kinds' sizes as the table of fixed ids lists them.
static_assert(sizeof(tMaterialGlue) == Rtti::FixedSize::tMaterialGlue && alignof(tMaterialGlue) == 4);
static_assert(offsetof(tMaterialGlue, mNativePeer) == 4 && offsetof(tMaterialGlue, mRefCount) == 8);
// Compared with a plain 24 and not with a FixedSize entry, because this struct serves many class
// ids and has none of its own.
static_assert(sizeof(tAutoGlue) == 24 && offsetof(tAutoGlue, mConstant) == 12);
static_assert(sizeof(tVsGlueModelPosToWorld) == Rtti::FixedSize::tVsGlueModelPosToWorld &&
              offsetof(tVsGlueModelPosToWorld, mPRegister) == 12);
static_assert(sizeof(tVsGlueModelNormalToWorld) == Rtti::FixedSize::tVsGlueModelNormalToWorld &&
              offsetof(tVsGlueModelNormalToWorld, mPRegister) == 12 &&
              offsetof(tVsGlueModelNormalToWorld, mNRegister) == 24);
static_assert(sizeof(tVsGlueSkinningPalette) == Rtti::FixedSize::tVsGlueSkinningPalette &&
              offsetof(tVsGlueSkinningPalette, mRegister) == 12);
static_assert(sizeof(tVsGlueLightParamsSeperated) == Rtti::FixedSize::tVsGlueLightParamsSeperated &&
              offsetof(tVsGlueLightParamsSeperated, mNumLights) == 12 &&
              offsetof(tVsGlueLightParamsSeperated, mRegDirection) == 16 &&
              offsetof(tVsGlueLightParamsSeperated, mRegPosition) == 28 &&
              offsetof(tVsGlueLightParamsSeperated, mRegAttenuation) == 40 &&
              offsetof(tVsGlueLightParamsSeperated, mRegAngles) == 52 &&
              offsetof(tVsGlueLightParamsSeperated, mRegColorAmbient) == 64 &&
              offsetof(tVsGlueLightParamsSeperated, mRegColorFront) == 76);
static_assert(sizeof(tPsGlueBackFacePlusShadowMapParams) ==
                  Rtti::FixedSize::tPsGlueBackFacePlusShadowMapParams &&
              offsetof(tPsGlueBackFacePlusShadowMapParams, mRegister) == 12 &&
              offsetof(tPsGlueBackFacePlusShadowMapParams, mEpsRegister) == 24);
static_assert(sizeof(tPsGlueWorldToLightSpaceArray) == Rtti::FixedSize::tPsGlueWorldToLightSpaceArray &&
              offsetof(tPsGlueWorldToLightSpaceArray, mRegister) == 12);
static_assert(sizeof(tPsGlueDynamicVec4) == Rtti::FixedSize::tPsGlueDynamicVec4 &&
              offsetof(tPsGlueDynamicVec4, mRegister) == 12 &&
              offsetof(tPsGlueDynamicVec4, mNameIndex) == 24);
static_assert(sizeof(tPsGlueShadowMap) == Rtti::FixedSize::tPsGlueShadowMap &&
              offsetof(tPsGlueShadowMap, mTarget) == 12);
static_assert(sizeof(tPsGlueMaterialVector) == Rtti::FixedSize::tPsGlueMaterialVector &&
              offsetof(tPsGlueMaterialVector, mRegister) == 12 &&
              offsetof(tPsGlueMaterialVector, mVectorIndex) == 24);
static_assert(sizeof(tPsGlueMaterialSampler) == Rtti::FixedSize::tPsGlueMaterialSampler &&
              offsetof(tPsGlueMaterialSampler, mTarget) == 12 &&
              offsetof(tPsGlueMaterialSampler, mGlueIndex) == 24);
static_assert(sizeof(tPsGlueMaterialAtlasSampler) == Rtti::FixedSize::tPsGlueMaterialAtlasSampler &&
              offsetof(tPsGlueMaterialAtlasSampler, mSamplerRegister) == 12 &&
              offsetof(tPsGlueMaterialAtlasSampler, mVectorRegister) == 24 &&
              offsetof(tPsGlueMaterialAtlasSampler, mSamplerIndex) == 36);
static_assert(sizeof(tPsGlueTransitionDefaultId) == Rtti::FixedSize::tPsGlueTransitionDefaultId &&
              offsetof(tPsGlueTransitionDefaultId, mRegisterIndex) == 12);
static_assert(sizeof(tPsGlueTransitionEdgeColors) == Rtti::FixedSize::tPsGlueTransitionEdgeColors &&
              offsetof(tPsGlueTransitionEdgeColors, mRegisterIndex) == 12);
static_assert(sizeof(tPsGlueTransitionObjects) == Rtti::FixedSize::tPsGlueTransitionObjects &&
              offsetof(tPsGlueTransitionObjects, mRegisterIndex) == 12);
// Two arrays of 8 bytes and five 4-byte members: 16 + 20 = 36. Shaders lie in their list at this
// stride, so one added member would shift every shader after the first.
static_assert(sizeof(tMaterialFileShader) == 36 && alignof(tMaterialFileShader) == 4);
static_assert(offsetof(tMaterialFileShader, mGlueInstance) == 8 &&
              offsetof(tMaterialFileShader, mType) == 16 &&
              offsetof(tMaterialFileShader, mBufferOffset) == 20 &&
              offsetof(tMaterialFileShader, mBufferSize) == 24 &&
              offsetof(tMaterialFileShader, mPlatformHandle) == 28 &&
              offsetof(tMaterialFileShader, mFormatMapping) == 32);
static_assert(sizeof(tShaderList) == 8);
static_assert(sizeof(tMaterialFileShaderOffset) == 2 && alignof(tMaterialFileShaderOffset) == 1 &&
              offsetof(tMaterialFileShaderOffset, mShader) == 1);
static_assert(sizeof(tMaterialFilePassFeature) == 6 && alignof(tMaterialFilePassFeature) == 1 &&
              offsetof(tMaterialFilePassFeature, mPsOffset) == 2 &&
              offsetof(tMaterialFilePassFeature, mMinValue) == 4 &&
              offsetof(tMaterialFilePassFeature, mMaxValue) == 5);
static_assert(sizeof(tMaterialFilePass) == 8 && alignof(tMaterialFilePass) == 4);
static_assert(sizeof(tShaderMacroDef) == 8 && offsetof(tShaderMacroDef, mValue) == 4);
static_assert(sizeof(tMaterialGenCombination) == 88 && offsetof(tMaterialGenCombination, mEntryPoint) == 4 &&
              offsetof(tMaterialGenCombination, mMacroDefs) == 8);
// The last member starts at 220 and is a 4-byte slot, so the root takes 224 bytes. The first
// member after the base is at 96, so growth of tLoadInPlaceFileBase also trips the checks below.
static_assert(sizeof(tMaterialFile) == Rtti::FixedSize::tMaterialFile && alignof(tMaterialFile) == 4);
static_assert(offsetof(tMaterialFile, mMaterialCid) == 96 && offsetof(tMaterialFile, mHeaderSize) == 100 &&
              offsetof(tMaterialFile, mDiscardShaderBuffers) == 104 &&
              offsetof(tMaterialFile, mShaderLists) == 108 && offsetof(tMaterialFile, mPasses) == 116 &&
              offsetof(tMaterialFile, mShaderConstantRequirements) == 124 &&
              offsetof(tMaterialFile, mRuntime) == 180 && offsetof(tMaterialFile, mEmissive) == 184 &&
              offsetof(tMaterialFile, mRecompileShaders) == 188 &&
              offsetof(tMaterialFile, mSourcePath) == 192 && offsetof(tMaterialFile, mCombinations) == 196 &&
              offsetof(tMaterialFile, mCombinationsOuterDim) == 204 &&
              offsetof(tMaterialFile, mCombinationsInnerDim) == 208 &&
              offsetof(tMaterialFile, mShaderBuffers) == 212 && offsetof(tMaterialFile, mCommonGlue) == 220);

// The version material files are written with.
inline constexpr u32 cMaterialFileVersion = 4;
} // namespace Ekr::lip

// Stands outside the namespaces, hence the full names. tAutoGlue is absent from the list, as its
// records go by the id of a shader global.
EKR_RTTI_DECLARE(Ekr::lip::tShaderConstant)
EKR_RTTI_DECLARE(Ekr::lip::tShaderConstantRequirementsEntry)
EKR_RTTI_DECLARE(Ekr::lip::tShaderConstantRequirements)
EKR_RTTI_DECLARE(Ekr::lip::tMaterialGlue)
EKR_RTTI_DECLARE(Ekr::lip::tVsGlueModelPosToWorld)
EKR_RTTI_DECLARE(Ekr::lip::tVsGlueModelNormalToWorld)
EKR_RTTI_DECLARE(Ekr::lip::tVsGlueSkinningPalette)
EKR_RTTI_DECLARE(Ekr::lip::tVsGlueLightParamsSeperated)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueBackFacePlusShadowMapParams)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueWorldToLightSpaceArray)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueDynamicVec4)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueShadowMap)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueMaterialVector)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueMaterialSampler)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueMaterialAtlasSampler)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueTransitionDefaultId)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueTransitionEdgeColors)
EKR_RTTI_DECLARE(Ekr::lip::tPsGlueTransitionObjects)
EKR_RTTI_DECLARE(Ekr::lip::tMaterialFileShader)
EKR_RTTI_DECLARE(Ekr::lip::tMaterialFileShaderOffset)
EKR_RTTI_DECLARE(Ekr::lip::tMaterialFilePassFeature)
EKR_RTTI_DECLARE(Ekr::lip::tMaterialFilePass)
EKR_RTTI_DECLARE(Ekr::lip::tShaderMacroDef)
EKR_RTTI_DECLARE(Ekr::lip::tMaterialGenCombination)
EKR_RTTI_DECLARE(Ekr::lip::tMaterialFile)
