/*
 * Turns the punch client's calls into events posted to a core, and keeps the one published pointer
 * to the latest client. PunchCreateClient either takes the request handler set beforehand or
 * builds a product and registers it with the core; the client then owns that product. With a
 * product, Start has to come before the detection and resolve requests, as these fail while its
 * actors have no handler. The calls return only the result of posting; answers go to the handler
 * named by replyTo.
 */
#include "nimbral/punch/Client.hpp"

#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/punch/ProductPunchClientImpl_Main.hpp"
#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"

#include <atomic>

namespace nimbral::punch
{
namespace
{
std::atomic<Client*> gCurrentClient{nullptr};
std::atomic<S32> gClientRequestHandler{-1};

// The compare-exchange clears the published pointer only if it still names this client: with A
// made first and B second, releasing A leaves B published. It comes before the delete so that
// GetCurrentClient no longer hands out the dying client.
void DeleteClient(Client* client) noexcept
{
    Client* expected = client;
    gCurrentClient.compare_exchange_strong(expected, nullptr);
    DeleteObject(client);
}
} // namespace

void SetClientRequestHandler(S32 refId) noexcept
{
    gClientRequestHandler.store(refId, std::memory_order_release);
}

Client* GetCurrentClient() noexcept
{
    return gCurrentClient.load(std::memory_order_acquire);
}

void Client::Release() noexcept
{
    if (--mRefCount == 0)
        DeleteClient(this);
}

Client::~Client()
{
    // The client owns the product, which leaves the core's handlers before it is deleted;
    // otherwise the core would keep a pointer to freed memory.
    if (mProduct)
    {
        mCore.RemoveHandler(mProduct);
        DeleteObject(mProduct);
    }
}

EResult Client::Post(Event& event, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostRequest(mCore, mRequestHandler, event, replyTo, MakeCookie(tag, userData));
}

S32 Client::GetStartState() noexcept
{
    mStateLock.Lock();
    const S32 state = mStartState;
    mStateLock.Unlock();
    return state;
}

EResult Client::Start(const ClientParams& parameters, S32 replyTo, U32 tag, U32 userData) noexcept
{
    mStateLock.Lock();
    if (mStartState != Start_Idle)
    {
        mStateLock.Unlock();
        return EResult::Failed;
    }
    // Start_Posting claims the start, so the lock need not be held while posting, and a second
    // Start in that time fails.
    mStartState = Start_Posting;
    mStateLock.Unlock();
    EResult posted = EResult::Failed;
    if (mProduct)
    {
        // The product's start runs as a step of the core's main half.
        ProductPunchClientImplMainStartupEvent step(mProduct);
        step.parameters = parameters;
        posted = PostRequest(mCore, mCore.GetHolder().GetMain().GetHandlerRefId(), step, replyTo,
                             MakeCookie(tag, userData));
    }
    else
    {
        inEvent::Start request;
        request.parameters = parameters;
        posted = Post(request, replyTo, tag, userData);
    }
    mStateLock.Lock();
    // Started means that the request was posted, not that the product has finished starting.
    mStartState = posted.HasFailed() ? Start_Failed : Start_Started;
    mStateLock.Unlock();
    return posted;
}

EResult Client::Stop(S32 replyTo, U32 tag, U32 userData) noexcept
{
    mStateLock.Lock();
    if (mStartState != Start_Started)
    {
        // Stopping an idle client is Ok but posts nothing, so replyTo gets no answer. The state is
        // read before the lock is let go.
        const bool idle = mStartState == Start_Idle;
        mStateLock.Unlock();
        return idle ? EResult(EResult::Ok) : EResult(EResult::Failed);
    }
    mStartState = Start_Stopping;
    mStateLock.Unlock();
    EResult posted = EResult::Failed;
    if (mProduct)
    {
        core::internal::ProductImplMainStep step(PRODUCT_STEP_SHUTDOWN, mProduct);
        posted = PostRequest(mCore, mCore.GetHolder().GetMain().GetHandlerRefId(), step, replyTo,
                             MakeCookie(tag, userData));
    }
    else
    {
        inEvent::Stop request;
        posted = Post(request, replyTo, tag, userData);
    }
    mStateLock.Lock();
    // A posted stop leads back to idle, from where Start works again.
    mStartState = posted.HasFailed() ? Start_Failed : Start_Idle;
    mStateLock.Unlock();
    return posted;
}

S32 Client::TargetOf(bool detection) const noexcept
{
    if (!mProduct)
        return mRequestHandler;
    return detection ? mProduct->GetDetectionHandler() : mProduct->GetTraversalHandler();
}

EResult Client::DetermineNATType(S32 replyTo, U32 tag, U32 userData) noexcept
{
    const S32 target = TargetOf(true);
    if (target == -1)
        return EResult::Failed;
    inEvent::DetermineNATType request;
    return PostRequest(mCore, target, request, replyTo, MakeCookie(tag, userData));
}

EResult Client::ResolvePublicAddress(S32 replyTo, U32 tag, U32 userData) noexcept
{
    const S32 target = TargetOf(false);
    if (target == -1)
        return EResult::Failed;
    inEvent::ResolvePublicAddress request;
    return PostRequest(mCore, target, request, replyTo, MakeCookie(tag, userData));
}

PunchClient* Client::CreateTraversalClient() noexcept
{
    // A request handler alone is not enough here: without a product the result is null.
    const S32 target = mProduct ? mProduct->GetTraversalHandler() : -1;
    return target == -1 ? nullptr : CreatePunchClient(&mCore, target);
}
} // namespace nimbral::punch

namespace nimbral
{
punch::Client* PunchCreateClient(Core* core, const InterfaceVersion& version) noexcept
{
    CheckInterfaceVersion(version);
    if (!core)
        return nullptr;
    const S32 handler = punch::gClientRequestHandler.load(std::memory_order_acquire);
    punch::ProductPunchClientImpl_Main* product = nullptr;
    if (handler == -1)
    {
        // The client's own product serves its start and stop on the main thread.
        product = NewObject<punch::ProductPunchClientImpl_Main>(core->GetHolder().GetMain());
        if (!product || core->AddHandler(product, __FILE__, __LINE__).HasFailed())
        {
            DeleteObject(product);
            return nullptr;
        }
    }
    punch::Client* client = NewObject<punch::Client>(*core, product ? product->GetRefId() : handler, product);
    if (!client)
    {
        // By now the product is registered, so it must leave the core before it is deleted; after
        // a failed AddHandler the delete alone was enough.
        if (product)
            core->RemoveHandler(product);
        DeleteObject(product);
        return nullptr;
    }
    if (client)
        punch::gCurrentClient.store(client, std::memory_order_release);
    return client;
}
} // namespace nimbral
