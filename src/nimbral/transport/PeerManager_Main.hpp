#pragma once

// The main thread's half of the peer manager: it forwards the application's peer and
// quality-of-service requests to the network half and reports the end of the network start-up. It
// holds handler ids only; main thread only.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"

namespace nimbral
{
class CoreImpl;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
// The main half's start-up: the network half's handler, and the handler told when the network is
// up (Started) or could not start (StartupFailed).
class PeerManagerMainStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerManagerMainStartupParams, "nimbral::sonvel::PeerManagerMainStartupParams",
                         ActorParam)
    S32 networkHandler = -1;
    S32 notifyHandler = -1;
};

// The main thread's half of the peer manager: it forwards the application's peer and
// quality-of-service requests to the network half and reports the end of the network start-up.
class PeerManager_Main : public Actor, public Handler
{
public:
    enum State : S32
    {
        STOPPED = 0,
        STARTING = 1,
        STARTED = 2,
        STARTUP_FAILED = 3,
    };

    PeerManager_Main(CoreImpl* core, ObjectFactory* factory) noexcept : mCore(core), mFactory(factory) {}

    // The core half it posts through (before OnLocalInit).
    void AttachCore(CoreImpl* core) noexcept { mCore = core; }
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;

    S32 GetState() const noexcept { return mState; }
    const PeerDescriptor& GetLocalPeerDescriptor() const noexcept { return mLocalPeer; }
    S32 GetNetworkHandler() const noexcept { return mNetworkHandler; }

protected:
    // Registers the handler and the peer descriptor's factory entry.
    EResult OnInit(ActorParam* params, ActorResult* extra) noexcept override;
    // Ok_Async: the start-up completes when the network half reports.
    EResult OnStartup(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    EResult Post(Event* event, S32 target) noexcept;

    CoreImpl* mCore;
    ObjectFactory* mFactory;
    PeerDescriptor mLocalPeer;
    S32 mState = STOPPED;
    S32 mNetworkHandler = -1;
    S32 mNotifyHandler = -1;
    bool mRegisteredDescriptor = false;
};
} // namespace nimbral::sonvel
