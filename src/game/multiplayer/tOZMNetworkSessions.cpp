// Joining, creating and leaving the two sessions, the session controller's answers, the local
// users entering and leaving, and the local users' data sent to the lobbies' other machines.

#include "engine/base/debug/Log.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tLobbyUserSource.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/engine/EntryFunctions.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace Gav
{
namespace
{
// Event numbers passed to fHandleStateEvent. Several callers below go on only when it returns
// true, so a refused event leaves their sessions and lobbies as they were.
constexpr Ekr::u32 cEventSearchResults = 4;
constexpr Ekr::u32 cEventBackToParty = 6;
constexpr Ekr::u32 cEventInvitedGameLobby = 7;
constexpr Ekr::u32 cEventJoinSession = 8;
constexpr Ekr::u32 cEventLeave = 16;
constexpr Ekr::u32 cEventJoinFailed = 17;
constexpr Ekr::u32 cEventCreateFailed = 19;
constexpr Ekr::u32 cEventCreated = 20;
constexpr Ekr::u32 cEventGameSessionLost = 22;
constexpr Ekr::u32 cEventPartySessionLost = 23;
// These states are compared with mState by size as well as by equality (mState >
// cStateCreatingParty, mState <= cStateCreatingParty), so their numeric order matters and not just
// that they differ.
constexpr Ekr::s32 cStateJoiningParty = 2;
constexpr Ekr::s32 cStateCreatingParty = 3;
constexpr Ekr::s32 cStateCreatingGameLobby = 8;

// A Steam lobby's session key is its 64-bit id, high byte first.
Ekr::u64 fLobbyOfKey(const nimbral::sonvel::SessionKey& key) noexcept
{
    // A key of any other length carries no lobby id and gives 0. The callers that handle a created
    // or joined session take 0 as "no lobby to make current".
    if (key.Count() != 8)
    {
        return 0;
    }
    Ekr::u64 lobby = 0;
    for (nimbral::U32 i = 0; i < 8; ++i)
    {
        // Each turn moves the bytes read so far up by eight bits and puts the next one below them:
        // key bytes 01, 02 at the front give 0x01, then 0x0102, and the first byte ends in bits 56
        // to 63.
        lobby = lobby << 8 | key.Data()[i];
    }
    return lobby;
}

bool fIsEmpty(const nimbral::sonvel::session::SessionInfo& info) noexcept
{
    // All bits set marks a session that is not there. Cast to a signed 32-bit number it is -1, the
    // form fOnSessionLost and fResendNow test for.
    return info.sessionRefId == 0xFFFFFFFFu;
}

// The refusals a join can be answered with, as the end-game menu has texts for them.
bool fIsKnownJoinReason(const char* reason) noexcept
{
    static constexpr const char* cKnown[] = {"WrongVersion", "IsNotInvited", "LobbyIsFull",
                                             "HostAlreadyInGameMap", "Unreachable"};
    // The null test comes first because strcmp cannot take a null pointer. The match is exact,
    // upper and lower case included.
    return reason != nullptr &&
           std::any_of(std::begin(cKnown), std::end(cKnown), [&](const char* k) { return std::strcmp(k, reason) == 0; });
}
} // namespace

// The session controller's answers ----------------------------------------------------------

void tOZMNetwork::fOnSearchResults()
{
    ++mNotices.mSearchResults;
    fHandleStateEvent(cEventSearchResults);
}

void tOZMNetwork::fOnSignIn()
{
    // The event goes first. The user source is then started only when a first local user exists
    // and the source is not active yet, so a repeated sign-in does not start it twice.
    fHandleStateEvent(0);
    if (fLocalUser(0) != nullptr && mUserSource && !mUserSource->fIsActive())
    {
        mUserSource->fActivate();
    }
}

void tOZMNetwork::fOnSearchProgress()
{
    // The count grows in whatever state the call arrives, but the application is notified in state
    // 5 only.
    ++mRoomsSearched;
    if (mState == 5)
    {
        fQueueAppNotification(cNoteSearchUpdate);
    }
}

void tOZMNetwork::fOnPlayerConnectivity()
{
    // fRehost makes its own checks of state and host. This one adds that a join to a party under
    // way is not disturbed.
    if (mNetworked == 0 && mState != cStateJoiningParty)
    {
        fRehost();
    }
}

// Sorts a library text into three kinds: null or empty is a normal leave, a text with TIMEOUT or
// TIMED_OUT in any case is a time-out, and any other text is a lost connection. "Peer_Timed_Out"
// becomes "PEER_TIMED_OUT" and is a time-out; "Closed" is a loss.
Ekr::u32 tOZMNetwork::fLeaveKind(const char* reason) noexcept
{
    if (reason == nullptr || reason[0] == '\0')
    {
        return cLeaveNormal;
    }
    std::string upper(reason);
    // Only the letters a to z are changed, so the result does not depend on the locale, and bytes
    // above 127 pass through untouched.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper.find("TIMEOUT") != std::string::npos || upper.find("TIMED_OUT") != std::string::npos
               ? cLeaveTimeOut
               : cLeaveLost;
}

tPlayer* tOZMNetwork::fPlayerOfUser(Ekr::u32 index)
{
    Ekr::tUser* user = fUser(index);
    return user != nullptr ? fAppSide().fPlayerOfUser(user) : nullptr;
}

tPlayer* tOZMNetwork::fHostPlayer()
{
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        // The first occupied seat of the host's machine decides, in slot order. The test against
        // -1 is needed because fResetLobby sets the host to -1, which a seat without a machine
        // would otherwise match.
        if (slot.fIsOccupied() && slot.mMachineId != -1 && slot.mMachineId == mGameLobby.mHostMachineId)
        {
            return fPlayerOfSeat(slot.mPlatformUserId);
        }
    }
    return nullptr;
}

