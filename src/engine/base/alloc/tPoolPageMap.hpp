#pragma once

// Which pool of a pool-based heap owns an address, answered without a lock. The address space
// is cut into granules of 64 KiB, and every page starts on a granule and covers whole granules,
// so a granule belongs to at most one page: one byte per granule names its pool. The pool of
// an address is then the byte its granule number picks, in a leaf of 4 GiB of address space;
// no decoding, no comparison. Leaves are taken zeroed from the C runtime on first use (the map
// must not lean on the heaps it serves) and kept until the map goes. A root slot without a leaf
// points at one shared leaf of zeros, so a look-up never tests for a missing leaf.
//
// Readers never wait; pages are added and removed under the map's own lock. The map's root is
// half a megabyte: heaps that hold one are not made on a stack.

#include "engine/base/core/Types.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Ekr
{
class tPoolPageMap
{
public:
    static constexpr u32 cGranuleBits = 16;
    static constexpr u32 cGranuleBytes = 1u << cGranuleBits;
    // Answer of fFind for an address in no page.
    static constexpr s32 cNoPool = -1;
    // Pools a map tells apart; a page's byte holds its pool + 1.
    static constexpr u32 cMaxPools = 255;

    tPoolPageMap() noexcept;
    ~tPoolPageMap();
    tPoolPageMap(const tPoolPageMap&) = delete;
    tPoolPageMap& operator=(const tPoolPageMap&) = delete;

    // False when the page does not start on a granule, is not a whole number of granules long
    // (or is empty), lies outside the mapped address space, overlaps a page already added, or a
    // leaf could not be made; the pool must be below cMaxPools.
    bool fAdd(const void* page, u32 bytes, u32 pool) noexcept;
    // Forgets a page given to fAdd; other pages' granules are left alone.
    void fRemove(const void* page, u32 bytes) noexcept;

    // The pool index + 1 whose page holds the address, or 0: the inline free paths take it as
    // it is.
    u32 fTag(const void* address) const noexcept
    {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        if ((at >> cAddressBits) != 0) [[unlikely]]
        {
            return 0;
        }
        const tLeaf* leaf = mLeaves[at >> cLeafShift].load(std::memory_order_acquire);
        return leaf->mPools[(at >> cGranuleBits) & (cLeafGranules - 1)].load(std::memory_order_acquire);
    }
    // The pool index whose page holds the address, or cNoPool.
    s32 fFind(const void* address) const noexcept { return static_cast<s32>(fTag(address)) - 1; }

private:
    static constexpr u32 cAddressBits = 48;
    static constexpr u32 cLeafShift = 32;
    static constexpr u32 cLeafGranules = 1u << (cLeafShift - cGranuleBits);

    struct tLeaf
    {
        std::atomic<u8> mPools[cLeafGranules];
    };
    // The leaf of every root slot that has none of its own; never written.
    static const tLeaf sNoPages;

    std::atomic<u8>* fGranule(std::uintptr_t granule, bool make) noexcept;

    std::mutex mWriteLock;
    std::atomic<const tLeaf*> mLeaves[1u << (cAddressBits - cLeafShift)];
};
} // namespace Ekr
