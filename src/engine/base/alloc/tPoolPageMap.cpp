/*
 * Maps each granule of the address space to the pool that owns it, in two levels: a fixed array of
 * leaf pointers, and leaves with one byte per granule holding the pool + 1, or 0 for none. fAdd
 * and fRemove write under one lock and reach the bytes through fGranule, which makes leaves on
 * demand. Leaves are freed only by the destructor, so a pointer to one stays good for the map's
 * lifetime.
 */
#include "engine/base/alloc/tPoolPageMap.hpp"

#include <cstdlib>

namespace Ekr
{
// Every slot without a leaf of its own points here, so a lookup reads 0 instead of testing for
// null.
constinit const tPoolPageMap::tLeaf tPoolPageMap::sNoPages{};

tPoolPageMap::tPoolPageMap() noexcept
{
    for (std::atomic<const tLeaf*>& leaf : mLeaves)
    {
        leaf.store(&sNoPages, std::memory_order_relaxed);
    }
}

tPoolPageMap::~tPoolPageMap()
{
    for (std::atomic<const tLeaf*>& slot : mLeaves)
    {
        const tLeaf* leaf = slot.load(std::memory_order_relaxed);
        // The shared empty leaf is static and did not come from calloc, so it must not be freed.
        if (leaf != &sNoPages)
        {
            std::free(const_cast<tLeaf*>(leaf));
        }
    }
}

// The granule's high bits choose the leaf, its low bits the byte. Gives null if the leaf is absent
// and make is false, or if memory runs out. Callers hold mWriteLock, so no leaf is made twice.
std::atomic<u8>* tPoolPageMap::fGranule(std::uintptr_t granule, bool make) noexcept
{
    std::atomic<const tLeaf*>& slot = mLeaves[granule >> (cLeafShift - cGranuleBits)];
    const tLeaf* leaf = slot.load(std::memory_order_relaxed);
    if (leaf == &sNoPages)
    {
        if (!make)
        {
            return nullptr;
        }
        // Zeroed memory is a leaf of granules in no page.
        auto* made = static_cast<tLeaf*>(std::calloc(1, sizeof(tLeaf)));
        if (made == nullptr)
        {
            return nullptr;
        }
        // Release order lets a thread that acquires the pointer see the zeroed bytes.
        slot.store(made, std::memory_order_release);
        leaf = made;
    }
    return const_cast<std::atomic<u8>*>(&leaf->mPools[granule & (cLeafGranules - 1)]);
}

bool tPoolPageMap::fAdd(const void* page, u32 bytes, u32 pool) noexcept
{
    const auto start = reinterpret_cast<std::uintptr_t>(page);
    const std::uintptr_t end = start + bytes;
    // Or-ing start and size tests both alignments with one mask. The last byte is checked, not the
    // end, so a page may finish exactly at the top of the range.
    if (bytes == 0 || ((start | bytes) & (cGranuleBytes - 1)) != 0 || pool >= cMaxPools ||
        ((end - 1) >> cAddressBits) != 0)
    {
        return false;
    }
    const std::uintptr_t first = start >> cGranuleBits;
    const std::uintptr_t last = (end - 1) >> cGranuleBits;
    std::lock_guard<std::mutex> lock(mWriteLock);
    // This pass only makes leaves and looks for granules already taken, so a failure leaves no
    // granule marked.
    for (std::uintptr_t granule = first; granule <= last; ++granule)
    {
        const std::atomic<u8>* entry = fGranule(granule, true);
        if (entry == nullptr || entry->load(std::memory_order_relaxed) != 0)
        {
            return false;
        }
    }
    for (std::uintptr_t granule = first; granule <= last; ++granule)
    {
        // Pool 0 is stored as 1, since 0 means no pool. The first pass made every leaf, so the
        // lookup cannot give null.
        fGranule(granule, false)->store(static_cast<u8>(pool + 1), std::memory_order_release);
    }
    return true;
}

void tPoolPageMap::fRemove(const void* page, u32 bytes) noexcept
{
    const auto start = reinterpret_cast<std::uintptr_t>(page);
    const std::uintptr_t end = start + bytes;
    if (bytes == 0 || ((start | bytes) & (cGranuleBytes - 1)) != 0 || ((end - 1) >> cAddressBits) != 0)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(mWriteLock);
    for (std::uintptr_t granule = start >> cGranuleBits; granule <= (end - 1) >> cGranuleBits; ++granule)
    {
        // Without a leaf the granule already reads 0, so none is made just to clear it.
        if (std::atomic<u8>* entry = fGranule(granule, false))
        {
            entry->store(0, std::memory_order_release);
        }
    }
}
} // namespace Ekr
