/*
 * Checks the array's growth rule, element lifetimes, ordering and handling of sources inside its
 * own storage. Most tests use an element that counts its live instances, and the fixture compares
 * that count with zero after each test, so a missed or doubled destruction fails even where the
 * values are right. Plain integers cover the path that moves elements with memmove, and counted
 * pointers show that copies and erasures keep references balanced. The last test lets the fatal
 * error return and then checks the contents.
 */
#include "engine/base/containers/tGrowableArray.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "platform/debug/Debugger.hpp"
#include "platform/user/MessageBox.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// An element that counts its live copies, so that every construction is matched by one
// destruction.
struct tTracked
{
    static inline int sLive = 0;

    // The default value of 0 is what default-made elements show when the count grows without a
    // fill value.
    tTracked(int value = 0) : mValue(value) { ++sLive; }
    tTracked(const tTracked& other) : mValue(other.mValue) { ++sLive; }
    // Assignment replaces a value in an element that already lives, so the live count must not
    // change.
    tTracked& operator=(const tTracked&) = default;
    ~tTracked() { --sLive; }
    bool operator==(const tTracked& other) const { return mValue == other.mValue; }

    int mValue;
};

template <typename T>
std::vector<int> fValues(const tGrowableArray<T>& array)
{
    std::vector<int> values;
    for (const T& item : array)
    {
        values.push_back(static_cast<int>(item.mValue));
    }
    return values;
}

tGrowableArray<tTracked> fMake(std::initializer_list<int> values)
{
    tGrowableArray<tTracked> array;
    for (const int value : values)
    {
        array.fPushBack(tTracked(value));
    }
    return array;
}

class GrowableArray : public ::testing::Test
{
protected:
    // Runs after the test body's locals are destroyed, so any remainder is an unbalanced
    // construction or destruction.
    void TearDown() override { EXPECT_EQ(tTracked::sLive, 0); }
};
} // namespace

TEST_F(GrowableArray, GrowsByHalfWithoutMinimum)
{
    tGrowableArray<tTracked> array;
    std::vector<u32> capacities;
    std::vector<int> expected;
    for (int i = 0; i < 28; ++i)
    {
        array.fPushBack(tTracked(i));
        expected.push_back(i);
        if (capacities.empty() || capacities.back() != array.fCapacity())
        {
            capacities.push_back(array.fCapacity());
        }
    }
    // Each step adds the larger of the shortfall and half the capacity, rounded down: 4 + 2 = 6, 6
    // + 3 = 9, 9 + 4 = 13. From 1 the half is 0, so the shortfall of 1 gives 2.
    EXPECT_EQ(capacities, (std::vector<u32>{1, 2, 3, 4, 6, 9, 13, 19, 28}));
    EXPECT_EQ(fValues(array), expected);

    tGrowableArray<u32> numbers;
    EXPECT_TRUE(numbers.fReserve(0));
    EXPECT_EQ(numbers.fBegin(), nullptr);
    numbers.fSetCapacity(10);
    numbers.fReserve(40);
    EXPECT_EQ(numbers.fCapacity(), 40u) << "a shortfall above half the capacity is taken whole";
    // The shortfall is only 1, so half of 40 is added instead, giving 60.
    numbers.fReserve(41);
    EXPECT_EQ(numbers.fCapacity(), 60u);
    numbers.fReserve(12);
    EXPECT_EQ(numbers.fCapacity(), 60u);
}

