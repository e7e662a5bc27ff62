// The session state machine and the game lobby's flow to the match: the table every session
// operation consults first, the sessions, the teams, the countdown and the match start from one
// random base.

#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/ui/FuiServices.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tNetObjectController.hpp"
#include "game/multiplayer/tNetworkClock.hpp"
#include "game/multiplayer/tOZMNetworkLobbyRules.hpp"
#include "game/multiplayer/tSteamLobbyController.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Gav
{
namespace
{
constexpr Ekr::u32 cEventHostStartsMatch = 13;

// (state, event, next state) for every pair that leads somewhere.
struct tTransition
{
    Ekr::s8 mState;
    Ekr::u8 mEvent;
    Ekr::s8 mNext;
};
// The first matching row wins, and no state and event pair appears twice. A row that leads back to
// its own state, such as {9, 5, 9}, counts as a refusal, because fHandleStateEvent only acts when
// the state changes.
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

// Callers use this as a gate: false means the event is not allowed now and they must do nothing
// more. The event is recorded in mStateEvents even when it is refused.
bool tOZMNetwork::fHandleStateEvent(Ekr::u32 event)
{
    mStateEvents.push_back(event);
    const Ekr::s32 next = fNextState(mState, event);
    if (next == mState)
    {
        return false;
    }
    const Ekr::s32 old = mState;
    // The new state is set before fLeaveState runs, so whatever runs from there already sees the
    // state being entered, and the old one has to be passed as an argument.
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

// Only leaving the game lobby needs cleaning up. It stops the search watch as well as the
// countdown and return watches, so a watch meant for the next state must be started after the
// state change.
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
    // Without a network there is no other machine that could be the host, so this machine counts
    // as it. With one, a party session must exist; 0xFFFFFFFF marks none.
    if (mNetworked == 0)
    {
        return true;
    }
    return mPartySession.sessionRefId != 0xFFFFFFFFu && fHostsLobby(mPartyLobby);
}

bool tOZMNetwork::fScanSessions()
{
    // The event comes last in the condition on purpose: it changes the state, so the network and
    // host checks must already have passed.
    if (mNetworked == 0 || !fIsPartySessionHost() || !fHandleStateEvent(3))
    {
        return false;
    }
    // This follows the state change because a scan begun from the game lobby goes through
    // fLeaveState, which would stop a watch started earlier. mLanAskedAtMs is measured on this
    // watch, so both restart from zero together.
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

// False covers two cases. If the state refuses the event nothing has changed; if the request could
// not be made, the state has already moved and fOnSessionCreateFailed has been called.
bool tOZMNetwork::fCreateSession()
{
    if (!fHandleStateEvent(2))
    {
        return false;
    }
    // When mNotInitialised is set no request is tracked, and the null relayer leads to the same
    // failure path as a missing controller or a negative result code.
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

// Without internet or a session controller the application side handles the invitation instead,
// and the call still reports success.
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
    // Only the level data is taken over; the party's slots and host stay as they are. The address
    // test skips copying the party lobby onto itself when its settings were edited in place.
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

// Makes the two map candidates differ by moving only the second. A pair (0, 0) becomes (0, 1) and
// (3, 3) becomes (3, 2), so apart from 0 the replacement is a lower index than the one drawn.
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
    // This is applied after the candidates were made different, so a forced map fills both places
    // and either vote leads to it.
    if (gNetworkDebugHeadToHeadMapIndex.mValue >= 0)
    {
        first = second = gNetworkDebugHeadToHeadMapIndex.mValue;
    }
    tLevelData& level = lobby.mLevelData;
    level.mMapIds = {first, second};
    for (Ekr::s32& value : level.mDrawn)
    {
        const Ekr::f32 r = mSettings.mRandom ? mSettings.mRandom() : Ekr::tRandom::fObjectiveRand().fFloatZeroToOne();
        // Rounds to the nearest of 0 to 3: 0.1 gives 0, 0.5 gives 2 and 0.9 gives 3. The end
        // values 0 and 3 each cover one sixth of the range, the middle ones a third each.
        value = static_cast<Ekr::s32>(std::floor(Ekr::f64(r) * 3.0 + 0.5));
    }
    // The lobby is recognised by its address. A game lobby keeps the customisation it was copied
    // with, and only its maps and drawn values are new.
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
    // The game lobby runs in the party's own session, so the session and machine id are carried
    // over and no new session is requested.
    mGameSession = mPartySession;
    mGameMachineId = mPartyMachineId;
    mGameLobby = record;
    // The copied record still carries the number of the lobby it came from, so it is overwritten
    // here.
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
            // This goes out through the party session, before fBalanceTeams sends the game lobby's
            // record through the game session.
            fSendMessageToSession(message, cPartySession);
        }
        // Balancing also runs without a network. It needs the state change made at the top, since
        // fBalanceTeams does nothing outside the game lobby state.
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
        // The limit is in seconds and the watch in milliseconds. The clamp to zero keeps a
        // negative setting from turning into a huge unsigned limit. Once the watch is stopped this
        // branch cannot run again until another scan starts it.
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
            // When results are not being listed for a person to choose from, the first one found
            // is joined without waiting for the time limit.
            fJoinSession(0);
        }
        else if (mSearchWatch.mRunning && elapsed - mLanAskedAtMs >= cLanSearchRepeatMs && mSessionController)
        {
            mLanAskedAtMs = elapsed;
            mSessionController->fRepeatLanDiscovery();
        }
        return;
    }
    // Online, an empty result list ends the search at once, not only the time limit, and the party
    // itself then becomes the game lobby.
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
    // The elapsed time must be read while mRunning is still true, or the current run would be
    // lost. Stopping a stopped watch keeps its value.
    watch.mKeptMs = fElapsedMs(watch);
    watch.mRunning = false;
}

