#include "engine/base/text/tEnumStringMap.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
TEST(EnumStringMap, FindAddAndFindOrAdd)
{
    tEnumStringMap map;
    const tStringPtr shown("EnumStringMap.Shown");
    EXPECT_EQ(map.fFind(shown), nullptr);
    EXPECT_EQ(map.fFind(tStringPtr()), nullptr);

    *map.fAdd(shown) = 7;
    ASSERT_NE(map.fFind(tStringPtr("EnumStringMap.Shown")), nullptr) << "keys compare by text";
    EXPECT_EQ(*map.fFind(shown), 7u);

    // Found again, the value stays; a fresh key starts at 0.
    EXPECT_EQ(*map.fFindOrAdd(shown), 7u);
    u32* fresh = map.fFindOrAdd(tStringPtr("EnumStringMap.Fresh"));
    EXPECT_EQ(*fresh, 0u);
    EXPECT_EQ(map.fCount(), 2u);

    // Adding a present key hands its slot back cleared for the caller to fill.
    EXPECT_EQ(map.fAdd(shown), map.fFind(shown));
    EXPECT_EQ(*map.fFind(shown), 0u);
    EXPECT_EQ(map.fCount(), 2u);
}

TEST(EnumStringMap, EntryKeepsItsKeyInterned)
{
    tEnumStringMap map;
    {
        const tStringPtr key("EnumStringMap.Kept");
        *map.fAdd(key) = 3;
    }
    EXPECT_TRUE(tStringPtr::fInternTable().fContains("EnumStringMap.Kept"));
    EXPECT_EQ(*map.fFind(tStringPtr("EnumStringMap.Kept")), 3u);
}
} // namespace Ekr
