/*
 * Gives both halves their way to the event dispatcher: registering handlers, looking them up and
 * sending events. Each call first checks that a dispatcher exists and is initialised, and
 * otherwise answers Failed or null. An event that is not caller-owned is taken over even when
 * sending is refused, so the sender must not touch it afterwards.
 */
#include "nimbral/core/CoreImpl.hpp"

#include "nimbral/core/LoggerActor.hpp"

namespace nimbral
{
CoreImpl::CoreImpl(U32 threadIndex, const Timer& clock) noexcept
    : ParentActor("Nimbral Core"), mThreadIndex(threadIndex), mClock(clock)
{
    SetRoot(this);
}

// Null until OnInit has made the logger and again after teardown.
Logger* CoreImpl::GetLogger() noexcept
{
    return mLoggerActor ? &mLoggerActor->GetLogger() : nullptr;
}

EResult CoreImpl::AddHandler(Handler* handler, const char* file, S32 line) noexcept
{
    if (!handler)
        return EResult::Failed;
    S32 id = -1;
    const EResult result = AddHandler(&id, handler, mThreadIndex, 0, file, line);
    // The id is stored only on Ok, so a refused registration leaves the handler's old id in place.
    if (result.GetCode() == EResult::Ok)
        handler->SetRefId(id);
    return result;
}

EResult CoreImpl::AddHandler(S32* idOut, Handler* handler, U32 threadIndex, U32 tag, const char*,
                             S32) noexcept
{
    if (!HasDispatcher())
        return EResult::Failed;
    return mDispatcher->AddHandler(idOut, handler, threadIndex, tag, this);
}

EResult CoreImpl::AddHandlerReference(S32* idOut, S32 existing, U32 tag, const char*, S32) noexcept
{
    if (!HasDispatcher())
        return EResult::Failed;
    return mDispatcher->AddHandlerReference(idOut, existing, tag, this);
}

EResult CoreImpl::RemoveHandler(Handler* handler) noexcept
{
    if (!HasDispatcher())
        return EResult::Failed;
    // A null or unregistered handler still gets Ok, which lets shutdown code call this without
    // knowing how far start-up came. Resetting the id makes a second call do nothing.
    if (handler && handler->GetRefId() != HandlerRefId::NONE)
    {
        mDispatcher->RemoveHandler(handler->GetRefId(), this);
        handler->SetRefId(HandlerRefId::NONE);
    }
    return EResult::Ok;
}

EResult CoreImpl::RemoveHandler(S32 id) noexcept
{
    if (!HasDispatcher())
        return EResult::Failed;
    return mDispatcher->RemoveHandler(id, this);
}

Handler* CoreImpl::FindHandler(S32 id) const noexcept
{
    return HasDispatcher() ? mDispatcher->FindHandler(id) : nullptr;
}

EResult CoreImpl::Invoke(Event* event, S32 target) noexcept
{
    return TrySync(this, event, target, 1);
}

EResult CoreImpl::InvokeCopy(const Event& event, S32 target) noexcept
{
    Event* copy = event.Clone();
    if (!copy)
        return EResult::Failed;
    copy->SetReplyTo(event.GetReplyTo());
    copy->SetCookie(event.GetCookie());
    // The copy belongs to the event system from here on, while the original stays with its owner.
    copy->SetCallerOwned(false);
    copy->SetSender(this);
    return Invoke(copy, target);
}

EResult CoreImpl::TrySync(LogContext* sender, Event* event, S32 target, S32 mode) noexcept
{
    if (!HasDispatcher())
    {
        // Nobody else will free an event that was handed over, so it is destroyed here before the
        // refusal.
        if (event && !event->IsCallerOwned())
            Event::Destroy(event);
        return EResult::Failed;
    }
    return mDispatcher->Invoke(sender, event, target, mode);
}

EResult CoreImpl::TrySync(LogContext* sender, Event* event, S32 target) noexcept
{
    // Index 0 is the main half's thread, whichever half this is called on.
    DispatcherByThread* mainThread = HasDispatcher() ? mDispatcher->GetDispatcher(0) : nullptr;
    if (!mainThread)
    {
        if (event && !event->IsCallerOwned())
            Event::Destroy(event);
        return EResult::Failed;
    }
    return mainThread->Invoke(sender, event, target, 1);
}

EResult CoreImpl::CallHandler(LogContext* sender, const CallRecord& record, void* data, S32 target) noexcept
{
    DispatcherByThread* dispatcher =
        HasDispatcher() ? mDispatcher->GetDispatcher(HandlerRefId::ThreadOf(target)) : nullptr;
    if (!dispatcher)
        return EResult::Failed;
    return dispatcher->CallHandler(sender, record, data, target);
}

EResult CoreImpl::SetEntryLocksEnabled(U32 threadIndex, bool enabled) noexcept
{
    DispatcherByThread* dispatcher = HasDispatcher() ? mDispatcher->GetDispatcher(threadIndex) : nullptr;
    if (!dispatcher)
        return EResult::Failed;
    dispatcher->SetEntryLocksEnabled(enabled);
    return EResult::Ok;
}

void CoreImpl::RemoveProductStep() noexcept
{
    S32 steps = mProductSteps.load(std::memory_order_acquire);
    // A plain subtraction could go below 0, and a later step would then be hidden from Stop: -1
    // plus 1 reads as no steps in flight. Here a count of 1 becomes 0 and a further call leaves 0.
    // A failed exchange reloads the current count into steps, so the loop needs no body.
    while (steps > 0 && !mProductSteps.compare_exchange_weak(steps, steps - 1, std::memory_order_acq_rel))
    {
    }
}

EResult CoreImpl::OnUpdate(U32) noexcept
{
    if (!HasDispatcher())
        return EResult::Failed;
    mUpdateCount.fetch_add(1, std::memory_order_relaxed);
    return EResult::Ok;
}
} // namespace nimbral
