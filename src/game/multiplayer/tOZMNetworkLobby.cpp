// The session state machine and the game lobby's flow to the match and back: the table every
// session operation consults first, the teams, the countdown, the match start from one random
// base, the slot players and their command streams, the in-game sends and the bandwidth
// monitor, and the debug menu's network commands.

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/ui/FuiServices.hpp"
#include "game/level/net/tNetObjectRegistry.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/player/tPlayer.hpp"
#include "game/multiplayer/tNetObjectController.hpp"
#include "game/multiplayer/tNetworkClock.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"
#include "game/multiplayer/tGameVoiceChatController.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Gav
{
namespace
{
constexpr Ekr::u32 cEventHostStartsMatch = 13;
constexpr Ekr::u32 cEventHostReturns = 14;
constexpr Ekr::u32 cEventMemberReturns = 15;
constexpr Ekr::u32 cEventMatchEnded = 27;
// The request tracker's names of a match's sends.
constexpr const char* cUnicastRequest = "Unicast";
constexpr const char* cBroadcastRequest = "Broadcast";

// (state, event, next state) for every pair that leads somewhere.
struct tTransition
{
    Ekr::s8 mState;
    Ekr::u8 mEvent;
    Ekr::s8 mNext;
};
constexpr tTransition cTransitions[] = {
    {0, 0, 1},   {0, 1, 1},                                                       //
    {1, 2, 3},   {1, 9, 2},                                                       //
    {2, 10, 4},  {2, 17, 1},  {2, 21, 1},                                         //
    {3, 19, 4},  {3, 20, 4},  {3, 16, 1},                                         //
    {4, 2, 8},   {4, 3, 5},   {4, 5, 9},   {4, 7, 7},  {4, 9, 7}, {4, 16, 1}, {4, 23, 1}, //
    {5, 4, 6},   {5, 16, 4},  {5, 26, 4},                                         //
    {6, 2, 8},   {6, 8, 7},   {6, 5, 9},                                          //
    {7, 10, 9},  {7, 17, 6},  {7, 21, 6},  {7, 16, 1},                            //
    // A local-network game lobby's creation completes from state 8 too.
    {8, 20, 9},  {8, 19, 4},                                                      //
    {9, 3, 5},   {9, 5, 9},   {9, 6, 4},   {9, 22, 4}, {9, 7, 7}, {9, 11, 10}, {9, 13, 10}, {9, 16, 1},
    {10, 12, 9}, {10, 14, 9}, {10, 15, 9}, {10, 27, 9}, {10, 16, 1}, {10, 22, 4},
};

// This machine's copy of another machine's player starts the level as the player's own machine
// starts him (reset, with the level's money), so that replaying his purchases keeps his money
// here as it is there. He is no player of this application, whose players the level starts.
void fStartSeatCopyForLevel(tPlayer& copy)
{
    if (const tLevelLogic* const level = tLevelLogic::fCurrent())
    {
        copy.fResetForLevel();
        copy.fSetMoney(level->fStartingMoney(false));
    }
}

// An online ranked lobby: online, neither co-operative nor customised.
bool fIsRanked(const tLevelData& level) noexcept
{
    return (level.mModeFlags & (tLevelData::cModeOnline | tLevelData::cModeCoop | tLevelData::cModeCustomised)) ==
           tLevelData::cModeOnline;
}

Ekr::s32 fTeamIndex(Ekr::s32 team) noexcept
{
    return team >= 0 && team <= 1 ? team : tLobbySlot::cTeamUnassigned;
}
} // namespace

// The state machine -----------------------------------------------------------------------

Ekr::s32 tOZMNetwork::fNextState(Ekr::s32 state, Ekr::u32 event) noexcept
{
    for (const tTransition& t : cTransitions)
    {
        if (t.mState == state && t.mEvent == event)
        {
            return t.mNext;
        }
    }
    return state;
}

bool tOZMNetwork::fHandleStateEvent(Ekr::u32 event)
{
    mStateEvents.push_back(event);
    const Ekr::s32 next = fNextState(mState, event);
    if (next == mState)
    {
        return false;
    }
    const Ekr::s32 old = mState;
    mState = next;
    fQueueAppNotification(cNoteGameStateChanged);
    fLeaveState(old);
    if (next == cStateIdle)
    {
        mJoinByInvitation = false;
        mJoinGameByInvitation = false;
    }
    return true;
}

void tOZMNetwork::fLeaveState(Ekr::s32 state)
{
    if (state != cStateGameLobby)
    {
        return;
    }
    fSetCountdownPhase(0);
    fStop(mSearchWatch);
    fStop(mCountdownWatch);
    fStop(mReturnWatch);
    fQueueAppNotification(fCountdownNote(0));
}

// Sessions --------------------------------------------------------------------------------

bool tOZMNetwork::fIsPartySessionHost() const noexcept
{
    if (mNetworked == 0)
    {
        return true;
    }
    return mPartySession.sessionRefId != 0xFFFFFFFFu && fHostsLobby(mPartyLobby);
}

bool tOZMNetwork::fScanSessions()
{
    if (mNetworked == 0 || !fIsPartySessionHost() || !fHandleStateEvent(3))
    {
        return false;
    }
    fStart(mSearchWatch, 0);
    mLanAskedAtMs = 0;
    mRoomsSearched = 0;
    nimbral::ResultRelayer* relayer = fTrackRequest("ScanSessions", fShortTimeoutMs());
    if (relayer != nullptr && mSessionController)
    {
        mSessionController->DiscoverSessions(*relayer);
    }
    mJoinByInvitation = false;
    mJoinGameByInvitation = false;
    return true;
}

bool tOZMNetwork::fCreateSession()
{
    if (!fHandleStateEvent(2))
    {
        return false;
    }
    nimbral::ResultRelayer* relayer =
        mNotInitialised == 0 ? fTrackRequest("CreateSession", fLongTimeoutMs()) : nullptr;
    bool asked = false;
    if (relayer != nullptr && mSessionController)
    {
        nimbral::sonvel::SessionDescriptor descriptor;
        nimbral::sonvel::SessionKey key;
        asked = mSessionController->CreateSession(*relayer, descriptor, key, 1, 0, false, false, 0xFFFFFFFFu)
                    .GetCode() >= 0;
    }
    if (!asked)
    {
        // The creation failed at once: the lobby is played here alone.
        fOnSessionCreateFailed("");
        return false;
    }
    mJoinByInvitation = false;
    mJoinGameByInvitation = false;
    return true;
}

bool tOZMNetwork::fIsInternetAvailable() const
{
    return mSettings.mInternetAvailable ? mSettings.mInternetAvailable() : Ekr::fIsInternetAvailable();
}

Ekr::u32 tOZMNetwork::fFoundSessionCount() const noexcept
{
    return mSessionController ? static_cast<Ekr::u32>(mSessionController->fSearchResults().size()) : 0u;
}

std::string tOZMNetwork::fFoundSessionHost(Ekr::u32 index) const
{
    if (!mSessionController || index >= mSessionController->fSearchResults().size())
    {
        return std::string();
    }
    return mSessionController->fSearchResults()[index]->mHost.address.Get().ToString().CStr();
}

bool tOZMNetwork::fInviteFriends()
{
    if (fIsInternetAvailable() && mSessionController)
    {
        return mSessionController->fInviteFriends();
    }
    fAppSide().fShowInvitations(false);
    return true;
}

void tOZMNetwork::fAdoptLobbySettings(const tLobbyInfo& lobby)
{
    if (&lobby != &mPartyLobby)
    {
        mPartyLobby.mLevelData = lobby.mLevelData;
    }
    if (mNetworked != 0 && mPartySession.sessionRefId != 0xFFFFFFFFu && fHostsLobby(mPartyLobby))
    {
        fSendLobby(mPartyLobby);
    }
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fVoteCandidates(Ekr::s32& first, Ekr::s32& second) noexcept
{
    if (first == second)
    {
        second = first == 0 ? 1 : first - 1;
    }
}

void tOZMNetwork::fFreshLevelData(tLobbyInfo& lobby)
{
    Ekr::s32 first = mSettings.mDrawMap ? mSettings.mDrawMap() : 0;
    Ekr::s32 second = mSettings.mDrawMap ? mSettings.mDrawMap() : 0;
    fVoteCandidates(first, second);
    if (gNetworkDebugHeadToHeadMapIndex.mValue >= 0)
    {
        first = second = gNetworkDebugHeadToHeadMapIndex.mValue;
    }
    tLevelData& level = lobby.mLevelData;
    level.mMapIds = {first, second};
    for (Ekr::s32& value : level.mDrawn)
    {
        const Ekr::f32 r = mSettings.mRandom ? mSettings.mRandom() : Ekr::tRandom::fObjectiveRand().fFloatZeroToOne();
        value = static_cast<Ekr::s32>(std::floor(Ekr::f64(r) * 3.0 + 0.5));
    }
    if (&lobby == &mPartyLobby)
    {
        level.mCustomise[1] = gNetworkDebugToyBoxHPCustomize.mValue;
        level.mCustomise[2] = gNetworkDebugStartingMoneyCustomize.mValue;
        level.mKeys[0] = gNetworkDebugThemeCustomize.mValue;
    }
}

bool tOZMNetwork::fTurnPartyIntoGameLobby(const tLobbyInfo& record)
{
    if (!fHandleStateEvent(5))
    {
        return false;
    }
    mGameSession = mPartySession;
    mGameMachineId = mPartyMachineId;
    mGameLobby = record;
    mGameLobby.mRecordNumber = tLobbyInfo::cGameLobby;
    fFreshLevelData(mGameLobby);
    if (fHostsLobby(mPartyLobby))
    {
        if (mNetworked != 0)
        {
            if (mSessionController)
            {
                mSessionController->fSetOnlineRanked(fIsRanked(mGameLobby.mLevelData));
            }
            tGameLobbyFromPartyMessage message;
            message.mLobby = mGameLobby;
            fSendMessageToSession(message, cPartySession);
        }
        fBalanceTeams();
    }
    fQueueAppNotification(cNoteLobbyChanged);
    return true;
}

void tOZMNetwork::fSearchTick(Ekr::f32)
{
    ++mNotices.mStateTicks[1];
    if (mNetworked == 0)
    {
        return;
    }
    const std::size_t results = mSessionController ? mSessionController->fSearchResults().size() : 0;
    const Ekr::u32 elapsed = fElapsedMs(mSearchWatch);
    if (mOnlineMode == 0)
    {
        if (mSearchWatch.mRunning && elapsed > Ekr::u32(std::max(gNetworkLANSearchingTimeoutInSec.mValue, 0)) * 1000u)
        {
            fStop(mSearchWatch);
            if (mListsSearchResults)
            {
                // The list is complete: the person picks from it (or searches again).
                fQueueAppNotification(cNoteSearchUpdate);
            }
            else
            {
                fCreateSession();
            }
        }
        else if (results != 0 && !mListsSearchResults)
        {
            fJoinSession(0);
        }
        else if (mSearchWatch.mRunning && elapsed - mLanAskedAtMs >= cLanSearchRepeatMs && mSessionController)
        {
            mLanAskedAtMs = elapsed;
            mSessionController->fRepeatLanDiscovery();
        }
        return;
    }
    if (elapsed > Ekr::u32(std::max(gNetworkOnlineSearchingTimeoutInSec.mValue, 0)) * 1000u || results == 0)
    {
        fStop(mSearchWatch);
        fTurnPartyIntoGameLobby(mPartyLobby);
        return;
    }
    fJoinSession(0);
    fQueueAppNotification(cNoteSearchUpdate);
}

void tOZMNetwork::fPartyLobbyTick()
{
    ++mNotices.mStateTicks[0];
    fMoveChatterToSession(static_cast<Ekr::s32>(mPartySession.sessionRefId));
}

// Stop-watches ----------------------------------------------------------------------------

void tOZMNetwork::fStart(tNetworkStopWatch& watch, Ekr::u32 fromMs) noexcept
{
    watch.mRunning = true;
    watch.mKeptMs = fromMs;
    watch.mStartMs = mClock->GetElapsedMilliseconds();
}

void tOZMNetwork::fStop(tNetworkStopWatch& watch) noexcept
{
    watch.mKeptMs = fElapsedMs(watch);
    watch.mRunning = false;
}

Ekr::u32 tOZMNetwork::fElapsedMs(const tNetworkStopWatch& watch) const noexcept
{
    return watch.mRunning ? watch.mKeptMs + (mClock->GetElapsedMilliseconds() - watch.mStartMs) : watch.mKeptMs;
}

void tOZMNetwork::fSetCountdownPhase(Ekr::u8 phase) noexcept
{
    mCountdownPhase = phase;
    if (phase == 0)
    {
        mCountdownWatch = tNetworkStopWatch();
    }
    else if (phase == 1)
    {
        const Ekr::s32 elapsed = std::max(mGameLobby.mCountdownElapsed, 0);
        fStart(mCountdownWatch, static_cast<Ekr::u32>(std::min(elapsed, 1 << 20)) * 1000u);
    }
    else
    {
        fStop(mCountdownWatch);
    }
}

// Lobby requests and teams ----------------------------------------------------------------

void tOZMNetwork::fSendLobby(const tLobbyInfo& lobby)
{
    tLobbyRecordMessage record;
    record.mLobby = lobby;
    fSendMessageToSession(record, &lobby == &mGameLobby ? cGameSession : cPartySession);
}

void tOZMNetwork::fSendCountdown()
{
    tCountdownMessage countdown;
    countdown.mPhase = mCountdownPhase;
    countdown.mLength = mGameLobby.mCountdownSeconds;
    countdown.mElapsed = mGameLobby.mCountdownElapsed;
    fSendMessageToSession(countdown, cGameSession);
}

void tOZMNetwork::fRequestSlotChange(Ekr::u32 from, Ekr::u32 to)
{
    if (from == to)
    {
        return;
    }
    if (!fHostsLobby(mGameLobby))
    {
        tChangeSlotMessage change;
        change.mFrom = static_cast<Ekr::u8>(std::min<Ekr::u32>(from, 255));
        change.mTo = static_cast<Ekr::u8>(std::min<Ekr::u32>(to, 255));
        fSendMessage(change, mGameLobby.mHostMachineId, static_cast<Ekr::s32>(mGameSession.sessionRefId));
        return;
    }
    if (from >= tLobbyInfo::cSlotCount || to >= tLobbyInfo::cSlotCount || !mGameLobby.mSlots[from].fIsOccupied())
    {
        return;
    }
    std::swap(mGameLobby.mSlots[from], mGameLobby.mSlots[to]);
    fSendLobby(mGameLobby);
    fQueueAppNotification(cNoteLobbyChanged);
}

void tOZMNetwork::fRequestOwnSlotChange(Ekr::u32 to)
{
    // The first local user's slot: this machine's, local index 0.
    for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
    {
        const tLobbySlot& slot = mGameLobby.mSlots[i];
        if (slot.fIsOccupied() && slot.mMachineId == mGameMachineId && mGameMachineId != -1 && slot.mLocalIndex == 0)
        {
            return fRequestSlotChange(i, to);
        }
    }
}

void tOZMNetwork::fRequestTeamChange(Ekr::s32 machine, Ekr::u32 localIndex, Ekr::s32 team)
{
    if (!fHostsLobby(mGameLobby))
    {
        tTeamChangeMessage change;
        change.mTeam = static_cast<Ekr::u8>(team);
        change.mLocalIndex = static_cast<Ekr::s32>(localIndex);
        fSendMessage(change, mGameLobby.mHostMachineId, static_cast<Ekr::s32>(mGameSession.sessionRefId));
        return;
    }
    tLobbySlot* slot = fSlotOf(mGameLobby, machine, static_cast<Ekr::s32>(localIndex));
    if (slot != nullptr && team >= 0 && team <= 1 && slot->mTeam != team)
    {
        slot->mTeam = team;
        fSendLobby(mGameLobby);
        fQueueAppNotification(cNoteLobbyChanged);
    }
}

void tOZMNetwork::fVoteForMap(Ekr::u32 localIndex, Ekr::s32 vote)
{
    if (!fHostsLobby(mGameLobby))
    {
        tMapVoteMessage message;
        message.mLocalIndex = static_cast<Ekr::u8>(localIndex);
        message.mVote = vote;
        fSendMessage(message, mGameLobby.mHostMachineId, static_cast<Ekr::s32>(mGameSession.sessionRefId));
        return;
    }
    if (tLobbySlot* slot = fSlotOf(mGameLobby, mGameMachineId, static_cast<Ekr::s32>(localIndex)))
    {
        slot->mMapVote = vote;
        fSendLobby(mGameLobby);
        fQueueAppNotification(cNoteLobbyChanged);
    }
}

void tOZMNetwork::fBalanceTeams()
{
    if (mState != cStateGameLobby)
    {
        return;
    }
    tLobbySlot* slots = mGameLobby.mSlots;
    const auto count = [&](Ekr::s32 team)
    {
        Ekr::s32 n = 0;
        for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
        {
            n += slots[i].fIsOccupied() && fTeamIndex(slots[i].mTeam) == team ? 1 : 0;
        }
        return n;
    };
    if (mGameLobby.mLevelData.fIsCoop())
    {
        for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
        {
            slots[i].mTeam = slots[i].fIsOccupied() ? 0 : slots[i].mTeam;
        }
    }
    else
    {
        if (fIsRanked(mGameLobby.mLevelData))
        {
            // The party's group plays together; another group keeps together on the other side.
            const Ekr::u64 party = mPartyLobby.mSlots[0].mGroupId;
            for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
            {
                if (slots[i].fIsOccupied())
                {
                    slots[i].mTeam = slots[i].mGroupId == party ? 0 : tLobbySlot::cTeamUnassigned;
                }
            }
            for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
            {
                if (!slots[i].fIsOccupied() || slots[i].mTeam != tLobbySlot::cTeamUnassigned)
                {
                    continue;
                }
                bool moved = false;
                for (Ekr::u32 j = i + 1; j < tLobbyInfo::cSlotCount; ++j)
                {
                    if (slots[j].fIsOccupied() && slots[j].mGroupId == slots[i].mGroupId)
                    {
                        slots[j].mTeam = 1;
                        moved = true;
                    }
                }
                if (moved)
                {
                    slots[i].mTeam = 1;
                }
            }
        }
        for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
        {
            if (slots[i].fIsOccupied() && fTeamIndex(slots[i].mTeam) == tLobbySlot::cTeamUnassigned)
            {
                slots[i].mTeam = count(1) < count(0) ? 1 : 0;
            }
        }
    }
    fSendLobby(mGameLobby);
    fQueueAppNotification(cNoteLobbyChanged);
}

// The game lobby's tick -------------------------------------------------------------------

void tOZMNetwork::fGameLobbyTick(Ekr::f32 frameTime)
{
    ++mNotices.mStateTicks[2];
    if (mNetworked == 0)
    {
        return;
    }
    fMoveChatterToSession(static_cast<Ekr::s32>(mGameSession.sessionRefId));
    const Ekr::u8 screen = mSettings.mScreenMode ? mSettings.mScreenMode() : 0;
    if (screen == 0 && mGameMachineId != -1 && !mSeatsReadyHeld)
    {
        bool marked = false;
        for (tLobbySlot& slot : mGameLobby.mSlots)
        {
            if (slot.mMachineId == mGameMachineId && slot.fIsOccupied() && slot.mReady == 0)
            {
                slot.mReady = 1;
                marked = true;
            }
        }
        if (marked && !fHostsLobby(mGameLobby))
        {
            tReadyMessage ready;
            fSendMessage(ready, mGameLobby.mHostMachineId, static_cast<Ekr::s32>(mGameSession.sessionRefId));
        }
    }
    if (mCountdownWatch.mRunning && mCountdownPhase == 1)
    {
        mGameLobby.mCountdownElapsed = static_cast<Ekr::s32>(fElapsedMs(mCountdownWatch) / 1000);
    }
    else if (mReturnWatch.mRunning)
    {
        mGameLobby.mCountdownElapsed = static_cast<Ekr::s32>(fElapsedMs(mReturnWatch) / 1000);
        if (screen == 0 || mGameLobby.mCountdownElapsed >= mGameLobby.mCountdownSeconds)
        {
            fStop(mReturnWatch);
            fQueueAppNotification(fCountdownNote(0));
            if (screen != 0)
            {
                ++mNotices.mFrontEndLoads;
                fAppSide().fLoadFrontEnd();
            }
        }
    }
    if (!fHostsLobby(mGameLobby) || !fIsRanked(mGameLobby.mLevelData))
    {
        return;
    }
    // Reservations run out on the host.
    const Ekr::f64 stepMs = std::floor(Ekr::f64(frameTime) * 1000.0);
    bool freed = false;
    for (tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (slot.mReserved == 0)
        {
            continue;
        }
        if (Ekr::f64(slot.mReservationMs) <= stepMs)
        {
            slot.fClear();
            freed = true;
        }
        else
        {
            slot.mReservationMs -= static_cast<Ekr::s32>(stepMs);
        }
    }
    if (freed)
    {
        fSendLobby(mGameLobby);
        fQueueAppNotification(cNoteLobbyChanged);
    }
    Ekr::s32 teams[3] = {0, 0, 0};
    Ekr::s32 vote = -2;
    Ekr::u32 agreeing = 0;
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (!slot.fIsOccupied())
        {
            continue;
        }
        if (slot.mReady == 0)
        {
            return;
        }
        ++teams[fTeamIndex(slot.mTeam)];
        if (slot.mMapVote != -1 && (vote == -2 || vote == slot.mMapVote))
        {
            vote = slot.mMapVote;
            ++agreeing;
        }
    }
    if (gNetworkForceCountingdown.mValue == 0 && (teams[0] == 0 || teams[1] == 0))
    {
        if (mCountdownWatch.mRunning)
        {
            fSetCountdownPhase(0);
            fSendCountdown();
            fQueueAppNotification(fCountdownNote(mCountdownPhase));
        }
        return;
    }
    if (!mCountdownWatch.mRunning)
    {
        mGameLobby.mCountdownSeconds = gNetworkLobbyEnterMapTimeS.mValue;
        if (mCountdownPhase != 2)
        {
            mGameLobby.mCountdownElapsed = 0;
        }
        fSetCountdownPhase(1);
        fSendCountdown();
        fQueueAppNotification(fCountdownNote(1));
        return;
    }
    if (mGameLobby.mCountdownElapsed >= mGameLobby.mCountdownSeconds || agreeing == tLobbyInfo::cSlotCount)
    {
        mGameLobby.mCountdownSeconds = 0;
        mGameLobby.mCountdownElapsed = 0;
        fStartMatchIfReady();
        fStop(mCountdownWatch);
    }
}

// The match start -------------------------------------------------------------------------

Ekr::u32 tOZMNetwork::fRandomBaseOf(Ekr::f64 r) noexcept
{
    if (!(r >= 0.0))
    {
        r = 0.0;
    }
    const Ekr::f64 scaled = std::floor(std::min(r, 1.0) * 4294967296.0 + 0.5);
    return static_cast<Ekr::u32>(static_cast<Ekr::u64>(scaled) & 0xFFFFFFFFull);
}

bool tOZMNetwork::fStartMatchIfReady()
{
    if (!fHostsLobby(mGameLobby))
    {
        return false;
    }
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (slot.fIsOccupied() && slot.mReady == 0)
        {
            return false;
        }
    }
    if (fIsRanked(mGameLobby.mLevelData))
    {
        // The theme of a hero of the highest level, drawn among the equal ones.
        std::vector<const tHeroConfigInfo*> heroes;
        Ekr::u32 highest = 0;
        for (const tLobbySlot& slot : mGameLobby.mSlots)
        {
            if (!slot.fIsOccupied() || !slot.mHeroConfig)
            {
                continue;
            }
            const Ekr::u32 level = slot.mHeroConfig->fLevel();
            if (heroes.empty() || level > highest)
            {
                heroes.clear();
                highest = level;
            }
            if (level == highest)
            {
                heroes.push_back(slot.mHeroConfig.fGetRawPtr());
            }
        }
        if (!heroes.empty())
        {
            const Ekr::f32 r =
                mSettings.mRandom ? mSettings.mRandom() : Ekr::tRandom::fObjectiveRand().fFloatZeroToOne();
            const Ekr::f64 at = std::floor(Ekr::f64(heroes.size() - 1) * std::clamp(Ekr::f64(r), 0.0, 1.0) + 0.5);
            mGameLobby.mLevelData.mKeys[0] = fAppSide().fHeroTheme(*heroes[static_cast<std::size_t>(at)]);
        }
        // The candidate most voted for; a tie keeps the first.
        Ekr::u32 first = 0;
        Ekr::u32 other = 0;
        for (const tLobbySlot& slot : mGameLobby.mSlots)
        {
            if (slot.fIsOccupied() && slot.mMapVote != -1)
            {
                (slot.mMapVote == 0 ? first : other) += 1;
            }
        }
        // The level record's reserved word carries the winning candidate.
        mGameLobby.mLevelData.mReserved = first < other ? 1u : 0u;
    }
    if (!fHandleStateEvent(cEventHostStartsMatch))
    {
        return false;
    }
    fResetInGame();
    if (mNetworked == 0)
    {
        fAttachSlotPlayers(mGameLobby);
        return true;
    }
    const Ekr::f32 r = mSettings.mRandom ? mSettings.mRandom() : Ekr::tRandom::fObjectiveRand().fFloatZeroToOne();
    const Ekr::u32 base = fRandomBaseOf(r);
    mMatchStart.mLobby = mGameLobby;
    mMatchStart.mRandomBase = base;
    mMatchStartSent = true;
    fSendMessageToSession(mMatchStart, cGameSession);
    fBeginMatch(base);
    return true;
}

