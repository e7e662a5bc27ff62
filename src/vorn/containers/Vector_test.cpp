/*
 * Checks Vector's growth, insertion, removal, ordering, search and failure handling, first with
 * small hand-worked cases and then with a random run against std::vector. Trivial elements (U32,
 * U8, pointers) take the memmove path when storage moves, while String elements are moved and
 * destroyed one by one. Several cases depend on the exact capacity reached by the pushes before
 * them, so a change to the growth rule can stop them from testing a full vector.
 */
#include "vorn/containers/Vector.hpp"

#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"
#include "vorn/text/String.hpp"

#include <random>
#include <vector>

namespace Vorn
{
namespace
{
using VectorTest = Testing::LeakChecked;

TEST_F(VectorTest, GrowthPolicy)
{
    struct Case
    {
        U32 capacity, wanted, grown;
    };
    // Half again of 4 is 6, which covers the wanted 5. At capacity 1 the half rounds down to 0, so
    // the wanted 2 wins, as 20 does over 15.
    const Case cases[] = {{0, 1, 1}, {4, 5, 6}, {1, 2, 2}, {10, 11, 15}, {10, 20, 20}};
    for (const Case& c : cases)
    {
        Vector<U32> v;
        v.Reserve(c.capacity, true);
        ASSERT_EQ(v.Capacity(), c.capacity);
        EXPECT_EQ(v.GrowCapacity(c.wanted), c.grown);
        v.Reserve(c.wanted, false);
        EXPECT_EQ(v.Capacity(), c.grown);
    }

    Vector<U32> v;
    v.Resize(4);
    const U32* data = v.Data();
    v.Reserve(3, false); // room enough: nothing changes, not even the storage
    EXPECT_EQ(v.Data(), data);
    v.Resize(7); // exact, though half again would be 6
    EXPECT_EQ(v.Capacity(), 7u);
    v.Resize(20);
    EXPECT_EQ(v.Capacity(), 20u);
    EXPECT_EQ(v[19], 0u);
    // Resizing to 0 goes through FreeStorage, so the block goes too; Clear would have kept it.
    v.Resize(0);
    EXPECT_EQ(v.Capacity(), 0u);
    EXPECT_EQ(v.Data(), nullptr);
}

TEST_F(VectorTest, PushingItsOwnElementWhenFull)
{
    Vector<String> v;
    v.PushBack(String("first"));
    v.PushBack(String("second"));
    // Capacity went from 0 to 1 to 2, so the next push must reallocate while its argument refers
    // to an element in the old block. The copy taken before growth is moved into the new slot,
    // which leaves v[0] and v[2] as the two holders of the text.
    ASSERT_EQ(v.Count(), v.Capacity());
    v.PushBack(v[0]);
    ASSERT_EQ(v.Count(), 3u);
    EXPECT_STREQ(v[2].CStr(), "first");
    EXPECT_EQ(v[0].ShareCount(), 2);

    Vector<U32> numbers;
    numbers.PushBack(7);
    numbers.PushBack(numbers[0]);
    numbers.PushBack(numbers[1]);
    EXPECT_EQ(numbers[2], 7u);
}

TEST_F(VectorTest, InsertEraseAssignSwap)
{
    Vector<U32> v;
    for (U32 i = 0; i < 5; ++i)
        v.PushBack(i);
    EXPECT_EQ(v.Insert(v.Begin() + 1, 0, 9), v.End());
    EXPECT_EQ(v.Count(), 5u);
    // Five pushes leave a capacity of 6, so reaching 8 elements reallocates to 9: the element
    // before the gap moves first, then the four after it land 3 places further on. The answer is
    // the last inserted element, at 1 + 3 - 1 = 3.
    U32* last = v.Insert(v.Begin() + 1, 3, 9);
    EXPECT_EQ(last, v.Begin() + 3);
    const U32 expected[] = {0, 9, 9, 9, 1, 2, 3, 4};
    ASSERT_EQ(v.Count(), 8u);
    for (U32 i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expected[i]);
    v.Erase(v.Begin() + 1, v.Begin() + 4);
    v.EraseAt(0);
    EXPECT_EQ(v.Count(), 4u);
    EXPECT_EQ(v[0], 1u);

    Vector<U32> source;
    source.Reserve(10, true);
    source.PushBack(1);
    source.PushBack(2);
    Vector<U32> copy;
    copy = source;
    EXPECT_EQ(copy.Capacity(), 10u); // the source's capacity, not its count
    EXPECT_TRUE(copy == source);

    Vector<U32> empty;
    Vector<U32> three;
    three.Resize(3, 5);
    empty.Swap(three);
    EXPECT_EQ(three.Count(), 0u);
    EXPECT_EQ(three.Capacity(), 0u);
    EXPECT_EQ(empty.Count(), 3u);
    // The count is unsigned, so PopBack must refuse an empty vector before decrementing.
    EXPECT_FALSE(three.PopBack());
    EXPECT_TRUE(empty.PopBack());
}

TEST_F(VectorTest, ByteVectorOrder)
{
    auto bytes = [](std::initializer_list<U8> list)
    {
        Vector<U8> v;
        for (U8 b : list)
            v.PushBack(b);
        return v;
    };
    EXPECT_TRUE(bytes({1, 2}) < bytes({1, 2, 3}));
    EXPECT_FALSE(bytes({1, 2, 3}) < bytes({1, 2}));
    EXPECT_TRUE(bytes({1, 2}) == bytes({1, 2}));
    EXPECT_FALSE(bytes({1, 2}) < bytes({1, 2}));
    EXPECT_TRUE(bytes({}) == bytes({}));
    // Bytes compare as unsigned, 1 against 255; as signed values 0xFF would be -1 and the order
    // would flip.
    EXPECT_TRUE(bytes({0x01}) < bytes({0xFF}));
}

TEST_F(VectorTest, FindSorted)
{
    struct Record
    {
        U32 key;
        int payload;
    };
    Record records[] = {{2, 0}, {5, 0}, {9, 0}, {14, 0}};
    Vector<Record*> sorted;
    EXPECT_EQ(sorted.FindSorted(5), sorted.End());
    for (Record& r : records)
        sorted.PushBack(&r);
    for (Record& r : records)
        EXPECT_EQ(*sorted.FindSorted(r.key), &r);
    // The search for 6 probes 9, then 5, and ends with low = high = 2 without a match.
    EXPECT_EQ(sorted.FindSorted(6), sorted.End());
    EXPECT_EQ(sorted.FindSorted(100), sorted.End());
}

TEST_F(VectorTest, FailedGrowthLeavesTheVectorUnchanged)
{
    Testing::CapturedOutput output;
    Testing::FailingAllocator allocator;
    Vector<String> v(&allocator);
    v.PushBack(String("a"));
    v.PushBack(String("b"));
    // Two strings fill the capacity of 2, so each operation below needs new storage and has to
    // give up before touching the elements.
    allocator.FailAfter(0);
    const String* data = v.Data();
    EXPECT_FALSE(v.PushBack(String("c")));
    EXPECT_EQ(v.Insert(v.Begin(), String("x")), v.End());
    EXPECT_FALSE(v.Resize(10));
    EXPECT_EQ(v.Count(), 2u);
    EXPECT_EQ(v.Data(), data);
    EXPECT_STREQ(v[0].CStr(), "a");
    EXPECT_STREQ(v[1].CStr(), "b");
    allocator.FailAfter(Testing::FailingAllocator::NEVER);
}

TEST_F(VectorTest, FuzzAgainstStdVector)
{
    // A fixed seed repeats the same sequence of operations on each run, so a failing step can be
    // reproduced.
    std::mt19937 random(271828);
    Vector<String> mine;
    std::vector<std::string> reference;
    for (int step = 0; step < 4000; ++step)
    {
        const U32 op = random() % 8;
        const std::string text = std::to_string(random() % 1000);
        // The position may equal the size, which is valid for an insertion; erasing skips that
        // value and the self-push wraps it with a modulo.
        const U32 at = reference.empty() ? 0 : random() % (reference.size() + 1);
        switch (op)
        {
            case 0:
            case 1:
                mine.PushBack(String(text.c_str()));
                reference.push_back(text);
                break;
            case 2:
                mine.Insert(mine.Begin() + at, String(text.c_str()));
                reference.insert(reference.begin() + at, text);
                break;
            case 3:
            {
                const U32 n = random() % 4;
                mine.Insert(mine.Begin() + at, n, String(text.c_str()));
                reference.insert(reference.begin() + at, n, text);
                break;
            }
            case 4:
                if (at < reference.size())
                {
                    mine.EraseAt(at);
                    reference.erase(reference.begin() + at);
                }
                break;
            case 5:
            {
                const U32 n = random() % 30;
                // n runs from 0 to 29, so this both shrinks and grows, and at 0 drops the storage
                // that later steps must allocate again.
                mine.Resize(n, String(text.c_str()));
                reference.resize(n, text);
                break;
            }
            case 6:
                if (!reference.empty())
                {
                    mine.PushBack(mine[at % reference.size()]);
                    reference.push_back(reference[at % reference.size()]);
                }
                break;
            case 7:
            {
                Vector<String> copy(mine);
                // The copy's count never exceeds mine's capacity, so Assign destroys and rebuilds
                // the elements in place instead of reallocating.
                mine = copy;
                break;
            }
        }
        ASSERT_EQ(mine.Count(), reference.size());
        ASSERT_LE(mine.Count(), mine.Capacity());
        for (U32 i = 0; i < mine.Count(); ++i)
            ASSERT_STREQ(mine[i].CStr(), reference[i].c_str());
    }
}
} // namespace
} // namespace Vorn
