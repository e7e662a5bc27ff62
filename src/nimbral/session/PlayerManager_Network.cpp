/*
 * Keeps track, on the network side, of local and remote players, the sessions they are in, and the
 * adds, group moves and follow offers that wait for an answer. OnEvent hands the game's requests
 * and the session layer's reports to the handlers; OnPacket unpacks peers' messages for
 * OnPlayerMessage, and both paths change the same lists. Messages to peers go into a queue that
 * Update sends, while notices and results for the game are posted through the session manager.
 * Attach has to supply that manager first, since OnEvent answers Ok and does nothing without it.
 */
#include "nimbral/session/PlayerManager_Network.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/PlayerAttachments.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/protocol/PlayerMessages.hpp"
#include "nimbral/protocol/SessionTicket.hpp"
#include "nimbral/session/KeepIf.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel::player
{
namespace
{
// The counts are compared first, so b is not read past its end. Two empty vectors count as equal.
bool SameBytes(const Vorn::Vector<U8>& a, const Vorn::Vector<U8>& b) noexcept
{
    if (a.Count() != b.Count())
        return false;
    for (U32 i = 0; i < a.Count(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

Vorn::Vector<U8> BytesOf(const ByteVectorMember& member) noexcept
{
    Vorn::Vector<U8> bytes;
    for (U32 i = 0; i < member.GetCount(); ++i)
        bytes.PushBack(member.GetData()[i]);
    return bytes;
}

// Upper-case hexadecimal byte pairs.
void AppendGuid(Vorn::String& line, const Vorn::Vector<U8>& guid) noexcept
{
    static const char digits[] = "0123456789ABCDEF";
    for (U8 byte : guid)
    {
        // The high four bits give the first digit and the low four the second: byte 0x3F gives 3
        // and 15, so "3F". The closing zero makes the pair a C string for the stream operator.
        const char pair[3] = {digits[byte >> 4], digits[byte & 15], '\0'};
        line << pair;
    }
}

// The player's GUID; empty when the data is no player descriptor.
Vorn::Vector<U8> GuidOf(const DataContainer* player) noexcept
{
    if (!player || !IsA<PlayerDescriptor>(*player))
        return {};
    return BytesOf(static_cast<const PlayerDescriptor&>(*player).guid);
}
} // namespace

PlayerManager_Network::PlayerManager_Network(CoreImpl* core) noexcept : mCore(core)
{
    OwnedDataContainer::FileClass<PlayerDescriptor>();
    // The attachments of a group's move are carried through their bases by the session layer.
    OwnedDataContainer::FileClass<PlayerJoinAttachment>();
    OwnedDataContainer::FileClass<PlayerTicketAttachment>();
}

// Detach leaves the group moves and the outgoing queue as they are, so those two are freed here.
// Messages still queued at this point are deleted unsent.
PlayerManager_Network::~PlayerManager_Network()
{
    Detach();
    for (PendingJoin* pending : mPendingJoins)
        DeleteObject(pending);
    mPendingJoins.Clear();
    for (Queued& queued : mQueue)
        DeleteObject(queued.message);
    mQueue.Clear();
}

template <class Build>
void PlayerManager_Network::Trace(Build build) const noexcept
{
    WriteLogLine(GetLog(), LogChannel(LOG_SESSION), LOG_INFO, build);
}

// The three objects are borrowed and not deleted by this class. The packet handler is registered
// last, when the session manager and factory that OnPacket needs are already in place.
void PlayerManager_Network::Attach(session::SessionManager_Network* sessions, ObjectFactory* factory,
                                   PeerManager_Network* peers) noexcept
{
    mSessions = sessions;
    mFactory = factory;
    mPeers = peers;
    if (mPeers)
        mPeers->AddPacketHandler(EPacketType_PlayerManager, this);
}

// A second call finds no peer manager and empty lists and does nothing more, so the destructor can
// call this whether or not the owner has detached before.
void PlayerManager_Network::Detach() noexcept
{
    if (mPeers)
        mPeers->RemovePacketHandler(EPacketType_PlayerManager);
    mPeers = nullptr;
    mSessions = nullptr;
    mHomeSessionRefId = -1;
    for (SessionRecord* record : mRecords)
        DeleteObject(record);
    mRecords.Clear();
    // An entry object sits in one of the three lists at a time, since NotifyAddPlayer moves the
    // pointer instead of sharing it, so each entry is deleted once.
    for (Vorn::Vector<PlayerEntry*>* list : {&mLocal, &mRemote, &mPendingLocal})
    {
        for (PlayerEntry* entry : *list)
            DeleteObject(entry);
        list->Clear();
    }
    for (PendingAddPlayer* pending : mPendingAdds)
        DeleteObject(pending);
    mPendingAdds.Clear();
    mRemoteRequests.Clear();
    for (FollowHostRecord* record : mFollowHosts)
        DeleteObject(record);
    mFollowHosts.Clear();
    mGroupRequests.Clear();
}

// Returns the first entry with this GUID, or null. The list keeps ownership, so the pointer must
// not be held across Erase, ForgetPlayer or Detach.
PlayerManager_Network::PlayerEntry* PlayerManager_Network::Find(const Vorn::Vector<PlayerEntry*>& list,
                                                                const Vorn::Vector<U8>& guid) noexcept
{
    for (PlayerEntry* entry : list)
        if (SameBytes(entry->guid, guid))
            return entry;
    return nullptr;
}

// Deletes the entry and then closes its gap in the list. A GUID that is not listed changes
// nothing, which lets ForgetPlayer try both lists.
void PlayerManager_Network::Erase(Vorn::Vector<PlayerEntry*>& list, const Vorn::Vector<U8>& guid) noexcept
{
    for (U32 i = 0; i < list.Count(); ++i)
        if (SameBytes(list[i]->guid, guid))
        {
            DeleteObject(list[i]);
            list.Erase(list.begin() + i);
            return;
        }
}

// A player that still waits in mPendingLocal for the hosts' answers is not local yet and gives
// false.
bool PlayerManager_Network::IsLocalPlayer(const Vorn::Vector<U8>& guid) const noexcept
{
    return Find(mLocal, guid) != nullptr;
}

bool PlayerManager_Network::IsRemotePlayer(const Vorn::Vector<U8>& guid) const noexcept
{
    return Find(mRemote, guid) != nullptr;
}

// The caller owns the returned entry until it is put in a list. GUID and descriptor are copied,
// since player belongs to an event or message that the entry outlives.
PlayerManager_Network::PlayerEntry* PlayerManager_Network::NewEntry(const DataContainer& player) noexcept
{
    auto* entry = NewObject<PlayerEntry>();
    if (!entry)
        return nullptr;
    entry->guid = GuidOf(&player);
    entry->descriptor.SetCopy(player);
    return entry;
}

PlayerManager_Network::SessionRecord* PlayerManager_Network::FindRecord(S32 sessionRefId) noexcept
{
    for (SessionRecord* record : mRecords)
        if (record->sessionRefId == sessionRefId)
            return record;
    return nullptr;
}

// An add in progress has two halves under the same GUID: the entry in mPendingLocal with the
// descriptor, and this one with the requester, the cookie and the answers by session. They are
// made together and have to go together.
PlayerManager_Network::PendingAddPlayer* PlayerManager_Network::FindPending(const Vorn::Vector<U8>& guid) noexcept
{
    for (PendingAddPlayer* pending : mPendingAdds)
        if (SameBytes(pending->guid, guid))
            return pending;
    return nullptr;
}

void PlayerManager_Network::ErasePending(const Vorn::Vector<U8>& guid) noexcept
{
    for (U32 i = 0; i < mPendingAdds.Count(); ++i)
        if (SameBytes(mPendingAdds[i]->guid, guid))
        {
            DeleteObject(mPendingAdds[i]);
            mPendingAdds.Erase(mPendingAdds.begin() + i);
            return;
        }
}

LogContext* PlayerManager_Network::GetLog() const noexcept
{
    return mSessions ? mSessions->GetLogContext() : mCore;
}

// Gives null both when detached and when the id is unknown, so one test at the caller covers the
// two. The session belongs to the session manager.
session::Session* PlayerManager_Network::FindSession(S32 sessionRefId) const noexcept
{
    if (!mSessions)
        return nullptr;
    const auto& sessions = mSessions->GetSessions();
    auto found = sessions.Find(sessionRefId);
    return found != sessions.end() ? found->second : nullptr;
}

// Takes over event in every case: it is destroyed when the session is gone, and otherwise handed
// to PostToMain for the session's handler. The caller must not touch it after the call.
void PlayerManager_Network::Notify(S32 sessionRefId, Event* event, const char* what,
                                   const Vorn::Vector<U8>& guid) noexcept
{
    session::Session* session = FindSession(sessionRefId);
    if (!event)
        return;
    if (!session)
    {
        Event::Destroy(event);
        return;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "Player: " << what << " (SessionRefId " << sessionRefId << ")(GUID ";
            AppendGuid(line, guid);
            line << ")";
        });
    mSessions->PostToMain(session->handlerRefId, event);
}

// Builds the notice named by kind and passes it to Notify. peerId reaches the game with
// PlayerJoined alone; OnPeerGone gives one for PlayerLeft too, but that notice carries just the
// GUID.
void PlayerManager_Network::NotifyPlayer(const DynamicType& kind, S32 sessionRefId, S32 peerId,
                                         const DataContainer* player, const Vorn::Vector<U8>& guid,
                                         const char* what) noexcept
{
    namespace out = session::outEvent;
    // Each kind carries what its record holds: the joined peer and the player's data, the data
    // alone, or the player's GUID.
    out::Event* event = nullptr;
    // Lets a null from a failed allocation through, so the one test after the branches covers all
    // five kinds.
    const auto make = [&](auto* notice, const auto&... payload) noexcept
    {
        if (notice)
            notice->Init(mCore, sessionRefId, payload...);
        return notice;
    };
    // Kinds are compared by the address of their type object, so kind must be the very object
    // GetStaticType returns. What matches none of the four tests becomes AddPlayerRequestDenied,
    // so a new kind needs a branch of its own before the last.
    if (&kind == &out::PlayerJoined::GetStaticType())
        event = make(NewObject<out::PlayerJoined>(), peerId, player);
    else if (&kind == &out::PlayerUpdate::GetStaticType())
        event = make(NewObject<out::PlayerUpdate>(), player);
    else if (&kind == &out::AddPlayerRequest::GetStaticType())
        event = make(NewObject<out::AddPlayerRequest>(), player);
    else if (&kind == &out::PlayerLeft::GetStaticType())
        event = make(NewObject<out::PlayerLeft>(), guid);
    else
        event = make(NewObject<out::AddPlayerRequestDenied>(), guid);
    if (!event)
        return;
    Notify(sessionRefId, event, what, guid);
}

// Answers the handler that asked for the add, with its own cookie so that it can match answer and
// request. A requester of -1 means nobody waits. The pending add is not erased here; that stays
// with the caller.
void PlayerManager_Network::PostAddPlayerResult(const PendingAddPlayer& pending, const EResult& result,
                                                const DataContainer* player, const char* reasonText,
                                                const NameId& reasonId) noexcept
{
    if (pending.requester == -1 || !mSessions)
        return;
    auto* answer = NewObject<session::resultEvent::AddPlayer>();
    if (!answer)
        return;
    answer->Init(mCore, result, pending.cookie, reasonText, reasonId, player);
    mSessions->Post(pending.requester, answer, 0);
}

// Takes over message in every case and stores it for the next Update; nothing is sent here. Null
// is accepted, so callers can pass the result of MakeMessage without a test.
void PlayerManager_Network::Queue(U16 connectionId, S32 sessionRefId, DataContainer* message, const char* what,
                                  const Vorn::Vector<U8>& guid) noexcept
{
    session::Session* session = FindSession(sessionRefId);
    if (!message)
        return;
    // The message is deleted when there is no connection to send on, when the session is gone, or
    // when it is the home session.
    if (connectionId == session::InvalidConnectionId || sessionRefId == mHomeSessionRefId || !session)
    {
        DeleteObject(message);
        return;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "Player: Send " << what << " message (GUID ";
            AppendGuid(line, guid);
            line << ")(Connection Id " << connectionId << ")(SessionRefId " << sessionRefId << ").";
        });
    mQueue.PushBack(Queued{connectionId, sessionRefId, message});
}

namespace
{
// A message of the session's id and the player's descriptor or GUID.
template <class Message>
Message* MakeMessage(const session::Session& session, const DataContainer* player,
                     const Vorn::Vector<U8>* guid) noexcept
{
    auto* message = NewObject<Message>();
    if (!message)
        return nullptr;
    const ByteVectorMember& sessionId = session.GetSessionId();
    message->sessionId.Set(sessionId.GetData(), sessionId.GetCount());
    // Decided at compile time: a message type with a player member takes the descriptor, the
    // others take the GUID. Callers pass null for the argument their type does not use.
    if constexpr (requires { message->player; })
    {
        if (player)
            message->player.Set(player);
    }
    else if (guid)
        message->playerGuid.Set(guid->Data(), guid->Count());
    return message;
}

// The pointer is tested first because the other three tests read through it.
bool IsUsable(const session::SessionPeer& peer) noexcept
{
    return peer.peerInfo && (peer.peerInfo->flags & session::PeerInfo::PEER_GONE) == 0 &&
           peer.peerInfo->IsConnected() && peer.peerInfo->connectionId != session::InvalidConnectionId;
}
} // namespace

// make is called anew for each peer, since Queue owns what it gets and Update deletes it; one
// shared message would be freed twice. With a local peer 1, a connected peer 2 and a gone peer 3,
// one message is made, for peer 2.
template <class Make>
void PlayerManager_Network::QueueToPeers(S32 sessionRefId, Make make, const char* what,
                                         const Vorn::Vector<U8>& guid) noexcept
{
    session::Session* session = FindSession(sessionRefId);
    if (!session || sessionRefId == mHomeSessionRefId)
        return;
    for (const auto& entry : session->GetPeers())
        if (entry.first != session->GetLocalPeerId() && IsUsable(*entry.second))
            Queue(entry.second->peerInfo->connectionId, sessionRefId, make(*session), what, guid);
}

// Starts adding a local player. The host of each known session has to agree, so the player waits
// in mPendingLocal and mPendingAdds until NotifyAddPlayer has the last acceptance or
// AddPlayerRequestRefused ends it. OkAsync says that the outcome follows as an AddPlayer result.
EResult PlayerManager_Network::OnRequestAddPlayer(const DataContainer& player, S32 requester, U64 cookie) noexcept
{
    const Vorn::Vector<U8> guid = GuidOf(&player);
    Trace(
        [&](Vorn::String& line)
        {
            line << "Player: OnRequestAddPlayer (GUID ";
            AppendGuid(line, guid);
            line << ").";
        });
    if (!IsA<PlayerDescriptor>(player))
        return EResult::Failed;
    if (Find(mLocal, guid))
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "Player: OnRequestAddPlayer Player Already exists(GUID ";
                AppendGuid(line, guid);
                line << ").";
            });
        return EResult::Failed;
    }
    PlayerEntry* entry = NewEntry(player);
    auto* pending = NewObject<PendingAddPlayer>();
    if (!entry || !pending)
    {
        DeleteObject(entry);
        DeleteObject(pending);
        return EResult::Failed;
    }
    mPendingLocal.PushBack(entry);
    pending->guid = guid;
    pending->requester = requester;
    pending->cookie = cookie;
    mPendingAdds.PushBack(pending);
    for (SessionRecord* record : mRecords)
    {
        const S32 sessionRefId = record->sessionRefId;
        // Every session known now gets an open slot, the home session included. A session created
        // later has no slot and is not waited for.
        pending->sessions.PushBack(PendingSession{sessionRefId, false, false});
        session::Session* session = FindSession(sessionRefId);
        if (!session)
            continue;
        // As host, this side lets its own game decide, and the answer comes in through
        // OnAcceptAddPlayerRequest or OnRefuseAddPlayerRequest. Otherwise the remote host is asked
        // by message and its answer arrives in OnPlayerMessage.
        if (session->IsLocalHost())
        {
            if (sessionRefId != mHomeSessionRefId)
                NotifyPlayer(session::outEvent::AddPlayerRequest::GetStaticType(), sessionRefId, -1, &player, guid,
                             "NotifyAddPlayerRequest");
        }
        else
            Queue(session->GetHostConnectionId(), sessionRefId,
                  MakeMessage<AddPlayerRequestMessage>(*session, &player, nullptr), "AddPlayerRequest", guid);
    }
    // The home session is not asked, so its slot is filled here. With home session 1 and a session
    // 4 this leaves 4 open; with the home session alone the add completes inside this call and
    // frees pending, which must not be used afterwards.
    NotifyAddPlayer(mHomeSessionRefId, guid);
    return EResult::OkAsync;
}

