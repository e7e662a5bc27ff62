#pragma once

// The system's threads under the library's thread roots, which keep every state of their own
// (names, ids, run flags, the thread count) and call these for what only the system does: creating,
// naming, detaching and joining a thread, its processors and its scheduling priority. A handle
// belongs to the root that started it; the root starts, joins or detaches it from one thread at a
// time. Processor masks name processors 0 to 31.

#include <cstdint>
#include <pthread.h>

namespace avuservices
{

class NativeThread
{
public:
    using Entry = void* (*)(void* argument);
    // Joins of this many milliseconds wait for ever; 0 only polls.
    static constexpr uint64_t kWaitForever = UINT64_MAX;

    // The calling thread.
    static NativeThread current() noexcept;

    // Runs the entry on a new thread with the system's default attributes; false when refused.
    bool start(Entry entry, void* argument) noexcept;
    // The name system tools show, cut to the system's 15 characters.
    void setName(const char* name) noexcept;
    // Lets the system reclaim the thread when it ends; the handle is not used again.
    void detach() noexcept;
    // True once the thread has ended and is joined; false when the wait ran out first.
    bool join(uint64_t milliseconds) noexcept;

    // The processors the thread may run on (0 when they cannot be read).
    uint32_t getAffinity() const noexcept;
    // Answers 0 or the system's error number.
    int setAffinity(uint32_t mask) noexcept;

private:
    pthread_t m_handle{};
};

// The processors the process may use (0 when they cannot be read).
uint32_t getProcessAffinity() noexcept;
// Gives the thread with the system id a nice value (below 0 may need privileges); answers 0 or the
// system's error number.
int setThreadNiceValue(uint32_t threadId, int nice) noexcept;

} // namespace avuservices