Ekr::s32 tOZMNetwork::fRequiredPlayerCount() const noexcept
{
    return gNetworkPlayerCountRequiredForEnterMap.mValue;
}

void tOZMNetwork::fSlotPlayers(std::vector<tPlayer*>& players)
{
    // Players are appended in slot order and the vector is not emptied first. A seat whose player
    // cannot be found is skipped, so the number added can be smaller than the number of occupied
    // seats.
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (!slot.fIsOccupied())
        {
            continue;
        }
        if (tPlayer* player = fPlayerOfSeat(slot.mPlatformUserId))
        {
            players.push_back(player);
        }
    }
}

tLobbySlot tOZMNetwork::fSlotForUser(Ekr::u32 localIndex, Ekr::s32 machine) const
{
    // localIndex must be 0 or 1. The owner and group ids are not filled in here, as they differ by
    // use: a created lobby gives each user its own id, a join gives both users the first user's id
    // as owner.
    const tLocalPlayer& user = mUsers[localIndex];
    tLobbySlot slot;
    slot.mLocalIndex = static_cast<Ekr::u8>(localIndex);
    slot.mMachineId = machine;
    slot.mPlatformUserId = user.mPlatformId;
    std::copy(std::begin(user.mUserValues), std::end(user.mUserValues), slot.mUserValues);
    slot.mUserName = user.mName;
    slot.mHeroConfig = user.mHeroConfig;
    slot.mDisplayName = user.mName;
    slot.mAccountStatus = user.mAccountStatus;
    slot.mChatterId = mChatterIds[localIndex];
    return slot;
}

void tOZMNetwork::fOnSessionCreated(const nimbral::sonvel::session::SessionInfo& info)
{
    ++mNotices.mCreated;
    // The kind of lobby is read before the event is handled, since the event can move mState and
    // the choice of party or game lobby below depends on it.
    const bool party = mState == cStateCreatingParty;
    // The event is raised only in one of the two creating states; an answer that comes in another
    // state is counted and otherwise ignored.
    if ((!party && mState != cStateCreatingGameLobby) || !fHandleStateEvent(cEventCreated))
    {
        return;
    }
    // The creator is the host, so the host's id stands in when the library gives no local one:
    // localPeerId -1 with hostPeerId 3 makes this machine 3.
    const Ekr::s32 local = info.localPeerId != -1 ? info.localPeerId : info.hostPeerId;
    if (mSessionController && fLobbyOfKey(info.sessionId) != 0)
    {
        mSessionController->fSetCurrentLobby(fLobbyOfKey(info.sessionId));
    }
    // A game lobby made on the local network is hosted here as the party is.
    tLobbyInfo& lobby = party ? mPartyLobby : mGameLobby;
    (party ? mPartySession : mGameSession) = info;
    (party ? mPartyMachineId : mGameMachineId) = local;
    fFreshLevelData(lobby);
    // Host and local machine are the same id here, and the seats placed below carry it too.
    lobby.mHostMachineId = local;
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        if (fLocalUser(i) == nullptr)
        {
            continue;
        }
        // The chatter comes before the slot because fSlotForUser copies mChatterIds into it.
        fCreateChatter(i);
        tLobbySlot slot = fSlotForUser(i, local);
        slot.mOwnerId = mUsers[i].mPlatformId;
        slot.mGroupId = mUsers[i].mPlatformId;
        fPlaceSlot(lobby, slot);
    }
    fQueueAppNotification(cNoteLobbyChanged);
    // mPendingState holds the state that fRehost wants back. When that was the game lobby, the
    // application prepares it now that there is a session again.
    if (mPendingState == cStateGameLobby)
    {
        fAppSide().fPrepareLobby(tNetworkAppSide::cLobbyCustomised);
    }
    // Cleared on the way out because fRehost refuses to start while a state is still pending.
    mPendingState = -1;
}

