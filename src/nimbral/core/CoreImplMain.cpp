/*
 * Brings both halves up and down in a fixed order. Start runs Init and Startup, whose hooks build
 * the main half's own actors first and then the network half, while Stop goes through Shutdown and
 * Teardown and ends the network half first. The network half is not a child actor, so each hook
 * drives it by hand, through the network thread when there is one and directly otherwise. Product
 * steps leave through PostNetworkStep and their results come back as events to HandleEvent.
 */
#include "nimbral/core/CoreImplMain.hpp"

#include "nimbral/core/LoggerActor.hpp"
#include "nimbral/core/NetworkThread.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/LogOutput.hpp"

namespace nimbral
{
CoreImplMain::CoreImplMain() noexcept : CoreImpl(0, Timer()), mHandler(*this) {}

CoreImplMain::~CoreImplMain()
{
    // Done here and not left to a base destructor, because by then virtual calls no longer reach
    // this class's OnShutdown and OnTeardown.
    if (GetInitState() != CREATED && GetInitState() != TORN_DOWN)
        Stop();
}

EResult CoreImplMain::Start(CoreSettings& settings) noexcept
{
    // A network thread without locks would share state unguarded, so locks are forced on. With
    // useNetworkThread 1 and useLocks 0, the caller's settings come back with useLocks 1.
    const bool lockWarning = settings.useNetworkThread && !settings.useLocks;
    if (lockWarning)
        settings.useLocks = 1;
    // A half that was torn down may be started again; one in any other state past CREATED is
    // refused.
    if (GetInitState() != CREATED && GetInitState() != TORN_DOWN)
        return EResult::Failed;
    CoreImplMainInitParams params(&settings);
    EResult result = Init(nullptr, &params, nullptr);
    if (lockWarning)
    {
        // Written once the logger exists, so that it reaches the output of these settings.
        WriteLogLine(this, LogChannel(LOG_ENGINE), LOG_ERROR,
                     [](Vorn::String& line)
                     { line << "If the Network Thread is enabled the locks must be enabled."; });
    }
    if (result.GetCode() != EResult::Ok)
        return result;
    result = Startup(nullptr, nullptr);
    if (result.GetCode() != EResult::Ok)
    {
        // Nothing here waits for a start-up that finishes later, so Ok_Async is undone with
        // Shutdown before Teardown and reported as Failed. Any other result that is not Ok goes
        // straight to Teardown, and the caller still gets the start-up's own result.
        if (result.GetCode() == EResult::OkAsync)
        {
            result = EResult::Failed;
            Shutdown();
        }
        Teardown();
    }
    return result;
}

EResult CoreImplMain::Stop() noexcept
{
    // Tested before anything is touched, so a refused stop leaves the core running as it was.
    if (GetProductSteps() > 0)
        return EResult::Failed;
    if (GetInitState() == CREATED || GetInitState() == TORN_DOWN)
        return EResult::Ok;
    // Teardown runs even when Shutdown did not end Ok, and in that case the shutdown's result is
    // the one reported.
    const EResult result = Shutdown();
    if (result.GetCode() == EResult::Ok)
        return Teardown();
    Teardown();
    return result;
}

EResult CoreImplMain::UpdateNetwork(U32 flags) noexcept
{
    if (mThread || !mNetwork)
        return EResult::Failed;
    // The pass's own result is dropped: Ok only says that the network half was driven from here.
    mNetwork->Update(flags);
    return EResult::Ok;
}

void CoreImplMain::Lock() noexcept
{
    if (mNetwork)
        mNetwork->Lock();
    // Set after the lock is taken and cleared before it is given back. Without a network half
    // there is nothing to lock and only the flag changes.
    mLockHeld = true;
}

void CoreImplMain::Unlock() noexcept
{
    mLockHeld = false;
    if (mNetwork)
        mNetwork->Unlock();
}

bool CoreImplMain::TryLock() noexcept
{
    // Already held counts as success without locking again, so Lock followed by TryLock is ended
    // by a single Unlock.
    if (mLockHeld)
        return true;
    mLockHeld = !mNetwork || mNetwork->TryLock();
    return mLockHeld;
}

S32 CoreImplMain::GetLoggerHandlerRefId() const noexcept
{
    return mMainLogger ? mMainLogger->GetHandlerRefId() : HandlerRefId::NONE;
}

void CoreImplMain::TeardownDispatchers(EventDispatcher& dispatcher, void* core) noexcept
{
    // The cast must name the type OnInit registered. CoreImplMain has several bases, and a pointer
    // sent through void* as one type and read back as another could be off by an offset.
    dispatcher.FreeDispatchers(static_cast<CoreImplMain*>(core));
}

EResult CoreImplMain::OnInit(ActorParam* params, ActorResult*) noexcept
{
    if (!params || !IsA<CoreImplMainInitParams>(*params) ||
        !static_cast<CoreImplMainInitParams*>(params)->settings)
        return EResult::Failed;
    mSettings = *static_cast<CoreImplMainInitParams*>(params)->settings;
    // This reference is given back in OnTeardown, after the loggers are gone.
    if (mSettings.logOutput)
        mSettings.logOutput->AddRef();

    mServices = NewObject<CoreServices>();
    mMainLogger = NewObject<LoggerActorMain>(*this);
    mDispatcher = NewObject<EventDispatcher>();
    if (!mServices || !mMainLogger || !mDispatcher)
        return EResult::Failed;
    mLoggerActor = mMainLogger;
    mDispatcher->SetTeardownCallback(&TeardownDispatchers, this);
    mDispatcherParams.sizeExponent = mSettings.handlerTableExponent;
    AddActor(&mServices->bufferPool, nullptr, nullptr);
    AddActor(&mServices->linePool, nullptr, nullptr);
    AddActor(mMainLogger, nullptr, nullptr);
    AddActor(mDispatcher, &mDispatcherParams, nullptr);
    const EResult result = InitAllActors();
    if (result.GetCode() != EResult::Ok)
        return result;

    // Made only after the dispatcher and the services are initialised, since the network half
    // borrows both.
    mNetwork = NewObject<CoreImplNetwork>(mClock);
    if (!mNetwork)
        return EResult::Failed;
    mNetworkParams.settings = &mSettings;
    mNetworkParams.dispatcher = mDispatcher;
    mNetworkParams.services = mServices;
    if (!mSettings.useNetworkThread)
        return mNetwork->Init(nullptr, &mNetworkParams, nullptr);
    mThread = NewObject<NetworkThread>(*mNetwork);
    if (!mThread || !StartThread(*mThread, mSettings.networkThreadPriority, mSettings.networkThreadAffinity,
                                 mSettings.networkThreadStackSize))
    {
        // The other methods choose their path by whether mThread is null, so a thread that never
        // started must not stay there to receive requests.
        DeleteObject(mThread);
        mThread = nullptr;
        return EResult::Failed;
    }
    return mThread->Request(NetworkThread::INIT, &mNetworkParams, nullptr);
}

EResult CoreImplMain::OnStartup(ActorParam*, ActorResult*) noexcept
{
    const EResult children = StartupAllActors();
    if (children.HasFailed())
        return children;
    AddHandler(&mHandler, "CoreImplMain", 0);
    // A local that the network half fills in, so Request has to be finished when it returns.
    CoreImplNetworkStartupResult ids;
    const EResult result = mThread ? mThread->Request(NetworkThread::START_AND_RUN, nullptr, &ids)
                                   : mNetwork->Startup(nullptr, &ids);
    mNetworkLoggerId = ids.loggerHandlerRefId;
    mNetworkHandlerId = ids.coreHandlerRefId;
    // Lets the main-side logger reach its counterpart on the network half.
    mMainLogger->SetNetworkLoggerRefId(mNetworkLoggerId);
    return result;
}

// Each phase ends for all active products before the next begins. With products A and B the order
// is A and B PreUpdate, event dispatch, A and B Update, A and B PostUpdate, so Update sees the
// effect of events delivered in the same frame. The network half is not driven here.
EResult CoreImplMain::OnUpdate(U32 flags) noexcept
{
    CoreImpl::OnUpdate(flags);
    mProducts.Activate();
    for (ProductImplMain* product : mProducts.Active())
        product->PreUpdate();
    if (DispatcherByThread* dispatcher = OwnDispatcher())
        dispatcher->Dispatch(this);
    for (ProductImplMain* product : mProducts.Active())
        product->Update(flags);
    for (ProductImplMain* product : mProducts.Active())
        product->PostUpdate();
    return EResult::Ok;
}

// Called on both shutdown and teardown, because a failed start-up can go to teardown without a
// shutdown. The logger may be missing if initialisation ended early.
void CoreImplMain::ForgetNetworkIds() noexcept
{
    mNetworkLoggerId = HandlerRefId::NONE;
    mNetworkHandlerId = HandlerRefId::NONE;
    if (mMainLogger)
        mMainLogger->SetNetworkLoggerRefId(HandlerRefId::NONE);
}

EResult CoreImplMain::OnShutdown() noexcept
{
    ForgetNetworkIds();
    EResult result = EResult::Ok;
    // The network half goes down first, while the dispatcher and pools it borrows are still up.
    if (mThread)
        result = mThread->Request(NetworkThread::SHUT_DOWN, nullptr, nullptr);
    else if (mNetwork)
        result = mNetwork->Shutdown();
    RemoveHandler(&mHandler);
    const EResult children = ShutdownAllActors();
    // The first failure wins: a failed network shutdown is reported even if the children shut down
    // well.
    if (result.HasSucceeded())
        result = children;
    return result;
}

EResult CoreImplMain::OnTeardown() noexcept
{
    ForgetNetworkIds();
    EResult result = EResult::Ok;
    if (mThread)
    {
        result = mThread->Request(NetworkThread::TEAR_DOWN_AND_EXIT, nullptr, nullptr);
        // The thread must have ended before its object and the network half it runs are deleted.
        mThread->WaitUntilFinished(-1);
        DeleteObject(mThread);
        mThread = nullptr;
    }
    else if (mNetwork)
        result = mNetwork->Teardown();
    DeleteObject(mNetwork);
    mNetwork = nullptr;

    const EResult children = TeardownAllActors();
    if (result.HasSucceeded())
        result = children;
    // The actors leave the tree before they are deleted, so that it keeps no pointer to freed
    // memory. The two pool actors are members of mServices and must be out before that object
    // goes.
    if (mMainLogger)
        RemoveActor(mMainLogger);
    if (mDispatcher)
        RemoveActor(mDispatcher);
    if (mServices)
    {
        RemoveActor(&mServices->bufferPool);
        RemoveActor(&mServices->linePool);
    }
    mLoggerActor = nullptr;
    DeleteObject(mMainLogger);
    mMainLogger = nullptr;
    DeleteObject(mDispatcher);
    mDispatcher = nullptr;
    if (mSettings.logOutput)
        mSettings.logOutput->Release();
    mSettings.logOutput = nullptr;
    // Deleted last of the shared objects, because loggers and the dispatcher may still use the
    // pools while they go.
    DeleteObject(mServices);
    mServices = nullptr;
    mProducts.Clear();
    return result;
}

void CoreImplMain::RegisterProductImplMain(ProductImplMain* actor) noexcept
{
    mProducts.Register(actor);
}

void CoreImplMain::UnregisterProductImplMain(ProductImplMain* actor) noexcept
{
    mProducts.Unregister(actor);
}

bool CoreImplMain::IsProductImplMainRegistered(ProductImplMain* actor) const noexcept
{
    return mProducts.IsActive(actor);
}

EResult CoreImplMain::PostNetworkStep(S32 kind, ProductImplNetwork* network, ActorParam* param,
                                      ActorResult* second, ProductImplMain* main) noexcept
{
    if (!network || !main)
        return EResult::Failed;
    // The step carries param and second as plain pointers, so both must stay alive until the
    // step's result has arrived.
    auto* step = NewObject<core::internal::ProductImplNetworkStep>(kind, network, param, second, main);
    if (!step)
        return EResult::Failed;
    step->SetCallerOwned(false);
    // The network half sends the step's result to this id, which brings it to HandleEvent below.
    step->SetReplyTo(mHandler.GetRefId());
    step->SetSender(this);
    return Invoke(step, mNetworkHandlerId);
}

EResult CoreImplMain::HandleEvent(Event& event) noexcept
{
    // Two events are understood: a step to run on a product's main actor, and the result of a step
    // the network half ran. Others get NotImplemented.
    if (IsA<core::internal::ProductImplMainStep>(event))
    {
        auto& step = static_cast<core::internal::ProductImplMainStep&>(event);
        if (!step.actor)
            return EResult::Failed;
        return step.actor->RunMainStep(*this, step);
    }
    if (IsA<core::internal::ProductImplNetworkStepResult>(event))
    {
        auto& result = static_cast<core::internal::ProductImplNetworkStepResult&>(event);
        if (!result.main)
            return EResult::Failed;
        return result.main->OnProductImplNetworkStepResult(result.kind, result.GetResult());
    }
    return EResult::NotImplemented;
}
} // namespace nimbral
