#pragma once

// The session controller the network manager installs in the networking library: one Steam
// lobby stands for one session, whose id is the lobby's Steam id. Steam reports lobby events
// through seven callback bindings, registered at construction in the order of the members below
// and unregistered in reverse at destruction. A "connect_lobby" option with a decimal lobby id
// on the command line joins that lobby at start-up as if an invitation had arrived: the
// controller asks for the lobby's data while it is constructed, and the lobby-data notice then
// starts the join.
//
// A search asks Steam for the lobbies of the same client and content versions near this
// machine's player level; each lobby found becomes a session entry built from its lobby data.
// Creating a session first makes a friends-only Steam lobby for four and publishes the lobby
// data; joining first enters the lobby. The library's own create or join runs once Steam has
// let this user into the lobby. Lobby data come from other players' machines: they are read as
// untrusted text, bounded, and parsed without any name look-up.

#include "engine/base/core/Types.hpp"
#include "game/multiplayer/tLobbySessionEntry.hpp"
#include "nimbral/controllers/SessionController.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "platform/steam/SteamCallbacks.hpp"
#include "platform/steam/SteamMatchmaking.hpp"

#include <memory>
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
        // The create call's parameters.
        nimbral::sonvel::SessionDescriptor mCreateDescriptor;
        nimbral::sonvel::SessionKey mCreateKey;
        nimbral::U32 mMaxPlayers = 0;
        nimbral::S32 mHostId = 0;
        bool mOpen = false;
        bool mJoinable = false;
        nimbral::U32 mExtra = 0;
        bool mCreating = false;
        // The join call's parameters.
        nimbral::IpAddress mJoinTarget;
        // The found session's host as its lobby data or the LAN discovery describe it.
        nimbral::sonvel::PeerDescriptor mJoinHost;
        nimbral::sonvel::SessionKey mJoinKey;
        nimbral::U32 mPlayerCount = 0;
        nimbral::U32 mAttachmentFlags = 0;
        bool mJoining = false;
    };
    // The lobby-data keys the controller reads and writes.
    static constexpr const char* cKeyClientVersion = "ClientVersion";
    static constexpr const char* cKeyContentVersion = "ContentVersion";
    static constexpr const char* cKeyPlayerLevel = "PlayerLevel";
    static constexpr const char* cKeySessionName = "SessionName";
    static constexpr const char* cKeyLocalAddress = "LocalAddress";
    static constexpr const char* cKeyPunchGuid = "PunchGuid";
    static constexpr const char* cKeyPeerGuid = "PeerGuid";
    // The local user's contexts a created lobby publishes as "gameType" and "gameMode".
    static constexpr Ekr::u32 cContextGameType = 2;
    static constexpr Ekr::u32 cContextGameMode = 1;
    // The most lobbies one search keeps.
    static constexpr Ekr::u32 cMaxFoundLobbies = 256;
    // The longest session key a session of the local network may have (the library's own are 8
    // bytes, a game known by its address 7).
    static constexpr Ekr::u32 cMaxSessionKeyBytes = 32;

    tSteamLobbyController(tOZMNetwork& manager, std::string_view commandLine) noexcept;
    ~tSteamLobbyController() override;
    tSteamLobbyController(const tSteamLobbyController&) = delete;
    tSteamLobbyController& operator=(const tSteamLobbyController&) = delete;

    // "Failed" while a Steam call is pending or when Steam refuses the search; else the earlier
    // results are dropped and the search runs ("Ok_Async"), answered by the match-list notice.
    nimbral::EResult DiscoverSessions(nimbral::ResultRelayer& relayer) noexcept override;
    // Keeps the parameters and makes the Steam lobby ("Ok_Async"); "Failed" when Steam refuses.
    nimbral::EResult CreateSession(nimbral::ResultRelayer& relayer,
                                   const nimbral::sonvel::SessionDescriptor& descriptor,
                                   const nimbral::sonvel::SessionKey& key, nimbral::U32 maxPlayers,
                                   nimbral::S32 hostId, bool openFlag, bool joinableFlag,
                                   nimbral::U32 extra) noexcept override;
    // Enters the lobby of a found session ("Ok_Async"); "Failed" for a session not found by the
    // last search, or when Steam refuses.
    nimbral::EResult JoinSession(nimbral::ResultRelayer& relayer, const nimbral::IpAddress& target,
                                 const nimbral::sonvel::SessionKey& session, nimbral::U32 playerCount,
                                 nimbral::U32 attachmentFlags) noexcept override;
    // A session found on the local network joins the search results (then the library's own
    // handling of the event runs).
    nimbral::EResult OnEvent(nimbral::Event& event) noexcept override;
    // Both leave the session's Steam lobby first.
    nimbral::EResult Leave(nimbral::ResultRelayer& relayer, nimbral::S32 sessionRefId) noexcept override;
    nimbral::EResult Secede(nimbral::ResultRelayer& relayer, nimbral::S32 sessionRefId) noexcept override;

    // The local network's search asks again (its request or the answers may have been lost):
    // the sessions it finds join the results, each once. Nothing online or for a search of a
    // known address.
    void fRepeatLanDiscovery() noexcept;
    // The last search's sessions, in the order Steam listed them.
    const std::vector<std::unique_ptr<tLobbySessionEntry>>& fSearchResults() const noexcept { return mFound; }
    // The last search's sessions are gone (the sessions were left): none is listed any more.
    void fForgetFoundSessions() noexcept { mFound.clear(); }
    // The host of the last session of the local network this peer asked to join ("0.0.0.0:0"
    // before any).
    const nimbral::IpAddress& fLastJoinedHost() const noexcept { return mLastJoinedHost; }
    tLobbySessionEntry* fFindFound(const nimbral::sonvel::SessionKey& session) const noexcept;
    // A session entry for the lobby from its lobby data, kept among the search results unless
    // one with its id is there already; null for the empty id.
    tLobbySessionEntry* fMakeLobbyEntry(Ekr::u64 lobby);
    // The lobby this machine made: invisible (and the player level published again), shown to
    // friends again, the type of an online ranked game (invisible to searches) with its data
    // published again.
    void fHideLobby();
    void fOpenLobby();
    void fSetOnlineRanked(bool ranked);
    void fUpdatePlayerLevel();
    // Names the library's address in the lobby this machine created once the library knows it
    // (the manager's frame calls it).
    void fPublishPendingPeer();
    // Opens Steam's invite dialog for the current session's lobby; false, opening nothing, without one.
    bool fInviteFriends();

    void fSetOnlineHolder(tLobbyUserSource* source) noexcept { mUserSource = source; }
    tLobbyUserSource* fOnlineHolder() const noexcept { return mUserSource; }
    // The user source's readiness; not ready without one.
    bool fIsOnlineReady() const noexcept;

    Ekr::u64 fInvitationLobby() const noexcept { return mInvitationLobby; }
    // An invitation (from Steam or "connect_lobby") waits to be joined.
    bool fInvitationAccepted() const noexcept { return mInvitationLobby != 0; }
    Ekr::u64 fRequestedLobby() const noexcept { return mRequestedLobby; }
    Ekr::u64 fCurrentLobby() const noexcept { return mCurrentLobby; }
    // The lobby of the session this machine is now in (0: none).
    void fSetCurrentLobby(Ekr::u64 lobby) noexcept { mCurrentLobby = lobby; }
    const tLobbyRequestState& fRequestState() const noexcept { return mRequest; }
    tLobbySessionEntry& fOwnEntry() noexcept { return mOwnEntry; }
    // Joins the invitation's lobby now and forgets it; nothing without one.
    void fJoinInvitedLobby();
    // The same for the lobby whose data were asked for.
    void fJoinRequestedLobby();
    // The invitation's lobby becomes the one to join.
    void fSetInvitedLobby(const Platform::Steam::tGameLobbyJoinRequested& invitation) noexcept
    {
        mInvitationLobby = invitation.mLobby;
    }
    // Asks Steam for the lobby's data and keeps it as the lobby to join when they arrive.
    void fRequestLobby(Ekr::u64 lobby) noexcept;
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

