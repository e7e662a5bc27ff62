#pragma once

// The detection actor of the punch client's network half, which runs the client's one NAT type
// detection and owns its machine. Network thread only.

#include "nimbral/punch/Client.hpp"
#include "nimbral/punch/DetectNatTypeStateMachine.hpp"

namespace nimbral::punch
{
class NATTraversalEngine;

// The detection actor of the punch client's network half: it runs the one NAT type detection of
// the client for DetermineNATType requests and answers the latest requester. The detection socket
// binds the session socket's address when the traversal engine knows it (else any address), with
// the detection port of the parameters, so that "no translation" compares a real address.
class NATDetectImplNetwork : public Handler
{
public:
    static constexpr U32 PACKET_TIMEOUT_MS = 1000;
    static constexpr U32 GLOBAL_TIMEOUT_MS = 20000;

    explicit NATDetectImplNetwork(PunchHost& host) noexcept : mHost(host) {}
    ~NATDetectImplNetwork() override;

    EResult OnLocalInit(const ClientParams& parameters, const NATTraversalEngine* traversal) noexcept;
    EResult OnStartup() noexcept;
    // A running detection is cancelled (its requester hears Failed).
    EResult OnShutdown() noexcept;
    EResult OnLocalFree() noexcept;
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;

    DetectNatTypeStateMachine* GetMachine() noexcept { return mMachine; }

private:
    PunchHost& mHost;
    ClientParams mParameters;
    const NATTraversalEngine* mTraversal = nullptr;
    DetectNatTypeStateMachine* mMachine = nullptr;
};
} // namespace nimbral::punch