Ekr::u32 tOZMNetwork::fElapsedMs(const tNetworkStopWatch& watch) const noexcept
{
    // A watch started at clock 10000 with 3000 ms kept reads 5500 ms when the clock reaches 12500.
    // A stopped watch keeps showing what it had.
    return watch.mRunning ? watch.mKeptMs + (mClock->GetElapsedMilliseconds() - watch.mStartMs) : watch.mKeptMs;
}

// Phase 0 clears the watch, phase 1 runs it from the lobby's elapsed seconds, and any other phase
// freezes it at its current value.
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
        // An elapsed value of 7 starts the watch at 7000 ms. The cap of 1 << 20 seconds keeps the
        // multiplication by 1000 within 32 bits.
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
    // The session is chosen by the address of the argument, so pass the member itself: a local
    // copy of mGameLobby would go to the party session.
    fSendMessageToSession(record, &lobby == &mGameLobby ? cGameSession : cPartySession);
}

void tOZMNetwork::fSendCountdown()
{
    tCountdownMessage countdown;
    // The phase and the lobby's countdown fields are read as they stand, so they must be updated
    // before this is called.
    countdown.mPhase = mCountdownPhase;
    countdown.mLength = mGameLobby.mCountdownSeconds;
    countdown.mElapsed = mGameLobby.mCountdownElapsed;
    fSendMessageToSession(countdown, cGameSession);
}

// A machine that does not host only sends the wish to the host and leaves its own slots untouched.
// The host checks the indices, swaps and sends the whole record.
void tOZMNetwork::fRequestSlotChange(Ekr::u32 from, Ekr::u32 to)
{
    if (from == to)
    {
        return;
    }
    if (!fHostsLobby(mGameLobby))
    {
        tChangeSlotMessage change;
        // Capping at 255 keeps a large index from wrapping to a valid one: 256 would otherwise
        // arrive as 0.
        change.mFrom = static_cast<Ekr::u8>(std::min<Ekr::u32>(from, 255));
        change.mTo = static_cast<Ekr::u8>(std::min<Ekr::u32>(to, 255));
        fSendMessage(change, mGameLobby.mHostMachineId, static_cast<Ekr::s32>(mGameSession.sessionRefId));
        return;
    }
    if (from >= tLobbyInfo::cSlotCount || to >= tLobbyInfo::cSlotCount || !mGameLobby.mSlots[from].fIsOccupied())
    {
        return;
    }
    // Whole slots are exchanged, so an occupied target moves to the old place and an empty one
    // simply leaves that place free.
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
        // A machine id of -1 means none is assigned yet and must not match slots that hold -1 too.
        // If no slot matches, nothing is requested.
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
    // The host accepts only teams 0 and 1 and does not look at team sizes. Asking for the team
    // already held sends nothing.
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
    // The host records the vote for its own machine. A vote of -1 is treated as no vote by the
    // countdown and the match start.
    if (tLobbySlot* slot = fSlotOf(mGameLobby, mGameMachineId, static_cast<Ekr::s32>(localIndex)))
    {
        slot->mMapVote = vote;
        fSendLobby(mGameLobby);
        fQueueAppNotification(cNoteLobbyChanged);
    }
}