void tOZMNetwork::fBeginMatch(Ekr::u32 base)
{
    mRandomBase = base;
    if (mMasterObjectId == -1)
    {
        fCreateMasterObject();
    }
    fAttachSlotPlayers(mGameLobby);
    fCreateCommandStreams(base);
}

bool tOZMNetwork::fCreateMasterObject()
{
    ++mNotices.mMasterObjectRequests;
    nimbral::ResultRelayer* relayer = mNetObject ? fTrackRequest("Create Master Object", cMasterObjectLimitMs) : nullptr;
    return relayer != nullptr &&
           mNetObject->CreateObject(*relayer, static_cast<nimbral::S32>(mGameSession.sessionRefId), 0).GetCode() >=
               nimbral::EResult::Ok;
}

// Slot players and streams ----------------------------------------------------------------

tPlayer* tNetworkAppSide::fSeatRemotePlayer(Ekr::tUser& user, Ekr::s32 /*team*/)
{
    mSeatedRemoteUsers.push_back(user.fSteamId());
    return nullptr;
}

void tOZMNetwork::fAttachSlotPlayers(const tLobbyInfo& lobby)
{
    Ekr::s32 counters[3] = {0, 0, 0};
    for (const tLobbySlot& slot : lobby.mSlots)
    {
        if (slot.mMachineId == -1)
        {
            continue;
        }
        const Ekr::s32 team = fTeamIndex(slot.mTeam);
        fAttachSlotPlayer(slot, counters[team]++ + team * 2);
    }
}

