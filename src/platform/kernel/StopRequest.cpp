#include "platform/kernel/StopRequest.hpp"

#include <atomic>

namespace Platform
{
namespace
{
// Lock-free, so a signal handler may set it.
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

void fRequestStop() noexcept
{
    gStopRequested.store(true, std::memory_order_release);
}

bool fStopRequested() noexcept
{
    return gStopRequested.load(std::memory_order_acquire);
}

void fClearStopRequest() noexcept
{
    gStopRequested.store(false, std::memory_order_release);
}
} // namespace Platform
