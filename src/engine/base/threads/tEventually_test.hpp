#pragma once

// Waits, boundedly, for a condition that another thread brings about; the test then checks
// the condition itself, so a slow machine only makes it wait longer.

#include <chrono>
#include <thread>

namespace Ekr
{
template <typename tCondition>
bool fEventually(tCondition&& condition)
{
    for (int i = 0; i < 20000 && !condition(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}
} // namespace Ekr