void tOZMNetwork::fAttachSlotPlayer(const tLobbySlot& slot, Ekr::s32 playerId)
{
    // A seat's user that already has a record (its seat moved) keeps it.
    const std::vector<tSessionPlayerPtr>& records = mSessionPlayers.mRecords;
    if (std::any_of(records.begin(), records.end(),
                    [&](const tSessionPlayerPtr& record)
                    { return record->mPlatformUserId == slot.mPlatformUserId; }))
    {
        return;
    }
    const Ekr::s32 team = fTeamIndex(slot.mTeam);
    const tSessionPlayerPtr record(new tSessionPlayer);
    record->mMachineId = slot.mMachineId;
    record->mPlatformUserId = slot.mPlatformUserId;
    record->mTeam = team;
    record->mPlayerId = playerId;
    if (slot.mMachineId == mGameMachineId)
    {
        if (tPlayer* const player = fPlayerOfSeat(slot.mPlatformUserId))
        {
            record->mPlayer = player;
            record->mUser = player->fUserPtr();
            // This machine's person plays for the slot's team, as a remote seat's copy does (a
            // networked level gives its local players no team of its own).
            player->fSetTeam(team);
        }
    }
    else
    {
        Ekr::tUserInfo identity;
        identity.mUserId = slot.mPlatformUserId;
        record->mUser = Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(identity));
        record->mPlayer = fAppSide().fSeatRemotePlayer(*record->mUser, team);
    }
    mSessionPlayers.mRecords.push_back(record);
}

