/*
 * Sets up a vertex buffer in a fixed order: whatever was held goes first, then count, flags and
 * format elements are stored, the format handle is acquired, the stride is worked out, and only
 * then is the device buffer requested. fAllocate and fCreateFromFormat share the last step, with
 * or without vertices to copy.
 */
#include "engine/gfx/device/tGeometryBufferVRam.hpp"

#include "engine/gfx/formats/GeometryBufferRecords.hpp"
#include "platform/gfx/D3d11.hpp"

namespace Ekr::Gfx
{
tGeometryBufferVRam::tGeometryBufferVRam() noexcept : tVRamBuffer(Platform::D3d11::cBindVertexBuffer, true) {}

tGeometryBufferVRam::~tGeometryBufferVRam()
{
    fDeallocate();
}

bool tGeometryBufferVRam::fAllocate(tDevice& device, const tVertexFormat& format, u32 vertexCount, u32 flags)
{
    fSetFormat(format, vertexCount, flags);
    mFormat.fAcquireHandle();
    mElementSize = format.fVertexSize();
    return fCreateDeviceBuffer(device, nullptr);
}

void tGeometryBufferVRam::fSetFormat(const tVertexFormat& format, u32 vertexCount, u32 flags)
{
    // Has to come first: it decides by the old flags what to release and ends by clearing the
    // members, so values stored before it would be lost.
    fDeallocate();
    mElementCount = vertexCount;
    mAllocFlags = flags;
    mFormat.fCopyFormat(format);
}

bool tGeometryBufferVRam::fCreateFromRecord(tDevice& device, const lip::tGeometryBufferVRam& record,
                                            const void* data)
{
    fSetFormat(tVertexFormat(record.mFormat.base), record.mNumVerts, record.mAllocFlags);
    mNumInstances = record.mNumInstances;
    return fCreateFromFormat(device, data);
}

bool tGeometryBufferVRam::fCreateFromFormat(tDevice& device, const void* initialData)
{
    mFormat.fAcquireHandle();
    mElementSize = mFormat.fFormat().fVertexSize();
    return fCreateDeviceBuffer(device, initialData);
}

bool tGeometryBufferVRam::fCreateDeviceBuffer(tDevice& device, const void* initialData)
{
    const bool made = fCreateDeviceBufferOnly(device);
    if (initialData != nullptr)
    {
        fCopyVertices(initialData, mElementCount, 0);
    }
    return made;
}

void tGeometryBufferVRam::fDeallocate()
{
    if ((mAllocFlags & cLockable) != 0)
    {
        fReleaseDeviceResource();
    }
    fDestroyDeviceBuffer();
    mFormat.fReset();
    fClearMembers();
}

void tGeometryBufferVRam::fDestroyDeviceObjects()
{
    // Count, flags and format elements survive, so fCreateFromFormat can rebuild the buffer later.
    // fCreateDeviceBuffer alone would not do, since the handle and the stride are gone.
    fDestroyDeviceBuffer();
    mFormat.fReleaseHandle();
    mElementSize = 0;
}

bool tGeometryBufferVRam::fCopyVertices(const void* source, u32 count, u32 first)
{
    return fCopyElements(source, count, first);
}

u8* tGeometryBufferVRam::fGetVertex(u32 index, u32 count)
{
    (void)count;
    // Null unless a lock address is held. With a stride of 32, vertex 3 lies 96 bytes in; the
    // index is not checked against the count.
    return mPermaLockAddress != nullptr ? mPermaLockAddress + index * mElementSize : nullptr;
}
} // namespace Ekr::Gfx
