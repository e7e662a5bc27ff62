#pragma once

// Keeps the latest answers of the punch client: the NAT type with its detail text and the public
// address. Only successful answers are kept. Main thread only; the network manager owns it.

#include "engine/base/core/Types.hpp"
#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/net/IpAddress.hpp"
#include "nimbral/punch/Client.hpp"
#include "vorn/text/String.hpp"

namespace Gav
{
class tOZMNetwork;

class tPunchResultRelay : public nimbral::ActorHandler
{
public:
    explicit tPunchResultRelay(tOZMNetwork& owner) noexcept;

    nimbral::EResult OnEvent(nimbral::Event& event) noexcept override;

    // The requests go through the punch client, which the game does not hand over: without one both
    // answer Failed and post nothing.
    void fSetPunchClient(nimbral::punch::Client* client) noexcept { mPunchClient = client; }
    nimbral::EResult DetermineNATType(nimbral::ResultRelayer& relayer) noexcept;
    nimbral::EResult ResolvePublicAddress(nimbral::ResultRelayer& relayer, Ekr::u32 tag,
                                          Ekr::u32 userData) noexcept;

    Ekr::s32 fLastNatType() const noexcept { return mLastNatType; }
    const Vorn::String& fLastNatTypeText() const noexcept { return mLastNatTypeText; }
    const nimbral::IpAddress& fLastPublicAddress() const noexcept { return mLastPublicAddress; }
    nimbral::punch::Client* fPunchClient() const noexcept { return mPunchClient; }

protected:
    nimbral::EResult OnInit(void*) noexcept override { return fOnRegisterTypes(); }
    nimbral::EResult OnTeardown() noexcept override { return nimbral::EResult::Ok; }
    nimbral::EResult OnStartup(nimbral::IProductParamStartup* parameters) noexcept override;
    nimbral::EResult OnShutdown() noexcept override;
    nimbral::EResult OnUpdate() noexcept override { return nimbral::EResult::Ok; }
    virtual nimbral::EResult fOnRegisterTypes() noexcept { return nimbral::EResult::Ok; }
    virtual nimbral::EResult fOnPunchStartup(nimbral::IProductParamStartup*) noexcept
    {
        return nimbral::EResult::Ok;
    }

private:
    nimbral::punch::Client* mPunchClient = nullptr;
    Ekr::s32 mLastNatType = 0;
    Vorn::String mLastNatTypeText;
    nimbral::IpAddress mLastPublicAddress;
    [[maybe_unused]] tOZMNetwork& mOwner;
};
} // namespace Gav
