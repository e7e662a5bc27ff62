#include "nimbral/base/Deadline.hpp"

#include <gtest/gtest.h>

namespace nimbral
{
namespace
{
// Reached at the deadline itself, and across the wrap of the tick count in both directions.
TEST(DeadlineTest, ExpiresOnceTheTickCountReachesIt)
{
    const struct
    {
        Vorn::U32 now;
        Vorn::U32 delay;
        Vorn::U32 later;
        bool expired;
    } cases[] = {
        {1000, 500, 1499, false},
        {1000, 500, 1500, true},
        {1000, 500, 1501, true},
        {1000, 0, 1000, true},
        {0xFFFFFF00u, 0x200, 0xFFFFFFFFu, false},
        {0xFFFFFF00u, 0x200, 0x000000FFu, false},
        {0xFFFFFF00u, 0x200, 0x00000100u, true},
        {0xFFFFFF00u, 0x100, 0x00000000u, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.now << " + " << c.delay << " at " << c.later);
        const Deadline deadline = Deadline::After(c.now, c.delay);
        EXPECT_EQ(deadline.IsExpired(c.later), c.expired);
    }
}
} // namespace
} // namespace nimbral
