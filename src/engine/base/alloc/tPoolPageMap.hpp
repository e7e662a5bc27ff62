#pragma once

// Which pool of a pool-based heap owns an address, answered without a lock. The address space
// is cut into granules of 64 KiB; a page is at least one granule long, so a granule holds the
// end of at most one page and the start of at most one other, and one 64-bit word per granule
// says both. Words sit in leaves of 4 GiB of address space, taken zeroed from the C runtime
// on first use (the map must not lean on the heaps it serves) and kept until the map goes.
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

    tPoolPageMap() noexcept = default;
    ~tPoolPageMap();
    tPoolPageMap(const tPoolPageMap&) = delete;
    tPoolPageMap& operator=(const tPoolPageMap&) = delete;

    // False when the page is shorter than a granule, lies outside the mapped address space,
    // overlaps a page already added, or a leaf could not be made.
    bool fAdd(const void* page, u32 bytes, u32 pool) noexcept;
    void fRemove(const void* page, u32 bytes) noexcept;
    // The pool index whose page holds the address, or cNoPool.
    s32 fFind(const void* address) const noexcept
    {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        if ((at >> cAddressBits) != 0)
        {
            return cNoPool;
        }
        const tLeaf* leaf = mLeaves[at >> cLeafShift].load(std::memory_order_acquire);
        if (leaf == nullptr)
        {
            return cNoPool;
        }
        const u64 word =
            leaf->mWords[(at >> cGranuleBits) & (cLeafWords - 1)].load(std::memory_order_acquire);
        // Without branches, since blocks of one pool fall on either side of a granule at random:
        // the end offset of an empty low part is 0 and the tag of an empty high part is 0, so that
        // an address in neither page comes out as tag 0, cNoPool.
        const u64 offset = at & (cGranuleBytes - 1);
        const u64 inLow = u64(0) - u64(offset < (word & cOffsetMask));
        const u64 inHigh = u64(0) - u64(offset >= (word >> cHighStartShift & cOffsetMask));
        const u64 tag = ((word >> cLowPoolShift & inLow) | (word >> cHighPoolShift & inHigh & ~inLow)) & 0xFF;
        return static_cast<s32>(tag) - 1;
    }

private:
    // A word: the end offset of the page that ends in the granule (bits 0-19) and its pool + 1
    // (bits 20-27), the start offset of the page that starts in it (bits 32-51) and its pool + 1
    // (bits 52-59); bits 28-31 and 60-63 stay 0. Pool 0 in the word means no such page, and a low
    // part's end offset is never 0 (a page that ends at a granule's start ends in the one before).
    static constexpr u32 cAddressBits = 48;
    static constexpr u32 cLeafShift = 32;
    static constexpr u32 cLeafWords = 1u << (cLeafShift - cGranuleBits);
    static constexpr u64 cOffsetMask = 0xFFFFF;
    static constexpr u32 cLowPoolShift = 20;
    static constexpr u32 cHighStartShift = 32;
    static constexpr u32 cHighPoolShift = 52;

    struct tLeaf
    {
        std::atomic<u64> mWords[cLeafWords];
    };

    std::atomic<u64>* fWord(std::uintptr_t granule, bool make) noexcept;

    std::mutex mWriteLock;
    std::atomic<tLeaf*> mLeaves[1u << (cAddressBits - cLeafShift)] = {};
};
} // namespace Ekr
