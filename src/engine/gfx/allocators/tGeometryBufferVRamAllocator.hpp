#pragma once

// The vertex slice allocator: a vertex buffer (clients make it lockable, not dynamic: a
// default-usage buffer with a permanent CPU copy) whose vertex ranges are handed out as
// slices and whose written ranges reach the GPU once per frame.

#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/gfx/device/tGeometryBufferVRam.hpp"

namespace Ekr::Gfx
{
class tGeometryBufferVRamAllocator final
    : public tSliceAllocator<tGeometryBufferVRam, tGeometryBufferVRamAllocator>
{
public:
    using tSlice = tSliceAllocator::tSlice;

    tGeometryBufferVRamAllocator() = default;

    // Lets go of every slice, allocates and locks the buffer, and frees all of it as one range.
    bool fAllocate(tDevice& device, const tVertexFormat& format, u32 vertexCount, u32 flags);

    // Copies into the CPU copy and notes the range; no device call.
    bool fCopyVertices(const void* source, u32 count, u32 first) override;
    // Notes the range the caller writes at the address.
    u8* fGetVertex(u32 index, u32 count = 0) override;
    // Sends the noted ranges.
    void fUnlockAll() override { fSendPendingWrites(); }

private:
    friend class tSliceAllocator<tGeometryBufferVRam, tGeometryBufferVRamAllocator>;
    void fBaseUnlock(u32 first, u32 count) { tGeometryBufferVRam::fUnlock(first, count); }
};

// A vertex range held by its user.
using tGeometryBufferVRamSlice = tGeometryBufferVRamAllocator::tSlice;

void fBeginFrameAllAllocators();
void fEndFrameAllAllocators();
} // namespace Ekr::Gfx