void tOZMNetwork::fOnSessionCreateFailed(const char* reason)
{
    ++mNotices.mCreateFailed;
    const bool party = mState == cStateCreatingParty;
    // As with a successful answer, only the two creating states take this one, and the state
    // machine must accept the event before anything is changed.
    if ((!party && mState != cStateCreatingGameLobby) || !fHandleStateEvent(cEventCreateFailed))
    {
        return;
    }
    // A failed party creation falls back to a party on this machine alone; a failed game lobby
    // creation only drops the pending state and notifies.
    if (party)
    {
        // The party is played here alone: this machine is its host, machine 0.
        mPartySession.hostPeerId = 0;
        mPartySession.localPeerId = 0;
        mPartyMachineId = 0;
        // The local lobby already seats the local users, but with machine -1 (see
        // fOnLocalUserAdded). The copy therefore gets the party's record number and host, and its
        // occupied seats move to machine 0, so that seats, host and mPartyMachineId agree.
        mPartyLobby = mLocalLobby;
        mPartyLobby.mRecordNumber = tLobbyInfo::cPartyLobby;
        mPartyLobby.mHostMachineId = 0;
        for (tLobbySlot& slot : mPartyLobby.mSlots)
        {
            if (slot.fIsOccupied())
            {
                slot.mMachineId = 0;
            }
        }
        fFreshLevelData(mPartyLobby);
        // The failure is announced only when it is what ends networked play. A creation that fails
        // while already offline, as after fRehost, makes the local party without a message.
        if (mNetworked != 0)
        {
            mNetworked = 0;
            // A null reason is sent as an empty text.
            fQueueAppNotification(cNoteHostPreGameLobbyFailed, Ekr::tStringPtr(reason != nullptr ? reason : ""));
        }
        if (mPendingState == cStateGameLobby)
        {
            fAppSide().fPrepareLobby(tNetworkAppSide::cLobbyCustomised);
        }
    }
    mPendingState = -1;
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fOnSessionJoined(const nimbral::sonvel::session::SessionInfo& info)
{
    ++mNotices.mJoined;
    if (mSessionController && fLobbyOfKey(info.sessionId) != 0)
    {
        mSessionController->fSetCurrentLobby(fLobbyOfKey(info.sessionId));
    }
    const bool party = mState == cStateJoiningParty;
    // An answer is used only while joining, and only when the first user and its hero config are
    // there, as the request below carries them. No event is raised here: the state stays a joining
    // one, which is what lets fResendNow repeat the request.
    if (fLocalUser(0) == nullptr || (!party && mState != cStateJoiningGameLobby) || !mUsers[0].mHeroConfig)
    {
        return;
    }
    (party ? mPartySession : mGameSession) = info;
    (party ? mPartyMachineId : mGameMachineId) = info.localPeerId;
    // Until its lobby record comes, the session's host is the one the library names: the record
    // is taken only from it.
    (party ? mPartyLobby : mGameLobby).mHostMachineId = info.hostPeerId;
    // On the way into a game lobby no chatters are made, and the slots below carry the ids already
    // held in mChatterIds.
    if (party)
    {
        fCreateChatter(0);
        if (fLocalUser(1) != nullptr)
        {
            fCreateChatter(1);
        }
    }
    tJoinRequestMessage request;
    // Name and version are joined by an underscore, so a name "Game" with version "1.2" is sent as
    // "Game_1.2".
    request.mSessionName = Ekr::tStringPtr(std::string(gNetworkGameName.mValue.fView()) + "_" +
                                           std::string(gNetworkGameVersion.mValue.fView()));
    // The && binds before the ?:, so a request to a game lobby carries 0 even when the join came
    // from an invitation.
    request.mInvited = party && (mJoinByInvitation || mJoinGameByInvitation) ? 1 : 0;
    request.mData = fAppSide().fDataDigest();
    // Everyone a party brings into a game lobby shares one group: the platform id in the party
    // lobby's first seat. A request to join a party sends 0.
    const Ekr::u64 group = party ? 0 : mPartyLobby.mSlots[0].mPlatformUserId;
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        if (fLocalUser(i) == nullptr)
        {
            continue;
        }
        tLobbySlot slot = fSlotForUser(i, info.localPeerId);
        // Both local users are owned by the first one, unlike in fOnSessionCreated, where each
        // owns itself.
        slot.mOwnerId = mUsers[0].mPlatformId;
        slot.mGroupId = group;
        request.mSlots.push_back(slot);
    }
    if (!party && fLocalUser(1) == nullptr && fHostsLobby(mPartyLobby))
    {
        // The party's other members keep their places while they follow.
        for (const tLobbySlot& held : mPartyLobby.mSlots)
        {
            // Seats on this machine are left out because the loop above has already added the
            // local users.
            if (!held.fIsOccupied() || held.mMachineId == mPartyMachineId)
            {
                continue;
            }
            // The copy keeps who the member is (platform id, name, hero config) but drops what
            // belongs to the old lobby: ready mark, map vote, team and chatter. It is marked
            // reserved under the joiner's new machine id, with a time limit from the dev variable.
            tLobbySlot slot = held;
            slot.mMachineId = info.localPeerId;
            slot.mLocalIndex = 0;
            slot.mReady = 0;
            slot.mMapVote = -1;
            slot.mTeam = tLobbySlot::cTeamUnassigned;
            slot.mReserved = 1;
            slot.mReservationMs = gNetworkDebugReservedTimeInMSec.mValue;
            slot.mChatterId = -1;
            request.mSlots.push_back(slot);
        }
    }
    // Sent again until the host's lobby record takes this machine in.
    mJoinRequest = request;
    // Request, host and session are stored before the first send, so a send that fails here is
    // still repeated by fResendNow, which needs a session other than -1.
    mJoinRequestHost = info.hostPeerId;
    mJoinRequestSession = static_cast<Ekr::s32>(info.sessionRefId);
    if (!fSendMessage(request, info.hostPeerId, static_cast<Ekr::s32>(info.sessionRefId)))
    {
        fDrop("a join request", info.hostPeerId, "it could not be sent");
    }
}

void tOZMNetwork::fOnSessionJoinFailed(const char* reason)
{
    ++mNotices.mJoinFailed;
    // Each kind of join has its own invitation flag. The flag picked for other states does not
    // matter, as the next test lets only the two joining states through.
    const bool invited = mState == cStateJoiningParty ? mJoinByInvitation : mJoinGameByInvitation;
    if (invited && (mState == cStateJoiningParty || mState == cStateJoiningGameLobby))
    {
        // The controller's text reaches the menu only when the menu has one for it.
        const char* shown = fIsKnownJoinReason(reason) ? reason : "Unreachable";
        // An invited join to a game lobby refused with "LobbyIsFull" shows that text; a null or
        // unlisted reason shows "Unreachable". A join that was not by invitation queues no
        // notification here.
        fQueueAppNotification(mState == cStateJoiningParty ? cNoteJoinPreGameLobbyFailed : cNoteJoinGameLobbyFailed,
                              Ekr::tStringPtr(shown));
    }
    mPendingInvitation = false;
    // Raised last, because the flag and the notification above are chosen by mState, which this
    // event can move.
    fHandleStateEvent(cEventJoinFailed);
}

