/*
 * Forwards the latency calls to the latency manager of the current engine. The manager is looked
 * up afresh on each call and no pointer is kept here, so a call made after the engine has changed
 * or gone acts on the state of that moment. The lookup and the use are separate steps with no lock
 * between them.
 */
#include "nimbral/services/LatencyEntryFunctions.hpp"

#include "nimbral/services/LatencyManager_Main.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral::sonvel
{
LatencyManager_Main* GetLatencyManager() noexcept
{
    Engine* engine = GetEngineInstance();
    // Either link of the chain may be null, and both cases collapse into one null result, so
    // callers test a single pointer.
    EngineHalf* half = engine ? engine->GetMainHalf() : nullptr;
    return half ? half->GetLatencyManager() : nullptr;
}

EResult StartLatencyMetrics(S32 sessionRefId, const ByteVector& guid, S32 handlerRefId) noexcept
{
    LatencyManager_Main* manager = GetLatencyManager();
    return manager ? manager->StartLatencyMetrics(sessionRefId, guid, handlerRefId)
                   : EResult(EResult::EngineNotCreated);
}

EResult StopLatencyMetrics() noexcept
{
    LatencyManager_Main* manager = GetLatencyManager();
    return manager ? manager->StopLatencyMetrics() : EResult(EResult::EngineNotCreated);
}

void RequestLatencySample() noexcept
{
    if (LatencyManager_Main* manager = GetLatencyManager())
        manager->RequestLatencySample();
}

bool IsLatencySampleRequested() noexcept
{
    LatencyManager_Main* manager = GetLatencyManager();
    // The null test short-circuits, so false means either that no sample is waiting or that there
    // is no manager to ask.
    return manager && manager->IsLatencySampleRequested();
}

EResult SendLatencyProbeBroadcast(S32 option, U32 tag) noexcept
{
    LatencyManager_Main* manager = GetLatencyManager();
    return manager ? manager->SendLatencyProbeBroadcast(option, tag) : EResult(EResult::EngineNotCreated);
}

EResult SendLatencyProbeUnicast(S32 destination, S32 option, U32 tag) noexcept
{
    LatencyManager_Main* manager = GetLatencyManager();
    return manager ? manager->SendLatencyProbeUnicast(destination, option, tag)
                   : EResult(EResult::EngineNotCreated);
}

bool IsLatencyGroupReady(S32 sessionRefId, S32 expected) noexcept
{
    LatencyManager_Main* manager = GetLatencyManager();
    return manager && manager->IsLatencyGroupReady(sessionRefId, expected);
}
} // namespace nimbral::sonvel
