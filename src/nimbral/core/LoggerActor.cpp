/*
 * Puts each core half's logger behind a handler and carries level changes from the main half to
 * the network half. The main half applies a change, then sends a clone whose reply goes to a
 * ResultHandler of its own. When that answer arrives, the requester gets the result with its
 * original cookie, and the request moves from mRequests to mProcessed until a queued
 * ClearProcessedRequests frees it.
 */
#include "nimbral/core/LoggerActor.hpp"

#include "nimbral/core/CoreImpl.hpp"

namespace nimbral
{
LoggerActor::LoggerActor(CoreImpl& core) noexcept : mCore(core), mLogger(&core), mHandler(*this) {}

EResult LoggerActor::OnInit(ActorParam*, ActorResult*) noexcept
{
    mLogger.SetGlobalLevel(mCore.GetSettings().defaultLogLevel);
    return EResult::Ok;
}

EResult LoggerActor::OnStartup(ActorParam*, ActorResult*) noexcept
{
    return mCore.AddHandler(&mHandler, "LoggerActor", 0);
}

EResult LoggerActor::OnShutdown() noexcept
{
    mCore.RemoveHandler(&mHandler);
    return EResult::Ok;
}

EResult LoggerActor::Apply(const Event& event) noexcept
{
    if (IsA<log::inEvent::GlobalLogLevel>(event))
    {
        mLogger.SetGlobalLevel(static_cast<const log::inEvent::GlobalLogLevel&>(event).level);
        return EResult::Ok;
    }
    if (IsA<log::inEvent::ModuleLogLevel>(event))
    {
        const ChannelLevelEntry& entry = static_cast<const log::inEvent::ModuleLogLevel&>(event).entry;
        return mLogger.SetChannelLevel(entry.GetChannel().GetId(), entry.GetLevel(), entry.GetKey(),
                                       entry.GetKeyLength());
    }
    return EResult::NotImplemented;
}

LoggerActorMain::~LoggerActorMain()
{
    // Does nothing after OnShutdown, which leaves both lists empty; it matters when the actor is
    // destroyed without one.
    DropRequests(mRequests);
    DropRequests(mProcessed);
}

EResult LoggerActorMain::OnShutdown() noexcept
{
    // Requests still waiting for the network half are dropped here, so their requesters get no
    // answer.
    DropRequests(mRequests);
    DropRequests(mProcessed);
    return LoggerActor::OnShutdown();
}

void LoggerActorMain::DropRequests(Vorn::List<Request>& requests) noexcept
{
    for (Request& request : requests)
    {
        // Removed first, so the core never holds a pointer to a deleted handler.
        mCore.RemoveHandler(request.handler);
        DeleteObject(request.handler);
    }
    requests.Clear();
}

EResult LoggerActorMain::OnLogEvent(Event& event) noexcept
{
    if (IsA<log::internal::ClearProcessedRequests>(event))
    {
        DropRequests(mProcessed);
        return EResult::Ok;
    }
    const EResult applied = Apply(event);
    // A change that failed here is not forwarded, and with no network logger the local result is
    // the final answer.
    if (applied.GetCode() != EResult::Ok || mNetworkLoggerId == HandlerRefId::NONE)
        return applied;
    return Forward(event);
}

EResult LoggerActorMain::Forward(const Event& event) noexcept
{
    ResultHandler* handler = NewObject<ResultHandler>("LoggerActorMain", 0);
    if (!handler)
        return EResult::Failed;
    handler->SetCallback(&OnNetworkAnswer, this);
    if (mCore.AddHandler(handler, "LoggerActorMain", 0).GetCode() != EResult::Ok)
    {
        DeleteObject(handler);
        return EResult::Failed;
    }
    Event* copy = event.Clone();
    if (!copy)
    {
        mCore.RemoveHandler(handler);
        DeleteObject(handler);
        return EResult::Failed;
    }
    // Recorded before the clone is sent, so the answer always finds its request.
    mRequests.PushBack(Request{event.GetReplyTo(), event.GetCookie(), handler});
    copy->SetReplyTo(handler->GetRefId());
    copy->SetCookie(0);
    mCore.Invoke(copy, mNetworkLoggerId);
    // The requester hears the network half's answer.
    return EResult::OkAsync;
}

EResult LoggerActorMain::OnNetworkAnswer(ResultHandler& handler, void* self) noexcept
{
    auto& owner = *static_cast<LoggerActorMain*>(self);
    // Requests compare by handler alone, so the -1 and 0 are only fillers.
    auto found =
        owner.mRequests.Find(owner.mRequests.Begin(), owner.mRequests.End(), Request{-1, 0, &handler});
    if (found == owner.mRequests.End())
        return EResult::Failed;
    const Request request = *found;
    owner.mRequests.Erase(found);
    if (request.replyTo != HandlerRefId::NONE)
    {
        ResultEvent* answer = NewObject<ResultEvent>(handler.GetResult(), request.cookie);
        if (answer)
        {
            answer->SetCallerOwned(false);
            answer->SetSender(&owner.mCore);
            owner.mCore.Invoke(answer, request.replyTo);
        }
    }
    // Only the first entry queues a clear: three answers arriving before it runs share one event,
    // which frees all three.
    const bool firstProcessed = owner.mProcessed.IsEmpty();
    owner.mProcessed.PushBack(request);
    if (firstProcessed)
    {
        // Queued, never delivered at once: the handler whose callback runs now is among those it frees.
        log::internal::ClearProcessedRequests clear;
        owner.mCore.TrySync(&owner.mCore, &clear, owner.GetHandlerRefId(), 0);
    }
    return EResult::Ok;
}
} // namespace nimbral
