/*
 * Describes the material records to the run-time type system and registers the material classes by
 * id. Each descriptor function pairs a table of bases with a table of members and hands both to
 * fBuildClassDescriptor, under the name the type system knows the record by. Classes with a fixed
 * id are the ones registered at the end; the helper structs they contain get run-time ids and are
 * described but not registered. A new material class therefore needs both a descriptor here and a
 * line in fRegisterAll. Registration has a single public entry, which may be called repeatedly and
 * from several threads.
 */
#include "engine/gfx/materials/MaterialRecords.hpp"

#include <mutex>

namespace Ekr::Rtti
{
// The pattern for the whole file: the alias T feeds the member macros, the tables are static so
// that a descriptor can go on pointing at them after the return, and the type of each member is
// given as text.
template <>
const tClassDescriptor& tDescribe<lip::tVertexElement>::fDescriptor()
{
    using T = lip::tVertexElement;
    // An empty entry ends each table. A table with only that entry means there are no bases, and
    // it also avoids an array of length zero, which C++ does not allow. Leaving the end entry out
    // would let a reader that walks to it run past the table.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mSemantic, "u8"),
                                                     EKR_RTTI_MEMBER(T, mFormat, "u8"),
                                                     EKR_RTTI_MEMBER(T, mSemanticIndex, "u8"),
                                                     EKR_RTTI_MEMBER(T, mStreamIndex, "u8"),
                                                     EKR_RTTI_MEMBER(T, mOffsetFromBase, "u16"),
                                                     EKR_RTTI_MEMBER(T, mSize, "u16"),
                                                     {}};
    // The registered name carries a namespace and differs from the C++ name of the record, so a
    // search by name has to use this text. Helper structs like this one take a run-time id and
    // pass 0 as the third argument; the materials take a fixed id and pass 1.
    return fBuildClassDescriptor<T>("Gfx::tVertexElement", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tVertexFormat>::fDescriptor()
{
    using T = lip::tVertexFormat;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The element type stands inside the text, so it must be changed by hand if the array's
    // element type ever changes; the compiler does not compare the two.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mVertexElements, "tDynamicArray<tVertexElement>"), {}};
    return fBuildClassDescriptor<T>("Gfx::tVertexFormat", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tRenderState>::fDescriptor()
{
    using T = lip::tRenderState;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // One 32-bit word and four single bytes, 8 bytes of data in all. The two bias members are
    // signed and reach from -128 to 127, while the threshold runs from 0 to 255; swapping s8 and
    // u8 in the text would turn a stored -1 into 255.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mFlags, "u32"),         EKR_RTTI_MEMBER(T, mCutOutThreshold, "u8"),
        EKR_RTTI_MEMBER(T, mSrcDstBlend, "u8"),    EKR_RTTI_MEMBER(T, mDepthBias, "s8"),
        EKR_RTTI_MEMBER(T, mSlopeScaleBias, "s8"), {}};
    return fBuildClassDescriptor<T>("tRenderState", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tTextureReference>::fDescriptor()
{
    using T = lip::tTextureReference;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Four pointer members of different kinds come first, then four members of one byte each. mRaw
    // and mTexture share the text of a byte pointer, so the type text alone can't tell them apart;
    // the member name has to.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mLip, "tLoadInPlaceResourcePtr*"),
                                                     EKR_RTTI_MEMBER(T, mDynamic, "tResource*"),
                                                     EKR_RTTI_MEMBER(T, mRaw, "Ekr::byte*"),
                                                     EKR_RTTI_MEMBER(T, mTexture, "Ekr::byte*"),
                                                     EKR_RTTI_MEMBER(T, mFilterMode, "tEnum<tFilterMode,u8>"),
                                                     EKR_RTTI_MEMBER(T, mAddressModeU, "u8"),
                                                     EKR_RTTI_MEMBER(T, mAddressModeV, "u8"),
                                                     EKR_RTTI_MEMBER(T, mAddressModeW, "u8"),
                                                     {}};
    return fBuildClassDescriptor<T>("tTextureReference", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tDefaultMaterial>::fDescriptor()
{
    using T = lip::tDefaultMaterial;
    // The base is named here once, and the members of tMaterial are not repeated in the table
    // below. Code that wants all fields of a material has to follow the bases as well.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // No members of its own: the class differs from tMaterial only by name and id, and an empty
    // member table is a valid description.
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<T>("tDefaultMaterial", tClassIdSource::fFixed(FixedId::tDefaultMaterial), 1,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tSolidColorMaterial>::fDescriptor()
{
    using T = lip::tSolidColorMaterial;
    // Same shape as tDefaultMaterial, so again only the class id separates the two kinds of
    // record.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    static constexpr tMemberDescriptor cMembers[] = {{}};
    return fBuildClassDescriptor<T>(
        "tSolidColorMaterial", tClassIdSource::fFixed(FixedId::tSolidColorMaterial), 1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tDecalMaterial>::fDescriptor()
{
    using T = lip::tDecalMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // The two maps are described as whole tTextureReference values and not as pointers, so their
    // fields lie inside this record. The long-named member is a single vector of four floats and
    // counts as one entry.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mDiffuseMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mNormalMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mBumpDepth_SpecSize_Opacity_BackFaceFlip, "Math::tVec4f"),
        {}};
    return fBuildClassDescriptor<T>("tDecalMaterial", tClassIdSource::fFixed(FixedId::tDecalMaterial), 1,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tDeferredShadingMaterial>::fDescriptor()
{
    using T = lip::tDeferredShadingMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // The whole content is one nested struct, named by its text only; this file has no descriptor
    // for tDeferredShadingContext.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mContext, "tDeferredShadingContext"),
                                                     {}};
    return fBuildClassDescriptor<T>("tDeferredShadingMaterial",
                                    tClassIdSource::fFixed(FixedId::tDeferredShadingMaterial), 1, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tFontMaterial>::fDescriptor()
{
    using T = lip::tFontMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // The font map is a bare resource pointer, unlike the maps of the decal, which are full
    // texture references. The two slots are enums stored in 16 bits, so together they fill one
    // 4-byte word.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mFontMap, "tLoadInPlaceResourcePtr*"),
                                                     EKR_RTTI_MEMBER(T, mVsSlot, "tEnum<tVSShaderSlot,u16>"),
                                                     EKR_RTTI_MEMBER(T, mPsSlot, "tEnum<tPSShaderSlot,u16>"),
                                                     EKR_RTTI_MEMBER(T, _pad0, "u32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tFontMaterial", tClassIdSource::fFixed(FixedId::tFontMaterial), 1,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tFullBrightMaterial>::fDescriptor()
{
    using T = lip::tFullBrightMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // Both slots use the same enum text, where tFontMaterial has a separate enum for each stage.
    // The padding word is listed too, so the table accounts for those bytes instead of leaving a
    // gap.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mColorMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mShaderSlotVS, "tEnum<tShaderSlots,u16>"),
        EKR_RTTI_MEMBER(T, mShaderSlotPS, "tEnum<tShaderSlots,u16>"),
        EKR_RTTI_MEMBER(T, _pad0, "u32"),
        {}};
    return fBuildClassDescriptor<T>(
        "tFullBrightMaterial", tClassIdSource::fFixed(FixedId::tFullBrightMaterial), 1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tGroundCoverMaterial>::fDescriptor()
{
    using T = lip::tGroundCoverMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // The factors are given as "float", while other tables in this file write "f32". The text is
    // kept as it stands, so code that compares type names must accept both. mBaseMaterial points
    // to another material, so one record can lead to a second one.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mMtlColorMap, "tTextureReference"),
                                                     EKR_RTTI_MEMBER(T, mColorMapWorldPos, "Math::tVec2f"),
                                                     EKR_RTTI_MEMBER(T, mColorMapWorldSize, "Math::tVec2f"),
                                                     EKR_RTTI_MEMBER(T, mColorFactor, "float"),
                                                     EKR_RTTI_MEMBER(T, mBendFactor, "float"),
                                                     EKR_RTTI_MEMBER(T, mBaseMaterial, "tMaterial*"),
                                                     {}};
    return fBuildClassDescriptor<T>(
        "tGroundCoverMaterial", tClassIdSource::fFixed(FixedId::tGroundCoverMaterial), 1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tParticleMaterial>::fDescriptor()
{
    using T = lip::tParticleMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // One texture reference is all that this class adds to tMaterial.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mEmissiveMap, "tTextureReference"),
                                                     {}};
    return fBuildClassDescriptor<T>("tParticleMaterial", tClassIdSource::fFixed(FixedId::tParticleMaterial),
                                    1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tMaterialPassShaders>::fDescriptor()
{
    using T = lip::tMaterialPassShaders;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mVS, "tEnum<tVS,u16>"), EKR_RTTI_MEMBER(T, mPS, "tEnum<tPS,u16>"), {}};
    // One C++ struct serves for several pass types, but a descriptor has one name, and here it is
    // that of the lighting pass. Members of the other pass types keep their own type text in the
    // tables of their owners.
    return fBuildClassDescriptor<T>("tPhongMaterial::tLightingPass", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tPhongMaterial>::fDescriptor()
{
    using T = lip::tPhongMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // The first four entries make 16 bytes: a 4-byte slot, two passes of two 16-bit enums each,
    // and the 4-byte padding. Four resource pointers follow, then eight vectors of four floats.
    // Each map has a transform of its own, listed in the same order as the maps, so a new map
    // needs an entry in both groups.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mVertexFormatSlot, "u32"),
        EKR_RTTI_MEMBER(T, mLightingPass, "tLightingPass"),
        EKR_RTTI_MEMBER(T, mShadowMapPass, "tShadowMapPass"),
        EKR_RTTI_MEMBER(T, _pad0, "u32"),
        EKR_RTTI_MEMBER(T, mDiffuseMap, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mSpecColorMap, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mEmissiveMap, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mNormalMap, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mDiffuseUvXform, "Math::tVec4f"),
        EKR_RTTI_MEMBER(T, mSpecColorUvXform, "Math::tVec4f"),
        EKR_RTTI_MEMBER(T, mEmissiveUvXform, "Math::tVec4f"),
        EKR_RTTI_MEMBER(T, mNormalUvXform, "Math::tVec4f"),
        EKR_RTTI_MEMBER(T, mDiffuseColor, "Math::tVec4f"),
        EKR_RTTI_MEMBER(T, mSpecColor, "Math::tVec4f"),
        EKR_RTTI_MEMBER(T, mEmissiveColor, "Math::tVec4f"),
        EKR_RTTI_MEMBER(T, mBumpDepth_SpecSize_Opacity_BackFaceFlip, "Math::tVec4f"),
        {}};
    return fBuildClassDescriptor<T>("tPhongMaterial", tClassIdSource::fFixed(FixedId::tPhongMaterial), 1,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tProjCursorMaterial>::fDescriptor()
{
    using T = lip::tProjCursorMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // Two embedded texture references followed by two vectors; there are no shader slots and no
    // padding entry, unlike in the font and full-bright materials.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mColorMap, "tTextureReference"),
                                                     EKR_RTTI_MEMBER(T, mDepthMap, "tTextureReference"),
                                                     EKR_RTTI_MEMBER(T, mRange, "Math::tVec4f"),
                                                     EKR_RTTI_MEMBER(T, mLimitAxis, "Math::tVec4f"),
                                                     {}};
    return fBuildClassDescriptor<T>(
        "tProjCursorMaterial", tClassIdSource::fFixed(FixedId::tProjCursorMaterial), 1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tShadeTextureGlue>::fDescriptor()
{
    using T = lip::tShadeTextureGlue;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // A nested helper of the glue values below, which hold an array of them. The registered name
    // shows the nesting with "::", although the C++ struct stands by itself in the lip namespace.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mTexSrc, "tEnum<tTextureSource,ulen>"),
        EKR_RTTI_MEMBER(T, mTexRef, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mInfo, "Math::tVec4f"),
        {}};
    return fBuildClassDescriptor<T>("tShadeMaterialGlueValues::tTextureGlue", tClassIdSource::fRunTime(), 0,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tShadeMaterialGlueValues>::fDescriptor()
{
    using T = lip::tShadeMaterialGlueValues;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Three arrays of separate lengths, then two 32-bit values. The flip is a float and the
    // dynamic-constants switch a 32-bit boolean, so the same four bytes must not be read alike:
    // 1.0f is stored as 0x3F800000, and a true switch would normally be 1.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mSamplers, "tDynamicArray<tTextureGlue>"),
        EKR_RTTI_MEMBER(T, mVectors, "tDynamicArray<Math::tVec4f>"),
        EKR_RTTI_MEMBER(T, mStrings, "tDynamicArray<tStringGlue>"),
        EKR_RTTI_MEMBER(T, mBackFaceFlip, "f32"),
        EKR_RTTI_MEMBER(T, mUseDynamicConstants, "b32"),
        {}};
    return fBuildClassDescriptor<T>("tShadeMaterialGlueValues", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tShadeMaterial>::fDescriptor()
{
    using T = lip::tShadeMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // Holds its vertex format and glue values by value, so a reader goes down into both nested
    // descriptions. The feature values are single bytes, the same width as the feature bounds in a
    // material file's passes.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mVertexFormat, "Gfx::tVertexFormat"),
        EKR_RTTI_MEMBER(T, mBaseFeatureValues, "tDynamicArray<u8>"),
        EKR_RTTI_MEMBER(T, mGlueValues, "tShadeMaterialGlueValues"),
        {}};
    return fBuildClassDescriptor<T>("tShadeMaterial", tClassIdSource::fFixed(FixedId::tShadeMaterial), 1,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tTerrainMaterialProperties>::fDescriptor()
{
    using T = lip::tTerrainMaterialProperties;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Seven floats and one unsigned word, 32 bytes per entry. mOrder is the only integer among
    // them, so the struct can't be handled as an array of eight floats.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mAngleTop, "f32"),
                                                     EKR_RTTI_MEMBER(T, mAngleBottom, "f32"),
                                                     EKR_RTTI_MEMBER(T, mTileFactor, "f32"),
                                                     EKR_RTTI_MEMBER(T, mIndirection, "f32"),
                                                     EKR_RTTI_MEMBER(T, mBlendSlope, "f32"),
                                                     EKR_RTTI_MEMBER(T, mPullFactor, "f32"),
                                                     EKR_RTTI_MEMBER(T, mPullResponse, "f32"),
                                                     EKR_RTTI_MEMBER(T, mOrder, "u32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tTerrainMaterialProperties", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tHeightFieldMaterialBase>::fDescriptor()
{
    using T = lip::tHeightFieldMaterialBase;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tMaterial"), {}};
    // Seven texture references, then a raw pointer and two 32-bit values, then six pairs of
    // floats, and last the array of terrain properties. The array's length is separate from
    // mAtlasCount, which is a pair of floats and not an integer count.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMaskMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mMtlIdsMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mMtlUVMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mMtlColorMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mDiffuseMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mNormalMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mBlendMap, "tTextureReference"),
        EKR_RTTI_MEMBER(T, mDamageTexture, "void*"),
        EKR_RTTI_MEMBER(T, mUseCompressedVerts, "b32"),
        EKR_RTTI_MEMBER(T, mDamageLayerIndex, "u32"),
        EKR_RTTI_MEMBER(T, mWorldSpaceDims, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mIDsRectDims, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mSubDiffuseRectDims, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mSubNormalRectDims, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mSubBlendRectDims, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mAtlasCount, "Math::tVec2f"),
        EKR_RTTI_MEMBER(T, mMaterialProps, "tDynamicArray<tTerrainMaterialProperties>"),
        {}};
    return fBuildClassDescriptor<T>("tHeightFieldMaterialBase",
                                    tClassIdSource::fFixed(FixedId::tHeightFieldMaterialBase), 1, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tHeightFieldMaterial>::fDescriptor()
{
    using T = lip::tHeightFieldMaterial;
    // The base is the height-field base and not tMaterial, which is reached one step further up. A
    // search for the tMaterial fields must therefore follow more than one level.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tHeightFieldMaterialBase"), {}};
    // The padding is a single entry of type "u8" here, unlike the 32-bit padding words of the
    // other materials.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mLightingPass, "tLightingPass"),
                                                     EKR_RTTI_MEMBER(T, mShadowMapPass, "tShadowMapPass"),
                                                     EKR_RTTI_MEMBER(T, _pad0, "u8"),
                                                     {}};
    return fBuildClassDescriptor<T>(
        "tHeightFieldMaterial", tClassIdSource::fFixed(FixedId::tHeightFieldMaterial), 1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tHeightFieldTransitionMaterial>::fDescriptor()
{
    using T = lip::tHeightFieldTransitionMaterial;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tHeightFieldMaterialBase"), {}};
    // The first member has another name than in tHeightFieldMaterial but the same type text, so
    // code that looks up mLightingPass by name finds nothing in this class.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mLightingPassVariation, "tLightingPass"),
        EKR_RTTI_MEMBER(T, mShadowMapPass, "tShadowMapPass"),
        {}};
    return fBuildClassDescriptor<T>("tHeightFieldTransitionMaterial",
                                    tClassIdSource::fFixed(FixedId::tHeightFieldTransitionMaterial), 1,
                                    cBases, cMembers);
}

// The root of the material classes, described last although the classes above name it as their
// base. The order in the file doesn't matter, since the descriptors are functions that run only
// when called.
template <>
const tClassDescriptor& tDescribe<lip::tMaterial>::fDescriptor()
{
    using T = lip::tMaterial;
    // Two bases of different kinds. The serializable base sits at offset 0 and is only named, as
    // it has no description to link to. The reference counter is a member of the record, so its
    // place is taken with offsetof; it is shown as a base all the same, and a change to the
    // record's layout moves the offset along with it.
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"),
        fDescribeBase<lip::tRefCounter>(static_cast<u32>(offsetof(T, mRefCounter)), "tRefCounter"),
        {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mMaterialFlags, "u32"),
        EKR_RTTI_MEMBER(T, _pad0, "u32"),
        EKR_RTTI_MEMBER(T, mMaterialFile, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mRenderState, "tRenderState"),
        {}};
    return fBuildClassDescriptor<T>("tMaterial", tClassIdSource::fFixed(FixedId::tMaterial), 1, cBases,
                                    cMembers);
}
} // namespace Ekr::Rtti

namespace Ekr::Gfx
{
namespace
{
// Ties a class id to a way of getting its descriptor. T needs a tDescribe specialization, or its
// descriptor can't be had.
template <typename T>
void fRegisterMaterialRecord()
{
    // The id is worked out now, but the descriptor is passed as the address of a function, so
    // building it can wait until someone asks for it.
    Rtti::fRegisterRecordClass(Rtti::fClassIdOf<T>(), Rtti::tRecordClass{&Rtti::fDescriptorOf<T>});
}

// Lists the fifteen classes with fixed ids, the abstract-looking tMaterial and
// tHeightFieldMaterialBase included. The helper structs are left out on purpose of use: they occur
// inside materials and are reached through the member tables.
void fRegisterAll()
{
    fRegisterMaterialRecord<lip::tMaterial>();
    fRegisterMaterialRecord<lip::tDefaultMaterial>();
    fRegisterMaterialRecord<lip::tSolidColorMaterial>();
    fRegisterMaterialRecord<lip::tDecalMaterial>();
    fRegisterMaterialRecord<lip::tDeferredShadingMaterial>();
    fRegisterMaterialRecord<lip::tFontMaterial>();
    fRegisterMaterialRecord<lip::tFullBrightMaterial>();
    fRegisterMaterialRecord<lip::tGroundCoverMaterial>();
    fRegisterMaterialRecord<lip::tParticleMaterial>();
    fRegisterMaterialRecord<lip::tPhongMaterial>();
    fRegisterMaterialRecord<lip::tProjCursorMaterial>();
    fRegisterMaterialRecord<lip::tShadeMaterial>();
    fRegisterMaterialRecord<lip::tHeightFieldMaterialBase>();
    fRegisterMaterialRecord<lip::tHeightFieldMaterial>();
    fRegisterMaterialRecord<lip::tHeightFieldTransitionMaterial>();
}
} // namespace

// Being noexcept, this ends the program if a registration throws; the exception does not reach the
// caller, and there is no second attempt.
void fRegisterMaterialRecordClasses() noexcept
{
    // A function-local flag shared by all callers, so the list runs once per process however many
    // loaders ask for it.
    static std::once_flag once;
    // A thread that arrives during the first call waits until it is done, so on return the classes
    // are registered for every caller, not just for the one that did the work.
    std::call_once(once, &fRegisterAll);
}
} // namespace Ekr::Gfx
