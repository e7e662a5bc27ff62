#pragma once

// The core's network half: the socket scheduler and wake-up event, the network-side logger, the
// timer actor and the products' network actors, which it owns. It runs on the network thread, or
// without one on the caller's thread through the main half, each update pass under its network
// lock.

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/core/OptionalLock.hpp"
#include "nimbral/core/ProductImpl.hpp"
#include "nimbral/core/TimerActor.hpp"
#include "nimbral/core/TrafficStatsActor.hpp"
#include "nimbral/net/SocketScheduler.hpp"
#include "vorn/containers/List.hpp"

namespace nimbral
{
class LoggerActorNetwork;

// What the main half gives the network half to initialise it.
class CoreImplNetworkInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(CoreImplNetworkInitParams, "nimbral::CoreImplNetworkInitParams", ActorParam)
    const CoreConfig* settings = nullptr;
    EventDispatcher* dispatcher = nullptr;
    CoreServices* services = nullptr;
};

// What the network half's start-up tells the main half.
class CoreImplNetworkStartupResult : public ActorResult
{
public:
    NIMBRAL_DYNAMIC_TYPE(CoreImplNetworkStartupResult, "nimbral::CoreImplNetworkStartupResult", ActorResult)
    S32 loggerHandlerRefId = -1;
    S32 coreHandlerRefId = -1;
};

// The network half: the socket scheduler and wake-up event, the network-side logger, the timer
// actor and the products' network actors, updated on the network thread (or, without it, by the
// caller through the main half).
class CoreImplNetwork final : public CoreImpl
{
public:
    explicit CoreImplNetwork(const Timer& clock) noexcept;
    ~CoreImplNetwork() override;

    void Lock() noexcept override;
    void Unlock() noexcept override;
    bool TryLock() noexcept override;
    void SetLocksEnabled(bool enabled) noexcept { mLock.SetEnabled(enabled); }
    bool AreLocksEnabled() const noexcept { return mLock.IsEnabled(); }

    // Registered actors join the active list at the start of the next pass.
    void RegisterProductImplNetwork(ProductImplNetwork* actor) noexcept;
    void UnregisterProductImplNetwork(ProductImplNetwork* actor) noexcept;
    bool IsProductImplNetworkRegistered(ProductImplNetwork* actor) const noexcept;
    EResult PostNetworkStepResult(ProductImplMain* main, S32 kind, const EResult& result, S32 replyTo,
                                  U64 cookie) noexcept;

    S32 GetHandlerRefId() const noexcept { return mHandler.GetRefId(); }
    SocketScheduler* GetSocketScheduler() const noexcept { return mScheduler; }
    TimerActor* GetTimerActor() const noexcept { return mTimerActor; }
    WakeUpEvent& GetWakeUp() noexcept { return mWakeUp; }
    TrafficStatsActor* GetTrafficStats() const noexcept { return mTrafficStats; }

protected:
    EResult OnInit(ActorParam* params, ActorResult*) noexcept override;
    EResult OnStartup(ActorParam*, ActorResult* result) noexcept override;
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    friend class DelegatingHandler<CoreImplNetwork>;
    EResult HandleEvent(Event& event) noexcept;
    void DeleteChildren() noexcept;

    DelegatingHandler<CoreImplNetwork> mHandler;
    OptionalLock mLock;
    ProductLists<ProductImplNetwork> mProducts;
    WakeUpEvent mWakeUp;
    bool mWakeUpScheduled = false;
    LoggerActorNetwork* mNetworkLogger = nullptr;
    TimerActor* mTimerActor = nullptr;
    SocketScheduler* mScheduler = nullptr;
    TrafficStatsActor* mTrafficStats = nullptr;
};
} // namespace nimbral
