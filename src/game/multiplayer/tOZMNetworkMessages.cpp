// The receivers of the game's messages that keep the lobby records: what the host announces
// (lobby records, slot occupancy, the countdown, the level) and what a member asks of the host
// or tells about its own players (slot, vote, team, ready, hero, name, account status).
//
// Every message comes from another machine and is checked before it changes anything: what
// only a host sends must come from the host of the session it arrived on, what a member asks
// of the host is taken only by the host and only for the sender's own slots, and what a
// machine tells about its players must name the sender as their owner.

#include "engine/base/debug/Log.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/net/tNetBuildActionSync.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "nimbral/controllers/SessionController.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gav
{
namespace
{
// The state events the receivers give.
constexpr Ekr::u32 cEventLobbyRecord = 10;
constexpr Ekr::u32 cEventBackToLobby = 12;
constexpr Ekr::u32 cEventJoinRefused = 21;
constexpr Ekr::u32 cEventGameLobbyFromParty = 5;
constexpr Ekr::u32 cEventMatchStart = 11;
constexpr Ekr::s32 cMessagesStateJoiningParty = 2;
constexpr Ekr::s32 cStateJoiningGame = 7;
} // namespace

tLobbyInfo* tOZMNetwork::fLobbyOfSession(Ekr::s32 session) noexcept
{
    if (session == -1)
    {
        return nullptr;
    }
    // A party turned into the game lobby is one session: its game lobby is the one in use.
    if (static_cast<Ekr::u32>(session) == mGameSession.sessionRefId)
    {
        return &mGameLobby;
    }
    if (static_cast<Ekr::u32>(session) == mPartySession.sessionRefId)
    {
        return &mPartyLobby;
    }
    return nullptr;
}

bool tOZMNetwork::fSentByHost(const tLobbyInfo& lobby, Ekr::s32 sender) const noexcept
{
    // The session's host as the library knows it, else as the lobby record names it.
    const nimbral::sonvel::session::SessionInfo& info = &lobby == &mGameLobby ? mGameSession : mPartySession;
    Ekr::s32 host = lobby.mHostMachineId;
    if (mSessionController)
    {
        if (const nimbral::SessionRecord* record =
                mSessionController->FindSession(static_cast<nimbral::S32>(info.sessionRefId)))
        {
            host = record->host != -1 ? record->host : host;
        }
    }
    return sender != -1 && sender == host;
}

bool tOZMNetwork::fHostsLobby(const tLobbyInfo& lobby) const noexcept
{
    const Ekr::s32 local = &lobby == &mGameLobby ? mGameMachineId : mPartyMachineId;
    return local != -1 && lobby.mHostMachineId == local;
}

tLobbySlot* tOZMNetwork::fSlotOf(tLobbyInfo& lobby, Ekr::s32 machine, Ekr::s32 localIndex) noexcept
{
    for (tLobbySlot& slot : lobby.mSlots)
    {
        if (machine != -1 && slot.mMachineId == machine && slot.mLocalIndex == localIndex &&
            slot.fIsOccupied())
        {
            return &slot;
        }
    }
    return nullptr;
}

void tOZMNetwork::fRefuse(const char* what, Ekr::s32 sender)
{
    ++mRefused;
    Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: refused %s from machine %d\n", what, sender);
}

void tOZMNetwork::fReceive(tLobbyRecordMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    // A party lobby comes from the party's host, a game lobby from the game's host, each over a
    // session this machine is in.
    const Ekr::u8 number = message.mLobby.mRecordNumber;
    const tLobbyInfo* named = number == tLobbyInfo::cPartyLobby  ? &mPartyLobby
                              : number == tLobbyInfo::cGameLobby ? &mGameLobby
                                                                 : nullptr;
    if (fLobbyOfSession(session) == nullptr || named == nullptr || !fSentByHost(*named, sender))
    {
        return fRefuse("a lobby record", sender);
    }
    const bool justJoined = mState == cStateJoiningGame;
    fHandleStateEvent(cEventLobbyRecord);
    if (mState > 3 && number == tLobbyInfo::cPartyLobby)
    {
        mPartyLobby = message.mLobby;
    }
    if (mState > 8 && number == tLobbyInfo::cGameLobby)
    {
        mGameLobby = message.mLobby;
        // The party host that has just joined a game brings its party along.
        if (justJoined && fHostsLobby(mPartyLobby))
        {
            tFollowIntoGameLobbyMessage follow;
            follow.mSessionName = mJoinTargetName;
            follow.mSessionAddress = mJoinTargetAddress;
            fSendMessageToSession(follow, cPartySession);
        }
    }
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fReceive(tSlotOccupancyMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    // The lobby of the session it came over; a session serving both is the party's in the
    // party lobby's state and the game's from the game lobby on.
    tLobbyInfo* lobby = fLobbyOfSession(session);
    if (lobby == &mGameLobby && mPartySession.sessionRefId == mGameSession.sessionRefId && mState < cStateGameLobby)
    {
        lobby = &mPartyLobby;
    }
    if (lobby == nullptr || !fSentByHost(*lobby, sender))
    {
        return fRefuse("a slot occupancy", sender);
    }
    for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
    {
        if (message.mMachineIds[i] == -1)
        {
            lobby->mSlots[i].fClear();
        }
    }
    fQueueAppNotification(cNoteLobbyChanged);
    if (lobby != &mGameLobby || mState != cStateInGame)
    {
        return;
    }
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (slot.fIsOccupied() && slot.mTeam == 1)
        {
            return;
        }
    }
    ++mNotices.mTeamWins;
    fAppSide().fTeamWins(0);
}

void tOZMNetwork::fReceive(tChangeSlotMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fHostsLobby(mGameLobby) ||
        message.mFrom >= tLobbyInfo::cSlotCount || message.mTo >= tLobbyInfo::cSlotCount)
    {
        return fRefuse("a slot change", sender);
    }
    tLobbySlot& from = mGameLobby.mSlots[message.mFrom];
    tLobbySlot& to = mGameLobby.mSlots[message.mTo];
    // A machine moves only its own players, and only into a free slot.
    if (from.mMachineId != sender || !from.fIsOccupied() || to.fIsOccupied() || message.mFrom == message.mTo)
    {
        return fRefuse("a slot change", sender);
    }
    to = from;
    from.fClear();
    fSendLobby(mGameLobby);
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fReceive(tMapVoteMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    tLobbySlot* slot = fLobbyOfSession(session) == &mGameLobby && fHostsLobby(mGameLobby)
                           ? fSlotOf(mGameLobby, sender, message.mLocalIndex)
                           : nullptr;
    if (slot == nullptr)
    {
        return fRefuse("a map vote", sender);
    }
    if (slot->mMapVote != message.mVote)
    {
        slot->mMapVote = message.mVote;
        fSendLobby(mGameLobby);
    }
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fReceive(tHeroConfigMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    tLobbyInfo* lobby = fLobbyOfSession(session);
    tLobbySlot* slot = lobby != nullptr && message.mOwnerMachineId == sender
                           ? fSlotOf(*lobby, sender, message.mLocalIndex)
                           : nullptr;
    if (slot == nullptr)
    {
        return fRefuse("a hero configuration", sender);
    }
    slot->mHeroConfig = message.mHeroConfig;
    if (lobby == &mGameLobby && mOnlineRanked && mSessionController)
    {
        mSessionController->fUpdatePlayerLevel();
    }
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fReceive(tReadyMessage&, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fHostsLobby(mGameLobby))
    {
        return fRefuse("a ready mark", sender);
    }
    for (tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (slot.mMachineId == sender && sender != -1)
        {
            slot.mReady = 1;
        }
    }
}

void tOZMNetwork::fReceive(tCountdownMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fSentByHost(mGameLobby, sender) || message.mPhase > 2)
    {
        return fRefuse("a countdown", sender);
    }
    mGameLobby.mCountdownSeconds = message.mLength;
    mGameLobby.mCountdownElapsed = message.mElapsed;
    fQueueAppNotification(fCountdownNote(message.mPhase));
    fSetCountdownPhase(message.mPhase);
}

void tOZMNetwork::fReceive(tPlayerNameMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    tLobbyInfo* lobby = fLobbyOfSession(session);
    tLobbySlot* slot = lobby != nullptr && message.mOwnerMachineId == sender
                           ? fSlotOf(*lobby, sender, message.mLocalIndex)
                           : nullptr;
    if (slot == nullptr)
    {
        return fRefuse("a player name", sender);
    }
    slot->mDisplayName = message.mName;
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fReceive(tAccountStatusMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    tLobbyInfo* lobby = fLobbyOfSession(session);
    tLobbySlot* slot = lobby != nullptr && message.mOwnerMachineId == sender
                           ? fSlotOf(*lobby, sender, message.mLocalIndex)
                           : nullptr;
    if (slot == nullptr)
    {
        return fRefuse("an account status", sender);
    }
    if (slot->mAccountStatus != message.mAccountStatus)
    {
        slot->mAccountStatus = message.mAccountStatus;
        fQueueAppNotification(cNoteLobbyChanged);
    }
}

void tOZMNetwork::fReceive(tLevelDataMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fSentByHost(mGameLobby, sender))
    {
        return fRefuse("level data", sender);
    }
    mGameLobby.mLevelData = message.mLevelData;
    fQueueAppNotification(mGameLobby.mLevelData.fIsCoop() ? cNoteCoopChanged : cNoteLobbyChanged);
}

void tOZMNetwork::fReceive(tTeamChangeMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    tLobbySlot* slot = mState == cStateGameLobby && fLobbyOfSession(session) == &mGameLobby &&
                               fHostsLobby(mGameLobby) && message.mTeam <= 1
                           ? fSlotOf(mGameLobby, sender, message.mLocalIndex)
                           : nullptr;
    if (slot == nullptr)
    {
        return fRefuse("a team change", sender);
    }
    if (slot->mTeam != message.mTeam)
    {
        slot->mTeam = message.mTeam;
        fSendLobby(mGameLobby);
        fQueueAppNotification(cNoteLobbyChanged);
    }
}
void tOZMNetwork::fReceive(tBuildRefusedMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    // Only the match's host answers for the match's builds, and only to a machine in it.
    if (!fHeardFromMatchHost(session, sender) ||
        (message.mActionType >= tNetBuildActionSync::cTypeCount &&
         !tBuildRefusedMessage::fIsPlayerAction(message.mActionType)))
    {
        return fRefuse("a build refusal", sender);
    }
    fAppSide().fOnBuildActionRefused(message.mPlayerNetId, message.mActionType, message.mX, message.mZ);
}

bool tOZMNetwork::fAnswersBuilds() const noexcept
{
    return (mState == cStateInGame || mTakesRecordsAfterTheEnd) && fHostsLobby(mGameLobby);
}

bool tOZMNetwork::fHeardFromMatchHost(Ekr::s32 session, Ekr::s32 sender) noexcept
{
    return mState == cStateInGame && fLobbyOfSession(session) == &mGameLobby &&
           fSentByHost(mGameLobby, sender) && !fHostsLobby(mGameLobby);
}

void tOZMNetwork::fSendBuildRefusal(Ekr::s32 playerNetId, Ekr::u32 type, Ekr::s32 x, Ekr::s32 z)
{
    if (!fAnswersBuilds())
    {
        return;
    }
    tBuildRefusedMessage message;
    message.mPlayerNetId = playerNetId;
    message.mActionType = type;
    message.mX = x;
    message.mZ = z;
    fSendMessageToSession(message, cGameSession);
}

void tOZMNetwork::fSendBuildAnswers(Ekr::s32 playerNetId, Ekr::u32 carriedOut, Ekr::u32 refused,
                                    Ekr::u32 usesSettled)
{
    if (!fAnswersBuilds())
    {
        return;
    }
    tBuildAnswersMessage message;
    message.mPlayerNetId = playerNetId;
    message.mCarriedOut = carriedOut;
    message.mRefused = refused;
    message.mUsesSettled = usesSettled;
    fSendMessageToSession(message, cGameSession);
}

void tOZMNetwork::fReceive(tBuildAnswersMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    if (!fHeardFromMatchHost(session, sender))
    {
        return fRefuse("a build answer", sender);
    }
    fAppSide().fOnBuildActionsAnswered(message.mPlayerNetId, message.mCarriedOut, message.mRefused,
                                       message.mUsesSettled);
}

void tOZMNetwork::fReceive(tBackToPartyMessage&, Ekr::s32 session, Ekr::s32 sender)
{
    const tLobbyInfo* lobby = fLobbyOfSession(session);
    if (lobby == nullptr || !fSentByHost(*lobby, sender))
    {
        return fRefuse("a return to the party", sender);
    }
    // The host hears its own message with the others: it has gone back already.
    const Ekr::s32 own = lobby == &mGameLobby ? mGameMachineId : mPartyMachineId;
    if (sender != own)
    {
        fReturnToParty();
    }
}

void tOZMNetwork::fReceive(tBackToLobbyMessage&, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fSentByHost(mGameLobby, sender))
    {
        return fRefuse("a return to the lobby", sender);
    }
    fHandleStateEvent(cEventBackToLobby);
}

