/*
 * Serves a request from a freed block of exactly the same size when there is one, and from the
 * parent heap otherwise. A block's record moves from the allocated list to the free list when it
 * is freed and back when it is reused, and the block itself stays where it is. Sizes, resizing and
 * the usage report are worked out from these two lists, which are searched from front to back.
 */
#include "engine/base/memory/tEFAHeap.hpp"

#include "engine/base/text/tFixedString.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Ekr
{
namespace
{
// The record of an address, or null.
tEFABlock* fFindBlock(const tGrowableArray<tEFABlock>& blocks, const void* address)
{
    tEFABlock* found = std::find_if(blocks.begin(), blocks.end(),
                                    [address](const tEFABlock& block) { return block.mAddress == address; });
    return found != blocks.end() ? found : nullptr;
}

// Sums in 64 bits, since the 32-bit sizes could overflow together.
u64 fTotalSize(const tGrowableArray<tEFABlock>& blocks)
{
    u64 total = 0;
    for (const tEFABlock& block : blocks)
    {
        total += block.mSize;
    }
    return total;
}
} // namespace

void* tEFAHeap::fDoAlloc(u32 size, const tAllocStamp& stamp)
{
    // A 64-byte request passes over a free block of 128 bytes: larger blocks are not split or
    // lent.
    tEFABlock* reusable = std::find_if(mFree.begin(), mFree.end(),
                                       [size](const tEFABlock& block) { return block.mSize == size; });
    if (reusable != mFree.end())
    {
        // Copied first, because erasing the record would leave `reusable` pointing at another one
        // or past the end.
        const tEFABlock block = *reusable;
        mAllocated.fPushBack(block);
        mFree.fErase(static_cast<u32>(reusable - mFree.begin()));
        return block.mAddress;
    }
    tEFABlock* record = mAllocated.fPushBack({0, nullptr});
    void* address = mParent->fAlloc(size, stamp);
    if (record != nullptr)
    {
        *record = {size, address};
    }
    return address;
}

void tEFAHeap::fDoFree(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    tEFABlock* record = fFindBlock(mAllocated, block);
    // An address without a record is ignored.
    if (record == nullptr)
    {
        return;
    }
    // The record is copied to the free list before the erase that invalidates the pointer to it.
    mFree.fPushBack(*record);
    mAllocated.fErase(static_cast<u32>(record - mAllocated.begin()));
}

u32 tEFAHeap::fGetAllocSize(void* block)
{
    const tEFABlock* record = fFindBlock(mAllocated, block);
    return record != nullptr ? record->mSize : 0;
}

void* tEFAHeap::fRealloc(void* block, u32 size, const tAllocStamp& stamp)
{
    if (block == nullptr)
    {
        return fAlloc(size, stamp);
    }
    const u32 oldSize = fGetAllocSize(block);
    // Shrinking keeps the block and its recorded size.
    if (oldSize >= size)
    {
        return block;
    }
    void* moved = fAlloc(size, stamp);
    if (moved != nullptr)
    {
        // Only the old size is copied, as the old block holds no more.
        std::memcpy(moved, block, oldSize);
        fFree(block);
    }
    return moved;
}

u32 tEFAHeap::fOverhead() const noexcept
{
    return (mAllocated.fCapacity() + mFree.fCapacity()) * static_cast<u32>(sizeof(tEFABlock)) +
           static_cast<u32>(sizeof(tEFAHeap));
}

u32 tEFAHeap::fFootprint()
{
    return static_cast<u32>(fOverhead() + fTotalSize(mAllocated) + fTotalSize(mFree));
}

void tEFAHeap::fDumpUsage(tFixedString& text)
{
    const u64 allocated = fTotalSize(mAllocated);
    text.fAppend("(tEFA)[");
    text.fAppend(mName);
    text.fAppend("] = ");
    fAppendMegabytes(text, allocated);
    text.fAppend("/");
    // The second figure adds the free blocks to the allocated ones.
    fAppendMegabytes(text, allocated + fTotalSize(mFree));
    text.fAppend(", blocks(A/F): ");
    text.fAppendInt(mAllocated.fCount());
    text.fAppend("/");
    text.fAppendInt(mFree.fCount());
    text.fAppend(", ohead: ");
    text.fAppendFloat(fBytesToMB(fOverhead()));
    text.fAppend("\n");
}
} // namespace Ekr
