#include "engine/user/tFriendEntry.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
TEST(FriendEntry, SameObjectOrSameKindAndNonZeroId)
{
    const tFriendEntry entry{1, 42};
    const tFriendEntry zero{1, 0};
    const tFriendEntry otherZero{1, 0};
    EXPECT_TRUE(fSameFriendEntry(&entry, &entry));
    EXPECT_TRUE(fSameFriendEntry(&zero, &zero)) << "the same object, even with id 0";
    EXPECT_FALSE(fSameFriendEntry(&zero, &otherZero)) << "id 0 names nobody";
    EXPECT_FALSE(fSameFriendEntry(&entry, nullptr));

    const std::vector<tFriendEntry> list = {{2, 42}, {1, 7}, {1, 42}, {1, 42}};
    EXPECT_EQ(fFindFriendEntry(list, entry), &list[2]) << "first match, kind counts";
    EXPECT_EQ(fFindFriendEntry(list, tFriendEntry{3, 42}), nullptr);
    EXPECT_EQ(fFindFriendEntry(list, zero), nullptr);
}
} // namespace Ekr
