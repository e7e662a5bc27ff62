/*
 * Wraps a pthread handle and the Linux calls for joining, affinity and priority. The handle comes
 * from current() or a successful start(), so one of them must precede the other methods, and after
 * a detach or a successful join it must not be used again.
 */
#include "avuservices/platform/nativeThread.hpp"

#include <cerrno>
#include <ctime>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace avuservices
{
namespace
{

uint32_t maskOf(const cpu_set_t& set) noexcept
{
    uint32_t mask = 0;
    for (int cpu = 0; cpu < 32; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= 1u << cpu;
    return mask;
}

} // namespace

NativeThread NativeThread::current() noexcept
{
    NativeThread thread;
    thread.m_handle = pthread_self();
    return thread;
}

bool NativeThread::start(Entry entry, void* argument) noexcept
{
    // Creation fills a local first, so a refused start leaves the stored handle as it was.
    pthread_t handle;
    if (pthread_create(&handle, nullptr, entry, argument) != 0)
        return false;
    m_handle = handle;
    return true;
}

void NativeThread::setName(const char* name) noexcept
{
    // Room for 15 characters and the terminator left by the zero fill; pthread_setname_np rejects
    // a longer name instead of cutting it.
    char shortName[16] = {};
    for (size_t i = 0; i < 15 && name[i] != '\0'; ++i)
        shortName[i] = name[i];
    pthread_setname_np(m_handle, shortName);
}

void NativeThread::detach() noexcept
{
    pthread_detach(m_handle);
}

bool NativeThread::join(uint64_t milliseconds) noexcept
{
    if (milliseconds == kWaitForever)
        return pthread_join(m_handle, nullptr) == 0;
    if (milliseconds == 0)
        return pthread_tryjoin_np(m_handle, nullptr) == 0;
    timespec deadline{};
    // The timed join takes an absolute CLOCK_REALTIME moment, not a duration.
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    // Nanoseconds must stay below one second: 1500 ms from 10.7 s gives 11 s and 1200000000 ns,
    // carried to 12 s and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return pthread_timedjoin_np(m_handle, nullptr, &deadline) == 0;
}

uint32_t NativeThread::getAffinity() const noexcept
{
    cpu_set_t current;
    CPU_ZERO(&current);
    pthread_getaffinity_np(m_handle, sizeof(current), &current);
    return maskOf(current);
}

int NativeThread::setAffinity(uint32_t mask) noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 32; ++cpu)
        if (mask & (1u << cpu))
            CPU_SET(cpu, &set);
    return pthread_setaffinity_np(m_handle, sizeof(set), &set);
}

uint32_t getProcessAffinity() noexcept
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(::getpid(), sizeof(set), &set) != 0)
        return 0;
    return maskOf(set);
}

int setThreadNiceValue(uint32_t threadId, int nice) noexcept
{
    // On Linux this call accepts a thread id and then changes that thread alone.
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0 ? 0 : errno;
}

} // namespace avuservices
