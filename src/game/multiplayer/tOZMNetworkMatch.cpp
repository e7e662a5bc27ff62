// The match: machines lost from it, the in-game tick and sends, the level load, the bandwidth
// monitor and the way back to the lobby.

#include "game/multiplayer/tOZMNetwork.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/multiplayer/NetworkDevVars.hpp"
#include "game/multiplayer/tOZMNetworkLobbyRules.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Gav
{
namespace
{
// Removes a departed machine from the lobbies, runs each in-game tick and carries a finished match
// back to the lobby. The first tick loads the level. Later ticks wait for the peers, then the
// lobby's host sets the match up once and announces it, and from then on sends, streams and
// statistics run. The mMatchSetUp flag gates that work; on other machines the host's set-up
// message raises it. Whether the match went offline at level load is kept in mLeavingAfterLevel,
// which decides on the return whether the session is made again.
constexpr Ekr::u32 cEventHostReturns = 14;
constexpr Ekr::u32 cEventMemberReturns = 15;
constexpr Ekr::u32 cEventMatchEnded = 27;
} // namespace

// Lost machines ---------------------------------------------------------------------------

Ekr::s32 tOZMNetwork::fPeerLossValue() const noexcept
{
    // With no callback set the mode counts as 0, so bit 2 is clear and the answer is 2, no winning
    // team.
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
    // The result is the index of the team still present. With occupied slots on team 0 alone it is
    // 0, on team 1 alone 1, and on both 2. With no team occupied it is 0 as well, because team 1
    // is tested first.
    return !teams[1] ? 0 : !teams[0] ? 1 : 2;
}

// Handles the game lobby before the party lobby, since one machine can sit in both and a loss
// reported for the game must not be reported again for the party. The notice counter rises even
// when an id is -1 and nothing else happens.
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
    // Sends the machine id of each slot by position, so both sides must hold the slots in the same
    // order. The receiver clears the slots whose id is -1 and leaves the others as they are.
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
        // Names and user ids are copied out before the slots are cleared below; the loss notices
        // and the dropping of players still need them afterwards.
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
            // Teams are balanced by the host alone, and before the occupancy goes out.
            if (fHostsLobby(mGameLobby))
            {
                fBalanceTeams();
                sendOccupancy(mGameLobby, cGameSession);
            }
            fQueueAppNotification(cNoteLobbyChanged);
        }
        if (mState == cStateInGame || leave != cLeaveNormal)
        {
            // Asked after the clearing above, so in the lobby and in a match the departed players
            // no longer hold up their team. If team 1 had just this machine's player and team 0
            // remains, the value is 0.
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
                // The list's index comes from its address within the vector. The erase must follow
                // the loop over its roots, because it invalidates the list pointer.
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
                // A party member's loss is told here just for a time-out, and not if the game
                // branch has already named the players.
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
    // Runs for any valid pair of ids, even when neither lobby held the machine.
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
    // The flag is raised before the load, so later ticks go on to the readiness check instead of
    // loading again.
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
        // Raised before the message is sent: the host hears its own set-up too, and its receiver
        // returns early when the flag is already set.
        mMatchSetUp = true;
        if (mNetworked != 0)
        {
            tMatchSetUpMessage setUp = fMatchSetUpMessage();
            fSendMessageToSession(setUp, cGameSession);
            fCreateStreamFor(mGameMachineId);
            fSeatPlayersWithoutUser();
        }
    }
    // An offline match stops here, with no sends, stream ticks or statistics.
    if (mNetworked == 0)
    {
        return;
    }
    if (mMatchSetUp)
    {
        mSendAccumulatorMs += frameTime * 1000.0f;
        // A rate of 0 or less falls back to one send per second, which also avoids dividing by
        // zero. At a rate of 20, a send is due once 50 ms have gathered.
        const Ekr::f32 fps = gNetworkSendMsgFPS.mValue > 0 ? gNetworkSendMsgFPS.mValue : 1.0f;
        if (mSendAccumulatorMs >= 1000.0f / fps)
        {
            fSendTick();
        }
        fTickAllStreams();
        fBandwidthMonitor(frameTime);
    }
    // The camera goes out on each tick that gets this far, not at the send rate above.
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
    // Machine ids are gathered instead of pointers, because erasing a list moves the ones behind
    // it and would leave pointers or iterators stale.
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
    fAppSide().fOnReceivedCarriedOut();
}

tMatchSetUpMessage tOZMNetwork::fMatchSetUpMessage() const
{
    tMatchSetUpMessage setUp;
    // The side that attacks first in round-based play, 3 for none.
    tLevelLogic* const level = tLevelLogic::fCurrent();
    const Ekr::s32 side = level != nullptr ? level->fPresentation().mRound.mFirstAttackingSide : 3;
    // Values other than 0 and 1 become 3 before the narrowing, so a side of -1 is sent as 3 and
    // not as 255.
    setUp.mLevelLogicValue = static_cast<Ekr::u8>(side == 0 || side == 1 ? side : 3);
    return setUp;
}

// Picks one of three forms by the mode flags: co-op needs both its flag and the online flag, then
// comes customised, then a map chosen from the list. The adjustments after that apply to whichever
// form was picked.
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
        // An index outside the list gives map 0: with three map ids, 2 takes the last one, while 3
        // or a negative value gives 0.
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
            // The first occupied slot passes through !any, as there is no owner to compare yet.
            // Owners 5, 5 leave one true; 5, 7 make it false, and it stays false whatever follows.
            one = one && (!any || slot.mOwnerId == owner);
            owner = slot.mOwnerId;
            any = true;
        }
    }
    // An empty lobby keeps the online flag, hence the test of any.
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
    // An occupied slot of another machine makes this false. A lobby with no occupied slots counts
    // as a match without others.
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
    // The window restarts even without a master object, but then the byte counts are kept and run
    // on into the next window.
    mStatisticsMs = 0;
    if (mMasterObjectId == -1)
    {
        return;
    }
    // The peaks hold the largest count of one window, not a total: windows of 500, 700 and 600
    // bytes leave 700.
    mPeakSentBytes = std::max(mPeakSentBytes, mSentBytes);
    mPeakReceivedBytes = std::max(mPeakReceivedBytes, mReceivedBytes);
    mSentBytes = 0;
    mReceivedBytes = 0;
}

void tOZMNetwork::fOnMatchEnded()
{
    // The last send comes before the state event, while the match state still stands. If the event
    // is refused, the lobby is left untouched.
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
        // Sent last, so the members' copy carries the new countdown values and the cleared votes.
        fSendLobby(mGameLobby);
    }
}

// Flag 0 is the host's order to the whole session, and a member calling with it gets false. Any
// other flag returns this machine without sending a message. False also means the state event was
// refused; nothing has been loaded then.
bool tOZMNetwork::fReturnToLobby(Ekr::u32 flag)
{
    const bool host = fHostsLobby(mGameLobby);
    if (flag == 0 && !host)
    {
        return false;
    }
    // A machine already in the game lobby's state skips the event and still loads the front end.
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
    // Flag 1 alone leads to a new session, and just for a host whose level load found no other
    // machine and went offline.
    if (flag == 1 && host && mLeavingAfterLevel)
    {
        fRehost();
    }
    return true;
}
} // namespace Gav