// The game's yes to an AddPlayerRequest. For a player of this side it fills the session's slot;
// for a peer's player it goes back as a message on the connection that asked. If nothing matches,
// the answer is still Ok.
EResult PlayerManager_Network::OnAcceptAddPlayerRequest(const Vorn::Vector<U8>& guid, S32 sessionRefId) noexcept
{
    session::Session* session = FindSession(sessionRefId);
    if (!session)
        return EResult::Ok;
    if (Find(mPendingLocal, guid))
    {
        NotifyAddPlayer(sessionRefId, guid);
        return EResult::Ok;
    }
    for (U32 i = 0; i < mRemoteRequests.Count(); ++i)
        if (mRemoteRequests[i].sessionRefId == sessionRefId && SameBytes(mRemoteRequests[i].guid, guid))
        {
            Queue(mRemoteRequests[i].connectionId, sessionRefId,
                  MakeMessage<AddPlayerRequestAcceptMessage>(*session, nullptr, &guid), "AddPlayerRequestAccept",
                  guid);
            mRemoteRequests.Erase(mRemoteRequests.begin() + i);
            break;
        }
    return EResult::Ok;
}

EResult PlayerManager_Network::OnRefuseAddPlayerRequest(const Vorn::Vector<U8>& guid, S32 sessionRefId,
                                                        const char* reasonText, const NameId& reasonId) noexcept
{
    if (Find(mPendingLocal, guid))
        return AddPlayerRequestRefused(sessionRefId, guid, reasonText, reasonId);
    session::Session* session = FindSession(sessionRefId);
    // The session is part of the loop condition because its id goes into the message: without it
    // nothing is sent and the answer is still Ok.
    for (U32 i = 0; session && i < mRemoteRequests.Count(); ++i)
        if (mRemoteRequests[i].sessionRefId == sessionRefId && SameBytes(mRemoteRequests[i].guid, guid))
        {
            auto* refuse = MakeMessage<AddPlayerRequestRefuseMessage>(*session, nullptr, &guid);
            if (refuse)
            {
                refuse->reason.Set(reasonText ? reasonText : "");
                refuse->reasonId.Set(reasonId);
            }
            Queue(mRemoteRequests[i].connectionId, sessionRefId, refuse, "SendAddPlayerRequestRefuse", guid);
            mRemoteRequests.Erase(mRemoteRequests.begin() + i);
            break;
        }
    return EResult::Ok;
}

