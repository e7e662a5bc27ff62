#pragma once

// A vertex buffer in video memory with its vertex format: the one object through which the
// renderer makes, fills, maps and releases device vertex buffers (see tVRamBuffer for the
// allocation flags). Slice allocators replace the three virtual operations.

#include "engine/gfx/device/tVRamBuffer.hpp"
#include "engine/gfx/device/tVertexFormatVRam.hpp"

namespace Ekr
{
namespace lip
{
struct tGeometryBufferVRam;
} // namespace lip

namespace Gfx
{
class tGeometryBufferVRam : public tVRamBuffer
{
public:
    tGeometryBufferVRam() noexcept;
    virtual ~tGeometryBufferVRam();

    // The format (with its handle), the count and the flags, and the device buffer without
    // data; false when the device refused the buffer.
    bool fAllocate(tDevice& device, const tVertexFormat& format, u32 vertexCount, u32 flags);
    // Deallocates, then keeps the count, the flags and a copy of the format's elements.
    void fSetFormat(const tVertexFormat& format, u32 vertexCount, u32 flags);
    // A loaded buffer: the record's format, counts and flags, with the device buffer made
    // from the data.
    bool fCreateFromRecord(tDevice& device, const lip::tGeometryBufferVRam& record, const void* data);
    // Acquires the handle, works out the stride and makes the device buffer with the data.
    bool fCreateFromFormat(tDevice& device, const void* initialData);
    // Makes the device buffer and copies the data (all vertices) into it.
    bool fCreateDeviceBuffer(tDevice& device, const void* initialData);
    // Back to empty: device resource, device buffer and format go.
    void fDeallocate();
    // Device loss: the device buffer and the handle go; count, flags and elements stay.
    void fDestroyDeviceObjects();

    virtual bool fCopyVertices(const void* source, u32 count, u32 first);
    // The address of a vertex in the locked buffer; `count` tells slice allocators how many
    // vertices the caller writes there.
    virtual u8* fGetVertex(u32 index, u32 count = 0);
    virtual void fUnlockAll() { fUnlock(0, 0); }

    const tVertexFormatVRam& fFormat() const noexcept { return mFormat; }
    tVertexFormatVRam& fFormat() noexcept { return mFormat; }
    u32 fNumVerts() const noexcept { return mElementCount; }
    u32 fStride() const noexcept { return mElementSize; }
    u32 fNumInstances() const noexcept { return mNumInstances; }
    // The instances an instanced batch draws from this buffer (at most its count).
    void fSetNumInstances(u32 count) noexcept
    {
        mNumInstances = count < mElementCount ? count : mElementCount;
    }

private:
    tVertexFormatVRam mFormat;
    u32 mNumInstances = 0;
};
} // namespace Gfx
} // namespace Ekr
