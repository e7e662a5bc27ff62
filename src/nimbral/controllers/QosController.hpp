#pragma once

// The quality-of-service and NAT controllers: pings with the latest round trip per session, and the
// local NAT type and public address. Each owns its records; main thread only.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/punch/Client.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral
{
// Pings peers through the engine's quality-of-service module and keeps, for every session a reply
// lists (its id in hexadecimal), the latest round trip.
class QosController : public Controller
{
public:
    QosController() noexcept : Controller(__FILE__, __LINE__) {}

    // A time-out of 0 takes the engine's.
    EResult Ping(ResultRelayer& relayer, U64 secureKey, const sonvel::PeerDescriptor& peer, U32 tag,
                 U32 userData, U32 timeoutMs) noexcept;
    EResult PingMultiple(ResultRelayer& relayer, const sonvel::PingTargetList& targets, U32 tag, U32 userData,
                         U32 timeoutMs) noexcept;
    EResult OnEvent(Event& event) noexcept override;

    const Vorn::Map<Vorn::String, S32>& GetReplies() const noexcept { return mReplies; }

protected:
    virtual void OnPingReply(const sonvel::QOS::outEvent::PingReply& reply) noexcept;
    EResult OnInitialize(void*) noexcept override { return EResult::Ok; }
    EResult OnRegister(IProductParamStartup*) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override { return EResult::Ok; }
    EResult OnUpdate() noexcept override { return EResult::Ok; }

private:
    Vorn::Map<Vorn::String, S32> mReplies;
};

// Beside the punch client: asks for the local NAT type and the public address and keeps the last.
class NatController : public ActorHandler
{
public:
    NatController() noexcept : ActorHandler(__FILE__, __LINE__) {}

    // The game hands over the global controller's punch client.
    void SetPunchClient(punch::Client* client) noexcept { mPunchClient = client; }
    EResult DetermineNATType(ResultRelayer& relayer) noexcept;
    EResult ResolvePublicAddress(ResultRelayer& relayer, U32 tag, U32 userData) noexcept;
    EResult OnEvent(Event& event) noexcept override;

    S32 GetNATType() const noexcept { return mNatType; }
    const Vorn::String& GetPublicAddress() const noexcept { return mPublicAddress; }

protected:
    virtual EResult OnDetermineNATTypeResult(const punch::Detect::DetermineNATTypeResult& result) noexcept;
    EResult OnInit(void*) noexcept override { return EResult::Ok; }
    EResult OnStartup(IProductParamStartup*) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override { return EResult::Ok; }
    EResult OnTeardown() noexcept override { return EResult::Ok; }
    EResult OnUpdate() noexcept override { return EResult::Ok; }

private:
    punch::Client* mPunchClient = nullptr;
    S32 mNatType = 0;
    Vorn::String mPublicAddress;
};
} // namespace nimbral
