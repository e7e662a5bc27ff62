#pragma once

// The stored records of a compiled geometry file (".geob"): vertex and index buffers as byte
// ranges of the file, each with the stored form of its device buffer, and the index windows of
// each level of detail, grouped. The bytes of the buffers follow the header.

#include "engine/gfx/formats/GeometryBufferRecords.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/rtti/FixedClassIds.hpp"

namespace Ekr::lip
{
struct tGeometryBufferPointer
{
    u32 mBufferOffset;
    u32 mBufferSize;
    // Requests for the buffer, and its state (0 not loaded, 1 read issued, 2 resident); both
    // run-time.
    u16 mRefCount;
    u8 mState;
    u8 pad;
};

struct tGeometryPointer
{
    tGeometryBufferPointer base;
    tGeometryBufferVRam mVRamBuffer;
};

struct tIndexListPointer
{
    tGeometryBufferPointer base;
    tIndexBufferVRam mVRamBuffer;
};

struct tIndexWindow
{
    u32 mFirstIndex;
    u16 mNumFaces;
    u16 mNumVerts;
};

struct tIndexLod
{
    Array<tIndexWindow> mWindows;
};

struct tIndexLodGroup
{
    // The index list of level 0; level k uses the list mPointerStart + k.
    u16 mPointerStart;
    u16 mTotalWindowCount;
    Array<tIndexLod> mLods;
};

struct tGeometryFile
{
    tLoadInPlaceFileBase base;
    u32 mHeaderSize;
    Array<tGeometryPointer> mGeometryPointers;
    Array<tIndexListPointer> mIndexListPointers;
    Array<tIndexLodGroup> mIndexGroups;
};

inline constexpr u32 cGeometryFileVersion = 2;
inline constexpr u8 cBufferNotLoaded = 0;
inline constexpr u8 cBufferReadIssued = 1;
inline constexpr u8 cBufferResident = 2;

static_assert(sizeof(tGeometryBufferPointer) == 12 && alignof(tGeometryBufferPointer) == 4);
static_assert(offsetof(tGeometryBufferPointer, mBufferSize) == 4 &&
              offsetof(tGeometryBufferPointer, mRefCount) == 8 &&
              offsetof(tGeometryBufferPointer, mState) == 10 && offsetof(tGeometryBufferPointer, pad) == 11);
static_assert(sizeof(tGeometryPointer) == 60 && alignof(tGeometryPointer) == 4 &&
              offsetof(tGeometryPointer, mVRamBuffer) == 12);
static_assert(sizeof(tIndexListPointer) == 52 && alignof(tIndexListPointer) == 4 &&
              offsetof(tIndexListPointer, mVRamBuffer) == 12);
static_assert(sizeof(tIndexWindow) == 8 && offsetof(tIndexWindow, mNumFaces) == 4 &&
              offsetof(tIndexWindow, mNumVerts) == 6);
static_assert(sizeof(tIndexLod) == 8 && alignof(tIndexLod) == 4);
static_assert(sizeof(tIndexLodGroup) == 12 && offsetof(tIndexLodGroup, mTotalWindowCount) == 2 &&
              offsetof(tIndexLodGroup, mLods) == 4);
static_assert(sizeof(tGeometryFile) == Rtti::FixedSize::tGeometryFile && alignof(tGeometryFile) == 4);
static_assert(offsetof(tGeometryFile, mHeaderSize) == 96 &&
              offsetof(tGeometryFile, mGeometryPointers) == 100 &&
              offsetof(tGeometryFile, mIndexListPointers) == 108 &&
              offsetof(tGeometryFile, mIndexGroups) == 116);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tVertexFormatVRam)
EKR_RTTI_DECLARE(Ekr::lip::tGeometryBufferVRam)
EKR_RTTI_DECLARE(Ekr::lip::tIndexFormat)
EKR_RTTI_DECLARE(Ekr::lip::tIndexBufferVRam)
EKR_RTTI_DECLARE(Ekr::lip::tGeometryBufferPointer)
EKR_RTTI_DECLARE(Ekr::lip::tGeometryPointer)
EKR_RTTI_DECLARE(Ekr::lip::tIndexListPointer)
EKR_RTTI_DECLARE(Ekr::lip::tIndexWindow)
EKR_RTTI_DECLARE(Ekr::lip::tIndexLod)
EKR_RTTI_DECLARE(Ekr::lip::tIndexLodGroup)
EKR_RTTI_DECLARE(Ekr::lip::tGeometryFile)
