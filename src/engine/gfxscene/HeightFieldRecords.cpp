/*
 * Builds the run-time type descriptions of the height field and ground cover records, one
 * specialization of tDescribe<T>::fDescriptor per record. Each one sets up a constant table of
 * bases and one of members, then hands both to fBuildClassDescriptor with the registered name and
 * the source of the class id. The records refer to each other by type name inside strings: the
 * mesh names its resolution and quad tree records, the cloud its elements and instance data. The
 * functions share no state of their own and do not call each other.
 */
#include "engine/gfxscene/HeightFieldRecords.hpp"

namespace Ekr::Rtti
{
using namespace lip;

// A full specialization is an ordinary function, not a template, so its definition belongs in one
// source file; a second one elsewhere would break the one-definition rule.
template <>
const tClassDescriptor& tDescribe<tHeightFieldRez>::fDescriptor()
{
    using T = tHeightFieldRez;
    // A record without bases still needs this one empty entry, since C++ has no arrays of length
    // zero. The tables are static, so they outlive the call and a descriptor can point into them.
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Five pairs of X and Z members: the world lengths are f32, the other four pairs u32. The type
    // is given as text, so a change to a member's type in the header has to be repeated here by
    // hand.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mWorldSpaceLengthX, "f32"),
                                                     EKR_RTTI_MEMBER(T, mWorldSpaceLengthZ, "f32"),
                                                     EKR_RTTI_MEMBER(T, mVertexResX, "u32"),
                                                     EKR_RTTI_MEMBER(T, mVertexResZ, "u32"),
                                                     EKR_RTTI_MEMBER(T, mLogicalVertResX, "u32"),
                                                     EKR_RTTI_MEMBER(T, mLogicalVertResZ, "u32"),
                                                     EKR_RTTI_MEMBER(T, mChunkQuadResX, "u32"),
                                                     EKR_RTTI_MEMBER(T, mChunkQuadResZ, "u32"),
                                                     EKR_RTTI_MEMBER(T, mNumChunksX, "u32"),
                                                     EKR_RTTI_MEMBER(T, mNumChunksZ, "u32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tHeightFieldRez", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tLogicalVertex>::fDescriptor()
{
    using T = tLogicalVertex;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The last four entries take one byte each: the quad state is an enum stored in a u8, then
    // come a u8 count and two pad bytes. Together they fill 4 bytes, the size of the f32 before
    // them. The padding is described like any other member.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mNormal, "Math::tVec3f"),
        EKR_RTTI_MEMBER(T, mBaseRenderVertexId, "u32"),
        EKR_RTTI_MEMBER(T, mBaseRenderIndexId, "u32"),
        EKR_RTTI_MEMBER(T, mRenderVertexIds, "tFixedArray<u16,4>"),
        EKR_RTTI_MEMBER(T, mHeight, "f32"),
        EKR_RTTI_MEMBER(T, mQuadState, "tEnum<tQuadState,u8>"),
        EKR_RTTI_MEMBER(T, mNumRenderVertexIds, "u8"),
        EKR_RTTI_MEMBER(T, pad0, "u8"),
        EKR_RTTI_MEMBER(T, pad1, "u8"),
        {}};
    // The registered name carries the scope tHeightFieldMesh::, which the C++ name used for T does
    // not show.
    return fBuildClassDescriptor<T>("tHeightFieldMesh::tLogicalVertex", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tHeightFieldQuadTree>::fDescriptor()
{
    using T = tHeightFieldQuadTree;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The node's extent is held as one two-component vector per axis: floats for the height,
    // unsigned integers for logical x and z.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mMinMaxHeight, "Math::tVec2f"),
                                                     EKR_RTTI_MEMBER(T, mMinMaxLogicalX, "Math::tVec2u"),
                                                     EKR_RTTI_MEMBER(T, mMinMaxLogicalZ, "Math::tVec2u"),
                                                     EKR_RTTI_MEMBER(T, mChildren, "tCellArray"),
                                                     {}};
    return fBuildClassDescriptor<T>("tHeightFieldQuadTree", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tHeightFieldMesh>::fDescriptor()
{
    using T = lip::tHeightFieldMesh;
    // Only the direct base is named, and the empty entry closes the table. Members that come from
    // tEntityDef are not repeated in the member table below.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tEntityDef"), {}};
    // The resolution and the quad tree are held by value, under the names registered above. The
    // damage layer is described as a plain void*, so the description does not tell what it points
    // to.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mRez, "tHeightFieldRez"),
                                                     EKR_RTTI_MEMBER(T, mLogicalVerts, "tLogicalVertexArray"),
                                                     EKR_RTTI_MEMBER(T, mQuadTree, "tHeightFieldQuadTree"),
                                                     EKR_RTTI_MEMBER(T, mDamageLayer, "void*"),
                                                     {}};
    // The id comes from a FixedId constant here, not from fRunTime(). The two records that do so
    // are also the two with a base, and both pass 1 where the others pass 0.
    return fBuildClassDescriptor<T>("tHeightFieldMesh", tClassIdSource::fFixed(FixedId::tHeightFieldMesh), 1,
                                    cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tChunkDescription>::fDescriptor()
{
    using T = tChunkDescription;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mBounds, "Math::tAabbf"), {}};
    return fBuildClassDescriptor<T>("tHeightFieldMeshEntityDef::tChunkDescription",
                                    tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tGroundCoverInstanceData>::fDescriptor()
{
    using T = tGroundCoverInstanceData;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mMatrix, "Math::tMat3f"), {}};
    return fBuildClassDescriptor<T>("tGroundCoverInstanceData", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tGroundCoverElement>::fDescriptor()
{
    using T = tGroundCoverElement;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The scene file is described as a pointer to a resource pointer, not as an embedded record.
    // The shadow flag is a b32, not a one-byte bool.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mSgFile, "tLoadInPlaceResourcePtr*"),
                                                     EKR_RTTI_MEMBER(T, mCastsShadow, "b32"),
                                                     EKR_RTTI_MEMBER(T, mFrequency, "f32"),
                                                     EKR_RTTI_MEMBER(T, mSpawnCount, "u32"),
                                                     EKR_RTTI_MEMBER(T, mColorFactor, "f32"),
                                                     EKR_RTTI_MEMBER(T, mBendFactor, "f32"),
                                                     {}};
    return fBuildClassDescriptor<T>("tGroundCoverCloudDef::tElement", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tGroundCoverCloudDef>::fDescriptor()
{
    using T = tGroundCoverCloudDef;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Rotation and translation are enums stored in one byte each; with pad0 and pad1 they make 4
    // bytes, so the f32 that follows starts on a multiple of four. The instance matrices are an
    // array of arrays.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mUnitSize, "f32"),
        EKR_RTTI_MEMBER(T, mDimX, "u32"),
        EKR_RTTI_MEMBER(T, mDimZ, "u32"),
        EKR_RTTI_MEMBER(T, mRotation, "tEnum<tGroundCoverLayer::tRotation,byte>"),
        EKR_RTTI_MEMBER(T, mTranslation, "tEnum<tGroundCoverLayer::tTranslation,byte>"),
        EKR_RTTI_MEMBER(T, pad0, "u8"),
        EKR_RTTI_MEMBER(T, pad1, "u8"),
        EKR_RTTI_MEMBER(T, mYRotationScale, "f32"),
        EKR_RTTI_MEMBER(T, mXZRotationScale, "f32"),
        EKR_RTTI_MEMBER(T, mXZTranslationScale, "f32"),
        EKR_RTTI_MEMBER(T, mYTranslationScale, "f32"),
        EKR_RTTI_MEMBER(T, mScaleRangeAdjustor, "f32"),
        EKR_RTTI_MEMBER(T, mFadeDist, "f32"),
        EKR_RTTI_MEMBER(T, mWorldLengthX, "f32"),
        EKR_RTTI_MEMBER(T, mWorldLengthZ, "f32"),
        EKR_RTTI_MEMBER(T, mElements, "tDynamicArray<tElement>"),
        EKR_RTTI_MEMBER(T, mInstanceMatrices, "tDynamicArray<tDynamicArray<Gfx::tGroundCoverInstanceData> >"),
        EKR_RTTI_MEMBER(T, mColorMap, "tTextureReference"),
        {}};
    return fBuildClassDescriptor<T>("tGroundCoverCloudDef", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tHeightFieldMeshEntityDef>::fDescriptor()
{
    using T = tHeightFieldMeshEntityDef;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tHeightFieldMesh"), {}};
    // Just the members this class adds are listed; mRez, mLogicalVerts, mQuadTree and mDamageLayer
    // are described with the base tHeightFieldMesh, which in turn names tEntityDef.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mChunks, "tDynamicArray<tChunkDescription>"),
        EKR_RTTI_MEMBER(T, mGroundCoverDefs, "Gfx::tGroundCoverCloudDefList"),
        EKR_RTTI_MEMBER(T, mGeometryFile, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mMaterial, "Gfx::tHeightFieldMaterial*"),
        {}};
    return fBuildClassDescriptor<T>("tHeightFieldMeshEntityDef",
                                    tClassIdSource::fFixed(FixedId::tHeightFieldMeshEntityDef), 1, cBases,
                                    cMembers);
}
} // namespace Ekr::Rtti
