/*
 * Replaces, moves and frees one block of resource memory, changing pointer and size together so
 * that no block means size 0. fAlloc and fAdopt drop the old block through fFree, which deletes
 * the read step as well, while fRealloc keeps the step.
 */
#include "engine/resource/depot/tLoadInPlaceResourceBuffer.hpp"

#include "engine/base/memory/tMemoryProviders.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr
{
tLoadInPlaceResourceBuffer* tLoadInPlaceResourceBuffer::fCreate() noexcept
{
    // The count starts at 0, so the caller must take a reference; fRelease without one would wrap
    // it to 4294967295.
    return new tLoadInPlaceResourceBuffer();
}

void tLoadInPlaceResourceBuffer::fRelease() noexcept
{
    if (--mRefCount == 0)
    {
        delete this;
    }
}

void tLoadInPlaceResourceBuffer::fAlloc(u32 size, const tAllocStamp& stamp) noexcept
{
    // A block held from before is let go first, so a failure can never leave an old size
    // standing for a block that is gone.
    fFree();
    mData = static_cast<u8*>(tResourceMemoryProvider::fInstance().fAlloc(size, stamp));
    if (mData != nullptr)
    {
        mSize = size;
    }
}

void tLoadInPlaceResourceBuffer::fAdopt(u8* data, u32 size) noexcept
{
    // `data` must not be the block already held, which is freed here.
    fFree();
    mData = data;
    mSize = data != nullptr ? size : 0;
}

void tLoadInPlaceResourceBuffer::fFree() noexcept
{
    if (mData != nullptr)
    {
        tResourceMemoryProvider::fInstance().fFree(mData);
    }
    mData = nullptr;
    mSize = 0;
    // fRanOn compares addresses, and a later block could get the same one, so the step goes with
    // its block.
    delete mReadStep;
    mReadStep = nullptr;
}

void tLoadInPlaceResourceBuffer::fSetReadStep(tResourceReadStep* step) noexcept
{
    delete mReadStep;
    mReadStep = step;
}

tResourceReadStep* tLoadInPlaceResourceBuffer::fTakeReadStep() noexcept
{
    tResourceReadStep* step = mReadStep;
    mReadStep = nullptr;
    return step;
}

void tLoadInPlaceResourceBuffer::fRealloc(u32 size) noexcept
{
    tResourceMemoryProvider& heap = tResourceMemoryProvider::fInstance();
    const tAllocStamp* recorded = mData != nullptr ? heap.fGetAllocStamp(mData) : nullptr;
    const tAllocStamp relocated("Relocated Resource", __FILE__, __LINE__, "", size);
    const tAllocStamp& stamp = recorded != nullptr ? *recorded : relocated;
    auto* moved = static_cast<u8*>(heap.fAlloc(size, stamp));
    if (moved == nullptr)
    {
        return;
    }
    if (mData != nullptr)
    {
        // Growing from 100 to 160 bytes copies 100 and leaves the last 60 unset; shrinking to 40
        // copies 40.
        std::memcpy(moved, mData, std::min(size, mSize));
        heap.fFree(mData);
    }
    mData = moved;
    mSize = size;
}
} // namespace Ekr
