// What makes a program a development program: its answer to fDevelopmentBuild and the readers of
// the test hooks' variables. Only development programs link this unit (the shipped game links
// platform/shipped in its place).

#include "platform/kernel/Environment.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamMatchmaking.hpp"

#include <cerrno>
#include <cstdlib>

namespace Platform
{
bool fDevelopmentBuild() noexcept
{
    return true;
}

namespace Development
{
namespace
{
// The variable's value when it is set and not empty.
bool fNotEmpty(const char* name, std::string& value)
{
    return fEnvironmentVariable(name, value) && !value.empty();
}
} // namespace

bool fRegistryFolder(std::string& folder)
{
    std::string value;
    if (!fNotEmpty("GAVROLT_REGISTRY_FOLDER", value))
    {
        return false;
    }
    folder = value;
    return true;
}

bool fSteamUnavailable()
{
    std::string value;
    return fNotEmpty(Steam::cUnavailableVariable, value);
}

bool fSteamUser(std::uint64_t& user)
{
    // Two processes sharing a lobby folder play two users.
    std::string text;
    if (!fNotEmpty(Steam::cUserVariable, text) || text.size() > 20 ||
        text.find_first_not_of("0123456789") != std::string::npos)
    {
        return false;
    }
    errno = 0;
    const unsigned long long named = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || named == 0)
    {
        return false;
    }
    user = named;
    return true;
}

bool fSteamLobbyFolder(std::string& folder)
{
    std::string value;
    if (!fEnvironmentVariable(Steam::cLobbyFolderVariable, value))
    {
        return false;
    }
    folder = value;
    return true;
}

bool fOrviaAccount(std::string& account, std::string& ticket)
{
    std::string named;
    if (!fNotEmpty("GAVROLT_ORVIA_ACCOUNT_ID", named))
    {
        return false;
    }
    account = named;
    fEnvironmentVariable("GAVROLT_ORVIA_TICKET", ticket);
    return true;
}

bool fHeadlessCloseFrames(std::uint32_t& frames)
{
    std::string value;
    if (!fNotEmpty("GAVROLT_HEADLESS_CLOSE_FRAMES", value))
    {
        return false;
    }
    char* end = nullptr;
    const unsigned long count = std::strtoul(value.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || count > 0xFFFFFFFFul)
    {
        return false;
    }
    frames = static_cast<std::uint32_t>(count);
    return true;
}
} // namespace Development
} // namespace Platform
