#include "avuservices/chrono/clockSteady.hpp"

#include "avuservices/platform/eal.hpp"
#include "avuservices/platform/monotonicClock.hpp"

#include <atomic>

namespace avuservices
{
namespace
{

std::atomic<ClockSteady::Source> s_source{nullptr};

} // namespace

TimePoint ClockSteady::getTime() noexcept
{
    const Source source = s_source.load(std::memory_order_acquire);
    return source ? source() : readMonotonicNanoseconds();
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
