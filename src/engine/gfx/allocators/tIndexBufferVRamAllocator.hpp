#pragma once

// The index slice allocator: the twin of the vertex one over an index buffer.

#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/gfx/device/tIndexBufferVRam.hpp"

namespace Ekr::Gfx
{
class tIndexBufferVRamAllocator final : public tSliceAllocator<tIndexBufferVRam, tIndexBufferVRamAllocator>
{
public:
    using tSlice = tSliceAllocator::tSlice;

    tIndexBufferVRamAllocator() = default;

    // Lets go of every slice, allocates (no indices per instance) and locks the buffer, and
    // frees all of it as one range.
    bool fAllocate(tDevice& device, const tIndexFormat& format, u32 indexCount, u32 primitiveCount,
                   u32 flags);

    bool fCopyIndices(const void* source, u32 count, u32 first) override;
    u8* fGetIndex(u32 first, u32 count = 0) override;
    void fUnlockAll() override { fSendPendingWrites(); }

private:
    friend class tSliceAllocator<tIndexBufferVRam, tIndexBufferVRamAllocator>;
    void fBaseUnlock(u32 first, u32 count) { tIndexBufferVRam::fUnlock(first, count); }
};

// An index range held by its user.
using tIndexBufferVRamSlice = tIndexBufferVRamAllocator::tSlice;

void fBeginFrameAllIndexAllocators();
void fEndFrameAllIndexAllocators();
} // namespace Ekr::Gfx
