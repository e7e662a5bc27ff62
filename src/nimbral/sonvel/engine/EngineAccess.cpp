/*
 * Answers the state questions the entry functions ask before they post. The checks start from
 * GetEngineInstance, so they concern the calling thread's bound engine or else the current slot's,
 * and may change between two calls when the index or binding does. A missing engine and a missing
 * half both count as not running and not started.
 */
#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel::EngineAccess
{
namespace
{
const EngineHalf* FoundHalf() noexcept
{
    const Engine* engine = GetEngineInstance();
    return engine ? engine->GetMainHalf() : nullptr;
}

constexpr S32 NOT_STARTED_STATUS = 2;
} // namespace

bool HasEngine() noexcept
{
    return GetEngineInstance() != nullptr;
}

bool IsEngineRunning() noexcept
{
    const EngineHalf* half = FoundHalf();
    return half && half->IsInitialised();
}

bool IsEngineStarted() noexcept
{
    const EngineHalf* half = FoundHalf();
    return half && half->IsStarted();
}

EngineHalf* GetMainHalf(const Engine& engine) noexcept
{
    return engine.GetMainHalf();
}

EResult GetEngineStatus(S32& status) noexcept
{
    const Engine* engine = GetEngineInstance();
    if (!engine)
        return EResult::EngineNotCreated;
    const EngineHalf* half = engine->GetMainHalf();
    // An engine without a half is no error here: it reports the same 2 as one that has not
    // started, with Ok.
    status = half && half->IsStarted() ? half->GetStatus() : NOT_STARTED_STATUS;
    return EResult::Ok;
}

EResult CheckRunning() noexcept
{
    return IsEngineRunning() ? EResult::Ok : EResult::EngineNotCreated;
}

EResult CheckStarted() noexcept
{
    return IsEngineStarted() ? EResult::Ok : EResult::Failed;
}

EResult CheckReach(Reach reach) noexcept
{
    if (reach == Reach::StartedEngine)
        return CheckStarted();
    return HasEngine() ? EResult::Ok : EResult::Failed;
}

LogContext* GetEngineContext() noexcept
{
    Engine* engine = GetEngineInstance();
    return engine ? &engine->GetCore().GetHolder().GetMain() : nullptr;
}

EResult PostToStartedEngine(Event& request, S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Must come first, since SonvelPostEvent itself accepts any engine, started or not.
    const EResult started = CheckStarted();
    if (started.HasFailed())
        return started;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::EngineAccess