// Fills the slot of one session and, when no slot is open any more, turns the pending player into
// a local one. It serves the home session, the local game's acceptance and the accept message of a
// remote host.
EResult PlayerManager_Network::NotifyAddPlayer(S32 sessionRefId, const Vorn::Vector<U8>& guid) noexcept
{
    PlayerEntry* entry = Find(mPendingLocal, guid);
    PendingAddPlayer* pending = FindPending(guid);
    // An acceptance that comes after the add was completed or refused finds no pending halves and
    // ends here, so it does not admit the player again.
    if (!FindSession(sessionRefId) || !entry || !pending)
        return EResult::Failed;
    bool complete = true;
    for (PendingSession& element : pending->sessions)
    {
        if (element.sessionRefId == sessionRefId)
            element.answered = element.accepted = true;
        // With slots for sessions 1, 4 and 7 and acceptances from 1 and 4, the open slot of 7
        // keeps this false. Accepting the same session twice changes nothing.
        complete = complete && element.answered && element.accepted;
    }
    if (!complete)
        return EResult::Ok;
    // The entry moves to the local players.
    for (U32 i = 0; i < mPendingLocal.Count(); ++i)
        if (mPendingLocal[i] == entry)
        {
            mPendingLocal.Erase(mPendingLocal.begin() + i);
            break;
        }
    mLocal.PushBack(entry);
    const DataContainer* player = entry->descriptor.Get();
    if (pending->requester != -1)
        Trace(
            [&](Vorn::String& line)
            {
                line << "Player: Notify AddPlayer (SessionRefId " << sessionRefId << ")(GUID ";
                AppendGuid(line, guid);
                line << ")";
            });
    // The result is built from pending and the stored descriptor, so it has to come before
    // ErasePending.
    PostAddPlayerResult(*pending, EResult(EResult::Ok), player, "", NameId());
    // Announces the player in the sessions that exist now, which can be more than the ones that
    // were asked.
    for (SessionRecord* record : mRecords)
    {
        const S32 id = record->sessionRefId;
        // The peer id -1 marks a player of this side in both lists. OnPeerGone compares with the
        // id of the peer that left, so these pairs stay.
        entry->sessions.PushBack({id, -1});
        record->players.PushBack({guid, -1});
        session::Session* session = FindSession(id);
        NotifyPlayer(session::outEvent::PlayerJoined::GetStaticType(), id, session ? session->GetLocalPeerId() : -1,
                     player, guid, "NotifyPlayerJoined");
        QueueToPeers(
            id, [&](const session::Session& in) { return MakeMessage<PlayerJoinedMessage>(in, player, nullptr); },
            "PlayerJoined", guid);
    }
    ErasePending(guid);
    return EResult::Ok;
}

// One refusal ends the add for all sessions: the requester gets Failed with the reason, the other
// hosts are told to forget the request, even those that had accepted, and both pending halves are
// erased.
EResult PlayerManager_Network::AddPlayerRequestRefused(S32 sessionRefId, const Vorn::Vector<U8>& guid,
                                                       const char* reasonText, const NameId& reasonId) noexcept
{
    PlayerEntry* entry = Find(mPendingLocal, guid);
    PendingAddPlayer* pending = FindPending(guid);
    if (!entry || !pending)
        return EResult::Failed;
    Trace(
        [&](Vorn::String& line)
        {
            line << "Player: AddPlayerRequestRefused - Notify Follow (SessioRefId " << sessionRefId << ")(GUID ";
            AppendGuid(line, guid);
            line << ")";
        });
    // Posted while entry and pending still exist, since the answer reads the cookie and the
    // descriptor from them.
    PostAddPlayerResult(*pending, EResult(EResult::Failed), entry->descriptor.Get(), reasonText, reasonId);
    // The other sessions' hosts withdraw the request.
    for (const PendingSession& element : pending->sessions)
    {
        session::Session* session = FindSession(element.sessionRefId);
        if (!session)
            return EResult::Failed;
        // Neither the refusing session nor the home session, which was never asked.
        if (element.sessionRefId == sessionRefId || element.sessionRefId == mHomeSessionRefId)
            continue;
        // The withdrawal takes the way the request took: to the local game where this side is
        // host, otherwise as a message to the host.
        if (session->IsLocalHost())
            NotifyPlayer(session::outEvent::AddPlayerRequestDenied::GetStaticType(), element.sessionRefId, -1,
                         nullptr, guid, "NotifyAddPlayerRequestDenied");
        else
            Queue(session->GetHostConnectionId(), element.sessionRefId,
                  MakeMessage<AddPlayerRequestDeniedMessage>(*session, nullptr, &guid), "SendAddPlayerRequestDenied",
                  guid);
    }
    Erase(mPendingLocal, guid);
    ErasePending(guid);
    return EResult::Ok;
}

// Removes the player without telling anyone; the callers do that. guid is read again after the
// entries are deleted, so it must not be the guid member of such an entry.
void PlayerManager_Network::ForgetPlayer(const Vorn::Vector<U8>& guid) noexcept
{
    Erase(mLocal, guid);
    Erase(mRemote, guid);
    for (SessionRecord* record : mRecords)
        for (U32 i = 0; i < record->players.Count(); ++i)
            if (SameBytes(record->players[i].first, guid))
            {
                record->players.Erase(record->players.begin() + i);
                break;
            }
}

// Removes a player of this side, then tells the peers and the game in each session. A player still
// waiting to be admitted is not in mLocal and gives Failed.
EResult PlayerManager_Network::OnRemovePlayer(const Vorn::Vector<U8>& guid) noexcept
{
    if (!Find(mLocal, guid))
        return EResult::Failed;
    ForgetPlayer(guid);
    for (SessionRecord* record : mRecords)
    {
        QueueToPeers(
            record->sessionRefId,
            [&](const session::Session& in) { return MakeMessage<PlayerLeftMessage>(in, nullptr, &guid); },
            "PlayerLeft", guid);
        NotifyPlayer(session::outEvent::PlayerLeft::GetStaticType(), record->sessionRefId, -1, nullptr, guid,
                     "NotifyPlayerLeft");
    }
    return EResult::Ok;
}

// The player is found by the GUID inside the new data, so the GUID itself cannot be changed this
// way. Storing the descriptor also means that OnPeerConnected gives later peers the new version.
EResult PlayerManager_Network::OnUpdatePlayer(const DataContainer& player) noexcept
{
    const Vorn::Vector<U8> guid = GuidOf(&player);
    PlayerEntry* entry = Find(mLocal, guid);
    if (!entry)
        return EResult::Failed;
    entry->descriptor.SetCopy(player);
    for (SessionRecord* record : mRecords)
    {
        QueueToPeers(
            record->sessionRefId,
            [&](const session::Session& in) { return MakeMessage<PlayerUpdateMessage>(in, &player, nullptr); },
            "PlayerUpdate", guid);
        NotifyPlayer(session::outEvent::PlayerUpdate::GetStaticType(), record->sessionRefId, -1, &player, guid,
                     "NotifyPlayerUpdate");
    }
    return EResult::Ok;
}

// Opens the record of a new session and enters the local players at once, without asking a host.
// Nothing is queued here: peers learn of these players from OnPeerConnected.
EResult PlayerManager_Network::OnSessionCreated(S32 sessionRefId) noexcept
{
    // Set once and then kept until Detach, so a later creation does not replace it.
    if (mHomeSessionRefId == -1 && mSessions && sessionRefId == mSessions->GetHomeSessionRefId())
        mHomeSessionRefId = sessionRefId;
    auto* record = NewObject<SessionRecord>();
    if (!record)
        return EResult::Failed;
    record->sessionRefId = sessionRefId;
    mRecords.PushBack(record);
    session::Session* session = FindSession(sessionRefId);
    for (PlayerEntry* entry : mLocal)
    {
        entry->sessions.PushBack({sessionRefId, -1});
        record->players.PushBack({entry->guid, -1});
        NotifyPlayer(session::outEvent::PlayerJoined::GetStaticType(), sessionRefId,
                     session ? session->GetLocalPeerId() : -1, entry->descriptor.Get(), entry->guid,
                     "NotifyPlayerJoined");
    }
    return EResult::Ok;
}