void tOZMNetwork::fReceive(tFollowIntoGameLobbyMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mPartyLobby || !fSentByHost(mPartyLobby, sender))
    {
        return fRefuse("a game lobby to follow into", sender);
    }
    if (gDebugNetworkEnableFollowPreGameLobbyHostToJoinGameLobby.mValue == 0 || !mSessionController)
    {
        return;
    }
    // The session's address is its lobby: joined once its data are there.
    mJoinTargetName = message.mSessionName;
    mJoinTargetAddress = message.mSessionAddress;
    mSessionController->fRequestLobby(message.mSessionAddress);
}

void tOZMNetwork::fReceive(tRemoveLocalUsersMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    tLobbyInfo* lobby = fLobbyOfSession(session);
    if (lobby == nullptr)
    {
        return fRefuse("a removal of local users", sender);
    }
    if (!fHostsLobby(*lobby))
    {
        // The host removes this machine's users: only the host may.
        if (!fSentByHost(*lobby, sender))
        {
            return fRefuse("a removal of local users", sender);
        }
        if ((message.mMask & 1) != 0)
        {
            fLeaveMultiplayer();
        }
        else if ((message.mMask & 2) != 0)
        {
            fForceLocalPlayerLeave(1);
        }
        return;
    }
    // The host removes the sender's own users named by the mask.
    bool removed = false;
    for (tLobbySlot& slot : lobby->mSlots)
    {
        if (slot.fIsOccupied() && slot.mMachineId == sender && sender != -1 && slot.mLocalIndex < 8 &&
            (message.mMask >> slot.mLocalIndex & 1) != 0)
        {
            slot.fClear();
            removed = true;
        }
    }
    if (!removed)
    {
        return;
    }
    fSendMessage(message, sender, session);
    fSendLobby(*lobby);
    fQueueAppNotification(cNoteLobbyChanged);
}
void tOZMNetwork::fReceive(tJoinRefusedMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    const tLobbyInfo* lobby = fLobbyOfSession(session);
    if (lobby == nullptr || !fSentByHost(*lobby, sender))
    {
        return fRefuse("a join refusal", sender);
    }
    ++mNotices.mJoinsRefused;
    // The reason is the host's text: kept bounded, its printable characters only.
    mLastJoinRefusal.clear();
    for (const char c : message.mReason.fView().substr(0, 64))
    {
        if (c >= ' ' && c <= '~')
        {
            mLastJoinRefusal.push_back(c);
        }
    }
    // Refused for its data, this machine tells what differs by the host's digest.
    if (mLastJoinRefusal == cWrongData)
    {
        const std::string differing = tDataDigest::fDiffering(fAppSide().fDataDigest(), message.mData);
        if (!differing.empty())
        {
            mLastJoinRefusal += ": the host's " + differing + " differ from this machine's";
        }
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: the host refused this machine's join: %s\n",
                     mLastJoinRefusal.c_str());
    }
    if (mJoinByInvitation && (mState == cMessagesStateJoiningParty || mState == cStateJoiningGame))
    {
        fQueueAppNotification(mState == cMessagesStateJoiningParty ? cNoteJoinPreGameLobbyFailed
                                                                   : cNoteJoinGameLobbyFailed,
                              message.mReason);
    }
    fHandleStateEvent(cEventJoinRefused);
    nimbral::ResultRelayer* relayer = fTrackRequest("LeaveSession", fShortTimeoutMs());
    if (relayer != nullptr && mSessionController)
    {
        mSessionController->Leave(*relayer, session);
    }
}
void tOZMNetwork::fReceive(tGameLobbyFromPartyMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    // From the party's host to its party, or from a game's host to a machine it invited.
    const tLobbyInfo* lobby = fLobbyOfSession(session);
    if (lobby == nullptr || (!fSentByHost(mPartyLobby, sender) && !fSentByHost(*lobby, sender)))
    {
        return fRefuse("a game lobby", sender);
    }
    mGameLobby = message.mLobby;
    fHandleStateEvent(cEventGameLobbyFromParty);
}

