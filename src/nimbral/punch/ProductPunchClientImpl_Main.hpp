#pragma once

// The punch client's main-thread half, which runs the network half's steps for the client's start
// and stop requests, and its start step event. It holds handler ids only; main thread only.

#include "nimbral/punch/ProductPunchClientImpl_Network.hpp"

#include <atomic>

namespace nimbral::punch
{
// The start step of the punch client's main half, posted to the core's product-step handler: the
// parameters to start with; the requester is the step's reply handler and cookie.
class ProductPunchClientImplMainStartupEvent : public core::internal::ProductImplMainStep
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductPunchClientImplMainStartupEvent,
                         "nimbral::punch::ProductPunchClientImplMainStartupEvent",
                         core::internal::ProductImplMainStep)
    explicit ProductPunchClientImplMainStartupEvent(ProductImplMain* actor = nullptr) noexcept
        : ProductImplMainStep(PRODUCT_STEP_STARTUP, actor)
    {
    }
    Event* Clone() const noexcept override { return CloneAs(*this); }
    ClientParams parameters;
};

// The punch client's main-thread half: it serves the client's start and stop requests by running
// the network half's steps (initialise and start; shut down and tear down) and answers the
// requester once the last step has reported. Between the end of the start and the beginning of
// the stop it knows where the two network actors receive requests. The requests come as product
// steps (kind 2 must be a ProductPunchClientImplMainStartupEvent, kind 3 stops, other kinds are
// not implemented) or, from a client without the core's step handler, as inEvent::Start and Stop.
class ProductPunchClientImpl_Main : public ProductImplMain, public Handler
{
public:
    static constexpr U32 MAJOR = 1;
    static constexpr U32 MINOR = 6;

    explicit ProductPunchClientImpl_Main(CoreImplMain& core) noexcept
        : ProductImplMain("Punch Client"), mCore(core)
    {
    }
    EResult OnEvent(Event& event) noexcept override;
    EResult OnMainStep(CoreImplMain&, core::internal::ProductImplMainStep& step) noexcept override;
    EResult OnProductImplNetworkStepResult(S32 kind, const EResult& result) noexcept override;

    // -1 outside the started span; read from any thread.
    S32 GetDetectionHandler() const noexcept { return mDetectionHandler.load(std::memory_order_acquire); }
    S32 GetTraversalHandler() const noexcept { return mTraversalHandler.load(std::memory_order_acquire); }
    // A step sequence runs or a network step has not reported yet.
    bool IsBusy() const noexcept { return mPendingKind != 0 || mStepsInFlight != 0; }
    ProductPunchClientImpl_Network& GetNetwork() noexcept { return mNetwork; }

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override { return EResult::Ok; }
    EResult OnTeardown() noexcept override { return EResult::Ok; }

private:
    // Starts (with the parameters) or stops for the requester.
    EResult Begin(const ClientParams* start, S32 replyTo, U64 cookie) noexcept;
    EResult PostStep(S32 kind) noexcept;
    void Answer(const EResult& result) noexcept;
    template <class Build>
    void Log(Build build) noexcept;

    CoreImplMain& mCore;
    ProductPunchClientImpl_Network mNetwork;
    ProductPunchClientImplNetworkInitParams mInit;
    ProductPunchClientImplNetworkStartupResult mStartupResult;
    std::atomic<S32> mDetectionHandler{-1};
    std::atomic<S32> mTraversalHandler{-1};
    // The step sequence running (0 none, 2 starting, 3 stopping) and who waits for it.
    S32 mPendingKind = 0;
    S32 mStepsInFlight = 0;
    S32 mRequester = -1;
    U64 mCookie = 0;
};
} // namespace nimbral::punch
