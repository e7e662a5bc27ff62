/*
 * Runs pools over heaps that count, refuse or check blocks, and judges them by the slots they hand
 * out and the blocks the heap still holds. A page costs two heap blocks, its header and its
 * memory, so the expected counts go up in twos. Heaps and guards are declared before the pools
 * that use them, because locals die in reverse order and a dying pool still frees its pages. The
 * last test checks MurmurHash2 against fixed values.
 */
#include "engine/base/memory/tObjectPool.hpp"

#include "engine/base/containers/MurmurHash2.hpp"
#include "engine/base/memory/tCountingHeap_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <utility>
#include <vector>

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
    // The free list now runs c, a; only when it is empty does the fourth, fresh slot go out.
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
    // A page holds two slots; the unchecked call after each check uses up the second, so that the
    // next page is due.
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
    // 2 is raised to cMinObjectSize, the 8 bytes of a 64-bit pointer, because a free slot stores a
    // link; the page is then 8 * 16 = 128 bytes.
    EXPECT_EQ(tiny.fObjectSize(), 8u);
    EXPECT_EQ(tiny.fPageBytes(), 128u);
    auto* first = static_cast<u8*>(tiny.fAlloc());
    EXPECT_EQ(tiny.fAlloc(), first + 8);

    tObjectPool none(16, 0, 3, "no objects per page", &heap);
    // A page of 16 * 0 bytes is turned down before the heap is asked for anything.
    EXPECT_EQ(none.fPageCount(), 0u);
    EXPECT_EQ(none.fAlloc(), nullptr);
}

// Hands out blocks 16 bytes past a cache line, as aligned as the C runtime promises and no
// more, and checks that every block freed is one it gave.
class tOffLineHeap : public tMallocHeap
{
public:
    tOffLineHeap() : tMallocHeap("off-line heap") {}

    void* fDoAlloc(u32 size, const tAllocStamp&) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment. A page of four 64-byte
        // slots with 48 bytes of slack asks for 304; with the 16 skipped in front that is 320,
        // already 5 * 64.
        auto* raw = static_cast<u8*>(std::aligned_alloc(64, (size + 16 + 63) / 64 * 64));
        mBlocks.push_back({raw + 16, size});
        return raw + 16;
    }
    void fDoFree(void* block) override
    {
        const auto it =
            std::find_if(mBlocks.begin(), mBlocks.end(), [&](const auto& b) { return b.first == block; });
        // A failure returns here, before the erase and the free, so a wrong pointer never reaches
        // std::free.
        ASSERT_NE(it, mBlocks.end()) << "freed a block it never gave";
        mBlocks.erase(it);
        std::free(static_cast<u8*>(block) - 16);
    }

    std::vector<std::pair<u8*, u32>> mBlocks;
};

TEST(ObjectPool, SlotsOfALineOrMoreStartOnALine)
{
    // Object size, and the alignment of its slots: the size's lowest set bit, at most 64.
    const struct
    {
        u32 mSize;
        u32 mAlignment;
    } cases[] = {{64, 64}, {128, 64}, {1280, 64}, {96, 32}, {48, 16}, {24, 8}};
    for (const auto& c : cases)
    {
        tOffLineHeap heap;
        {
            tObjectPool pool(c.mSize, 4, 2, "aligned", &heap);
            ASSERT_EQ(heap.mBlocks.size(), 4u) << c.mSize;
            for (const tObjectPool::tPageHeader* page = pool.fFirstPage(); page != nullptr;
                 page = page->mNext)
            {
                const auto* first = static_cast<const u8*>(page->mMemory);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % c.mAlignment, 0u) << c.mSize;
                const auto block = std::find_if(heap.mBlocks.begin(), heap.mBlocks.end(),
                                                [&](const auto& b) { return b.first == page->mBlock; });
                ASSERT_NE(block, heap.mBlocks.end()) << c.mSize;
                EXPECT_GE(first, block->first) << c.mSize;
                // For size 64 the block starts 16 past a line, so the page moves up 48 and ends at
                // 48 + 256 = 304, exactly the block's end. Less slack would fail here.
                EXPECT_LE(first + pool.fPageBytes(), block->first + block->second) << c.mSize;
            }
            auto* slot = static_cast<u8*>(pool.fAlloc());
            EXPECT_EQ(slot, pool.fFirstPage()->mMemory) << c.mSize;
            pool.fFree(slot);
        }
        EXPECT_TRUE(heap.mBlocks.empty()) << c.mSize;
    }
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
    // Slots 0 to 3 were the whole first page, yet it stays: one slot in use on the second page
    // holds back both.
    EXPECT_FALSE(pool.fFreeIfUnused());
    EXPECT_EQ(pool.fPageCount(), 2u);
    pool.fFree(slots[5]);
    EXPECT_TRUE(pool.fFreeIfUnused());
    EXPECT_EQ(pool.fPageCount(), 0u);
    EXPECT_FALSE(pool.fFreeIfUnused());
    EXPECT_EQ(heap.mLive, 0);
}

TEST(ObjectPool, AFailedPageFirstReleasesTheUnusedPoolsItCanLock)
{
    tCountingHeap heap;
    tCriticalSection freeGuard;
    tCriticalSection heldGuard;
    tObjectPool unused(16, 4, 2, "unused", &heap);
    unused.fSetGuard(&freeGuard);
    tObjectPool held(16, 4, 2, "guard held elsewhere", &heap);
    held.fSetGuard(&heldGuard);
    tObjectPool unguarded(16, 4, 2, "no guard", &heap);
    tObjectPool busy(16, 1, 1, "busy", &heap);
    EXPECT_NE(busy.fAlloc(), nullptr);

    std::promise<void> entered;
    std::promise<void> leave;
    std::thread holder(
        [&]
        {
            heldGuard.fEnter();
            entered.set_value();
            leave.get_future().wait();
            heldGuard.fLeave();
        });
    // Waits until the other thread holds heldGuard; it lets go only after fAlloc has returned, so
    // trying that guard must fail.
    entered.get_future().wait();
    heap.mRefuse = true;
    // The heap refuses the page header, the pool has unused pools freed and asks again; mRefuse is
    // still set, so the second try fails too.
    EXPECT_EQ(busy.fAlloc(), nullptr);
    leave.set_value();
    holder.join();

    EXPECT_EQ(unused.fPageCount(), 0u);
    EXPECT_EQ(held.fPageCount(), 2u) << "its owner is using it";
    EXPECT_EQ(unguarded.fPageCount(), 2u) << "only its own thread may change it";
    EXPECT_EQ(busy.fPageCount(), 1u);
    heap.mRefuse = false;
    EXPECT_NE(busy.fAlloc(), nullptr);
    // A guard is cleared before its lock goes, or another pool's failed page could try to enter a
    // lock that no longer exists.
    held.fSetGuard(nullptr);
    unused.fSetGuard(nullptr);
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
    // fMurmurHash2Mod matches the table's hash for seed 5381, reduced by the modulus.
    EXPECT_EQ(fMurmurHash2Mod("hello world", 11, 1024), 0x0DD8A7F9u % 1024);
    const u32 running = 100 + 0x0DD8A7F9u % 1024;
    // Combining adds the text's reduced hash to the earlier value, 100 + 1017 = 1117, and hashes
    // the four bytes of that sum.
    EXPECT_EQ(fMurmurHash2Combine(100, "hello world", 11, 1024), fMurmurHash2Mod(&running, 4, 1024));
}
} // namespace Ekr
