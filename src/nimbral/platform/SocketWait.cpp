/*
 * Wait hands the whole array to poll, which rewrites the revents of the entries; the two queries
 * read those bits, so they describe the latest Wait.
 */
#include "nimbral/platform/SocketWait.hpp"

namespace nimbral::platform
{
int SocketWaitSet::Wait(int timeoutMilliseconds) noexcept
{
    return ::poll(mEntries.data(), mEntries.size(), timeoutMilliseconds);
}

bool SocketWaitSet::IsReadable(size_t index) const noexcept
{
    return (mEntries[index].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool SocketWaitSet::IsExceptional(size_t index) const noexcept
{
    return (mEntries[index].revents & (POLLPRI | POLLERR | POLLNVAL)) != 0;
}
} // namespace nimbral::platform