tPlayer* tOZMNetwork::fPlayerOfSeat(Ekr::u64 platformId)
{
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        if (platformId != 0 && fLocalUser(i) != nullptr && mUsers[i].mPlatformId == platformId)
        {
            if (tPlayer* const player = fAppSide().fPlayerOfUser(mUsers[i].mUser))
            {
                return player;
            }
        }
    }
    return fAppSide().fPlayerOfPlatformId(platformId);
}

void tOZMNetwork::fRemoveSlotPlayers(Ekr::s32 machine)
{
    std::vector<tSessionPlayerPtr>& records = mSessionPlayers.mRecords;
    const auto gone =
        std::stable_partition(records.begin(), records.end(),
                              [&](const tSessionPlayerPtr& record) { return record->mMachineId != machine; });
    for (auto record = gone; record != records.end(); ++record)
    {
        (*record)->fReset();
    }
    records.erase(gone, records.end());
}

void tOZMNetwork::fResetInGame()
{
    mLevelStarted = false;
    mLevelReadyReported = false;
    mMatchSetUp = false;
    mMatchStartSent = false;
    mSendAccumulatorMs = 0;
    fClearSlotPlayers();
    fClearStreamLists();
    mAwaitedMachines.clear();
}

void tOZMNetwork::fClearSlotPlayers()
{
    // Remote players lose their users, local players keep theirs.
    for (const tSessionPlayerPtr& record : mSessionPlayers.mRecords)
    {
        record->fReset();
    }
    mSessionPlayers.mRecords.clear();
}

void tOZMNetwork::fClearStreamLists()
{
    mHostList = tStreamList();
    mPeerLists.clear();
}

tOZMNetwork::tStreamList* tOZMNetwork::fPeerList(Ekr::s32 machine) noexcept
{
    for (tStreamList& list : mPeerLists)
    {
        if (list.mMachineId == machine)
        {
            return &list;
        }
    }
    return nullptr;
}

tOZMNetwork::tStreamList& tOZMNetwork::fMadePeerList(Ekr::s32 machine)
{
    if (tStreamList* const list = fPeerList(machine))
    {
        return *list;
    }
    mPeerLists.emplace_back();
    mPeerLists.back().mMachineId = machine;
    return mPeerLists.back();
}

void tOZMNetwork::fAddHostStream(const tNetSyncComponentPtr& stream)
{
    mHostList.mRoots.push_back(stream);
}

void tOZMNetwork::fAddPeerStream(const tNetSyncComponentPtr& stream, Ekr::s32 machine)
{
    fMadePeerList(machine).mRoots.push_back(stream);
}

void tOZMNetwork::fCreateCommandStreams(Ekr::u32 base)
{
    tNetObjectRegistry::fInstance().fReset();
    mHostList.mMachineId = mGameMachineId;
    for (const tSessionPlayerPtr& player : mSessionPlayers.mRecords)
    {
        const bool local = player->mMachineId == mGameMachineId;
        const Ekr::u32 seed = base + static_cast<Ekr::u32>(player->mMachineId);
        const tNetPlayerSyncPtr root(new tNetPlayerSync(player->mPlayerId, local, seed));
        const tNetSyncComponentPtr stream(root.fGetRawPtr());
        if (local)
        {
            fAddHostStream(stream);
        }
        else
        {
            fAddPeerStream(stream, player->mMachineId);
        }
    }
    fAssignSlotPlayers();
}

void tOZMNetwork::fAssignSlotPlayers()
{
    for (const tSessionPlayerPtr& player : mSessionPlayers.mRecords)
    {
        const tStreamList* const list =
            player->mMachineId == mGameMachineId ? &mHostList : fPeerList(player->mMachineId);
        tPlayerActionNode* const root = list != nullptr && player->mPlayerId >= 0
                                            ? fPlayerRoot(*list, static_cast<Ekr::u16>(player->mPlayerId))
                                            : nullptr;
        // The record's player, else one the application took since the seat was seated.
        tPlayer* const owner = player->mPlayer ? player->mPlayer.fGetRawPtr()
                               : player->mMachineId == mGameMachineId
                                   ? fPlayerOfSeat(player->mPlatformUserId)
                                   : fAppSide().fPlayerOfPlatformId(player->mPlatformUserId);
        if (owner != nullptr && root != nullptr)
        {
            fGiveRoot(*owner, *root);
        }
    }
}

void tOZMNetwork::fGiveRoot(tPlayer& owner, tPlayerActionNode& root)
{
    owner.fSetNetSlotIndex(root.fOwner());
    owner.fSetActionNode(tPlayerActionNodePtr(&root));
    // The player's place among the session's players by their player numbers, which every
    // machine gives alike: the seats take their players at different times on different
    // machines (a bot seat only once its level spawns), so the order of the calls is not.
    const Ekr::s32 number = root.fOwner();
    const Ekr::s32 place = static_cast<Ekr::s32>(
        std::count_if(mSessionPlayers.mRecords.begin(), mSessionPlayers.mRecords.end(),
                      [number](const tSessionPlayerPtr& record)
                      { return record->mPlayerId >= 0 && record->mPlayerId < number; }));
    tNetObjectRegistry::fInstance().fRegisterPlayer(place, &owner);
    fAppSide().fOnSeatRootGiven(owner, root);
}

Ekr::u32 tOZMNetwork::fSeatPlayersWithoutUser()
{
    Ekr::u32 seated = 0;
    for (const tSessionPlayerPtr& record : mSessionPlayers.mRecords)
    {
        if (record->mPlayer || record->mPlayerId < 0)
        {
            continue;
        }
        const bool local = record->mMachineId == mGameMachineId;
        const tStreamList* const list = local ? &mHostList : fPeerList(record->mMachineId);
        tPlayerActionNode* const root =
            list != nullptr ? fPlayerRoot(*list, static_cast<Ekr::u16>(record->mPlayerId)) : nullptr;
        // A root a player took at the match's start keeps it.
        if (root == nullptr || root->fPlayerLink() != nullptr)
        {
            continue;
        }
        tPlayer* const player = fAppSide().fSeatPlayerWithoutUser(record->mPlayerId, record->mTeam, local);
        if (player == nullptr)
        {
            continue;
        }
        record->mPlayer = Ekr::tRefCounterPtr<tPlayer>(player);
        if (!local && mLevelReadyReported)
        {
            fStartSeatCopyForLevel(*player);
        }
        fGiveRoot(*player, *root);
        ++seated;
    }
    return seated;
}

tNetSyncComponent& tOZMNetwork::fCreateStreamFor(Ekr::s32 machine)
{
    const bool own = machine == mGameMachineId;
    tStreamList* const list = own ? &mHostList : &fMadePeerList(machine);
    const Ekr::u16 id = list->mRoots.empty() ? 0 : static_cast<Ekr::u16>(list->mRoots.back()->fSyncId() + 1);
    const tNetSyncComponentPtr stream = fAppSide().fCreateLevelRoot(own, id);
    if (own)
    {
        fAddHostStream(stream);
    }
    else
    {
        fAddPeerStream(stream, machine);
    }
    tNetSyncComponent& root = *stream;
    if (tNetLevelRoot* const level = dynamic_cast<tNetLevelRoot*>(&root))
    {
        level->fSetMachine(mGameMachineId);
    }
    // What the machine sent for the root before it was made here.
    std::vector<tStreamList::tUnsent> early;
    early.swap(list->mEarly);
    for (tStreamList::tUnsent& packet : early)
    {
        if (packet.mSyncId == id)
        {
            Ekr::tBinaryStream stream(packet.mBytes.data(), static_cast<Ekr::u32>(packet.mBytes.size()));
            root.fReadEntryTree(stream);
        }
        else
        {
            list->mEarly.push_back(std::move(packet));
        }
    }
    return root;
}

tPlayerActionNode* tOZMNetwork::fPlayerRoot(const tStreamList& list, Ekr::u16 syncId) noexcept
{
    for (const tNetSyncComponentPtr& root : list.mRoots)
    {
        if (root->fSyncId() == syncId)
        {
            return dynamic_cast<tPlayerActionNode*>(root.fGetRawPtr());
        }
    }
    return nullptr;
}

