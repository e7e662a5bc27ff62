/*
 * Takes one page map through adding, look-up, refusal and removal, using made-up addresses that
 * the test itself never dereferences. The steps share the map and build on each other: the
 * refusals need the pages added first, and the last add fits only after the removal.
 */
#include "engine/base/alloc/tPoolPageMap.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace Ekr
{
namespace
{
const void* fAt(std::uintptr_t address)
{
    return reinterpret_cast<const void*>(address);
}
} // namespace

TEST(PoolPageMap, NeighbouringPagesAndTheGranulesAroundThem)
{
    // The low 32 bits are zero, so base starts a leaf (root slot 0x7F00) and the offsets below
    // read as places within it; base + 0x100000000 falls in slot 0x7F01.
    constexpr std::uintptr_t base = 0x7F0000000000;
    const auto owner = std::make_unique<tPoolPageMap>();
    tPoolPageMap& map = *owner;
    // Pool 3: [base + 0x10000, base + 0x30000); pool 7 right behind it, one granule long; pool
    // 11 the last granule of a 4 GiB leaf, with pool 0 the first of the next leaf.
    ASSERT_TRUE(map.fAdd(fAt(base + 0x10000), 0x20000, 3));
    ASSERT_TRUE(map.fAdd(fAt(base + 0x30000), 0x10000, 7));
    ASSERT_TRUE(map.fAdd(fAt(base + 0xFFFF0000), 0x10000, 11));
    // Pool 0 is stored as 1, which keeps it apart from a granule without a page.
    ASSERT_TRUE(map.fAdd(fAt(base + 0x100000000), 0x10000, 0));
    const struct
    {
        // Mostly the first and last bytes around page edges. 0x1000000000000 is the first address
        // past 48 bits, and 0x30000 has pool 7's granule number within its leaf but another root
        // slot.
        std::uintptr_t mAddress;
        s32 mPool;
    } cases[] = {{base + 0xFFFF, tPoolPageMap::cNoPool},
                 {base + 0x10000, 3},
                 {base + 0x2FFFF, 3},
                 {base + 0x30000, 7},
                 {base + 0x3FFFF, 7},
                 {base + 0x40000, tPoolPageMap::cNoPool},
                 {base + 0xFFFEFFFF, tPoolPageMap::cNoPool},
                 {base + 0xFFFFFFFF, 11},
                 {base + 0x100000000, 0},
                 {base + 0x10000FFFF, 0},
                 {base + 0x100010000, tPoolPageMap::cNoPool},
                 {0x1000000000000, tPoolPageMap::cNoPool},
                 {0x30000, tPoolPageMap::cNoPool},
                 {0, tPoolPageMap::cNoPool}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(map.fFind(fAt(c.mAddress)), c.mPool) << std::hex << c.mAddress;
    }

    // Refused, and nothing of them entered.
    const struct
    {
        std::uintptr_t mStart;
        u32 mBytes;
        const char* mWhy;
    } refused[] = {{base + 0x20000, 0x20000, "overlaps the end of pool 3 and all of pool 7"},
                   {base + 0x50100, 0x10000, "does not start on a granule"},
                   {base + 0x50000, 0x10100, "not whole granules"},
                   {base + 0x50000, 0, "empty"},
                   {0xFFFFFFFF0000, 0x20000, "ends beyond the mapped address space"}};
    for (const auto& r : refused)
    {
        EXPECT_FALSE(map.fAdd(fAt(r.mStart), r.mBytes, 1)) << r.mWhy;
    }
    // Pool 255 would need the tag 256, which a byte cannot hold.
    EXPECT_FALSE(map.fAdd(fAt(base + 0x50000), 0x10000, tPoolPageMap::cMaxPools)) << "pool out of range";
    EXPECT_EQ(map.fFind(fAt(base + 0x50000)), tPoolPageMap::cNoPool);
    EXPECT_EQ(map.fFind(fAt(base + 0x20000)), 3);
    // This granule is itself inside the mapped space; only the second one of the refused page was
    // beyond it.
    EXPECT_EQ(map.fFind(fAt(0xFFFFFFFF0000)), tPoolPageMap::cNoPool);

    map.fRemove(fAt(base + 0x10000), 0x20000);
    EXPECT_EQ(map.fFind(fAt(base + 0x10000)), tPoolPageMap::cNoPool);
    EXPECT_EQ(map.fFind(fAt(base + 0x2FFFF)), tPoolPageMap::cNoPool);
    EXPECT_EQ(map.fFind(fAt(base + 0x30000)), 7) << "its neighbour stays";
    // Covers granule 0, never used before, and the two just freed, ending right where pool 7
    // begins.
    EXPECT_TRUE(map.fAdd(fAt(base), 0x30000, 254)) << "the freed room is taken again";
    // The highest pool, 254, gives the largest tag a byte holds.
    EXPECT_EQ(map.fTag(fAt(base + 0x2FFFF)), 255u);
}
} // namespace Ekr
