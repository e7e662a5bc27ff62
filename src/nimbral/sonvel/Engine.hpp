#pragma once

#include "nimbral/core/Core.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/SEngineParamInit.hpp"
#include "nimbral/sonvel/SEngineParamStartUp.hpp"

namespace nimbral::sonvel
{
namespace engine::inEvent
{
class Init : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Init, "nimbral::sonvel::engine::inEvent::Init", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    SEngineParamInit parameters;
};

class Startup : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Startup, "nimbral::sonvel::engine::inEvent::Startup", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    SEngineParamStartUp parameters;
    // The caller's descriptor; it outlives the request.
    const ApplicationDescriptor* descriptor = nullptr;
};

class Stop : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Stop, "nimbral::sonvel::engine::inEvent::Stop", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

class Terminate : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Terminate, "nimbral::sonvel::engine::inEvent::Terminate", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

// Switches the bandwidth regulator on or off.
class EnableRegulatorEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EnableRegulatorEvent, "nimbral::sonvel::engine::inEvent::EnableRegulatorEvent",
                         Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    bool enable = true;
};
} // namespace engine::inEvent

namespace engine::resultEvent
{
// The answer to the engine's start-up.
class Startup : public ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(Startup, "nimbral::sonvel::engine::resultEvent::Startup", ResultEvent)
    using ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
};
} // namespace engine::resultEvent

// The session-and-replication engine of one core as its users see it: the factory of replicated
// classes and the posting of requests to the handler that serves them on the network side.
class Engine
{
public:
    Engine(Core& core, S32 requestHandler) noexcept : mCore(core), mRequestHandler(requestHandler) {}
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Core& GetCore() const noexcept { return mCore; }
    ObjectFactory& GetFactory() noexcept { return mFactory; }
    // The handler that serves the engine's requests.
    void SetRequestHandler(S32 refId) noexcept { mRequestHandler = refId; }
    S32 GetRequestHandler() const noexcept { return mRequestHandler; }
    // Sends a request; its result goes to replyTo with the tag and user data.
    EResult Post(Event& event, S32 replyTo, U32 tag, U32 userData) noexcept;

private:
    Core& mCore;
    ObjectFactory mFactory;
    S32 mRequestHandler;
};

// The engine created last and not yet destroyed; null when there is none.
Engine* GetCurrentEngine() noexcept;
// The handler that serves the requests of engines created from now on (-1: none).
void SetEngineRequestHandler(S32 refId) noexcept;
} // namespace nimbral::sonvel

namespace nimbral
{
// A version other than 1.6 stops the process: it is a programming error of the caller.
EResult SonvelCreateEngine(Core* core, const InterfaceVersion& version = InterfaceVersion()) noexcept;
EResult SonvelInitEngine(const sonvel::engine::SEngineParamInit& parameters, S32 replyTo, U32 tag,
                         U32 userData) noexcept;
EResult SonvelStartEngine(const sonvel::engine::SEngineParamStartUp& parameters,
                          const sonvel::ApplicationDescriptor& descriptor, S32 replyTo, U32 tag,
                          U32 userData) noexcept;
EResult SonvelStopEngine(S32 replyTo, U32 tag, U32 userData) noexcept;
EResult SonvelTerminateEngine(S32 replyTo, U32 tag, U32 userData) noexcept;
EResult SonvelDestroyEngine() noexcept;
EResult SonvelEnableRegulator(bool enable, S32 replyTo, U32 tag, U32 userData) noexcept;
// Posts an in-event whose reply-to and cookie are set; EngineNotCreated without an engine.
EResult SonvelPostEvent(Event& event) noexcept;
// Sets the event's reply-to and cookie, then posts it.
EResult SonvelPostEvent(Event& event, S32 replyTo, U32 tag, U32 userData) noexcept;

// The engine's factory view; EngineNotCreated without an engine.
EResult HasFactoryEntry(U32 typeId, bool& has) noexcept;
EResult RegisterFactoryEntry(U32 typeId, BaseFactoryEntry* entry) noexcept;

// Sets the request's reply-to and cookie and posts it to the serving handler on the core.
EResult PostRequest(Core& core, S32 target, Event& request, S32 replyTo, U32 tag, U32 userData) noexcept;

// Stops the process unless the record names version 1.6.
void CheckInterfaceVersion(const InterfaceVersion& version) noexcept;
} // namespace nimbral