void tOZMNetwork::fReceive(tMatchStartMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fSentByHost(mGameLobby, sender))
    {
        return fRefuse("a match start", sender);
    }
    // A match already running (the host's own start among them, or a start the host sent
    // again) is not started again; a start that finds this machine outside the game lobby
    // (its lobby record not there yet) is dropped, and the host sends it again.
    if (!fHandleStateEvent(cEventMatchStart))
    {
        if (mState != cStateInGame)
        {
            fDrop("a match start", sender, "this machine is not in the game lobby yet");
        }
        return;
    }
    mGameLobby = message.mLobby;
    fResetInGame();
    fBeginMatch(message.mRandomBase);
}

void tOZMNetwork::fReceive(tStartLevelMessage&, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fSentByHost(mGameLobby, sender))
    {
        return fRefuse("a level start", sender);
    }
    fLoadMatchLevel();
}

void tOZMNetwork::fReceive(tMatchSetUpMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fSentByHost(mGameLobby, sender))
    {
        return fRefuse("a match set-up", sender);
    }
    if (mState != cStateInGame)
    {
        return fDrop("a match set-up", sender, "this machine is not in a match");
    }
    // A set-up the host sent again changes nothing: the host's streams are made once.
    if (mMatchSetUp)
    {
        return;
    }
    mMatchSetUp = true;
    // The host hears its own set-up too: its streams were made as it set the match up, and its
    // rounds started with its level.
    if (sender != mGameMachineId)
    {
        // The host sets the match up once every machine's level is there, its own too: its mark
        // need not have come before.
        if (tStreamList* const list = fPeerList(sender))
        {
            list->mReady = true;
        }
        fCreateStreamFor(sender);
        fSeatPlayersWithoutUser();
        if (tLevelLogic* level = tLevelLogic::fCurrent())
        {
            level->fStartRoundsFromMessage(message.mLevelLogicValue);
        }
    }
}

