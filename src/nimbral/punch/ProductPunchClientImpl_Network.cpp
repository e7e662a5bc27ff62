#include "nimbral/punch/ProductPunchClientImpl_Network.hpp"

namespace nimbral::punch
{
ProductPunchClientImpl_Network::~ProductPunchClientImpl_Network()
{
    DeleteActors();
}

void ProductPunchClientImpl_Network::DeleteActors() noexcept
{
    DeleteObject(mDetection);
    DeleteObject(mTraversal);
    DeleteObject(mHost);
    mDetection = nullptr;
    mTraversal = nullptr;
    mHost = nullptr;
}

EResult ProductPunchClientImpl_Network::OnNetworkInit(CoreImplNetwork& core, ActorParam* param,
                                                      ActorResult*) noexcept
{
    if (!param || !IsA<ProductPunchClientImplNetworkInitParams>(*param))
        return EResult::Failed;
    const auto& init = static_cast<const ProductPunchClientImplNetworkInitParams&>(*param);
    DeleteActors();
    mHost = NewObject<CorePunchHost>(core);
    if (mHost)
    {
        mHost->SetSocketObserver(init.socketObserver);
        mDetection = NewObject<NATDetectImplNetwork>(*mHost);
        mTraversal = NewObject<NATTraversalImplNetwork>(*mHost);
    }
    if (!mDetection || !mTraversal)
    {
        DeleteActors();
        return EResult::Failed;
    }
    EResult result = mDetection->OnLocalInit(init.parameters, &mTraversal->GetEngine());
    if (result.HasSucceeded())
        result = mTraversal->OnLocalInit(init.parameters);
    if (result.HasFailed())
    {
        DeleteActors();
        return result;
    }
    return Init(&core, nullptr, nullptr);
}

EResult ProductPunchClientImpl_Network::OnStartup(ActorParam*, ActorResult* second) noexcept
{
    if (!second || !IsA<ProductPunchClientImplNetworkStartupResult>(*second) || !mDetection || !mTraversal)
        return EResult::Failed;
    EResult result = mDetection->OnStartup();
    if (result.HasSucceeded())
        result = mTraversal->OnStartup();
    if (result.HasFailed())
        return result;
    auto& handlers = static_cast<ProductPunchClientImplNetworkStartupResult&>(*second);
    handlers.detectionHandler = mDetection->GetRefId();
    handlers.traversalHandler = mTraversal->GetRefId();
    return EResult::Ok;
}

EResult ProductPunchClientImpl_Network::OnShutdown() noexcept
{
    if (mDetection)
        mDetection->OnShutdown();
    return mTraversal ? mTraversal->OnShutdown() : EResult(EResult::Ok);
}

EResult ProductPunchClientImpl_Network::OnTeardown() noexcept
{
    if (mDetection)
        mDetection->OnLocalFree();
    if (mTraversal)
        mTraversal->OnLocalFree();
    DeleteActors();
    return EResult::Ok;
}
} // namespace nimbral::punch
