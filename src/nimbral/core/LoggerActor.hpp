#pragma once

// The logging module: the requests that change log levels and its two halves, one per core half,
// each the handler through which changes reach its logger. The main half forwards a change to the
// network half and answers once that one has; each half runs on its core half's thread.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/log/Logger.hpp"
#include "vorn/containers/List.hpp"

namespace nimbral
{
class CoreImpl;

namespace log
{
namespace inEvent
{
// Requests to the logging module from the application.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::log::inEvent::Event", nimbral::Event)
};

class GlobalLogLevel : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(GlobalLogLevel, "nimbral::log::inEvent::GlobalLogLevel", Event)
    explicit GlobalLogLevel(S32 level = 1) noexcept : level(level) {}
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 level;
};

class ModuleLogLevel : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ModuleLogLevel, "nimbral::log::inEvent::ModuleLogLevel", Event)
    // The filter key is copied.
    ModuleLogLevel(const NameId& channel, S32 level, const U8* key = nullptr, U32 keyLength = 0) noexcept
        : entry(channel, level, key, keyLength)
    {
    }
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    ChannelLevelEntry entry;
};
} // namespace inEvent

namespace internal
{
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::log::internal::Event", nimbral::Event)
};

// Asks the main logging module to drop the requests whose answers have arrived.
class ClearProcessedRequests : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(ClearProcessedRequests, "nimbral::log::internal::ClearProcessedRequests", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace internal
} // namespace log

// One half of the logging module: the logger of a core half and the handler through which level
// changes reach it.
class LoggerActor : public PlainActor
{
public:
    explicit LoggerActor(CoreImpl& core) noexcept;
    ~LoggerActor() override = default;

    Logger& GetLogger() noexcept { return mLogger; }
    S32 GetHandlerRefId() const noexcept { return mHandler.GetRefId(); }

protected:
    // The level configured in the core's settings; the channel map starts empty.
    EResult OnInit(ActorParam*, ActorResult*) noexcept override;
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override;
    EResult OnShutdown() noexcept override;
    virtual EResult OnLogEvent(Event& event) noexcept = 0;
    // Applies a level event to this half's logger; NotImplemented for any other event.
    EResult Apply(const Event& event) noexcept;

    CoreImpl& mCore;

private:
    friend class DelegatingHandler<LoggerActor>;
    EResult HandleEvent(Event& event) noexcept { return OnLogEvent(event); }

    Logger mLogger;
    DelegatingHandler<LoggerActor> mHandler;
};

// The main thread's half: applies a level change and forwards it to the network half, answering
// the requester once the network half has answered.
class LoggerActorMain final : public LoggerActor
{
public:
    explicit LoggerActorMain(CoreImpl& core) noexcept : LoggerActor(core) {}
    ~LoggerActorMain() override;

    // The network half's logging handler; -1 while the network half is not started.
    void SetNetworkLoggerRefId(S32 id) noexcept { mNetworkLoggerId = id; }
    U32 GetPendingRequestCount() const noexcept { return mRequests.Count() + mProcessed.Count(); }

protected:
    EResult OnShutdown() noexcept override;
    EResult OnLogEvent(Event& event) noexcept override;

private:
    struct Request
    {
        S32 replyTo;
        U64 cookie;
        ResultHandler* handler;
        bool operator==(const Request& other) const noexcept { return handler == other.handler; }
    };
    static EResult OnNetworkAnswer(ResultHandler& handler, void* self) noexcept;
    EResult Forward(const Event& event) noexcept;
    void DropRequests(Vorn::List<Request>& requests) noexcept;

    S32 mNetworkLoggerId = -1;
    Vorn::List<Request> mRequests;
    Vorn::List<Request> mProcessed;
};

// The network thread's half: applies what the main half forwards and answers.
class LoggerActorNetwork final : public LoggerActor
{
public:
    explicit LoggerActorNetwork(CoreImpl& core) noexcept : LoggerActor(core) {}

protected:
    EResult OnLogEvent(Event& event) noexcept override { return Apply(event); }
};
} // namespace nimbral
