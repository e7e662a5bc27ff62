#pragma once

// The network thread's half of LAN discovery: it owns the matchmaking and discovery sockets,
// answers discovery requests for the sessions this peer hosts and reports the replies. Network
// thread only.

#include "nimbral/base/Timer.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SecureKey.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/services/ModuleManager.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class BitStream;
class CoreImpl;
class DataContainer;
class ObjectFactory;
class Socket;
} // namespace nimbral

namespace nimbral::sonvel
{
class ApplicationDescriptor;
class PeerManager_Network;
namespace engine
{
class SEngineParamStartUp;
}

namespace lan::inEvent::internal
{
// The network half's request to itself: send a discovery request with the id.
class BroadcastLanDiscovery2 : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(BroadcastLanDiscovery2,
                         "nimbral::sonvel::lan::inEvent::internal::BroadcastLanDiscovery2", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    U32 requestId = 0;
};
} // namespace lan::inEvent::internal

// One session the local peer belongs to, as LAN discovery follows it.
struct LanSessionEntry
{
    S32 sessionRefId = -1;
    Vorn::Vector<U8> sessionId;
    S32 localPeerId = -1;
    bool isHost = false;
    bool isMigrating = false;
    SessionDescriptor sessionDescriptor;
    PeerDescriptor hostPeerDescriptor;
};

// The network thread's half of LAN discovery. It owns two UDP sockets: the matchmaking socket on
// the LAN port takes discovery requests and answers each with one datagram per session the local
// peer hosts (not while it migrates, nor when the session's descriptor is not LAN-discoverable);
// the discovery socket sends requests (broadcast, to 127.0.0.1 in loopback mode, or both when the
// search is to reach this machine's loopback too) and takes the replies, each of which becomes a
// DiscoveredSession event for the discovery handler unless the
// local peer is in that session. Any sender can reach the discovery socket, so a reply is taken only
// for a request this peer sent and still waits for, only once per host and session for that
// request, and only when the host it names is its sender. Every datagram starts with the LAN packet
// header; one whose header, payload or objects do not read (unregistered types, wrong kinds, lying
// lengths) is dropped and the next one is read. It follows the sessions through the session
// manager's notices.
class LanManager_Network : public ModuleManager
{
public:
    // Work buffers: the packet header's 16-bit size admits no larger datagram than 8191 bytes; a
    // receive takes at most one UDP datagram.
    static constexpr U32 SEND_BUFFER_BYTES = 8192;
    static constexpr U32 RECEIVE_BUFFER_BYTES = 65536;
    // Time a run may spend on datagrams of one socket before it leaves the rest for the next update.
    static constexpr U32 RUN_BUDGET_MS = 3;
    // How long a request takes replies; the requests kept at once (a newer one pushes the oldest
    // out) and the replies taken for one request.
    static constexpr U32 SEARCH_WAIT_MS = 5000;
    static constexpr U32 SEARCHES_KEPT = 8;
    static constexpr U32 REPLIES_PER_SEARCH = 64;
    static constexpr U32 LOOPBACK_PROBE_MS = 1000;

    LanManager_Network() noexcept;
    ~LanManager_Network() override;

    // The core half the module posts through and logs to; the socket creation flag of the engine's
    // initialisation parameters.
    void Attach(CoreImpl* core, bool socketCreationFlag) noexcept;
    EResult OnEvent(Event& event) noexcept override;

    // Reads and handles the datagrams waiting on the socket (the matchmaking or discovery one).
    EResult Run(Socket* socket) noexcept;
    EResult HandlePacket(Socket* socket, const IpAddress& source, BitStream& reader) noexcept;
    EResult BroadcastLanDiscovery(U32 requestId) noexcept;

    U16 GetDiscoveryPort() const noexcept { return mDiscoveryPort; }
    S32 GetDiscoveryHandler() const noexcept { return mDiscoveryHandler; }
    Socket* GetMatchmakingSocket() const noexcept { return mMatchmaking; }
    Socket* GetDiscoverySocket() const noexcept { return mDiscovery; }
    Socket* GetLoopbackListener() const noexcept { return mLoopbackListener; }
    const Vorn::Map<S32, LanSessionEntry*>& GetSessions() const noexcept { return mSessions; }
    // The application id the module's datagrams carry (0 without a default application descriptor).
    U64 GetApplicationId() const noexcept;

