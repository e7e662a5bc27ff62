#pragma once

// The punch client's network-thread half: it owns the detection and traversal actors, on the
// network core's log, clock, timers and sockets. Network thread only.

#include "nimbral/core/ProductImpl.hpp"
#include "nimbral/punch/CorePunchHost.hpp"
#include "nimbral/punch/NATDetectImplNetwork.hpp"
#include "nimbral/punch/NATTraversalImplNetwork.hpp"

namespace nimbral::punch
{
class ProductPunchClientImplNetworkInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductPunchClientImplNetworkInitParams,
                         "nimbral::punch::ProductPunchClientImplNetworkInitParams", ActorParam)
    ClientParams parameters;
    SocketInterceptor* socketObserver = nullptr;
};

// What the network half's start-up hands back: where its two actors receive requests.
class ProductPunchClientImplNetworkStartupResult : public ActorResult
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductPunchClientImplNetworkStartupResult,
                         "nimbral::punch::ProductPunchClientImplNetworkStartupResult", ActorResult)
    S32 detectionHandler = -1;
    S32 traversalHandler = -1;
};

// The punch client's network-thread half: the detection actor and the traversal actor, on the
// network core's log, clock, timers and sockets.
class ProductPunchClientImpl_Network : public ProductImplNetwork
{
public:
    ProductPunchClientImpl_Network() noexcept : ProductImplNetwork("Punch Client") {}
    ~ProductPunchClientImpl_Network() override;

    EResult OnNetworkInit(CoreImplNetwork& core, ActorParam* param, ActorResult* second) noexcept override;
    NATTraversalImplNetwork* GetTraversal() noexcept { return mTraversal; }
    NATDetectImplNetwork* GetDetection() noexcept { return mDetection; }

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    EResult OnStartup(ActorParam* param, ActorResult* second) noexcept override;
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    void DeleteActors() noexcept;

    CorePunchHost* mHost = nullptr;
    NATDetectImplNetwork* mDetection = nullptr;
    NATTraversalImplNetwork* mTraversal = nullptr;
};
} // namespace nimbral::punch
