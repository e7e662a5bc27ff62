#pragma once

// A heap that recycles blocks of equal size: a freed block waits for a request of exactly its
// size and is never returned to the parent. Used by one thread at a time (the Flash UI layer).

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/alloc/tHeap.hpp"

namespace Ekr
{
struct tEFABlock
{
    // The size requested when the block was first made.
    u32 mSize;
    void* mAddress;
};

class tEFAHeap : public tHeap
{
public:
    tEFAHeap(const char* name, tHeap* parent) noexcept : tHeap(name), mParent(parent) {}

    void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) override;
    u32 fGetAllocSize(void* block) override;
    void fDumpUsage(tFixedString& text) override;
    // The bytes the heap holds: its blocks and its own bookkeeping.
    virtual u32 fFootprint();

    const tGrowableArray<tEFABlock>& fAllocated() const noexcept { return mAllocated; }
    const tGrowableArray<tEFABlock>& fFreeBlocks() const noexcept { return mFree; }

protected:
    void* fDoAlloc(u32 size, const tAllocStamp& stamp) override;
    void fDoFree(void* block) override;

private:
    u32 fOverhead() const noexcept;

    tHeap* mParent;
    tGrowableArray<tEFABlock> mAllocated;
    tGrowableArray<tEFABlock> mFree;
};
} // namespace Ekr
