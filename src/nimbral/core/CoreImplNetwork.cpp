/*
 * Runs the network side of the core: its logger, timers, socket scheduler, traffic statistics and
 * the products' network actors. A pass updates the products under the lock and then lets the
 * scheduler wait with the lock released. Steps posted by the main half arrive in HandleEvent, run
 * on the product's network actor and are answered with a step result. The dispatcher and the
 * services are borrowed from the main half and must outlive their use here.
 */
#include "nimbral/core/CoreImplNetwork.hpp"

#include "nimbral/core/LoggerActor.hpp"
#include "nimbral/log/LogChannels.hpp"

namespace nimbral
{
CoreImplNetwork::CoreImplNetwork(const Timer& clock) noexcept
    : CoreImpl(1, clock), mHandler(*this), mLock(true)
{
}

CoreImplNetwork::~CoreImplNetwork()
{
    // Covers a half that was initialised but never torn down. After a teardown the pointers are
    // null already.
    DeleteChildren();
}

void CoreImplNetwork::DeleteChildren() noexcept
{
    // All four leave the tree before the first is deleted, so the tree never lists a freed actor.
    if (mScheduler)
        RemoveActor(mScheduler);
    if (mNetworkLogger)
        RemoveActor(mNetworkLogger);
    if (mTimerActor)
        RemoveActor(mTimerActor);
    if (mTrafficStats)
        RemoveActor(mTrafficStats);
    DeleteObject(mScheduler);
    DeleteObject(mNetworkLogger);
    DeleteObject(mTimerActor);
    DeleteObject(mTrafficStats);
    mTrafficStats = nullptr;
    mScheduler = nullptr;
    // mLoggerActor is a second pointer to the same logger and GetLogger reads it, so both are
    // cleared together.
    mLoggerActor = mNetworkLogger = nullptr;
    mTimerActor = nullptr;
}

void CoreImplNetwork::Lock() noexcept
{
    mLock.Lock();
    mLockHeld = true;
}

void CoreImplNetwork::Unlock() noexcept
{
    // Cleared while the lock is still held; after the release another thread may already have set
    // it.
    mLockHeld = false;
    mLock.Unlock();
}

bool CoreImplNetwork::TryLock() noexcept
{
    if (mLockHeld)
        return true;
    mLockHeld = mLock.TryLock();
    return mLockHeld;
}

EResult CoreImplNetwork::OnInit(ActorParam* params, ActorResult*) noexcept
{
    if (!params || !IsA<CoreImplNetworkInitParams>(*params))
        return EResult::Failed;
    const auto& init = static_cast<const CoreImplNetworkInitParams&>(*params);
    if (!init.settings)
        return EResult::Failed;
    mSettings = *init.settings;
    mSettings.networkThreadStackSize = init.settings->networkThreadStackSize;
    mSettings.handlerTableExponent = init.settings->handlerTableExponent;
    // With a network thread this is on in any case, because CoreImplMain::Start forces useLocks to
    // 1.
    SetLocksEnabled(mSettings.useLocks != 0);
    mDispatcher = init.dispatcher;
    mServices = init.services;

    mNetworkLogger = NewObject<LoggerActorNetwork>(*this);
    mTimerActor = NewObject<TimerActor>(&mClock);
    mScheduler = NewObject<SocketScheduler>(this);
    mTrafficStats = NewObject<TrafficStatsActor>(&mClock);
    // One missing actor fails the whole initialisation, and those that were made are deleted at
    // once.
    if (!mNetworkLogger || !mTimerActor || !mScheduler || !mTrafficStats)
    {
        DeleteChildren();
        return EResult::Failed;
    }
    // Set before the children are initialised, so that GetLogger already answers while they are.
    mLoggerActor = mNetworkLogger;
    AddActor(mNetworkLogger, nullptr, nullptr);
    AddActor(mTimerActor, nullptr, nullptr);
    AddActor(mScheduler, nullptr, nullptr);
    AddActor(mTrafficStats, nullptr, nullptr);
    return InitAllActors();
}

EResult CoreImplNetwork::OnStartup(ActorParam*, ActorResult* result) noexcept
{
    // The main half learns the two handler ids only through this object, so starting without it is
    // refused.
    if (!result || !IsA<CoreImplNetworkStartupResult>(*result))
        return EResult::Failed;
    auto& ids = static_cast<CoreImplNetworkStartupResult&>(*result);
    const EResult started = StartupAllActors();
    if (started.HasSucceeded())
    {
        // Registers on thread index 1, so steps sent to this handler are run by this half's own
        // dispatch.
        AddHandler(&mHandler, "CoreImplNetwork", 0);
        ids.loggerHandlerRefId = mNetworkLogger->GetHandlerRefId();
        ids.coreHandlerRefId = mHandler.GetRefId();
    }
    // Without a thread the scheduler is given a wait time of 0, and there is no wait to cut short.
    if (started.HasSucceeded() && mSettings.useNetworkThread)
    {
        // Without the wake-up event the thread still wakes at the end of each wait.
        if (mWakeUp.Open().GetCode() == EResult::Ok)
        {
            mDispatcher->SetWakeUp(1, &mWakeUp);
            mScheduler->SetWakeUp(&mWakeUp);
            // Remembers that both pointers were handed out, so that shutdown takes them back only
            // then.
            mWakeUpScheduled = true;
        }
    }
    return started;
}

EResult CoreImplNetwork::OnUpdate(U32 flags) noexcept
{
    CoreImpl::OnUpdate(flags);
    // Taken directly and not through Lock, so mLockHeld does not change during the pass.
    mLock.Lock();
    mProducts.Activate();
    for (ProductImplNetwork* product : mProducts.Active())
        product->PreUpdate(flags);
    // Events and timers run only when bit 1 is set. Flags 3 have it (3 & 2 is 2); flags 1 do not,
    // and then only the products are updated.
    if ((flags & 2) != 0)
    {
        if (DispatcherByThread* dispatcher = OwnDispatcher())
            dispatcher->Dispatch(this);
        if (mTimerActor)
            mTimerActor->Update(flags);
    }
    for (ProductImplNetwork* product : mProducts.Active())
        product->Update(flags);
    for (ProductImplNetwork* product : mProducts.Active())
        product->PostUpdate(flags);
    // Released before the scheduler may wait, otherwise a main thread that calls Lock would be
    // held up for the whole wait.
    mLock.Unlock();
    if (mScheduler)
    {
        // The thread waits here; an event queued for it cuts the wait short.
        mScheduler->SetWaitTime(mSettings.useNetworkThread ? 5 : 0);
        mScheduler->Update(3);
    }
    return EResult::Ok;
}

EResult CoreImplNetwork::OnShutdown() noexcept
{
    if (mWakeUpScheduled)
    {
        // The event stays open until the core goes: a thread that took it from the dispatcher
        // just before may still signal it.
        mDispatcher->SetWakeUp(1, nullptr);
        mScheduler->SetWakeUp(nullptr);
        mWakeUpScheduled = false;
    }
    // Removed while the dispatcher pointer is still set; OnTeardown clears it, and RemoveHandler
    // would then answer Failed.
    RemoveHandler(&mHandler);
    return ShutdownAllActors();
}

EResult CoreImplNetwork::OnTeardown() noexcept
{
    // Cleared but not deleted, since the main half owns both. From here on calls that need the
    // dispatcher answer Failed and GetLinePool gives null.
    mDispatcher = nullptr;
    mServices = nullptr;
    const EResult result = TeardownAllActors();
    DeleteChildren();
    mProducts.Clear();
    return result;
}

void CoreImplNetwork::RegisterProductImplNetwork(ProductImplNetwork* actor) noexcept
{
    mProducts.Register(actor);
}

void CoreImplNetwork::UnregisterProductImplNetwork(ProductImplNetwork* actor) noexcept
{
    // Unregister answers false for an actor it does not know, and that is logged instead of
    // returned.
    if (mProducts.Unregister(actor))
        return;
    WriteLogLine(this, LogChannel(LOG_ENGINE), LOG_ERROR,
                 [](Vorn::String& line)
                 {
                     line << "CoreImplNetwork::UnregisterProductImplNetwork: Product could not found or "
                             "already unregistered";
                 });
}

bool CoreImplNetwork::IsProductImplNetworkRegistered(ProductImplNetwork* actor) const noexcept
{
    return mProducts.IsActive(actor);
}

EResult CoreImplNetwork::PostNetworkStepResult(ProductImplMain* main, S32 kind, const EResult& result,
                                               S32 replyTo, U64 cookie) noexcept
{
    // The cookie goes back unchanged, so the requester can match the answer to its step. Ownership
    // passes to the event system, which also covers a refused send.
    auto* answer = NewObject<core::internal::ProductImplNetworkStepResult>(result, cookie, main, kind);
    if (!answer)
        return EResult::Failed;
    answer->SetCallerOwned(false);
    answer->SetSender(this);
    return Invoke(answer, replyTo);
}

EResult CoreImplNetwork::HandleEvent(Event& event) noexcept
{
    if (!IsA<core::internal::ProductImplNetworkStep>(event))
        return EResult::NotImplemented;
    auto& step = static_cast<core::internal::ProductImplNetworkStep&>(event);
    if (!step.network)
        return EResult::Failed;
    // Stored before the step runs, because a step that ends Ok_Async needs the same main actor,
    // kind, reply id and cookie to answer later.
    step.network->StoreStep(step.main, step.kind, step.GetReplyTo(), step.GetCookie());
    // An unknown kind keeps this value, so the main actor is still told that its step was not
    // carried out.
    EResult answer = EResult::NotImplemented;
    switch (step.kind)
    {
        case PRODUCT_STEP_INIT:
            answer = step.network->RunNetworkInit(*this, step.param, step.second);
            break;
        case PRODUCT_STEP_STARTUP:
            answer = step.network->Startup(step.param, step.second);
            break;
        case PRODUCT_STEP_SHUTDOWN:
            answer = step.network->Shutdown();
            break;
        case PRODUCT_STEP_TEARDOWN:
            answer = step.network->Teardown();
            break;
        default:
            break;
    }
    // A Startup that ends Ok is answered at once. One that ends Ok_Async posts nothing here, since
    // it has no final result yet.
    if (answer.GetCode() != EResult::OkAsync)
        PostNetworkStepResult(step.main, step.kind, answer, step.GetReplyTo(), step.GetCookie());
    // The step's answer travels as the step result above, not as a second, plain result event.
    return EResult::OkAsync;
}
} // namespace nimbral
