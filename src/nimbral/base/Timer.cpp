#include "nimbral/base/Timer.hpp"

#include "vorn/system/Time.hpp"

namespace nimbral
{
Timer::Timer() noexcept : mStart(Vorn::GetTicks()), mTickSeconds(1.0 / double(Vorn::GetTickFrequency())) {}

Vorn::U32 Timer::GetElapsedMilliseconds() const noexcept
{
    return Vorn::U32(double(Vorn::GetTicks() - mStart) * mTickSeconds * 1000.0);
}

Vorn::U64 Timer::GetElapsedTicks() const noexcept
{
    return Vorn::GetTicks() - mStart;
}
} // namespace nimbral