tPlayerActionNode* tOZMNetwork::fSessionHostRoot() const noexcept
{
    const tStreamList* list = fHostsLobby(mGameLobby) ? &mHostList : nullptr;
    for (const tStreamList& peer : mPeerLists)
    {
        list = list == nullptr && peer.mMachineId == mGameLobby.mHostMachineId ? &peer : list;
    }
    tPlayerActionNode* first = nullptr;
    if (list == nullptr)
    {
        return nullptr;
    }
    for (const tNetSyncComponentPtr& root : list->mRoots)
    {
        tPlayerActionNode* const player = dynamic_cast<tPlayerActionNode*>(root.fGetRawPtr());
        first = player != nullptr && (first == nullptr || player->fSyncId() < first->fSyncId()) ? player : first;
    }
    return first;
}

void tOZMNetwork::fReportLevelReady()
{
    mLevelReadyReported = true;
    // The copies of other machines' players seated since the match's start; those seated at its
    // set-up start then.
    for (const tSessionPlayerPtr& record : mSessionPlayers.mRecords)
    {
        if (record->mPlayer && record->mMachineId != mGameMachineId)
        {
            fStartSeatCopyForLevel(*record->mPlayer);
        }
    }
    fAppSide().fOnLevelReady();
    tLevelReadyMessage ready;
    fSendMessageToSession(ready, cGameSession);
}

bool tOZMNetwork::fAllPeersReady() const noexcept
{
    return mLevelReadyReported &&
           std::all_of(mPeerLists.begin(), mPeerLists.end(), [](const tStreamList& list) { return list.mReady; });
}

void tOZMNetwork::fSendStreamList(tStreamList& list, bool host)
{
    const auto send = [&](const std::vector<Ekr::u8>& bytes)
    {
        const tNimbralMessage message(bytes);
        return host ? fBroadcast(message) : fUnicast(message, list.mMachineId);
    };
    for (const tNetSyncComponentPtr& root : list.mRoots)
    {
        const Ekr::u16 syncId = root->fSyncId();
        // Writing a tree empties the root's queues: what a refused packet took goes out before
        // anything newer, and until it has gone the root keeps its records queued.
        const auto unsent =
            std::find_if(list.mUnsent.begin(), list.mUnsent.end(),
                         [&](const tStreamList::tUnsent& kept) { return kept.mSyncId == syncId; });
        if (unsent != list.mUnsent.end())
        {
            if (!send(unsent->mBytes))
            {
                continue;
            }
            list.mUnsent.erase(unsent);
        }
        tCommandStreamMessage packet;
        packet.mStreamId = syncId;
        packet.mListFlag = host ? 1 : 0;
        if (!root->fSerializeForSend(packet.mCommands))
        {
            continue;
        }
        std::vector<Ekr::u8> bytes = fWriteMessage(packet);
        if (!send(bytes))
        {
            list.mUnsent.push_back({syncId, std::move(bytes)});
        }
    }
}

void tOZMNetwork::fSendTick()
{
    mSendAccumulatorMs = 0;
    ++mSendTicks;
    fSendStreamList(mHostList, true);
    for (tStreamList& list : mPeerLists)
    {
        fSendStreamList(list, false);
    }
}

void tOZMNetwork::fTickStreams(const tStreamList& list)
{
    // A copy: carrying out an action may reach the script, which may change the lists.
    const std::vector<tNetSyncComponentPtr> roots = list.mRoots;
    for (const tNetSyncComponentPtr& root : roots)
    {
        root->fApplyPending();
        if (tPlayerActionNode* const player = dynamic_cast<tPlayerActionNode*>(root.fGetRawPtr()))
        {
            player->fCarryOutReceived();
        }
    }
}

void tOZMNetwork::fSettleLeavingMachine(Ekr::s32 machine)
{
    if ((mState != cStateInGame && !mTakesRecordsAfterTheEnd) || !mMatchSetUp)
    {
        return;
    }
    if (const tStreamList* const list = fPeerList(machine))
    {
        // A copy: applying may reach the script, which may change the lists.
        const std::vector<tNetSyncComponentPtr> roots = list->mRoots;
        for (const tNetSyncComponentPtr& root : roots)
        {
            root->fApplyPending();
            if (tPlayerActionNode* const player = dynamic_cast<tPlayerActionNode*>(root.fGetRawPtr()))
            {
                player->fSettleAsOwnerLeaves();
            }
        }
    }
    if (mMachineLeaving)
    {
        mMachineLeaving(machine);
    }
}

bool tOZMNetwork::fFoundByMachine(Ekr::s32 machine)
{
    const bool found = mNetObject->fFoundBy(machine);
    const auto awaited = std::find(mAwaitedMachines.begin(), mAwaitedMachines.end(), machine);
    if (!found && awaited == mAwaitedMachines.end())
    {
        mAwaitedMachines.push_back(machine);
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                     "The replicated state waits for machine %d to find this machine's object\n", machine);
    }
    else if (found && awaited != mAwaitedMachines.end())
    {
        mAwaitedMachines.erase(awaited);
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "Machine %d found this machine's object; what waited goes\n",
                     machine);
    }
    return found;
}

bool tOZMNetwork::fBroadcast(const tNimbralMessage& packet)
{
    if (mMasterObjectId == -1 || !mNetObject)
    {
        return false;
    }
    // A machine of the game that has not found the object yet would never see the packet: it
    // waits, with everything after it, until every one has.
    bool found = true;
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (slot.fIsOccupied() && slot.mMachineId != mGameMachineId && slot.mMachineId != -1)
        {
            found = fFoundByMachine(slot.mMachineId) && found;
        }
    }
    if (!found)
    {
        return false;
    }
    nimbral::ResultRelayer* relayer = fTrackRequest(cBroadcastRequest, fShortTimeoutMs());
    if (relayer == nullptr || mNetObject->fSendMasterBroadcast(packet, *relayer).GetCode() < 0)
    {
        return false;
    }
    mSentBytes += packet.fSize();
    return true;
}

Ekr::u32 tOZMNetwork::fNextSendSerial() const noexcept
{
    return mTracker ? mTracker->GetNextSerial() : 0;
}

bool tOZMNetwork::fSendsUnconfirmedBefore(Ekr::u32 serial) const noexcept
{
    return mTracker && (mTracker->IsPendingBefore(cUnicastRequest, serial) ||
                        mTracker->IsPendingBefore(cBroadcastRequest, serial));
}

bool tOZMNetwork::fUnicast(const tNimbralMessage& packet, Ekr::s32 machine)
{
    if (mMasterObjectId == -1 || !mNetObject || !fFoundByMachine(machine))
    {
        return false;
    }
    nimbral::ResultRelayer* relayer = fTrackRequest(cUnicastRequest, fShortTimeoutMs());
    if (relayer == nullptr || mNetObject->fSendMasterUnicast(packet, *relayer, machine).GetCode() < 0)
    {
        return false;
    }
    mSentBytes += packet.fSize();
    return true;
}

void tOZMNetwork::fReceive(tLevelReadyMessage&, Ekr::s32 session, Ekr::s32 sender)
{
    // Only a machine holding a slot of the game lobby has a level to be ready with.
    bool holds = false;
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        holds = holds || (slot.fIsOccupied() && slot.mMachineId == sender);
    }
    if (sender == mGameMachineId && sender != -1)
    {
        // This machine's own mark, sent to every member with the others.
        return;
    }
    if (fLobbyOfSession(session) != &mGameLobby || sender == -1 || !holds)
    {
        return fRefuse("a level ready mark", sender);
    }
    if (mMatchSetUp && fHostsLobby(mGameLobby) && mNetworked != 0)
    {
        // The member marks its level until it has the set-up: it missed it.
        tMatchSetUpMessage setUp = fMatchSetUpMessage();
        fResend(setUp, sender, session, "a match set-up");
    }
    fMadePeerList(sender).mReady = true;
}

void tOZMNetwork::fReceive(tCommandStreamMessage& message, Ekr::s32, Ekr::s32 sender)
{
    tStreamList* list = message.mListFlag == 1 ? fPeerList(sender) : message.mListFlag == 0 ? &mHostList : nullptr;
    if (list == nullptr)
    {
        // (A machine that left the match has no list any more: what it sends after is no part
        // of the match here.)
        if (message.mListFlag == 1 && mMatchSetUp)
        {
            fDrop("a replicated-state packet", sender, "its machine is not in the match");
        }
        return;
    }
    for (const tNetSyncComponentPtr& root : list->mRoots)
    {
        if (root->fSyncId() == message.mStreamId)
        {
            Ekr::tBinaryStream stream(message.mCommands.data(), static_cast<Ekr::u32>(message.mCommands.size()));
            root->fReadEntryTree(stream);
            return;
        }
    }
    // The other machine's own root that is not made here yet: its level root, made here by the
    // set-up, which may come after its first packets. Kept until then.
    if (message.mListFlag == 1 && !mMatchSetUp)
    {
        if (list->mEarly.size() >= tStreamList::cMaxEarlyPackets)
        {
            return fDrop("a replicated-state packet", sender, "too many came before the match was set up");
        }
        list->mEarly.push_back({message.mStreamId, std::move(message.mCommands)});
    }
}

// Lost machines ---------------------------------------------------------------------------

