#pragma once

// The main thread's half of LAN discovery, which hands the game's discovery requests to the network
// half. It holds handler ids only; main thread only.

#include "nimbral/services/ModuleManager.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
// The main thread's half of LAN discovery, made when the start-up switches LAN discovery on. It
// hands the game's discovery requests (DiscoverSession, SetDiscoveryHandler) to the network half
// and answers the session-id function itself.
class LanManager_Main : public ModuleManager
{
public:
    LanManager_Main() noexcept : ModuleManager("LanManager_Main") {}

    // The core half requests are forwarded through and the network half's handler id (-1: none).
    void SetNetworkHandler(CoreImpl* core, S32 networkHandler) noexcept;
    S32 GetNetworkHandler() const noexcept { return mNetworkHandler; }
    // Failed while not started; the two requests go to the network half (queued, Ok_Async).
    EResult OnEvent(Event& event) noexcept override;
    // GenerateSessionId; NotImplemented for any other function.
    EResult OnFunction(Event& function) noexcept;
    // 8 bytes of the high-resolution counter, most significant first; each id is larger than the
    // one before.
    EResult OnGenerateLanSessionId(Vorn::Vector<U8>& sessionId) noexcept;

protected:
    EResult OnShutdown() noexcept override
    {
        mNetworkHandler = -1;
        return EResult::Ok;
    }

private:
    CoreImpl* mCore = nullptr;
    S32 mNetworkHandler = -1;
    U64 mLastId = 0;
};
} // namespace nimbral::sonvel
