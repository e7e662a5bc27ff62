/*
 * Builds the run-time type descriptions of the records that make up a compiled material file, from
 * a single shader constant up to the file itself. For each record a specialisation of fDescriptor
 * lists its bases and members in constant tables and hands them to fBuildClassDescriptor with a
 * name and an id source. Records refer to one another by type name as text, so the file's
 * description leads to passes, shaders and glue through those strings. The glue types and the file
 * have fixed ids, while the plain records nested in them get theirs at run time.
 */
#include "engine/gfx/materials/MaterialFileRecords.hpp"

namespace Ekr::Rtti
{
using namespace lip;

// A full specialisation of a member function is an ordinary function and not a template, so it may
// be defined just once in the program and belongs in a source file. It also has to be declared
// before any code that would otherwise instantiate the general version.
template <>
const tClassDescriptor& tDescribe<lip::tShaderConstant>::fDescriptor()
{
    using T = lip::tShaderConstant;
    // A record without bases still needs one empty entry, since C++ has no zero-length arrays. The
    // same empty entry closes the longer tables, and a new base or member goes in before it.
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The tables are static, so they outlive the call and a descriptor can safely refer to them
    // afterwards. The category is a signed byte, unlike the type beside it, so it can hold
    // negative values.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mName, "tStringPtr"),
                                                     EKR_RTTI_MEMBER(T, mLocalId, "u32"),
                                                     EKR_RTTI_MEMBER(T, mType, "u8"),
                                                     EKR_RTTI_MEMBER(T, mCategory, "s8"),
                                                     {}};
    // Records with a run-time id pass 0 after the id source, and those with a fixed id pass 1. A
    // new record should follow the same pairing.
    return fBuildClassDescriptor<T>("tShaderConstant", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

// The described name is the nested form tShaderConstantRequirements::tEntry, although the C++ type
// is a flat one. The text is what the descriptor carries, so renaming the C++ type does not change
// it.
template <>
const tClassDescriptor& tDescribe<lip::tShaderConstantRequirementsEntry>::fDescriptor()
{
    using T = lip::tShaderConstantRequirementsEntry;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The requirements are a set of 8 flag bits kept beside a full copy of the constant record,
    // not a reference to one.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mConstant, "tShaderConstant"), EKR_RTTI_MEMBER(T, mReqs, "tFlags8"), {}};
    return fBuildClassDescriptor<T>("tShaderConstantRequirements::tEntry", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

// Holds the entries in an array, with a hash table from u32 to u32 beside it. The table's values
// are plain numbers, so the constants themselves are found in the array.
template <>
const tClassDescriptor& tDescribe<lip::tShaderConstantRequirements>::fDescriptor()
{
    using T = lip::tShaderConstantRequirements;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mConstantMap, "tLoadInPlaceRuntimeObject<tHashTable<u32,u32> >"),
        EKR_RTTI_MEMBER(T, mConstantEntries, "tDynamicArray<tEntry>"),
        {}};
    return fBuildClassDescriptor<T>("tShaderConstantRequirements", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

// Root of the glue records: the glue types described below name it as their base, so its two
// members belong to them as well and are not listed again.
template <>
const tClassDescriptor& tDescribe<lip::tMaterialGlue>::fDescriptor()
{
    using T = lip::tMaterialGlue;
    // This base goes through fUndescribedBase, which takes the C++ type and its name directly,
    // because the base has no description of its own to refer to.
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"), {}};
    // The reference counter's table word holds the native peer; its count is the loader's.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mNativePeer, "tLoadInPlaceRuntimePtr<tMaterialGlue>"),
        EKR_RTTI_MEMBER_AS(T, mRefCount, "s32", tMemberKind::cRuntime),
        {}};
    return fBuildClassDescriptor<T>("tMaterialGlue", tClassIdSource::fFixed(FixedId::tMaterialGlue), 1,
                                    cBases, cMembers);
}

// First of the glue records, which share one pattern: tMaterialGlue as the base, the shader
// constants to be written as members, and a fixed id bearing the type's own name. Name, type and
// id have to be changed together when a record is copied to make a new one.
template <>
const tClassDescriptor& tDescribe<tVsGlueModelPosToWorld>::fDescriptor()
{
    using T = tVsGlueModelPosToWorld;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mPRegister, "tShaderConstant4x3"),
                                                     {}};
    return fBuildClassDescriptor<T>("tVsGlueModelPosToWorld",
                                    tClassIdSource::fFixed(FixedId::tVsGlueModelPosToWorld), 1, cBases,
                                    cMembers);
}

// Carries two constants: a 4x3 one for positions, which has room for a translation, and a 3x3 one
// for normals, which must not be translated.
template <>
const tClassDescriptor& tDescribe<tVsGlueModelNormalToWorld>::fDescriptor()
{
    using T = tVsGlueModelNormalToWorld;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mPRegister, "tShaderConstant4x3"),
                                                     EKR_RTTI_MEMBER(T, mNRegister, "tShaderConstant3x3"),
                                                     {}};
    return fBuildClassDescriptor<T>("tVsGlueModelNormalToWorld",
                                    tClassIdSource::fFixed(FixedId::tVsGlueModelNormalToWorld), 1, cBases,
                                    cMembers);
}