// Frees the session's record and takes its pairs out of the players' lists. The players themselves
// stay, as they may be in other sessions, and no PlayerLeft is posted from here.
EResult PlayerManager_Network::OnSessionLeave(S32 sessionRefId) noexcept
{
    for (U32 i = 0; i < mRecords.Count(); ++i)
        if (mRecords[i]->sessionRefId == sessionRefId)
        {
            DeleteObject(mRecords[i]);
            mRecords.Erase(mRecords.begin() + i);
            break;
        }
    for (Vorn::Vector<PlayerEntry*>* list : {&mLocal, &mRemote})
        for (PlayerEntry* entry : *list)
        {
            // The first number of a pair is the session and the second the peer. Leaving session 4
            // turns (1, -1), (4, -1) into (1, -1).
            session::KeepIf(entry->sessions,
                            [sessionRefId](const std::pair<S32, S32>& pair) { return pair.first != sessionRefId; });
        }
    return EResult::Ok;
}

// Brings a newly connected peer up to date by queueing a PlayerJoined for each player of this
// side. Remote players are not passed on.
EResult PlayerManager_Network::OnPeerConnected(S32 sessionRefId, S32 peerId) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "Player: OnPeerConnected (SessionRefId " << sessionRefId << ")(Peer " << peerId << ")."; });
    session::Session* session = FindSession(sessionRefId);
    session::SessionPeer* peer = session ? session->FindSessionPeer(peerId) : nullptr;
    SessionRecord* record = FindRecord(sessionRefId);
    if (!peer || !record)
        return EResult::Ok;
    const U16 connectionId = peer->GetConnectionId();
    record->peers.PushBack(peerId);
    for (PlayerEntry* entry : mLocal)
        Queue(connectionId, sessionRefId,
              MakeMessage<PlayerJoinedMessage>(*session, entry->descriptor.Get(), nullptr), "PlayerJoined",
              entry->guid);
    return EResult::Ok;
}

// Ends the stay of the remote players that came with this peer, in this session alone: a player
// with pairs (4, 2) and (5, 2) keeps the second when peer 2 leaves session 4.
EResult PlayerManager_Network::OnPeerGone(S32 sessionRefId, S32 peerId) noexcept
{
    for (PlayerEntry* entry : mRemote)
    {
        session::KeepIf(entry->sessions,
                        [&](const std::pair<S32, S32>& pair)
                        {
                            // The predicate also posts the notice for the pair it is about to
                            // drop, so the game hears of each pair as it goes.
                            if (pair.first != sessionRefId || pair.second != peerId)
                                return true;
                            NotifyPlayer(session::outEvent::PlayerLeft::GetStaticType(), sessionRefId, peerId,
                                         nullptr, entry->guid, "NotifyPlayerLeft");
                            return false;
                        });
    }
    if (SessionRecord* record = FindRecord(sessionRefId))
    {
        session::KeepIf(record->peers, [peerId](S32 peer) { return peer != peerId; });
        session::KeepIf(record->players,
                        [peerId](const std::pair<Vorn::Vector<U8>, S32>& player) { return player.second != peerId; });
    }
    return EResult::Ok;
}

// Reads session id, player and GUID first, whatever the type, then finds the session and then acts
// by type. Messages that do not apply are answered Ok, so a stray message from a peer counts as no
// failure.
EResult PlayerManager_Network::OnPlayerMessage(U16 connectionId, DataContainer& message) noexcept
{
    const ByteVectorMember* sessionId = nullptr;
    const DataContainer* player = nullptr;
    Vorn::Vector<U8> guid;
    const char* kind = nullptr;
    // Tells the same two shapes apart as MakeMessage. sessionId and player point into the message
    // and hold as long as it does, while guid is a copy.
    const auto described = [&](auto& typed, const char* name)
    {
        sessionId = &typed.sessionId;
        kind = name;
        if constexpr (requires { typed.player; })
        {
            player = typed.player.Get();
            guid = GuidOf(player);
        }
        else
            guid = BytesOf(typed.playerGuid);
    };
    if (IsA<PlayerJoinedMessage>(message))
        described(static_cast<PlayerJoinedMessage&>(message), "PlayerJoined");
    else if (IsA<PlayerLeftMessage>(message))
        described(static_cast<PlayerLeftMessage&>(message), "PlayerLeft");
    else if (IsA<PlayerUpdateMessage>(message))
        described(static_cast<PlayerUpdateMessage&>(message), "PlayerUpdate");
    else if (IsA<AddPlayerRequestMessage>(message))
        described(static_cast<AddPlayerRequestMessage&>(message), "AddPlayerRequest");
    else if (IsA<AddPlayerRequestAcceptMessage>(message))
        described(static_cast<AddPlayerRequestAcceptMessage&>(message), "AddPlayerRequestAccept");
    else if (IsA<AddPlayerRequestRefuseMessage>(message))
        described(static_cast<AddPlayerRequestRefuseMessage&>(message), "AddPlayerRequestRefuse");
    else if (IsA<AddPlayerRequestDeniedMessage>(message))
        described(static_cast<AddPlayerRequestDeniedMessage&>(message), "AddPlayerRequestDenied");
    else
        return EResult::Ok;
    Trace(
        [&](Vorn::String& line)
        {
            line << "Player: Received " << kind << " message (GUID ";
            AppendGuid(line, guid);
            line << ", SessionID ";
            AppendGuid(line, BytesOf(*sessionId));
            line << ").";
        });
    session::Session* session = mSessions ? mSessions->FindSession(*sessionId) : nullptr;
    // A descriptor message without a player descriptor names nobody.
    if (!session || guid.IsEmpty())
        return EResult::Ok;
    const S32 sessionRefId = S32(session->GetSessionRefId());
    if (IsA<PlayerJoinedMessage>(message))
    {
        // A player already known keeps its entry and stored descriptor, for example when it joins
        // a second session. player is not null here, because a GUID that is not empty can only
        // have come from it.
        if (!Find(mRemote, guid))
            if (PlayerEntry* entry = NewEntry(*player))
                mRemote.PushBack(entry);
        // The peer id comes from the connection the message arrived on, not from the message
        // itself.
        session::SessionPeer* peer = session->FindSessionPeerByConnectionId(connectionId);
        if (!peer)
            return EResult::Ok;
        PlayerEntry* entry = Find(mLocal, guid);
        if (!entry)
            entry = Find(mRemote, guid);
        if (entry)
            entry->sessions.PushBack({sessionRefId, peer->peerId});
        if (SessionRecord* record = FindRecord(sessionRefId))
            record->players.PushBack({guid, peer->peerId});
        NotifyPlayer(session::outEvent::PlayerJoined::GetStaticType(), sessionRefId, peer->peerId, player, guid,
                     "NotifyPlayerJoined");
    }
    else if (IsA<PlayerLeftMessage>(message))
    {
        // Only a remote player leaves this way: no peer removes a local one.
        if (!Find(mRemote, guid))
            return EResult::Ok;
        ForgetPlayer(guid);
        NotifyPlayer(session::outEvent::PlayerLeft::GetStaticType(), sessionRefId, -1, nullptr, guid,
                     "NotifyPlayerLeft");
    }
    else if (IsA<PlayerUpdateMessage>(message))
    {
        PlayerEntry* entry = Find(mRemote, guid);
        if (!entry)
            return EResult::Ok;
        entry->descriptor.SetCopy(*player);
        SessionRecord* record = FindRecord(sessionRefId);
        if (!record)
            return EResult::Ok;
        // The new descriptor is stored in either case, but the game hears of an update only for a
        // player that is listed in this session.
        bool announced = false;
        for (const auto& listed : record->players)
            announced = announced || SameBytes(listed.first, guid);
        if (announced)
            NotifyPlayer(session::outEvent::PlayerUpdate::GetStaticType(), sessionRefId, -1, player, guid,
                         "NotifyPlayerUpdate");
        else
            Trace([](Vorn::String& line)
                  { line << "Player: Received PlayerUpdate message discarded, PlayerJoined not received"; });
    }
    else if (IsA<AddPlayerRequestMessage>(message))
    {
        // Only the host decides about new players; a request that reaches another peer is ignored.
        if (!session->IsLocalHost())
            return EResult::Ok;
        // The connection is kept with the request, because the game answers later with GUID and
        // session alone and the reply has to find its way back.
        mRemoteRequests.PushBack(RemoteRequest{guid, sessionRefId, connectionId});
        NotifyPlayer(session::outEvent::AddPlayerRequest::GetStaticType(), sessionRefId, -1, player, guid,
                     "NotifyAddPlayerRequest");
    }
    else if (IsA<AddPlayerRequestDeniedMessage>(message))
    {
        if (session->IsLocalHost())
            NotifyPlayer(session::outEvent::AddPlayerRequestDenied::GetStaticType(), sessionRefId, -1, nullptr,
                         guid, "NotifyAddPlayerRequestDenied");
    }
    // The answers count only from the session's host.
    else if (connectionId != session->GetHostConnectionId())
        return EResult::Ok;
    else if (IsA<AddPlayerRequestAcceptMessage>(message))
        NotifyAddPlayer(sessionRefId, guid);
    else
    {
        const auto& refuse = static_cast<const AddPlayerRequestRefuseMessage&>(message);
        const Vorn::String reason = refuse.reason.Get();
        AddPlayerRequestRefused(sessionRefId, guid, reason.CStr(), refuse.reasonId.Get());
    }
    return EResult::Ok;
}

