#include "nimbral/services/LatencyManager_Main.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/services/LatencyObject.hpp"
#include "nimbral/sonvel/LatencyEvent.hpp"

#include <cstring>

namespace nimbral::sonvel
{
using latency::LatencyObject;

// --- The objects' handlers ---------------------------------------------------------------------

EResult LatencyObjectHandler::OnReady(const ObjectEvent&) noexcept
{
    ready = true;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnReplicaResolved(const ObjectEvent& event) noexcept
{
    if (!replicas.Contains(event.peer))
        replicas.Insert(event.peer, false);
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnResolvedReplicaReady(const ObjectEvent& event) noexcept
{
    auto found = replicas.Find(event.peer);
    if (found != replicas.End())
        found->second = true;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnReplicaGone(const ObjectEvent& event) noexcept
{
    auto found = replicas.Find(event.peer);
    if (found != replicas.End())
        replicas.Erase(found);
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterResolved(const ObjectEvent& event) noexcept
{
    masterSessionPeerId = event.peer;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterGone(const ObjectEvent&) noexcept
{
    ready = false;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterRoleAcquired(const ObjectEvent& event) noexcept
{
    role = 0;
    ready = false;
    masterSessionPeerId = event.peer;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterRoleLost(const ObjectEvent&) noexcept
{
    role = 1;
    ready = false;
    replicas.Clear();
    masterSessionPeerId = -1;
    return EResult::Ok;
}

EResult LatencyObjectHandler::OnMasterRoleMigrated(const ObjectEvent& event) noexcept
{
    ready = false;
    masterSessionPeerId = event.peer;
    return EResult::Ok;
}

// --- The manager -------------------------------------------------------------------------------

LatencyManager_Main::~LatencyManager_Main()
{
    ReleaseHandlers();
}

void LatencyManager_Main::ReleaseHandlers() noexcept
{
    for (auto& session : mGroups)
        for (auto& entry : session.second)
            DeleteObject(entry.second);
    mGroups.Clear();
}

U32 LatencyManager_Main::Now(S32 sessionRefId) const noexcept
{
    return mClock ? mClock(mClockUser, sessionRefId) : 0;
}

LatencyObject* LatencyManager_Main::AsProbe(DataContainer& container) noexcept
{
    return IsA<LatencyObject>(container) ? static_cast<LatencyObject*>(&container) : nullptr;
}

EResult LatencyManager_Main::StartLatencyMetrics(S32 sessionRefId, S32 handlerRefId) noexcept
{
    if (!mEngine)
        return EResult::EngineNotCreated;
    mLatencyHandlerRefId = handlerRefId;
    mSessionRefId = sessionRefId;
    mObserving = true;
    if (!mGroups.IsEmpty() || sessionRefId == -1)
        return EResult::Failed;
    // Creating the session's latency object through the object manager is not wired yet.
    return EResult::NotImplemented;
}

EResult LatencyManager_Main::StopLatencyMetrics() noexcept
{
    if (!mEngine)
        return EResult::EngineNotCreated;
    EResult result = EResult::Failed;
    auto session = mGroups.Find(mSessionRefId);
    if (session != mGroups.End())
    {
        auto found = session->second.Find(mMasterObjectRefId);
        if (found != session->second.End())
        {
            DeleteObject(found->second);
            session->second.Erase(found);
            result = EResult::Ok;
        }
    }
    // No longer observed: every object of the session goes.
    if (session != mGroups.End())
    {
        for (auto& entry : session->second)
            DeleteObject(entry.second);
        mGroups.Erase(session);
    }
    mObserving = false;
    mMasterObjectRefId = -1;
    mSessionRefId = -1;
    mLatencyHandlerRefId = -1;
    return result;
}

void LatencyManager_Main::AddObjectHandler(S32 sessionRefId, S32 objectRefId, LatencyObjectHandler* handler) noexcept
{
    if (!handler)
        return;
    Vorn::Map<S32, LatencyObjectHandler*>& group = *mGroups.FindOrInsert(sessionRefId);
    auto found = group.Find(objectRefId);
    if (found != group.End())
    {
        DeleteObject(found->second);
        found->second = handler;
        return;
    }
    group.Insert(objectRefId, handler);
}

bool LatencyManager_Main::IsLatencyGroupReady(S32 sessionRefId, S32 expected) const noexcept
{
    auto session = mGroups.Find(sessionRefId);
    if (session == mGroups.End())
        return false;
    auto found = session->second.Find(mMasterObjectRefId);
    if (found == session->second.End())
        return false;
    const LatencyObjectHandler& master = *found->second;
    if (!master.ready || S32(master.replicas.Count()) != expected - 1)
        return false;
    for (const auto& replica : master.replicas)
        if (!replica.second)
            return false;
    return true;
}

// --- Hooks ---------------------------------------------------------------------------------------

void LatencyManager_Main::HookSampling(DataContainer& container, S32 sessionRefId) noexcept
{
    LatencyObject* probe = AsProbe(container);
    if (!probe || !mSampleRequested)
        return;
    mSampleRequested = false;
    if (mLocalPeer)
    {
        probe->originPeer->AssignFrom(*mLocalPeer);
        probe->replyPeer->AssignFrom(*mLocalPeer);
    }
    probe->Reset();
    const U32 now = Now(sessionRefId);
    probe->tag.Set(0);
    probe->sessionRefId.Set(U32(sessionRefId));
    for (UInt32Member* stamp : {&probe->startTime, &probe->originTime, &probe->sampleTime, &probe->sendTime})
        stamp->Set(now);
}

void LatencyManager_Main::HookSerialize(DataContainer& container, S32 sessionRefId) noexcept
{
    if (LatencyObject* probe = AsProbe(container))
        probe->sendTime.Set(Now(sessionRefId));
}

void LatencyManager_Main::HookDeserialize(DataContainer& container, S32 sessionRefId) noexcept
{
    if (LatencyObject* probe = AsProbe(container))
        probe->replicaReceiveTime.Set(Now(sessionRefId));
}

void LatencyManager_Main::HookMessageAssembled(DataContainer& container, S32 sessionRefId) noexcept
{
    LatencyObject* probe = AsProbe(container);
    if (!probe)
        return;
    // Back at its origin it is an answer; elsewhere the master's probe.
    const bool home = mLocalPeer && probe->originPeer->ToString() == mLocalPeer->ToString();
    (home ? probe->returnReceiveTime : probe->replicaReceiveTime).Set(Now(sessionRefId));
}

void LatencyManager_Main::HookSendReplicaMessage(DataContainer& container, S32 sessionRefId) noexcept
{
    LatencyObject* probe = AsProbe(container);
    if (!probe)
        return;
    probe->replicaSendTime.Set(Now(sessionRefId));
    if (mLocalPeer)
        probe->replyPeer->AssignFrom(*mLocalPeer);
}

void LatencyManager_Main::HookSendMasterBroadcast(DataContainer& container, S32 sessionRefId) noexcept
{
    if (LatencyObject* probe = AsProbe(container))
        probe->sendTime.Set(Now(sessionRefId));
}

bool LatencyManager_Main::MakeMementoAnswer(const DataContainer& delivered, S32 sessionRefId,
                                            LatencyObject& answer) noexcept
{
    if (!IsA<LatencyObject>(delivered))
        return false;
    answer.AssignFrom(delivered);
    answer.probeName.Set("memento");
    const U32 now = Now(sessionRefId);
    answer.replicaDeliverTime.Set(now);
    answer.mementoDeliverTime.Set(now);
    return true;
}

bool LatencyManager_Main::MakeBroadcastAnswer(const DataContainer& delivered, S32 sessionRefId,
                                              S32 localSessionPeerId, LatencyObject& answer) noexcept
{
    if (!IsA<LatencyObject>(delivered))
        return false;
    answer.AssignFrom(delivered);
    answer.probeName.Set("broadcast");
    answer.replicaDeliverTime.Set(Now(sessionRefId));
    answer.replicaSessionPeerId.Set(U32(localSessionPeerId));
    return true;
}

void LatencyManager_Main::HookReplicaMessageDelivered(DataContainer& container, S32 sessionRefId) noexcept
{
    LatencyObject* probe = AsProbe(container);
    if (!probe || probe->startTime.Get() == 0)
        return;
    // A replica clock behind the master's: its reading cannot come before the sending.
    const U32 sent = probe->sendTime.Get();
    const U32 received = probe->replicaReceiveTime.Get();
    if (received < sent)
    {
        probe->replicaDeliverTime.Set(probe->replicaDeliverTime.Get() + (sent - received));
        probe->replicaReceiveTime.Set(sent);
    }
    const U32 start = probe->startTime.Get();
    const U32 latencyMs = Now(sessionRefId) - start;
    const U32 serialization = sent != 0 ? sent : start;
    const U32 oneWay = probe->replicaDeliverTime.Get() - start;
    const S32 type = std::strcmp(probe->probeName.Get().CStr(), "memento") == 0 ? kMementoProbe : kMessageProbe;
    if (mLatencyHandlerRefId != -1 && mEngine)
    {
        QOS::outEvent::LatencyEvent report;
        report.sample.kind = U32(type);
        report.sample.time0 = start;
        report.sample.latencyMs = latencyMs;
        report.sample.time1 = serialization;
        report.sample.time2 = probe->replicaReceiveTime.Get();
        report.sample.time3 = probe->replicaDeliverTime.Get();
        report.sample.oneWaySessionTime = S32(oneWay);
        report.sample.further = probe->replicaSendTime.Get();
        report.sample.peer = probe->replyPeer->address.Get();
        report.peerSessionId = S32(probe->replicaSessionPeerId.Get());
        report.tag = probe->tag.Get();
        mEngine->Invoke(&report, mLatencyHandlerRefId);
    }
    LogContext* log = mEngine;
    WriteLogLine(log, LogChannel(LOG_LATENCYOBJECT), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "NIMBRAL_STATS Latency,, " << start << ", " << latencyMs << ", " << serialization << ", "
                          << probe->replicaReceiveTime.Get() << ", " << probe->replicaDeliverTime.Get() << ", "
                          << probe->replicaSendTime.Get() << ", " << oneWay << ", " << type << ", "
                          << probe->replyPeer->address.Get().ToString(false) << ", " << probe->tag.Get();
                 });
}
} // namespace nimbral::sonvel
