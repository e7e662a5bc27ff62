/*
 * Turns the game's session calls into engine requests and the engine's events into changes to its
 * own session records. An operation arms the caller's relayer with this controller and posts; the
 * result returns through the relayer to OnEvent, which sorts results by type and notifications by
 * a table. mSessions owns the records by session id and mSessionsByKey leads from a key to that
 * id, so the two must change together. Players and tickets are owned copies, freed with
 * DestroyCopy. The LAN controller adds discovery and replaces the handling of some host and
 * descriptor notices.
 */
#include "nimbral/controllers/SessionController.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"

namespace nimbral
{
namespace
{
// A player is known by its GUID.
Vorn::Vector<U8> SessionPlayerIdOf(const sonvel::PlayerDescriptor& player) noexcept
{
    // Built as a byte vector so that ids can be compared with ==. A player without a GUID gets an
    // empty id, which equals that of any other such player.
    Vorn::Vector<U8> id;
    for (U32 i = 0; i < player.guid.GetCount(); ++i)
        id.PushBack(player.guid.GetData()[i]);
    return id;
}

// The set holds pointers, so finding a player by GUID means walking it. The player returned still
// belongs to the set.
sonvel::PlayerDescriptor* SessionFindPlayer(const Vorn::Set<sonvel::PlayerDescriptor*>& players,
                                            const Vorn::Vector<U8>& id) noexcept
{
    for (sonvel::PlayerDescriptor* player : players)
    {
        if (SessionPlayerIdOf(*player) == id)
            return player;
    }
    return nullptr;
}

// A player of the data's own class copied from it; null for data that is not a player or whose
// class was never registered.
sonvel::PlayerDescriptor* SessionMakePlayer(const DataContainer* data) noexcept
{
    if (!data || !IsA<sonvel::PlayerDescriptor>(*data))
        return nullptr;
    // The caller owns the copy and must either store it in a set that is released later or pass it
    // to DestroyCopy.
    return static_cast<sonvel::PlayerDescriptor*>(sonvel::OwnedDataContainer::MakeCopy(*data));
}

void SessionReleasePlayers(Vorn::Set<sonvel::PlayerDescriptor*>& players) noexcept
{
    // The set holds bare pointers, so clearing it alone would leak the copies. Afterwards it is
    // empty, and a second call finds nothing to free.
    for (sonvel::PlayerDescriptor* player : players)
        sonvel::OwnedDataContainer::DestroyCopy(player);
    players.Clear();
}

// Travels in the cookie of a leave request and comes back with its result, where OnResult uses it
// to decide that the record can go.
constexpr U32 SESSION_TAG_LEAVE = 1;
constexpr U32 SESSION_TAG_DISSOLVE = 2;
// Together with the user data below, marks requests the controller posts on its own account.
// OnResult matches neither value, so their results change no record.
constexpr U32 SESSION_TAG_NONE = U32(-2);
constexpr U32 SESSION_NO_USER_DATA = U32(-1);
} // namespace

DefaultSessionController::~DefaultSessionController()
{
    // Frees what a teardown has not already freed; after one, these containers are empty and the
    // calls do nothing.
    ClearSessions();
    ClearPendingRequests();
    ClearLocalPlayers();
    ClearTickets();
}

// Posts a filled copy of the descriptor. Success here means that the request was posted; the
// record is made in KeepSession when the Create result arrives.
EResult DefaultSessionController::CreateSession(ResultRelayer& relayer,
                                                const sonvel::SessionDescriptor& descriptor,
                                                const sonvel::SessionKey& key, U32 maxPlayers, S32 hostId,
                                                bool openFlag, bool joinableFlag, U32 extra) noexcept
{
    relayer.Arm(this);
    // A local copy, because the caller's key is const and an empty one has to be filled in.
    sonvel::SessionKey sessionKey = key;
    // An empty key is replaced by one from the engine. If that fails the method returns before
    // posting, so the relayer gets no result and the caller must look at the return value.
    if (sessionKey.IsEmpty())
    {
        const EResult asked = SonvelGenerateSessionId(sessionKey);
        if (asked.GetCode() < EResult::Ok)
            return asked;
    }
    sonvel::SessionDescriptor filled = descriptor;
    // Each setter marks its field changed only when the value differs. The descriptor has no member
    // for the player count and the extra word: the engine does not receive them.
    (void)maxPlayers;
    (void)extra;
    filled.sessionId.Set(sessionKey.Data(), sessionKey.Count());
    filled.meshFlag.Set(1);
    filled.lanDiscoverable.Set(openFlag);
    filled.joinable.Set(joinableFlag);
    // This controller's id and the relayer's both go along: the result is sent to the relayer,
    // which passes it back to OnEvent.
    return sonvel::session::inEvent::PostCreate(filled, GetRefId(), hostId, relayer.GetRefId(), 0);
}

// No record exists until the RequestJoin result arrives and OnJoinSucceeded keeps the session.
EResult DefaultSessionController::JoinSession(ResultRelayer& relayer, const IpAddress& target,
                                              const sonvel::SessionKey& session, U32 playerCount,
                                              U32 attachmentFlags) noexcept
{
    relayer.Arm(this);
    return sonvel::player::inEvent::PostRequestJoinByAddress(target, session, playerCount, attachmentFlags,
                                                             relayer.GetRefId(), 0);
}

void DefaultSessionController::ReleaseTicket(const sonvel::SessionKey& ticketKey) noexcept
{
    auto found = mTickets.Find(ticketKey);
    // A key without a ticket is accepted silently. The copy is destroyed before the entry is
    // erased, because the iterator is needed to reach it.
    if (found != mTickets.End())
    {
        sonvel::OwnedDataContainer::DestroyCopy(found->second);
        mTickets.Erase(found);
    }
}

void DefaultSessionController::TakeTicket(const sonvel::SessionKey& ticketKey,
                                          sonvel::SessionTicket& ticket) noexcept
{
    // The answer names the ticket kept for the key; without one, a ticket of that session's id.
    auto found = mTickets.Find(ticketKey);
    // The stored container is checked to be a ticket before the cast; a missing, null or different
    // one takes the fallback.
    if (found != mTickets.End() && found->second && IsA<sonvel::SessionTicket>(*found->second))
        ticket.AssignFrom(static_cast<const sonvel::SessionTicket&>(*found->second));
    else
        ticket.sessionId.Set(ticketKey.Data(), ticketKey.Count());
    // The kept ticket is used up by either answer. A second answer for the same key therefore
    // sends a ticket that carries only the session id.
    ReleaseTicket(ticketKey);
}

EResult DefaultSessionController::AcceptTicket(ResultRelayer& relayer,
                                               const sonvel::SessionKey& ticketKey) noexcept
{
    sonvel::SessionTicket ticket;
    // Copies the ticket into the local one before the kept copy is freed, so the post below does
    // not depend on the map.
    TakeTicket(ticketKey, ticket);
    relayer.Arm(this);
    return sonvel::player::inEvent::PostAcceptTicket(-1, ticket, relayer.GetRefId(), 0);
}

EResult DefaultSessionController::RefuseTicket(ResultRelayer& relayer,
                                               const sonvel::SessionKey& ticketKey) noexcept
{
    sonvel::SessionTicket ticket;
    TakeTicket(ticketKey, ticket);
    relayer.Arm(this);
    return sonvel::player::inEvent::PostRefuseTicket(-1, ticket, relayer.GetRefId(), 0);
}

EResult DefaultSessionController::AcceptFollowHost(ResultRelayer& relayer, S32 a,
                                                   const sonvel::PeerDescriptor& host, S32 b) noexcept
{
    relayer.Arm(this);
    return sonvel::player::inEvent::PostAcceptFollowHost(a, host, b, relayer.GetRefId(), 0);
}

EResult DefaultSessionController::RefuseFollowHost(ResultRelayer& relayer, S32 a,
                                                   const sonvel::PeerDescriptor& host, S32 b) noexcept
{
    relayer.Arm(this);
    return sonvel::player::inEvent::PostRefuseFollowHost(a, host, b, relayer.GetRefId(), 0);
}

EResult DefaultSessionController::Leave(ResultRelayer& relayer, S32 sessionRefId) noexcept
{
    // The removal notice goes out before the request is posted, whereas the record stays until the
    // result confirms the leave. A leave that fails thus keeps its record.
    NotifySessionRemoved(sessionRefId);
    relayer.Arm(this);
    // Tag 1 with user data 0 is exactly what OnResult looks for before it removes the record.
    return sonvel::session::inEvent::PostLeave(sessionRefId, "Leave", NameId(), relayer.GetRefId(),
                                               MakeCookie(SESSION_TAG_LEAVE, 0));
}

EResult DefaultSessionController::Secede(ResultRelayer& relayer, S32 sessionRefId) noexcept
{
    relayer.Arm(this);
    // Posted with a cookie of 0 and not with a leave tag, so its result does not make OnResult
    // remove the record.
    return sonvel::session::inEvent::PostSecede(sessionRefId, "Secede", NameId(), relayer.GetRefId(), 0);
}

EResult DefaultSessionController::Dissolve(ResultRelayer& relayer, S32 sessionRefId) noexcept
{
    NotifySessionRemoved(sessionRefId);
    relayer.Arm(this);
    // Tag 2 lets OnResult remove the record on success in the same way as after a leave.
    return sonvel::session::inEvent::PostDissolve(sessionRefId, "Dissolve", NameId(), relayer.GetRefId(),
                                                  MakeCookie(SESSION_TAG_DISSOLVE, 0));
}

EResult DefaultSessionController::Dissolve(S32 sessionRefId, ResultRelayer& relayer) noexcept
{
    // The qualified name calls this class's own version even when the object is of a derived
    // class.
    return DefaultSessionController::Dissolve(relayer, sessionRefId);
}

EResult DefaultSessionController::AddPlayer(ResultRelayer& relayer,
                                            const sonvel::PlayerDescriptor& player) noexcept
{
    relayer.Arm(this);
    return sonvel::player::inEvent::PostRequestAddPlayer(player, relayer.GetRefId(), 0);
}

EResult DefaultSessionController::RemovePlayer(ResultRelayer& relayer,
                                               const Vorn::Vector<U8>& playerId) noexcept
{
    relayer.Arm(this);
    return sonvel::player::inEvent::PostRemovePlayer(playerId, relayer.GetRefId(), 0);
}

EResult DefaultSessionController::UpdatePlayer(ResultRelayer& relayer,
                                               const sonvel::PlayerDescriptor& player) noexcept
{
    relayer.Arm(this);
    const Vorn::Vector<U8> id = SessionPlayerIdOf(player);
    // Only a player already kept as local can be updated. For an unknown GUID the method fails
    // without posting, though the relayer has been armed.
    sonvel::PlayerDescriptor* local = SessionFindPlayer(mLocalPlayers, id);
    if (!local)
        return EResult::Failed;
    // The kept copy is changed first and is then what gets posted, so the local record and the
    // request agree. It stays changed even if the post fails.
    const EResult copied = CopyDataContainer(*local, player);
    if (copied.GetCode() < EResult::Ok)
        return copied;
    return sonvel::player::inEvent::PostUpdatePlayer(*local, relayer.GetRefId(), 0);
}

EResult DefaultSessionController::TransferHost(ResultRelayer& relayer, S32 sessionRefId, S32 newHost,
                                               const char*) noexcept
{
    relayer.Arm(this);
    return sonvel::session::inEvent::PostTransferHost(sessionRefId, newHost, true, "Transfer", NameId(),
                                                      relayer.GetRefId(), 0);
}

SessionRecord* DefaultSessionController::FindSession(S32 sessionRefId) const noexcept
{
    auto found = mSessions.Find(sessionRefId);
    return found != mSessions.End() ? found->second : nullptr;
}

SessionRecord* DefaultSessionController::FindSessionByKey(const sonvel::SessionKey& key) const noexcept
{
    // Compares the key inside each record and does not consult mSessionsByKey, so the answer holds
    // even where that map has no entry.
    for (const auto& entry : mSessions)
    {
        if (entry.second->key == key)
            return entry.second;
    }
    return nullptr;
}

SessionRecord* DefaultSessionController::GetSessionByIndex(U32 index) const noexcept
{
    for (const auto& entry : mSessions)
    {
        // Counts down to the wanted entry. Index 2 compares as 2, 1 and 0 and returns the third
        // record; an index past the end gives null. Positions follow the map's order and can shift
        // when sessions come or go.
        if (index-- == 0)
            return entry.second;
    }
    return nullptr;
}

SessionRecord* DefaultSessionController::FindPlayerSession(const Vorn::Vector<U8>& playerId) const noexcept
{
    for (const auto& entry : mSessions)
    {
        if (SessionFindPlayer(entry.second->players, playerId))
            return entry.second;
    }
    return nullptr;
}

// The record's players are its own copies and have to be released before the record that lists
// them.
void DefaultSessionController::DestroyRecord(SessionRecord* record) noexcept
{
    SessionReleasePlayers(record->players);
    DeleteObject(record);
}

void DefaultSessionController::RemoveSession(S32 sessionRefId) noexcept
{
    auto found = mSessions.Find(sessionRefId);
    if (found == mSessions.End())
        return;
    SessionRecord* record = found->second;
    // The pointer was read out first, because the iterator is no longer valid once its entry is
    // erased.
    mSessions.Erase(found);
    auto keyed = mSessionsByKey.Find(record->key);
    // The key entry goes only if it still leads to this session. If sessions 7 and 8 have had the
    // same key and it now leads to 8, removing 7 must leave it alone.
    if (keyed != mSessionsByKey.End() && keyed->second == sessionRefId)
        mSessionsByKey.Erase(keyed);
    // Comes last, since the key used for the lookup above is read from the record.
    DestroyRecord(record);
}

void DefaultSessionController::ClearSessions() noexcept
{
    // Only mSessions owns records, so they are destroyed through it, and both maps are emptied
    // together to leave no key pointing at a lost session.
    for (const auto& entry : mSessions)
        DestroyRecord(entry.second);
    mSessions.Clear();
    mSessionsByKey.Clear();
}

// Takes ownership of the record: it is either stored or destroyed, so callers must not rely on the
// pointer afterwards.
void DefaultSessionController::StoreRecord(SessionRecord* record) noexcept
{
    // Replaces any record under the same id. The record passed in must not be in the map itself,
    // or this line would destroy it; KeepSession takes it out first.
    RemoveSession(record->sessionRefId);
    if (!mSessions.Insert(record->sessionRefId, record).second)
    {
        DestroyRecord(record);
        return;
    }
    // The latest record stored for a key wins the entry. If no entry can be made, the record stays
    // reachable through its id.
    if (S32* keyed = mSessionsByKey.FindOrInsert(record->key))
        *keyed = record->sessionRefId;
}

// Allows one waiting request per key. A second one is refused and the first stays unchanged; false
// also reports that the request could not be created or stored.
bool DefaultSessionController::AddPendingRequest(const sonvel::SessionKey& key, U32 id) noexcept
{
    if (mPendingRequests.Contains(key))
        return false;
    auto* request = NewObject<PendingSessionRequest>();
    if (!request)
        return false;
    request->id = id;
    request->key = key;
    if (!mPendingRequests.Insert(key, request).second)
    {
        DeleteObject(request);
        return false;
    }
    return true;
}

PendingSessionRequest* DefaultSessionController::FindPendingRequest(U32 id) const noexcept
{
    // Requests are stored by session key, so looking one up by id means walking the map.
    for (const auto& entry : mPendingRequests)
    {
        if (entry.second->id == id)
            return entry.second;
    }
    return nullptr;
}

PendingSessionRequest*
DefaultSessionController::FindPendingRequestByKey(const sonvel::SessionKey& key) const noexcept
{
    auto found = mPendingRequests.Find(key);
    return found != mPendingRequests.End() ? found->second : nullptr;
}

void DefaultSessionController::RemovePendingRequest(U32 id) noexcept
{
    for (auto it = mPendingRequests.Begin(); it != mPendingRequests.End(); ++it)
    {
        if (it->second->id == id)
        {
            DeleteObject(it->second);
            mPendingRequests.Erase(it);
            // Returning at once matters, because the loop could not advance an iterator whose
            // entry has been erased.
            return;
        }
    }
}

void DefaultSessionController::ClearPendingRequests() noexcept
{
    for (const auto& entry : mPendingRequests)
        DeleteObject(entry.second);
    mPendingRequests.Clear();
}

void DefaultSessionController::ClearLocalPlayers() noexcept
{
    SessionReleasePlayers(mLocalPlayers);
}

void DefaultSessionController::ClearTickets() noexcept
{
    for (const auto& entry : mTickets)
        sonvel::OwnedDataContainer::DestroyCopy(entry.second);
    mTickets.Clear();
}

void DefaultSessionController::RemoveListener(SessionListener* listener) noexcept
{
    auto found = mListeners.Find(mListeners.Begin(), mListeners.End(), listener);
    if (found != mListeners.End())
        mListeners.Erase(found);
}

void DefaultSessionController::NotifyListenersAdded(S32 sessionRefId) noexcept
{
    for (SessionListener* listener : mListeners)
        listener->OnSessionAdded(sessionRefId);
}

void DefaultSessionController::NotifyListenersRemoved(S32 sessionRefId) noexcept
{
    // The loop below steps back from the end before it tests, which needs at least one listener.
    if (mListeners.IsEmpty())
        return;
    // Listeners hear of a removal in the reverse of the order used for additions: for A, B and C
    // the calls go to C, B and A.
    auto it = mListeners.End();
    do
    {
        --it;
        (*it)->OnSessionRemoved(sessionRefId);
    } while (it != mListeners.Begin());
}

// Registers the controller and the player class, asks the engine to send session events here, and
// stores a first record for the current session.
EResult DefaultSessionController::OnRegister(IProductParamStartup*) noexcept
{
    // Registration comes first because the reference id it gives is sent to the engine below.
    if (GetCore())
        GetCore()->AddHandler(this, __FILE__, __LINE__);
    // Without the player's factory entry no player from a peer could be rebuilt.
    const EResult registered = RegisterDefaultEngineFactoryEntry<DefaultPlayer>();
    if (registered.GetCode() < EResult::Ok)
        return registered;
    // Remains -1 if the query leaves it untouched, and the first record is then stored under that
    // id.
    S32 current = -1;
    SonvelGetCurrentSessionRefId(current);
    sonvel::session::inEvent::PostSetSessionHandler(current, GetRefId(), GetRefId(),
                                                    MakeCookie(SESSION_TAG_NONE, SESSION_NO_USER_DATA));

    auto* record = NewObject<SessionRecord>();
    if (!record)
        return EResult::Failed;
    // This record carries the start-up key. When a later create or join answer names the same key,
    // KeepSession takes it over under the new id.
    record->sessionRefId = current;
    for (U8 byte : GetStartupKey())
        record->key.PushBack(byte);
    StoreRecord(record);
    return EResult::Ok;
}

EResult DefaultSessionController::OnShutdown() noexcept
{
    // Leaves the core before the records are freed, so no further event is routed here while they
    // go.
    if (GetCore() && GetRefId() != -1)
        GetCore()->RemoveHandler(this);
    // Local players and tickets are left alone here; they are kept until teardown.
    ClearSessions();
    ClearPendingRequests();
    ClearSessionsByKey();
    return EResult::Ok;
}

EResult DefaultSessionController::OnTeardown() noexcept
{
    // Repeats the clearing done at shutdown, so a teardown without one leaves nothing behind
    // either.
    ClearSessions();
    ClearPendingRequests();
    ClearLocalPlayers();
    ClearTickets();
    ClearSessionsByKey();
    // Starts as true so that a failed query counts as running. The player's factory entry is
    // removed only when the engine plainly reports that it has stopped, since a running one may
    // still have players to rebuild.
    bool running = true;
    if (SonvelIsEngineRunning(running).GetCode() >= EResult::Ok && !running)
        UnregisterFactoryEntry(GetFactoryTypeId<DefaultPlayer>());
    return EResult::Ok;
}

EResult DefaultSessionController::OnEvent(Event& event) noexcept
{
    namespace result = sonvel::session::resultEvent;
    namespace out = sonvel::session::outEvent;
    // The three typed answers are tested before the general result branch, which would otherwise
    // take them as plain results.
    if (IsA<result::Create>(event))
    {
        const auto& answer = static_cast<const result::Create&>(event);
        Succeeded(answer) ? OnCreateSucceeded(answer) : OnCreateFailed(answer);
        return EResult::Ok;
    }
    if (IsA<result::RequestJoin>(event))
    {
        const auto& answer = static_cast<const result::RequestJoin&>(event);
        Succeeded(answer) ? OnJoinSucceeded(answer) : OnJoinFailed(answer);
        return EResult::Ok;
    }
    if (IsA<result::AddPlayer>(event))
    {
        const auto& answer = static_cast<const result::AddPlayer&>(event);
        Succeeded(answer) ? OnAddPlayerSucceeded(answer) : OnAddPlayerFailed(answer);
        return EResult::Ok;
    }
    if (IsA<ResultEvent>(event))
    {
        OnResult(static_cast<const ResultEvent&>(event));
        return EResult::Ok;
    }
    // Events that are neither results nor session notifications are ignored, and Ok is returned
    // for them all the same.
    if (!out::IsNotification(event))
        return EResult::Ok;
    // Pairs a notification type with the function that casts the event and calls the matching
    // handler.
    struct Route
    {
        const DynamicType& (*type)() noexcept;
        void (*deliver)(DefaultSessionController&, const Event&) noexcept;
    };
    using C = DefaultSessionController;
    // Built once and shared by all instances, which is why the controller is passed to each
    // delivery. Calling through a pointer to a virtual member still picks the override, so a
    // derived controller's handlers are reached from this table.
    static const Route routes[] = {
        {&out::JoinRequest::GetStaticType, &Deliver<out::JoinRequest, &C::OnJoinRequest>},
        {&out::PeerDiscovered::GetStaticType, &Deliver<out::PeerDiscovered, &C::OnPeerDiscovered>},
        {&out::PeerConnected::GetStaticType, &Deliver<out::PeerConnected, &C::OnPeerConnected>},
        {&out::PeerGone::GetStaticType, &Deliver<out::PeerGone, &C::OnPeerGone>},
        {&out::Leave::GetStaticType, &Deliver<out::Leave, &C::OnLeave>},
        {&out::HostMigrationStart::GetStaticType,
         &Deliver<out::HostMigrationStart, &C::OnHostMigrationStart>},
        {&out::HostMigrationEnd::GetStaticType, &Deliver<out::HostMigrationEnd, &C::OnHostMigrationEnd>},
        {&out::HostElected::GetStaticType, &Deliver<out::HostElected, &C::OnHostElected>},
        {&out::SessionDescriptorUpdate::GetStaticType,
         &Deliver<out::SessionDescriptorUpdate, &C::OnSessionDescriptorUpdate>},
        {&out::JoinRequestMissingPlayers::GetStaticType,
         &Deliver<out::JoinRequestMissingPlayers, &C::OnJoinRequestMissingPlayers>},
        {&out::PlayerJoined::GetStaticType, &Deliver<out::PlayerJoined, &C::OnPlayerJoined>},
        {&out::PlayerLeft::GetStaticType, &Deliver<out::PlayerLeft, &C::OnPlayerLeft>},
        {&out::AddPlayerRequest::GetStaticType, &Deliver<out::AddPlayerRequest, &C::OnAddPlayerRequest>},
        {&out::PlayerUpdate::GetStaticType, &Deliver<out::PlayerUpdate, &C::OnPlayerUpdate>},
        {&out::FollowHost::GetStaticType, &Deliver<out::FollowHost, &C::OnFollowHost>},
        {&out::TicketReceived::GetStaticType, &Deliver<out::TicketReceived, &C::OnTicketReceived>},
    };
    for (const Route& route : routes)
    {
        // The first matching row takes the event and the loop ends, so one event reaches one
        // handler. A notification without a row is dropped.
        if (event.GetType().Contains(route.type()))
        {
            route.deliver(*this, event);
            break;
        }
    }
    return EResult::Ok;
}

void DefaultSessionController::CopyDescriptor(SessionRecord& record, const DataContainer* data) noexcept
{
    // An event without data leaves the descriptor as it was.
    if (data)
        CopyDataContainer(record.descriptor, *data);
}

// Stores the session named by a create or join answer. Suppose the start-up record has id 4 and
// key K, and the answer says id 9 and K: nothing is removed for 9, K leads to 4, that record
// leaves both maps, becomes 9 and is stored again.
void DefaultSessionController::KeepSession(const sonvel::session::resultEvent::SessionAnswer& event) noexcept
{
    // A record already under this id is stale: it goes, and a record held for the key (under any
    // id) is taken over with its players and peers.
    RemoveSession(event.sessionRefId);
    SessionRecord* record = nullptr;
    const sonvel::SessionKey& key = event.info.sessionId;
    auto keyed = mSessionsByKey.Find(key);
    if (keyed != mSessionsByKey.End())
    {
        auto held = mSessions.Find(keyed->second);
        if (held != mSessions.End())
        {
            record = held->second;
            // The record must leave the map before it is renumbered, or its old id would still
            // point to it and it would be freed twice.
            mSessions.Erase(held);
        }
        // Erased even when it led to no record, so a stale entry does not survive; StoreRecord
        // writes the new one.
        mSessionsByKey.Erase(keyed);
    }
    if (record)
        record->peers.Insert(event.info.hostPeerId);
    else
    {
        record = NewObject<SessionRecord>();
        if (!record)
            return;
        record->key = key;
    }
    record->sessionRefId = event.sessionRefId;
    // The summary's word is the descriptor's mesh flag.
    record->flags = event.info.descriptorFlag == -1 ? 0 : U32(event.info.descriptorFlag);
    record->host = event.info.hostPeerId;
    // A record that was taken over may hold the descriptor of an earlier host, which no longer
    // applies.
    record->attachment.Reset();
    CopyDescriptor(*record, event.descriptor.Get());
    StoreRecord(record);
    // Sent after storing, so a listener can look the session up. The id comes from the event
    // because StoreRecord may have destroyed the record.
    NotifyListenersAdded(event.sessionRefId);
}

// Create and join answers share one base type, so both are kept in the same way.
void DefaultSessionController::OnCreateSucceeded(const sonvel::session::resultEvent::Create& event) noexcept
{
    KeepSession(event);
}

void DefaultSessionController::OnJoinSucceeded(
    const sonvel::session::resultEvent::RequestJoin& event) noexcept
{
    KeepSession(event);
}

void DefaultSessionController::OnAddPlayerSucceeded(
    const sonvel::session::resultEvent::AddPlayer& event) noexcept
{
    if (sonvel::PlayerDescriptor* player = SessionMakePlayer(event.player.Get()))
    {
        // The set owns the copy only once it is inserted; a copy it does not take has to be freed
        // here.
        if (!mLocalPlayers.Insert(player).second)
            sonvel::OwnedDataContainer::DestroyCopy(player);
    }
}

void DefaultSessionController::OnResult(const ResultEvent& event) noexcept
{
    // A failed leave or dissolve keeps its record, and only results of the session module carry
    // the session id read below.
    if (event.GetResult().GetCode() < 0 || !IsA<sonvel::session::ResultEvent>(event))
        return;
    const U32 tag = event.GetOperationTag();
    // For a leave of session 7, the request went out with tag 1 and user data 0, and its success
    // removes record 7 here. Both values must match.
    if ((tag == SESSION_TAG_LEAVE || tag == SESSION_TAG_DISSOLVE) && event.GetUserData() == 0)
        RemoveSession(static_cast<const sonvel::session::ResultEvent&>(event).sessionRefId);
}

void DefaultSessionController::OnJoinRequest(const sonvel::session::outEvent::JoinRequest& event) noexcept
{
    // Requests for a session without a record get no answer from this controller.
    if (!FindSession(event.sessionRefId))
        return;
    // Accepts every request for a known session. The result returns to this controller with the
    // reserved pair, so it changes nothing.
    sonvel::player::inEvent::PostAcceptJoinRequest(event.sessionRefId, event.requester, event.requestId,
                                                   GetRefId(),
                                                   MakeCookie(SESSION_TAG_NONE, SESSION_NO_USER_DATA));
}

void DefaultSessionController::OnPeerDiscovered(
    const sonvel::session::outEvent::PeerDiscovered& event) noexcept
{
    if (SessionRecord* record = FindSession(event.sessionRefId))
        record->peers.Insert(event.peerId);
}

void DefaultSessionController::OnPeerConnected(const sonvel::session::outEvent::PeerConnected& event) noexcept
{
    SessionRecord* record = FindSession(event.sessionRefId);
    // An event may leave the key empty, and the id then decides. If it names a key, that must be
    // the record's own, so news about another session cannot alter these peers.
    if (record && (event.info.sessionId.IsEmpty() || event.info.sessionId == record->key))
        record->peers.Insert(event.peerId);
}

void DefaultSessionController::OnPeerGone(const sonvel::session::outEvent::PeerGone& event) noexcept
{
    SessionRecord* record = FindSession(event.sessionRefId);
    // The same key rule as on connecting, so a peer is not removed on behalf of another session.
    if (record && (event.info.sessionId.IsEmpty() || event.info.sessionId == record->key))
        record->peers.EraseKey(event.peerId);
}

void DefaultSessionController::OnLeave(const sonvel::session::outEvent::Leave& event) noexcept
{
    if (!FindSession(event.sessionRefId))
        return;
    // Follows the same steps as the game's own Leave but without a relayer: the result comes
    // straight to this controller, and its tag makes OnResult remove the record.
    NotifySessionRemoved(event.sessionRefId);
    sonvel::session::inEvent::PostLeave(event.sessionRefId, event.reason.CStr(), event.reasonId, GetRefId(),
                                        MakeCookie(SESSION_TAG_LEAVE, 0));
}

void DefaultSessionController::OnHostMigrationStart(
    const sonvel::session::outEvent::HostMigrationStart& event) noexcept
{
    if (!FindSession(event.sessionRefId))
        return;
    sonvel::session::inEvent::PostAcceptHostCandidacy(event.sessionRefId, GetRefId(),
                                                      MakeCookie(SESSION_TAG_NONE, SESSION_NO_USER_DATA));
}

void DefaultSessionController::OnHostMigrationEnd(
    const sonvel::session::outEvent::HostMigrationEnd& event) noexcept
{
    // The recorded host changes only here, at the end of a migration, and keeps its old value
    // while one is under way.
    if (SessionRecord* record = FindSession(event.sessionRefId))
        record->host = event.hostPeerId;
}

void DefaultSessionController::OnHostElected(const sonvel::session::outEvent::HostElected& event) noexcept
{
    if (SessionRecord* record = FindSession(event.sessionRefId))
        CopyDescriptor(*record, event.descriptor.Get());
}

void DefaultSessionController::OnSessionDescriptorUpdate(
    const sonvel::session::outEvent::SessionDescriptorUpdate& event) noexcept
{
    if (SessionRecord* record = FindSession(event.sessionRefId))
        CopyDescriptor(*record, event.data.Get());
}

void DefaultSessionController::OnPlayerJoined(const sonvel::session::outEvent::PlayerJoined& event) noexcept
{
    SessionRecord* record = FindSession(event.sessionRefId);
    // Checked before the copy is made, so an unknown session leaves nothing to free.
    if (!record)
        return;
    if (sonvel::PlayerDescriptor* player = SessionMakePlayer(event.data.Get()))
    {
        if (!record->players.Insert(player).second)
            sonvel::OwnedDataContainer::DestroyCopy(player);
    }
}

void DefaultSessionController::OnPlayerLeft(const sonvel::session::outEvent::PlayerLeft& event) noexcept
{
    SessionRecord* record = FindSession(event.sessionRefId);
    if (!record)
        return;
    if (sonvel::PlayerDescriptor* player = SessionFindPlayer(record->players, event.playerId))
    {
        // Taken out of the set before it is freed, so the set does not hold a dead pointer.
        record->players.EraseKey(player);
        sonvel::OwnedDataContainer::DestroyCopy(player);
    }
}

void DefaultSessionController::OnAddPlayerRequest(
    const sonvel::session::outEvent::AddPlayerRequest& event) noexcept
{
    // The player is named by the GUID its data carries.
    const DataContainer* data = event.data.Get();
    if (!data || !IsA<sonvel::PlayerDescriptor>(*data))
        return;
    // Accepts the player without looking for a session record; the answer is sent to this
    // controller and not to a relayer.
    sonvel::player::inEvent::PostAcceptAddPlayerRequest(
        SessionPlayerIdOf(static_cast<const sonvel::PlayerDescriptor&>(*data)), -1, GetRefId(), 0);
}

void DefaultSessionController::OnPlayerUpdate(const sonvel::session::outEvent::PlayerUpdate& event) noexcept
{
    SessionRecord* record = FindSession(event.sessionRefId);
    const DataContainer* data = event.data.Get();
    if (!record || !data || !IsA<sonvel::PlayerDescriptor>(*data))
        return;
    const auto& update = static_cast<const sonvel::PlayerDescriptor&>(*data);
    // Changes the stored player in place, so its pointer in the set stays valid. A player the
    // record does not know is not added.
    if (sonvel::PlayerDescriptor* player = SessionFindPlayer(record->players, SessionPlayerIdOf(update)))
        CopyDataContainer(*player, update);
}

void DefaultSessionController::OnFollowHost(const sonvel::session::outEvent::FollowHost& event) noexcept
{
    if (!FindSession(event.sessionRefId))
        return;
    // No handler of its own for the session joined by following the host.
    sonvel::player::inEvent::PostAcceptFollowHost(event.followId, event.hostPeerDescriptor, -1, GetRefId(),
                                                  0);
}

void DefaultSessionController::OnTicketReceived(
    const sonvel::session::outEvent::TicketReceived& event) noexcept
{
    // The ticket answers the request waiting on its session's key, which is done with.
    const sonvel::SessionKey key = sonvel::session::KeyOf(event.ticket.sessionId);
    // The id is passed by value, so it remains usable while the request it came from is deleted.
    if (PendingSessionRequest* pending = FindPendingRequestByKey(key))
        RemovePendingRequest(pending->id);
    // The ticket class has to be filed before MakeCopy, which returns null for a class that was
    // not registered.
    sonvel::OwnedDataContainer::FileClass<sonvel::SessionTicket>();
    DataContainer* ticket =
        sonvel::OwnedDataContainer::MakeCopy(static_cast<const sonvel::SessionTicket&>(event.ticket));
    if (!ticket)
        return;
    DataContainer** slot = mTickets.FindOrInsert(key);
    // Without a slot nobody would own the new copy, so it is freed at once.
    if (!slot)
    {
        sonvel::OwnedDataContainer::DestroyCopy(ticket);
        return;
    }
    // A newer ticket for the same key replaces the older one, whose copy must be freed before its
    // pointer is overwritten.
    if (*slot)
        sonvel::OwnedDataContainer::DestroyCopy(*slot);
    *slot = ticket;
}

EResult LanSessionController::DiscoverSessions(ResultRelayer& relayer) noexcept
{
    // Requests left from an earlier search are dropped, so a new search starts with an empty
    // table.
    ClearPendingRequests();
    relayer.Arm(this);
    sonvel::lan::inEvent::RequestLanDiscovery(0, relayer.GetRefId(), 0);
    return EResult::Ok;
}

EResult LanSessionController::OnRegister(IProductParamStartup* parameters) noexcept
{
    // The base class runs first because it registers the controller, and the discovery handler
    // below needs the resulting reference id.
    const EResult registered = DefaultSessionController::OnRegister(parameters);
    if (registered.GetCode() < EResult::Ok)
        return registered;
    sonvel::lan::inEvent::SetLanDiscoveryHandler(GetRefId(), GetRefId(),
                                                 MakeCookie(SESSION_TAG_NONE, SESSION_NO_USER_DATA));
    return EResult::Ok;
}

EResult LanSessionController::OnEvent(Event& event) noexcept
{
    // Tested before the base class, which answers Ok even to events it does not handle and so
    // would not show that this one was missed.
    if (IsA<sonvel::lan::outEvent::DiscoveredSession>(event))
    {
        OnDiscoveredSession(static_cast<const sonvel::lan::outEvent::DiscoveredSession&>(event));
        return EResult::Ok;
    }
    return DefaultSessionController::OnEvent(event);
}

void DefaultSessionController::AcknowledgeElectedHost(S32 sessionRefId) noexcept
{
    if (!FindSession(sessionRefId))
        return;
    // The acknowledgement is posted before the restart, and both results come back to this
    // controller with the reserved pair. A session without a record gets neither.
    sonvel::session::inEvent::PostHostElectAcknowledge(sessionRefId, nullptr, GetRefId(),
                                                       MakeCookie(SESSION_TAG_NONE, SESSION_NO_USER_DATA));
    sonvel::session::inEvent::PostRestart(sessionRefId, GetRefId(),
                                          MakeCookie(SESSION_TAG_NONE, SESSION_NO_USER_DATA));
}

void LanSessionController::OnHostElected(const sonvel::session::outEvent::HostElected& event) noexcept
{
    // Replaces the base handling: the election is acknowledged and the session restarted, and the
    // event's descriptor is not copied into the record.
    AcknowledgeElectedHost(event.sessionRefId);
}

void LanSessionController::OnHostMigrationEnd(
    const sonvel::session::outEvent::HostMigrationEnd& event) noexcept
{
    if (SessionRecord* record = FindSession(event.sessionRefId))
    {
        record->host = event.hostPeerId;
        // Beyond the host id kept by the base class, this stores the new host's peer descriptor,
        // the field that KeepSession resets.
        record->attachment.Set(static_cast<const sonvel::PeerDescriptor&>(event.hostPeerDescriptor));
    }
}

void LanSessionController::OnSessionDescriptorUpdate(
    const sonvel::session::outEvent::SessionDescriptorUpdate& event) noexcept
{
    const DataContainer* data = event.data.Get();
    // The type has to be checked first, since the session key is read from the descriptor itself.
    if (!data || !IsA<sonvel::SessionDescriptor>(*data))
        return;
    const auto& next = static_cast<const sonvel::SessionDescriptor&>(*data);
    // Finds the record by the key inside the descriptor and not by the event's session id as the
    // base class does. A descriptor whose key has no record is ignored.
    if (SessionRecord* record = FindSessionByKey(sonvel::session::KeyOf(next.sessionId)))
        CopyDescriptor(*record, data);
}
} // namespace nimbral