TEST_F(GrowableArray, SetCapacityAndCount)
{
    tGrowableArray<tTracked> array = fMake({1, 2, 3, 4});
    const tTracked* block = array.fBegin();
    // An unchanged capacity returns early, so pointers into the block stay valid.
    array.fSetCapacity(array.fCapacity());
    EXPECT_EQ(array.fBegin(), block);
    // The surplus elements 3 and 4 are destroyed before the other two move to the smaller block.
    array.fSetCapacity(2);
    EXPECT_EQ(fValues(array), (std::vector<int>{1, 2}));
    EXPECT_EQ(tTracked::sLive, 2);

    array.fSetCount(5, tTracked(9));
    EXPECT_EQ(fValues(array), (std::vector<int>{1, 2, 9, 9, 9}));
    // The delta is added as an unsigned number and wraps: 5 + 0xFFFFFFFD is 2 in 32 bits.
    array.fGrowCount(-3);
    EXPECT_EQ(fValues(array), (std::vector<int>{1, 2}));
    array.fGrowCount(1);
    EXPECT_EQ(fValues(array), (std::vector<int>{1, 2, 0}));
    // A fill value taken from the array itself survives the growth.
    array.fSetCount(8, array[1]);
    EXPECT_EQ(fValues(array), (std::vector<int>{1, 2, 0, 2, 2, 2, 2, 2}));
    // Emptying the array destroys the elements but keeps the block for reuse; only fDeleteArray
    // and a capacity change give it back.
    array.fSetCount(0);
    EXPECT_EQ(array.fCount(), 0u);
    EXPECT_NE(array.fBegin(), nullptr);

    tGrowableArray<tTracked> empty;
    empty.fSetCapacity(0);
    empty.fDeleteArray();
    EXPECT_EQ(empty.fBegin(), nullptr);
    EXPECT_EQ(empty.fCapacity(), 0u);
}

TEST_F(GrowableArray, InsertKeepsOrder)
{
    tGrowableArray<tTracked> array = fMake({1, 2, 3});
    EXPECT_EQ(array.fInsert(1, tTracked(7)), 1u);
    EXPECT_EQ(array.fInsert(array.fCount(), tTracked(8)), 1u);
    const tTracked run[] = {5, 6};
    EXPECT_EQ(array.fInsert(0, run, run + 2), 2u);
    EXPECT_EQ(fValues(array), (std::vector<int>{5, 6, 1, 7, 2, 3, 8}));
    const u32 capacity = array.fCapacity();
    // An empty run returns before any room is reserved, so neither contents nor capacity change.
    EXPECT_EQ(array.fInsert(2, run, run), 0u);
    EXPECT_EQ(array.fCapacity(), capacity);

    tGrowableArray<u32> numbers;
    const u32 plain[] = {1, 2, 3, 4};
    numbers.fInsert(0, plain, plain + 4);
    // Elements 3 and 4 move up two places by memmove, as u32 is trivially copyable; tTracked
    // elements are moved and destroyed one by one.
    numbers.fInsert(2, plain, plain + 2);
    EXPECT_EQ(std::vector<u32>(numbers.begin(), numbers.end()), (std::vector<u32>{1, 2, 1, 2, 3, 4}));
}

