/*
 * Describes the stored records of a geometry file, and of the device buffers inside them, to the
 * run-time type system. Each specialisation lists its bases and members in constant arrays closed
 * by an empty entry and passes them to fBuildClassDescriptor. The descriptions nest as the records
 * do: the file holds arrays of vertex and index pointers and of index groups, a pointer joins a
 * byte range to a buffer record, and a group leads through its levels to index windows. Types are
 * named by strings, so a renamed type has to be changed in the entries that mention it.
 */
#include "engine/gfx/geometry/GeometryFileRecords.hpp"

namespace Ekr::Rtti
{
template <>
const tClassDescriptor& tDescribe<lip::tVertexFormatVRam>::fDescriptor()
{
    using T = lip::tVertexFormatVRam;
    // The stored element list belongs to the base, so the one member described here is the handle.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tVertexFormat"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mHandle, "tPlatformHandle"), {}};
    return fBuildClassDescriptor<T>("Gfx::tVertexFormatVRam", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

// Bytes 0 to 3 (the class word of the original's device object) are not described.
template <>
const tClassDescriptor& tDescribe<lip::tGeometryBufferVRam>::fDescriptor()
{
    using T = lip::tGeometryBufferVRam;
    // A record without a base still needs the closing empty entry, which is then the whole list.
    static constexpr tBaseDescriptor cBases[] = {{}};
    // mFormat holds the elements that fCheckGeometryFile tests, and mNumVerts times their vertex
    // size must equal the byte size in the pointer record. mDeviceResource is the member through
    // which loading creates the native buffer and unloading destroys it.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mFormat, "tVertexFormatVRam"),
                                                     EKR_RTTI_MEMBER(T, _unused0, "u32"),
                                                     EKR_RTTI_MEMBER(T, mNumVerts, "u32"),
                                                     EKR_RTTI_MEMBER(T, mNumInstances, "u32"),
                                                     EKR_RTTI_MEMBER(T, mAllocFlags, "u32"),
                                                     EKR_RTTI_MEMBER(T, mPlatformHandle, "Ekr::byte*"),
                                                     EKR_RTTI_MEMBER(T, mDeviceResource, "tDeviceResource*"),
                                                     EKR_RTTI_MEMBER(T, mPermaLockAddress, "Ekr::byte*"),
                                                     EKR_RTTI_MEMBER(T, mStride, "u32"),
                                                     {}};
    return fBuildClassDescriptor<T>("Gfx::tGeometryBufferVRam", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tIndexFormat>::fDescriptor()
{
    using T = lip::tIndexFormat;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The named types take 1 + 1 + 2 + 4 = 8 bytes. The two enumerations are given with their u8
    // storage, because the width belongs to the stored layout.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mStorageType, "tEnum<tStorageType,u8>"),
        EKR_RTTI_MEMBER(T, mPrimitiveType, "tEnum<tPrimitiveType,u8>"),
        EKR_RTTI_MEMBER(T, mSize, "u16"),
        EKR_RTTI_MEMBER(T, mMaxValue, "u32"),
        {}};
    return fBuildClassDescriptor<T>("Gfx::tIndexFormat", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tIndexBufferVRam>::fDescriptor()
{
    using T = lip::tIndexBufferVRam;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // mNumIndices times the format's mSize must equal the byte size in the pointer record, and the
    // format's mMaxValue bounds the indices themselves. This record takes 40 of the 52 bytes of a
    // tIndexListPointer, after the 12 of its base.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mFormat, "tIndexFormat"),
                                                     EKR_RTTI_MEMBER(T, mNumIndices, "u32"),
                                                     EKR_RTTI_MEMBER(T, mNumPrimitives, "u32"),
                                                     EKR_RTTI_MEMBER(T, mNumIndiciesPerInstance, "u32"),
                                                     EKR_RTTI_MEMBER(T, mAllocFlags, "u32"),
                                                     EKR_RTTI_MEMBER(T, mPlatformHandle, "byte*"),
                                                     EKR_RTTI_MEMBER(T, mDeviceResource, "tDeviceResource*"),
                                                     EKR_RTTI_MEMBER(T, mPermaLockAddress, "Ekr::byte*"),
                                                     {}};
    return fBuildClassDescriptor<T>("Gfx::tIndexBufferVRam", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tGeometryBufferPointer>::fDescriptor()
{
    using T = lip::tGeometryBufferPointer;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // The request count and the state are marked as run-time members: loading and the buffer
    // lookups change them in place. The pad byte completes the size: 4 + 4 + 2 + 1 + 1 = 12.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mBufferOffset, "u32"),
        EKR_RTTI_MEMBER(T, mBufferSize, "u32"),
        EKR_RTTI_MEMBER_AS(T, mRefCount, "u16", tMemberKind::cRuntime),
        EKR_RTTI_MEMBER_AS(T, mState, "u8", tMemberKind::cRuntime),
        EKR_RTTI_MEMBER(T, pad, "u8"),
        {}};
    return fBuildClassDescriptor<T>("tGeometryFile::tBufferPointer", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tGeometryPointer>::fDescriptor()
{
    using T = lip::tGeometryPointer;
    // The byte range is the base at offset 0 and the buffer record follows at 12. The base entry
    // uses the short name "tBufferPointer", while that record's own descriptor carries the name
    // qualified by tGeometryFile.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tBufferPointer"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mVRamBuffer, "tGeometryBufferVRam"),
                                                     {}};
    return fBuildClassDescriptor<T>("tGeometryFile::tGeometryPointer", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tIndexListPointer>::fDescriptor()
{
    using T = lip::tIndexListPointer;
    // Same shape as the vertex pointer, with an index buffer record after the 12 bytes of the
    // range.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tBufferPointer"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mVRamBuffer, "tIndexBufferVRam"), {}};
    return fBuildClassDescriptor<T>("tGeometryFile::tIndexListPointer", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tIndexWindow>::fDescriptor()
{
    using T = lip::tIndexWindow;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // mFirstIndex counts indices and mNumFaces counts triangles: a window starting at 300 with 100
    // faces covers indices 300 to 599 of its list.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mFirstIndex, "u32"),
                                                     EKR_RTTI_MEMBER(T, mNumFaces, "u16"),
                                                     EKR_RTTI_MEMBER(T, mNumVerts, "u16"),
                                                     {}};
    return fBuildClassDescriptor<T>("tGeometryFile::tIndexWindow", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tIndexLod>::fDescriptor()
{
    using T = lip::tIndexLod;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // A level may have no windows; the lookup by detail then passes over it.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mWindows, "tDynamicArray<tIndexWindow>"), {}};
    return fBuildClassDescriptor<T>("tGeometryFile::tIndexLod", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tIndexLodGroup>::fDescriptor()
{
    using T = lip::tIndexLodGroup;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Level k draws from index list mPointerStart + k. mTotalWindowCount is the sum over all
    // levels, so levels of 2, 3 and 1 windows store 6; a file with another number is refused.
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mPointerStart, "u16"),
                                                     EKR_RTTI_MEMBER(T, mTotalWindowCount, "u16"),
                                                     EKR_RTTI_MEMBER(T, mLods, "tDynamicArray<tIndexLod>"),
                                                     {}};
    return fBuildClassDescriptor<T>("tGeometryFile::tIndexLodGroup", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<lip::tGeometryFile>::fDescriptor()
{
    using T = lip::tGeometryFile;
    // The file base takes the first 96 bytes, so mHeaderSize lies at 96 and the arrays at 100, 108
    // and 116.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    // The vertex and index bytes have no entry here; they are reached through the offsets in the
    // pointer records.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mHeaderSize, "u32"),
        EKR_RTTI_MEMBER(T, mGeometryPointers, "tDynamicArray<tGeometryPointer>"),
        EKR_RTTI_MEMBER(T, mIndexListPointers, "tDynamicArray<tIndexListPointer>"),
        EKR_RTTI_MEMBER(T, mIndexGroups, "tDynamicArray<tIndexLodGroup>"),
        {}};
    // The root record has a fixed id, the same one under which its record class and file type are
    // registered. The records above take run-time ids.
    return fBuildClassDescriptor<T>("tGeometryFile", tClassIdSource::fFixed(FixedId::tGeometryFile), 1,
                                    cBases, cMembers);
}
} // namespace Ekr::Rtti
