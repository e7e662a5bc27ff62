#pragma once

// A number of failures that a test asks a platform call to report, used up one per call, so
// that the callers' error paths can be reached without a broken disk, network or system.

#include <atomic>
#include <cstdint>

namespace Platform
{
class tInjectedFailures
{
public:
    void fSet(std::uint32_t count) noexcept { mLeft.store(count); }

    // True, using one up, while injected failures are left.
    bool fTake() noexcept
    {
        std::uint32_t left = mLeft.load();
        while (left != 0 && !mLeft.compare_exchange_weak(left, left - 1))
        {
        }
        return left != 0;
    }

private:
    std::atomic<std::uint32_t> mLeft{0};
};
} // namespace Platform
