#pragma once

// The Steam client's user side: whether the user is logged on to the service, the user's own
// persona name, the overlay pages the game opens, and the remote-storage files that Steam
// keeps for the user (the game keeps one, "profile").
//
// The stand-in is logged on (tests may take it off line) and has no persona name of its own
// (the friends' name table answers for the current user). Overlay pages are recorded, not shown.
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

// Remote storage. A file name is a plain name: one with a path separator, "." or ".." is
// refused (no such file, no write).
bool fFileExists(const char* name);
// 0 for a missing file.
std::int32_t fGetFileSize(const char* name);
// Reads up to `size` bytes; the count read (0 for a missing file).
std::int32_t fFileRead(const char* name, void* data, std::int32_t size);
bool fFileWrite(const char* name, const void* data, std::int32_t size);
void fSetRemoteStorageFolder(const std::string& folder);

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
// Logged on, no overlay calls, storage back in its default folder.
void fResetUser();
} // namespace Test
} // namespace Platform::Steam
