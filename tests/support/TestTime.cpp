#include "support/TestTime.hpp"

#include <algorithm>
#include <atomic>

namespace TestSupport
{
namespace
{
// The deadline as a count of the clock's ticks; 0 while no test has started with a limit. Read by
// the threads a test starts (program readers, the steps run beside a program).
std::atomic<tTestClock::rep> gDeadline{0};
} // namespace

void fStartTestTime(unsigned limitSeconds) noexcept
{
    if (limitSeconds == 0)
    {
        gDeadline.store(0, std::memory_order_relaxed);
        return;
    }
    const auto limit = std::chrono::duration_cast<tTestClock::duration>(std::chrono::seconds(limitSeconds));
    const auto reserve = std::max<tTestClock::duration>(limit / 10, std::chrono::seconds(2));
    const auto deadline = tTestClock::now() + std::max(limit - reserve, limit / 2);
    gDeadline.store(deadline.time_since_epoch().count(), std::memory_order_relaxed);
}

tTestClock::time_point fTestDeadline() noexcept
{
    const tTestClock::rep ticks = gDeadline.load(std::memory_order_relaxed);
    if (ticks == 0)
    {
        return tTestClock::now() + std::chrono::hours(1);
    }
    return tTestClock::time_point(tTestClock::duration(ticks));
}

int fMsLeftInTest() noexcept
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(fTestDeadline() - tTestClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 1, 1LL << 30));
}

int fMsWithinTest(int milliseconds) noexcept
{
    return std::max(1, std::min(milliseconds, fMsLeftInTest()));
}
} // namespace TestSupport