    // The object encoding of the LAN payload: the most derived type id in 32 bits, then the
    // members. A read creates the object through the factory and answers Failed, creating nothing,
    // for an unknown type, a product that is no data container or members that do not read.
    static EResult WriteLanObject(BitStream& writer, DataContainer& object) noexcept;
    static EResult ReadLanObject(BitStream& reader, ObjectFactory& factory, DataContainer*& object) noexcept;

protected:
    // LanManagerNetStartupParams: opens the matchmaking socket, then the discovery socket.
    EResult OnStartup(ActorParam* params, ActorResult* extra) noexcept override;
    // Runs the matchmaking socket, then the discovery socket.
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;

private:
    EResult OpenMatchmakingSocket() noexcept;
    EResult OpenDiscoverySocket() noexcept;
    // In loopback mode searches come to 127.0.0.1, where a peer bound to another loopback address
    // (a window game that searched from 127.0.0.2 and then hosts) has no matchmaking socket: while
    // it hosts a LAN-discoverable session it takes them on a listening socket there too, and
    // answers from its matchmaking socket, at its own address (a reply is taken only from the
    // host it names). Only while it hosts: a socket of a peer that searches there would take the
    // searches meant for the host (a datagram goes to one of the sockets that share the address).
    void FollowLoopbackListener() noexcept;
    bool HostsDiscoverableSession() const noexcept;
    IpAddress BindAddress(U16 port) const noexcept;
    void CloseSocket(Socket*& socket) noexcept;
    bool CheckForData(Socket* socket) noexcept;
    EResult SendUnreliablePacketToAddress(Socket* socket, const IpAddress& destination,
                                          const BitStream& payload) noexcept;
    EResult HandleRequest(Socket* socket, const IpAddress& source, BitStream& reader) noexcept;
    EResult HandleReply(const IpAddress& source, BitStream& reader) noexcept;
    bool IsOwnSession(const SessionDescriptor& descriptor) const noexcept;
    // Files the request as waiting for replies.
    void RememberSearch(U32 requestId) noexcept;
    // Whether a reply for the request, from the source, naming the host and the session, is taken:
    // the request waits, the host is the sender and has not answered it for that session yet.
    bool TakeReply(U32 requestId, const IpAddress& source, const PeerDescriptor& host,
                   const SessionDescriptor& session) noexcept;
    // Reads an object that must be of kind T; null (and nothing kept) otherwise.
    template <class T>
    T* ReadKind(BitStream& reader) noexcept;
    void Release(DataContainer* object) noexcept;

    EResult OnSessionEvent(Event& event) noexcept;
    EResult OnDiscoverSession(const Event& event) noexcept;
    template <class Build>
    void Trace(Build build) const noexcept;

    CoreImpl* mCore = nullptr;
    bool mSocketCreationFlag = false;
    Socket* mMatchmaking = nullptr;
    Socket* mDiscovery = nullptr;
    Socket* mLoopbackListener = nullptr;
    // The matchmaking socket is bound in loopback mode to another address than 127.0.0.1; whether
    // and when the listener last looked whether 127.0.0.1's LAN port was free (it looks again
    // every LOOPBACK_PROBE_MS while it has not got the port).
    bool mMatchmakingElsewhere = false;
    bool mLoopbackProbed = false;
    U32 mLoopbackProbeTime = 0;
    U16 mDiscoveryPort = 0;
    SecureKey mLocalSecureKey;
    Vorn::Map<S32, LanSessionEntry*> mSessions;
    // A request this peer sent: its id, when it left, and the host and session of each reply taken.
    struct Search
    {
        U32 requestId = 0;
        U32 sentTime = 0;
        Vorn::Vector<Vorn::Vector<U8>> replies;
    };
    Vorn::Vector<Search> mSearches;
    PeerManager_Network* mPeerManager = nullptr;
    const engine::SEngineParamStartUp* mParameters = nullptr;
    const ApplicationDescriptor* mApplication = nullptr;
    ObjectFactory* mFactory = nullptr;
    S32 mDiscoveryHandler = -1;
    Timer mClock;
    U8* mSendBuffer = nullptr;
    U8* mPayloadBuffer = nullptr;
    U8* mReceiveBuffer = nullptr;
};
} // namespace nimbral::sonvel
