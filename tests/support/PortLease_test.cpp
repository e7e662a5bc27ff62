#include "support/PortLease.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace TestSupport
{
namespace
{
// A leased pair lies below the ephemeral ports, and while this process lives neither of its ports
// is leased again: not by this process, nor by a copy of it (another test program's look), even
// when they are the only ports its check finds free.
TEST(PortLease, ALeasedPortIsLeasedToNoOtherWhileItsProcessLives)
{
    const int first = fLeasePorts(2, [](int) { return true; });
    ASSERT_NE(first, 0);
    EXPECT_GE(first, 10000);
    EXPECT_LE(first + 2, 32768);
    const auto onlyThePair = [first](int port) { return port == first || port == first + 1; };
    EXPECT_EQ(fLeasePorts(1, onlyThePair), 0);
    tForkedChild copy([&] { return fLeasePorts(1, onlyThePair) == 0 ? 0 : 1; });
    ASSERT_TRUE(copy.fStarted());
    const int status = copy.fWait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy leased one of the pair";
}
} // namespace
} // namespace TestSupport
