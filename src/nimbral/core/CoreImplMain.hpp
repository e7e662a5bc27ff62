#pragma once

// The core's main half: it owns the main thread's event dispatcher, the pools, the main-side logger
// and the network half, drives the network half's life cycle (on the network thread when the
// settings ask for one) and updates the products' main actors once per frame. Main thread only.

#include "nimbral/core/CoreImplNetwork.hpp"

namespace nimbral
{
class LoggerActorMain;
class NetworkThread;

class CoreImplMainInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(CoreImplMainInitParams, "nimbral::CoreImplMainInitParams", ActorParam)
    explicit CoreImplMainInitParams(const CoreSettings* settings = nullptr) noexcept : settings(settings) {}
    const CoreSettings* settings;
};

// The main half: owns the event dispatcher, the pools and the main-side logger, drives the network
// half's life cycle (on the network thread when the settings ask for it) and updates the products'
// main actors once per frame.
class CoreImplMain final : public CoreImpl
{
public:
    CoreImplMain() noexcept;
    ~CoreImplMain() override;

    // Initialises and starts both halves; a start-up that ends Ok_Async counts as a failure.
    EResult Start(CoreSettings& settings) noexcept;
    // Shuts down and tears down both halves; Failed while product steps are in flight.
    EResult Stop() noexcept;
    // Drives the network half on the caller's thread; Failed when the network thread does that.
    EResult UpdateNetwork(U32 flags) noexcept;

    void Lock() noexcept override;
    void Unlock() noexcept override;
    bool TryLock() noexcept override;

    CoreImplNetwork* GetNetworkCore() const noexcept { return mNetwork; }
    bool HasNetworkThread() const noexcept { return mThread != nullptr; }
    S32 GetHandlerRefId() const noexcept { return mHandler.GetRefId(); }
    S32 GetLoggerHandlerRefId() const noexcept;
    S32 GetNetworkHandlerRefId() const noexcept { return mNetworkHandlerId; }
    S32 GetNetworkLoggerHandlerRefId() const noexcept { return mNetworkLoggerId; }

    void RegisterProductImplMain(ProductImplMain* actor) noexcept;
    void UnregisterProductImplMain(ProductImplMain* actor) noexcept;
    bool IsProductImplMainRegistered(ProductImplMain* actor) const noexcept;
    // Ok_Async when the step was queued for the network thread; Failed without both actors.
    EResult PostNetworkStep(S32 kind, ProductImplNetwork* network, ActorParam* param, ActorResult* second,
                            ProductImplMain* main) noexcept;

protected:
    EResult OnInit(ActorParam* params, ActorResult*) noexcept override;
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override;
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    friend class DelegatingHandler<CoreImplMain>;
    EResult HandleEvent(Event& event) noexcept;
    void ForgetNetworkIds() noexcept;
    static void TeardownDispatchers(EventDispatcher& dispatcher, void* core) noexcept;

    DelegatingHandler<CoreImplMain> mHandler;
    NetworkThread* mThread = nullptr;
    ProductLists<ProductImplMain> mProducts;
    LoggerActorMain* mMainLogger = nullptr;
    CoreImplNetwork* mNetwork = nullptr;
    CoreImplNetworkInitParams mNetworkParams;
    EventDispatcherInitParams mDispatcherParams;
    S32 mNetworkLoggerId = -1;
    S32 mNetworkHandlerId = -1;
};
} // namespace nimbral
