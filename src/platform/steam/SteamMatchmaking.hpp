#pragma once

// The Steam client's matchmaking lobbies as the game's lobby controller sees them: the notices
// Steam broadcasts about lobbies (delivered by the callback pump of SteamCallbacks.hpp) and the
// requests the controller makes. The notice records are this program's own, of the sizes the
// controller's bindings announce. The stand-in knows no lobby: it records each request, which
// tests read, and answers nothing by itself; tests post the notices.

#include <cstddef>
#include <cstdint>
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

// Asks for a lobby's data; the answer is a lobby-data notice. False for the empty id.
bool fRequestLobbyData(std::uint64_t lobby) noexcept;

namespace Test
{
// The lobbies whose data was asked for since the last call, in order.
std::vector<std::uint64_t> fTakeLobbyDataRequests();
} // namespace Test
} // namespace Platform::Steam
