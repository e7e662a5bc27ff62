#include "nimbral/session/SessionTimeManager_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/session/SessionTimeEvents.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/session/SessionManager.hpp"
#include "nimbral/session/SessionTimeCommon.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel::session
{
namespace
{
template <class Build>
void TimerLog(LogContext* log, S32 level, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_TIMER), level, build);
}
} // namespace

SessionTimeManager_Network::SessionTimeManager_Network(LogContext* log,
                                                       const MillisecondClock& clock) noexcept
    : mLog(log), mClock(clock)
{
}

SessionTimeManager_Network::~SessionTimeManager_Network()
{
    Shutdown();
    for (Entry*& entry : mTable)
        Destroy(entry);
}

void SessionTimeManager_Network::Destroy(Entry*& entry) noexcept
{
    if (!entry)
        return;
    DeleteObject(entry->requester);
    DeleteObject(entry);
    entry = nullptr;
}

EResult SessionTimeManager_Network::Startup(PeerManager_Network& peers, SessionManager& sessions) noexcept
{
    mPeers = &peers;
    mSessions = &sessions;
    return peers.AddPacketHandler(EPacketType_SessionTime, this);
}

void SessionTimeManager_Network::Shutdown() noexcept
{
    if (mPeers)
        mPeers->RemovePacketHandler(EPacketType_SessionTime);
    for (Entry*& entry : mTable)
        Destroy(entry);
    mPeers = nullptr;
    mSessions = nullptr;
}

void SessionTimeManager_Network::Update() noexcept
{
    const U32 now = Now();
    for (Entry* entry : mTable)
        if (entry && entry->requester)
            entry->requester->Update(now);
}

SessionClock* SessionTimeManager_Network::AddSessionTime(U32 sessionRefId, bool group) noexcept
{
    if (sessionRefId >= TABLE_SIZE)
        return nullptr;
    Entry*& entry = mTable[sessionRefId];
    TimerLog(mLog, entry ? LOG_WARNING : LOG_INFO,
             [&](Vorn::String& line)
             {
                 line << "[SRefId " << sessionRefId << "] - SessionTimeManager_Common::AddSessionTime "
                      << (entry ? "- Already Exist " : "") << "(Group " << (group ? "TRUE" : "FALSE") << ")";
             });
    if (entry)
        return &entry->clock;
    entry = NewObject<Entry>();
    if (!entry)
        return nullptr;
    entry->clock = SessionClock(sessionRefId);
    entry->group = group;
    if (!group)
        entry->requester = NewObject<SessionTimeRequester>(*this, sessionRefId);
    return &entry->clock;
}

SessionClock* SessionTimeManager_Network::GetSessionTime(U32 sessionRefId) const noexcept
{
    return sessionRefId < TABLE_SIZE && mTable[sessionRefId] ? &mTable[sessionRefId]->clock : nullptr;
}

SessionTimeRequester* SessionTimeManager_Network::GetRequester(U32 sessionRefId) const noexcept
{
    return sessionRefId < TABLE_SIZE && mTable[sessionRefId] ? mTable[sessionRefId]->requester : nullptr;
}

U32 SessionTimeManager_Network::GetSessionTimeInMs(U32 sessionRefId) noexcept
{
    SessionClock* clock = GetSessionTime(sessionRefId);
    if (!clock)
    {
        time_common::LogTimerNotAvailable(mLog, sessionRefId);
        return 0;
    }
    return clock->GetTimeInMs(Now());
}

EResult SessionTimeManager_Network::SetSessionTimeInMs(U32 sessionRefId, U32 sessionMs) noexcept
{
    session_time::internal::inEvent::SetSessionTimeInMs event;
    event.sessionRefId = sessionRefId;
    event.systemTimeMs = Now();
    event.sessionTimeMs = sessionMs;
    return OnSetSessionTimeInMs(event);
}

