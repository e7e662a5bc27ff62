#include "vorn/containers/Ring.hpp"

#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"
#include "vorn/text/String.hpp"

#include <deque>
#include <random>

namespace Vorn
{
namespace
{
using RingTest = Testing::LeakChecked;

TEST_F(RingTest, GrowthKeepsOneSlotFree)
{
    CircularBuffer<U32> buffer;
    buffer.PushBack(1);
    EXPECT_EQ(buffer.Capacity(), 3u); // 3/2 x (0 + 2)
    buffer.PushBack(2);
    EXPECT_EQ(buffer.Capacity(), 3u); // one element in three slots: no growth yet
    buffer.PushBack(3);
    EXPECT_EQ(buffer.Capacity(), 6u); // 3/2 x (2 + 2)
    EXPECT_EQ(buffer.Front(), 1u);
    EXPECT_EQ(buffer.Back(), 3u);

    CircularVector<U32> vector;
    vector.PushBack(1);
    EXPECT_EQ(vector.Capacity(), 2u); // 3/2 x 1 would leave no free slot
    vector.PushBack(2);
    EXPECT_EQ(vector.Capacity(), 3u); // 3/2 x (1 + 1)
    vector.Clear();
    EXPECT_EQ(vector.Capacity(), 0u);
    EXPECT_TRUE(vector.IsEmpty());
}

TEST_F(RingTest, OwnElementAndFailedGrowth)
{
    Testing::CapturedOutput output;
    Testing::FailingAllocator allocator;
    CircularQueue<String> queue(&allocator);
    queue.PushBack(String("a"));
    queue.PushBack(queue.Front()); // grows while the value lives in the old storage
    EXPECT_STREQ(queue[1].CStr(), "a");
    while (queue.Count() + 1 < queue.Capacity())
        queue.PushBack(String("b"));
    allocator.FailAfter(0);
    const U32 count = queue.Count();
    EXPECT_FALSE(queue.PushBack(String("c")));
    EXPECT_EQ(queue.Count(), count);
    EXPECT_STREQ(queue.Back().CStr(), count > 2 ? "b" : "a");
    allocator.FailAfter(Testing::FailingAllocator::NEVER);
}

TEST_F(RingTest, FuzzAgainstStdDeque)
{
    std::mt19937 random(4242);
    CircularBuffer<U32> buffer;
    CircularVector<String> strings;
    std::deque<U32> reference;
    for (int step = 0; step < 20000; ++step)
    {
        if (random() % 3 != 0)
        {
            const U32 value = random();
            buffer.PushBack(value);
            strings.PushBack(String(std::to_string(value).c_str()));
            reference.push_back(value);
        }
        else
        {
            buffer.PopFront();
            strings.PopFront();
            if (!reference.empty())
                reference.pop_front();
        }
        ASSERT_EQ(buffer.Count(), reference.size());
        ASSERT_LT(buffer.Count(), buffer.Capacity() + (reference.empty() ? 1 : 0));
        if (!reference.empty())
        {
            ASSERT_EQ(buffer.Front(), reference.front());
            ASSERT_EQ(buffer.Back(), reference.back());
            const U32 i = random() % reference.size();
            ASSERT_EQ(buffer[i], reference[i]);
            ASSERT_EQ(std::string(strings[i].CStr()), std::to_string(reference[i]));
        }
    }
}
} // namespace
} // namespace Vorn
