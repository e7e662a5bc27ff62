#include "game/multiplayer/StartNetworking.hpp"

#include "platform/net/Udp.hpp"
#include "vorn/startup/StartUp.hpp"

#include <memory>

namespace Gav
{
namespace
{
// Main thread only: the game's counted start of the base library while networking runs.
std::unique_ptr<Vorn::StartUp>& fBaseLibrary()
{
    static auto* token = new std::unique_ptr<Vorn::StartUp>;
    return *token;
}
} // namespace

void fStartNetworking()
{
    // The sockets stay up for the whole process (the UDP library starts once).
    Platform::fUdpStartup();
    std::unique_ptr<Vorn::StartUp>& token = fBaseLibrary();
    if (!token)
    {
        token = std::make_unique<Vorn::StartUp>();
    }
}

bool fNetworkingStarted() noexcept
{
    return static_cast<bool>(fBaseLibrary());
}

void fStopNetworking() noexcept
{
    fBaseLibrary().reset();
}

void fReleaseMainThreadNetworking() noexcept
{
    fBaseLibrary().reset();
}
} // namespace Gav