Ekr::s32 tOZMNetwork::fPeerLossValue() const noexcept
{
    const Ekr::u8 mode = mSettings.mAppModeByte ? mSettings.mAppModeByte() : 0;
    if ((mode & 2) == 0)
    {
        return 2;
    }
    bool teams[2] = {false, false};
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (slot.fIsOccupied() && (slot.mTeam == 0 || slot.mTeam == 1))
        {
            teams[slot.mTeam] = true;
        }
    }
    return !teams[1] ? 0 : !teams[0] ? 1 : 2;
}

void tOZMNetwork::fOnPeerLeft(Ekr::s32 session, Ekr::s32 machine, Ekr::u32 leave)
{
    ++mNotices.mPeersLeft;
    if (machine == -1 || session == -1)
    {
        return;
    }
    const auto holds = [&](const tLobbyInfo& lobby)
    {
        return std::any_of(std::begin(lobby.mSlots), std::end(lobby.mSlots), [&](const tLobbySlot& slot)
                           { return slot.fIsOccupied() && slot.mMachineId == machine; });
    };
    const auto sendOccupancy = [&](const tLobbyInfo& lobby, Ekr::u32 selector)
    {
        tSlotOccupancyMessage occupancy;
        for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
        {
            occupancy.mMachineIds[i] = lobby.mSlots[i].mMachineId;
        }
        fSendMessageToSession(occupancy, selector);
    };
    bool reported = false;
    if (static_cast<Ekr::u32>(session) == mGameSession.sessionRefId && holds(mGameLobby))
    {
        fSettleLeavingMachine(machine);
        std::vector<std::u16string> names;
        std::vector<Ekr::u64> ids;
        for (const tLobbySlot& slot : mGameLobby.mSlots)
        {
            if (slot.fIsOccupied() && slot.mMachineId == machine)
            {
                names.push_back(slot.mDisplayName);
                ids.push_back(slot.mPlatformUserId);
            }
        }
        if (mState == cStateGameLobby || mState == cStateInGame)
        {
            for (tLobbySlot& slot : mGameLobby.mSlots)
            {
                if (slot.mMachineId == machine)
                {
                    slot.fClear();
                }
            }
            if (fHostsLobby(mGameLobby))
            {
                fBalanceTeams();
                sendOccupancy(mGameLobby, cGameSession);
            }
            fQueueAppNotification(cNoteLobbyChanged);
        }
        if (mState == cStateInGame || leave != cLeaveNormal)
        {
            const Ekr::s32 value = fPeerLossValue();
            for (const std::u16string& name : names)
            {
                fQueueAppNotification(cNoteGameLobbyPeerLost, Ekr::tStringPtr(), value, name);
                reported = true;
                // The team left alone wins.
                if (value != 2)
                {
                    fAppSide().fTeamWins(value);
                }
            }
        }
        if (mState == cStateInGame)
        {
            for (const Ekr::u64 id : ids)
            {
                fAppSide().fDropPlayer(id);
                for (const tSessionPlayerPtr& player : mSessionPlayers.mRecords)
                {
                    if (player->mPlatformUserId == id)
                    {
                        for (const tNetSyncComponentPtr& root : mHostList.mRoots)
                        {
                            root->fOnPlayerLeft(player->mPlayerId);
                        }
                    }
                }
            }
            if (tStreamList* list = fPeerList(machine))
            {
                // This machine's copies of the machine's objects go with it.
                for (const tNetSyncComponentPtr& root : list->mRoots)
                {
                    root->fDeleteOwnedObjects();
                }
                mPeerLists.erase(mPeerLists.begin() + (list - mPeerLists.data()));
            }
        }
    }
    if (static_cast<Ekr::u32>(session) == mPartySession.sessionRefId && holds(mPartyLobby))
    {
        for (tLobbySlot& slot : mPartyLobby.mSlots)
        {
            if (slot.fIsOccupied() && slot.mMachineId == machine)
            {
                if (!reported && leave == cLeaveTimeOut)
                {
                    fQueueAppNotification(cNotePreGameLobbyPeerLost, Ekr::tStringPtr(), -1, slot.mDisplayName);
                }
                slot.fClear();
            }
        }
        if (fHostsLobby(mPartyLobby))
        {
            sendOccupancy(mPartyLobby, cPartySession);
        }
        fQueueAppNotification(cNoteLobbyChanged);
    }
    fRemoveSlotPlayers(machine);
}

// The match -------------------------------------------------------------------------------

void tOZMNetwork::fInGameTick(Ekr::f32 frameTime)
{
    ++mNotices.mStateTicks[3];
    const bool inGame = mSettings.mAppInGame ? mSettings.mAppInGame() : true;
    if (!inGame)
    {
        return;
    }
    if (!mLevelStarted)
    {
        mLevelStarted = true;
        fLoadMatchLevel();
        return;
    }
    if (!fAllPeersReady())
    {
        return;
    }
    if (!mMatchSetUp && fHostsLobby(mGameLobby))
    {
        mMatchSetUp = true;
        if (mNetworked != 0)
        {
            tMatchSetUpMessage setUp = fMatchSetUpMessage();
            fSendMessageToSession(setUp, cGameSession);
            fCreateStreamFor(mGameMachineId);
            fSeatPlayersWithoutUser();
        }
    }
    if (mNetworked == 0)
    {
        return;
    }
    if (mMatchSetUp)
    {
        mSendAccumulatorMs += frameTime * 1000.0f;
        const Ekr::f32 fps = gNetworkSendMsgFPS.mValue > 0 ? gNetworkSendMsgFPS.mValue : 1.0f;
        if (mSendAccumulatorMs >= 1000.0f / fps)
        {
            fSendTick();
        }
        fTickAllStreams();
        fBandwidthMonitor(frameTime);
    }
    if (fHostsLobby(mGameLobby) && mCamera.mValid)
    {
        tHostCameraMessage camera;
        std::memcpy(camera.mVectors, mCamera.mVectors, sizeof(camera.mVectors));
        fSendMessageToSession(camera, cGameSession);
    }
}

void tOZMNetwork::fTickAllStreams()
{
    // The host list, then each peer list (by its machine: a list the host list's actions
    // removed is passed over).
    std::vector<Ekr::s32> machines;
    for (const tStreamList& list : mPeerLists)
    {
        machines.push_back(list.mMachineId);
    }
    fTickStreams(mHostList);
    for (const Ekr::s32 machine : machines)
    {
        if (const tStreamList* const list = fPeerList(machine))
        {
            fTickStreams(*list);
        }
    }
}

tMatchSetUpMessage tOZMNetwork::fMatchSetUpMessage() const
{
    tMatchSetUpMessage setUp;
    // The side that attacks first in round-based play, 3 for none.
    tLevelLogic* const level = tLevelLogic::fCurrent();
    const Ekr::s32 side = level != nullptr ? level->fPresentation().mRound.mFirstAttackingSide : 3;
    setUp.mLevelLogicValue = static_cast<Ekr::u8>(side == 0 || side == 1 ? side : 3);
    return setUp;
}

tMatchLevelLoad tOZMNetwork::fMatchLevelLoad() const
{
    const tLevelData& level = mGameLobby.mLevelData;
    tMatchLevelLoad load;
    if ((level.mModeFlags & (tLevelData::cModeOnline | tLevelData::cModeCoop)) ==
        (tLevelData::cModeOnline | tLevelData::cModeCoop))
    {
        load.mKind = level.mLevelTableIndex;
        load.mValue = level.mLevelRow;
        load.mLoadFlags = tMatchLevelLoad::cFlagCoop | tMatchLevelLoad::cFlagOnline;
        if (!level.mKeys[1].fEmpty())
        {
            load.mCoopTexts[0] = level.mKeys[2];
            load.mCoopTexts[1] = level.mKeys[1];
        }
    }
    else if ((level.mModeFlags & tLevelData::cModeCustomised) != 0)
    {
        load.mValue = level.mCustomise[0];
        load.mLoadFlags = tMatchLevelLoad::cFlagCustomised |
                          ((level.mModeFlags & tLevelData::cModeOnline) != 0 ? tMatchLevelLoad::cFlagOnline : 0);
        load.mTheme = level.mKeys[0];
    }
    else
    {
        const Ekr::s32 chosen = static_cast<Ekr::s32>(level.mReserved);
        load.mValue = chosen >= 0 && static_cast<std::size_t>(chosen) < level.mMapIds.size() ? level.mMapIds[chosen] : 0;
        load.mLoadFlags = tMatchLevelLoad::cFlagOnline;
    }
    if ((level.mModeFlags & tLevelData::cModeCarriedIntoLoad) != 0)
    {
        load.mLoadFlags |= tMatchLevelLoad::cFlagCarried;
    }
    // Players of one account only: nothing of this match is played online.
    Ekr::u64 owner = 0;
    bool one = true;
    bool any = false;
    for (const tLobbySlot& slot : mGameLobby.mSlots)
    {
        if (slot.fIsOccupied())
        {
            one = one && (!any || slot.mOwnerId == owner);
            owner = slot.mOwnerId;
            any = true;
        }
    }
    if (any && one)
    {
        load.mLoadFlags &= ~tMatchLevelLoad::cFlagOnline;
    }
    if (gNetworkDebugUseTestMap.mValue != 0)
    {
        load.mLevelFile = "levels\\Greybox\\greybox_large_02_paths.zived";
        load.mLoadKind = 9;
    }
    return load;
}

