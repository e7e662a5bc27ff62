#include "avuservices/chrono/clockSteady.hpp"

#include "avuservices/platform/eal.hpp"

#include <atomic>
#include <time.h>

namespace avuservices
{
namespace
{

std::atomic<ClockSteady::Source> s_source{nullptr};

uint64_t readMonotonic() noexcept
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

TimePoint ClockSteady::getTime() noexcept
{
    const Source source = s_source.load(std::memory_order_acquire);
    return source ? source() : readMonotonic();
}

void ClockSteady::setSource(Source source) noexcept
{
    s_source.store(source, std::memory_order_release);
}

TimePoint ClockSystem::getTime() noexcept
{
    return static_cast<TimePoint>(ealTime(nullptr)) * kNanosecondsPerSecond;
}

uint64_t ElapsedTimer::getElapsedMicroseconds(bool restart) noexcept
{
    if (restart)
        m_start = ClockSteady::getTime();
    return (ClockSteady::getTime() - m_start) / 1000u;
}

} // namespace avuservices
