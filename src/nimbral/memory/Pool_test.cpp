/*
 * Checks the allocator slots, the lock-free pool and the holder built on it, all under one
 * leak-checking fixture. The single-threaded tests rely on the pool's last-in, first-out order to
 * predict which pointer comes back. The threaded test cannot, so it counts how often each item was
 * taken.
 */
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/memory/LockFreePool.hpp"
#include "nimbral/memory/PoolHolder.hpp"

#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"

#include <atomic>
#include <thread>
#include <vector>

namespace nimbral
{
namespace
{
using PoolTest = Vorn::Testing::LeakChecked;

TEST_F(PoolTest, AllocatorSlots)
{
    EXPECT_EQ(GetAllocator(), Vorn::GetDefaultAllocator());
    Vorn::Testing::FailingAllocator other;
    SetSecondAllocator(&other);
    EXPECT_EQ(GetSecondAllocator(), &other);
    EXPECT_EQ(GetAllocator(), Vorn::GetDefaultAllocator());
    // Empties the slot while other is still alive; the next read fills it with the default
    // allocator again.
    SetSecondAllocator(nullptr);
    EXPECT_EQ(GetSecondAllocator(), Vorn::GetDefaultAllocator());
}

TEST_F(PoolTest, FixedPoolHoldsAtMostItsNodesAndGrowingPoolTakesAll)
{
    int items[5] = {};
    LockFreePool fixed(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fixed.Put(&items[i]));
    // All three nodes are in use, so the item is refused. Taking items[2], the last one put in,
    // frees its node, and items[4] then fits.
    EXPECT_FALSE(fixed.Put(&items[3]));
    EXPECT_EQ(fixed.Take(), &items[2]);
    EXPECT_TRUE(fixed.Put(&items[4]));
    EXPECT_EQ(fixed.Take(), &items[4]);

    LockFreePool growing;
    // 1000 items need four chunks of 256 nodes, so the pool has to grow across chunk borders.
    std::vector<int> many(1000);
    for (int& item : many)
        EXPECT_TRUE(growing.Put(&item));
    for (int i = 999; i >= 0; --i)
        ASSERT_EQ(growing.Take(), &many[i]);
    EXPECT_EQ(growing.Take(), nullptr);
}

TEST_F(PoolTest, ConcurrentProducersAndConsumersTakeEachItemOnce)
{
    constexpr int kProducers = 4;
    constexpr int kItems = 100000;
    // One counter for each of the 400000 items. The table's bound of 4096 * 256 = 1048576 nodes
    // leaves room for them all, even if the consumers fall behind.
    std::vector<std::atomic<int>> taken(kProducers * kItems);
    std::vector<int> items(kProducers * kItems);
    LockFreePool pool;
    std::atomic<int> produced{0};
    std::atomic<int> consumed{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kItems; ++i)
                {
                    ASSERT_TRUE(pool.Put(&items[p * kItems + i]));
                    produced.fetch_add(1, std::memory_order_relaxed);
                }
            });
    for (int c = 0; c < 2; ++c)
        threads.emplace_back(
            [&]
            {
                while (consumed.load() < kProducers * kItems)
                {
                    // An empty pool does not end the loop by itself: producers may still be at
                    // work, so the consumer goes round again until all items are counted.
                    if (void* item = pool.Take())
                    {
                        taken[static_cast<int*>(item) - items.data()].fetch_add(1);
                        consumed.fetch_add(1);
                    }
                    else if (produced.load() == kProducers * kItems && consumed.load() == kProducers * kItems)
                        break;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(pool.Take(), nullptr);
    // Catches a lost item (count 0) and one handed out twice (count 2) alike.
    int wrong = 0;
    for (auto& count : taken)
        wrong += count.load() != 1;
    EXPECT_EQ(wrong, 0);
}

TEST_F(PoolTest, BorrowedLinesComeBackEmptied)
{
    PoolHolder holder;
    // Before the pools exist every borrowed item is new and every returned one freed.
    Vorn::String* loose = holder.BorrowLine();
    holder.ReturnLine(loose);
    ASSERT_TRUE(holder.GetLines().Open());
    ASSERT_TRUE(holder.GetBuffers().Open());
    Vorn::String* line = holder.BorrowLine();
    ASSERT_NE(line, nullptr);
    line->Append("some text");
    holder.ReturnLine(line);
    Vorn::String* again = holder.BorrowLine();
    EXPECT_EQ(again, line);
    EXPECT_TRUE(again->IsEmpty());
    holder.ReturnLine(again);

    Vorn::U8* buffer = holder.BorrowBuffer();
    ASSERT_NE(buffer, nullptr);
    buffer[PoolHolder::BUFFER_SIZE - 1] = 1;
    holder.ReturnBuffer(buffer);
    {
        // The pool holds just this one buffer, so the same pointer comes back. The inner scope
        // returns it before Close, which then frees it.
        BorrowedBuffer borrowed(&holder);
        EXPECT_EQ(borrowed.Get(), buffer);
    }
    // Without a holder the buffer is null, and the destructor then leaves the null holder alone.
    BorrowedBuffer none(nullptr);
    EXPECT_EQ(none.Get(), nullptr);
    // Closing frees the pooled items (the leak check sees it).
    holder.GetLines().Close();
    holder.GetBuffers().Close();
    EXPECT_EQ(holder.GetLines().GetPool(), nullptr);
}
} // namespace
} // namespace nimbral
