/*
 * Checks the linked containers at their edges: an empty list, the first and last element, and an
 * allocation that fails. List is read back through Values as a std::vector, so one comparison
 * covers order and length. The intrusive lists are checked mainly through pointers to the elements
 * and the link fields inside them. Every test builds its own containers on the LeakChecked
 * fixture, so no container passes from one test to the next.
 */
#include "vorn/containers/List.hpp"

#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"
#include "vorn/text/String.hpp"

#include <vector>

namespace Vorn
{
namespace
{
using ListTest = Testing::LeakChecked;

template <class T>
std::vector<T> Values(const List<T>& list)
{
    std::vector<T> values;
    for (const T& v : list)
        values.push_back(v);
    return values;
}

TEST_F(ListTest, LinksThroughTheSentinel)
{
    List<U32> list;
    EXPECT_FALSE(list.PopBack());
    EXPECT_FALSE(list.PopFront());
    list.PushBack(1);
    // Compares addresses, not values: with one element both ends must reach the same stored
    // object.
    EXPECT_EQ(&*list.Begin(), &list.Back());
    list.Erase(list.Begin());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Begin(), list.End());

    list.PushBack(2);
    list.PushFront(1);
    list.Insert(list.End(), 3);
    EXPECT_EQ(Values(list), (std::vector<U32>{1, 2, 3}));
    EXPECT_EQ(*list.Find(list.Begin(), list.End(), 2), 2u);
    EXPECT_EQ(list.Find(list.Begin(), list.End(), 9), list.End());
    EXPECT_TRUE(list.PopBack());
    EXPECT_EQ(Values(list), (std::vector<U32>{1, 2}));
    auto last = list.End();
    --last;
    EXPECT_EQ(*last, 2u);
}

TEST_F(ListTest, ResizeAssignSwap)
{
    List<String> list;
    list.Resize(3, String("x"));
    EXPECT_EQ(list.Count(), 3u);
    list.Resize(0, String("x"));
    EXPECT_TRUE(list.IsEmpty());

    List<U32> five;
    for (U32 i = 0; i < 5; ++i)
        five.PushBack(i);
    List<U32> two;
    two.PushBack(7);
    two.PushBack(8);
    // The target holds 0 to 4 and the source only two elements, so the surplus must go too.
    five = two;
    EXPECT_EQ(Values(five), (std::vector<U32>{7, 8}));
    List<U32> empty;
    five = empty;
    EXPECT_TRUE(five.IsEmpty());

    List<U32> other;
    other.PushBack(1);
    two.Swap(other);
    EXPECT_EQ(Values(two), (std::vector<U32>{1}));
    EXPECT_EQ(Values(other), (std::vector<U32>{7, 8}));
    two.Swap(empty);
    EXPECT_TRUE(two.IsEmpty());
    EXPECT_EQ(Values(empty), (std::vector<U32>{1}));
    List<U32> copy(other);
    EXPECT_EQ(Values(copy), (std::vector<U32>{7, 8}));
}

TEST_F(ListTest, FailedNodeAllocationLeavesTheListAlone)
{
    Testing::CapturedOutput output;
    Testing::FailingAllocator allocator;
    List<U32> list(&allocator);
    list.PushBack(1);
    allocator.FailAfter(0);
    // The two calls report failure differently: PushBack with false, Insert with End, which no
    // inserted element can have as its position.
    EXPECT_FALSE(list.PushBack(2));
    EXPECT_EQ(list.Insert(list.Begin(), 3), list.End());
    EXPECT_EQ(Values(list), (std::vector<U32>{1}));
    allocator.FailAfter(Testing::FailingAllocator::NEVER);
}

struct Element
{
    Element* next = nullptr;
    Element* previous = nullptr;
    int id = 0;
};

TEST_F(ListTest, IntrusiveLists)
{
    Element a{nullptr, nullptr, 1}, b{nullptr, nullptr, 2}, c{nullptr, nullptr, 3};
    IntrusiveList<Element> list;
    list.PushBack(&a);
    list.Unlink(&a);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    list.PushBack(&b);
    list.PushFront(&a);
    list.InsertAfter(&b, &c);
    EXPECT_EQ(list.Last(), &c);
    // Unlinking the head makes b the first element and also clears the next link inside a, which
    // is inserted again below.
    list.Unlink(&a);
    EXPECT_EQ(list.First(), &b);
    EXPECT_EQ(b.previous, nullptr);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_TRUE(list.Contains(&c));
    EXPECT_FALSE(list.Contains(&a));
    list.InsertBefore(&b, &a);
    EXPECT_EQ(list.First(), &a);
    // Clear must reset the links inside the elements too: c was last and pointed back to b.
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(c.previous, nullptr);

    SList<Element> singly;
    singly.PushBack(&a);
    EXPECT_EQ(singly.PopFront(), &a);
    EXPECT_EQ(singly.First(), nullptr);
    EXPECT_EQ(singly.Last(), nullptr);
    EXPECT_EQ(singly.PopFront(), nullptr);
}

TEST_F(ListTest, ListLinkFollowsItsCopy)
{
    ListLink<int>* head = nullptr;
    ListLink<int> second(2, nullptr, &head);
    // The chain is built back to front, as a link takes its successor: head already points to
    // second here.
    ListLink<int> first(1, head, &head);
    EXPECT_EQ(head, &first);
    EXPECT_EQ(first.Next(), &second);
    // A container of elements holding links reallocates: the copy replaces the source.
    ListLink<int> moved(second);
    EXPECT_EQ(first.Next(), &moved);
    // No link stands before first, so its copy must redirect the outside head pointer instead.
    ListLink<int> movedHead(first);
    EXPECT_EQ(head, &movedHead);
    EXPECT_EQ(movedHead.Next()->Value(), 2);
    moved.Unlink();
    EXPECT_EQ(movedHead.Next(), nullptr);
}
} // namespace
} // namespace Vorn
