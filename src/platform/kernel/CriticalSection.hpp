#pragma once

// A re-entrant lock: the thread that holds it may enter it again, and leaves it once per
// entry. It stands in for the operating system's critical section.

#include <pthread.h>

namespace Platform
{
class tCriticalSection
{
public:
    tCriticalSection() noexcept;
    ~tCriticalSection();
    tCriticalSection(const tCriticalSection&) = delete;
    tCriticalSection& operator=(const tCriticalSection&) = delete;

    // Blocks until the section is free or already held by the calling thread.
    void fEnter() noexcept;
    // Enters without waiting; false when another thread holds the section.
    bool fTryEnter() noexcept;
    void fLeave() noexcept;

private:
    pthread_mutex_t mMutex;
};
} // namespace Platform
