/*
 * Carves chunks into slots and moves blocks between callers and each chunk's own free list. Create
 * has to run first, as Allocate answers null while the geometry is unset. Allocate takes from the
 * front chunk and, when no listed block is free, brings in the spare or a new chunk; Free finds
 * the chunk by address arithmetic and retires it once empty. The spare stands outside the list,
 * the chunk count and the free count, so these must change together.
 */
#include "vorn/memory/ObjectPool.hpp"

#include <cmath>
#include <cstring>

namespace Vorn
{
namespace
{
constexpr U32 kEndOfList = 0xFFFFFFFFu;
} // namespace

// An alignment of 0 becomes 1, because Create divides by it.
ObjectPool::ObjectPool(U32 blockSize, U32 alignment) noexcept
    : mBlockSize(blockSize), mAlignment(alignment ? alignment : 1)
{
}

ObjectPool::~ObjectPool()
{
    DestroyAll(true);
}

U32 ObjectPool::GetInUseCount() const noexcept
{
    RecursiveSpinLock::Scope lock(mLock);
    return mChunkCount * mBlocksPerChunk - mFreeBlocks;
}

U8* ObjectPool::SlotBody(Chunk* chunk, U32 index) const noexcept
{
    // With a 24-byte header and alignment 8 the padding is 4, so slot 0 has its index at offset 28
    // and its body at 32. Free reverses this sum, so the two must stay in step.
    return reinterpret_cast<U8*>(chunk) + sizeof(Chunk) + mHeaderPadding + size_t(index) * Stride() + 4;
}

void ObjectPool::Create(U32 blocksPerChunk, U32 maximumBlocks, F32 preallocated, U32 extraBytes) noexcept
{
    RecursiveSpinLock::Scope lock(mLock);
    if (blocksPerChunk == 0)
        blocksPerChunk = 1;
    mFreeBlocks = 0;
    // A free body stores a 4-byte link, so smaller blocks grow to 4.
    mSlotSize = extraBytes + (mBlockSize < 5 ? 4 : mBlockSize);
    // Bodies follow the chunk header and a 4-byte slot index: pad both to the alignment.
    const U32 headed = static_cast<U32>(sizeof(Chunk)) + 4;
    mHeaderPadding = headed % mAlignment == 0 ? 0 : mAlignment - headed % mAlignment;
    mSlotPadding = (mSlotSize + 4) % mAlignment == 0 ? 0 : mAlignment - (mSlotSize + 4) % mAlignment;
    // The limit rounds up to whole chunks: 100 blocks at 16 per chunk need 7, which gives 112. The
    // sum is 64-bit because NO_LIMIT plus 15 would wrap.
    const U64 chunksNeeded = (U64(maximumBlocks) + blocksPerChunk - 1) / blocksPerChunk;
    const U64 total64 = U64(blocksPerChunk) * chunksNeeded;
    const U32 total = total64 > 0xFFFFFFFFu ? NO_LIMIT : static_cast<U32>(total64);
    mChunkCount = 0;
    mSpare = nullptr;
    const U32 chunks = total / blocksPerChunk;
    mBlocksPerChunk = chunks < 2 ? total : blocksPerChunk;
    if (mBlocksPerChunk == 0)
        mBlocksPerChunk = blocksPerChunk;
    mMaximumChunks = chunks == 0 ? 1 : chunks;
    mReleaseThreshold = static_cast<U32>(mBlocksPerChunk * 0.6);
    if (total != NO_LIMIT)
    {
        const U32 count =
            static_cast<U32>(std::ceil(static_cast<F64>(chunks < 1 ? 1 : chunks) * preallocated));
        // A failed chunk ends the preallocation without an error; Allocate tries again when it
        // needs one.
        for (U32 i = 0; i < count; ++i)
        {
            if (!AddChunk())
                break;
        }
    }
}

bool ObjectPool::AddChunk() noexcept
{
    const size_t size = sizeof(Chunk) + mHeaderPadding + size_t(Stride()) * mBlocksPerChunk;
    auto* chunk = static_cast<Chunk*>(AllocateAligned(KIND_ALLOC, size, mAlignment, mHandle.allocator));
    if (!chunk)
        return false;
    chunk->next = nullptr;
    chunk->previous = nullptr;
    chunk->freeCount = mBlocksPerChunk;
    chunk->freeHead = kEndOfList;
    // Linking upwards leaves the highest slot as the head. The words go through memcpy since with
    // alignment 1 they may lie unaligned.
    for (U32 i = 0; i < mBlocksPerChunk; ++i)
    {
        U8* body = SlotBody(chunk, i);
        std::memcpy(body - 4, &i, 4);
        std::memcpy(body, &chunk->freeHead, 4);
        chunk->freeHead = i;
    }
    PushFront(chunk);
    mFreeBlocks += mBlocksPerChunk;
    ++mChunkCount;
    return true;
}

void ObjectPool::Unlink(Chunk* chunk) noexcept
{
    if (chunk->previous)
        chunk->previous->next = chunk->next;
    else
        mFirst = chunk->next;
    if (chunk->next)
        chunk->next->previous = chunk->previous;
    else
        mLast = chunk->previous;
    chunk->next = nullptr;
    chunk->previous = nullptr;
}

void ObjectPool::PushFront(Chunk* chunk) noexcept
{
    chunk->previous = nullptr;
    chunk->next = mFirst;
    if (mFirst)
        mFirst->previous = chunk;
    else
        mLast = chunk;
    mFirst = chunk;
}

void ObjectPool::PushBack(Chunk* chunk) noexcept
{
    chunk->next = nullptr;
    chunk->previous = mLast;
    if (mLast)
        mLast->next = chunk;
    else
        mFirst = chunk;
    mLast = chunk;
}

void ObjectPool::ReleaseChunk(Chunk* chunk) noexcept
{
    mHandle.Deallocate(chunk);
}

void* ObjectPool::Allocate() noexcept
{
    RecursiveSpinLock::Scope lock(mLock);
    if (mBlocksPerChunk == 0)
        return nullptr;
    if (mFreeBlocks == 0)
    {
        if (mChunkCount >= mMaximumChunks)
            return nullptr;
        if (mSpare)
        {
            // The spare was retired with its free list whole, so relinking and counting it is
            // enough.
            PushFront(mSpare);
            mSpare = nullptr;
            mFreeBlocks += mBlocksPerChunk;
            ++mChunkCount;
        }
        else if (!AddChunk())
            return nullptr;
    }
    // A free block exists by now and full chunks sit at the back, so the front chunk has one.
    Chunk* chunk = mFirst;
    const U32 index = chunk->freeHead;
    U8* body = SlotBody(chunk, index);
    std::memcpy(&chunk->freeHead, body, 4);
    if (--chunk->freeCount == 0 && chunk != mLast)
    {
        Unlink(chunk);
        PushBack(chunk);
    }
    --mFreeBlocks;
    return body;
}

void ObjectPool::Free(void* block) noexcept
{
    if (!block)
        return;
    RecursiveSpinLock::Scope lock(mLock);
    U8* body = static_cast<U8*>(block);
    // The block must come from this pool with the index word before it intact, since the chunk's
    // address is computed from that word.
    U32 index;
    std::memcpy(&index, body - 4, 4);
    auto* chunk =
        reinterpret_cast<Chunk*>(body - 4 - size_t(index) * Stride() - mHeaderPadding - sizeof(Chunk));
    std::memcpy(body, &chunk->freeHead, 4);
    chunk->freeHead = index;
    ++chunk->freeCount;
    if (chunk != mFirst)
    {
        Unlink(chunk);
        PushFront(chunk);
    }
    // With 4 blocks per chunk the threshold is 2, so a third free block drops the old spare; this
    // chunk is then close to becoming the next one.
    if (mSpare && chunk->freeCount > mReleaseThreshold)
    {
        ReleaseChunk(mSpare);
        mSpare = nullptr;
    }
    if (chunk->freeCount == mBlocksPerChunk)
    {
        Unlink(chunk);
        // The block being freed is not counted yet: a chunk of 4 has 3 counted, so this may wrap
        // below zero until the increment at the end restores it.
        mFreeBlocks -= mBlocksPerChunk;
        --mChunkCount;
        if (mSpare)
            ReleaseChunk(chunk);
        else
            mSpare = chunk;
    }
    ++mFreeBlocks;
}

void ObjectPool::DestroyAll(bool reset) noexcept
{
    RecursiveSpinLock::Scope lock(mLock);
    while (mFirst)
    {
        Chunk* chunk = mFirst;
        Unlink(chunk);
        if (reset)
            chunk->freeCount = mBlocksPerChunk;
        --mChunkCount;
        // Clamped so that the count stops at zero, as a reset chunk claims all its blocks free,
        // even those in use.
        mFreeBlocks -= chunk->freeCount < mFreeBlocks ? chunk->freeCount : mFreeBlocks;
        ReleaseChunk(chunk);
    }
    if (mSpare)
    {
        ReleaseChunk(mSpare);
        mSpare = nullptr;
    }
    if (reset)
        mFreeBlocks = 0;
}
} // namespace Vorn
