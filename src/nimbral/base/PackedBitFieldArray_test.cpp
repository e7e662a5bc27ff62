#include "nimbral/base/PackedBitFieldArray.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using PackedBitFieldArrayTest = Vorn::Testing::LeakChecked;

TEST_F(PackedBitFieldArrayTest, ElementsStraddleWordsLowBitsFirst)
{
    PackedBitFieldArray array(5, 16);
    ASSERT_EQ(array.GetWords().Count(), 3u);

    // Elements 6 to 8 are bits 30 to 44: two bits of the first word, thirteen of the second.
    ASSERT_TRUE(array.Set(6, 0x1F, 3));
    EXPECT_EQ(array.GetWords()[0], 0xC0000000u);
    EXPECT_EQ(array.GetWords()[1], 0x00001FFFu);
    EXPECT_EQ(array.GetWords()[2], 0u);
    EXPECT_EQ(array.Get(5), 0u);
    EXPECT_EQ(array.Get(6), 0x1Fu);
    EXPECT_EQ(array.Get(9), 0u);

    // 10110: the low two bits end the first word, the high three begin the second; the rest stays.
    ASSERT_TRUE(array.Set(6, 0x16));
    EXPECT_EQ(array.GetWords()[0], 0x80000000u);
    EXPECT_EQ(array.GetWords()[1], 0x00001FFDu);
    EXPECT_EQ(array.Get(6), 0x16u);
    EXPECT_EQ(array.Get(7), 0x1Fu);

    // Past the end nothing is written.
    EXPECT_FALSE(array.Set(15, 1, 2));
    EXPECT_EQ(array.Get(15), 0u);
    EXPECT_EQ(array.Get(16), 0u);

    PackedBitFieldArray whole(32, 2);
    ASSERT_TRUE(whole.Set(0, 0xDEADBEEF, 2));
    EXPECT_EQ(whole.Get(1), 0xDEADBEEFu);
}
} // namespace
} // namespace nimbral
