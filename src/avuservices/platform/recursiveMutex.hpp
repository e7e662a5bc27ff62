#pragma once

// The system's recursive mutex under the library's critical sections, which add the name, the
// owner and recursion bookkeeping and the library-wide locking switch. Any thread may lock it; the
// thread that holds it may lock it again and unlocks it once per lock. It must be unlocked before
// it is destroyed.

#include <pthread.h>

namespace avuservices
{

class RecursiveMutex
{
public:
    RecursiveMutex() noexcept;
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock() noexcept;
    void unlock() noexcept;

private:
    pthread_mutex_t m_mutex;
};

} // namespace avuservices