// Sends the record without checking who hosts, so it should be called on the host only. In co-op
// everyone occupied joins team 0; otherwise only unassigned players are spread, after ranked games
// have first cleared and grouped the teams.
void tOZMNetwork::fBalanceTeams()
{
    if (mState != cStateGameLobby)
    {
        return;
    }
    tLobbySlot* slots = mGameLobby.mSlots;
    // Counts from the slots as they are now, so each player placed below influences where the next
    // one goes.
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
                // Looking only at later slots is enough: an earlier member of the same group would
                // already have moved this one to team 1. A player without companions stays
                // unassigned for the last step.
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
                // A tie goes to team 0. With groups A, A, B, B, C and party A, the teams are 0, 0,
                // 1, 1, and C then joins team 0.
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
        // The slots are marked first, so the message is sent only on the tick that changed
        // something. The host has its own record and needs no message.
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
        // The wait ends early when the screen mode is already 0, and then the front end is not
        // loaded. Stopping the watch first makes this happen once per wait.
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
    // -2 means no vote has been seen yet, since -1 already means that a player has not voted.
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
            // One occupied seat that is not ready ends the tick here. A countdown already running
            // is not cancelled by this; it just cannot start the match.
            return;
        }
        ++teams[fTeamIndex(slot.mTeam)];
        if (slot.mMapVote != -1 && (vote == -2 || vote == slot.mMapVote))
        {
            vote = slot.mMapVote;
            // Only votes equal to the first one found are counted: votes of 1, 1, 0 and none give
            // 2.
            ++agreeing;
        }
    }
    // Both teams need at least one player unless the development setting forces the countdown.
    // Losing a side cancels a running countdown for everyone.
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
        // A countdown held in phase 2 keeps its elapsed seconds, and fSetCountdownPhase(1) then
        // resumes from them. Any other start begins at zero.
        if (mCountdownPhase != 2)
        {
            mGameLobby.mCountdownElapsed = 0;
        }
        fSetCountdownPhase(1);
        fSendCountdown();
        fQueueAppNotification(fCountdownNote(1));
        return;
    }
    // Unanimity skips the rest of the wait, but the count must equal the number of slots, so it
    // takes a full lobby with every seat voting alike.
    if (mGameLobby.mCountdownElapsed >= mGameLobby.mCountdownSeconds || agreeing == tLobbyInfo::cSlotCount)
    {
        // Cleared before the start because fStartMatchIfReady copies this lobby into the match
        // message. Should the start be refused, the stopped watch lets a later tick begin a new
        // countdown.
        mGameLobby.mCountdownSeconds = 0;
        mGameLobby.mCountdownElapsed = 0;
        fStartMatchIfReady();
        fStop(mCountdownWatch);
    }
}

// The match start -------------------------------------------------------------------------

Ekr::u32 tOZMNetwork::fRandomBaseOf(Ekr::f64 r) noexcept
{
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(r >= 0.0))
    {
        r = 0.0;
    }
    const Ekr::f64 scaled = std::floor(std::min(r, 1.0) * 4294967296.0 + 0.5);
    // 0.5 gives 2147483648. An input of 1.0 scales to 2^32, which does not fit 32 bits, so it
    // passes through 64 bits and is masked to 0.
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
            // The empty test lets the first hero in even at level 0. Levels 5, 9, 9 leave the two
            // heroes of level 9 in the list.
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
            // Clamping the random value keeps the index within the list: with two heroes, 0.5
            // gives index 1.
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
    // The theme and winning map are settled before this, while the lobby state still holds. A
    // refusal leaves those choices in the lobby but starts nothing.
    if (!fHandleStateEvent(cEventHostStartsMatch))
    {
        return false;
    }
    fResetInGame();
    // Without a network there is nobody to share a random base with, so the players are attached
    // and neither the master object nor the command streams are created here.
    if (mNetworked == 0)
    {
        fAttachSlotPlayers(mGameLobby);
        return true;
    }
    const Ekr::f32 r = mSettings.mRandom ? mSettings.mRandom() : Ekr::tRandom::fObjectiveRand().fFloatZeroToOne();
    const Ekr::u32 base = fRandomBaseOf(r);
    // The lobby is copied only after the theme and map are final, so the message carries the same
    // choices and random base that this machine uses in fBeginMatch.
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
    // -1 means there is no master object yet; an existing one is kept rather than requested again.
    if (mMasterObjectId == -1)
    {
        fCreateMasterObject();
    }
    fAttachSlotPlayers(mGameLobby);
    fCreateCommandStreams(base);
}

// True means the request was accepted, not that the object exists already; the outcome is reported
// through the relayer. The request is counted even when it cannot be made.
bool tOZMNetwork::fCreateMasterObject()
{
    ++mNotices.mMasterObjectRequests;
    nimbral::ResultRelayer* relayer = mNetObject ? fTrackRequest("Create Master Object", cMasterObjectLimitMs) : nullptr;
    return relayer != nullptr &&
           mNetObject->CreateObject(*relayer, static_cast<nimbral::S32>(mGameSession.sessionRefId), 0).GetCode() >=
               nimbral::EResult::Ok;
}
} // namespace Gav
