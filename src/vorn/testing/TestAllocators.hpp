#pragma once

// Allocators for Vorn's tests: one that fails on demand (and keeps the largest request), an arena
// over a block the test owns that registers its address range so that releases without an owner
// find it, and a capture of the library's messages while it lives. Each belongs to the test that
// makes it and is used on that test's thread.

#include "vorn/base/Output.hpp"
#include "vorn/memory/Allocator.hpp"
#include "vorn/memory/AllocatorRegistry.hpp"

#include <cstdlib>
#include <string>

namespace Vorn::Testing
{
// Serves from the default allocator until told to fail: after `failAfter` more successes every
// request answers null. Requests above a size limit answer null too, as a system out of memory
// would, and the largest request is kept, so that a reader can be shown to ask for no more memory
// than its input can fill.
class FailingAllocator final : public Allocator
{
public:
    static constexpr U32 NEVER = 0xFFFFFFFFu;

    void FailAfter(U32 successes) { mSuccessesLeft = successes; }
    void RefuseAbove(size_t bytes) { mSizeLimit = bytes; }
    U32 GetAllocations() const { return mAllocations; }
    U32 GetFrees() const { return mFrees; }
    size_t GetLargestRequest() const { return mLargestRequest; }

    void* Allocate(size_t size) noexcept override
    {
        if (!Take(size))
            return nullptr;
        return GetDefaultAllocator()->Allocate(size);
    }
    void* AllocateAligned(size_t size, size_t alignment) noexcept override
    {
        if (!Take(size))
            return nullptr;
        return GetDefaultAllocator()->AllocateAligned(size, alignment);
    }
    void* Reallocate(void* block, size_t size) noexcept override
    {
        if (!Take(size))
            return nullptr;
        return GetDefaultAllocator()->Reallocate(block, size);
    }
    void* ReallocateAligned(void* block, size_t size, size_t alignment) noexcept override
    {
        if (!Take(size))
            return nullptr;
        return GetDefaultAllocator()->ReallocateAligned(block, size, alignment);
    }
    void Free(void* block) noexcept override
    {
        ++mFrees;
        GetDefaultAllocator()->Free(block);
    }
    size_t GetGranularity() const noexcept override { return 8; }
    size_t GetBlockSize(const void* block, size_t& overhead) const noexcept override
    {
        return GetDefaultAllocator()->GetBlockSize(block, overhead);
    }
    size_t GetDefaultAlignment() const noexcept override { return 8; }
    const char* GetName() const noexcept override { return "Failing"; }

private:
    bool Take(size_t size)
    {
        if (size > mLargestRequest)
            mLargestRequest = size;
        if (mSuccessesLeft == 0 || size > mSizeLimit)
            return false;
        if (mSuccessesLeft != NEVER)
            --mSuccessesLeft;
        ++mAllocations;
        return true;
    }

    U32 mSuccessesLeft = NEVER;
    size_t mSizeLimit = ~size_t(0);
    size_t mLargestRequest = 0;
    U32 mAllocations = 0;
    U32 mFrees = 0;
};

// A bump arena over one block whose range is registered with the allocator registry.
class ArenaAllocator final : public Allocator
{
public:
    explicit ArenaAllocator(size_t size) : mBase(static_cast<U8*>(std::malloc(size))), mSize(size)
    {
        AllocatorRegistry::Get().RegisterRange(mBase, mSize, this);
    }
    ~ArenaAllocator() override
    {
        AllocatorRegistry::Get().UnregisterRange(mBase);
        std::free(mBase);
    }

    U32 GetFrees() const { return mFrees; }

    void* Allocate(size_t size) noexcept override
    {
        size = (size + 7) & ~size_t(7);
        if (mUsed + size > mSize)
            return nullptr;
        void* block = mBase + mUsed;
        mUsed += size;
        return block;
    }
    void* AllocateAligned(size_t size, size_t) noexcept override { return Allocate(size); }
    void* Reallocate(void*, size_t) noexcept override { return nullptr; }
    void* ReallocateAligned(void*, size_t, size_t) noexcept override { return nullptr; }
    void Free(void*) noexcept override { ++mFrees; }
    size_t GetGranularity() const noexcept override { return 8; }
    size_t GetBlockSize(const void*, size_t& overhead) const noexcept override
    {
        overhead = 0;
        return 0;
    }
    size_t GetDefaultAlignment() const noexcept override { return 8; }
    const char* GetName() const noexcept override { return "Arena"; }

private:
    U8* mBase;
    size_t mSize;
    size_t mUsed = 0;
    U32 mFrees = 0;
};

// Collects the library's messages while it lives.
class CapturedOutput
{
public:
    CapturedOutput() { AddMessageOutput(&CapturedOutput::Write, this); }
    ~CapturedOutput() { RemoveMessageOutput(&CapturedOutput::Write, this); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    const std::string& Text() const { return mText; }

private:
    static void Write(void* context, U32, const char* text)
    {
        static_cast<CapturedOutput*>(context)->mText += text;
    }

    std::string mText;
};
} // namespace Vorn::Testing
