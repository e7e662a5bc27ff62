#include "nimbral/sonvel/engine/SystemTime.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"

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

EResult inFunc::GetSessionTimeInMs(U32 sessionRefId, U32& time) noexcept
{
    // The main thread's clocks live from the engine's initialisation to its teardown.
    const EResult running = EngineAccess::CheckRunning();
    if (running.HasFailed())
        return running;
    GetSessionTimeInMsFunction function;
    function.sessionRefId = sessionRefId;
    const EResult result = SonvelCallFunction(function);
    if (!result.HasFailed())
        time = function.value;
    return result;
}

EResult inEvent::PostSetSessionTimeInMs(U32 sessionRefId, U32 sessionTimeMs, S32 resultHandlerRefId,
                                        U64 userValue) noexcept
{
    const EResult reached = EngineAccess::CheckReach(EngineAccess::Reach::AnyEngine);
    if (reached.HasFailed())
        return reached;
    U32 systemTimeMs = 0;
    const EResult now = inFunc::GetSystemTimeInMs(systemTimeMs);
    if (now.HasFailed())
        return now;
    SetSessionTimeInMs request;
    request.Init(EngineAccess::GetEngineContext(), &sessionRefId, systemTimeMs, sessionTimeMs,
                 resultHandlerRefId, userValue);
    return SonvelPostEvent(request);
}
} // namespace nimbral::sonvel::time