// One constant stands for the whole palette; the record itself holds no bone count.
template <>
const tClassDescriptor& tDescribe<tVsGlueSkinningPalette>::fDescriptor()
{
    using T = tVsGlueSkinningPalette;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mRegister, "tShaderConstant"), {}};
    return fBuildClassDescriptor<T>("tVsGlueSkinningPalette",
                                    tClassIdSource::fFixed(FixedId::tVsGlueSkinningPalette), 1, cBases,
                                    cMembers);
}

// The light data goes to six separate constants, one for each property, instead of a single block.
// One count is stored beside them and serves all six.
template <>
const tClassDescriptor& tDescribe<tVsGlueLightParamsSeperated>::fDescriptor()
{
    using T = tVsGlueLightParamsSeperated;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mNumLights, "u32"),
                                                     EKR_RTTI_MEMBER(T, mRegDirection, "tShaderConstant"),
                                                     EKR_RTTI_MEMBER(T, mRegPosition, "tShaderConstant"),
                                                     EKR_RTTI_MEMBER(T, mRegAttenuation, "tShaderConstant"),
                                                     EKR_RTTI_MEMBER(T, mRegAngles, "tShaderConstant"),
                                                     EKR_RTTI_MEMBER(T, mRegColorAmbient, "tShaderConstant"),
                                                     EKR_RTTI_MEMBER(T, mRegColorFront, "tShaderConstant"),
                                                     {}};
    return fBuildClassDescriptor<T>("tVsGlueLightParamsSeperated",
                                    tClassIdSource::fFixed(FixedId::tVsGlueLightParamsSeperated), 1, cBases,
                                    cMembers);
}

// Two constants are described apart, so the parameters and the epsilon can be placed in different
// registers.
template <>
const tClassDescriptor& tDescribe<tPsGlueBackFacePlusShadowMapParams>::fDescriptor()
{
    using T = tPsGlueBackFacePlusShadowMapParams;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mRegister, "tShaderConstant"),
                                                     EKR_RTTI_MEMBER(T, mEpsRegister, "tShaderConstant"),
                                                     {}};
    return fBuildClassDescriptor<T>("tPsGlueBackFacePlusShadowMapParams",
                                    tClassIdSource::fFixed(FixedId::tPsGlueBackFacePlusShadowMapParams), 1,
                                    cBases, cMembers);
}

// The array is described by a single constant, and no element count is stored in this record.
template <>
const tClassDescriptor& tDescribe<tPsGlueWorldToLightSpaceArray>::fDescriptor()
{
    using T = tPsGlueWorldToLightSpaceArray;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mRegister, "tShaderConstant"), {}};
    return fBuildClassDescriptor<T>("tPsGlueWorldToLightSpaceArray",
                                    tClassIdSource::fFixed(FixedId::tPsGlueWorldToLightSpaceArray), 1, cBases,
                                    cMembers);
}

// Pairs a target constant with an index, so the value is looked up when the glue is applied and is
// not stored here.
template <>
const tClassDescriptor& tDescribe<tPsGlueDynamicVec4>::fDescriptor()
{
    using T = tPsGlueDynamicVec4;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mRegister, "tShaderConstant"), EKR_RTTI_MEMBER(T, mNameIndex, "u32"), {}};
    return fBuildClassDescriptor<T>("tPsGlueDynamicVec4", tClassIdSource::fFixed(FixedId::tPsGlueDynamicVec4),
                                    1, cBases, cMembers);
}

// Its one member is named mTarget, where several neighbours use mRegister. The member name is part
// of the macro's argument, so it has to match the C++ field.
template <>
const tClassDescriptor& tDescribe<tPsGlueShadowMap>::fDescriptor()
{
    using T = tPsGlueShadowMap;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mTarget, "tShaderConstant"), {}};
    return fBuildClassDescriptor<T>("tPsGlueShadowMap", tClassIdSource::fFixed(FixedId::tPsGlueShadowMap), 1,
                                    cBases, cMembers);
}

