/*
 * Exercises the shared handle table from outside: a handle must find its object by type until the
 * object is destroyed, and an entry used again must not revive its old handle. The table outlives
 * each test, so both tests destroy what they make, and the second measures live counts against the
 * count it started with.
 */
#include "engine/resource/lip/tHandleTable.hpp"

#include "engine/resource/lip/lip.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// Keeps the number of living instances in the caller's int, which shows that fDestroy really ran
// the destructor and did not merely forget the handle.
struct tCounted
{
    explicit tCounted(int& live) : mLive(live) { ++mLive; }
    ~tCounted() { --mLive; }
    int& mLive;
};

TEST(HandleTable, HandlesFindTheirObjectUntilDestroyedAndNeverAfter)
{
    tHandleTable& table = tHandleTable::fInstance();
    int live = 0;
    const u32 first = table.fCreate<tCounted>(live);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(live, 1);
    EXPECT_NE(table.fGet<tCounted>(first), nullptr);
    EXPECT_EQ(table.fGet<int>(first), nullptr) << "a handle of another type finds nothing";
    EXPECT_EQ(table.fGet<tCounted>(0), nullptr);

    EXPECT_TRUE(table.fDestroy(first));
    EXPECT_EQ(live, 0);
    EXPECT_EQ(table.fGet<tCounted>(first), nullptr);
    EXPECT_FALSE(table.fDestroy(first)) << "a stale handle destroys nothing";

    // The entry is used again under a new generation; the old handle stays stale.
    const u32 second = table.fCreate<tCounted>(live);
    // Equal index bits in two unequal handles mean that the difference lies in the bits outside
    // cIndexMask.
    EXPECT_EQ(second & tHandleTable::cIndexMask, first & tHandleTable::cIndexMask);
    EXPECT_NE(second, first);
    EXPECT_EQ(table.fGet<tCounted>(first), nullptr);
    EXPECT_NE(table.fGet<tCounted>(second), nullptr);
    EXPECT_TRUE(table.fDestroy(second));
}

TEST(HandleTable, GrowsAcrossSegments)
{
    tHandleTable& table = tHandleTable::fInstance();
    const u32 before = table.fLiveCount();
    std::vector<u32> handles;
    // Values are read back only after the last creation, so an entry lost or overwritten while the
    // table grew would show.
    for (u32 i = 0; i < 3 * tHandleTable::cSegmentSize; ++i)
    {
        handles.push_back(table.fCreate<u32>(i));
        ASSERT_NE(handles.back(), 0u);
    }
    EXPECT_EQ(table.fLiveCount(), before + handles.size());
    for (u32 i = 0; i < handles.size(); ++i)
    {
        ASSERT_EQ(*table.fGet<u32>(handles[i]), i);
    }
    for (const u32 handle : handles)
    {
        table.fDestroy(handle);
    }
    EXPECT_EQ(table.fLiveCount(), before);
}
} // namespace
} // namespace Ekr
