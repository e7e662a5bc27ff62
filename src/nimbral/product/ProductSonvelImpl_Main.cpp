#include "nimbral/product/ProductSonvelImpl_Main.hpp"

#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/DefaultApplicationDescriptor.hpp"

#include <atomic>

namespace nimbral::sonvel
{
ProductSonvelImpl_Main::ProductSonvelImpl_Main(const MillisecondClock* clock, Engine* engine) noexcept
    : ProductImplMain("Sonvel"), mEngine(engine), mClock(clock ? *clock : mOwnClock),
      mPeerManager(nullptr, &mFactory), mNetwork(clock, engine)
{
    RegisterDefaultFactoryEntry<DefaultApplicationDescriptor>(mFactory);
}

namespace
{
std::atomic<const MillisecondClock*> gEngineHalfClock{nullptr};
}

void ProductSonvelImpl_Main::UseAsEngineHalf(const MillisecondClock* clock) noexcept
{
    gEngineHalfClock.store(clock, std::memory_order_release);
    SetEngineHalfFactory(
        [](Engine& engine) noexcept -> EngineHalf* {
            return NewObject<ProductSonvelImpl_Main>(gEngineHalfClock.load(std::memory_order_acquire),
                                                     &engine);
        });
}

ProductSonvelImpl_Main::~ProductSonvelImpl_Main()
{
    DeleteObject(mTimes);
}

EResult ProductSonvelImpl_Main::Configure(const ActorParam* startup, StreamElementFactory* elements) noexcept
{
    if (!IsRecordOf<ProductSonvelImplMainStartupParams>(startup) || mState != STOPPED)
        return EResult::Failed;
    const auto& record = static_cast<const ProductSonvelImplMainStartupParams&>(*startup);
    if (!record.applicationDescriptor.Get() ||
        !IsA<ApplicationDescriptor>(*record.applicationDescriptor.Get()))
        return EResult::Failed;
    mStartup.engineParameters = record.engineParameters;
    mStartup.applicationDescriptor = record.applicationDescriptor;
    mElements = elements;
    return EResult::Ok;
}

EResult ProductSonvelImpl_Main::OnMainStep(CoreImplMain& core,
                                           core::internal::ProductImplMainStep& step) noexcept
{
    if (step.kind != PRODUCT_STEP_INIT)
        return PostStep(step.kind);
    if (mState != STOPPED || !mStartup.applicationDescriptor.Get())
        return EResult::Failed;
    mCore = &core;
    mState = STARTING;
    core.RegisterProductImplMain(this);
    mPeerManager.AttachCore(&core);
    mStreamPacker.AttachCore(&core);
    AddActor(&mPeerManager, nullptr, &mPeerManagerStartup);
    AddActor(&mCommon, nullptr, &mCommonStartup);
    AddActor(&mStreamPacker, nullptr, &mStreamPackerStartup);
    if (!mTimes)
        mTimes = NewObject<session::SessionTimeManager_Main>(&core, mClock);
    if (!mTimes || core.AddHandler(mTimes, __FILE__, __LINE__).HasFailed())
    {
        mState = FAILED;
        return EResult::Failed;
    }
    mTimes->SetOwner(this);
    const EResult initialised = Init(&core, nullptr, nullptr);
    if (initialised.HasFailed())
    {
        core.RemoveHandler(mTimes);
        mState = FAILED;
        return initialised;
    }
    mNetworkInit.factory = &mFactory;
    mNetworkInit.streamPacker = &mCommon;
    return PostStep(PRODUCT_STEP_INIT);
}

EResult ProductSonvelImpl_Main::PostStep(S32 kind) noexcept
{
    if (!mCore)
        return EResult::Failed;
    ActorParam* param = nullptr;
    ActorResult* second = nullptr;
    if (kind == PRODUCT_STEP_INIT)
    {
        param = &mNetworkInit;
        second = &mNetworkInitResult;
    }
    else if (kind == PRODUCT_STEP_STARTUP)
        param = &mNetworkStartup;
    mCore->AddProductStep();
    const EResult posted = mCore->PostNetworkStep(kind, &mNetwork, param, second, this);
    if (posted.HasFailed())
        mCore->RemoveProductStep();
    return posted;
}

EResult ProductSonvelImpl_Main::OnProductImplNetworkStepResult(S32 kind, const EResult& result) noexcept
{
    if (mCore)
        mCore->RemoveProductStep();
    if (result.HasFailed())
    {
        if (kind == PRODUCT_STEP_INIT || kind == PRODUCT_STEP_STARTUP)
            mState = FAILED;
        return EResult::Ok;
    }
    switch (kind)
    {
        case PRODUCT_STEP_INIT:
            mInitialised = true;
            if (Startup(nullptr, nullptr).HasFailed())
            {
                mState = FAILED;
                return EResult::Ok;
            }
            PostStep(PRODUCT_STEP_STARTUP);
            break;
        case PRODUCT_STEP_STARTUP:
            mState = RUNNING;
            break;
        case PRODUCT_STEP_SHUTDOWN:
            Shutdown();
            break;
        case PRODUCT_STEP_TEARDOWN:
            Teardown();
            if (mCore && mTimes && mTimes->GetRefId() != -1)
                mCore->RemoveHandler(mTimes);
            DeleteObject(mTimes);
            mTimes = nullptr;
            if (mCore)
                mCore->UnregisterProductImplMain(this);
            mCore = nullptr;
            mState = STOPPED;
            mInitialised = false;
            break;
        default:
            break;
    }
    return EResult::Ok;
}

EResult ProductSonvelImpl_Main::OnStartup(ActorParam*, ActorResult*) noexcept
{
    // What the network half made, for the main managers, and what they are, for the network half.
    mPeerManagerStartup.networkHandler = mNetworkInitResult.peerManagerHandler;
    mCommonStartup.log = mCore;
    mCommonStartup.engineParameters = &mStartup.engineParameters;
    mStreamPackerStartup.common = &mCommon;
    mStreamPackerStartup.network = mNetworkInitResult.streamPacker;
    mStreamPackerStartup.port = &mNetwork.GetPort();
    mStreamPackerStartup.elements = mElements;
    const EResult started = StartupAllActors();
    if (started.HasFailed())
        return started;
    mNetworkStartup.engineParameters = &mStartup.engineParameters;
    mNetworkStartup.applicationDescriptor =
        static_cast<const ApplicationDescriptor*>(mStartup.applicationDescriptor.Get());
    mNetworkStartup.streamPackerMainHandler = mStreamPacker.GetRefId();
    mNetworkStartup.peerManagerMainHandler = mPeerManager.GetRefId();
    mNetworkStartup.main = this;
    mNetworkStartup.streamPacker = &mStreamPacker;
    mNetworkStartup.sessionTime = mTimes;
    mNetworkStartup.sessionTimeMainHandler = mTimes ? mTimes->GetRefId() : -1;
    if (mTimes)
        mTimes->SetNetworkHalf(mCore, mNetworkInitResult.sessionTimeHandler);
    mNetworkStartup.elements = mElements;
    return started;
}

EResult ProductSonvelImpl_Main::OnShutdown() noexcept
{
    if (mTimes)
        mTimes->RemoveAllSessionTimes();
    return ShutdownAllActors();
}

EResult ProductSonvelImpl_Main::OnTeardown() noexcept
{
    return TeardownAllActors();
}
} // namespace nimbral::sonvel
