#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace nimbral::sonvel
{
// Single-precision spans: 0.333 of 200 is 66.6, truncated; 150 x 0.9f rounds to 135.0 before the
// truncation; 300 -> 100 wraps to 4294967096, held as 4294967040 (spacing 256 there), so
// 100 - 4294967040 = 356 and 100 - 2147483520 = 2147483876 modulo 2^32.
TEST(ObjectSimulationTimeSpanTest, ScaleTimeSpan)
{
    struct Case
    {
        U32 a, b;
        F32 factor;
        U32 expected;
    } cases[] = {
        {100, 300, 1.0f, 100},   {100, 300, 0.0f, 300},         {100, 300, 0.5f, 200},
        {100, 300, 0.333f, 234}, {50, 200, 0.9f, 65},           {300, 100, 1.0f, 356},
        {300, 100, 0.5f, 2147483876u}, {100, 100, 0.7f, 100},   {100, 100, 123.0f, 100},
        {0, 1000, std::numeric_limits<F32>::quiet_NaN(), 1000}, {0, 1000, 1e30f, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectSimulationManager_Network::ScaleTimeSpan(c.a, c.b, c.factor), c.expected)
            << c.a << " " << c.b << " " << c.factor;
}

// Compression 1 gives a; a replica, or a camera ratio not found, ignores c and the camera ratio;
// a master with the ratio found and 0 gets c.
TEST(ObjectSimulationTimeSpanTest, CompressedAndSimulationSpans)
{
    ObjectSimulationManager_Network manager;
    EXPECT_EQ(manager.GetCompressedTimeSpan(100, 300), 100u);
    EXPECT_EQ(manager.GetCompressedTimeSpan(0, (1u << 24) - 1), 0u);
    manager.SetBandwidthCompressionRatio(0.5f);
    EXPECT_EQ(manager.GetCompressedTimeSpan(100, 300), 200u);
    EXPECT_EQ(manager.GetSimulationTimeSpan(1, 100, 300, 900, 0.0f, true), 200u);
    EXPECT_EQ(manager.GetSimulationTimeSpan(0, 100, 300, 900, 0.0f, false), 200u);
    EXPECT_EQ(manager.GetSimulationTimeSpan(0, 100, 300, 900, 0.0f, true), 900u);
    EXPECT_EQ(manager.GetSimulationTimeSpan(0, 100, 300, 900, 1.0f, true), 200u);
    // 200 -> 900 by 0.5: 900 - 350.
    EXPECT_EQ(manager.GetSimulationTimeSpan(0, 100, 300, 900, 0.5f, true), 550u);
}
} // namespace nimbral::sonvel
