#pragma once

// A heap for tests: the C runtime's heap, counting the blocks that reach it, and refusing
// every request while told to.

#include "engine/base/memory/tMallocHeap.hpp"

namespace Ekr
{
class tCountingHeap : public tMallocHeap
{
public:
    explicit tCountingHeap(const char* name = "counting heap") : tMallocHeap(name) {}

    int mAllocs = 0;
    int mFrees = 0;
    int mLive = 0;
    bool mRefuse = false;

protected:
    void* fDoAlloc(u32 size, const tAllocStamp& stamp) override
    {
        if (mRefuse)
        {
            return nullptr;
        }
        ++mAllocs;
        ++mLive;
        return tMallocHeap::fDoAlloc(size, stamp);
    }

    void fDoFree(void* block) override
    {
        if (block != nullptr)
        {
            ++mFrees;
            --mLive;
        }
        tMallocHeap::fDoFree(block);
    }
};
} // namespace Ekr
