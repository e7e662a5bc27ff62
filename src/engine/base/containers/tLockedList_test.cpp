#include "engine/base/containers/tLockedList.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
tLockedListNode* fNextOf(const tLockedListNode& node)
{
    return node.mNext.load();
}

TEST(LockedList, PushesAtTheHeadAndKeepsBackLinksToTheWordBefore)
{
    tLockedList list;
    tLockedListNode a;
    tLockedListNode b;
    list.fPushFront(a);
    list.fPushFront(b);
    EXPECT_EQ(list.fHead().load(), &b);
    EXPECT_EQ(fNextOf(b), &a);
    EXPECT_EQ(fNextOf(a), nullptr);
    EXPECT_EQ(b.mBackLink.load(), &list.fHead());
    EXPECT_EQ(a.mBackLink.load(), &b.mNext);

    list.fRemove(b);
    EXPECT_EQ(list.fHead().load(), &a);
    EXPECT_EQ(a.mBackLink.load(), &list.fHead());
    EXPECT_FALSE(b.fIsLinked());
    EXPECT_EQ(fNextOf(b), nullptr);

    list.fRemove(a);
    EXPECT_EQ(list.fHead().load(), nullptr);
    EXPECT_FALSE(a.fIsLinked());
    // Removing a node no longer linked changes nothing.
    list.fRemove(a);
    EXPECT_EQ(list.fHead().load(), nullptr);
}

TEST(LockedList, RemovingFromTheMiddleJoinsItsNeighbours)
{
    tLockedList list;
    tLockedListNode nodes[3];
    for (tLockedListNode& node : nodes)
    {
        list.fPushFront(node);
    }
    list.fRemove(nodes[1]);
    EXPECT_EQ(list.fHead().load(), &nodes[2]);
    EXPECT_EQ(fNextOf(nodes[2]), &nodes[0]);
    EXPECT_EQ(nodes[0].mBackLink.load(), &nodes[2].mNext);
}

TEST(LockedList, ClearingUnlinksEveryNode)
{
    tLockedList list;
    tLockedListNode nodes[3];
    for (tLockedListNode& node : nodes)
    {
        list.fPushFront(node);
    }
    list.fClear();
    EXPECT_EQ(list.fHead().load(), nullptr);
    for (const tLockedListNode& node : nodes)
    {
        EXPECT_EQ(node.mNext.load(), nullptr);
        EXPECT_EQ(node.mBackLink.load(), nullptr);
    }
    // The list is usable again, and a node pushed after the clear is linked alone.
    list.fPushFront(nodes[1]);
    EXPECT_EQ(list.fHead().load(), &nodes[1]);
    EXPECT_EQ(fNextOf(nodes[1]), nullptr);
}

TEST(LockedList, FourThreadsPushRemoveAndClear)
{
    // Each thread links and unlinks nodes of its own; one of them also clears the whole list
    // now and then, so removals meet nodes a clear has already unlinked.
    constexpr u32 cThreads = 4;
    constexpr u32 cNodes = 8;
    tLockedList list;
    tLockedListNode nodes[cThreads][cNodes];
    std::vector<std::thread> threads;
    for (u32 t = 0; t < cThreads; ++t)
    {
        threads.emplace_back(
            [&list, &own = nodes[t], t]
            {
                for (u32 round = 0; round < 2000; ++round)
                {
                    for (tLockedListNode& node : own)
                    {
                        list.fPushFront(node);
                    }
                    if (t == 0 && round % 16 == 0)
                    {
                        list.fClear();
                    }
                    for (u32 i = 0; i < cNodes; ++i)
                    {
                        list.fRemove(own[(i * 5 + round) % cNodes]);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(list.fHead().load(), nullptr);
    for (const auto& own : nodes)
    {
        for (const tLockedListNode& node : own)
        {
            EXPECT_FALSE(node.fIsLinked());
        }
    }
}
} // namespace
} // namespace Ekr