void tOZMNetwork::fOnSessionLost(Ekr::s32 session, Ekr::u32 leave)
{
    ++mNotices.mSessionsLost;
    if (session == -1)
    {
        return;
    }
    // Only a time-out gets its own text; a normal leave and a lost connection both read
    // "HostLeft".
    const Ekr::tStringPtr reason(leave == cLeaveTimeOut ? "ConnectionTimeOut" : "HostLeft");
    // Both tests are made before anything is left, since leaving resets the stored sessions. Both
    // are true when one session serves the party and the game lobby.
    const bool game = static_cast<Ekr::u32>(session) == mGameSession.sessionRefId;
    const bool party = static_cast<Ekr::u32>(session) == mPartySession.sessionRefId;
    if (game && (mState == cStateGameLobby || mState == cStateInGame))
    {
        const Ekr::s32 host = mGameLobby.mHostMachineId;
        // The host's seats, which can be more than one, are emptied before fPeerLossValue is
        // asked.
        for (tLobbySlot& slot : mGameLobby.mSlots)
        {
            if (slot.fIsOccupied() && slot.mMachineId == host)
            {
                slot.fClear();
            }
        }
        const Ekr::s32 value = fPeerLossValue();
        if (mState == cStateInGame)
        {
            fQueueAppNotification(cNoteLostGameHost, reason, value);
            // The value 2 names no winner. Any other value is handed on as the team that wins the
            // match.
            if (value != 2)
            {
                fAppSide().fTeamWins(value);
            }
        }
        else if (leave != cLeaveNormal)
        {
            fQueueAppNotification(cNoteLostGameLobby, reason, value);
        }
        if (fHandleStateEvent(cEventGameSessionLost))
        {
            fResetInGame();
            const bool shared = party;
            // This resets the game session only. When the lost session also served the party, the
            // party's fields still name it, so they are dropped as well.
            fLeaveGameSession();
            if (shared)
            {
                fLeavePartySession();
            }
            fQueueAppNotification(cNoteLobbyChanged);
        }
        return;
    }
    // The loss of a separate party session is acted on only in the party lobby. In a game lobby or
    // a match it changes nothing here but the count.
    if (party && mState == cStatePartyLobby)
    {
        fQueueAppNotification(cNoteLostPreGameLobby, reason);
        if (fHandleStateEvent(cEventPartySessionLost))
        {
            fLeavePartySession();
            fResetAll();
            fQueueAppNotification(cNoteLobbyChanged);
        }
    }
}

// Joining ---------------------------------------------------------------------------------------

std::string tOZMNetwork::fJoinedHostText() const
{
    // Port 0 means there is no joined host to show, and the text is then empty.
    if (!mSessionController || mSessionController->fLastJoinedHost().GetPort() == 0)
    {
        return std::string();
    }
    return mSessionController->fLastJoinedHost().ToString().CStr();
}

std::string tOZMNetwork::fLocalAddressText() const
{
    nimbral::sonvel::PeerDescriptor local;
    // The library is asked for its descriptor only once it has been started. A result code below
    // Ok gives an empty text.
    if (!mLibraryStarted || nimbral::sonvel::GetLocalPeerDescriptor(local).GetCode() < nimbral::EResult::Ok)
    {
        return std::string();
    }
    // The local address is preferred; the descriptor's other address is used when the local one
    // has no IPv4 part.
    const nimbral::IpAddress& address =
        local.localAddress.Get().GetIPv4() != 0 ? local.localAddress.Get() : local.address.Get();
    return address.GetPort() != 0 ? std::string(address.ToString().CStr()) : std::string();
}

bool tOZMNetwork::fJoinSession(Ekr::u32 index)
{
    // The index refers to the current search results, so it is checked against them each time:
    // with three results, 0 to 2 are taken and 3 is refused.
    if (!mSessionController || index >= mSessionController->fSearchResults().size())
    {
        return false;
    }
    const tLobbySessionEntry& entry = *mSessionController->fSearchResults()[index];
    mJoinTargetName = Ekr::tStringPtr(entry.descriptor.name.Get().CStr());
    mJoinTargetAddress = entry.fLobbyId();
    // The request is tracked before the join is asked for, because the controller needs the
    // relayer to answer to. Without one, no join is started.
    nimbral::ResultRelayer* relayer = fTrackRequest("JoinSession", fLongTimeoutMs());
    if (relayer == nullptr)
    {
        return false;
    }
    nimbral::sonvel::SessionKey key;
    const nimbral::ByteVectorMember& id = entry.descriptor.sessionId;
    for (nimbral::U32 i = 0; i < id.GetCount(); ++i)
    {
        key.PushBack(id.GetData()[i]);
    }
    // The controller is asked first, and the event is raised only if it did not refuse, so a
    // refused join leaves the state alone.
    if (mSessionController->JoinSession(*relayer, entry.mHost.address.Get(), key, 1, 0).GetCode() < 0 ||
        !fHandleStateEvent(cEventJoinSession))
    {
        return false;
    }
    // A join picked from the search results is not an invited one. With the flags down,
    // fOnSessionJoinFailed queues no notification for it.
    mJoinByInvitation = false;
    mJoinGameByInvitation = false;
    return true;
}