TEST_F(GrowableArray, EraseForms)
{
    tGrowableArray<tTracked> array = fMake({1, 2, 3, 4, 5, 6});
    const u32 capacity = array.fCapacity();
    array.fEraseOrdered(1, 2);
    EXPECT_EQ(fValues(array), (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(array.fCapacity(), capacity);
    // The last element, 6, takes slot 0, so the order changes.
    array.fErase(0);
    EXPECT_EQ(fValues(array), (std::vector<int>{6, 4, 5}));
    // Index 2 is the last element here, so it is destroyed and nothing is moved into its place.
    array.fErase(2);
    EXPECT_EQ(fValues(array), (std::vector<int>{6, 4}));
    EXPECT_EQ(array.fFindAndErase(tTracked(6)), 1u);
    EXPECT_EQ(array.fFindAndErase(tTracked(6)), 0u);
    EXPECT_EQ(fValues(array), (std::vector<int>{4}));
}

TEST_F(GrowableArray, FindReturnsTheLowestIndex)
{
    tGrowableArray<tTracked> empty;
    EXPECT_EQ(empty.fFind(tTracked(1)), nullptr);
    tGrowableArray<tTracked> array = fMake({3, 1, 3});
    EXPECT_EQ(array.fFind(tTracked(3)), array.fBegin());
    EXPECT_EQ(array.fFind(tTracked(2)), nullptr);
}

TEST_F(GrowableArray, CopyAndAssignment)
{
    tGrowableArray<tTracked> source = fMake({1, 2, 3, 4, 5});
    tGrowableArray<tTracked> copy(source);
    // Five pushes grow an array to a capacity of 6, but a copy starts from nothing and reserves
    // just the count.
    EXPECT_EQ(copy.fCapacity(), 5u);
    EXPECT_EQ(fValues(copy), fValues(source));

    tGrowableArray<tTracked>& self = copy;
    // Assignment empties the target first, so without its self check this would destroy the
    // elements it is about to copy.
    copy = self;
    EXPECT_EQ(fValues(copy), (std::vector<int>{1, 2, 3, 4, 5}));

    tGrowableArray<tTracked> shorter = fMake({9});
    copy = shorter;
    EXPECT_EQ(fValues(copy), (std::vector<int>{9}));
    EXPECT_EQ(copy.fCapacity(), 5u) << "the block is kept";

    tGrowableArray<tTracked> small = fMake({1, 2});
    const u32 before = small.fCapacity();
    small = source;
    // From a capacity of 2 the shortfall of 3 exceeds the half of 1, so the result is 5.
    EXPECT_EQ(small.fCapacity(), before + 3);
    EXPECT_EQ(fValues(small), fValues(source));
}

TEST_F(GrowableArray, CountedElementsHoldTheirReferences)
{
    struct tObject : tRefCounter
    {
        explicit tObject(int& deaths) : mDeaths(deaths) {}
        ~tObject() override { ++mDeaths; }
        int& mDeaths;
    };
    int deaths = 0;
    tRefCounterPtr<tObject> object(new tObject(deaths));
    {
        tGrowableArray<tRefCounterPtr<tObject>> array;
        for (int i = 0; i < 20; ++i)
        {
            array.fPushBack(object);
        }
        // Twenty copies plus the outer pointer; the relocations during growth must leave no extra
        // reference behind.
        EXPECT_EQ(object->fRefCount(), 21);
        array.fEraseOrdered(0, 5);
        EXPECT_EQ(object->fRefCount(), 16);
    }
    // Leaving the scope destroyed the remaining 15 copies, so only the outer pointer is left.
    EXPECT_EQ(object->fRefCount(), 1);
    object.fRelease();
    EXPECT_EQ(deaths, 1);
}

TEST_F(GrowableArray, InsertingFromItselfIsAFatalError)
{
    // The previous hook is kept and put back at the end, so the replacement does not outlast this
    // test.
    const Platform::tMessageBoxHook previous = Platform::fSetMessageBoxHook(
        [](const Platform::tMessageBoxRequest&) { return Platform::eMessageBoxAnswer::cNo; });
    tLogCapture log;
    {
        tGrowableArray<tTracked> array = fMake({1, 2, 3, 4});
        // The source is a live element and the block is full at 4, so the error is reported and
        // growth would free the source. The value is therefore inserted from a temporary copy,
        // whose own insertion reports nothing more.
        array.fPushBack(array[1]);
        EXPECT_EQ(log.fText(), "@ERROR@ fInsert exploded@END@\n");
        // After the handler returns, the insertion still reads only live storage.
        EXPECT_EQ(fValues(array), (std::vector<int>{1, 2, 3, 4, 2}));
        log.fClear();
        // Five elements plus two exceed the capacity of 6, so the run 4, 2 is also copied out
        // before the block is replaced.
        array.fInsert(0, array.fBegin() + 3, array.fEnd());
        EXPECT_EQ(log.fText(), "@ERROR@ fInsert exploded@END@\n");
        EXPECT_EQ(fValues(array), (std::vector<int>{4, 2, 1, 2, 3, 4, 2}));
    }
    {
        tGrowableArray<u32> numbers;
        numbers.fSetCapacity(4);
        numbers.fPushBack(7);
        log.fClear();
        // A slot beyond the count holds no element: not reported, and safe across the growth.
        numbers.fBegin()[3] = 9;
        const u32* tail = numbers.fBegin() + 3;
        // With a count of 1, slot 3 lies outside the live range, and two elements fit in the
        // capacity of 4, so the block stays where it is.
        numbers.fInsert(1, tail, tail + 1);
        numbers.fSetCount(4);
        // Slot 3 now holds a live element and the array is full, so this push is the one that is
        // reported.
        numbers.fPushBack(numbers.fBegin()[3]);
        EXPECT_EQ(log.fText(), "@ERROR@ fInsert exploded@END@\n");
    }
    Platform::fSetMessageBoxHook(previous);
}
} // namespace Ekr
