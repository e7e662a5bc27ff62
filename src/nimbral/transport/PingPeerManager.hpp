#pragma once

// The peer manager's ping agents, one per peer and key, and where ping replies find the sessions
// this peer hosts. The manager owns its agents and belongs to the peer manager; network thread
// only.

#include "nimbral/protocol/PeerDescriptor.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel
{
class PeerManager_Network;
class PingPacket;
class PingPeerManager;

// Where ping replies find the ids of the sessions this peer hosts and offers (the session module).
class HostedSessionSource
{
public:
    virtual ~HostedSessionSource() = default;
    virtual void GetHostedSessionIds(Vorn::Vector<ByteVector>& ids) const noexcept = 0;
};

// The ping requests to one peer under one key. Each request is sent at once and then every resend
// interval until its reply arrives or its deadline passes; ids count from 1 and wrap at 16 bits.
class PingAgent
{
public:
    struct Request
    {
        U32 deadline = 0;
        S32 replyTo = -1;
        U64 reference = 0;
        bool sent = false;
        bool rtt = false;
        U16 id = 0;
        U32 nextSendTime = 0;
    };

    PingAgent(PingPeerManager& manager, const PeerDescriptor& peer, U64 secureKey) noexcept;
    PingAgent(const PingAgent&) = delete;
    PingAgent& operator=(const PingAgent&) = delete;

    // A time-out of 0 takes the engine's.
    void AddPingRequest(U32 timeoutMs, bool rtt, S32 replyTo, U64 reference) noexcept;
    // Times requests out (telling the QOS handler, unless they measure round trips) and sends those
    // whose time has come.
    void ManagePingRequests() noexcept;
    // True when the reply answered a request of this agent (which then goes).
    bool HandlePingReply(PingPacket& reply) noexcept;
    // Requests never sent tell their reply-to handler they failed; every request goes.
    void CancelPingRequests() noexcept;

    U32 GetRequestCount() const noexcept { return mRequests.Count(); }
    const Request& GetRequest(U32 index) const noexcept { return mRequests[index]; }
    // The last id given (tests start elsewhere to reach the wrap).
    U16 GetRequestCounter() const noexcept { return mCounter; }
    void SetRequestCounter(U16 last) noexcept { mCounter = last; }
    const PeerDescriptor& GetPeer() const noexcept { return mPeer; }
    U64 GetSecureKey() const noexcept { return mSecureKey; }

private:
    PingPeerManager& mManager;
    PeerDescriptor mPeer;
    U64 mSecureKey;
    U16 mCounter = 0;
    Vorn::Vector<Request> mRequests;
};

// The peer manager's ping agents, one per peer and key, ordered by the peer's identity and then the
// key. Network thread only.
class PingPeerManager
{
public:
    explicit PingPeerManager(PeerManager_Network& owner) noexcept;
    // Frees the agents without telling anyone (the manager is going).
    ~PingPeerManager();
    PingPeerManager(const PingPeerManager&) = delete;
    PingPeerManager& operator=(const PingPeerManager&) = delete;

    // Failed for a round-trip request while no round-trip handler is set.
    EResult AddPingRequest(const PeerDescriptor& peer, U64 secureKey, U32 timeoutMs, bool rtt, S32 replyTo,
                           U64 reference) noexcept;
    PingAgent* FindAgent(const PeerDescriptor& peer, U64 secureKey) const noexcept;
    void ManagePingRequests() noexcept;
    void HandlePingReplyPacket(PingPacket& reply) noexcept;
    // Cancels and frees every agent.
    void Clear() noexcept;
    U32 GetAgentCount() const noexcept { return mAgents.Count(); }
    PeerManager_Network& GetOwner() const noexcept { return mOwner; }

private:
    struct AgentKey
    {
        PeerIdentity peer;
        U64 secureKey = 0;
        bool operator<(const AgentKey& other) const noexcept
        {
            if (peer < other.peer)
                return true;
            if (other.peer < peer)
                return false;
            return secureKey < other.secureKey;
        }
    };

    PingAgent* FindOrCreateAgent(const PeerDescriptor& peer, U64 secureKey) noexcept;

    PeerManager_Network& mOwner;
    Vorn::Map<AgentKey, PingAgent*> mAgents;
};
} // namespace nimbral::sonvel
