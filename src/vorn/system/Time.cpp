#include "vorn/system/Time.hpp"

#include "vorn/platform/Clock.hpp"
#include "vorn/platform/SystemInfo.hpp"

#include <atomic>
#include <ctime>
#include <mutex>

namespace Vorn
{
namespace
{
std::atomic<TickSource> sSource{&Platform::MonotonicNanoseconds};
std::atomic<U64> sFrequency{1000000000u};
std::atomic<U64> sTicksPerMillisecond{1000000u};
} // namespace

void SetTimeSource(TickSource source, U64 frequency) noexcept
{
    if (!source || frequency < 1000)
    {
        source = &Platform::MonotonicNanoseconds;
        frequency = 1000000000u;
    }
    sFrequency.store(frequency);
    sTicksPerMillisecond.store(frequency / 1000);
    sSource.store(source);
}

U64 GetTicks() noexcept
{
    return sSource.load()();
}

U64 GetTickFrequency() noexcept
{
    return sFrequency.load();
}

U64 GetTicksPerMillisecond() noexcept
{
    return sTicksPerMillisecond.load();
}

U64 TicksToMicroseconds(U64 ticks) noexcept
{
    // The product is formed in 128 bits so that a long-running counter does not wrap.
    return U64((unsigned __int128)ticks * 1000u / sTicksPerMillisecond.load());
}

U64 GetTimeMicroseconds() noexcept
{
    return TicksToMicroseconds(GetTicks());
}

void Sleep(U32 milliseconds) noexcept
{
    Platform::SleepMilliseconds(milliseconds);
}

void GetLocalDateTime(LocalDateTime& out) noexcept
{
    std::tm local;
    S32 millisecond;
    Platform::ReadLocalTime(local, millisecond);
    out.second = local.tm_sec;
    out.minute = local.tm_min;
    out.hour = local.tm_hour;
    out.day = local.tm_mday;
    out.month = local.tm_mon + 1;
    out.year = local.tm_year + 1900;
    out.dayOfWeek = local.tm_wday;
    out.millisecond = millisecond;
    out.reserved = -1;
}

const SystemInfo& GetSystemInfo() noexcept
{
    static SystemInfo info;
    static std::once_flag filled;
    std::call_once(filled,
                   []
                   {
                       const U32 processors = Platform::ProcessorCount();
                       info.processorCount = processors > 0 ? processors : 1u;
                       const size_t page = Platform::PageSize();
                       info.allocationGranularity = page > 0 ? U32(page) : 4096u;
                       info.lowestAddress = info.allocationGranularity;
                       info.highestAddress = (uintptr_t(1) << 47) - info.allocationGranularity - 1;
                       info.addressRange = info.highestAddress - info.lowestAddress;
                       const U32 line = Platform::CacheLineSize();
                       info.cacheLineSize = line > 0 ? line : 64u;
                       // One drive, the root, in the double-terminated list form.
                       info.driveStrings[0] = '/';
                       for (int i = 1; i < 8; ++i)
                           info.driveStrings[i] = 0;
                   });
    return info;
}

U32 GetAllocationGranularity() noexcept
{
    return GetSystemInfo().allocationGranularity;
}
} // namespace Vorn
