#include "nimbral/base/ReceiveWindow.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbral
{
namespace
{
struct Item
{
    int tag;
};

struct Released
{
    std::vector<int> tags;
    static void Release(Item* item, void* self) noexcept
    {
        static_cast<Released*>(self)->tags.push_back(item->tag);
    }
};

std::vector<int> TakeAll(ReceiveWindow<Item*>& window)
{
    std::vector<int> taken;
    Item* item = nullptr;
    while (window.Take(item))
        taken.push_back(item->tag);
    return taken;
}

TEST(ReceiveWindow, HandsOutInSequenceAcrossTheWrap)
{
    Released released;
    ReceiveWindow<Item*> window(128, 65534, 1024, &Released::Release, &released);
    Item items[5] = {{65534}, {65535}, {0}, {1}, {2}};
    // 0 and 2 arrive before 65535 and 1.
    EXPECT_EQ(window.Push(0, &items[2]), window.STORED);
    EXPECT_EQ(window.Push(65534, &items[0]), window.STORED);
    EXPECT_EQ(window.Push(2, &items[4]), window.STORED);
    EXPECT_EQ(TakeAll(window), std::vector<int>({65534}));
    EXPECT_EQ(window.Push(1, &items[3]), window.STORED);
    EXPECT_TRUE(TakeAll(window).empty());
    EXPECT_EQ(window.Push(65535, &items[1]), window.STORED);
    EXPECT_EQ(TakeAll(window), std::vector<int>({65535, 0, 1, 2}));
    EXPECT_EQ(window.GetNextExpected(), 3);
    EXPECT_TRUE(released.tags.empty());
}

TEST(ReceiveWindow, RefusesBehindAndTooFarAheadAndReplacesCopies)
{
    Released released;
    ReceiveWindow<Item*> window(4, 0, 1024, &Released::Release, &released);
    Item zero{0}, copy{100}, late{-1}, far{1026}, edge{1025};
    EXPECT_EQ(window.Push(0, &zero), window.STORED);
    EXPECT_EQ(TakeAll(window), std::vector<int>({0}));
    EXPECT_EQ(window.Push(0, &late), window.BEHIND);               // handed out already
    EXPECT_EQ(window.Push(U16(1 - 0x8000), &late), window.BEHIND); // half the range behind
    // 1 is expected next: 1025 is 1024 ahead, the most that is kept.
    EXPECT_EQ(window.Push(1026, &far), window.TOO_FAR_AHEAD);
    EXPECT_EQ(window.Push(1025, &edge), window.STORED); // waits in the overflow map
    EXPECT_EQ(window.GetOverflowCount(), 1u);

    // An early copy replaces the first arrival, which is released.
    Item early{2};
    EXPECT_EQ(window.Push(2, &early), window.STORED);
    EXPECT_EQ(window.Push(2, &copy), window.STORED);
    EXPECT_EQ(released.tags, std::vector<int>({2}));
    window.Clear();
    EXPECT_EQ(released.tags, std::vector<int>({2, 100, 1025}));
}

TEST(ReceiveWindow, FullRingSpillsToTheOverflowMapAndDrainsInOrder)
{
    ReceiveWindow<Item*> window(4, 0, 1024);
    std::vector<Item> items;
    for (int i = 0; i < 10; ++i)
        items.push_back({i});
    // Out of order and more than the ring holds.
    for (int i : {9, 0, 1, 2, 3, 5, 4, 8, 7, 6})
        ASSERT_EQ(window.Push(U16(i), &items[i]), window.STORED);
    EXPECT_EQ(window.GetReadyCount(), 4u);
    EXPECT_GT(window.GetStatistics().fullWindow, 0u);
    EXPECT_EQ(TakeAll(window), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(window.GetOverflowCount(), 0u);
}

// An item passed straight through counts as handed out: copies of it come back as behind, the
// early arrivals it completes become ready, and nothing is passed while an item waits to be
// taken or the number is not the next one.
TEST(ReceiveWindow, PassesTheNextItemOnlyWhenNothingWaits)
{
    Released released;
    ReceiveWindow<Item*> window(4, 65535, 1024, &Released::Release, &released);
    Item copy{-1}, one{1}, two{2}, three{3};
    EXPECT_FALSE(window.PassNext(0));
    EXPECT_TRUE(window.PassNext(65535));
    EXPECT_EQ(window.GetNextExpected(), 0);
    EXPECT_EQ(window.Push(65535, &copy), window.BEHIND);
    EXPECT_TRUE(window.PassNext(0));
    // 2 and 3 arrive early; passing 1 makes them ready behind it.
    EXPECT_EQ(window.Push(2, &two), window.STORED);
    EXPECT_EQ(window.Push(3, &three), window.STORED);
    EXPECT_FALSE(window.PassNext(2));
    EXPECT_TRUE(window.PassNext(1));
    EXPECT_EQ(window.GetReadyCount(), 2u);
    // With 2 and 3 waiting, 4 is next but must queue behind them.
    EXPECT_FALSE(window.PassNext(4));
    EXPECT_EQ(TakeAll(window), std::vector<int>({2, 3}));
    EXPECT_EQ(window.GetHandedOutCount(), 5u);
    EXPECT_EQ(window.Push(1, &one), window.BEHIND);
    EXPECT_TRUE(released.tags.empty());
}
} // namespace
} // namespace nimbral
