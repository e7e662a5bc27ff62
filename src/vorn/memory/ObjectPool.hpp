#pragma once

// Fixed-size blocks for objects made and destroyed at a high rate, handed out from chunks that the
// pool owns and takes from its allocator; blocks belong to the pool and go back to it. Every
// operation takes the pool's re-entrant spin lock, so any thread may allocate and free.

#include "vorn/base/RecursiveSpinLock.hpp"
#include "vorn/memory/Allocation.hpp"

namespace Vorn
{
// Fixed-size blocks handed out from chunks taken from an allocator, so that objects made and
// destroyed at a high rate cost no allocator call each. Chunks with free blocks stay at the front
// of the chunk list, full ones at the back; one completely free chunk is kept as a spare and the
// others are released as they empty.
//
// A chunk is a header, padding, then the slots: a 4-byte slot index, the block body and padding, so
// that every body is aligned. A free body's first word holds the index of the next free slot of its
// chunk, and a block finds its chunk from its slot index.
class ObjectPool
{
public:
    static constexpr U32 NO_LIMIT = 0xFFFFFFFFu;

    ObjectPool(U32 blockSize, U32 alignment) noexcept;
    virtual ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Fixes the geometry; preallocates the given fraction of the chunks unless there is no limit.
    virtual void Create(U32 blocksPerChunk, U32 maximumBlocks, F32 preallocated, U32 extraBytes) noexcept;
    virtual void Free(void* block) noexcept;
    // Null when the chunk limit is reached with no free block, or when a chunk cannot be allocated.
    virtual void* Allocate() noexcept;
    // Releases every chunk straight to the allocator; the reset flag also zeroes the free count.
    void DestroyAll(bool reset) noexcept;

    void SetAllocator(Allocator* allocator, bool ownsMemory = true) noexcept
    {
        mHandle = AllocatorHandle(allocator, ownsMemory);
    }

    U32 GetBlocksPerChunk() const noexcept { return mBlocksPerChunk; }
    U32 GetMaximumChunks() const noexcept { return mMaximumChunks; }
    U32 GetChunkCount() const noexcept { return mChunkCount; }
    U32 GetFreeBlocks() const noexcept { return mFreeBlocks; }
    U32 GetSlotSize() const noexcept { return mSlotSize; }
    U32 GetHeaderPadding() const noexcept { return mHeaderPadding; }
    U32 GetSlotPadding() const noexcept { return mSlotPadding; }
    bool HasSpare() const noexcept { return mSpare != nullptr; }
    // Blocks handed out and not yet freed.
    U32 GetInUseCount() const noexcept;

private:
    struct Chunk
    {
        Chunk* next;
        Chunk* previous;
        U32 freeHead;
        U32 freeCount;
    };

    U32 Stride() const noexcept { return mSlotSize + mSlotPadding + 4; }
    U8* SlotBody(Chunk* chunk, U32 index) const noexcept;
    bool AddChunk() noexcept;
    void Unlink(Chunk* chunk) noexcept;
    void PushFront(Chunk* chunk) noexcept;
    void PushBack(Chunk* chunk) noexcept;
    void ReleaseChunk(Chunk* chunk) noexcept;

    AllocatorHandle mHandle;
    Chunk* mFirst = nullptr;
    Chunk* mLast = nullptr;
    Chunk* mSpare = nullptr;
    mutable RecursiveSpinLock mLock;
    U32 mBlockSize;
    U32 mAlignment;
    U32 mBlocksPerChunk = 0;
    U32 mMaximumChunks = 0;
    U32 mSlotSize = 0;
    U32 mChunkCount = 0;
    U32 mFreeBlocks = 0;
    U32 mReleaseThreshold = 0;
    U32 mHeaderPadding = 0;
    U32 mSlotPadding = 0;
};
} // namespace Vorn