void tOZMNetwork::fReceive(tHostCameraMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    if (fLobbyOfSession(session) != &mGameLobby || !fSentByHost(mGameLobby, sender))
    {
        return fRefuse("a host camera", sender);
    }
    if (gDebugNetworkUseHostCamera.mValue == 0 || !mCamera.mValid)
    {
        return;
    }
    // A camera made of infinities or NaNs is no camera.
    for (const auto& vector : message.mVectors)
    {
        for (const Ekr::f32 value : vector)
        {
            if (!std::isfinite(value))
            {
                return fRefuse("a host camera", sender);
            }
        }
    }
    std::memcpy(mCamera.mVectors, message.mVectors, sizeof(mCamera.mVectors));
}

Ekr::s32 tOZMNetwork::fFreeSlots(const tLobbyInfo& lobby) noexcept
{
    Ekr::s32 free = lobby.mLevelData.fIsCoop() ? 2 : gNetworkMaxPlayerCount.mValue;
    for (const tLobbySlot& slot : lobby.mSlots)
    {
        free -= slot.fIsOccupied() ? 1 : 0;
    }
    return free;
}

bool tOZMNetwork::fPlaceSlot(tLobbyInfo& lobby, const tLobbySlot& slot) noexcept
{
    for (tLobbySlot& held : lobby.mSlots)
    {
        if (held.fIsOccupied() && held.mPlatformUserId == slot.mPlatformUserId)
        {
            held = slot;
            return true;
        }
    }
    for (tLobbySlot& free : lobby.mSlots)
    {
        if (!free.fIsOccupied())
        {
            free = slot;
            return true;
        }
    }
    return false;
}

