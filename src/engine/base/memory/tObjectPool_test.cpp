#include "engine/base/memory/tObjectPool.hpp"

#include "engine/base/containers/MurmurHash2.hpp"
#include "engine/base/memory/tCountingHeap_test.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr
{

TEST(ObjectPool, SlotsComeInAddressOrderAndTheLastFreedFirst)
{
    tCountingHeap heap;
    tObjectPool pool(24, 4, 1, "test pool", &heap);
    EXPECT_EQ(heap.mLive, 2) << "a page header and a page";
    auto* a = static_cast<u8*>(pool.fAlloc());
    auto* b = static_cast<u8*>(pool.fAlloc());
    auto* c = static_cast<u8*>(pool.fAlloc());
    EXPECT_EQ(b, a + 24);
    EXPECT_EQ(c, b + 24);
    EXPECT_EQ(pool.fLiveCount(), 3);
    pool.fFree(a);
    pool.fFree(c);
    EXPECT_TRUE(pool.fIsOnFreeList(c));
    EXPECT_FALSE(pool.fIsOnFreeList(b));
    EXPECT_TRUE(pool.fIsOnFreeList(c + 24)) << "never handed out";
    EXPECT_EQ(pool.fAlloc(), c);
    EXPECT_EQ(pool.fAlloc(), a);
    EXPECT_EQ(pool.fAlloc(), c + 24);
    EXPECT_EQ(pool.fPageCount(), 1u);
    EXPECT_NE(pool.fAlloc(), nullptr);
    EXPECT_EQ(pool.fPageCount(), 2u);
    EXPECT_EQ(heap.mLive, 4);
}

TEST(ObjectPool, InitialPagesAreHandedOutNewestFirst)
{
    tCountingHeap heap;
    tObjectPool pool(8, 2, 3, "three pages", &heap);
    ASSERT_EQ(pool.fPageCount(), 3u);
    const tObjectPool::tPageHeader* newest = pool.fFirstPage();
    EXPECT_EQ(pool.fAlloc(), newest->mMemory);
    pool.fAlloc();
    EXPECT_EQ(pool.fAlloc(), newest->mNext->mMemory);
    pool.fAlloc();
    EXPECT_EQ(pool.fAlloc(), newest->mNext->mNext->mMemory);
    pool.fAlloc();
    EXPECT_EQ(pool.fPageCount(), 3u);
}

TEST(ObjectPool, SizesAndEmptyPools)
{
    tCountingHeap heap;
    tObjectPool tiny(2, 16, 1, "tiny", &heap);
    EXPECT_EQ(tiny.fObjectSize(), 8u);
    EXPECT_EQ(tiny.fPageBytes(), 128u);
    auto* first = static_cast<u8*>(tiny.fAlloc());
    EXPECT_EQ(tiny.fAlloc(), first + 8);

    tObjectPool none(16, 0, 3, "no objects per page", &heap);
    EXPECT_EQ(none.fPageCount(), 0u);
    EXPECT_EQ(none.fAlloc(), nullptr);
}

TEST(ObjectPool, PagesGoBackOnlyWhenNoSlotIsInUse)
{
    tCountingHeap heap;
    tObjectPool pool(16, 4, 1, "reusable", &heap);
    void* slots[6];
    for (void*& slot : slots)
    {
        slot = pool.fAlloc();
    }
    EXPECT_EQ(pool.fPageCount(), 2u);
    for (int i = 0; i < 5; ++i)
    {
        pool.fFree(slots[i]);
    }
    EXPECT_FALSE(pool.fFreeIfUnused());
    EXPECT_EQ(pool.fPageCount(), 2u);
    pool.fFree(slots[5]);
    EXPECT_TRUE(pool.fFreeIfUnused());
    EXPECT_EQ(pool.fPageCount(), 0u);
    EXPECT_FALSE(pool.fFreeIfUnused());
    EXPECT_EQ(heap.mLive, 0);
}

TEST(ObjectPool, AFailedPageFirstReleasesEveryUnusedPool)
{
    tCountingHeap heap;
    tObjectPool unused(16, 4, 2, "unused", &heap);
    tObjectPool busy(16, 1, 1, "busy", &heap);
    EXPECT_NE(busy.fAlloc(), nullptr);
    heap.mRefuse = true;
    EXPECT_EQ(busy.fAlloc(), nullptr);
    EXPECT_EQ(unused.fPageCount(), 0u);
    EXPECT_EQ(busy.fPageCount(), 1u);
    heap.mRefuse = false;
    EXPECT_NE(busy.fAlloc(), nullptr);
}

TEST(MurmurHash2, KnownValues)
{
    const struct
    {
        const char* mText;
        u32 mSeed;
        u32 mHash;
    } cases[] = {{"", 0, 0},
                 {"", 5381, 0x0342CE6C},
                 {"a", 0, 0x92685F5E},
                 {"ab", 0, 0x1AA14063},
                 {"abc", 0, 0x13577C9B},
                 {"abcd", 0, 0x26873021},
                 {"hello world", 5381, 0x0DD8A7F9},
                 {"tStringPtrString", 0x9747B28C, 0x919A570A}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(fMurmurHash2(c.mText, static_cast<u32>(std::strlen(c.mText)), c.mSeed), c.mHash) << c.mText;
    }
    EXPECT_EQ(fMurmurHash2Mod("", 0, 97), 0x0342CE6Cu % 97);
    EXPECT_EQ(fMurmurHash2Mod("hello world", 11, 1024), 0x0DD8A7F9u % 1024);
    const u32 running = 100 + 0x0DD8A7F9u % 1024;
    EXPECT_EQ(fMurmurHash2Combine(100, "hello world", 11, 1024), fMurmurHash2Mod(&running, 4, 1024));
}
} // namespace Ekr
