#pragma once

// The product halves' interface: the steps by which a product's main actor drives its network
// actor, the parameter roots and the events and results they travel in, and the lists the core
// halves keep of their products. Main actors run on the main thread and network actors on the
// network thread; the core halves own their product actors.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/events/Event.hpp"
#include "vorn/containers/List.hpp"

namespace nimbral
{
class CoreImplMain;
class CoreImplNetwork;
class ProductImplMain;
class ProductImplNetwork;

// The steps by which a product's main actor drives its network actor.
enum ProductStepKind : S32
{
    PRODUCT_STEP_INIT = 1,
    PRODUCT_STEP_STARTUP = 2,
    PRODUCT_STEP_SHUTDOWN = 3,
    PRODUCT_STEP_TEARDOWN = 4,
};

// Travels as an actor parameter, while its type is a root of its own: a test for an actor's
// parameter never takes an engine's initialisation record for one.
class IProductParamInit : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(IProductParamInit, "nimbral::IProductParamInit", void)
};

class IProductParamStartup : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(IProductParamStartup, "nimbral::IProductParamStartup", ActorParam)
};

namespace core::internal
{
// A request to the main half for a product's main actor; products derive their own.
class ProductImplMainStep : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductImplMainStep, "nimbral::core::internal::ProductImplMainStep", Event)
    ProductImplMainStep(S32 kind = 0, ProductImplMain* actor = nullptr) noexcept : kind(kind), actor(actor) {}
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 kind;
    ProductImplMain* actor;
};

// A step for a network actor, posted by the main half to the network half.
class ProductImplNetworkStep : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductImplNetworkStep, "nimbral::core::internal::ProductImplNetworkStep", Event)
    ProductImplNetworkStep() noexcept = default;
    ProductImplNetworkStep(S32 kind, ProductImplNetwork* network, ActorParam* param, ActorResult* second,
                           ProductImplMain* main) noexcept
        : kind(kind), network(network), param(param), second(second), main(main)
    {
    }
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 kind = 0;
    ProductImplNetwork* network = nullptr;
    ActorParam* param = nullptr;
    ActorResult* second = nullptr;
    ProductImplMain* main = nullptr;
};

// The outcome of a network step, back to the main half.
class ProductImplNetworkStepResult : public nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ProductImplNetworkStepResult,
                         "nimbral::core::internal::ProductImplNetworkStepResult", nimbral::ResultEvent)
    ProductImplNetworkStepResult() noexcept = default;
    ProductImplNetworkStepResult(const EResult& result, U64 cookie, ProductImplMain* main, S32 kind) noexcept
        : nimbral::ResultEvent(result, cookie), main(main), kind(kind)
    {
    }
    Event* Clone() const noexcept override { return CloneAs(*this); }
    ProductImplMain* main = nullptr;
    S32 kind = 0;
};

// The plain result event of the core's own requests.
class ResultEvent : public nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::core::internal::ResultEvent", nimbral::ResultEvent)
    using nimbral::ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace core::internal

// A product's actor on the main thread, updated by the main half every pass.
class ProductImplMain : public ParentActor
{
public:
    explicit ProductImplMain(const char* name) noexcept : ParentActor(name) {}

    virtual EResult OnProductImplNetworkStepResult(S32 kind, const EResult& result) noexcept = 0;
    virtual void PreUpdate() noexcept {}
    virtual void PostUpdate() noexcept {}
    virtual EResult OnMainStep(CoreImplMain& core, core::internal::ProductImplMainStep& step) noexcept = 0;

    // The main half's entry for a main step: an actor not yet initialised takes the half as root.
    EResult RunMainStep(CoreImplMain& core, core::internal::ProductImplMainStep& step) noexcept;
};

// A product's actor on the network thread. The core stores each step's fields in it, so that an
// actor that answered Ok_Async can post the result itself when the step completes.
class ProductImplNetwork : public ParentActor
{
public:
    explicit ProductImplNetwork(const char* name) noexcept : ParentActor(name) {}

    virtual void PreUpdate(U32) noexcept {}
    virtual void PostUpdate(U32) noexcept {}
    virtual EResult OnNetworkInit(CoreImplNetwork& core, ActorParam* param, ActorResult* second) noexcept = 0;

    EResult RunNetworkInit(CoreImplNetwork& core, ActorParam* param, ActorResult* second) noexcept;
    void StoreStep(ProductImplMain* main, S32 kind, S32 replyTo, U64 cookie) noexcept;

    ProductImplMain* GetStepMain() const noexcept { return mStepMain; }
    S32 GetStepKind() const noexcept { return mStepKind; }
    S32 GetStepReplyTo() const noexcept { return mStepReplyTo; }
    U64 GetStepCookie() const noexcept { return mStepCookie; }

private:
    ProductImplMain* mStepMain = nullptr;
    S32 mStepKind = 0;
    S32 mStepReplyTo = -1;
    U64 mStepCookie = 0;
};

// A core half's product actors: those registered since the last pass wait in the pending list and
// join the active list, in registration order, at the start of the next pass.
template <class Product>
class ProductLists
{
public:
    void Register(Product* actor) noexcept
    {
        if (actor)
            mPending.PushBack(actor);
    }
    // False when the actor is in neither list.
    bool Unregister(Product* actor) noexcept
    {
        for (Vorn::List<Product*>* list : {&mActive, &mPending})
        {
            auto found = list->Find(list->Begin(), list->End(), actor);
            if (found != list->End())
            {
                list->Erase(found);
                return true;
            }
        }
        return false;
    }
    bool IsActive(Product* actor) const noexcept
    {
        return mActive.Find(mActive.Begin(), mActive.End(), actor) != mActive.End();
    }
    void Activate() noexcept
    {
        while (!mPending.IsEmpty())
        {
            mActive.PushBack(mPending.Front());
            mPending.PopFront();
        }
    }
    void Clear() noexcept
    {
        mActive.Clear();
        mPending.Clear();
    }
    const Vorn::List<Product*>& Active() const noexcept { return mActive; }

private:
    Vorn::List<Product*> mActive;
    Vorn::List<Product*> mPending;
};
} // namespace nimbral