// Unpacks one packet and passes its message on. After the null test there is a single way out, so
// that message and packet are given back whatever failed.
EResult PlayerManager_Network::OnPacket(BasePacket* packet) noexcept
{
    if (!packet)
        return EResult::Failed;
    EResult result(EResult::Ok);
    if (!mSessions || !mFactory || !IsA<PeerPacket>(*packet))
        result = EResult(EResult::Failed);
    else
    {
        auto* received = static_cast<PeerPacket*>(packet);
        DataContainer* message = nullptr;
        // The release below tests the pointer, not the result, so an object left behind by a
        // failed read is freed too.
        if (DeserializeObject(message, received->stream, *mFactory).HasFailed() || !message)
            result = EResult(EResult::Failed);
        else
        {
            // A sender without a connection record cannot be answered: its message is dropped.
            const U16 connectionId =
                mSessions->GetLink().FindConnectionId(received->sourceDescriptor, received->secureKey);
            if (connectionId != session::InvalidConnectionId)
                OnPlayerMessage(connectionId, *message);
        }
        if (message)
            mFactory->Destroy(message);
    }
    if (mPeers)
        mPeers->ReleasePacket(packet);
    return result;
}

// The host a group moves to is the key: the ticket request, its result and the ticket itself carry
// that peer's descriptor, so each can be matched to the move.
PlayerManager_Network::PendingJoin* PlayerManager_Network::FindPendingJoin(const PeerDescriptor& host) const noexcept
{
    for (PendingJoin* pending : mPendingJoins)
        if (pending->host.IsSamePeer(host))
            return pending;
    return nullptr;
}

// pending is compared and not read through, so the call does nothing if the move has been erased
// in the meantime.
void PlayerManager_Network::ErasePendingJoin(const PendingJoin* pending) noexcept
{
    for (U32 i = 0; i < mPendingJoins.Count(); ++i)
        if (mPendingJoins[i] == pending)
        {
            DeleteObject(mPendingJoins[i]);
            mPendingJoins.Erase(mPendingJoins.begin() + i);
            return;
        }
}

// Hands the session layer a join with this ticket, bringing all local players as the attachment.
// The reply is addressed to requester with its cookie, so nothing is kept here. mSessions must be
// set, which OnEvent checks before it calls a handler.
EResult PlayerManager_Network::JoinWithTicket(S32 sessionRefId, const SessionTicket& ticket, S32 sessionHandler,
                                              S32 requester, U64 cookie) noexcept
{
    Vorn::Vector<const DataContainer*> local;
    for (U32 i = 0; i < mLocal.Count(); ++i)
        if (!local.PushBack(mLocal[i]->descriptor.Get()))
            return EResult::Failed;
    PlayerJoinAttachment attachment;
    attachment.SetFromList(local);
    session::inEvent::RequestJoin join;
    join.sessionRefId = sessionRefId;
    join.ticket = ticket;
    join.ticket.flag.Set(false);
    join.attachment.Set(attachment);
    // With -1 there is no separate handler for the new session and the requester takes its place:
    // handler 12 and requester 5 give 12, -1 and 5 give 5.
    join.sessionHandlerRefId = sessionHandler != -1 ? sessionHandler : requester;
    join.SetReplyTo(requester);
    join.SetCookie(cookie);
    return mSessions->OnEvent(join);
}

// Tells the requester of a group move that it failed, with empty descriptors and session info
// because no session was joined. The caller still has to erase the move.
void PlayerManager_Network::PostMoveFailed(const PendingJoin& pending, S32 sessionRefId, const EResult& result,
                                           const char* reasonText, const NameId& reasonId) noexcept
{
    if (pending.requester == -1)
        return;
    auto* failed = NewObject<session::resultEvent::RequestJoin>();
    if (!failed)
        return;
    const PeerDescriptor none;
    failed->Init(mCore, result, pending.cookie, sessionRefId, nullptr, none, none, session::SessionInfo(),
                 none, SessionKey(), reasonText, reasonId);
    mSessions->PostToMain(pending.requester, failed);
}

// Turns a move to a session known here by its SessionRefId into the general request, which names
// it by host, id and secure key. Reply address and cookie are carried over, so the result goes to
// the original requester.
EResult PlayerManager_Network::OnRequestJoin(const inEvent::RequestJoinSessionRefId& request) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "Player: OnRequestJoin (Source SessionRefId " << request.sourceSessionRefId
                 << ", Destination SessionRefId " << request.targetSessionRefId << ").";
        });
    const session::Session* target = FindSession(request.targetSessionRefId);
    if (!target)
        return EResult::Failed;
    // The target's host, or during a migration the host it migrates to.
    inEvent::RequestJoin move;
    move.sourceSessionRefId = request.sourceSessionRefId;
    move.targetPeer.AssignFrom(target->GetHostPeerDescriptor());
    const ByteVectorMember& id = target->GetSessionId();
    for (U32 i = 0; i < id.GetCount(); ++i)
        move.sessionKey.PushBack(id.GetData()[i]);
    move.targetSecureKey = target->GetSessionDescriptor().secureKey.Get().value.Get();
    move.joinAttachment = request.joinAttachment;
    move.sessionHandlerRefId = request.sessionHandlerRefId;
    move.confirm = request.confirm;
    move.SetReplyTo(request.GetReplyTo());
    move.SetCookie(request.GetCookie());
    return OnRequestJoin(move);
}

// Begins moving the group in the source session to another session: it asks the target's host for
// one ticket that names the group's players, and keeps a PendingJoin meanwhile.
// OnRequestTicketResult and OnTicketReceived carry the move on.
EResult PlayerManager_Network::OnRequestJoin(const inEvent::RequestJoin& request) noexcept
{
    const S32 source = request.sourceSessionRefId;
    Trace(
        [&](Vorn::String& line)
        {
            line << "Player: OnRequestJoin (Source SessionRefId " << source << ", Destination SessionId";
            AppendGuid(line, request.sessionKey);
            line << ", HostPeerDescriptor " << request.targetPeer.ToString() << ").";
        });
    PlayerTicketAttachment attachment;
    if (const DataContainer* join = request.joinAttachment.Get())
        attachment.joinAttachment.Set(join);
    ByteVectorMember targetId{nullptr};
    targetId.Set(request.sessionKey.Data(), request.sessionKey.Count());
    const session::Session* target = mSessions->FindSession(targetId);
    const SessionRecord* targetRecord = target ? FindRecord(S32(target->GetSessionRefId())) : nullptr;
    Vorn::Vector<const DataContainer*> group;
    if (const SessionRecord* record = FindRecord(source))
        for (const auto& player : record->players)
        {
            const PlayerEntry* entry = Find(mLocal, player.first);
            if (!entry)
                entry = Find(mRemote, player.first);
            // A listed player without an entry would be missing from the ticket, so the request
            // fails here, before a move is listed or a ticket asked for.
            if (!entry)
                return EResult::Failed;
            bool there = false;
            // Players already in the target need no place in the ticket: of three players in the
            // source with one in the target, two are named. A target unknown here has no record,
            // and nobody is left out.
            if (targetRecord)
                for (const auto& already : targetRecord->players)
                    there = there || SameBytes(already.first, player.first);
            if (!there)
                group.PushBack(entry->descriptor.Get());
        }
    attachment.SetFromList(group);
    auto* pending = NewObject<PendingJoin>();
    // The move is listed before the request goes out, since the result is matched to it by host.
    // If it cannot be listed it is still owned here and deleted.
    if (!pending || !mPendingJoins.PushBack(pending))
    {
        DeleteObject(pending);
        return EResult::Failed;
    }
    pending->host = request.targetPeer;
    pending->confirm = request.confirm;
    pending->sessionHandler = request.sessionHandlerRefId;
    pending->requester = request.GetReplyTo();
    pending->cookie = request.GetCookie();
    session::inEvent::RequestTicketSessionId ticket;
    // The answer is addressed to the player manager among the session manager's observers, with
    // cookie 0; the game's requester and cookie wait in pending for the end of the move.
    ticket.Init(mCore, source, request.targetPeer, request.sessionKey, request.targetSecureKey, &attachment,
                mSessions->GetObservers().playerManager, 0);
    ticket.userData = request.userData;
    const EResult result = mSessions->OnEvent(ticket);
    // A request that fails at once leaves no move behind, so a later ticket from the same host is
    // not taken for its answer.
    if (result.HasFailed())
        ErasePendingJoin(pending);
    return result;
}

