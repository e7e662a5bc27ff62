#pragma once

// The stored forms of vertex layouts and GPU buffers inside geometry files, laid out as the
// 32-bit original laid them out. The run-time buffers are native classes built from them
// (tVertexFormat, tGeometryBufferVRam, tIndexBufferVRam); the words that held run-time
// pointers are slots, zero in a file and at load.

#include "engine/resource/lip/lip.hpp"
#include "engine/rtti/tDescribe.hpp"

namespace Ekr::Gfx
{
class tGeometryBufferVRam;
class tIndexBufferVRam;
} // namespace Ekr::Gfx

namespace Ekr::lip
{
struct tVertexElement
{
    u8 mSemantic;
    u8 mFormat;
    u8 mSemanticIndex;
    u8 mStreamIndex;
    u16 mOffsetFromBase;
    u16 mSize;
};

struct tVertexFormat
{
    Array<tVertexElement> mVertexElements;
};

// The format of a vertex buffer: its elements and the handle of the shared input-element
// description (a run-time word).
struct tVertexFormatVRam
{
    tVertexFormat base;
    Slot<void> mHandle;
};

// A vertex buffer. The first word holds the class id; the platform handle, the device
// resource and the lock address are run-time words. A loaded geometry file keeps the native
// buffer built from the record in the device-resource slot.
struct tGeometryBufferVRam
{
    u32 mClassId;
    tVertexFormatVRam mFormat;
    u32 _unused0;
    u32 mNumVerts;
    u32 mNumInstances;
    u32 mAllocFlags;
    Slot<void> mPlatformHandle;
    Slot<Gfx::tGeometryBufferVRam> mDeviceResource;
    Slot<void> mPermaLockAddress;
    u32 mStride;
};

struct tIndexFormat
{
    u8 mStorageType;
    u8 mPrimitiveType;
    u16 mSize;
    u32 mMaxValue;
};

struct tIndexBufferVRam
{
    u32 mClassId;
    tIndexFormat mFormat;
    u32 mNumIndices;
    u32 mNumPrimitives;
    u32 mNumIndiciesPerInstance;
    u32 mAllocFlags;
    Slot<void> mPlatformHandle;
    // The native buffer of a loaded geometry file.
    Slot<Gfx::tIndexBufferVRam> mDeviceResource;
    Slot<void> mPermaLockAddress;
};

static_assert(sizeof(tVertexElement) == 8 && alignof(tVertexElement) == 2);
static_assert(offsetof(tVertexElement, mFormat) == 1 && offsetof(tVertexElement, mSemanticIndex) == 2 &&
              offsetof(tVertexElement, mStreamIndex) == 3 && offsetof(tVertexElement, mOffsetFromBase) == 4 &&
              offsetof(tVertexElement, mSize) == 6);
static_assert(sizeof(tVertexFormat) == 8 && alignof(tVertexFormat) == 4);
static_assert(sizeof(tVertexFormatVRam) == 12 && alignof(tVertexFormatVRam) == 4 &&
              offsetof(tVertexFormatVRam, mHandle) == 8);
static_assert(sizeof(tGeometryBufferVRam) == 48 && alignof(tGeometryBufferVRam) == 4);
static_assert(offsetof(tGeometryBufferVRam, mFormat) == 4 && offsetof(tGeometryBufferVRam, _unused0) == 16 &&
              offsetof(tGeometryBufferVRam, mNumVerts) == 20 &&
              offsetof(tGeometryBufferVRam, mNumInstances) == 24 &&
              offsetof(tGeometryBufferVRam, mAllocFlags) == 28 &&
              offsetof(tGeometryBufferVRam, mPlatformHandle) == 32 &&
              offsetof(tGeometryBufferVRam, mDeviceResource) == 36 &&
              offsetof(tGeometryBufferVRam, mPermaLockAddress) == 40 &&
              offsetof(tGeometryBufferVRam, mStride) == 44);
static_assert(sizeof(tIndexFormat) == 8 && alignof(tIndexFormat) == 4 && offsetof(tIndexFormat, mSize) == 2 &&
              offsetof(tIndexFormat, mMaxValue) == 4);
static_assert(sizeof(tIndexBufferVRam) == 40 && alignof(tIndexBufferVRam) == 4);
static_assert(offsetof(tIndexBufferVRam, mFormat) == 4 && offsetof(tIndexBufferVRam, mNumIndices) == 12 &&
              offsetof(tIndexBufferVRam, mNumPrimitives) == 16 &&
              offsetof(tIndexBufferVRam, mNumIndiciesPerInstance) == 20 &&
              offsetof(tIndexBufferVRam, mAllocFlags) == 24 &&
              offsetof(tIndexBufferVRam, mPlatformHandle) == 28 &&
              offsetof(tIndexBufferVRam, mDeviceResource) == 32 &&
              offsetof(tIndexBufferVRam, mPermaLockAddress) == 36);
} // namespace Ekr::lip

// Described with the material records, which embed vertex formats too.
EKR_RTTI_DECLARE(Ekr::lip::tVertexElement)
EKR_RTTI_DECLARE(Ekr::lip::tVertexFormat)
