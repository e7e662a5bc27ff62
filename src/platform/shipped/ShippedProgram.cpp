// The shipped game's answers in place of the development units (platform/development): not a
// development program, and no test hook, whatever the environment holds. The game's cheats and
// debug switches ask fDevelopmentBuild, so they stay off too.

#include "platform/kernel/Environment.hpp"
#include "platform/xinput/TestPads.hpp"

namespace Platform
{
bool fDevelopmentBuild() noexcept
{
    return false;
}

namespace Development
{
bool fRegistryFolder(std::string&)
{
    return false;
}

bool fSteamUnavailable()
{
    return false;
}

bool fSteamUser(std::uint64_t&)
{
    return false;
}

bool fSteamLobbyFolder(std::string&)
{
    return false;
}

bool fOrviaAccount(std::string&, std::string&)
{
    return false;
}

bool fHeadlessCloseFrames(std::uint32_t&)
{
    return false;
}
} // namespace Development

namespace XInput::TestPads
{
void fStartFromEnvironment() noexcept {}

bool fOpen(const char*) noexcept
{
    return false;
}

void fPump() noexcept {}

void fReset() noexcept {}
} // namespace XInput::TestPads
} // namespace Platform
