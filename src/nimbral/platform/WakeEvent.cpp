/*
 * Wraps a non-blocking eventfd whose counter carries wake-ups between threads. Opening an open
 * event keeps its descriptor, and closing a closed one does nothing.
 */
#include "nimbral/platform/WakeEvent.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace nimbral::platform
{
bool WakeEvent::Open(int& error) noexcept
{
    error = 0;
    if (mHandle >= 0)
        return true;
    mHandle = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (mHandle < 0)
        error = errno;
    return mHandle >= 0;
}

void WakeEvent::Close() noexcept
{
    if (mHandle < 0)
        return;
    ::close(mHandle);
    mHandle = -1;
}

bool WakeEvent::Signal() noexcept
{
    const uint64_t one = 1;
    // A full counter (2^64 - 2 signals not drained) answers EAGAIN: the descriptor is readable then.
    return mHandle >= 0 && (::write(mHandle, &one, sizeof(one)) == sizeof(one) || errno == EAGAIN);
}

void WakeEvent::Drain() noexcept
{
    uint64_t count = 0;
    // One read takes the whole counter, so three signals need one drain. With nothing signalled it
    // fails at once instead of blocking.
    if (mHandle >= 0)
        (void)!::read(mHandle, &count, sizeof(count));
}
} // namespace nimbral::platform
