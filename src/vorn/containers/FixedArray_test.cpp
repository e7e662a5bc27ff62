/*
 * Checks the inline containers through their edge cases: a full array, an erase that leaves the
 * count to the caller, nested arrays, and the index arithmetic of the table and the bit set.
 */
#include "vorn/containers/FixedArray.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <cstdint>

namespace Vorn
{
namespace
{
using FixedArrayTest = Testing::LeakChecked;

struct Record
{
    U32 a, b, c;
};

TEST_F(FixedArrayTest, PushStopsAtCapacityAndEraseMovesTheTailDown)
{
    FixedArray<U32, 4> array;
    EXPECT_EQ(array.Capacity(), 4u);
    for (U32 i = 0; i < 3; ++i)
        EXPECT_TRUE(array.PushBack(i + 10));
    EXPECT_TRUE(array.PushBack(13));
    EXPECT_FALSE(array.PushBack(14));
    EXPECT_EQ(array.Count(), 4u);
    EXPECT_EQ(array[3], 13u);

    FixedArray<U32, 8> five;
    for (U32 i = 0; i < 5; ++i)
        five.PushBack(i);
    // Elements 3 and 4 move to slots 0 and 1; the count stays 5 until SetCount.
    EXPECT_EQ(five.Erase(2, 0), 3u);
    five.SetCount(2);
    EXPECT_EQ(five[0], 3u);
    EXPECT_EQ(five[1], 4u);
    EXPECT_EQ(five.Erase(2, 0), 0u);
    EXPECT_EQ(five.Erase(1, 1), 1u) << "first equal to the end moves nothing";
    EXPECT_EQ(five[1], 4u);
}

TEST_F(FixedArrayTest, NestedArraysCopyOnlyTheirUsedPart)
{
    FixedArray<FixedArray<Record, 4>, 7> outer;
    FixedArray<Record, 4> inner;
    inner.PushBack(Record{1, 2, 3});
    inner.PushBack(Record{4, 5, 6});
    EXPECT_TRUE(outer.PushBack(inner));
    EXPECT_TRUE(outer.PushBack());
    EXPECT_EQ(outer[0].Count(), 2u);
    EXPECT_EQ(outer[0][1].c, 6u);
    EXPECT_EQ(outer[1].Count(), 0u);
    // Pushing the very element that is about to be used copies nothing.
    outer.SetCount(1);
    // The slot past the end still holds the empty inner array, and the push only raises the count
    // to 2.
    EXPECT_TRUE(outer.PushBack(*outer.At(1)));
    outer.Assign(outer);
    EXPECT_EQ(outer.Count(), 2u);
    FixedArray<FixedArray<Record, 4>, 7> copy;
    copy.Assign(outer);
    EXPECT_EQ(copy[0][0].a, 1u);
    // Clear also empties the inner arrays, which is why slot 0 reads as empty below.
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0u);
    EXPECT_EQ(copy[0].Count(), 0u);
}

TEST_F(FixedArrayTest, TableAndBitAddressing)
{
    Array2D<U32, 3, 4> table;
    const auto offset =
        reinterpret_cast<uintptr_t>(&table.At(1, 2)) - reinterpret_cast<uintptr_t>(table.Data());
    // Row 2 of 3 columns plus column 1 is element 7, and 7 * 4 bytes is 28.
    EXPECT_EQ(offset, 28u);
    EXPECT_EQ(&table.At(7), &table.At(1, 2));

    BitSet<4> bits;
    // 33 is bit 1 of word 1, so that word reads 2.
    EXPECT_EQ(bits.Set(33), 33u);
    EXPECT_EQ(bits.GetWord(1), 2u);
    bits.Set(0);
    EXPECT_EQ(bits.Reset(33), 33u);
    EXPECT_EQ(bits.GetWord(1), 0u);
    EXPECT_TRUE(bits.Test(0));
    // Bit 95 is the top bit of word 2. 64-bit word 1 covers words 2 and 3, so bit 0 in word 0
    // survives the clearing.
    bits.Set(95);
    EXPECT_EQ(bits.ClearWord64(1), 1u);
    EXPECT_EQ(bits.GetWord(2), 0u);
    EXPECT_EQ(bits.GetWord(0), 1u);
    bits.Clear();
    EXPECT_FALSE(bits.Test(0));
}
} // namespace
} // namespace Vorn
