/*
 * Wraps pthread mutexes and threads and picks the processors a thread may run on. Start and
 * SetAffinity both turn a 64-bit mask into a processor set through ProcessorsOf, then hand it to
 * the system. Start fills the handle that Join and SetAffinity use, so these need a Start that
 * answered 0.
 */
#include "vorn/platform/Threads.hpp"

#include <limits.h>
#include <sched.h>

namespace Vorn::Platform
{
RecursiveMutex::RecursiveMutex() noexcept
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // A default mutex may deadlock when its owner locks it again; this type counts the locks
    // instead.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

RecursiveMutex::~RecursiveMutex()
{
    pthread_mutex_destroy(&mMutex);
}

void RecursiveMutex::Lock() noexcept
{
    pthread_mutex_lock(&mMutex);
}

void RecursiveMutex::Unlock() noexcept
{
    pthread_mutex_unlock(&mMutex);
}

bool RecursiveMutex::TryLock() noexcept
{
    return pthread_mutex_trylock(&mMutex) == 0;
}

namespace
{
// The processors of the mask that the calling thread may use; all of those when the mask names
// none of them (no affinity). False when they cannot be read.
bool ProcessorsOf(uint64_t mask, cpu_set_t& wanted) noexcept
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    CPU_ZERO(&wanted);
    // Bit n stands for processor n. Mask 0b1010 with processors 0 to 2 allowed gives processor 1;
    // mask 0b1000 gives none, so all three are used.
    for (int cpu = 0; cpu < 64; ++cpu)
        if ((mask >> cpu) & 1u && CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &wanted);
    if (CPU_COUNT(&wanted) == 0)
        wanted = allowed;
    return true;
}
} // namespace

int NativeThread::Start(Entry entry, void* argument, uint32_t stackSize, uint64_t affinityMask) noexcept
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize);
    cpu_set_t wanted;
    // Set in the attributes, so the thread is limited before its entry runs.
    if (affinityMask != NO_AFFINITY && ProcessorsOf(affinityMask, wanted))
        pthread_attr_setaffinity_np(&attributes, sizeof(wanted), &wanted);
    const int result = pthread_create(&mHandle, &attributes, entry, argument);
    pthread_attr_destroy(&attributes);
    return result;
}

void NativeThread::Join() noexcept
{
    pthread_join(mHandle, nullptr);
}

bool NativeThread::SetAffinity(uint64_t mask, int& error) noexcept
{
    cpu_set_t wanted;
    if (!ProcessorsOf(mask, wanted))
    {
        error = 0;
        return false;
    }
    // pthread calls return the error number and do not set errno.
    error = pthread_setaffinity_np(mHandle, sizeof(wanted), &wanted);
    return error == 0;
}

void NameCurrentThread(const char* name) noexcept
{
    // Fifteen characters and a terminator: pthread_setname_np refuses a longer name outright.
    char shortName[16];
    unsigned i = 0;
    for (; i < 15 && name[i]; ++i)
        shortName[i] = name[i];
    shortName[i] = 0;
    pthread_setname_np(pthread_self(), shortName);
}

void YieldProcessor() noexcept
{
    sched_yield();
}
} // namespace Vorn::Platform