bool tOZMNetwork::fJoinInvitedGameLobby()
{
    // The state moves first here: a refused event returns before the flag is set or the controller
    // is asked.
    if (!fHandleStateEvent(cEventInvitedGameLobby))
    {
        return false;
    }
    mJoinGameByInvitation = true;
    if (mSessionController)
    {
        // The controller's join is the tracked "JoinSession" request.
        mSessionController->fJoinInvitedLobby();
    }
    return true;
}

bool tOZMNetwork::fReturnToParty()
{
    // A creation still waiting to bring the game lobby back is turned to the party, so its answer
    // no longer prepares a customised game lobby.
    if (mPendingState == cStateGameLobby)
    {
        mPendingState = cStatePartyLobby;
    }
    // With separate sessions the party's host calls its members back over the party session and
    // the game session is left. With one shared session nothing is left, as that would end the
    // party too; the host only sends the message.
    if (mGameSession.sessionRefId != mPartySession.sessionRefId)
    {
        if (mNetworked != 0 && fHostsLobby(mPartyLobby))
        {
            tBackToPartyMessage back;
            fSendMessageToSession(back, cPartySession);
        }
        fLeaveGameSession();
    }
    else if (mNetworked != 0 && fHostsLobby(mGameLobby))
    {
        // The party's own lobby is shown to friends again.
        if (mSessionController)
        {
            mSessionController->fOpenLobby();
        }
        tBackToPartyMessage back;
        fSendMessageToSession(back, cGameSession);
    }
    // Reset only now, because the test for hosting the game lobby above needs its host id, which
    // this sets to -1.
    fResetLobby(mGameLobby);
    const bool changed = fHandleStateEvent(cEventBackToParty);
    // Sent after the event because fSendHeroConfigs picks the lobby and session by mState.
    fSendHeroConfigs();
    return changed;
}

// Leaving ---------------------------------------------------------------------------------------

bool tOZMNetwork::fLeaveGameSession()
{
    // Returns false when there is no session to leave, so a second call asks the controller for
    // nothing.
    if (fIsEmpty(mGameSession))
    {
        return false;
    }
    nimbral::ResultRelayer* relayer = fTrackRequest("LeaveGameSession", fShortTimeoutMs());
    // The controller is asked only with a tracked request, but the fields below are reset either
    // way: this machine counts as out of the session without waiting for the answer.
    if (relayer != nullptr && mSessionController)
    {
        mSessionController->Leave(*relayer, static_cast<nimbral::S32>(mGameSession.sessionRefId));
    }
    if (mSessionController)
    {
        // Leaving the game falls back to the party's lobby, or to 0 when the party has no
        // eight-byte key.
        mSessionController->fSetCurrentLobby(fLobbyOfKey(mPartySession.sessionId));
    }
    // Must follow the call to Leave, which reads the reference id from this record.
    mGameSession.Reset();
    mGameMachineId = -1;
    return true;
}

bool tOZMNetwork::fLeavePartySession()
{
    if (fIsEmpty(mPartySession))
    {
        return false;
    }
    nimbral::ResultRelayer* relayer = fTrackRequest("LeavePartySession", fShortTimeoutMs());
    if (relayer != nullptr && mSessionController)
    {
        mSessionController->Leave(*relayer, static_cast<nimbral::S32>(mPartySession.sessionRefId));
    }
    if (mSessionController)
    {
        // There is no lobby to fall back to behind the party, so the current one becomes 0.
        mSessionController->fSetCurrentLobby(0);
    }
    mPartySession.Reset();
    mPartyMachineId = -1;
    return true;
}

void tOZMNetwork::fLeaveBoth()
{
    // The empty test comes first because two absent sessions have equal ids as well; they fall
    // through to the two calls below, which each return false.
    if (!fIsEmpty(mGameSession) && mGameSession.sessionRefId == mPartySession.sessionRefId)
    {
        // One session serving both lobbies is left once.
        mGameSession.Reset();
        mGameMachineId = -1;
        fLeavePartySession();
        return;
    }
    fLeaveGameSession();
    fLeavePartySession();
}

void tOZMNetwork::fResetLobby(tLobbyInfo& lobby) noexcept
{
    // mRecordNumber is not touched, so the lobby keeps its record number through a reset. The
    // countdown length is read from the dev variable again.
    lobby.mLevelData = tLevelData();
    for (tLobbySlot& slot : lobby.mSlots)
    {
        slot.fClear();
    }
    lobby.mHostMachineId = -1;
    lobby.mCountdownElapsed = 0;
    lobby.mCountdownSeconds = gNetworkLobbyEnterMapTimeS.mValue;
}

void tOZMNetwork::fResetAll()
{
    // The lobby screens register their refresh paths again in the next session.
    mPlayerList->fReset();
    fResetInGame();
    fResetLobby(mPartyLobby);
    fResetLobby(mGameLobby);
    fStop(mSearchWatch);
    fStop(mCountdownWatch);
    fStop(mReturnWatch);
    fStop(mLevelWatch);
}

bool tOZMNetwork::fLeaveSessions()
{
    ++mNotices.mLeaveSessions;
    // Goes before the resets, as leaving needs the reference ids they wipe.
    fLeaveBoth();
    mPartySession.Reset();
    mGameSession.Reset();
    mPartyMachineId = -1;
    mGameMachineId = -1;
    fResetAll();
    mJoinByInvitation = false;
    mJoinGameByInvitation = false;
    // Set directly and not through an event, so the machine ends up idle from whatever state it
    // was in.
    mState = cStateIdle;
    return true;
}

