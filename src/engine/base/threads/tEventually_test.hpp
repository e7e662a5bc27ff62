#pragma once

// Waits for a condition that another thread brings about, until shortly before the running test's
// own limit; the test then checks the condition itself, so a slow machine only makes it wait
// longer, and a condition that never comes fails the check before the limit ends the program.

#include "support/TestTime.hpp"

#include <chrono>
#include <thread>

namespace Ekr
{
template <typename tCondition>
bool fEventually(tCondition&& condition)
{
    const TestSupport::tTestClock::time_point deadline = TestSupport::fTestDeadline();
    while (!condition() && TestSupport::tTestClock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}
} // namespace Ekr