void tOZMNetwork::fLoadMatchLevel()
{
    ++mNotices.mLevelLoads;
    fSetTeamRelations(1, false);
    // A match without another machine is played offline, and the session re-made after it.
    const tLobbyInfo& lobby = mState >= cStateJoiningGameLobby ? mGameLobby : mPartyLobby;
    const Ekr::s32 own = mState >= cStateJoiningGameLobby ? mGameMachineId : mPartyMachineId;
    mLeavingAfterLevel = std::none_of(std::begin(lobby.mSlots), std::end(lobby.mSlots), [&](const tLobbySlot& slot)
                                      { return slot.fIsOccupied() && slot.mMachineId != own; });
    if (mLeavingAfterLevel)
    {
        fGoOffline();
    }
    const tMatchLevelLoad load = fMatchLevelLoad();
    fAppSide().fSaveLocalProfiles();
    fAppSide().fLoadLevel(load);
}

void tOZMNetwork::fBandwidthMonitor(Ekr::f32 frameTime)
{
    mStatisticsMs += frameTime * 1000.0f;
    if (mStatisticsMs < static_cast<Ekr::f32>(gNetworkBandWidthMoniterOutputInMs.mValue))
    {
        return;
    }
    mStatisticsMs = 0;
    if (mMasterObjectId == -1)
    {
        return;
    }
    mPeakSentBytes = std::max(mPeakSentBytes, mSentBytes);
    mPeakReceivedBytes = std::max(mPeakReceivedBytes, mReceivedBytes);
    mSentBytes = 0;
    mReceivedBytes = 0;
}

void tOZMNetwork::fOnMatchEnded()
{
    fSendTick();
    if (!fHandleStateEvent(cEventMatchEnded))
    {
        return;
    }
    mGameLobby.mCountdownSeconds = gNetworkReturnToLobbyTimeS.mValue;
    mGameLobby.mCountdownElapsed = 0;
    if (fIsRanked(mGameLobby.mLevelData))
    {
        for (tLobbySlot& slot : mGameLobby.mSlots)
        {
            slot.mReady = 0;
        }
        fStart(mReturnWatch, 0);
        fQueueAppNotification(cNoteBeginCountdown);
    }
    if (fHostsLobby(mGameLobby))
    {
        for (tLobbySlot& slot : mGameLobby.mSlots)
        {
            slot.mMapVote = -1;
        }
        fSendLobby(mGameLobby);
    }
}

bool tOZMNetwork::fReturnToLobby(Ekr::u32 flag)
{
    const bool host = fHostsLobby(mGameLobby);
    if (flag == 0 && !host)
    {
        return false;
    }
    if (mState != cStateGameLobby && !fHandleStateEvent(host ? cEventHostReturns : cEventMemberReturns))
    {
        return false;
    }
    if (flag == 0)
    {
        tBackToLobbyMessage back;
        fSendMessageToSession(back, cGameSession);
    }
    ++mNotices.mFrontEndLoads;
    fAppSide().fLoadFrontEnd();
    if (flag == 1 && host && mLeavingAfterLevel)
    {
        fRehost();
    }
    return true;
}

// Voice chatters --------------------------------------------------------------------------

std::string tOZMNetwork::fChatterName(Ekr::s64 id)
{
    char text[17];
    std::snprintf(text, sizeof(text), "%016llX", static_cast<unsigned long long>(id));
    return text;
}

Ekr::u32 tOZMNetwork::fMoveChatterToSession(Ekr::s32 session)
{
    if (!mVoiceChat)
    {
        return 0;
    }
    Ekr::u32 moved = 0;
    for (Ekr::u32 i = 0; i < mVoiceChat->GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = mVoiceChat->GetChatterByIndex(i);
        // Attached: the voice engine reported it ready.
        if (chatter == nullptr || chatter->local == 0 || chatter->ready == 0 || chatter->sessionRefId == session)
        {
            continue;
        }
        nimbral::ResultRelayer* relayer = fTrackRequest("MoveChatterToSession", fShortTimeoutMs());
        if (relayer != nullptr)
        {
            mVoiceChat->MoveLocalChatterToSession(*relayer, chatter->chatterId, session);
            ++moved;
        }
    }
    return moved;
}

bool tOZMNetwork::fCreateChatter(Ekr::u32 localIndex)
{
    if (localIndex > 1 || (localIndex == 1 && gNetworkHackDisablePlayer2Chatter.mValue != 0) ||
        mChatterIds[localIndex] != -1 || !mVoiceChat || !mSessionController ||
        mSessionController->fCurrentLobby() == 0)
    {
        return false;
    }
    // The voice session of the chatter: the lobby's key and the running chatter number.
    const Ekr::u32 number = mChatterNumber++;
    char session[40];
    std::snprintf(session, sizeof(session), "%016llX_%u",
                  static_cast<unsigned long long>(mSessionController->fCurrentLobby()), number);
    nimbral::ResultRelayer* relayer = fTrackRequest("CreateChatter", fShortTimeoutMs());
    if (relayer == nullptr)
    {
        return false;
    }
    // The chatter's id across machines: a fresh value of the library's, carried by its descriptor
    // (every machine's record of the chatter has it) and by its user's lobby slot.
    const Ekr::s64 id = static_cast<Ekr::s64>(nimbral::sonvel::GenerateChatterDescriptorValue());
    nimbral::DefaultChatterDescriptor descriptor;
    descriptor.value.Set(static_cast<nimbral::U64>(id));
    descriptor.text.Set(fChatterName(id).c_str());
    const std::string devices(gNetworkVoiceDevices.mValue.fView());
    if (mVoiceChat
            ->CreateLocalChatter(*relayer, descriptor, Vorn::String(session), Ekr::u8(localIndex),
                                 Vorn::String(devices.c_str()))
            .GetCode() < 0)
    {
        return false;
    }
    mChatterIds[localIndex] = id;
    return true;
}

nimbral::DefaultVoiceChatController* tOZMNetwork::fVoiceChat() const noexcept
{
    return mVoiceChat.get();
}

void tOZMNetwork::fOnLocalChatterRefused(Ekr::u32 localIndex) noexcept
{
    if (localIndex < 2)
    {
        mChatterIds[localIndex] = -1;
    }
}

template <typename tRequest>
void tOZMNetwork::fForEachLocalChatter(const char* name, tRequest request)
{
    if (!mVoiceChat)
    {
        return;
    }
    std::vector<nimbral::U32> local;
    for (Ekr::u32 i = 0; i < mVoiceChat->GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = mVoiceChat->GetChatterByIndex(i);
        if (chatter != nullptr && chatter->local != 0)
        {
            local.push_back(chatter->chatterId);
        }
    }
    for (const nimbral::U32 id : local)
    {
        if (nimbral::ResultRelayer* relayer = fTrackRequest(name, fShortTimeoutMs()))
        {
            request(*relayer, id);
        }
    }
}

bool tOZMNetwork::fDeleteChatter()
{
    fForEachLocalChatter("DeleteChatter", [&](nimbral::ResultRelayer& relayer, nimbral::U32 id)
                         { mVoiceChat->DeleteLocalChatter(relayer, id); });
    mChatterIds[0] = -1;
    mChatterIds[1] = -1;
    return true;
}

bool tOZMNetwork::fSetPlaybackVolume(Ekr::u32 volume)
{
    const nimbral::U32 clamped = std::min<Ekr::u32>(volume, 255);
    fForEachLocalChatter("SetPlaybackVolume", [&](nimbral::ResultRelayer& relayer, nimbral::U32 id)
                         { mVoiceChat->SetPlaybackVolume(relayer, id, clamped); });
    return true;
}

bool tOZMNetwork::fMuteSpeaker(bool mute)
{
    fForEachLocalChatter("MuteSpeaker", [&](nimbral::ResultRelayer& relayer, nimbral::U32 id)
                         { mVoiceChat->MuteLocalSpeaker(relayer, id, mute); });
    return true;
}

bool tOZMNetwork::fMuteMic(bool mute)
{
    fForEachLocalChatter("MuteMic", [&](nimbral::ResultRelayer& relayer, nimbral::U32 id)
                         { mVoiceChat->MuteLocalMic(relayer, id, mute); });
    return true;
}

Ekr::s32 tOZMNetwork::fVoiceChatState(Ekr::s64 chatterId) const noexcept
{
    return mVoiceChat ? mVoiceChat->fVoiceState(chatterId) : 0;
}

bool tOZMNetwork::fMuteRelation(Ekr::s64 first, Ekr::s64 second, Ekr::u32 flag)
{
    const nimbral::ChatterRecord* from = mVoiceChat ? mVoiceChat->fFindByGameId(first) : nullptr;
    const nimbral::ChatterRecord* to = mVoiceChat ? mVoiceChat->fFindByGameId(second) : nullptr;
    nimbral::ResultRelayer* relayer =
        from != nullptr && to != nullptr ? fTrackRequest("MuteRelation", fShortTimeoutMs()) : nullptr;
    if (relayer != nullptr)
    {
        mVoiceChat->MuteRelation(*relayer, from->chatterId, to->chatterId, flag == 1);
    }
    return true;
}

