#include "game/multiplayer/tSteamLobbyController.hpp"

#include "engine/app/tCmdLineOption.hpp"
#include "engine/base/debug/Log.hpp"
#include "game/multiplayer/tLobbyUserSource.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "platform/steam/SteamClient.hpp"

namespace Gav
{
tSteamLobbyController::tSteamLobbyController(tOZMNetwork& manager, std::string_view commandLine) noexcept
    : mManager(manager)
{
    mLobbyMatchList.fRegister(this, &tSteamLobbyController::fOnLobbyMatchList);
    mLobbyCreated.fRegister(this, &tSteamLobbyController::fOnLobbyCreated);
    mLobbyEnter.fRegister(this, &tSteamLobbyController::fOnLobbyEnter);
    mLobbyChatUpdate.fRegister(this, &tSteamLobbyController::fOnLobbyChatUpdate);
    mLobbyGameCreated.fRegister(this, &tSteamLobbyController::fOnLobbyGameCreated);
    mGameLobbyJoinRequested.fRegister(this, &tSteamLobbyController::fOnGameLobbyJoinRequested);
    mLobbyDataUpdate.fRegister(this, &tSteamLobbyController::fOnLobbyDataUpdate);

    const Ekr::tCmdLineOption option("connect_lobby", commandLine);
    if (!option.mFound)
    {
        return;
    }
    Ekr::u64 lobby = 0;
    if (!option.fValueAsU64(lobby))
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                     "WARNING: connect_lobby needs a decimal lobby id, not \"%.64s\"\n",
                     option.mValue.c_str());
        return;
    }
    Platform::Steam::tGameLobbyJoinRequested invitation;
    invitation.mLobby = lobby;
    fOnGameLobbyJoinRequested(invitation);
}

// The bindings are members declared in registration order: they unregister in reverse.
tSteamLobbyController::~tSteamLobbyController() = default;

bool tSteamLobbyController::fIsReady() const noexcept
{
    return mUserSource != nullptr && mUserSource->fIsReady();
}

nimbral::EResult tSteamLobbyController::DiscoverSessions(nimbral::ResultRelayer&) noexcept
{
    if (mRequest.mPendingCall != 0)
    {
        return nimbral::EResult::Failed;
    }
    mRequests.push_back("scan");
    return nimbral::EResult::Failed;
}

void tSteamLobbyController::fRequestLobbyData(Ekr::u64 lobby) noexcept
{
    mRequestedLobby = lobby;
    Platform::Steam::fRequestLobbyData(lobby);
}

void tSteamLobbyController::fOnLobbyMatchList(const Platform::Steam::tLobbyMatchList&)
{
    mRequest.mPendingCall = 0;
    mManager.fOnSearchResults();
}

void tSteamLobbyController::fOnLobbyCreated(const Platform::Steam::tLobbyCreated& notice)
{
    if (notice.mResult == 1)
    {
        mCurrentLobby = notice.mLobby;
        return;
    }
    mManager.fOnSessionCreateFailed();
}

void tSteamLobbyController::fOnLobbyEnter(const Platform::Steam::tLobbyEnter& notice)
{
    mRequest.mPendingCall = 0;
    if (mRequest.mJoining)
    {
        mRequests.push_back(notice.mResponse == 1 ? "join continued" : "join refused");
        if (notice.mResponse != 1)
        {
            mManager.fOnSessionJoinFailed();
        }
        mRequest.mJoining = false;
    }
    else if (mRequest.mCreating)
    {
        mRequests.push_back(notice.mResponse == 1 ? "create continued" : "create refused");
        if (notice.mResponse != 1)
        {
            mManager.fOnSessionCreateFailed();
        }
        mRequest.mCreating = false;
    }
}

void tSteamLobbyController::fOnLobbyChatUpdate(const Platform::Steam::tLobbyChatUpdate&) {}

void tSteamLobbyController::fOnLobbyGameCreated(const Platform::Steam::tLobbyGameCreated&)
{
    static_cast<void>(Platform::Steam::fCurrentUser());
}

void tSteamLobbyController::fOnGameLobbyJoinRequested(const Platform::Steam::tGameLobbyJoinRequested& notice)
{
    mInvitationLobby = notice.mLobby;
    Platform::Steam::fRequestLobbyData(notice.mLobby);
}

void tSteamLobbyController::fOnLobbyDataUpdate(const Platform::Steam::tLobbyDataUpdate&)
{
    // Whatever lobby the notice names: the data of the lobby waited for may have arrived.
    if (mInvitationLobby != 0 && mManager.fState() != tOZMNetwork::cStateInGame)
    {
        mManager.fLeaveSessions();
        fJoinLobby(mInvitationLobby, "join invitation ");
    }
    if (mRequestedLobby != 0)
    {
        fJoinLobby(mRequestedLobby, "join requested ");
    }
}

void tSteamLobbyController::fJoinLobby(Ekr::u64& lobby, const char* what)
{
    mRequests.push_back(what + std::to_string(lobby));
    lobby = 0;
}
} // namespace Gav
