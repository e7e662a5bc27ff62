#pragma once

// The latency measurement's entry functions, each reaching the current engine's latency manager on
// the caller's thread (the game's). They own nothing.

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/base/EResult.hpp"

namespace nimbral::sonvel
{
class LatencyManager_Main;

// The latency measurement's entry functions: each reaches the current engine's latency manager on
// the caller's thread. Without an engine (or one whose main half keeps no latency manager) the
// operations answer EngineNotCreated, the queries false and the sample request does nothing.
EResult StartLatencyMetrics(S32 sessionRefId, const ByteVector& guid, S32 handlerRefId) noexcept;
EResult StopLatencyMetrics() noexcept;
void RequestLatencySample() noexcept;
bool IsLatencySampleRequested() noexcept;
EResult SendLatencyProbeBroadcast(S32 option, U32 tag) noexcept;
EResult SendLatencyProbeUnicast(S32 destination, S32 option, U32 tag) noexcept;
bool IsLatencyGroupReady(S32 sessionRefId, S32 expected) noexcept;
LatencyManager_Main* GetLatencyManager() noexcept;
} // namespace nimbral::sonvel
