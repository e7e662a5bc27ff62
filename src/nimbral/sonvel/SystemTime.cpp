#include "nimbral/sonvel/SystemTime.hpp"

#include "nimbral/sonvel/Engine.hpp"

#include <atomic>

namespace nimbral::sonvel::time
{
namespace
{
std::atomic<const MillisecondClock*> gSystemClockOverride{nullptr};
} // namespace

void SetSystemClock(const MillisecondClock* clock) noexcept
{
    gSystemClockOverride.store(clock, std::memory_order_release);
}

EResult inFunc::GetSystemTimeInMs(U32& time) noexcept
{
    Engine* engine = GetEngineInstance();
    if (!engine)
        return EResult::EngineNotCreated;
    if (const MillisecondClock* clock = gSystemClockOverride.load(std::memory_order_acquire))
        time = clock->GetElapsedMilliseconds();
    else
        time = engine->GetCore().GetHolder().GetMain().GetClockMilliseconds();
    return EResult::Ok;
}
} // namespace nimbral::sonvel::time
