/*
 * Checks the threshold report, against a context that captures its lines, and the normalising of
 * pool sizes.
 */
#include "nimbral/pools/MemoryPoolInfo.hpp"

#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>

namespace nimbral
{
namespace
{
using PoolTest = Vorn::Testing::LeakChecked;

TEST_F(PoolTest, ThresholdReportsOnceJustPastIt)
{
    Testing::CapturingLogContext context;
    const MemoryPoolInfo info(10, "tNode");
    // Counts run from below the threshold to far past it; the single line expected afterwards
    // shows that neither 10 nor 12 to 30 reports.
    for (U32 count = 1; count <= 30; ++count)
        EXPECT_EQ(info.CheckThreshold(&context, count), 11u);
    ASSERT_EQ(context.mLines.size(), 1u);
    EXPECT_EQ(context.mLines[0].channel, "memory");
    EXPECT_EQ(context.mLines[0].level, 1);
    EXPECT_EQ(context.mLines[0].text,
              "Memory pool exceeded ThresholdPoolSize. Memory pool tNode - AllocCount(11) "
              "exceeded ThresholdPoolSize(10).");

    EXPECT_EQ(MemoryPoolInfo(0, "off").CheckThreshold(&context, 1), 0u);
    // With no context the count of 11 would report, yet the call must still answer 11 without
    // logging. The null name is replaced only in the line's text.
    EXPECT_EQ(MemoryPoolInfo(10, nullptr).CheckThreshold(nullptr, 11), 11u);
    MemoryPoolInfo(2, nullptr).CheckThreshold(&context, 3);
    ASSERT_EQ(context.mLines.size(), 2u);
    EXPECT_NE(context.mLines[1].text.find("Memory pool Unknown - "), std::string::npos);
}

TEST_F(PoolTest, NormalizedParamsAreUnboundedWithoutPreallocation)
{
    U32 chunk = 0, maximum = 128;
    float fraction = 0.5f;
    NormalizePoolParams(chunk, maximum, fraction);
    EXPECT_EQ(chunk, 32u);
    EXPECT_EQ(maximum, 0xFFFFFFFFu);
    EXPECT_EQ(fraction, 0.0f);
    // A chunk size that is not 0 is kept, while the maximum is overwritten even when the caller
    // gave one.
    chunk = 256;
    maximum = 512;
    NormalizePoolParams(chunk, maximum, fraction);
    EXPECT_EQ(chunk, 256u);
    EXPECT_EQ(maximum, 0xFFFFFFFFu);
}
} // namespace
} // namespace nimbral
