#include "platform/thread/Thread.hpp"

#include "platform/kernel/InjectedFailures.hpp"

#include <atomic>
#include <cstring>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace Platform
{
// Shared by the handle and the running thread; the last of the two frees it.
class tNativeThread
{
public:
    pthread_t mThread{};
    tThreadProcedure mProcedure = nullptr;
    void* mArgument = nullptr;
    char mName[16] = {};
    std::atomic<std::uint32_t> mId{0};
    std::atomic<bool> mRunning{true};
    std::atomic<int> mOwners{2};

    void fRelease() noexcept
    {
        if (mOwners.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            delete this;
        }
    }
};

namespace
{
tInjectedFailures gInjectedFailures;

void* fTrampoline(void* argument)
{
    auto* thread = static_cast<tNativeThread*>(argument);
    fSetThreadName(thread->mName);
    thread->mId.store(fCurrentThreadId(), std::memory_order_release);
    thread->mProcedure(thread->mArgument);
    thread->mRunning.store(false, std::memory_order_release);
    thread->fRelease();
    return nullptr;
}

// The allowed processors of the mask; false when none is allowed.
bool fIntersect(std::uint32_t mask, cpu_set_t& set) noexcept
{
    CPU_ZERO(&set);
    std::uint32_t allowed = 0;
    if (!fProcessAffinityMask(allowed))
    {
        allowed = fAllowedProcessorCount() >= 32 ? 0xFFFFFFFF : (1u << fAllowedProcessorCount()) - 1;
    }
    mask &= allowed;
    for (int cpu = 0; cpu < 32; ++cpu)
    {
        if ((mask >> cpu) & 1)
        {
            CPU_SET(cpu, &set);
        }
    }
    return mask != 0;
}
} // namespace

tNativeThread* fBeginThread(tThreadProcedure procedure, void* argument, const char* name, std::uint32_t mask,
                            std::uint32_t& id) noexcept
{
    if (gInjectedFailures.fTake())
    {
        return nullptr;
    }
    auto* thread = new (std::nothrow) tNativeThread;
    if (thread == nullptr)
    {
        return nullptr;
    }
    thread->mProcedure = procedure;
    thread->mArgument = argument;
    std::strncpy(thread->mName, name != nullptr ? name : "", sizeof(thread->mName) - 1);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    cpu_set_t set;
    if (mask != 0 && mask != 0xFFFFFFFF && fIntersect(mask, set))
    {
        pthread_attr_setaffinity_np(&attributes, sizeof(set), &set);
    }
    const int result = pthread_create(&thread->mThread, &attributes, &fTrampoline, thread);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        delete thread;
        return nullptr;
    }
    while ((id = thread->mId.load(std::memory_order_acquire)) == 0)
    {
        fYield();
    }
    return thread;
}

void fInjectThreadStartFailures(std::uint32_t count) noexcept
{
    gInjectedFailures.fSet(count);
}

bool fIsThreadRunning(const tNativeThread* thread) noexcept
{
    return thread != nullptr && thread->mRunning.load(std::memory_order_acquire);
}

void fCloseThread(tNativeThread* thread) noexcept
{
    if (thread != nullptr)
    {
        pthread_detach(thread->mThread);
        thread->fRelease();
    }
}

bool fSetThreadAffinity(tNativeThread* thread, std::uint32_t mask) noexcept
{
    cpu_set_t set;
    return thread != nullptr && fIsThreadRunning(thread) && fIntersect(mask, set) &&
           pthread_setaffinity_np(thread->mThread, sizeof(set), &set) == 0;
}

std::uint32_t fThreadAffinity(const tNativeThread* thread) noexcept
{
    cpu_set_t set;
    if (thread == nullptr || !fIsThreadRunning(thread) ||
        pthread_getaffinity_np(thread->mThread, sizeof(set), &set) != 0)
    {
        return 0;
    }
    std::uint32_t mask = 0;
    for (int cpu = 0; cpu < 32; ++cpu)
    {
        mask |= CPU_ISSET(cpu, &set) ? 1u << cpu : 0;
    }
    return mask;
}

bool fProcessAffinityMask(std::uint32_t& mask) noexcept
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
    {
        return false;
    }
    mask = 0;
    for (int cpu = 0; cpu < 32; ++cpu)
    {
        mask |= CPU_ISSET(cpu, &set) ? 1u << cpu : 0;
    }
    return true;
}

std::uint32_t fAllowedProcessorCount() noexcept
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
    {
        return 1;
    }
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<std::uint32_t>(count) : 1;
}

namespace
{
// The calling thread's id, 0 until asked: asking the system is a trip to the kernel, and the
// renderer asks for each state it binds. A forked child's one thread has an id of its own.
thread_local std::uint32_t tOwnThreadId = 0;
[[maybe_unused]] const int gForgetIdInChild = pthread_atfork(nullptr, nullptr, [] { tOwnThreadId = 0; });
} // namespace

std::uint32_t fCurrentThreadId() noexcept
{
    if (tOwnThreadId == 0)
    {
        tOwnThreadId = static_cast<std::uint32_t>(gettid());
    }
    return tOwnThreadId;
}

void fSetThreadName(const char* name) noexcept
{
    // The system takes at most 15 characters and refuses a longer name whole.
    char shortName[16] = {};
    if (name != nullptr)
    {
        std::memcpy(shortName, name, strnlen(name, sizeof(shortName) - 1));
    }
    pthread_setname_np(pthread_self(), shortName);
}

std::uint32_t fCurrentProcessor() noexcept
{
    const int processor = sched_getcpu();
    return processor > 0 ? static_cast<std::uint32_t>(processor) : 0;
}

void fSleepMilliseconds(std::uint32_t milliseconds) noexcept
{
    fSleepMicroseconds(std::uint64_t(milliseconds) * 1000);
}

void fSleepMicroseconds(std::uint64_t microseconds) noexcept
{
    timespec time{static_cast<time_t>(microseconds / 1000000),
                  static_cast<long>(microseconds % 1000000) * 1000};
    while (nanosleep(&time, &time) != 0)
    {
    }
}

void fYield() noexcept
{
    sched_yield();
}

std::uint32_t fTlsAlloc() noexcept
{
    pthread_key_t key;
    return pthread_key_create(&key, nullptr) == 0 ? static_cast<std::uint32_t>(key) : cTlsOutOfIndexes;
}

bool fTlsFree(std::uint32_t slot) noexcept
{
    return pthread_key_delete(static_cast<pthread_key_t>(slot)) == 0;
}

bool fTlsSetValue(std::uint32_t slot, void* value) noexcept
{
    return pthread_setspecific(static_cast<pthread_key_t>(slot), value) == 0;
}

void* fTlsGetValue(std::uint32_t slot) noexcept
{
    return pthread_getspecific(static_cast<pthread_key_t>(slot));
}
} // namespace Platform
