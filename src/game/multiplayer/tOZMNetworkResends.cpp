// The messages a session cannot go on without, sent again until their answers come. The peer
// channel carries them reliably once both ends have the channel, but a message that reaches a
// machine before its session has the channel, or in a state that has no use for it yet (a match
// start before the lobby record that seats the joiner), is gone: so each step of the way to
// the match repeats its message until the step after it shows it arrived. Every receiver takes
// a repeat as it takes the first: what it already has changes nothing.

#include "engine/base/debug/Log.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

namespace Gav
{
namespace
{
constexpr Ekr::s32 cResendStateJoiningParty = 2;
} // namespace

void tOZMNetwork::fDrop(const char* what, Ekr::s32 machine, const char* why)
{
    ++mDropped;
    Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK, "WARNING: %s (machine %d) dropped: %s\n", what, machine, why);
}

void tOZMNetwork::fResendTick()
{
    if (mNetworked == 0)
    {
        mResendWatch = tNetworkStopWatch();
        return;
    }
    // The first round waits a whole interval: what went out a moment ago is not sent again yet.
    if (!mResendWatch.mRunning)
    {
        fStart(mResendWatch, 0);
        return;
    }
    if (fElapsedMs(mResendWatch) < cResendIntervalMs)
    {
        return;
    }
    fStart(mResendWatch, 0);
    fResendNow();
}

void tOZMNetwork::fResendNow()
{
    // The join request, until the host's lobby record takes this machine in.
    if ((mState == cResendStateJoiningParty || mState == cStateJoiningGameLobby) && mJoinRequestSession != -1)
    {
        fResend(mJoinRequest, mJoinRequestHost, mJoinRequestSession, "a join request");
    }
    const Ekr::s32 session = static_cast<Ekr::s32>(mGameSession.sessionRefId);
    if (session == -1 || mGameMachineId == -1)
    {
        return;
    }
    const bool host = fHostsLobby(mGameLobby);
    // Each machine of the game lobby once, in slot order; this one is left out.
    const auto forEachMember = [this](auto&& visit)
    {
        for (Ekr::u32 i = 0; i < tLobbyInfo::cSlotCount; ++i)
        {
            const Ekr::s32 machine = mGameLobby.mSlots[i].mMachineId;
            bool earlier = machine == -1 || machine == mGameMachineId || !mGameLobby.mSlots[i].fIsOccupied();
            for (Ekr::u32 j = 0; j < i && !earlier; ++j)
            {
                earlier = mGameLobby.mSlots[j].mMachineId == machine;
            }
            if (!earlier)
            {
                visit(machine);
            }
        }
    };
    if (mState == cStateGameLobby && host)
    {
        // A member whose seats are not ready has not had the lobby, or its ready went astray:
        // the lobby goes to it again, and it marks its seats again.
        forEachMember(
            [&](Ekr::s32 machine)
            {
                for (const tLobbySlot& slot : mGameLobby.mSlots)
                {
                    if (slot.fIsOccupied() && slot.mMachineId == machine && slot.mReady == 0)
                    {
                        tLobbyRecordMessage record;
                        record.mLobby = mGameLobby;
                        fResend(record, machine, session, "a lobby record");
                        return;
                    }
                }
            });
        return;
    }
    if (mState != cStateInGame)
    {
        return;
    }
    if (host && mMatchStartSent)
    {
        // The match start, to each member that has not reported its level yet.
        forEachMember(
            [&](Ekr::s32 machine)
            {
                const tStreamList* const list = fPeerList(machine);
                if (list == nullptr || !list->mReady)
                {
                    fResend(mMatchStart, machine, session, "a match start");
                }
            });
    }
    if (mLevelReadyReported && !mMatchSetUp)
    {
        // This machine's level, until the host set the match up (a member hears it from the
        // set-up; the host until every member's level is there).
        tLevelReadyMessage ready;
        forEachMember([&](Ekr::s32 machine) { fResend(ready, machine, session, "a level ready mark"); });
    }
}
} // namespace Gav
