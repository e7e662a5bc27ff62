#include "platform/steam/SteamUser.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/kernel/InjectedFailures.hpp"
#include "platform/steam/SteamCallbacks.hpp"
#include "platform/steam/SteamClient.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace Platform::Steam
{
namespace
{
struct tUserState
{
    std::mutex mLock;
    bool mLoggedOn = true;
    std::vector<Test::tOverlayCall> mOverlayCalls;
    std::vector<Test::tStoreOverlayCall> mStoreOverlayCalls;
    bool mOverlayEnabled = true;
    Test::tAuthTicketScript mTicketScript;
    std::vector<tAuthTicket> mIssuedTickets;
    tAuthTicket mNextTicket = 1;
    std::string mFolder;
    tInjectedFailures mWriteFailures;
};

tUserState& fState()
{
    static tUserState* const state = new tUserState;
    return *state;
}

// The file's path, or empty for a name that is not a plain file name.
std::string fStoragePath(const char* name)
{
    const std::string_view text = name != nullptr ? name : "";
    if (text.empty() || text == "." || text == ".." || text.find_first_of("/\\") != std::string_view::npos)
    {
        return {};
    }
    std::string folder;
    {
        tUserState& state = fState();
        std::lock_guard lock(state.mLock);
        folder = state.mFolder;
    }
    if (folder.empty())
    {
        folder = fUserDataFolder() + "/steam-remote";
    }
    return folder + "/" + std::string(text);
}
} // namespace

bool fLoggedOn() noexcept
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    return state.mLoggedOn;
}

std::string fPersonaName()
{
    return fGetFriendPersonaName(fCurrentUser());
}

void fActivateGameOverlay(const char* page)
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mOverlayCalls.push_back({page != nullptr ? page : "", 0});
}

void fActivateGameOverlayToUser(const char* page, std::uint64_t steamId)
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mOverlayCalls.push_back({page != nullptr ? page : "", steamId});
}

void fActivateGameOverlayInviteDialog(std::uint64_t lobby)
{
    fActivateGameOverlayToUser("invite", lobby);
}

void fActivateGameOverlayToStore(std::uint32_t appId, std::int32_t flag)
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mStoreOverlayCalls.push_back({appId, flag});
}

bool fIsOverlayEnabled() noexcept
{
    if (!fIsInitialised())
    {
        return false;
    }
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    return state.mOverlayEnabled;
}

tAuthTicket fGetAuthSessionTicket(void* buffer, std::int32_t capacity, std::uint32_t* length)
{
    if (length != nullptr)
    {
        *length = 0;
    }
    tGetAuthSessionTicketResponse answer;
    {
        tUserState& state = fState();
        std::lock_guard lock(state.mLock);
        const std::vector<std::uint8_t>& ticket = state.mTicketScript.mTicket;
        if (!state.mTicketScript.mIssue || buffer == nullptr || length == nullptr || capacity < 0 ||
            ticket.size() > static_cast<std::size_t>(capacity))
        {
            return cInvalidAuthTicket;
        }
        if (!ticket.empty())
        {
            std::memcpy(buffer, ticket.data(), ticket.size());
        }
        *length = static_cast<std::uint32_t>(ticket.size());
        answer.mAuthTicket = state.mNextTicket++;
        answer.mResult = state.mTicketScript.mResult;
        state.mIssuedTickets.push_back(answer.mAuthTicket);
        if (!state.mTicketScript.mAnswer)
        {
            return answer.mAuthTicket;
        }
    }
    Test::fPostCallback(answer);
    return answer.mAuthTicket;
}

bool fFileExists(const char* name)
{
    const std::string path = fStoragePath(name);
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::int32_t fGetFileSize(const char* name)
{
    if (!fFileExists(name))
    {
        return 0;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(fStoragePath(name), error);
    return error || size > 0x7FFFFFFF ? 0 : static_cast<std::int32_t>(size);
}

std::int32_t fFileRead(const char* name, void* data, std::int32_t size)
{
    const std::string path = fStoragePath(name);
    if (path.empty() || size <= 0)
    {
        return 0;
    }
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        return 0;
    }
    const std::size_t read = std::fread(data, 1, static_cast<std::size_t>(size), file);
    std::fclose(file);
    return static_cast<std::int32_t>(read);
}

bool fFileWrite(const char* name, const void* data, std::int32_t size)
{
    const std::string path = fStoragePath(name);
    if (path.empty() || size < 0)
    {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // Written beside the file, synced and renamed over it, so that a reader never sees half a
    // file and a write that stops leaves the file as it was.
    const std::size_t bytes = static_cast<std::size_t>(size);
    const std::size_t stopAfter = fState().mWriteFailures.fTake() ? bytes / 2 : SIZE_MAX;
    std::string failure;
    return fWriteWholeFileAt(path, data, bytes, failure, stopAfter);
}

void fInjectWriteFailures(std::uint32_t count) noexcept
{
    fState().mWriteFailures.fSet(count);
}

void fSetRemoteStorageFolder(const std::string& folder)
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mFolder = folder;
}

namespace Test
{
void fSetLoggedOn(bool loggedOn) noexcept
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mLoggedOn = loggedOn;
}

std::vector<tOverlayCall> fOverlayCalls()
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    return state.mOverlayCalls;
}

std::vector<tStoreOverlayCall> fStoreOverlayCalls()
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    return state.mStoreOverlayCalls;
}

void fSetOverlayEnabled(bool enabled) noexcept
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mOverlayEnabled = enabled;
}

void fSetAuthTicketScript(const tAuthTicketScript& script)
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mTicketScript = script;
}

std::vector<tAuthTicket> fIssuedAuthTickets()
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    return state.mIssuedTickets;
}

void fResetUser()
{
    tUserState& state = fState();
    std::lock_guard lock(state.mLock);
    state.mLoggedOn = true;
    state.mOverlayCalls.clear();
    state.mStoreOverlayCalls.clear();
    state.mOverlayEnabled = true;
    state.mTicketScript = tAuthTicketScript();
    state.mIssuedTickets.clear();
    state.mNextTicket = 1;
    state.mFolder.clear();
    state.mWriteFailures.fSet(0);
}
} // namespace Test
} // namespace Platform::Steam
