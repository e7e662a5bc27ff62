#pragma once

// What the agents of a session's objects use of their manager, and the handler of a replica's
// held-back messages. The services record points at parts its manager owns; network thread only.

#include "nimbral/base/Types.hpp"
#include "nimbral/packer/CTransmissionHistoryMessage.hpp"
#include "nimbral/packer/CTransmissionHistoryTouchedBits.hpp"

namespace nimbral
{
class LogContext;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class IncomingMessagePool;
class LatencyManager_Main;
class NetObject;
class ObjectEventPoster;
namespace stats
{
class StatsManager;
}

// The messages a replica's manager holds back for it until it can take them, and the handler that
// hands them on: asked at each of the replica's synchronize steps.
class PendingMessageHandler
{
public:
    virtual ~PendingMessageHandler() = default;
    virtual bool HasPendingMessages(const NetObject& object) const noexcept = 0;
    virtual void OnPendingMessages(LogContext* engine, NetObject& object, S32 objectRefId) noexcept = 0;
};

// What the agents of a session's objects use of their manager: the factory their mementos are
// made by, where object events and functions go, the start-up settings they read, the pool of
// the memento histories' transmission records, the session clock, the statistics and the
// replicas' held-back messages.
struct ReplicationServices
{
    ObjectFactory* factory = nullptr;
    ObjectEventPoster* poster = nullptr;
    TransmissionTouchedBitsPool* touchedBitsPool = nullptr;
    // The message agents' transmission records and received messages (none: nothing is read).
    TransmissionMessagePool* messageTransmissionPool = nullptr;
    IncomingMessagePool* incomingPool = nullptr;
    U32 messageHistory = 0;
    U32 minimumSynchronizeIntervalMs = 30;
    U32 mementoHistory = 24;
    // The simulation manager's ratio for the object's peers, 0 to 1.
    F32 simulationRatio = 0.0f;
    // The session's clock; without one the calling context's clock stands in.
    U32 (*sessionTime)(void* user, U32 sessionRefId) = nullptr;
    void* sessionTimeUser = nullptr;
    // The latency manager whose hooks stamp latency probes at each stage (none: not stamped).
    LatencyManager_Main* latency = nullptr;
    // The bandwidth statistics the agents report each message and memento to (none: not reported).
    stats::StatsManager* statistics = nullptr;
    // The replicas' held-back messages (none: nothing is ever held back).
    PendingMessageHandler* pendingMessages = nullptr;

    U32 GetSessionTime(LogContext* engine, U32 sessionRefId) const noexcept;
};
} // namespace nimbral::sonvel
