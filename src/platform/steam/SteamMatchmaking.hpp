#pragma once

// The Steam client's matchmaking lobbies as the game's lobby controller sees them: the notices
// Steam broadcasts about lobbies (delivered by the callback pump of SteamCallbacks.hpp) and the
// requests the controller makes. The notice records are this program's own, of the sizes the
// controller's bindings announce. It records each request, which tests read. Without a lobby
// folder it knows no lobby and answers nothing by itself: tests post the notices. With one (the
// program's own, `fUseLobbyFolder`, else in a development program the variable
// GAVROLT_STEAM_LOBBY_FOLDER, or a test's) lobbies live there, one file each, so that
// processes on one machine share them: creations, searches, joins and data requests are then
// answered by notices the callback pump delivers on the main thread. A lobby file is outside
// input: a file that does not read is skipped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Steam
{
// A lobby search finished with that many lobbies.
struct tLobbyMatchList
{
    static constexpr std::int32_t cCallbackId = 510;
    std::uint32_t mLobbiesMatching = 0;
};
static_assert(sizeof(tLobbyMatchList) == 4);

// A lobby this user asked for was made (result 1) or not.
struct tLobbyCreated
{
    static constexpr std::int32_t cCallbackId = 513;
    std::int32_t mResult = 0;
    std::uint64_t mLobby = 0;
};
static_assert(sizeof(tLobbyCreated) == 16);

// This user entered a lobby (response 1) or was refused.
struct tLobbyEnter
{
    static constexpr std::int32_t cCallbackId = 504;
    std::uint64_t mLobby = 0;
    std::uint32_t mChatPermissions = 0;
    std::uint8_t mLocked = 0;
    std::uint32_t mResponse = 0;
};
static_assert(sizeof(tLobbyEnter) == 24);

// A member entered, left or was removed from a lobby this user is in.
struct tLobbyChatUpdate
{
    static constexpr std::int32_t cCallbackId = 506;
    std::uint64_t mLobby = 0;
    std::uint64_t mUserChanged = 0;
    std::uint64_t mMakingChange = 0;
    std::uint32_t mChange = 0;
};
static_assert(sizeof(tLobbyChatUpdate) == 32);

// The lobby's owner set its game server.
struct tLobbyGameCreated
{
    static constexpr std::int32_t cCallbackId = 509;
    std::uint64_t mLobby = 0;
    std::uint64_t mGameServer = 0;
    std::uint32_t mIp = 0;
    std::uint16_t mPort = 0;
};
static_assert(sizeof(tLobbyGameCreated) == 24);

// The user accepted an invitation to a friend's lobby in the overlay.
struct tGameLobbyJoinRequested
{
    static constexpr std::int32_t cCallbackId = 333;
    std::uint64_t mLobby = 0;
    std::uint64_t mFriend = 0;
};
static_assert(sizeof(tGameLobbyJoinRequested) == 16);

// A lobby's data (or one member's) arrived or changed.
struct tLobbyDataUpdate
{
    static constexpr std::int32_t cCallbackId = 505;
    std::uint64_t mLobby = 0;
    std::uint64_t mMember = 0;
    std::uint8_t mSuccess = 0;
};
static_assert(sizeof(tLobbyDataUpdate) == 24);

inline constexpr const char* cLobbyFolderVariable = "GAVROLT_STEAM_LOBBY_FOLDER";
// The folder of the shared lobbies: the one the program chose, else in a development program the
// one cLobbyFolderVariable names; "" for none.
std::string fLobbyFolder();
// The folder the program keeps its lobbies in from now on ("": none).
void fUseLobbyFolder(const std::string& folder);

// Asks for a lobby's data; the answer is a lobby-data notice. False for the empty id.
bool fRequestLobbyData(std::uint64_t lobby) noexcept;

enum eLobbyType : std::int32_t
{
    cLobbyPrivate = 0,
    cLobbyFriendsOnly = 1,
    cLobbyPublic = 2,
    cLobbyInvisible = 3,
};
enum eLobbyComparison : std::int32_t
{
    cCompareEqualToOrLessThan = -2,
    cCompareLessThan = -1,
    cCompareEqual = 0,
    cCompareGreaterThan = 1,
    cCompareEqualToOrGreaterThan = 2,
    cCompareNotEqual = 3,
};

// The filters of the next lobby search; `fRequestLobbyList` takes them and starts afresh.
void fAddRequestLobbyListNumericalFilter(const char* key, std::int32_t value, std::int32_t comparison);
void fAddRequestLobbyListNearValueFilter(const char* key, std::int32_t value);
// A lobby search, answered by a match-list notice; 0 when the client refuses it.
std::uint64_t fRequestLobbyList();
// The index-th lobby of the last search's answer; 0 past its end.
std::uint64_t fGetLobbyByIndex(std::int32_t index);
// A new lobby of the type for at most that many members, answered by a lobby-created and then a
// lobby-enter notice; 0 when refused.
std::uint64_t fCreateLobby(std::int32_t type, std::int32_t maxMembers);
// Enters the lobby, answered by a lobby-enter notice; 0 when refused.
std::uint64_t fJoinLobby(std::uint64_t lobby);
void fLeaveLobby(std::uint64_t lobby);
// A lobby's data under a key; "" when the lobby or the key is unknown. The text stays valid until
// that key of that lobby is set again.
const char* fGetLobbyData(std::uint64_t lobby, const char* key);
// False for the empty lobby or a null key.
bool fSetLobbyData(std::uint64_t lobby, const char* key, const char* value);
bool fSetLobbyType(std::uint64_t lobby, std::int32_t type);
void fSetLobbyGameServer(std::uint64_t lobby, std::uint32_t ip, std::uint16_t port, std::uint64_t server);
// False when the lobby has no game server.
bool fGetLobbyGameServer(std::uint64_t lobby, std::uint32_t& ip, std::uint16_t& port, std::uint64_t& server);

namespace Test
{
// The lobbies whose data was asked for since the last call, in order.
std::vector<std::uint64_t> fTakeLobbyDataRequests();
// The matchmaking calls since the last call, one text each, in order ("list ClientVersion=7 ...",
// "create 1 4", "join 42", "leave 42", "type 42 3", "server 42 ...").
std::vector<std::string> fTakeMatchmakingCalls();
// The lobbies the next searches find.
void fSetLobbyList(const std::vector<std::uint64_t>& lobbies);
// Calls that give a handle then give 0.
void fRefuseMatchmakingCalls(bool refuse);
// Forgets lobbies, data, servers, recorded calls and filters, and the lobby folder a test set.
void fResetMatchmaking();
// The folder of the shared lobbies in place of the variable's ("" : none), as fUseLobbyFolder.
void fSetLobbyFolder(const std::string& folder);
} // namespace Test
} // namespace Platform::Steam
