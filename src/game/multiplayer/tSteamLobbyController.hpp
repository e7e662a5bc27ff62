#pragma once

// The session controller the network manager installs in the networking library: one Steam
// lobby stands for one session, whose id is the lobby's Steam id. Steam reports lobby events
// through seven callback bindings, registered at construction in the order of the members below
// and unregistered in reverse at destruction. A "connect_lobby" option with a decimal lobby id
// on the command line joins that lobby at start-up as if an invitation had arrived: the
// controller asks for the lobby's data while it is constructed, and the lobby-data notice then
// starts the join.
//
// Searching, creating, joining and the lobby data that hosts publish come with the sessions;
// until then those operations are recorded (`fRequests`) and answer as the library would when
// Steam refuses.

#include "engine/base/core/Types.hpp"
#include "game/multiplayer/tLobbySessionEntry.hpp"
#include "nimbral/controllers/SessionController.hpp"
#include "platform/steam/SteamCallbacks.hpp"
#include "platform/steam/SteamMatchmaking.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Gav
{
class tOZMNetwork;
class tLobbyUserSource;

class tSteamLobbyController : public nimbral::DefaultSessionController
{
public:
    // The pending Steam call, and which request the next lobby-enter notice completes.
    struct tLobbyRequestState
    {
        Ekr::u64 mPendingCall = 0;
        bool mCreating = false;
        bool mJoining = false;
    };

    tSteamLobbyController(tOZMNetwork& manager, std::string_view commandLine) noexcept;
    ~tSteamLobbyController() override;
    tSteamLobbyController(const tSteamLobbyController&) = delete;
    tSteamLobbyController& operator=(const tSteamLobbyController&) = delete;

    // "Failed" while a Steam call is pending; else recorded, and "Failed" as when Steam gives no
    // call handle.
    nimbral::EResult DiscoverSessions(nimbral::ResultRelayer& relayer) noexcept override;

    void fSetUserSource(tLobbyUserSource* source) noexcept { mUserSource = source; }
    // The user source's readiness; not ready without one.
    bool fIsReady() const noexcept;

    Ekr::u64 fInvitationLobby() const noexcept { return mInvitationLobby; }
    Ekr::u64 fRequestedLobby() const noexcept { return mRequestedLobby; }
    Ekr::u64 fCurrentLobby() const noexcept { return mCurrentLobby; }
    const tLobbyRequestState& fRequestState() const noexcept { return mRequest; }
    tLobbySessionEntry& fOwnEntry() noexcept { return mOwnEntry; }
    // Asks Steam for the lobby's data and keeps it as the lobby to join when they arrive.
    void fRequestLobbyData(Ekr::u64 lobby) noexcept;
    // The session operations asked of the controller, in order.
    const std::vector<std::string>& fRequests() const noexcept { return mRequests; }

    // The handlers of the seven bindings.
    void fOnLobbyMatchList(const Platform::Steam::tLobbyMatchList& notice);
    void fOnLobbyCreated(const Platform::Steam::tLobbyCreated& notice);
    void fOnLobbyEnter(const Platform::Steam::tLobbyEnter& notice);
    void fOnLobbyChatUpdate(const Platform::Steam::tLobbyChatUpdate& notice);
    void fOnLobbyGameCreated(const Platform::Steam::tLobbyGameCreated& notice);
    void fOnGameLobbyJoinRequested(const Platform::Steam::tGameLobbyJoinRequested& notice);
    void fOnLobbyDataUpdate(const Platform::Steam::tLobbyDataUpdate& notice);

private:
    template <typename tPayload>
    using tBinding = Platform::Steam::tCallback<tPayload, tSteamLobbyController>;

    // Joins the stored lobby and forgets it.
    void fJoinLobby(Ekr::u64& lobby, const char* what);

    tOZMNetwork& mManager;
    tLobbyUserSource* mUserSource = nullptr;
    tLobbySessionEntry mOwnEntry;
    Ekr::u64 mInvitationLobby = 0;
    Ekr::u64 mRequestedLobby = 0;
    Ekr::u64 mCurrentLobby = 0;
    tBinding<Platform::Steam::tLobbyMatchList> mLobbyMatchList;
    tBinding<Platform::Steam::tLobbyCreated> mLobbyCreated;
    tBinding<Platform::Steam::tLobbyEnter> mLobbyEnter;
    tBinding<Platform::Steam::tLobbyChatUpdate> mLobbyChatUpdate;
    tBinding<Platform::Steam::tLobbyGameCreated> mLobbyGameCreated;
    tBinding<Platform::Steam::tGameLobbyJoinRequested> mGameLobbyJoinRequested;
    tBinding<Platform::Steam::tLobbyDataUpdate> mLobbyDataUpdate;
    tLobbyRequestState mRequest;
    std::vector<std::string> mRequests;
};
} // namespace Gav
