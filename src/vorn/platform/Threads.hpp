#pragma once

// The system's threads and locks under Vorn's thread objects and critical sections, which keep
// every state of their own (names, run states, events) and call these for what only the system
// does: the recursive mutex, creating and joining a thread with its stack size and processors,
// naming it, yielding the processor. The only header of Vorn that brings in the system's thread
// types, for the two classes that hold them.

#include <cstdint>
#include <pthread.h>

namespace Vorn::Platform
{
// A recursive mutex: its owner may lock it again and unlocks it once per lock. Any thread may lock
// it; it must be unlocked before it is destroyed.
class RecursiveMutex
{
public:
    RecursiveMutex() noexcept;
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void Lock() noexcept;
    void Unlock() noexcept;
    // True when the mutex was free or already the caller's.
    bool TryLock() noexcept;

private:
    pthread_mutex_t mMutex;
};

// One system thread, owned by the object that started it: that object joins it before it starts
// another or goes away. Start, Join and SetAffinity are called from the owner's threads, one at a
// time (the owner's lock keeps them apart).
class NativeThread
{
public:
    using Entry = void* (*)(void* argument);
    // The affinity mask that leaves the processors to the system.
    static constexpr uint64_t NO_AFFINITY = ~uint64_t(0);

    NativeThread() noexcept = default;
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // Runs the entry on a new thread: a stack size of 0 keeps the system's, a smaller one than the
    // system allows is raised to its minimum; the mask limits the thread to those of its processors
    // the process may use (to all of those when it names none). Answers 0 or the system's error
    // number; the mask is only applied when it can be.
    int Start(Entry entry, void* argument, uint32_t stackSize, uint64_t affinityMask) noexcept;
    // Waits for the started thread's end.
    void Join() noexcept;
    // Moves the running thread onto the processors of the mask as Start does. False, with the
    // system's error number in `error` (0 when the usable processors could not be read), when it
    // could not.
    bool SetAffinity(uint64_t mask, int& error) noexcept;

private:
    pthread_t mHandle{};
};

// Names the calling thread for debuggers and system tools, cut to the system's 15 characters.
void NameCurrentThread(const char* name) noexcept;
// Gives the processor to another ready thread.
void YieldProcessor() noexcept;
} // namespace Vorn::Platform
