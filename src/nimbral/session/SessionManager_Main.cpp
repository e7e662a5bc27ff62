/*
 * Sorts the session requests that arrive on the main thread into those settled here and those
 * passed on. NetInvoke matches an event against a table of types: SetSessionInfo and
 * RemoveSessionInfo events update the map of summaries, while any other listed request is traced
 * and goes through Forward as a copy to the network handler. GetSessionInfo reads the same map,
 * and mLock is held around each access to it. Attach has to supply the core and the handler id
 * before Forward can deliver anything.
 */
#include "nimbral/session/SessionManager_Main.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"

namespace nimbral::sonvel::session
{
void SessionManager_Main::SetSessionInfo(const SessionInfo& info) noexcept
{
    // FindOrInsert answers the slot for the id, so a second summary for the same session
    // overwrites the first. The lock covers the assignment too, or a reader could copy a
    // half-written record.
    std::lock_guard lock(mLock);
    *mSessions.FindOrInsert(info.sessionRefId) = info;
}

void SessionManager_Main::RemoveSessionInfo(U32 sessionRefId) noexcept
{
    std::lock_guard lock(mLock);
    mSessions.EraseKey(sessionRefId);
}

// Copies the summary into out while the lock is held, so the caller's copy is unaffected if the
// entry is replaced or erased later. When the id is unknown, out keeps its former contents.
bool SessionManager_Main::GetSessionInfo(SessionInfo& out, U32 sessionRefId) const noexcept
{
    std::lock_guard lock(mLock);
    auto found = mSessions.Find(sessionRefId);
    if (found == mSessions.end())
        return false;
    out = found->second;
    return true;
}

EResult SessionManager_Main::Clear() noexcept
{
    std::lock_guard lock(mLock);
    mSessions.Erase(mSessions.begin(), mSessions.end());
    // With the id back at -1, later requests reach no handler until Attach names one again.
    mNetworkHandlerId = -1;
    return EResult::Ok;
}

EResult SessionManager_Main::Forward(const Event& event) noexcept
{
    // Without a core there is nothing to post through, so the request fails. Only a copy travels,
    // which leaves the event itself with the caller.
    return mCore ? mCore->InvokeCopy(event, mNetworkHandlerId) : EResult(EResult::Failed);
}

namespace
{
// How a request's "[[E_IN ]]" line reads after its reference id.
enum TraceKind
{
    TRACE_NONE,
    TRACE_NAME,
    TRACE_PEER_ID,
    TRACE_TARGET,
    TRACE_DESCRIPTOR,
};

// One row of the dispatch table in NetInvoke. The type is a reference to the object that
// GetStaticType returns, which lets a row be recognised by that object's address.
struct Route
{
    const DynamicType& type;
    const char* name;
    TraceKind kind;
};

S32 SessionRefIdOf(const Event& event) noexcept
{
    // The cast is not verified at run time, so the type test has to come first.
    if (IsA<inEvent::Event>(event))
        return static_cast<const inEvent::Event&>(event).sessionRefId;
    // A creation leaves the choice to the network half.
    return -1;
}

// The kind decides which casts are valid, so the kinds in the table of NetInvoke and the types
// tested here must be kept in step. The last else under TRACE_TARGET and the last choice under
// TRACE_DESCRIPTOR cast without a test of their own: a new request type given one of these kinds
// needs its own branch.
void AppendDetail(Vorn::String& line, const Event& event, TraceKind kind) noexcept
{
    switch (kind)
    {
        case TRACE_PEER_ID:
        {
            S32 peerId = -1;
            if (IsA<inEvent::AcceptJoinRequest>(event))
                peerId = static_cast<const inEvent::AcceptJoinRequest&>(event).peerId;
            else if (IsA<inEvent::RefuseJoinRequest>(event))
                peerId = static_cast<const inEvent::RefuseJoinRequest&>(event).peerId;
            else if (IsA<inEvent::Kick>(event))
                peerId = static_cast<const inEvent::Kick&>(event).peerId;
            else if (IsA<inEvent::TransferHost>(event))
                peerId = static_cast<const inEvent::TransferHost&>(event).host;
            line << " (PeerId " << peerId << ")";
            break;
        }
        case TRACE_TARGET:
            if (IsA<inEvent::RequestTicketSessionRefId>(event))
                line << " (SRefId "
                     << static_cast<const inEvent::RequestTicketSessionRefId&>(event).targetSessionRefId
                     << ")";
            else
            {
                const auto& request = static_cast<const inEvent::RequestTicketSessionId&>(event);
                line << " (PeerDescriptor " << request.targetPeer.ToString() << ")(SessionId ";
                // A byte below 16 has one hex digit, so a zero goes in front to keep two digits
                // per byte: 5 becomes 05, while 32 prints as 20 unaided.
                for (U8 byte : request.targetSessionId)
                    line << (byte < 16 ? "0" : "") << Hex{byte};
                line << ")";
            }
            break;
        case TRACE_DESCRIPTOR:
            if (IsA<inEvent::RequestJoin>(event))
            {
                const SessionTicket& ticket = static_cast<const inEvent::RequestJoin&>(event).ticket;
                line << " (PeerDescriptor " << ticket.peerDescriptor.Get().ToString() << ")";
                AppendSessionId(line, ticket.sessionId, "SessionGUID");
            }
            else
            {
                const SessionDescriptor& descriptor =
                    IsA<inEvent::Create>(event)
                        ? static_cast<const SessionDescriptor&>(
                              static_cast<const inEvent::Create&>(event).descriptor)
                        : static_cast<const SessionDescriptor&>(
                              static_cast<const inEvent::ChangeSessionDescriptor&>(event).descriptor);
                line << " ";
                AppendSessionId(line, descriptor.sessionId, "SessionGUID");
            }
            break;
        default:
            break;
    }
}
} // namespace

EResult SessionManager_Main::NetInvoke(Event& event) noexcept
{
    // A summary passes the start check below. Anything else, the removal of a summary included, is
    // dropped with Ok before the engine half has started. With no owner attached the check does
    // not apply.
    const bool summary = IsA<internal::inEvent::SetSessionInfo>(event);
    if (mOwner && !mOwner->IsStarted() && !summary)
        return EResult::Ok;
    static const Route routes[] = {
        {inEvent::SetSessionHandler::GetStaticType(), "SetSessionHandler", TRACE_NAME},
        {inEvent::AcceptJoinRequest::GetStaticType(), "AcceptJoinRequest", TRACE_PEER_ID},
        {inEvent::RefuseJoinRequest::GetStaticType(), "RefuseJoinRequest", TRACE_PEER_ID},
        {inEvent::Kick::GetStaticType(), "Kick", TRACE_PEER_ID},
        {inEvent::Leave::GetStaticType(), "Leave", TRACE_NAME},
        {inEvent::Secede::GetStaticType(), "Secede", TRACE_NAME},
        {inEvent::TransferHost::GetStaticType(), "TransferHost", TRACE_PEER_ID},
        {inEvent::Dissolve::GetStaticType(), "Dissolve", TRACE_NAME},
        {inEvent::RequestTicketSessionId::GetStaticType(), "RequestTicketSessionId", TRACE_TARGET},
        {inEvent::RequestTicketSessionRefId::GetStaticType(), "RequestTicketSessionRefId", TRACE_TARGET},
        {inEvent::RemoveTicket::GetStaticType(), "RemoveTicket", TRACE_NAME},
        {inEvent::AcceptTicketRequest::GetStaticType(), "AcceptTicketRequest", TRACE_NAME},
        {inEvent::RefuseTicketRequest::GetStaticType(), "RefuseTicketRequest", TRACE_NAME},
        {inEvent::DistributeTicket::GetStaticType(), "DistributeTicket", TRACE_NAME},
        {internal::inEvent::SetSessionInfo::GetStaticType(), "SetSessionInfo", TRACE_NONE},
        {internal::inEvent::RemoveSessionInfo::GetStaticType(), "RemoveSessionInfo", TRACE_NONE},
        {inEvent::ChangeSessionDescriptor::GetStaticType(), "ChangeSessionDescriptor", TRACE_DESCRIPTOR},
        {inEvent::Create::GetStaticType(), "Create", TRACE_DESCRIPTOR},
        {inEvent::RequestJoin::GetStaticType(), "RequestJoin", TRACE_DESCRIPTOR},
        {inEvent::AcceptHostCandidacy::GetStaticType(), "AcceptHostCandidacy", TRACE_NAME},
        {inEvent::RefuseHostCandidacy::GetStaticType(), "RefuseHostCandidacy", TRACE_NAME},
        {inEvent::SetHostCandidacySessionPeerIdVector::GetStaticType(), "SetHostCandidacySessionPeerIdVector",
         TRACE_NAME},
        {inEvent::HostElectAcknowledge::GetStaticType(), "HostElectAcknowledge", TRACE_NAME},
        {inEvent::Restart::GetStaticType(), "Restart", TRACE_NAME},
    };
    for (const Route& route : routes)
    {
        // The first matching row settles the event, so a row for a base type would have to stand
        // after the rows of the types derived from it.
        if (!event.GetType().Contains(route.type))
            continue;
        // Comparing the addresses of the type objects tells which row matched; these two rows are
        // settled here and are not forwarded.
        const bool internal = &route.type == &internal::inEvent::SetSessionInfo::GetStaticType() ||
                              &route.type == &internal::inEvent::RemoveSessionInfo::GetStaticType();
        WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "SessionManager_Main::NetInvoke - netEvent.IsA<session::"
                              << (internal ? "internal::inEvent::" : "inEvent::") << route.name << "> (Event "
                              << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                     });
        const S32 sessionRefId = SessionRefIdOf(event);
        if (summary)
        {
            const auto& set = static_cast<const internal::inEvent::SetSessionInfo&>(event);
            WriteLogLine(mCore, LogChannel(LOG_SESSION), LOG_INFO,
                         [&](Vorn::String& line) {
                             line << "SessionManager_Main::OnSetSessionInfo (SessionRefId " << sessionRefId
                                  << ")";
                         });
            SessionInfo info = set.info;
            // The id in the event replaces whatever id the summary carried, because SetSessionInfo
            // uses the summary's own field as the map key.
            info.SetSessionRefId(sessionRefId);
            SetSessionInfo(info);
            return EResult::Ok;
        }
        // A summary has returned by now, so what is left here is RemoveSessionInfo.
        if (internal)
        {
            WriteLogLine(mCore, LogChannel(LOG_SESSION), LOG_INFO,
                         [&](Vorn::String& line) {
                             line << "SessionManager_Main::OnRemoveSessionInfo (SessionRefId " << sessionRefId
                                  << ")";
                         });
            RemoveSessionInfo(U32(sessionRefId));
            return EResult::Ok;
        }
        WriteLogLine(mCore, LogChannel(LOG_SESSION), LOG_INFO,
                     [&](Vorn::String& line)
                     {
                         line << "[[E_IN ]] (SRefId " << sessionRefId << ") session::" << route.name;
                         AppendDetail(line, event, route.kind);
                     });
        return Forward(event);
    }
    // No row matched: the event is neither stored nor forwarded, and the caller learns so from
    // NotImplemented.
    WriteLogLine(mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "SessionManager_Main::NetInvoke - Not Implemented (Event "
                          << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                 });
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel::session