bool tOZMNetwork::fLeaveMultiplayer()
{
    ++mNotices.mMultiplayerLeaves;
    // Kept because fLeaveSessions sets mState to idle, and the test at the end must know whether a
    // match was left.
    const Ekr::s32 old = mState;
    mPendingState = -1;
    fHandleStateEvent(cEventLeave);
    fLeaveSessions();
    if (mLeavingAfterLevel)
    {
        fRehost();
    }
    fQueueAppNotification(cNoteLobbyChanged);
    if (old == cStateInGame)
    {
        ++mNotices.mFrontEndLoads;
        fAppSide().fLoadFrontEnd();
    }
    return true;
}

void tOZMNetwork::fGoOffline()
{
    // Set before the event is raised, so whatever the event leads to already finds networking off.
    mNetworked = 0;
    fHandleStateEvent(cEventNetworkLost);
    // In the states below the party lobby only the flag and the event apply; the sessions are not
    // touched.
    if (mState < cStatePartyLobby)
    {
        return;
    }
    // Leaving wipes the session records and machine ids, but the lobbies' seats and hosts still
    // refer to them. They are put back after the library's sessions are left, so play goes on here
    // with the same ids.
    const nimbral::sonvel::session::SessionInfo party = mPartySession;
    const nimbral::sonvel::session::SessionInfo game = mGameSession;
    const Ekr::s32 partyMachine = mPartyMachineId;
    const Ekr::s32 gameMachine = mGameMachineId;
    fLeaveBoth();
    mPartySession = party;
    mGameSession = game;
    mPartyMachineId = partyMachine;
    mGameMachineId = gameMachine;
    if (mSessionController)
    {
        // Set again because fLeaveGameSession may have made the party's lobby the current one.
        mSessionController->fSetCurrentLobby(0);
    }
}

void tOZMNetwork::fRehost()
{
    // A new session is made only when play is offline, multiplayer is initialised and no earlier
    // creation is still pending.
    if (mNetworked != 0 || mNotInitialised != 0 || mPendingState != -1)
    {
        return;
    }
    // A party may be made again only by its host; for a game lobby the application decides.
    const bool party = mState == cStatePartyLobby && fIsPartySessionHost();
    const bool game = mState == cStateGameLobby && fAppSide().fAllowsRehost();
    if (!party && !game)
    {
        return;
    }
    // Saved first and stored only after leaving, because fLeaveMultiplayer sets mPendingState to
    // -1 and mState to idle. From a game lobby, this is what makes fOnSessionCreated prepare that
    // lobby again.
    const Ekr::s32 pending = mState;
    fLeaveMultiplayer();
    mPendingState = pending;
    fCreateSession();
}

namespace
{
// A player's id in the library: its platform id, high byte first.
Vorn::Vector<nimbral::U8> fPlayerIdOf(Ekr::u64 platformId)
{
    Vorn::Vector<nimbral::U8> id;
    // The shift is signed so that the loop can end below zero. An id of 0x0102 gives six zero
    // bytes, then 01 and 02, the order fLobbyOfKey reads.
    for (Ekr::s32 shift = 56; shift >= 0; shift -= 8)
    {
        id.PushBack(static_cast<nimbral::U8>(platformId >> shift));
    }
    return id;
}
} // namespace

bool tOZMNetwork::fAddPlayer()
{
    // A request is tracked only when there is a user to add and a controller to ask, so none is
    // opened that nobody would answer.
    nimbral::ResultRelayer* relayer =
        fLocalUser(0) != nullptr && mSessionController ? fTrackRequest("AddPlayer", fShortTimeoutMs()) : nullptr;
    if (relayer == nullptr)
    {
        return false;
    }
    nimbral::DefaultPlayer player;
    player.name.Set("Player");
    const Vorn::Vector<nimbral::U8> id = fPlayerIdOf(mUsers[0].mPlatformId);
    player.guid.Set(id.Data(), id.Count());
    // True means that the controller took the request; its outcome comes later through the
    // relayer.
    return mSessionController->AddPlayer(*relayer, player).GetCode() >= 0;
}

bool tOZMNetwork::fRemovePlayer()
{
    nimbral::ResultRelayer* relayer =
        fLocalUser(0) != nullptr && mSessionController ? fTrackRequest("Remove Player", fShortTimeoutMs()) : nullptr;
    if (relayer == nullptr)
    {
        return false;
    }
    // The id is built the same way as in fAddPlayer, so both calls name the same player as long as
    // the first user's platform id has not changed.
    return mSessionController->RemovePlayer(*relayer, fPlayerIdOf(mUsers[0].mPlatformId)).GetCode() >= 0;
}

void tOZMNetwork::fGameSessionName(Ekr::tStringPtr& name) const
{
    if (fIsEmpty(mGameSession))
    {
        name = Ekr::tStringPtr();
        return;
    }
    static constexpr char cDigits[] = "0123456789ABCDEF";
    std::string text;
    // Two digits for each byte, high half first: 0xA7 becomes "A7", and an eight-byte key becomes
    // 16 characters.
    for (nimbral::U32 i = 0; i < mGameSession.sessionId.Count(); ++i)
    {
        text += cDigits[mGameSession.sessionId.Data()[i] >> 4];
        text += cDigits[mGameSession.sessionId.Data()[i] & 15];
    }
    name = Ekr::tStringPtr(text);
}

