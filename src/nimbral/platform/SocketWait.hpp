#pragma once

// The system's readiness wait over many sockets, as the network thread's socket scheduler runs it
// on every update: the set of descriptors to watch for input and urgent data, one wait, and what
// each descriptor turned out ready for. The set owns its entries and is reused from wait to wait;
// only the thread that runs the scheduler touches it.

#include <poll.h>

#include <cstddef>
#include <vector>

namespace nimbral::platform
{
class SocketWaitSet
{
public:
    void Clear() noexcept { mEntries.clear(); }
    void Add(int socket) { mEntries.push_back(pollfd{socket, POLLIN | POLLPRI, 0}); }
    bool IsEmpty() const noexcept { return mEntries.empty(); }
    size_t Count() const noexcept { return mEntries.size(); }

    // Waits up to the time; answers how many descriptors are ready, 0 on time-out, -1 on failure.
    int Wait(int timeoutMilliseconds) noexcept;

    int Descriptor(size_t index) const noexcept { return mEntries[index].fd; }
    // Input, a hang-up or an error.
    bool IsReadable(size_t index) const noexcept;
    // Urgent data, an error or a descriptor the system does not know.
    bool IsExceptional(size_t index) const noexcept;

private:
    std::vector<pollfd> mEntries;
};
} // namespace nimbral::platform
