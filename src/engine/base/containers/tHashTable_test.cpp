#include "engine/base/containers/tHashTable.hpp"

#include "engine/base/core/tRefCounter.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
TEST(KeyHash, KnownMixes)
{
    constexpr u32 cAll = 0xFFFFFFFF;
    EXPECT_EQ(fHashU32(0, cAll), 0u);
    EXPECT_EQ(fHashU32(1, cAll), 1u);
    EXPECT_EQ(fHashU32(0x12345678, cAll), 0x133249B7u);
    EXPECT_EQ(fHashU64(0, cAll), 0x2AEAA2ABu);
    EXPECT_EQ(fHashU64(1, cAll), 0x15515FBCu);
    EXPECT_EQ(fHashU64(0x12345678, cAll), 0xCB3A4393u);
    EXPECT_EQ(fHashU64(0xFFFFFFFF80000000ull, cAll), 0x4E6A5B26u);
    // A mix of exactly 0xFFFFFFFF reads as 0 through the container's divisor.
    EXPECT_EQ(fHashU32(0xF10229CF, cAll), 0u);
    EXPECT_EQ(fHashU32(0xF10229CF, 7), 0xFFFFFFFFu % 7);
    for (u32 key = 0; key < 1000; ++key)
    {
        ASSERT_LT(fHashU32(key * 2654435761u, 13), 13u);
        ASSERT_LT(fHashU64(u64(key) << 40, 13), 13u);
    }
    EXPECT_EQ(tKeyHash<u32>()(0x12345678), 0x133249B7u);
    int object = 0;
    EXPECT_EQ(tKeyHash<int*>()(&object), fHashU64(reinterpret_cast<std::uintptr_t>(&object), cAll));
}

TEST(HashTable, FindAddEraseClear)
{
    tHashTable<u32, u32> table;
    const std::size_t initialBuckets = table.fBucketCount();
    EXPECT_GE(initialBuckets, 8u);
    EXPECT_EQ(table.fFind(7), nullptr);
    EXPECT_EQ(*table.fFindOrAdd(7), 0u);
    EXPECT_EQ(table.fCount(), 1u);
    *table.fInsert(7, 70) += 1;
    EXPECT_EQ(*table.fFind(7), 71u);
    EXPECT_EQ(table.fErase(8), 0u);
    EXPECT_EQ(table.fCount(), 1u);
    EXPECT_EQ(table.fErase(7), 1u);

    for (u32 key = 0; key < 1000; ++key)
    {
        table.fInsert(key, key);
    }
    EXPECT_GT(table.fBucketCount(), initialBuckets);
    table.fClear();
    EXPECT_EQ(table.fCount(), 0u);
    EXPECT_EQ(table.fBucketCount(), initialBuckets);
}

TEST(HashTable, ReserveAvoidsRehashing)
{
    tHashTable<u64, u32> table(100);
    const std::size_t buckets = table.fBucketCount();
    EXPECT_GE(buckets, 100u);
    for (u64 key = 0; key < 100; ++key)
    {
        table.fInsert(key << 32, 1);
    }
    EXPECT_EQ(table.fBucketCount(), buckets);
}

TEST(HashTable, CountedValuesAreReleased)
{
    struct tObject : tRefCounter
    {
    };
    tRefCounterPtr<tObject> first(new tObject);
    tRefCounterPtr<tObject> second(new tObject);
    tHashTable<const void*, tRefCounterPtr<tObject>> table;
    table.fInsert(nullptr, first);
    table.fInsert(nullptr, first);
    EXPECT_EQ(first->fRefCount(), 2);
    table.fInsert(nullptr, second);
    EXPECT_EQ(first->fRefCount(), 1);
    EXPECT_EQ(second->fRefCount(), 2);
    table.fClear();
    EXPECT_EQ(second->fRefCount(), 1);
}
} // namespace Ekr