bool tOZMNetwork::fCanInvite() const noexcept
{
    // Invitations go out from the party lobby only, and only while it has a free seat.
    return mState == cStatePartyLobby && fFreeSlots(mPartyLobby) > 0;
}

// Local users -----------------------------------------------------------------------------------

void tOZMNetwork::fOnLocalUserAdded(const tLocalPlayer& player)
{
    if (player.mUser == nullptr)
    {
        return;
    }
    // When both platform values are 1, the user cannot join a party that has other machines in it
    // and is made to leave again. With no other machine seated, the user stays and networked play
    // ends.
    if (player.mPlatformState[0] == 1 && player.mPlatformState[1] == 1)
    {
        const bool remote = std::any_of(std::begin(mPartyLobby.mSlots), std::end(mPartyLobby.mSlots),
                                        [&](const tLobbySlot& slot)
                                        { return slot.fIsOccupied() && slot.mMachineId != mPartyMachineId; });
        if (remote)
        {
            return fForceLocalPlayerLeave(player.mPlayerIndex);
        }
        if (mNetworked != 0)
        {
            fGoOffline();
        }
    }
    // The first user takes index 0. Anyone added while that is taken goes to index 1 and replaces
    // what was there.
    const bool first = fLocalUser(0) == nullptr;
    const Ekr::u32 index = first ? 0 : 1;
    mUsers[index] = player;
    tLocalPlayer& second = mUsers[1];
    // Local seats are found by platform id when a user leaves, so two users with one id would
    // clear each other's. A second user with id 0, or with the first one's id 500, becomes 501 and
    // takes the first one's name plus the postfix.
    if (!first && (second.mPlatformId == 0 || second.mPlatformId == mUsers[0].mPlatformId))
    {
        // A second player on the first one's account plays as its guest (taken at once, so that
        // its local slot is its own and occupied).
        second.mPlatformId = mUsers[0].mPlatformId + 1;
        const std::string_view postfix = gNetworkDebugGuestPostFix.mValue.fView();
        second.mName = mUsers[0].mName + std::u16string(postfix.begin(), postfix.end());
    }
    for (tLobbySlot& slot : mLocalLobby.mSlots)
    {
        if (!slot.fIsOccupied())
        {
            // Machine -1 marks a seat that belongs to no session. fRefreshPlatformState looks for
            // that value, and fOnSessionCreateFailed replaces it.
            slot = fSlotForUser(index, -1);
            break;
        }
    }
    fQueueAppNotification(cNoteLobbyChanged);
    if (first)
    {
        fSetFirstLocalUser(player.mUser);
        if (mUserSource && !mUserSource->fIsActive())
        {
            mUserSource->fActivate();
        }
        // Only the first user starts multiplayer, and only from the state in which nothing has
        // been initialised.
        if (mState == cStateNone)
        {
            fInitialize(1);
        }
        return;
    }
    const tLobbySlot* host = nullptr;
    for (const tLobbySlot& slot : mPartyLobby.mSlots)
    {
        // The first user's own seat is the model for the second one's: same machine, owner and
        // group.
        if (slot.fIsOccupied() && slot.mPlatformUserId == mUsers[0].mPlatformId && slot.mLocalIndex == 0)
        {
            host = &slot;
        }
    }
    // Up to cStateCreatingParty there is no party to seat the second user in; its place in the
    // local lobby is enough, and fOnSessionCreated or fOnSessionJoined picks it up from mUsers.
    if (host == nullptr || mState <= cStateCreatingParty)
    {
        return;
    }
    fCreateChatter(1);
    tLobbySlot slot = fSlotForUser(1, host->mMachineId);
    slot.mOwnerId = host->mOwnerId;
    slot.mGroupId = host->mGroupId;
    fPlaceSlot(mPartyLobby, slot);
    fSendLobby(mPartyLobby);
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fOnLocalUserRemoved(const Ekr::tUser* user)
{
    // Indexes 0 and 1 are users, so 2 stands for "not found". A null user matches nobody, not even
    // an empty entry.
    Ekr::u32 index = 2;
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        if (user != nullptr && mUsers[i].mUser == user)
        {
            index = i;
        }
    }
    if (index == 2)
    {
        return;
    }
    bool changed = false;
    for (tLobbySlot& slot : mLocalLobby.mSlots)
    {
        // Matched by platform id, so this must run before mUsers[index] is cleared below.
        if (slot.fIsOccupied() && slot.mPlatformUserId == mUsers[index].mPlatformId)
        {
            slot.fClear();
            changed = true;
        }
    }
    if (index == 1)
    {
        mUsers[1] = tLocalPlayer();
        // One session serving both lobbies is asked once.
        const bool shared = !fIsEmpty(mGameSession) && mGameSession.sessionRefId == mPartySession.sessionRefId;
        // Takes the second user's seat out of one lobby. The lobby's host clears it and sends the
        // lobby out; a member leaves its own copy alone and asks the host, unless the same session
        // was asked already.
        const auto remove = [&](tLobbyInfo& lobby, Ekr::s32 machine, Ekr::s32 session, bool ask)
        {
            tLobbySlot* slot = fSlotOf(lobby, machine, 1);
            if (slot == nullptr)
            {
                return;
            }
            changed = true;
            if (fHostsLobby(lobby))
            {
                slot->fClear();
                fSendLobby(lobby);
                return;
            }
            if (ask)
            {
                tRemoveLocalUsersMessage message;
                message.fAddLocalIndex(1);
                fSendPlayerMaskMessage(message, lobby.mHostMachineId, session);
            }
        };
        remove(mGameLobby, mGameMachineId, static_cast<Ekr::s32>(mGameSession.sessionRefId), true);
        remove(mPartyLobby, mPartyMachineId, static_cast<Ekr::s32>(mPartySession.sessionRefId), !shared);
    }
    else
    {
        // The second user does not stay without the first, so both entries are cleared.
        mUsers[0] = tLocalPlayer();
        mUsers[1] = tLocalPlayer();
        fSetFirstLocalUser(nullptr);
    }
    if (changed)
    {
        fQueueAppNotification(cNoteLobbyChanged);
    }
}