// Second step of a group move. A failure is reported to the requester and ends the move; on
// success the ticket is handed to the source session, and the move goes on when that ticket
// arrives in OnTicketReceived.
EResult PlayerManager_Network::OnRequestTicketResult(const session::internal::resultEvent::RequestTicket& result) noexcept
{
    const S32 source = result.sessionRefId;
    const bool success = result.GetResult().HasSucceeded();
    Trace([&](Vorn::String& line)
          { line << "Player: OnRequestTicketResult - " << (success ? "Success" : "Failure") << "(SessionRefId "
                 << source << ")"; });
    PendingJoin* pending = FindPendingJoin(result.request.peer);
    if (!pending)
        return EResult::Ok;
    if (!success)
    {
        PostMoveFailed(*pending, source, result.GetResult(), result.reason.CStr(), result.reasonId);
        ErasePendingJoin(pending);
        return EResult::Ok;
    }
    // The ticket goes to the group; it comes back to this peer as well.
    session::inEvent::DistributeTicket distribute;
    distribute.Init(mCore, source, result.request.ticket, mSessions->GetObservers().playerManager, 0);
    mSessions->OnEvent(distribute);
    const SessionTicket& ticket = result.request.ticket;
    const session::Session* target = mSessions->FindSession(ticket.sessionId);
    const session::SessionPeer* local =
        target && target->GetLocalPeerId() != -1 ? target->FindSessionPeer(target->GetLocalPeerId()) : nullptr;
    // This peer is connected to the target already, so it needs no join of its own: the requester
    // gets its Ok now, and the move is closed.
    if (local && local->sessionStatus == session::ESessionStatus_Connected)
    {
        Trace([&](Vorn::String& line) { line << "Player: OnRequestTicketResult Local Peer already in TargetSession"; });
        if (pending->requester != -1)
            if (auto* done = NewObject<session::resultEvent::RequestJoin>())
            {
                target->InitSessionAnswer(*done, EResult(EResult::Ok), pending->cookie);
                mSessions->PostToMain(pending->requester, done);
            }
        ErasePendingJoin(pending);
    }
    return EResult::Ok;
}

// If the ticket's host matches a move started here, the ticket continues that move, at once or
// after the game confirms; otherwise the game is asked whether to follow that host.
EResult PlayerManager_Network::OnTicketReceived(S32 sessionRefId, const SessionTicket& ticket) noexcept
{
    Trace([&](Vorn::String& line) { line << "Player: OnTicketReceived (SessionRefId " << sessionRefId << ")."; });
    session::Session* session = FindSession(sessionRefId);
    const PeerDescriptor& host = ticket.peerDescriptor.Get();
    if (PendingJoin* pending = FindPendingJoin(host))
    {
        if (!pending->confirm)
        {
            // The values are copied out first because ErasePendingJoin frees pending. The ticket
            // is left empty, since the one passed in is used.
            const PendingJoin moving = {pending->host, false, pending->sessionHandler, pending->requester,
                                        pending->cookie, {}};
            ErasePendingJoin(pending);
            return JoinWithTicket(sessionRefId, ticket, moving.sessionHandler, moving.requester, moving.cookie);
        }
        // With confirm set the ticket is stored in the move, and OnAnswerTicket later finds the
        // move by it.
        if (!session || !pending->ticket.Set(ticket))
            return EResult::Failed;
        auto* notice = NewObject<session::outEvent::TicketReceived>();
        if (!notice)
            return EResult::Failed;
        notice->Init(mCore, sessionRefId, ticket);
        Trace([&](Vorn::String& line)
              { line << "[[E_OUT]] Player: Send TicketReceived to (SessionRefId " << sessionRefId << ")"; });
        return mSessions->PostToMain(session->handlerRefId, notice);
    }
    if (!session)
        return EResult::Failed;
    Trace([&](Vorn::String& line)
          { line << "Player: OnTicketReceived Sending FollowHost(Session " << sessionRefId << ")."; });
    // A newer ticket from the same host replaces the one the game has not answered yet.
    FollowHostRecord* record = nullptr;
    // The cast reads each kept ticket without a test, which holds because a record whose ticket
    // could not be set is removed again further down.
    for (FollowHostRecord* kept : mFollowHosts)
        if (static_cast<const SessionTicket*>(kept->ticket.Get())->peerDescriptor.Get().IsSamePeer(host))
        {
            record = kept;
            break;
        }
    if (!record)
    {
        record = NewObject<FollowHostRecord>();
        if (!record)
            return EResult::Failed;
        if (!mFollowHosts.PushBack(record))
        {
            DeleteObject(record);
            return EResult::Failed;
        }
    }
    // A reused record gets a fresh id too, so an answer to the replaced offer no longer matches:
    // if offer 3 is replaced by 4, accepting 3 joins nothing.
    record->id = mNextFollowId++;
    record->sessionRefId = sessionRefId;
    if (!record->ticket.Set(ticket))
    {
        OnRefuseFollowHost(record->id);
        return EResult::Failed;
    }
    auto* notice = NewObject<session::outEvent::FollowHost>();
    if (!notice)
        return EResult::Failed;
    notice->Init(mCore, sessionRefId, record->id, ticket.peerDescriptor.Get(),
                 ticket.secureKey.Get().value.Get(), session::KeyOf(ticket.sessionId));
    Trace([&](Vorn::String& line)
          { line << "Player: OnTicketReceived - Notify FollowHost (SessionRefId " << sessionRefId << ")"; });
    return mSessions->PostToMain(session->handlerRefId, notice);
}

// The game's answer to a TicketReceived notice. The answering handler first gets a receipt,
// OkAsync or Failed; the outcome of the join itself goes to the one who requested the move, which
// can be another handler.
EResult PlayerManager_Network::OnAnswerTicket(const inEvent::TicketAnswer& answer, bool accepted) noexcept
{
    PendingJoin* pending = nullptr;
    for (PendingJoin* kept : mPendingJoins)
    {
        const auto* ticket = static_cast<const SessionTicket*>(kept->ticket.Get());
        // A move whose ticket has not arrived has none to compare and is skipped. The loop runs
        // on, so with two matches the later one is taken.
        if (ticket && SameBytes(BytesOf(ticket->sessionId), BytesOf(answer.ticket.sessionId)))
            pending = kept;
    }
    Trace([&](Vorn::String& line)
          { line << (accepted ? "Player: OnAcceptTicket" : "Player: OnRefuseTicket") << " (SessionRefId "
                 << answer.sessionRefId << ")."; });
    const auto reply = [&](S32 code)
    {
        if (answer.GetReplyTo() == -1)
            return;
        if (auto* result = NewObject<session::ResultEvent>(EResult(code), answer.GetCookie()))
        {
            result->sessionRefId = answer.sessionRefId;
            mSessions->PostToMain(answer.GetReplyTo(), result);
        }
    };
    if (!pending)
    {
        reply(EResult::Failed);
        return EResult::Failed;
    }
    reply(EResult::OkAsync);
    const S32 source = answer.sessionRefId;
    if (!accepted)
    {
        static const NameId discarded("UNKNOWN");
        PostMoveFailed(*pending, source, EResult(EResult::Failed), "Discard join request.", discarded);
        ErasePendingJoin(pending);
        return EResult::Ok;
    }
    // Ticket and addresses are copied before the erase, because they belong to pending and
    // JoinWithTicket needs them after it is gone.
    CopyableContainer<SessionTicket> ticket;
    ticket = *static_cast<const SessionTicket*>(pending->ticket.Get());
    const S32 handler = pending->sessionHandler;
    const S32 requester = pending->requester;
    const U64 cookie = pending->cookie;
    ErasePendingJoin(pending);
    return JoinWithTicket(source, ticket, handler, requester, cookie);
}

// The join starts from the session the ticket came through, and its result goes to the handler
// that accepted. An id that is not kept, for example one already answered, is logged and gives Ok
// without a join.
EResult PlayerManager_Network::OnAcceptFollowHost(S32 followId, S32 sessionHandler, S32 requester,
                                                  U64 cookie) noexcept
{
    FollowHostRecord* record = nullptr;
    for (FollowHostRecord* kept : mFollowHosts)
        if (kept->id == followId)
            record = kept;
    if (!record)
    {
        Trace([&](Vorn::String& line) { line << "Player: OnAcceptFollowHost (Follow " << followId << ") unknown."; });
        return EResult::Ok;
    }
    CopyableContainer<SessionTicket> ticket;
    ticket = *static_cast<const SessionTicket*>(record->ticket.Get());
    const S32 source = record->sessionRefId;
    Trace([&](Vorn::String& line)
          { line << "Player: OnAcceptFollowHost (Peer " << ticket.peerDescriptor.Get().ToString() << ")."; });
    // Takes the offer off the list before the join, so it can be accepted once. This frees the
    // record, which is why the ticket and the source were copied above.
    OnRefuseFollowHost(followId);
    return JoinWithTicket(source, ticket, sessionHandler, requester, cookie);
}

// An answer may name the offer by id or by host. An id other than -1 is returned as it is, and the
// caller's search decides whether it exists; with -1 the host is looked up, and -1 comes back if
// no offer matches.
S32 PlayerManager_Network::FollowIdOf(const inEvent::FollowHostAnswer& answer) const noexcept
{
    if (answer.followId != -1)
        return answer.followId;
    for (const FollowHostRecord* kept : mFollowHosts)
    {
        const DataContainer* ticket = kept->ticket.Get();
        if (ticket && static_cast<const SessionTicket*>(ticket)->peerDescriptor.Get().IsSamePeer(
                          answer.hostPeerDescriptor))
            return kept->id;
    }
    return -1;
}

