/*
 * Keeps an index buffer's format and counts in step with its device buffer, and issues the indexed
 * draws. Both fAllocate and fCreateFromRecord go through fSetup, which empties the object before
 * storing new values, and then through fCreateDeviceBuffer. The draw methods take the primitive
 * count and type packed in one word and change nothing in the object.
 */
#include "engine/gfx/device/tIndexBufferVRam.hpp"

#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/formats/GeometryBufferRecords.hpp"
#include "platform/gfx/D3d11.hpp"

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

tIndexBufferVRam::tIndexBufferVRam() noexcept : tVRamBuffer(D3d::cBindIndexBuffer, false) {}

tIndexBufferVRam::~tIndexBufferVRam()
{
    fDeallocate();
}

bool tIndexBufferVRam::fAllocate(tDevice& device, const tIndexFormat& format, u32 indexCount,
                                 u32 primitiveCount, u32 flags, u32 indicesPerInstance)
{
    fSetup(format, indexCount, primitiveCount, flags, indicesPerInstance);
    return fCreateDeviceBuffer(device, nullptr);
}

void tIndexBufferVRam::fSetup(const tIndexFormat& format, u32 indexCount, u32 primitiveCount, u32 flags,
                              u32 indicesPerInstance)
{
    // Must precede the assignments, since it reads the old flags and then resets the format, the
    // counts and the other members.
    fDeallocate();
    mFormat = format;
    mElementCount = indexCount;
    mElementSize = format.mSize;
    mNumPrimitives = primitiveCount;
    mAllocFlags = flags;
    mNumIndiciesPerInstance = indicesPerInstance;
}

bool tIndexBufferVRam::fCreateFromRecord(tDevice& device, const lip::tIndexBufferVRam& record,
                                         const void* data)
{
    const tIndexFormat format{record.mFormat.mStorageType, record.mFormat.mPrimitiveType,
                              record.mFormat.mSize, record.mFormat.mMaxValue};
    fSetup(format, record.mNumIndices, record.mNumPrimitives, record.mAllocFlags,
           record.mNumIndiciesPerInstance);
    // The element size follows the storage type, whatever the file says.
    mElementSize = tIndexFormat::fSizeOfStorageType(format.mStorageType);
    // fSetup has just stored the record's own size in both places, so both are overwritten to
    // agree. This has to happen before the device buffer is made and filled.
    mFormat.mSize = static_cast<u16>(mElementSize);
    return fCreateDeviceBuffer(device, data);
}

bool tIndexBufferVRam::fCreateDeviceBuffer(tDevice& device, const void* initialData)
{
    const bool made = fCreateDeviceBufferOnly(device);
    if (initialData != nullptr)
    {
        fCopyIndices(initialData, mElementCount, 0);
    }
    return made;
}

void tIndexBufferVRam::fDeallocate()
{
    // The flags are read here while they still describe the old buffer; fClearMembers comes last.
    if ((mAllocFlags & cLockable) != 0)
    {
        fReleaseDeviceResource();
    }
    fDestroyDeviceBuffer();
    mFormat = tIndexFormat();
    mNumPrimitives = 0;
    mNumIndiciesPerInstance = 0;
    fClearMembers();
}

bool tIndexBufferVRam::fCopyIndices(const void* source, u32 count, u32 first)
{
    return fCopyElements(source, count, first);
}

u8* tIndexBufferVRam::fGetIndex(u32 first, u32 count)
{
    (void)count;
    // Null unless a lock address is held. With 2-byte indices, index 6 lies 12 bytes in; the
    // position is not checked against the count.
    return mPermaLockAddress != nullptr ? mPermaLockAddress + first * mElementSize : nullptr;
}

u32 tIndexBufferVRam::fDeviceFormat() const noexcept
{
    return mFormat.mStorageType == cIndexStorage16   ? D3d::cFormatR16Uint
           : mFormat.mStorageType == cIndexStorage32 ? D3d::cFormatR32Uint
                                                     : D3d::cFormatUnknown;
}

void tIndexBufferVRam::fDraw(tDevice& device, u32 firstIndex, u32 primitivesAndType) const
{
    // The word 0x03000005 splits into type 3 and 5 primitives, so one draw can hold at most
    // 16777215 primitives.
    const u32 primitives = primitivesAndType & 0xFFFFFFu;
    const u32 type = primitivesAndType >> 24;
    D3d::tDeviceContext* const context = device.fContextForThread();
    // An unknown primitive type draws nothing rather than an undefined topology.
    if (primitives == 0 || type > cPrimitiveLineStrip || context == nullptr)
    {
        return;
    }
    // Only the topology is set here. The index buffer, vertex buffers and shaders must already be
    // bound on this same thread's context.
    context->IASetPrimitiveTopology(fTopologyOfPrimitiveType(type));
    // The primitive count is turned into an index count, which depends on the type: 2 triangles of
    // a list take 6 indices. The final 0 is the base vertex, so indices are used as stored.
    context->DrawIndexed(fIndexCountOfPrimitives(type, primitives), firstIndex, 0);
}

void tIndexBufferVRam::fDrawInstanced(tDevice& device, u32 firstIndex, u32 primitivesAndType,
                                      u32 instanceCount) const
{
    const u32 primitives = primitivesAndType & 0xFFFFFFu;
    const u32 type = primitivesAndType >> 24;
    D3d::tDeviceContext* const context = device.fContextForThread();
    // Unlike in fDraw, a count of 0 primitives is not filtered out and goes on to the context.
    if (type > cPrimitiveLineStrip || context == nullptr)
    {
        return;
    }
    context->IASetPrimitiveTopology(fTopologyOfPrimitiveType(type));
    // The last two zeros are the base vertex and the first instance, so per-instance data is read
    // from its beginning.
    context->DrawIndexedInstanced(fIndexCountOfPrimitives(type, primitives), instanceCount, firstIndex, 0, 0);
}
} // namespace Ekr::Gfx