protected:
    // The session module started with the controller: this machine is signed in to the library
    // and the manager hears of it; on the local network the controller also takes the library's
    // LAN discoveries.
    nimbral::EResult OnRegister(nimbral::IProductParamStartup* parameters) noexcept override;
    // A peer found while a session is being reached: the manager hears of the search's progress.
    void OnPeerDiscovered(const nimbral::sonvel::session::outEvent::PeerDiscovered& event) noexcept override;
    // A player's record changed, its connectivity among it: the manager may host again.
    void OnPlayerUpdate(const nimbral::sonvel::session::outEvent::PlayerUpdate& event) noexcept override;
    // A member gone: the manager hears of it and the lobby's player level is published again.
    void OnPeerGone(const nimbral::sonvel::session::outEvent::PeerGone& event) noexcept override;
    // A host migration elected a host (this machine, when its host went): the election is
    // acknowledged and the session restarted, so that the migration ends and the members that did
    // not come back, the previous host among them, are reported gone.
    void OnHostElected(const nimbral::sonvel::session::outEvent::HostElected& event) noexcept override;
    // The library's answers to a create or a join, and a session lost, reach the manager (after
    // the library's own bookkeeping of what succeeded).
    void OnCreateSucceeded(const nimbral::sonvel::session::resultEvent::Create& event) noexcept override;
    void OnCreateFailed(const nimbral::sonvel::session::resultEvent::Create& event) noexcept override;
    void OnJoinSucceeded(const nimbral::sonvel::session::resultEvent::RequestJoin& event) noexcept override;
    void OnJoinFailed(const nimbral::sonvel::session::resultEvent::RequestJoin& event) noexcept override;
    void OnLeave(const nimbral::sonvel::session::outEvent::Leave& event) noexcept override;