void tOZMNetwork::fRefuseJoin(const char* reason, const tJoinRequestMessage& request, Ekr::s32 session,
                              Ekr::s32 sender, const std::string& detail, const tDataDigest& data)
{
    // The host says so as the joiner hears it: a refused join changes nothing here.
    // (A request of another version is read no further than its name.)
    const std::string players = request.mSlots.empty()
                                    ? std::string()
                                    : " for " + std::to_string(request.mSlots.size()) +
                                          (request.mSlots.size() == 1 ? " player" : " players");
    Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: the join request of machine %d%s refused: %s%s\n",
                 static_cast<int>(sender), players.c_str(), reason, detail.c_str());
    tJoinRefusedMessage refusal;
    refusal.mReason = Ekr::tStringPtr(reason);
    refusal.mData = data;
    fSendMessage(refusal, sender, session);
}

void tOZMNetwork::fReceive(tJoinRequestMessage& message, Ekr::s32 session, Ekr::s32 sender)
{
    tLobbyInfo* lobby = fLobbyOfSession(session);
    if (lobby == nullptr || sender == -1)
    {
        return fRefuse("a join request", sender);
    }
    if (!message.mNameMatches)
    {
        return fRefuseJoin("WrongVersion", message, session, sender);
    }
    // Machines whose data trees differ in what decides a match would play two matches: the
    // joiner hears the host's digest and says so too. A joiner that sent none is not asked.
    const tDataDigest mine = fAppSide().fDataDigest();
    if (const std::string differing = tDataDigest::fDiffering(mine, message.mData); !differing.empty())
    {
        return fRefuseJoin(cWrongData, message, session, sender,
                           " (its " + differing + " differ from this machine's)", mine);
    }
    // A machine asks for its own players only: slots of other machines or without a user are
    // not its to ask for.
    for (const tLobbySlot& slot : message.mSlots)
    {
        if (slot.mMachineId != sender || !slot.fIsOccupied())
        {
            return fRefuse("a join request", sender);
        }
    }
    const auto held = [](const tLobbyInfo& in, const tLobbySlot& slot)
    {
        for (const tLobbySlot& mine : in.mSlots)
        {
            if (mine.fIsOccupied() && mine.mPlatformUserId == slot.mPlatformUserId)
            {
                return true;
            }
        }
        return false;
    };
    if (mState == cStatePartyLobby && lobby == &mPartyLobby && fHostsLobby(mPartyLobby))
    {
        if (message.mInvited == 0)
        {
            return fRefuseJoin("IsNotInvited", message, session, sender);
        }
        if (fFreeSlots(mPartyLobby) < static_cast<Ekr::s32>(message.mSlots.size()))
        {
            return fRefuseJoin("LobbyIsFull", message, session, sender);
        }
        for (tLobbySlot& slot : message.mSlots)
        {
            if (!held(mPartyLobby, slot))
            {
                slot.mGroupId = mPartyLobby.mSlots[0].mGroupId;
                fPlaceSlot(mPartyLobby, slot);
            }
        }
        fSendLobby(mPartyLobby);
        return fQueueAppNotification(cNoteLobbyChanged);
    }
    if (mState == cStateGameLobby && lobby == &mGameLobby && fHostsLobby(mGameLobby))
    {
        Ekr::s32 fresh = 0;
        for (const tLobbySlot& slot : message.mSlots)
        {
            fresh += held(mGameLobby, slot) ? 0 : 1;
        }
        const bool invited = message.mInvited != 0;
        const Ekr::u8 mode = mGameLobby.mLevelData.mModeFlags;
        if (fFreeSlots(mGameLobby) < fresh)
        {
            return fRefuseJoin("LobbyIsFull", message, session, sender);
        }
        if ((mode & tLevelData::cModeCustomised) != 0 && !invited)
        {
            return fRefuseJoin("IsNotInvited", message, session, sender);
        }
        if (invited && mOnlineRanked)
        {
            // A team holds half of the lobby; the party joins the first slot's team.
            const Ekr::s32 team = mGameLobby.mSlots[0].mTeam;
            Ekr::s32 places = gNetworkMaxPlayerCount.mValue / 2;
            for (const tLobbySlot& slot : mGameLobby.mSlots)
            {
                places -= slot.fIsOccupied() && slot.mTeam == team ? 1 : 0;
            }
            if (places < fresh)
            {
                return fRefuseJoin("LobbyIsFull", message, session, sender);
            }
        }
        for (tLobbySlot& slot : message.mSlots)
        {
            if (invited)
            {
                slot.mGroupId = mPartyLobby.mSlots[0].mGroupId;
                fPlaceSlot(mPartyLobby, slot);
            }
            fPlaceSlot(mGameLobby, slot);
        }
        if (invited)
        {
            tLobbyRecordMessage party;
            party.mLobby = mPartyLobby;
            fSendMessageToSession(party, cPartySession);
            tGameLobbyFromPartyMessage game;
            game.mLobby = mGameLobby;
            fSendMessage(game, sender, session);
        }
        // The newcomers take their teams; the balanced lobby goes to all.
        fBalanceTeams();
        bool teams[2] = {false, false};
        for (const tLobbySlot& slot : mGameLobby.mSlots)
        {
            if (slot.fIsOccupied() && slot.mTeam >= 0 && slot.mTeam <= 1)
            {
                teams[slot.mTeam] = true;
            }
        }
        if (teams[0] && teams[1] && mCountdownPhase != 0)
        {
            const Ekr::s64 longer =
                Ekr::s64(mGameLobby.mCountdownSeconds) +
                Ekr::s64(message.mSlots.size()) * gDebugNetworkIncreaseCountingdownInSec.mValue;
            mGameLobby.mCountdownSeconds =
                static_cast<Ekr::s32>(std::min<Ekr::s64>(longer, gNetworkLobbyEnterMapTimeS.mValue));
            tCountdownMessage countdown;
            countdown.mPhase = mCountdownPhase;
            countdown.mLength = mGameLobby.mCountdownSeconds;
            countdown.mElapsed = mGameLobby.mCountdownElapsed;
            fSendMessageToSession(countdown, cGameSession);
            fQueueAppNotification(mCountdownPhase == 1 ? cNoteBeginCountdown : cNotePauseCountdown);
        }
        if (mOnlineRanked && mSessionController)
        {
            mSessionController->fUpdatePlayerLevel();
        }
        return;
    }
    // A machine sends its request again until it is taken in: one that the game lobby holds
    // already, whose repeat arrives once the match has started, is not refused (a refusal would
    // make it leave the match).
    if (mState == cStateInGame && lobby == &mGameLobby && fHostsLobby(*lobby) && !message.mSlots.empty() &&
        std::all_of(message.mSlots.begin(), message.mSlots.end(),
                    [&](const tLobbySlot& slot) { return held(*lobby, slot); }))
    {
        return;
    }
    fRefuseJoin("HostAlreadyInGameMap", message, session, sender);
}
} // namespace Gav
