#pragma once

// The default controller of sessions, its records of the sessions this peer is in, and the listener
// and provider interfaces the game implements. A record owns copies of its players; main thread
// only.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "vorn/containers/List.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral
{
// Told when the session controller learns of a session and when it drops one.
class SessionListener
{
public:
    virtual ~SessionListener() = default;
    virtual void OnSessionAdded(S32) noexcept {}
    virtual void OnSessionRemoved(S32) noexcept {}
};

// What the game hands to its own session controller about the platform's sessions; the default
// controller does not use it.
class SessionProvider
{
public:
    virtual ~SessionProvider() = default;
    virtual EResult Open() noexcept { return EResult::NotImplemented; }
    virtual EResult Close() noexcept { return EResult::NotImplemented; }
    virtual bool IsAvailable() const noexcept { return false; }
    virtual const Vorn::String& GetFirstText() const noexcept { return mFirst; }
    virtual const Vorn::String& GetSecondText() const noexcept { return mSecond; }

protected:
    Vorn::String mFirst{"None"};
    Vorn::String mSecond{"None"};
};

// The controller's picture of one session this peer is in. The record owns its players (copies
// of their own class) and frees them with it.
struct SessionRecord
{
    S32 sessionRefId = -1;
    sonvel::SessionKey key;
    U32 flags = 0;
    S32 host = -1;
    sonvel::OwnedDataContainer attachment;
    sonvel::SessionDescriptor descriptor;
    Vorn::Set<S32> peers;
    Vorn::Set<sonvel::PlayerDescriptor*> players;
};

// A request this peer is waiting on, filed under the session key it concerns.
struct PendingSessionRequest
{
    U32 id = 0;
    sonvel::SessionKey key;
};

// The game's handle on sessions: creates, joins, leaves and dissolves them, admits players and hands
// each notification of the engine to a virtual operation. The defaults keep the session records and
// admit everyone; the game derives its own controller and overrides the policy.
class DefaultSessionController : public Controller
{
public:
    DefaultSessionController() noexcept : Controller(__FILE__, __LINE__) {}
    ~DefaultSessionController() override;

    virtual EResult DiscoverSessions(ResultRelayer& relayer) noexcept = 0;
    // An empty key asks the engine for a new session id first.
    virtual EResult CreateSession(ResultRelayer& relayer, const sonvel::SessionDescriptor& descriptor,
                                  const sonvel::SessionKey& key, U32 maxPlayers, S32 hostId, bool openFlag,
                                  bool joinableFlag, U32 extra) noexcept;
    virtual EResult JoinSession(ResultRelayer& relayer, const IpAddress& target,
                                const sonvel::SessionKey& session, U32 playerCount,
                                U32 attachmentFlags) noexcept;
    virtual EResult AcceptTicket(ResultRelayer& relayer, const sonvel::SessionKey& ticketKey) noexcept;
    virtual EResult RefuseTicket(ResultRelayer& relayer, const sonvel::SessionKey& ticketKey) noexcept;
    // Answers a FollowHost notice with its follow id, its host and its session.
    virtual EResult AcceptFollowHost(ResultRelayer& relayer, S32 a, const sonvel::PeerDescriptor& host,
                                     S32 b) noexcept;
    virtual EResult RefuseFollowHost(ResultRelayer& relayer, S32 a, const sonvel::PeerDescriptor& host,
                                     S32 b) noexcept;
    // Tells the listeners first; the record goes when the engine's good answer arrives.
    virtual EResult Leave(ResultRelayer& relayer, S32 sessionRefId) noexcept;
    virtual EResult Secede(ResultRelayer& relayer, S32 sessionRefId) noexcept;
    // Tells the listeners first; the record goes when the engine's good answer arrives.
    virtual EResult Dissolve(ResultRelayer& relayer, S32 sessionRefId) noexcept;
    // The same request with its arguments the other way round.
    virtual EResult Dissolve(S32 sessionRefId, ResultRelayer& relayer) noexcept;
    virtual EResult AddPlayer(ResultRelayer& relayer, const sonvel::PlayerDescriptor& player) noexcept;

    const Vorn::Map<S32, SessionRecord*>& GetSessions() const noexcept { return mSessions; }
    SessionRecord* FindSession(S32 sessionRefId) const noexcept;
    SessionRecord* FindSessionByKey(const sonvel::SessionKey& key) const noexcept;
    void RemoveSession(S32 sessionRefId) noexcept;
    void ClearSessions() noexcept;
    const Vorn::Map<sonvel::SessionKey, PendingSessionRequest*>& GetPendingRequests() const noexcept
    {
        return mPendingRequests;
    }
    // Files a request the game waits on; false when the key already has one.
    bool AddPendingRequest(const sonvel::SessionKey& key, U32 id) noexcept;
    PendingSessionRequest* FindPendingRequest(U32 id) const noexcept;
    PendingSessionRequest* FindPendingRequestByKey(const sonvel::SessionKey& key) const noexcept;
    void RemovePendingRequest(U32 id) noexcept;
    void ClearPendingRequests() noexcept;
    void ClearSessionsByKey() noexcept { mSessionsByKey.Clear(); }
    void ClearLocalPlayers() noexcept;
    void ClearTickets() noexcept;
    const Vorn::Set<sonvel::PlayerDescriptor*>& GetLocalPlayers() const noexcept { return mLocalPlayers; }
    const Vorn::Map<sonvel::SessionKey, DataContainer*>& GetTickets() const noexcept { return mTickets; }

    void AddListener(SessionListener* listener) noexcept { mListeners.PushBack(listener); }
    void RemoveListener(SessionListener* listener) noexcept;
    EResult RemovePlayer(ResultRelayer& relayer, const Vorn::Vector<U8>& playerId) noexcept;
    // Failed, posting nothing, for a player that is not one of this peer's.
    EResult UpdatePlayer(ResultRelayer& relayer, const sonvel::PlayerDescriptor& player) noexcept;
    EResult TransferHost(ResultRelayer& relayer, S32 sessionRefId, S32 newHost, const char* reason) noexcept;
    // The index-th record in the order of reference ids, or null.
    SessionRecord* GetSessionByIndex(U32 index) const noexcept;
    // The record whose player set holds a player with that id, or null.
    SessionRecord* FindPlayerSession(const Vorn::Vector<U8>& playerId) const noexcept;
    U32 CountSessions() const noexcept { return mSessions.Count(); }
    bool IsEnabled() const noexcept { return mEnabled; }

    EResult OnEvent(Event& event) noexcept override;

protected:
    EResult OnInitialize(void*) noexcept override { return EResult::Ok; }
    EResult OnRegister(IProductParamStartup* parameters) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;
    EResult OnUpdate() noexcept override { return EResult::Ok; }

    // Results of the engine's answers; only code 1 counts as success.
    virtual void OnCreateSucceeded(const sonvel::session::resultEvent::Create& event) noexcept;
    virtual void OnCreateFailed(const sonvel::session::resultEvent::Create&) noexcept {}
    virtual void OnJoinSucceeded(const sonvel::session::resultEvent::RequestJoin& event) noexcept;
    virtual void OnJoinFailed(const sonvel::session::resultEvent::RequestJoin&) noexcept {}
    virtual void OnAddPlayerSucceeded(const sonvel::session::resultEvent::AddPlayer& event) noexcept;
    virtual void OnAddPlayerFailed(const sonvel::session::resultEvent::AddPlayer&) noexcept {}
    virtual void OnResult(const ResultEvent& event) noexcept;

    // The engine's notifications, each with the record of its class; each does nothing for a
    // session without a record.
    virtual void OnJoinRequest(const sonvel::session::outEvent::JoinRequest& event) noexcept;
    virtual void OnPeerDiscovered(const sonvel::session::outEvent::PeerDiscovered& event) noexcept;
    virtual void OnPeerConnected(const sonvel::session::outEvent::PeerConnected& event) noexcept;
    virtual void OnPeerGone(const sonvel::session::outEvent::PeerGone& event) noexcept;
    virtual void OnLeave(const sonvel::session::outEvent::Leave& event) noexcept;
    virtual void OnHostMigrationStart(const sonvel::session::outEvent::HostMigrationStart& event) noexcept;
    virtual void OnHostMigrationEnd(const sonvel::session::outEvent::HostMigrationEnd& event) noexcept;
    virtual void OnHostElected(const sonvel::session::outEvent::HostElected& event) noexcept;
    virtual void
    OnSessionDescriptorUpdate(const sonvel::session::outEvent::SessionDescriptorUpdate& event) noexcept;
    virtual void
    OnJoinRequestMissingPlayers(const sonvel::session::outEvent::JoinRequestMissingPlayers&) noexcept
    {
    }
    virtual void OnPlayerJoined(const sonvel::session::outEvent::PlayerJoined& event) noexcept;
    virtual void OnPlayerLeft(const sonvel::session::outEvent::PlayerLeft& event) noexcept;
    virtual void OnAddPlayerRequest(const sonvel::session::outEvent::AddPlayerRequest& event) noexcept;
    virtual void OnPlayerUpdate(const sonvel::session::outEvent::PlayerUpdate& event) noexcept;
    virtual void OnFollowHost(const sonvel::session::outEvent::FollowHost& event) noexcept;
    virtual void OnTicketReceived(const sonvel::session::outEvent::TicketReceived& event) noexcept;

    void NotifySessionRemoved(S32 sessionRefId) noexcept { NotifyListenersRemoved(sessionRefId); }
    // Registration order for an added session, the reverse for a removed one.
    void NotifyListenersAdded(S32 sessionRefId) noexcept;
    void NotifyListenersRemoved(S32 sessionRefId) noexcept;

    // The body shared by the create and join results: files the session under its id and key,
    // taking over a record already held for the key.
    void KeepSession(const sonvel::session::resultEvent::SessionAnswer& event) noexcept;
    // Acknowledges the host a migration elected and restarts the session: until then the new host
    // holds the migration open, and the peers that did not come back are not reported gone.
    void AcknowledgeElectedHost(S32 sessionRefId) noexcept;
    // Copies data of the record's descriptor class into it; other classes are ignored.
    static void CopyDescriptor(SessionRecord& record, const DataContainer* data) noexcept;

private:
    // Hands a notification to its operation as the record of its class.
    template <class Notice, void (DefaultSessionController::*Operation)(const Notice&) noexcept>
    static void Deliver(DefaultSessionController& controller, const Event& event) noexcept
    {
        (controller.*Operation)(static_cast<const Notice&>(event));
    }
    static void DestroyRecord(SessionRecord* record) noexcept;
    // Files the record under its id (replacing the one there) and its key.
    void StoreRecord(SessionRecord* record) noexcept;
    // Frees the ticket held for the key, if any.
    // Takes the ticket kept for the key out of the list, for the game's answer.
    void TakeTicket(const sonvel::SessionKey& ticketKey, sonvel::SessionTicket& ticket) noexcept;
    void ReleaseTicket(const sonvel::SessionKey& ticketKey) noexcept;

    Vorn::Map<S32, SessionRecord*> mSessions;
    Vorn::Map<sonvel::SessionKey, PendingSessionRequest*> mPendingRequests;
    // Which reference id holds each key's record (the records belong to mSessions).
    Vorn::Map<sonvel::SessionKey, S32> mSessionsByKey;
    Vorn::Map<sonvel::SessionKey, DataContainer*> mTickets;
    Vorn::Set<sonvel::PlayerDescriptor*> mLocalPlayers;
    Vorn::List<SessionListener*> mListeners;
    bool mEnabled = true;
};

// The session controller that also finds sessions on the local network.
class LanSessionController : public DefaultSessionController
{
public:
    // Drops the pending requests, then asks the engine to look for sessions.
    EResult DiscoverSessions(ResultRelayer& relayer) noexcept override;
    EResult OnEvent(Event& event) noexcept override;

protected:
    EResult OnRegister(IProductParamStartup* parameters) noexcept override;
    virtual void OnDiscoveredSession(const sonvel::lan::outEvent::DiscoveredSession&) noexcept {}
    // Acknowledges the elected host and restarts the session.
    void OnHostElected(const sonvel::session::outEvent::HostElected& event) noexcept override;
    // Also keeps the new host's descriptor as the record's attachment.
    void OnHostMigrationEnd(const sonvel::session::outEvent::HostMigrationEnd& event) noexcept override;
    // Finds the record by the key of the descriptor's session.
    void OnSessionDescriptorUpdate(
        const sonvel::session::outEvent::SessionDescriptorUpdate& event) noexcept override;
};
} // namespace nimbral
