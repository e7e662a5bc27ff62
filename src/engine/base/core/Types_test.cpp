/*
 * Pins the widths that stored data relies on, and checks that both floating-point types follow IEC
 * 559, with NaN and infinities.
 */
#include "engine/base/core/Types.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace Ekr
{
TEST(Types, FixedWidthsMatchTheFileFormats)
{
    EXPECT_EQ(sizeof(u8), 1u);
    EXPECT_EQ(sizeof(u16), 2u);
    EXPECT_EQ(sizeof(u32), 4u);
    EXPECT_EQ(sizeof(u64), 8u);
    EXPECT_EQ(sizeof(s32), 4u);
    EXPECT_TRUE(std::numeric_limits<f32>::is_iec559);
    EXPECT_TRUE(std::numeric_limits<f64>::is_iec559);
}
} // namespace Ekr
