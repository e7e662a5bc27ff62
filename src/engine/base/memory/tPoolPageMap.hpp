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
        const u64 offset = at & (cGranuleBytes - 1);
        if (offset < (word & cOffsetMask) && (word >> cLowPoolShift & 0xFF) != 0)
        {
            return static_cast<s32>((word >> cLowPoolShift & 0xFF) - 1);
        }
        if (offset >= (word >> cHighStartShift & cOffsetMask) && (word >> cHighPoolShift & 0xFF) != 0)
        {
            return static_cast<s32>((word >> cHighPoolShift & 0xFF) - 1);
        }
        return cNoPool;
    }

private:
    // A word: the end offset of the page that ends in the granule (bits 0-19) and its pool + 1
    // (bits 20-27), the start offset of the page that starts in it (bits 32-51) and its pool + 1
    // (bits 52-59). Pool 0 in the word means no such page.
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
