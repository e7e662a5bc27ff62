#pragma once

// The Steam client's user side: whether the user is logged on to the service, the user's own
// persona name, authentication session tickets, the overlay (pages and store pages the game
// opens, whether it is enabled), and the remote-storage files that Steam keeps for the user
// (the game keeps one, "profile").
//
// The stand-in is logged on (tests may take it off line) and has no persona name of its own
// (the friends' name table answers for the current user). Overlay pages are recorded, not shown;
// the overlay is enabled while the client is started. A ticket is issued at once, and its
// answer (callback 163, SteamCallbacks.hpp) is posted for the next pump; tests script both.
// Remote-storage files live in a folder: the one set for it, else "steam-remote" in the user data folder. Any
// thread may call; the state is kept under one lock.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Steam
{
// Whether the user is logged on to Steam's servers.
bool fLoggedOn() noexcept;
// The current user's persona name, UTF-8.
std::string fPersonaName();

void fActivateGameOverlay(const char* page);
void fActivateGameOverlayToUser(const char* page, std::uint64_t steamId);
// The invite dialog for the lobby, recorded as the page "invite" with the lobby's id.
void fActivateGameOverlayInviteDialog(std::uint64_t lobby);
// The store page of an application; `flag` 1 adds it to the cart, 2 adds it and shows the cart.
void fActivateGameOverlayToStore(std::uint32_t appId, std::int32_t flag);
// False while the client is not started or the user switched the overlay off.
bool fIsOverlayEnabled() noexcept;

// An authentication session ticket for the game's servers: writes it into the buffer, sets its
// length and returns its handle; 0 (length 0) when none is issued, also when the buffer is too
// small. Whether the ticket is valid comes later, as callback 163 with the handle.
using tAuthTicket = std::uint32_t;
inline constexpr tAuthTicket cInvalidAuthTicket = 0;
tAuthTicket fGetAuthSessionTicket(void* buffer, std::int32_t capacity, std::uint32_t* length);

// Remote storage. A file name is a plain name: one with a path separator, "." or ".." is
// refused (no such file, no write).
bool fFileExists(const char* name);
// 0 for a missing file.
std::int32_t fGetFileSize(const char* name);
// Reads up to `size` bytes; the count read (0 for a missing file).
std::int32_t fFileRead(const char* name, void* data, std::int32_t size);
// The whole file or nothing: the bytes go to a new file beside it, synced, then renamed over it;
// a write that fails leaves the file as it was.
bool fFileWrite(const char* name, const void* data, std::int32_t size);
void fSetRemoteStorageFolder(const std::string& folder);
// For tests and the program's debug switch: the next `count` writes stop half-way, as a full disk
// stops them (half the bytes reach the new file, which is then removed), and report failure.
void fInjectWriteFailures(std::uint32_t count) noexcept;

namespace Test
{
void fSetLoggedOn(bool loggedOn) noexcept;
struct tOverlayCall
{
    std::string mPage;
    // 0 for a page that is not about a user.
    std::uint64_t mSteamId = 0;
};
std::vector<tOverlayCall> fOverlayCalls();
struct tStoreOverlayCall
{
    std::uint32_t mAppId = 0;
    std::int32_t mFlag = 0;
};
std::vector<tStoreOverlayCall> fStoreOverlayCalls();
// The user's overlay switch (on until set).
void fSetOverlayEnabled(bool enabled) noexcept;

// What the next ticket calls do: the ticket's bytes, whether a handle is issued at all, and
// whether the answer is posted by itself, with which result.
struct tAuthTicketScript
{
    std::vector<std::uint8_t> mTicket{0x14, 0x00, 0x00, 0x00, 0xC3, 0x5A, 0x01, 0x10, 0x7E, 0x22};
    bool mIssue = true;
    bool mAnswer = true;
    std::int32_t mResult = 1;
};
void fSetAuthTicketScript(const tAuthTicketScript& script);
// The handles issued so far, oldest first.
std::vector<tAuthTicket> fIssuedAuthTickets();
// Logged on, no overlay calls, the overlay on, the default ticket script and no tickets,
// storage back in its default folder, no write failures left.
void fResetUser();
} // namespace Test
} // namespace Platform::Steam
