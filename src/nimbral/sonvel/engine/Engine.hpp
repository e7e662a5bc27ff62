#pragma once

// The requests to the engine itself (initialise, start, stop, terminate, the bandwidth regulator)
// and their answers. Requests are posted from the game's thread (the controllers) to the engine,
// and answers and notifications come back to the game's handlers on that thread; an event built on
// the stack stays the caller's, and a queued clone belongs to the dispatcher that delivers it.

#include "nimbral/core/Core.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/engine/SEngineParamInit.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

namespace nimbral::sonvel
{
namespace engine::inEvent
{
// The base of the requests to the engine itself.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::engine::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class Init : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Init, "nimbral::sonvel::engine::inEvent::Init", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    SEngineParamInit parameters;
};

class Startup : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Startup, "nimbral::sonvel::engine::inEvent::Startup", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    SEngineParamStartUp parameters;
    // The caller's descriptor; it outlives the request.
    const ApplicationDescriptor* descriptor = nullptr;
};

class Stop : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Stop, "nimbral::sonvel::engine::inEvent::Stop", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

class Terminate : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Terminate, "nimbral::sonvel::engine::inEvent::Terminate", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// Switches the bandwidth regulator on or off.
class EnableRegulatorEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(EnableRegulatorEvent, "nimbral::sonvel::engine::inEvent::EnableRegulatorEvent",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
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

class Engine;
class LatencyManager_Main;

// The engine's main half, which the product serving the engine makes with it (Sonvel's product
// implementation, when it is used); the engine owns it.
class EngineHalf
{
public:
    virtual ~EngineHalf() = default;
    // Set once the half's initialisation has completed, cleared at its teardown.
    virtual bool IsInitialised() const noexcept { return false; }
    // Whether the half has started and is running.
    virtual bool IsStarted() const noexcept { return false; }
    // The status value the half keeps while it runs.
    virtual S32 GetStatus() const noexcept { return 0; }
    // The network mode of the start-up record it started with; 2 while it has not started.
    virtual S32 GetNetworkMode() const noexcept { return 2; }
    // The home session's reference id (-1 before the session layer has made it); false when the
    // engine keeps no home session (groups).
    virtual bool GetHomeSessionRefId(S32&) const noexcept { return false; }
    // Copies the local peer's descriptor into the container while the peer manager is ready;
    // false otherwise, the container unchanged.
    virtual bool CopyLocalPeerDescriptor(DataContainer&) const noexcept { return false; }
    // The engine's latency manager (none: the half keeps none).
    virtual LatencyManager_Main* GetLatencyManager() noexcept { return nullptr; }
};
using EngineHalfFactory = EngineHalf* (*)(Engine& engine) noexcept;
// The maker of the main half of engines created from now on (null: engines have none).
void SetEngineHalfFactory(EngineHalfFactory factory) noexcept;
// Installs the maker unless one is installed already (a test's own, say); true when installed.
bool SetDefaultEngineHalfFactory(EngineHalfFactory factory) noexcept;

// One engine instance of the process, as its users see it: the core it was created for, the
// factory of replicated classes, the handler that serves its requests on the network side, and its
// main half.
class Engine
{
public:
    Engine(Core& core, S32 requestHandler) noexcept;
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Core& GetCore() const noexcept { return mCore; }
    ObjectFactory& GetFactory() noexcept { return mFactory; }
    // The handler that serves the engine's requests.
    void SetRequestHandler(S32 refId) noexcept { mRequestHandler = refId; }
    S32 GetRequestHandler() const noexcept { return mRequestHandler; }
    EngineHalf* GetMainHalf() const noexcept { return mMainHalf; }
    // Sends a request; its result goes to the result handler with the user value.
    EResult Post(Event& event, S32 resultHandlerRefId, U64 userValue) noexcept;

private:
    Core& mCore;
    ObjectFactory mFactory;
    S32 mRequestHandler;
    EngineHalf* mMainHalf = nullptr;
};

// The process's engines: 16 slots and a current index, under one lock, and a thread-local binding
// through which a thread that runs an engine's network half always finds that engine. Every lookup
// finds nothing until the binding is attached.
constexpr U32 ENGINE_INSTANCE_COUNT = 16;
// Fills the slot at the current index unless it is taken.
void CreateEngineInstance(Core& argument) noexcept;
// Empties the slot at the current index (nothing when it is empty).
void DestroyEngineInstance() noexcept;
// Failed, keeping the index, for an index of 16 or more.
EResult SetCurrentEngineInstance(U32 index) noexcept;
U32 GetCurrentEngineInstance() noexcept;
// Takes a thread-local slot for the binding when none is held (none left: lookups find nothing).
EResult AttachEngineThreadBinding() noexcept;
EResult DetachEngineThreadBinding() noexcept;
bool IsEngineThreadBindingAttached() noexcept;
// The calling thread's bound engine, else the current slot's; null before the binding is attached.
Engine* GetEngineInstance() noexcept;
// The engine in a slot (null for an empty slot or an index of 16 or more), binding or not.
Engine* GetEngineInstanceAt(U32 index) noexcept;
// Binds the calling thread to the engine (null unbinds); nothing without the binding.
void BindEngineToThread(Engine* engine) noexcept;

// The handler that serves the requests of engines created from now on (-1: none).
void SetEngineRequestHandler(S32 refId) noexcept;
} // namespace nimbral::sonvel

namespace nimbral
{
// A version other than 1.6 stops the process: it is a programming error of the caller. Attaches the
// thread binding when it is not, then creates the engine at the current index.
EResult SonvelCreateEngine(Core* core, const InterfaceVersion& version = InterfaceVersion()) noexcept;
EResult SonvelAttachEngineThreadBinding() noexcept;
EResult SonvelDetachEngineThreadBinding() noexcept;
EResult SonvelInitEngine(const sonvel::engine::SEngineParamInit& parameters, S32 resultHandlerRefId,
                         U64 userValue) noexcept;
EResult SonvelStartEngine(const sonvel::engine::SEngineParamStartUp& parameters,
                          const sonvel::ApplicationDescriptor& descriptor, S32 resultHandlerRefId,
                          U64 userValue) noexcept;
// EngineNotCreated, posting nothing, until the engine's initialisation has completed.
EResult SonvelStopEngine(S32 resultHandlerRefId, U64 userValue) noexcept;
EResult SonvelTerminateEngine(S32 resultHandlerRefId, U64 userValue) noexcept;
// Destroys the engine at the current index; EngineNotCreated when there is none.
EResult SonvelDestroyEngine() noexcept;
EResult SonvelEnableRegulator(bool enable, S32 resultHandlerRefId, U64 userValue) noexcept;
// Posts an in-event whose reply-to and cookie are set; Failed without an engine.
EResult SonvelPostEvent(Event& event) noexcept;
// Sets the event's reply-to and cookie, then posts it.
EResult SonvelPostEvent(Event& event, S32 resultHandlerRefId, U64 userValue) noexcept;

// The engine's factory view; EngineNotCreated without an engine.
EResult HasFactoryEntry(U32 typeId, bool& has) noexcept;
EResult RegisterFactoryEntry(U32 typeId, BaseFactoryEntry* entry) noexcept;

// Sets the request's reply-to and cookie and posts it to the serving handler on the core.
EResult PostRequest(Core& core, S32 target, Event& request, S32 resultHandlerRefId, U64 userValue) noexcept;

// Stops the process unless the record names version 1.6.
void CheckInterfaceVersion(const InterfaceVersion& version) noexcept;
} // namespace nimbral
