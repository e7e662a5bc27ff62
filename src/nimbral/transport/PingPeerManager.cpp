/*
 * Sends pings to peers, repeats them until they are answered or time out, and posts outcomes as
 * events. The manager keeps one agent for each pair of peer identity and secure key, and the agent
 * keeps the requests still open. Adding a request only queues it; ManagePingRequests, which has to
 * be called regularly, does the sending, repeating and expiring. A reply finds its agent by peer
 * and key, then its request by id, and an agent left without requests after a reply is deleted.
 */
#include "nimbral/transport/PingPeerManager.hpp"

#include "nimbral/protocol/SecureKey.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel
{
namespace
{
void AppendPingKey(Vorn::String& line, U64 key) noexcept
{
    SecureKey secure;
    secure.value.Set(key);
    line << secure;
}
} // namespace

PingAgent::PingAgent(PingPeerManager& manager, const PeerDescriptor& peer, U64 secureKey) noexcept
    : mManager(manager), mSecureKey(secureKey)
{
    mPeer.AssignFrom(peer);
}

// A timeout of 0 stands for the configured pingTimeoutMs. The next send time is left alone, as
// ManagePingRequests looks at it only once the request has been sent.
void PingAgent::AddPingRequest(U32 timeoutMs, bool rtt, S32 replyTo, U64 reference) noexcept
{
    PeerManager_Network& owner = mManager.GetOwner();
    if (timeoutMs == 0)
        timeoutMs = owner.GetParameters().pingTimeoutMs;
    Request request;
    // The sum may wrap. A request made at 0xFFFFFFF0 with 32 ms gets the deadline 0x10: at 0x10
    // the signed difference is 0 and it is still open, at 0x11 it is 1 and the request expires.
    // The comparison holds for timeouts below 2^31 ms.
    request.deadline = owner.Now() + timeoutMs;
    request.replyTo = replyTo;
    request.reference = reference;
    request.rtt = rtt;
    // Ids count within one agent, so a number means nothing without the peer and key that select
    // the agent.
    request.id = ++mCounter;
    owner.Log(LOG_QOS, LOG_INFO,
              [&](Vorn::String& line)
              {
                  line << "PingAgent::AddPingRequest (TimeOutInMs " << timeoutMs << ")"
                       << "(Cookie " << U32(reference) << ")"
                       << " RTT(" << (rtt ? "true" : "false") << ")"
                       << " Id(" << request.id << ")";
              });
    mRequests.PushBack(request);
}

void PingAgent::ManagePingRequests() noexcept
{
    PeerManager_Network& owner = mManager.GetOwner();
    const U32 now = owner.Now();
    // The index moves only past requests that stay. After an erase the same place holds one not
    // yet looked at.
    for (U32 i = 0; i < mRequests.Count();)
    {
        Request& request = mRequests[i];
        // Deadlines are compared modulo 2^32, so that a request made just before the clock wraps
        // keeps its time.
        if (S32(now - request.deadline) > 0)
        {
            owner.Log(LOG_QOS, LOG_INFO,
                      [&](Vorn::String& line)
                      {
                          line << "PingAgent::ManagePingRequests: Ping request timeout."
                               << "(PeerDescriptor " << mPeer.ToString() << ")";
                      });
            // An expired RTT request ends with the log line alone. The other kind posts a
            // TIMED_OUT reply with the caller's reference, so whoever asked can tell which ping it
            // was.
            if (!request.rtt)
            {
                auto* reply = NewObject<QOS::outEvent::PingReply>();
                if (reply)
                    reply->Init(owner.mCore, mPeer, QOS::outEvent::PingReply::TIMED_OUT, 0, nullptr, nullptr,
                                request.reference);
                const EResult posted = owner.Post(reply, owner.mQosHandler);
                if (posted.HasFailed())
                    owner.Log(LOG_QOS, LOG_ERROR,
                              [&](Vorn::String& line)
                              { line << "PingAgent::ManagePingRequests - " << posted.ToString(); });
            }
            mRequests.EraseAt(i);
            continue;
        }
        // A request not sent yet goes at every update until it leaves.
        if ((!request.sent || S32(now - request.nextSendTime) >= 0) &&
            owner.SendPingRequest(mPeer, mSecureKey, request.id))
        {
            owner.Log(LOG_QOS, LOG_INFO,
                      [&](Vorn::String& line)
                      {
                          line << "PingAgent::ManagePingRequests: SendPingRequest."
                               << "(PeerDescriptor " << mPeer.ToString() << ")";
                      });
            // Reached only when the send succeeded; after a failure nothing changes and the next
            // update tries again. A repeat carries the same id, so the answer to any of the copies
            // settles the request.
            request.sent = true;
            request.nextSendTime = now + owner.GetParameters().pingResendIntervalMs;
        }
        ++i;
    }
}

// Each return of false comes before the request is erased, so an unreadable or refused reply
// leaves it open for another answer or for its timeout. The stream is read strictly in order: the
// id, then, for a ping that is not RTT, the session count, the session ids and the user data.
bool PingAgent::HandlePingReply(PingPacket& reply) noexcept
{
    PeerManager_Network& owner = mManager.GetOwner();
    if (mRequests.IsEmpty())
    {
        owner.Log(LOG_QOS, LOG_INFO,
                  [](Vorn::String& line) { line << "HandlePingReply() received a reply without a request"; });
        return false;
    }
    // The difference is taken modulo 2^32: a time of 0xFFFFFFFB and a clock at 5 give 10 ms.
    const S32 roundTrip = S32(owner.Now() - reply.time);
    U16 id = 0;
    if (!reply.stream.ReadU16(id))
        return false;
    // The id is missing when the request has expired or was answered already, as happens when a
    // repeated ping brings two replies.
    U32 index = 0;
    while (index < mRequests.Count() && mRequests[index].id != id)
        ++index;
    if (index == mRequests.Count())
    {
        owner.Log(LOG_QOS, LOG_INFO,
                  [&](Vorn::String& line)
                  {
                      line << "PingAgent::HandlePingReply: Ping request " << id << " not found."
                           << "(PeerDescriptor " << mPeer.ToString() << ")";
                  });
        return false;
    }
    const Request request = mRequests[index];
    if (request.rtt)
    {
        owner.Log(LOG_QOS, LOG_INFO,
                  [&](Vorn::String& line)
                  {
                      line << "PingAgent::HandlePingReply RTT feed event sent for sourcePeerDescriptor("
                           << owner.mLocalText << ") destPeerDescriptor(" << mPeer.ToString() << ") RTT("
                           << roundTrip << "ms)";
                  });
        if (owner.mRttHandler != -1)
            if (auto* event = NewObject<peer::outEvent::RttEvent>())
            {
                event->source.AssignFrom(owner.mLocalPeer);
                event->destination.AssignFrom(mPeer);
                event->roundTripTime = roundTrip;
                owner.Post(event, owner.mRttHandler);
            }
    }
    else
    {
        U32 count = 0;
        if (!reply.stream.ReadU32(count))
            return false;
        owner.Log(LOG_QOS, LOG_INFO,
                  [&](Vorn::String& line)
                  { line << "PingAgent::HandlePingReply : (SessionId count: " << count << ")."; });
        // The reader and the event hold 32 sessions: a reply that lists more is not believed.
        if (count > QOS::outEvent::PingReply::MAX_SESSION_IDS)
        {
            owner.Log(LOG_QOS, LOG_WARNING,
                      [&](Vorn::String& line)
                      { line << "PingAgent::HandlePingReply : too many session ids, reply refused."; });
            return false;
        }
        ByteVector sessionIds[QOS::outEvent::PingReply::MAX_SESSION_IDS];
        for (U32 i = 0; i < count; ++i)
        {
            U8 length = 0;
            // Large enough for the longest id a U8 length can announce, 255 bytes or 2040 bits, so
            // no length needs refusing. Length 0 gives an empty id.
            U8 bytes[255];
            if (!reply.stream.ReadU8(length) || !reply.stream.ReadBits(bytes, 8 * U32(length), false))
                return false;
            for (U32 b = 0; b < length; ++b)
                sessionIds[i].PushBack(bytes[b]);
            owner.Log(LOG_QOS, LOG_INFO,
                      [&](Vorn::String& line)
                      {
                          line << "PingAgent::HandlePingReply : (SessionId " << i << " : "
                               << FormatHexBytes(sessionIds[i]) << ").";
                      });
        }
        DataContainer* userData = nullptr;
        if (owner.ReadUserData(reply.stream, userData).HasFailed())
            return false;
        auto* event = NewObject<QOS::outEvent::PingReply>();
        if (event)
            event->Init(owner.mCore, mPeer, roundTrip, count, sessionIds, userData, request.reference);
        // The user data is destroyed here whether or not the event could be made. This has to come
        // after Init, which is handed the same pointer.
        if (userData)
            owner.DestroyUserData(userData);
        if (!event)
            return false;
        const EResult posted = owner.Post(event, owner.mQosHandler);
        if (posted.HasFailed())
            owner.Log(LOG_QOS, LOG_ERROR,
                      [&](Vorn::String& line)
                      { line << "PingAgent::HandlePingReply - " << posted.ToString(); });
    }
    mRequests.EraseAt(index);
    return true;
}

// Only a request that has not left yet and names a handler is answered, with Failed and its own
// reference. The list is empty afterwards, so a second call posts nothing.
void PingAgent::CancelPingRequests() noexcept
{
    PeerManager_Network& owner = mManager.GetOwner();
    for (const Request& request : mRequests)
        if (!request.sent && request.replyTo != -1)
            owner.Post(NewObject<ResultEvent>(EResult(EResult::Failed), request.reference), request.replyTo);
    mRequests.Clear();
}

PingPeerManager::PingPeerManager(PeerManager_Network& owner) noexcept : mOwner(owner), mAgents(GetAllocator())
{
}

PingPeerManager::~PingPeerManager()
{
    for (auto& entry : mAgents)
        DeleteObject(entry.second);
    mAgents.Clear();
}

PingAgent* PingPeerManager::FindAgent(const PeerDescriptor& peer, U64 secureKey) const noexcept
{
    AgentKey key;
    key.peer = PeerIdentity(peer);
    key.secureKey = secureKey;
    const auto found = mAgents.Find(key);
    return found == mAgents.End() ? nullptr : found->second;
}

// The map owns the agents. Null means that the agent could not be made or the insert failed; in
// the second case the map did not take the pointer, so it is deleted here.
PingAgent* PingPeerManager::FindOrCreateAgent(const PeerDescriptor& peer, U64 secureKey) noexcept
{
    if (PingAgent* agent = FindAgent(peer, secureKey))
        return agent;
    auto* agent = NewObject<PingAgent>(*this, peer, secureKey);
    if (!agent)
        return nullptr;
    AgentKey key;
    key.peer = PeerIdentity(peer);
    key.secureKey = secureKey;
    if (!mAgents.Insert(key, agent).second)
    {
        DeleteObject(agent);
        return nullptr;
    }
    return agent;
}

EResult PingPeerManager::AddPingRequest(const PeerDescriptor& peer, U64 secureKey, U32 timeoutMs, bool rtt,
                                        S32 replyTo, U64 reference) noexcept
{
    // Refused before an agent is looked for, so that the failure leaves no empty agent behind.
    if (rtt && mOwner.mRttHandler == -1)
        return EResult::Failed;
    PingAgent* agent = FindOrCreateAgent(peer, secureKey);
    if (!agent)
        return EResult::Failed;
    mOwner.Log(LOG_QOS, LOG_INFO,
               [&](Vorn::String& line)
               {
                   line << "PingPeerManager::AddPingRequest (PeerDescriptor " << peer.ToString()
                        << ", SecureKey ";
                   AppendPingKey(line, secureKey);
                   line << ")";
               });
    agent->AddPingRequest(timeoutMs, rtt, replyTo, reference);
    return EResult::Ok;
}

// Agents whose last request expires here stay in the map: nothing is erased from it during the
// walk, and a new request or a late reply still finds them.
void PingPeerManager::ManagePingRequests() noexcept
{
    for (auto& entry : mAgents)
        entry.second->ManagePingRequests();
}

void PingPeerManager::HandlePingReplyPacket(PingPacket& reply) noexcept
{
    AgentKey key;
    key.peer = PeerIdentity(reply.sourceDescriptor);
    key.secureKey = reply.secureKey;
    const auto found = mAgents.Find(key);
    const auto describe = [&](Vorn::String& line)
    {
        line << reply.sourceDescriptor.ToString() << ", ";
        AppendPingKey(line, reply.secureKey);
    };
    if (found == mAgents.End())
    {
        mOwner.Log(LOG_QOS, LOG_INFO,
                   [&](Vorn::String& line)
                   {
                       line << "PingPeerManager::HandlePingReplyPacket - can't find a ping agent for ";
                       describe(line);
                   });
        return;
    }
    mOwner.Log(LOG_QOS, LOG_INFO,
               [&](Vorn::String& line)
               {
                   line << "PingPeerManager::HandlePingReplyPacket - Receive PingReply from ";
                   describe(line);
               });
    // Taken out of the entry first, since found is no longer valid after Erase. The result of
    // HandlePingReply is not needed: the number of requests left decides whether the agent goes.
    PingAgent* agent = found->second;
    agent->HandlePingReply(reply);
    if (agent->GetRequestCount() == 0)
    {
        agent->CancelPingRequests();
        mAgents.Erase(found);
        DeleteObject(agent);
    }
}

// Requests are cancelled before their agents go, so the handlers of unsent ones still hear of it.
// New requests may follow, as agents are made on demand.
void PingPeerManager::Clear() noexcept
{
    for (auto& entry : mAgents)
    {
        entry.second->CancelPingRequests();
        DeleteObject(entry.second);
    }
    mAgents.Clear();
}
} // namespace nimbral::sonvel
