#include "game/multiplayer/tOZMNetwork.hpp"

#include "engine/base/debug/Log.hpp"
#include "nimbral/core/Core.hpp"

#include <chrono>
#include <thread>

namespace Gav
{
tOZMNetwork::tOZMNetwork() : mCore(nimbral::CreateCore())
{
    if (mCore == nullptr)
    {
        return;
    }
    nimbral::CoreSettings settings;
    if (mCore->Startup(settings).GetCode() != nimbral::EResult::Ok)
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                     "WARNING: the network library did not start; the game runs without it\n");
        mCore->Destroy();
        mCore = nullptr;
    }
}

tOZMNetwork::~tOZMNetwork()
{
    fShutdown();
}

bool tOZMNetwork::fIsStarted() const noexcept
{
    return mCore != nullptr && mCore->IsStarted();
}

void tOZMNetwork::fTick(Ekr::f32)
{
    ++mTicks;
    if (mCore != nullptr)
    {
        mCore->Update();
    }
}

bool tOZMNetwork::fShutdown()
{
    if (mCore == nullptr)
    {
        return true;
    }
    // Never in a session: there is nothing to leave. The core refuses to stop while a call into
    // it is in progress; it is asked again until it confirms or the wait runs out.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(cShutdownWaitMs);
    bool confirmed = false;
    while (!(confirmed = mCore->Shutdown().GetCode() == nimbral::EResult::Ok) &&
           std::chrono::steady_clock::now() < limit)
    {
        mCore->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!confirmed)
    {
        Ekr::fLogRaw(Ekr::LOG_GROUP_NETWORK,
                     "WARNING: the network library did not confirm its stop in %u ms\n", cShutdownWaitMs);
    }
    mCore->Destroy();
    mCore = nullptr;
    return confirmed;
}
} // namespace Gav
