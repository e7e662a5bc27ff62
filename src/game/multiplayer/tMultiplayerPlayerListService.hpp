#pragma once

// The players of the current lobby as the lobby screens show them: a snapshot list built from
// the lobby record's occupied seats, each entry with its hero's table cells, and the actions the
// screens offer on an entry (switch team, kick, view profile, invite). The service is published
// as "multiplayerPlayerListService"; after each rebuild it calls the ActionScript paths the
// movies registered. Entries handed to a movie before a rebuild are not used after it. What the
// local user may do with an entry (leave, disband, kick, switch team) and whether the lobby
// invites or searches are asked of the network manager when the movie asks.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/uidata/tLobbySlot.hpp"

#include <memory>
#include <vector>

namespace Gav
{
class tLobbyInfo;
class tOZMNetwork;

struct tMultiplayerPlayerListData_Player
{
    static constexpr const char* cDataStoreName = "struct Gav::tMultiplayerPlayerListData_Player";

    tLobbySlot::tIdentity mIdentity;
    Ekr::s32 mMachineId = -1;
    Ekr::u32 mLocalIndex = 0;
    // The platform user id in decimal, or the second id when the first is 0.
    Ekr::tStringPtr mGuid;
    Ekr::s32 mTeam = tLobbySlot::cTeamUnassigned;
    Ekr::tLocalizedString mName;
    Ekr::s32 mAccountStatus = 0;
    Ekr::s32 mReserved = 0;
    Ekr::s32 mReservedSeconds = 0;
    Ekr::tStringPtr mHeroName;
    Ekr::tFilePathPtr mHeroIconPath{""};
    Ekr::tFilePathPtr mHeroBackgroundPath{""};
    Ekr::s32 mHeroLevel = 0;
    Ekr::s64 mChatterId = -1;
    // The network manager whose lobby the entry was copied from; null outside a list it built.
    const tOZMNetwork* mNetwork = nullptr;

    bool fIsLocal() const noexcept { return mIdentity.mLocalFlag != 0; }
    // A local player may leave the party unless this machine hosts it, and then disbands it.
    bool fCanLeave() const noexcept;
    bool fCanDisband() const noexcept;
    // Another machine's player, by the party's host, outside an online ranked game lobby.
    bool fCanKick() const noexcept;
    // In a customised game lobby: a local player, or anyone by the party's host.
    bool fCanSwitchTeam() const noexcept;
};

struct tMultiplayerPlayerListData
{
    static constexpr const char* cDataStoreName = "struct Gav::tMultiplayerPlayerListData";

    const tMultiplayerPlayerListData_Player* fPlayerByGuid(const Ekr::tStringPtr& guid) const noexcept;
    const tMultiplayerPlayerListData_Player* fPlayerAtIndex(Ekr::s32 index) const noexcept;
    // The first local player of that local index.
    const tMultiplayerPlayerListData_Player* fPlayerByGamePadIndex(Ekr::s32 index) const noexcept;
    // Past the search in an online ranked game lobby.
    bool fIsSearchingForPlayers() const noexcept;
    // Always in the party lobby; in the game lobby when its level is customised.
    bool fCanInvitePlayers() const noexcept;

    std::vector<std::shared_ptr<tMultiplayerPlayerListData_Player>> mPlayers;
    const tOZMNetwork* mNetwork = nullptr;
};

class tMultiplayerPlayerListService
{
public:
    static constexpr const char* cDataStoreName = "class Gav::tMultiplayerPlayerListService";
    static constexpr const char* cInstanceName = "multiplayerPlayerListService";

    // Publishes itself as the named instance; the network manager's actions go to `network`.
    explicit tMultiplayerPlayerListService(tOZMNetwork& network);
    ~tMultiplayerPlayerListService();
    tMultiplayerPlayerListService(const tMultiplayerPlayerListService&) = delete;
    tMultiplayerPlayerListService& operator=(const tMultiplayerPlayerListService&) = delete;

    // The occupied seats of the record, in seat order.
    static std::unique_ptr<tMultiplayerPlayerListData> fBuildList(const tLobbyInfo& lobby);
    // "fMultiplayerMenuData": the list, built from the UI's lobby when there is none.
    tMultiplayerPlayerListData& fList();
    void fReset();
    // With the front-end movie loaded: rebuilds the list and calls every refresh path, 1; else 0
    // and the list stays.
    Ekr::s32 fRefresh();

    void fAddRefreshCallback(const Ekr::tStringPtr& path);
    void fRemoveRefreshCallback(const Ekr::tStringPtr& path);
    const std::vector<Ekr::tStringPtr>& fRefreshCallbacks() const noexcept { return mCallbacks; }

    // Team 1 for a player of team 0, else team 0.
    void fSwitchTeam(const Ekr::tStringPtr& guid);
    // The player-mask message to the player's machine on each session this machine hosts.
    void fKickPlayer(const Ekr::tStringPtr& guid);
    // The platform's profile page of the player, for the network manager's first local user.
    void fViewPlayerProfile(const Ekr::tStringPtr& guid);

    // The UI classes of the service, the list and its entries.
    static void fExportFuiInterface();

private:
    tOZMNetwork& mNetwork;
    std::vector<Ekr::tStringPtr> mCallbacks;
    std::unique_ptr<tMultiplayerPlayerListData> mList;
};
} // namespace Gav
