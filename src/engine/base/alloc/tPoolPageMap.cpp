#include "engine/base/alloc/tPoolPageMap.hpp"

#include <cstdlib>

namespace Ekr
{
namespace
{
enum class eSide
{
    // The page runs from an offset to the granule's end (also a whole granule).
    cHigh,
    // The page ends inside the granule.
    cLow,
};

struct tPart
{
    eSide mSide;
    u64 mOffset;
};

// The part of a page [start, end) that lies in one of its granules.
tPart fPartIn(std::uintptr_t granule, std::uintptr_t start, std::uintptr_t end) noexcept
{
    constexpr std::uintptr_t mask = tPoolPageMap::cGranuleBytes - 1;
    if (granule == start >> tPoolPageMap::cGranuleBits)
    {
        return {eSide::cHigh, start & mask};
    }
    if (granule == (end - 1) >> tPoolPageMap::cGranuleBits && (end & mask) != 0)
    {
        return {eSide::cLow, end & mask};
    }
    return {eSide::cHigh, 0};
}
} // namespace

tPoolPageMap::~tPoolPageMap()
{
    for (std::atomic<tLeaf*>& leaf : mLeaves)
    {
        std::free(leaf.load(std::memory_order_relaxed));
    }
}

std::atomic<u64>* tPoolPageMap::fWord(std::uintptr_t granule, bool make) noexcept
{
    std::atomic<tLeaf*>& slot = mLeaves[granule >> (cLeafShift - cGranuleBits)];
    tLeaf* leaf = slot.load(std::memory_order_relaxed);
    if (leaf == nullptr && make)
    {
        // Zeroed memory is a leaf of empty words.
        leaf = static_cast<tLeaf*>(std::calloc(1, sizeof(tLeaf)));
        slot.store(leaf, std::memory_order_release);
    }
    return leaf != nullptr ? &leaf->mWords[granule & (cLeafWords - 1)] : nullptr;
}

bool tPoolPageMap::fAdd(const void* page, u32 bytes, u32 pool) noexcept
{
    const auto start = reinterpret_cast<std::uintptr_t>(page);
    const std::uintptr_t end = start + bytes;
    if (bytes < cGranuleBytes || pool >= 0xFF || ((end - 1) >> cAddressBits) != 0)
    {
        return false;
    }
    const std::uintptr_t first = start >> cGranuleBits;
    const std::uintptr_t last = (end - 1) >> cGranuleBits;
    std::lock_guard<std::mutex> lock(mWriteLock);
    for (std::uintptr_t granule = first; granule <= last; ++granule)
    {
        const std::atomic<u64>* word = fWord(granule, true);
        if (word == nullptr)
        {
            return false;
        }
        const u64 value = word->load(std::memory_order_relaxed);
        const bool lowTaken = (value >> cLowPoolShift & 0xFF) != 0;
        const bool highTaken = (value >> cHighPoolShift & 0xFF) != 0;
        const tPart part = fPartIn(granule, start, end);
        const bool overlaps =
            part.mSide == eSide::cHigh
                ? highTaken || (lowTaken && (value & cOffsetMask) > part.mOffset)
                : lowTaken || (highTaken && (value >> cHighStartShift & cOffsetMask) < part.mOffset);
        if (overlaps)
        {
            return false;
        }
    }
    const u64 tag = pool + 1;
    for (std::uintptr_t granule = first; granule <= last; ++granule)
    {
        std::atomic<u64>* word = fWord(granule, false);
        const u64 value = word->load(std::memory_order_relaxed);
        const tPart part = fPartIn(granule, start, end);
        const u64 bits = part.mSide == eSide::cHigh
                             ? (part.mOffset << cHighStartShift) | (tag << cHighPoolShift)
                             : part.mOffset | (tag << cLowPoolShift);
        word->store(value | bits, std::memory_order_release);
    }
    return true;
}

void tPoolPageMap::fRemove(const void* page, u32 bytes) noexcept
{
    const auto start = reinterpret_cast<std::uintptr_t>(page);
    const std::uintptr_t end = start + bytes;
    if (bytes < cGranuleBytes || ((end - 1) >> cAddressBits) != 0)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(mWriteLock);
    for (std::uintptr_t granule = start >> cGranuleBits; granule <= (end - 1) >> cGranuleBits; ++granule)
    {
        std::atomic<u64>* word = fWord(granule, false);
        if (word == nullptr)
        {
            continue;
        }
        const u64 value = word->load(std::memory_order_relaxed);
        const u64 keep = fPartIn(granule, start, end).mSide == eSide::cHigh ? 0x00000000FFFFFFFFull
                                                                            : 0xFFFFFFFF00000000ull;
        word->store(value & keep, std::memory_order_release);
    }
}
} // namespace Ekr
