#pragma once

// An index buffer in video memory with its index format: the twin of the vertex buffer (the
// same allocation flags, locks, unlocks and copies), which also draws: it sets the topology of
// its primitive type and issues the indexed draw of a batch's range.

#include "engine/gfx/device/tVRamBuffer.hpp"
#include "engine/gfx/formats/tIndexFormat.hpp"

namespace Ekr
{
namespace lip
{
struct tIndexBufferVRam;
} // namespace lip

namespace Gfx
{
class tIndexBufferVRam : public tVRamBuffer
{
public:
    tIndexBufferVRam() noexcept;
    virtual ~tIndexBufferVRam();

    // Sets the buffer up and makes its device buffer without data; false when the device
    // refused it.
    bool fAllocate(tDevice& device, const tIndexFormat& format, u32 indexCount, u32 primitiveCount, u32 flags,
                   u32 indicesPerInstance);
    // Deallocates, then takes the format and counts; no device buffer.
    void fSetup(const tIndexFormat& format, u32 indexCount, u32 primitiveCount, u32 flags,
                u32 indicesPerInstance);
    // A loaded buffer: the record's format, counts and flags, the device buffer made from the data.
    bool fCreateFromRecord(tDevice& device, const lip::tIndexBufferVRam& record, const void* data);
    // Makes the device buffer and copies the data (all indices) into it.
    bool fCreateDeviceBuffer(tDevice& device, const void* initialData);
    // Back to empty: storage type 2, primitive type 4, every count and pointer 0 (the device
    // resource only goes with a lockable buffer).
    void fDeallocate();
    // Drops only the device buffer; the format and the counts stay.
    void fReleaseDeviceBuffer() { fDestroyDeviceBuffer(); }

    virtual bool fCopyIndices(const void* source, u32 count, u32 first);
    // The address of an index in the locked buffer; `count` is for slice allocators.
    virtual u8* fGetIndex(u32 first, u32 count = 0);
    virtual void fUnlockAll() { fUnlock(0, 0); }

    // Draws `primitives` (low 24 bits of the word; the top 8 bits the primitive type) from
    // `firstIndex` on the calling thread's context: nothing for 0 primitives or a primitive
    // type above 3.
    void fDraw(tDevice& device, u32 firstIndex, u32 primitivesAndType) const;
    // The instanced draw of the same range; a type above 3 draws nothing.
    void fDrawInstanced(tDevice& device, u32 firstIndex, u32 primitivesAndType, u32 instanceCount) const;

    const tIndexFormat& fFormat() const noexcept { return mFormat; }
    u32 fNumIndices() const noexcept { return mElementCount; }
    u32 fNumPrimitives() const noexcept { return mNumPrimitives; }
    u32 fNumIndicesPerInstance() const noexcept { return mNumIndiciesPerInstance; }
    // The device format of the indices (16- or 32-bit; unknown otherwise).
    u32 fDeviceFormat() const noexcept;

private:
    tIndexFormat mFormat;
    u32 mNumPrimitives = 0;
    u32 mNumIndiciesPerInstance = 0;
};
} // namespace Gfx
} // namespace Ekr