// The same shape as the dynamic vector above, but the index is into the material's vectors. Two
// passes of one material can therefore show different colours by differing in this number alone.
template <>
const tClassDescriptor& tDescribe<tPsGlueMaterialVector>::fDescriptor()
{
    using T = tPsGlueMaterialVector;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mRegister, "tShaderConstant"), EKR_RTTI_MEMBER(T, mVectorIndex, "u32"), {}};
    return fBuildClassDescriptor<T>(
        "tPsGlueMaterialVector", tClassIdSource::fFixed(FixedId::tPsGlueMaterialVector), 1, cBases, cMembers);
}

// Here the target of a sampler is described as a plain tShaderConstant, while the atlas version
// below uses tShaderSampler for its own.
template <>
const tClassDescriptor& tDescribe<tPsGlueMaterialSampler>::fDescriptor()
{
    using T = tPsGlueMaterialSampler;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTarget, "tShaderConstant"), EKR_RTTI_MEMBER(T, mGlueIndex, "u32"), {}};
    return fBuildClassDescriptor<T>("tPsGlueMaterialSampler",
                                    tClassIdSource::fFixed(FixedId::tPsGlueMaterialSampler), 1, cBases,
                                    cMembers);
}

// Fills two places, a sampler and a vector constant, yet has a single index. Code that changes the
// index therefore has to keep the texture and its vector in step.
template <>
const tClassDescriptor& tDescribe<tPsGlueMaterialAtlasSampler>::fDescriptor()
{
    using T = tPsGlueMaterialAtlasSampler;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mSamplerRegister, "tShaderSampler"),
                                                     EKR_RTTI_MEMBER(T, mVectorRegister, "tShaderConstant"),
                                                     EKR_RTTI_MEMBER(T, mSamplerIndex, "u32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tPsGlueMaterialAtlasSampler",
                                    tClassIdSource::fFixed(FixedId::tPsGlueMaterialAtlasSampler), 1, cBases,
                                    cMembers);
}

// Despite its name, mRegisterIndex is a constant record of type tShaderConstant4 and not a bare
// number. The same holds for the two transition records that follow, each with a type of its own.
template <>
const tClassDescriptor& tDescribe<tPsGlueTransitionDefaultId>::fDescriptor()
{
    using T = tPsGlueTransitionDefaultId;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mRegisterIndex, "tShaderConstant4"),
                                                     {}};
    return fBuildClassDescriptor<T>("tPsGlueTransitionDefaultId",
                                    tClassIdSource::fFixed(FixedId::tPsGlueTransitionDefaultId), 1, cBases,
                                    cMembers);
}

// The member's type is a named array of edge colours, so its size is fixed by that type and does
// not appear here.
template <>
const tClassDescriptor& tDescribe<tPsGlueTransitionEdgeColors>::fDescriptor()
{
    using T = tPsGlueTransitionEdgeColors;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mRegisterIndex, "tShaderConstantEdgeColorsArray"), {}};
    return fBuildClassDescriptor<T>("tPsGlueTransitionEdgeColors",
                                    tClassIdSource::fFixed(FixedId::tPsGlueTransitionEdgeColors), 1, cBases,
                                    cMembers);
}

// Differs from the edge colour record in the array type alone; mixing up the two strings would
// still compile, as both are just text.
template <>
const tClassDescriptor& tDescribe<tPsGlueTransitionObjects>::fDescriptor()
{
    using T = tPsGlueTransitionObjects;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterialGlue"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mRegisterIndex, "tShaderConstantTransitionObjectsArray"), {}};
    return fBuildClassDescriptor<T>("tPsGlueTransitionObjects",
                                    tClassIdSource::fFixed(FixedId::tPsGlueTransitionObjects), 1, cBases,
                                    cMembers);
}