private:
    template <typename tPayload>
    using tBinding = Platform::Steam::tCallback<tPayload, tSteamLobbyController>;

    // The session an answer names, its reference id taken from the answer when the summary has none.
    static nimbral::sonvel::session::SessionInfo
    fSummaryOf(const nimbral::sonvel::session::resultEvent::SessionAnswer& event) noexcept;
    // Joins the stored lobby and forgets it.
    void fJoinLobby(Ekr::u64& lobby, const char* what);
    bool fPublishLocalPeer(Ekr::u64 lobby);
    void fLeaveLobbyOf(nimbral::S32 sessionRefId);
    // The library's join of the session the host holds: a ticket asked of that host (named by its
    // address, or else the target, and its GUID), then the join with it.
    nimbral::EResult fJoinHost(nimbral::ResultRelayer& relayer, const nimbral::sonvel::PeerDescriptor& host,
                               const nimbral::IpAddress& target,
                               const nimbral::sonvel::SessionKey& session) noexcept;
    void fOnLanSessionDiscovered(const nimbral::sonvel::lan::outEvent::DiscoveredSession& event);

    tOZMNetwork& mManager;
    tLobbyUserSource* mUserSource = nullptr;
    tLobbySessionEntry mOwnEntry;
    Ekr::u64 mInvitationLobby = 0;
    Ekr::u64 mRequestedLobby = 0;
    Ekr::u64 mCurrentLobby = 0;
    // The lobby created before the library knew its own address; 0 once it is named.
    Ekr::u64 mPeerToPublish = 0;
    tBinding<Platform::Steam::tLobbyMatchList> mLobbyMatchList;
    tBinding<Platform::Steam::tLobbyCreated> mLobbyCreated;
    tBinding<Platform::Steam::tLobbyEnter> mLobbyEnter;
    tBinding<Platform::Steam::tLobbyChatUpdate> mLobbyChatUpdate;
    tBinding<Platform::Steam::tLobbyGameCreated> mLobbyGameCreated;
    tBinding<Platform::Steam::tGameLobbyJoinRequested> mGameLobbyJoinRequested;
    tBinding<Platform::Steam::tLobbyDataUpdate> mLobbyDataUpdate;
    tLobbyRequestState mRequest;
    std::vector<std::string> mRequests;
    std::vector<std::unique_ptr<tLobbySessionEntry>> mFound;
    nimbral::IpAddress mLastJoinedHost;
};
} // namespace Gav