bool tOZMNetwork::fMuteRelationById(Ekr::s64 target, Ekr::u32 flag)
{
    if (!mVoiceChat)
    {
        return true;
    }
    std::vector<Ekr::s64> local;
    std::vector<Ekr::s64> remote;
    for (Ekr::u32 i = 0; i < mVoiceChat->GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = mVoiceChat->GetChatterByIndex(i);
        if (chatter == nullptr)
        {
            continue;
        }
        const Ekr::s64 id = static_cast<Ekr::s64>(chatter->descriptor.value.Get());
        if (chatter->local != 0)
        {
            local.push_back(id);
        }
        else if (target == cEveryChatter || id == target)
        {
            remote.push_back(id);
        }
    }
    for (const Ekr::s64 mine : local)
    {
        for (const Ekr::s64 other : remote)
        {
            fMuteRelation(mine, other, flag);
        }
    }
    return true;
}

bool tOZMNetwork::fSetTeamRelations(Ekr::u32 flag, bool enemiesOnly)
{
    const tLobbyInfo& lobby = mState >= cStateJoiningGameLobby ? mGameLobby : mPartyLobby;
    const Ekr::s32 own = mState >= cStateJoiningGameLobby ? mGameMachineId : mPartyMachineId;
    const auto known = [&](Ekr::s64 id) { return mVoiceChat && mVoiceChat->fFindByGameId(id) != nullptr; };
    for (const tLobbySlot& mine : lobby.mSlots)
    {
        if (!mine.fIsOccupied() || own == -1 || mine.mMachineId != own)
        {
            continue;
        }
        for (const tLobbySlot& other : lobby.mSlots)
        {
            if (!other.fIsOccupied() || other.mMachineId == own || other.mMachineId == -1)
            {
                continue;
            }
            if ((!enemiesOnly || mine.mTeam != other.mTeam) && known(mine.mChatterId) && known(other.mChatterId))
            {
                fMuteRelation(mine.mChatterId, other.mChatterId, flag);
            }
        }
    }
    return true;
}

void tOZMNetwork::fSetupVoiceRelations(Ekr::s32 mute, Ekr::s32 enemiesOnly)
{
    fSetTeamRelations(static_cast<Ekr::u32>(mute), enemiesOnly != 0);
}

Ekr::u32 tOZMNetwork::fLocalChatterCount() const noexcept
{
    Ekr::u32 count = 0;
    for (Ekr::u32 i = 0; mVoiceChat && i < mVoiceChat->GetChatterCount(); ++i)
    {
        const nimbral::ChatterRecord* chatter = mVoiceChat->GetChatterByIndex(i);
        count += chatter != nullptr && chatter->local != 0 ? 1 : 0;
    }
    return count;
}

Ekr::u32 tOZMNetwork::fBlockedVoiceCount() const
{
    Ekr::u32 blocked = 0;
    for (Ekr::u32 i = 0; i < 2; ++i)
    {
        blocked +=
            mSettings.mVoiceBlocked != nullptr && mUsers[i].mUser != nullptr && mSettings.mVoiceBlocked(i)
                ? 1
                : 0;
    }
    return blocked;
}

void tOZMNetwork::fApplyLocalVoiceBlocks()
{
    const bool blocked = fBlockedVoiceCount() != 0;
    fMuteMic(blocked);
    fMuteSpeaker(blocked);
    if (blocked)
    {
        fDeleteChatter();
    }
}

// Debug-menu commands ---------------------------------------------------------------------

namespace
{
// Every command of the debug menu's network page; the first two do nothing.
constexpr const char* cDebugCommands[] = {
    "Network_CheckInternetStatus", "Network_JoinPartyGameSession", "Network_Search",
    "Network_Host", "Network_Join", "Network_ChangeSlot", "Network_LeaveLobby", "Network_EnterGame",
    "Network_NextLevel", "Network_GoBackLobby", "Network_ExitMultiplayer", "Network_EnterCustomGame",
    "Network_LoadFrontEnd", "Network_InviteFriends", "Network_InviteFriendsToGameSeesion",
    "Network_ViewProfile", "Network_VoteMapA", "Network_VoteMapB", "Network_CreateChatter",
    "Network_MoveChatterToSession", "Network_MuteSpeaker", "Network_UnMuteSpeaker", "Network_MuteMic",
    "Network_UnMuteMic", "Network_SetMaxVolume", "Network_MuteAll", "Network_UnuteAll", "Network_MuteEnemy",
    "Network_UnMuteRelation", "Network_PrintPartyLobby", "Network_PrintGameLobby", "Network_UpdatePlayerList",
};

void fRunNetworkCommand(void* name, Ekr::tDevVarCallbackArgs&)
{
    if (tOZMNetwork* network = tOZMNetwork::fInstance())
    {
        network->fRunDebugCommand(static_cast<const char*>(name));
    }
}
} // namespace

void tOZMNetwork::fRegisterDebugCommands()
{
    static std::vector<std::unique_ptr<Ekr::tDevVarCallback>> sCommands;
    if (!sCommands.empty())
    {
        return;
    }
    for (const char* name : cDebugCommands)
    {
        const bool idle = std::strcmp(name, "Network_CheckInternetStatus") == 0 ||
                          std::strcmp(name, "Network_JoinPartyGameSession") == 0;
        const Ekr::tDevVarCallbackAction action{const_cast<char*>(name), idle ? nullptr : &fRunNetworkCommand};
        sCommands.push_back(std::make_unique<Ekr::tDevVarCallback>(name, "None", action));
    }
}

bool tOZMNetwork::fRunDebugCommand(const char* name)
{
    const std::string command = name != nullptr ? name : "";
    const bool inMatch = mState == cStateInGame;
    const bool internet = fIsInternetAvailable();
    if (command == "Network_Search")
    {
        if (mGameSession.sessionRefId == 0xFFFFFFFFu)
        {
            fAppSide().fPrepareLobby(tNetworkAppSide::cLobbyOnlineRanked);
            fScanSessions();
        }
    }
    else if (command == "Network_Host")
    {
        fCreateSession();
    }
    else if (command == "Network_Join")
    {
        if (mSessionController && !mSessionController->fSearchResults().empty())
        {
            fJoinSession(0);
        }
    }
    else if (command == "Network_LeaveLobby")
    {
        fAppSide().fLeaveLobby();
    }
    else if (command == "Network_EnterCustomGame")
    {
        fAppSide().fPrepareLobby(tNetworkAppSide::cLobbyCustomised);
    }
    else if (command == "Network_LoadFrontEnd")
    {
        ++mNotices.mFrontEndLoads;
        fAppSide().fLoadFrontEnd();
    }
    else if (command == "Network_InviteFriends")
    {
        if (mState == cStatePartyLobby || (mState == cStateGameLobby && mGameLobby.mLevelData.fIsCoop()))
        {
            fAppSide().fShowInvitations(internet);
        }
    }
    else if (command == "Network_InviteFriendsToGameSeesion")
    {
        fAppSide().fShowInvitations(true);
    }
    else if (command == "Network_ViewProfile")
    {
        fAppSide().fViewProfile(0);
    }
    else if (command == "Network_MuteSpeaker" || command == "Network_UnMuteSpeaker")
    {
        fMuteSpeaker(command == "Network_MuteSpeaker");
    }
    else if (command == "Network_MuteMic" || command == "Network_UnMuteMic")
    {
        fMuteMic(command == "Network_MuteMic");
    }
    else if (command == "Network_SetMaxVolume")
    {
        fSetPlaybackVolume(255);
    }
    else if (command == "Network_MuteAll")
    {
        fSetTeamRelations(1, false);
    }
    else if (command == "Network_UnuteAll")
    {
        fSetTeamRelations(0, false);
    }
    else if (command == "Network_MuteEnemy")
    {
        fSetTeamRelations(0, true);
    }
    else if (command == "Network_UnMuteRelation")
    {
        fMuteRelationById(cEveryChatter, 0);
    }
    else if (command == "Network_ChangeSlot")
    {
        if (!inMatch)
        {
            fRequestOwnSlotChange(mDebugSlotTarget);
            mDebugSlotTarget = (mDebugSlotTarget + 1) % tLobbyInfo::cSlotCount;
        }
    }
    else if (command == "Network_EnterGame")
    {
        if (!inMatch)
        {
            fStartMatchIfReady();
        }
    }
    else if (command == "Network_NextLevel")
    {
        if (inMatch)
        {
            fStartMatchIfReady();
        }
    }
    else if (command == "Network_GoBackLobby")
    {
        if (inMatch)
        {
            fReturnToLobby(0);
        }
    }
    else if (command == "Network_ExitMultiplayer")
    {
        fLeaveMultiplayer();
    }
    else if (command == "Network_VoteMapA" || command == "Network_VoteMapB")
    {
        fVoteForMap(0, command == "Network_VoteMapA" ? 0 : 1);
    }
    else if (command == "Network_CreateChatter")
    {
        fCreateChatter(0);
    }
    else if (command == "Network_MoveChatterToSession")
    {
        fMoveChatterToSession(static_cast<Ekr::s32>(mGameSession.sessionRefId));
    }
    else if (command == "Network_UpdatePlayerList")
    {
        fQueueAppNotification(cNoteLobbyChanged);
    }
    else if (command != "Network_CheckInternetStatus" && command != "Network_JoinPartyGameSession" &&
             command != "Network_PrintPartyLobby" && command != "Network_PrintGameLobby")
    {
        return false;
    }
    return true;
}
} // namespace Gav