// Keeps glue in two lists of the same type, one shared and one per instance. They are applied by
// separate calls, so moving glue from one list to the other changes when its constants are
// written.
template <>
const tClassDescriptor& tDescribe<tMaterialFileShader>::fDescriptor()
{
    using T = tMaterialFileShader;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mGlueShared, "tShadeMaterialGlueArray"),
        EKR_RTTI_MEMBER(T, mGlueInstance, "tShadeMaterialGlueArray"),
        EKR_RTTI_MEMBER(T, mType, "tEnum<tShaderType,u32>"),
        EKR_RTTI_MEMBER(T, mBufferOffset, "u32"),
        EKR_RTTI_MEMBER(T, mBufferSize, "u32"),
        EKR_RTTI_MEMBER(T, mPlatformHandle, "tShaderPlatformHandle"),
        EKR_RTTI_MEMBER(T, mFormatMapping, "tLoadInPlaceRuntimePtr<tVertexFormatShaderMapping>"),
        {}};
    return fBuildClassDescriptor<T>("tMaterialFileShader", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

// Names a shader by two steps, first the list and then the place within it. A shader choice in the
// runtime is made of the same two parts.
template <>
const tClassDescriptor& tDescribe<tMaterialFileShaderOffset>::fDescriptor()
{
    using T = tMaterialFileShaderOffset;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mList, "tMaterialFilePassFeatureOffset"),
        EKR_RTTI_MEMBER(T, mShader, "tMaterialFilePassFeatureOffset"),
        {}};
    return fBuildClassDescriptor<T>("tMaterialFileShaderOffset", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

// Ties one feature to a vertex and a pixel offset, with a minimum and a maximum for its value.
// Selecting shaders takes one value per feature: a pass with two features is given two values,
// such as 0 and 1.
template <>
const tClassDescriptor& tDescribe<tMaterialFilePassFeature>::fDescriptor()
{
    using T = tMaterialFilePassFeature;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mVsOffset, "tMaterialFileShaderOffset"),
        EKR_RTTI_MEMBER(T, mPsOffset, "tMaterialFileShaderOffset"),
        EKR_RTTI_MEMBER(T, mMinValue, "tMaterialFilePassFeatureValue"),
        EKR_RTTI_MEMBER(T, mMaxValue, "tMaterialFilePassFeatureValue"),
        {}};
    return fBuildClassDescriptor<T>("tMaterialFilePassFeature", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

// A pass is nothing but its list of features; the shaders themselves are kept in the file's shader
// lists and reached through the offsets.
template <>
const tClassDescriptor& tDescribe<tMaterialFilePass>::fDescriptor()
{
    using T = tMaterialFilePass;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mFeatures, "tDynamicArray<tMaterialFilePassFeature>"), {}};
    return fBuildClassDescriptor<T>("tMaterialFilePass", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

// Both halves of a macro are strings, so a numeric value is held as text too.
template <>
const tClassDescriptor& tDescribe<tShaderMacroDef>::fDescriptor()
{
    using T = tShaderMacroDef;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMacro, "tStringPtr"), EKR_RTTI_MEMBER(T, mValue, "tStringPtr"), {}};
    return fBuildClassDescriptor<T>("tShaderMacroDef", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

// Describes one shader to be generated: its kind, its entry point and its macros. The name
// includes the Gfx prefix, which the file's record repeats in the element type of mCombinations,
// so the two strings have to stay equal.
template <>
const tClassDescriptor& tDescribe<tMaterialGenCombination>::fDescriptor()
{
    using T = tMaterialGenCombination;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mShaderType, "tEnum<Gfx::tShaderType,u32>"),
        EKR_RTTI_MEMBER(T, mEntryPoint, "tStringPtr"),
        EKR_RTTI_MEMBER(T, mMacroDefs, "tShaderMacroDef"),
        {}};
    return fBuildClassDescriptor<T>("Gfx::tMaterialGenCombination", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

// Top of the tree and the one record here based on tLoadInPlaceFileBase. It brings together the
// shader lists, the passes that choose from them and the data needed to generate the shaders
// again.
template <>
const tClassDescriptor& tDescribe<tMaterialFile>::fDescriptor()
{
    using T = tMaterialFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMaterialCid, "Rtti::tClassId"),
        EKR_RTTI_MEMBER(T, mHeaderSize, "u32"),
        EKR_RTTI_MEMBER(T, mDiscardShaderBuffers, "b32"),
        EKR_RTTI_MEMBER(T, mShaderLists, "tDynamicArray<tShaderList>"),
        EKR_RTTI_MEMBER(T, mPasses, "tDynamicArray<tMaterialFilePass>"),
        EKR_RTTI_MEMBER(T, mShaderConstantRequirements, "tShaderConstantRequirements"),
        EKR_RTTI_MEMBER(T, mRuntime, "tLoadInPlaceRuntimePtr<tMaterialFileRuntime>"),
        EKR_RTTI_MEMBER(T, mEmissive, "b32"),
        EKR_RTTI_MEMBER(T, mRecompileShaders, "b32"),
        EKR_RTTI_MEMBER(T, mSourcePath, "tFilePathPtr"),
        EKR_RTTI_MEMBER(T, mCombinations, "tDynamicArray<Gfx::tMaterialGenCombination>"),
        EKR_RTTI_MEMBER(T, mCombinationsOuterDim, "u32"),
        EKR_RTTI_MEMBER(T, mCombinationsInnerDim, "u32"),
        EKR_RTTI_MEMBER(T, mShaderBuffers, "tShaderBufferSet"),
        EKR_RTTI_MEMBER(T, mCommonGlue, "tLoadInPlaceRuntimePtr<tMaterialGlueData>"),
        {}};
    return fBuildClassDescriptor<T>("tMaterialFile", tClassIdSource::fFixed(FixedId::tMaterialFile), 1,
                                    cBases, cMembers);
}
} // namespace Ekr::Rtti