EResult SessionTimeManager_Network::OnSetSessionTimeInMs(
    const session_time::internal::inEvent::SetSessionTimeInMs& event) noexcept
{
    TimerLog(mLog, LOG_INFO,
             [&](Vorn::String& line)
             {
                 line << "[SRefId " << event.sessionRefId
                      << "] - SessionTimeManager_Network::OnSetSessionTimeInMs (SessionTimeInMs "
                      << event.sessionTimeMs << ")(SystemTimeInMs " << event.systemTimeMs << ")";
             });
    session_time::internal::inEvent::SetSessionTimeInMs copy = event;
    PostToMain(copy);
    SessionClock* clock = AddSessionTime(event.sessionRefId);
    if (!clock)
        return EResult(EResult::Failed);
    clock->SetTime(event.systemTimeMs, event.sessionTimeMs);
    return EResult(EResult::Ok);
}

void SessionTimeManager_Network::PostToMain(Event& event) noexcept
{
    if (mDirectMain)
    {
        mDirectMain->OnEvent(event);
        return;
    }
    if (!mCore || mMainHandler == -1)
        return;
    Event* copy = event.Clone();
    if (!copy)
        return;
    copy->SetCallerOwned(false);
    copy->SetSender(mCore);
    mCore->Invoke(copy, mMainHandler);
}

EResult SessionTimeManager_Network::RemoveSessionTime(U32 sessionRefId) noexcept
{
    session_time::internal::inEvent::RemoveSessionTime event;
    event.sessionRefId = sessionRefId;
    PostToMain(event);
    return OnRemoveSessionTime(sessionRefId);
}

EResult SessionTimeManager_Network::OnRemoveSessionTime(U32 sessionRefId) noexcept
{
    TimerLog(mLog, LOG_INFO,
             [&](Vorn::String& line) {
                 line << "[SRefId " << sessionRefId << "] - SessionTimeManager_Network::OnRemoveSessionTime ";
             });
    EResult result;
    if (time_common::BeginRemoval(mLog, sessionRefId, sessionRefId < TABLE_SIZE && mTable[sessionRefId],
                                  TABLE_SIZE, result))
        Destroy(mTable[sessionRefId]);
    return result;
}

namespace
{
constexpr const char* NETWORK_MANAGER = "SessionTimeManager_Network";
} // namespace

EResult SessionTimeManager_Network::OnEvent(Event& event) noexcept
{
    if (mOwner && !mOwner->IsStarted())
        return EResult(EResult::Ok);
    if (IsA<session_time::internal::inEvent::RemoveSessionTime>(event))
    {
        time_common::LogInvoke(mLog, NETWORK_MANAGER, "netEvent.IsA<session_time::inEvent::RemoveTimer> ",
                               &event, false);
        return OnRemoveSessionTime(
            static_cast<const session_time::internal::inEvent::RemoveSessionTime&>(event).sessionRefId);
    }
    if (IsA<time::inEvent::SetSessionTimeInMs>(event))
    {
        time_common::LogInvoke(mLog, NETWORK_MANAGER,
                               "netEvent.IsA<session_time::inEvent::SetSessionTimeInMs> ", &event, false);
        const auto& set = static_cast<const time::inEvent::SetSessionTimeInMs&>(event);
        session_time::internal::inEvent::SetSessionTimeInMs internal;
        internal.sessionRefId = set.sessionRefId;
        internal.systemTimeMs = set.systemTimeMs;
        internal.sessionTimeMs = set.sessionTimeMs;
        return OnSetSessionTimeInMs(internal);
    }
    time_common::LogInvoke(mLog, NETWORK_MANAGER, "Not Implemented ", &event, false);
    return EResult(EResult::NotImplemented);
}

