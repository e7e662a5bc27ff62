#include "avuservices/platform/threadId.hpp"

#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace avuservices
{

uint32_t getCurrentThreadId() noexcept
{
    thread_local const uint32_t id = static_cast<uint32_t>(::gettid());
    return id;
}

void sleepMilliseconds(uint32_t milliseconds) noexcept
{
    if (milliseconds == 0)
    {
        ::sched_yield();
        return;
    }
    timespec wait{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0)
    {
    }
}

} // namespace avuservices