// The local users' data to the other machines ----------------------------------------------------

void tOZMNetwork::fSendHeroConfigs()
{
    const bool party = mState == cStatePartyLobby;
    const bool game = mState == cStateGameLobby;
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        // Hero configs are sent only from the party lobby and the game lobby; in other states the
        // call does nothing.
        if (fLocalUser(i) == nullptr || (!party && !game))
        {
            continue;
        }
        tLobbyInfo& lobby = party ? mPartyLobby : mGameLobby;
        const Ekr::s32 machine = party ? mPartyMachineId : mGameMachineId;
        // This machine's own copy of the lobby is updated directly; the message is for the others.
        if (tLobbySlot* own = fSlotOf(lobby, machine, static_cast<Ekr::s32>(i)))
        {
            own->mHeroConfig = mUsers[i].mHeroConfig;
        }
        tHeroConfigMessage message;
        message.mOwnerMachineId = machine;
        message.mLocalIndex = static_cast<Ekr::s32>(i);
        message.mHeroConfig = mUsers[i].mHeroConfig;
        fSendMessageToSession(message, party ? cPartySession : cGameSession);
        if (game && mOnlineRanked && mSessionController)
        {
            mSessionController->fUpdatePlayerLevel();
        }
        fQueueAppNotification(cNoteLobbyChanged);
    }
}

void tOZMNetwork::fBroadcastPlayerNames()
{
    // When one session serves both lobbies, the copy sent to the party reaches everyone, so the
    // second send is left out.
    const bool separate = mGameSession.sessionRefId != mPartySession.sessionRefId;
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        if (fLocalUser(i) == nullptr)
        {
            continue;
        }
        tPlayerNameMessage message;
        message.mLocalIndex = static_cast<Ekr::s32>(i);
        message.mName = mUsers[i].mName;
        if (mState > cStateCreatingParty)
        {
            message.mOwnerMachineId = mPartyMachineId;
            fSendMessageToSession(message, cPartySession);
        }
        if (mState > cStateCreatingGameLobby && separate)
        {
            // The same message goes out again under another owner, since a machine has its own id
            // in each session: it may be 2 in the party and 5 in the game.
            message.mOwnerMachineId = mGameMachineId;
            fSendMessageToSession(message, cGameSession);
        }
        fQueueAppNotification(cNoteLobbyChanged);
    }
}

void tOZMNetwork::fRefreshPlatformState()
{
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        const tPlayer* const player = fLocalUser(i) != nullptr ? fAppSide().fPlayerOfUser(mUsers[i].mUser) : nullptr;
        // Without a player the user keeps the account status and platform values it had.
        if (player == nullptr)
        {
            continue;
        }
        tLocalPlayer& user = mUsers[i];
        user.mAccountStatus = player->fOnline().fGetOrviaAccountStatus();
        const std::array<Ekr::u32, 2> pair = player->fPlatformStatePair();
        std::copy(pair.begin(), pair.end(), user.mPlatformState);
        for (tLobbySlot& slot : mLocalLobby.mSlots)
        {
            // Only seats with machine -1 are refreshed. Copies of these users in the party or game
            // lobby keep their old status here.
            if (slot.fIsOccupied() && slot.mMachineId == -1 && slot.mLocalIndex == i)
            {
                slot.mAccountStatus = user.mAccountStatus;
            }
        }
    }
}

void tOZMNetwork::fBroadcastAccountStatus()
{
    const bool separate = mGameSession.sessionRefId != mPartySession.sessionRefId;
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        if (fLocalUser(i) == nullptr)
        {
            continue;
        }
        tAccountStatusMessage message;
        message.mLocalIndex = static_cast<Ekr::s32>(i);
        // Sends the status stored in mUsers and does not fetch it, so fRefreshPlatformState must
        // have run before for a change to go out.
        message.mAccountStatus = mUsers[i].mAccountStatus;
        if (mState > cStateCreatingParty)
        {
            message.mOwnerMachineId = mPartyMachineId;
            fSendMessageToSession(message, cPartySession);
        }
        if (mState >= cStateGameLobby && separate)
        {
            message.mOwnerMachineId = mGameMachineId;
            fSendMessageToSession(message, cGameSession);
        }
        fQueueAppNotification(cNoteLobbyChanged);
    }
}

void tOZMNetwork::fBroadcastLevelData()
{
    // Only the game lobby's host may set the level, and only before the match; for any other
    // machine or state nothing is sent.
    if (mState != cStateGameLobby || !fHostsLobby(mGameLobby))
    {
        return;
    }
    tLevelDataMessage message;
    message.mLevelData = mGameLobby.mLevelData;
    fSendMessageToSession(message, cGameSession);
    fQueueAppNotification(cNoteLobbyChanged);
}
} // namespace Gav