// Removes the offer and sends nothing to the host. An unknown id gives Ok as well, and
// OnAcceptFollowHost and OnTicketReceived use this as their plain removal step.
EResult PlayerManager_Network::OnRefuseFollowHost(S32 followId) noexcept
{
    for (U32 i = 0; i < mFollowHosts.Count(); ++i)
        if (mFollowHosts[i]->id == followId)
        {
            DeleteObject(mFollowHosts[i]);
            mFollowHosts.Erase(mFollowHosts.begin() + i);
            break;
        }
    return EResult::Ok;
}

// The host's side of a group move: a peer asks for a ticket for its group, as OnRequestJoin does.
// The request is kept under a new id and put to the game, whose answer comes in through
// OnAnswerRequestJoin. Requests without the player attachment are left alone.
EResult PlayerManager_Network::OnTicketRequest(const session::internal::outEvent::TicketRequest& request) noexcept
{
    const DataContainer* attachment = request.attachment.Get();
    if (!attachment || !IsA<PlayerTicketAttachment>(*attachment))
        return EResult::Ok;
    session::Session* session = FindSession(request.sessionRefId);
    if (!session)
        return EResult::Failed;
    // Made before the list is changed, so a failed allocation leaves an earlier request from this
    // peer in place.
    auto* notice = NewObject<session::outEvent::JoinRequest>();
    if (!notice)
        return EResult::Failed;
    // A request again from the same host replaces the one the game has not answered.
    for (U32 i = 0; i < mGroupRequests.Count(); ++i)
        if (mGroupRequests[i].sessionRefId == request.sessionRefId &&
            mGroupRequests[i].requester.IsSamePeer(request.requester))
        {
            mGroupRequests.Erase(mGroupRequests.begin() + i);
            break;
        }
    GroupRequest kept;
    // A repeated request gets a new id too, so an answer that names the replaced id finds nothing.
    kept.id = mNextGroupRequestId++;
    kept.sessionRefId = request.sessionRefId;
    kept.requester = request.requester;
    mGroupRequests.PushBack(kept);
    const auto& ticketAttachment = static_cast<const PlayerTicketAttachment&>(*attachment);
    // The players the ticket names (an empty place names none).
    Vorn::Vector<const DataContainer*> players;
    for (U32 i = 0; i < ticketAttachment.players.GetCount(); ++i)
        if (const DataContainer* player = ticketAttachment.players[i].Get())
            players.PushBack(player);
    notice->Init(mCore, request.sessionRefId, ticketAttachment.joinAttachment.Get(), request.sessionId,
                 players.Data(), players.Count(), request.requester, kept.id);
    Trace([&](Vorn::String& line)
          { line << "Player: OnTicketRequest - Notify JoinRequest (SessionRefId " << request.sessionRefId << ")"; });
    return mSessions->PostToMain(session->handlerRefId, notice);
}

// Passes the game's answer to a group's request on to the session layer. For a refusal, refusal is
// the same event as answer and brings the reason; for an acceptance it is null. A request that is
// no longer kept gives Failed.
EResult PlayerManager_Network::OnAnswerRequestJoin(const inEvent::JoinRequestAnswer& answer,
                                                   const inEvent::RefuseJoinRequest* refusal) noexcept
{
    // The request is named by its id, or, when that is -1, by the requesting peer.
    for (U32 i = 0; i < mGroupRequests.Count(); ++i)
        if (mGroupRequests[i].sessionRefId == answer.sessionRefId &&
            (answer.requestId != -1 ? mGroupRequests[i].id == answer.requestId
                                    : mGroupRequests[i].requester.IsSamePeer(answer.requester)))
        {
            // The descriptor is copied because the erase destroys the request that holds it. With
            // requestId 5 the request 5 is taken whatever the peer; with -1 the peer decides.
            const CopyableContainer<PeerDescriptor> requester = mGroupRequests[i].requester;
            mGroupRequests.Erase(mGroupRequests.begin() + i);
            if (refusal)
            {
                // The refusal ends the requester's ticket request.
                session::inEvent::RefuseTicketRequest refuse;
                // Reply address and cookie of the game's answer are passed on, so the session
                // layer's reply is addressed to the game's handler and not to this manager.
                refuse.Init(mCore, answer.sessionRefId, requester, refusal->reason.CStr(), &refusal->reasonId,
                            answer.GetReplyTo(), answer.GetCookie());
                return mSessions->OnEvent(refuse);
            }
            session::inEvent::AcceptTicketRequest accept;
            accept.Init(mCore, answer.sessionRefId, requester, nullptr, answer.GetReplyTo(),
                        answer.GetCookie());
            return mSessions->OnEvent(accept);
        }
    return EResult::Failed;
}

// Accepts the peers of the notice one by one in the session layer, without putting them to the
// game again. Joins that carry no player ticket attachment are not decided here.
EResult PlayerManager_Network::OnJoinRequestInternal(const session::internal::outEvent::JoinRequestInternal& joins) noexcept
{
    // Peers that come with a ticket this manager asked for were admitted with the group.
    const DataContainer* attachment = joins.requestAttachment.Get();
    if (!attachment || !IsA<PlayerTicketAttachment>(*attachment))
        return EResult::Ok;
    for (const session::internal::outEvent::JoinPlayerRecord& join : joins.players)
    {
        session::inEvent::AcceptJoinRequest accept;
        accept.sessionRefId = joins.sessionRefId;
        accept.peerId = join.peerId;
        mSessions->OnEvent(accept);
    }
    return EResult::Ok;
}

// Compares the GUIDs named in the ticket with those the joined peers brought, and tells the game
// who did not come. Three named and two of them brought give a count of 1; if all came, the notice
// is still posted with a count of 0.
EResult PlayerManager_Network::OnJoinRequestMissingPlayers(S32 sessionRefId, const DataContainer* ticketAttachment,
                                                           const Vorn::Vector<OwnedDataContainer>& joinAttachments) noexcept
{
    session::Session* session = FindSession(sessionRefId);
    if (!session)
        return EResult::Failed;
    // Expected: the ticket's players; those a joined peer brought are not missing.
    Vorn::Vector<const DataContainer*> missing;
    if (ticketAttachment && IsA<PlayerTicketAttachment>(*ticketAttachment))
    {
        const auto& expected = static_cast<const PlayerTicketAttachment&>(*ticketAttachment);
        for (U32 i = 0; i < expected.players.GetCount(); ++i)
        {
            const Vorn::Vector<U8> guid = GuidOf(expected.players[i].Get());
            // A place without a player descriptor has an empty GUID and counts as arrived, so it
            // is not reported as missing.
            bool arrived = guid.IsEmpty();
            for (const OwnedDataContainer& joined : joinAttachments)
            {
                const DataContainer* brought = joined.Get();
                if (!brought || !IsA<PlayerJoinAttachment>(*brought))
                    continue;
                const auto& players = static_cast<const PlayerJoinAttachment&>(*brought).players;
                for (U32 j = 0; j < players.GetCount() && !arrived; ++j)
                    arrived = SameBytes(GuidOf(players[j].Get()), guid);
            }
            if (!arrived)
                missing.PushBack(expected.players[i].Get());
        }
    }
    auto* notice = NewObject<session::outEvent::JoinRequestMissingPlayers>();
    if (!notice)
        return EResult::Failed;
    notice->Init(mCore, sessionRefId, missing.Data(), missing.Count());
    Trace([&](Vorn::String& line)
          { line << "Player: Notify JoinRequestMissingPlayers (SessionRefId " << sessionRefId << ")(Count "
                 << missing.Count() << ")"; });
    return mSessions->PostToMain(session->handlerRefId, notice);
}

// Sends the queued messages in order and empties the queue; after a Detach they are deleted
// unsent. Queue appends to the list being walked here, so it must not be called from inside the
// loop.
void PlayerManager_Network::Update() noexcept
{
    for (Queued& queued : mQueue)
    {
        if (!queued.message)
            continue;
        Trace(
            [&](Vorn::String& line)
            {
                line << "PlayerManager_Network::OnUpdate - Send PlayerJoined message. (ConnectionId "
                     << queued.connectionId << ")(SessionRefID " << queued.sessionRefId << ")";
            });
        if (mSessions)
            mSessions->GetLink().SendPlayerMessageOnConnection(queued.connectionId, U32(queued.sessionRefId),
                                                               *queued.message);
        // The queue owns its messages, so each is freed right after sending; the null keeps the
        // slot from being freed again.
        DeleteObject(queued.message);
        queued.message = nullptr;
    }
    mQueue.Clear();
}