EResult SessionTimeManager_Network::OnSyncEvent(const CallRecord&, void* data) noexcept
{
    auto* function = static_cast<Event*>(data);
    if (!function)
        return EResult(EResult::Failed);
    if (IsA<time::inFunc::GetSystemTimeInMsFunction>(*function))
    {
        time_common::LogInvoke(mLog, NETWORK_MANAGER,
                               "function.IsA<time::inFunc::GetSystemTimeInMs> && "
                               "functionReturn.IsA<time::inFunc::GetSystemTimeInMsReturn> ",
                               function, true);
        TimerLog(mLog, LOG_INFO,
                 [&](Vorn::String& line) { line << "SessionTimeManager_Network::OnGetSystemTimeInMs "; });
        static_cast<time::inFunc::GetSystemTimeInMsFunction*>(function)->value = Now();
        return EResult(EResult::Ok);
    }
    if (IsA<time::inFunc::GetSessionTimeInMsFunction>(*function))
    {
        time_common::LogInvoke(mLog, NETWORK_MANAGER,
                               "function.IsA<time::inFunc::GetSessionTimeInMs> && "
                               "functionReturn.IsA<time::inFunc::GetSessionTimeInMsReturn> ",
                               function, true);
        auto& get = static_cast<time::inFunc::GetSessionTimeInMsFunction&>(*function);
        TimerLog(mLog, LOG_INFO,
                 [&](Vorn::String& line) {
                     line << "[SRefId " << get.sessionRefId
                          << "] - SessionTimeManager_Network::OnGetSessionTimeInMs ";
                 });
        get.value = GetSessionTimeInMs(get.sessionRefId);
        return EResult(EResult::Ok);
    }
    time_common::LogInvoke(mLog, NETWORK_MANAGER, "Not Implemented ", function, true);
    return EResult(EResult::NotImplemented);
}

EResult SessionTimeManager_Network::PauseTimeRequests(U32 sessionRefId, bool paused) noexcept
{
    if (SessionTimeRequester* requester = GetRequester(sessionRefId))
        requester->SetPaused(paused);
    return EResult(EResult::Ok);
}

EResult SessionTimeManager_Network::OnPacket(BasePacket* packet) noexcept
{
    if (!packet)
        return EResult(EResult::Failed);
    if (!IsA<PeerPacket>(*packet))
    {
        mPeers->ReleasePacket(packet);
        return EResult(EResult::Failed);
    }
    auto* received = static_cast<PeerPacket*>(packet);
    U32 sessionRefId = 0;
    if (!received->stream.ReadCompressedU32(sessionRefId))
    {
        mPeers->ReleasePacket(packet);
        return EResult(EResult::Failed);
    }
    SessionTimeRequester* requester = GetRequester(sessionRefId);
    if (!requester)
    {
        mPeers->ReleasePacket(packet);
        TimerLog(mLog, LOG_INFO,
                 [&](Vorn::String& line) {
                     line << "SessionTimeManager - SessionTime not found for (SessionIdRef " << sessionRefId
                          << ")";
                 });
        return EResult(EResult::Ok);
    }
    TimerLog(mLog, LOG_INFO,
             [&](Vorn::String& line)
             {
                 line << "[SRefId " << sessionRefId << "] - Time packet from (PeerDescriptorId "
                      << received->sourceDescriptor.ToString() << ")(SessionRefId " << sessionRefId << ")";
             });
    const EResult result = requester->HandleTimePacket(received->sourceDescriptor, received->stream);
    mPeers->ReleasePacket(packet);
    return result;
}

bool SessionTimeManager_Network::WriteRequest(BitStream& stream, U32 hostSessionRefId,
                                              U32 sendTimeMs) noexcept
{
    return stream.WriteCompressedU32(hostSessionRefId) && stream.WriteBit(true) &&
           stream.WriteCompressedU32(sendTimeMs);
}

bool SessionTimeManager_Network::WriteAnswer(BitStream& stream, U32 requesterSessionRefId, U32 sessionTimeMs,
                                             U32 sendTimeMs) noexcept
{
    return stream.WriteCompressedU32(requesterSessionRefId) && stream.WriteBit(false) &&
           stream.WriteCompressedU32(sessionTimeMs) && stream.WriteCompressedU32(sendTimeMs);
}
} // namespace nimbral::sonvel::session
