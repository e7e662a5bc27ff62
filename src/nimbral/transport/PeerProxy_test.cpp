/*
 * Checks the state names for -1 to 6, so that 0 and the values just outside the enum are seen to
 * give "Unknown".
 */
#include "nimbral/transport/PeerProxy.hpp"

#include <gtest/gtest.h>

namespace nimbral::sonvel
{
namespace
{
TEST(PeerProxy, StateNames)
{
    const char* const expected[] = {"Unknown", "Idle",    "Reaching", "Connected",
                                    "Dropped", "Deleted", "Unknown"};
    for (S32 state = 0; state <= 6; ++state)
    {
        EXPECT_STREQ(GetPeerProxyStateName(state), expected[state]) << state;
    }
    EXPECT_STREQ(GetPeerProxyStateName(-1), "Unknown");
}
} // namespace
} // namespace nimbral::sonvel