// Finds the handler for an event by testing its type from top to bottom. The order counts: the
// tests for whole families of events at the end have to stay behind those for single types.
// Handlers copy what they keep of the event.
EResult PlayerManager_Network::OnEvent(Event& event) noexcept
{
    const auto line = [&](const char* text)
    {
        WriteLogLine(GetLog(), LogChannel(LOG_NETINVOKE), LOG_INFO,
                     [&](Vorn::String& out)
                     {
                         out << "PlayerManager_Network::NetInvoke - " << text << "(Event "
                             << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
                     });
    };
    // Several handlers use mSessions without testing it, so this test has to stay ahead of them.
    if (!mSessions)
        return EResult::Ok;
    if (IsA<inEvent::RequestAddPlayer>(event) || IsA<inEvent::UpdatePlayer>(event))
    {
        // Both requests share the base that holds the player's data, so it is read once; without
        // data the answer is Failed and no handler runs.
        const DataContainer* player = static_cast<const inEvent::PlayerDataRequest&>(event).data.Get();
        if (IsA<inEvent::RequestAddPlayer>(event))
        {
            line("netEvent.IsA<sonvel::inEvent::RequestAddPlayer> ");
            return player ? OnRequestAddPlayer(*player, event.GetReplyTo(), event.GetCookie())
                          : EResult(EResult::Failed);
        }
        line("netEvent.IsA<sonvel::inEvent::UpdatePlayer> ");
        return player ? OnUpdatePlayer(*player) : EResult(EResult::Failed);
    }
    if (IsA<inEvent::RemovePlayer>(event))
    {
        line("netEvent.IsA<sonvel::inEvent::RemovePlayer> ");
        return OnRemovePlayer(static_cast<const inEvent::RemovePlayer&>(event).playerId);
    }
    if (IsA<inEvent::AcceptAddPlayerRequest>(event))
    {
        line("netEvent.IsA<player::inEvent::AcceptAddPlayerRequest> ");
        const auto& accept = static_cast<const inEvent::AcceptAddPlayerRequest&>(event);
        return OnAcceptAddPlayerRequest(accept.playerId, accept.sessionRefId);
    }
    if (IsA<inEvent::AcceptTicket>(event) || IsA<inEvent::RefuseTicket>(event))
    {
        line(IsA<inEvent::AcceptTicket>(event) ? "netEvent.IsA<player::inEvent::AcceptTicket> "
                                                : "netEvent.IsA<player::inEvent::RefuseTicket> ");
        return OnAnswerTicket(static_cast<const inEvent::TicketAnswer&>(event), IsA<inEvent::AcceptTicket>(event));
    }
    if (IsA<inEvent::AcceptJoinRequest>(event))
    {
        line("netEvent.IsA<player::inEvent::AcceptJoinRequest> ");
        return OnAnswerRequestJoin(static_cast<const inEvent::AcceptJoinRequest&>(event), nullptr);
    }
    if (IsA<inEvent::RefuseJoinRequest>(event))
    {
        line("netEvent.IsA<player::inEvent::RefuseJoinRequest> ");
        const auto& refuse = static_cast<const inEvent::RefuseJoinRequest&>(event);
        // The event is passed twice, as the general answer and as the source of the reason.
        return OnAnswerRequestJoin(refuse, &refuse);
    }
    if (IsA<inEvent::AcceptFollowHost>(event))
    {
        line("netEvent.IsA<player::inEvent::AcceptFollowHost> ");
        const auto& accept = static_cast<const inEvent::AcceptFollowHost&>(event);
        // FollowIdOf turns an answer by host into an id first, so the handler deals with ids
        // alone.
        return OnAcceptFollowHost(FollowIdOf(accept), accept.sessionHandlerRefId, event.GetReplyTo(),
                                  event.GetCookie());
    }
    if (IsA<inEvent::RefuseFollowHost>(event))
    {
        line("netEvent.IsA<player::inEvent::RefuseFollowHost> ");
        const S32 followId = FollowIdOf(static_cast<const inEvent::RefuseFollowHost&>(event));
        Trace([&](Vorn::String& out) { out << "Player: OnRefuseFollowHost (Follow " << followId << ")."; });
        return OnRefuseFollowHost(followId);
    }
    if (IsA<inEvent::RefuseAddPlayerRequest>(event))
    {
        line("netEvent.IsA<player::inEvent::RefuseAddPlayerRequest> ");
        const auto& refuse = static_cast<const inEvent::RefuseAddPlayerRequest&>(event);
        return OnRefuseAddPlayerRequest(refuse.playerId, refuse.sessionRefId, refuse.reason.CStr(),
                                        refuse.reasonId);
    }
    if (IsA<inEvent::RequestJoinSessionRefId>(event))
    {
        line("netEvent.IsA<player::inEvent::RequestJoinSessionRefId> ");
        return OnRequestJoin(static_cast<const inEvent::RequestJoinSessionRefId&>(event));
    }
    if (IsA<inEvent::RequestJoin>(event))
    {
        line("netEvent.IsA<player::inEvent::RequestJoin> ");
        return OnRequestJoin(static_cast<const inEvent::RequestJoin&>(event));
    }
    if (IsA<session::internal::inEvent::SessionCreated>(event))
    {
        line("netEvent.IsA<sonvel::inEvent::SessionCreated> ");
        return OnSessionCreated(static_cast<const session::inEvent::Event&>(event).sessionRefId);
    }
    if (IsA<session::internal::inEvent::SessionDeleted>(event))
    {
        line("netEvent.IsA<sonvel::internal::inEvent::SessionDeleted> ");
        // Nothing to do: the record is freed when the session is left, in OnSessionLeave.
        return EResult::Ok;
    }
    if (IsA<session::internal::outEvent::Leave>(event))
    {
        line("netEvent.IsA<sonvel::internal::outEvent::Leave> ");
        return OnSessionLeave(static_cast<const session::internal::outEvent::Leave&>(event).sessionRefId);
    }
    if (IsA<session::internal::outEvent::TicketReceived>(event))
    {
        line("netEvent.IsA<session::internal::outEvent::TicketReceived> ");
        const auto& received = static_cast<const session::internal::outEvent::TicketReceived&>(event);
        return OnTicketReceived(received.sessionRefId, received.ticket);
    }
    if (IsA<session::internal::outEvent::JoinRequestMissingPlayersInternal>(event))
    {
        line("netEvent.IsA<session::internal::outEvent::JoinRequestMissingPlayersInternal> ");
        const auto& missing =
            static_cast<const session::internal::outEvent::JoinRequestMissingPlayersInternal&>(event);
        return OnJoinRequestMissingPlayers(missing.sessionRefId, missing.attachment.Get(), missing.missingPlayers);
    }
    if (IsA<session::internal::outEvent::JoinRequestInternal>(event))
    {
        line("netEvent.IsA<session::internal::outEvent::JoinRequestInternal> ");
        return OnJoinRequestInternal(static_cast<const session::internal::outEvent::JoinRequestInternal&>(event));
    }
    if (IsA<session::internal::outEvent::TicketRequest>(event))
    {
        line("netEvent.IsA<session::internal::outEvent::TicketRequest> ");
        return OnTicketRequest(static_cast<const session::internal::outEvent::TicketRequest&>(event));
    }
    if (IsA<session::internal::resultEvent::RequestTicket>(event))
    {
        line("netEvent.IsA<session::internal::resultEvent::RequestTicket> ");
        return OnRequestTicketResult(static_cast<const session::internal::resultEvent::RequestTicket&>(event));
    }
    if (IsA<session::internal::outEvent::TicketRequestClose>(event) ||
        IsA<session::internal::outEvent::RemoveTicket>(event))
    {
        // Neither notice changes the state kept here; the two are told apart for the log line and
        // for the cast that reads the session.
        const bool close = IsA<session::internal::outEvent::TicketRequestClose>(event);
        const S32 sessionRefId =
            close ? static_cast<const session::internal::outEvent::TicketRequestClose&>(event).sessionRefId
                  : static_cast<const session::internal::outEvent::RemoveTicket&>(event).sessionRefId;
        Trace(
            [&](Vorn::String& out)
            {
                out << (close ? "Player: OnTicketRequestClose (SessionRefId "
                              : "Player: OnRemoveTicket (SessionRefId ")
                    << sessionRefId << ").";
            });
        return EResult::Ok;
    }
    // These two have to be tested ahead of IsNotification below, which answers Ok without any
    // handling for what it matches.
    if (IsA<session::outEvent::PeerConnected>(event) || IsA<session::outEvent::PeerGone>(event))
    {
        const auto& notice = static_cast<const session::outEvent::PeerNotice&>(event);
        const bool connected = IsA<session::outEvent::PeerConnected>(event);
        line(connected ? "netEvent.IsA<session::outEvent::PeerConnected> "
                       : "netEvent.IsA<session::outEvent::PeerGone> ");
        return connected ? OnPeerConnected(notice.sessionRefId, notice.peerId)
                         : OnPeerGone(notice.sessionRefId, notice.peerId);
    }
    if (session::outEvent::IsNotification(event))
    {
        // The migration's and the descriptor's reports: the sessions themselves are read live.
        line("netEvent.IsA<session::outEvent::Event> ");
        return EResult::Ok;
    }
    // Other results need no action here; the ticket result does, so it is tested further up.
    if (IsA<ResultEvent>(event))
    {
        line("netEvent.IsA<ResultEvent> ");
        return EResult::Ok;
    }
    line("Not Implemented ");
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel::player
