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

TEST(PoolPageMap, PagesSharingAGranuleAndTheGapsBetweenThem)
{
    constexpr std::uintptr_t base = 0x7F0000000000;
    const auto owner = std::make_unique<tPoolPageMap>();
    tPoolPageMap& map = *owner;
    // Pool 3: [base + 0x100, base + 0x20100); pool 7 starts in the same granule as pool 3
    // ends, after a gap of 0x40 bytes.
    ASSERT_TRUE(map.fAdd(fAt(base + 0x100), 0x20000, 3));
    ASSERT_TRUE(map.fAdd(fAt(base + 0x20140), 0x10000, 7));
    const struct
    {
        std::uintptr_t mAddress;
        s32 mPool;
    } cases[] = {{base + 0xFF, tPoolPageMap::cNoPool},
                 {base + 0x100, 3},
                 {base + 0x1FFFF, 3},
                 {base + 0x200FF, 3},
                 {base + 0x20100, -1},
                 {base + 0x2013F, -1},
                 {base + 0x20140, 7},
                 {base + 0x3013F, 7},
                 {base + 0x30140, -1},
                 {0x1000000000000, -1},
                 {0x10000, -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(map.fFind(fAt(c.mAddress)), c.mPool) << std::hex << c.mAddress;
    }

    EXPECT_FALSE(map.fAdd(fAt(base + 0x20000), 0x10000, 1)) << "overlaps the end of pool 3";
    EXPECT_FALSE(map.fAdd(fAt(base + 0x40000), 0xFFFF, 1)) << "shorter than a granule";
    EXPECT_EQ(map.fFind(fAt(base + 0x40000)), tPoolPageMap::cNoPool);

    map.fRemove(fAt(base + 0x100), 0x20000);
    EXPECT_EQ(map.fFind(fAt(base + 0x100)), tPoolPageMap::cNoPool);
    EXPECT_EQ(map.fFind(fAt(base + 0x200FF)), tPoolPageMap::cNoPool);
    EXPECT_EQ(map.fFind(fAt(base + 0x20140)), 7) << "its neighbour in the granule stays";
    EXPECT_TRUE(map.fAdd(fAt(base), 0x20140, 0)) << "the freed room is taken again";
    EXPECT_EQ(map.fFind(fAt(base + 0x2013F)), 0);
}
} // namespace Ekr
