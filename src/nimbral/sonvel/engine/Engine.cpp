/*
 * Keeps the process's table of engines and turns the public request functions into events for the
 * found engine's handler. Creating and destroying work on the slot at the current index, while a
 * lookup tries the calling thread's binding first and falls back to that slot. The binding must be
 * attached before GetEngineInstance finds anything, which SonvelCreateEngine sees to itself. A
 * life-cycle request is built on the stack, stamped with its reply-to and cookie, and invoked
 * through the core's holder. One lock guards slots and index; the handler id, the half's maker and
 * the binding slot are atomics.
 */
#include "nimbral/sonvel/engine/Engine.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"

#include "vorn/system/CoreSystem.hpp"
#include "vorn/threads/CriticalSection.hpp"
#include "vorn/threads/TlsSlotManager.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace nimbral::sonvel
{
namespace
{
// Copied into an engine when it is created. A later store does not reach engines that exist
// already; those change through their own SetRequestHandler.
std::atomic<S32> gEngineRequestHandler{-1};
std::atomic<EngineHalfFactory> gEngineHalfFactory{nullptr};

// The table and its lock live as long as the process (never destroyed, so that nothing reaches
// them after they are gone).
struct EngineTable
{
    Vorn::CriticalSection lock;
    // Null marks an empty slot.
    Engine* slots[ENGINE_INSTANCE_COUNT] = {};
    // Stays below ENGINE_INSTANCE_COUNT because SetCurrentEngineInstance, its one writer, refuses
    // larger values; slots[current] therefore needs no range check.
    U32 current = 0;
};
EngineTable& Table() noexcept
{
    static EngineTable* table = new EngineTable;
    return *table;
}

// The number of the thread-local slot, shared by all threads, or -1 while the binding is detached.
// The engine pointer kept under that number differs from thread to thread.
std::atomic<S32> gBindingSlot{-1};

// The base library's thread-local slots once it is started, else the library's own set.
Vorn::TlsSlotManager& Slots() noexcept
{
    Vorn::TlsSlotManager* started = Vorn::CoreSystem::GetTlsSlotManager();
    if (Vorn::CoreSystem::IsLive(started))
        return *started;
    static Vorn::TlsSlotManager* own = new Vorn::TlsSlotManager;
    return *own;
}

ObjectFactory* EngineFactory() noexcept
{
    // Looked up anew at each call, so the factory follows the calling thread's engine and not the
    // one created last.
    Engine* engine = GetEngineInstance();
    return engine ? &engine->GetFactory() : nullptr;
}
} // namespace

void SetEngineRequestHandler(S32 refId) noexcept
{
    gEngineRequestHandler.store(refId, std::memory_order_release);
}

void SetEngineHalfFactory(EngineHalfFactory factory) noexcept
{
    gEngineHalfFactory.store(factory, std::memory_order_release);
}

bool SetDefaultEngineHalfFactory(EngineHalfFactory factory) noexcept
{
    EngineHalfFactory none = nullptr;
    // Test and installation are one atomic step, so of two callers racing to install the first
    // maker just one gets true. On failure the maker already there is written to the local and
    // dropped.
    return gEngineHalfFactory.compare_exchange_strong(none, factory, std::memory_order_acq_rel);
}

Engine::Engine(Core& core, S32 requestHandler) noexcept : mCore(core), mRequestHandler(requestHandler)
{
    // The maker runs before CreateEngineInstance has filled the slot, so it must work with the
    // reference it is given and not look the engine up. Core, factory and request handler are
    // ready by then; GetMainHalf still answers null.
    if (EngineHalfFactory factory = gEngineHalfFactory.load(std::memory_order_acquire))
        mMainHalf = factory(*this);
}

Engine::~Engine()
{
    // The half goes in the destructor's body, before the members are destroyed, so its teardown
    // can still use the engine's factory.
    DeleteThroughBase(mMainHalf);
}

EResult Engine::Post(Event& event, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostRequest(mCore, mRequestHandler, event, resultHandlerRefId, userValue);
}

void CreateEngineInstance(Core& argument) noexcept
{
    // Members that hold containers by type make them through the found engine's factory.
    ObjectFactory::SetCurrentLookup(&EngineFactory);
    EngineTable& table = Table();
    Vorn::ScopedLock scope(&table.lock);
    // A reference, so that the assignment below fills the table itself. A taken slot keeps its
    // engine, and the core passed by a second call is then ignored.
    Engine*& slot = table.slots[table.current];
    if (!slot)
        slot = NewObject<Engine>(argument, gEngineRequestHandler.load(std::memory_order_acquire));
}

void DestroyEngineInstance() noexcept
{
    EngineTable& table = Table();
    Engine* engine = nullptr;
    {
        // Only the slot is emptied under the lock; the engine is deleted after the release, so its
        // teardown does not hold up other threads' lookups, which already find the slot empty.
        // Thread bindings are not touched here: a thread bound to this engine has to bind null
        // beforehand.
        Vorn::ScopedLock scope(&table.lock);
        engine = table.slots[table.current];
        table.slots[table.current] = nullptr;
    }
    DeleteObject(engine);
}

EResult SetCurrentEngineInstance(U32 index) noexcept
{
    if (index >= ENGINE_INSTANCE_COUNT)
        return EResult::Failed;
    EngineTable& table = Table();
    Vorn::ScopedLock scope(&table.lock);
    // Moves only the index; no engine is made or destroyed. Unbound threads see the other slot
    // from their next lookup on, while bound threads keep their engine.
    table.current = index;
    return EResult::Ok;
}

U32 GetCurrentEngineInstance() noexcept
{
    EngineTable& table = Table();
    Vorn::ScopedLock scope(&table.lock);
    return table.current;
}

EResult AttachEngineThreadBinding() noexcept
{
    if (gBindingSlot.load(std::memory_order_acquire) != -1)
        return EResult::Ok;
    // Two threads may both get here and take a slot each. The compare-exchange lets one number in,
    // and the loser gives its own back. When no slot is left the binding stays detached though the
    // answer is Ok; IsEngineThreadBindingAttached tells the difference.
    const S32 slot = Slots().Take();
    S32 none = -1;
    if (slot != -1 && !gBindingSlot.compare_exchange_strong(none, slot, std::memory_order_acq_rel))
        Slots().Free(slot);
    return EResult::Ok;
}

EResult DetachEngineThreadBinding() noexcept
{
    // The exchange hands the number to a single caller, so two concurrent detaches cannot free the
    // slot twice. Storing -1 first also turns new lookups away before the slot is given back.
    const S32 slot = gBindingSlot.exchange(-1, std::memory_order_acq_rel);
    if (slot != -1)
    {
        // The calling thread's value goes with the slot; other threads' values are never read again
        // before the slot is taken anew, which clears them.
        Vorn::TlsSlotManager::SetValue(slot, nullptr);
        Slots().Free(slot);
    }
    return EResult::Ok;
}

bool IsEngineThreadBindingAttached() noexcept
{
    return gBindingSlot.load(std::memory_order_acquire) != -1;
}

Engine* GetEngineInstance() noexcept
{
    const S32 slot = gBindingSlot.load(std::memory_order_acquire);
    if (slot == -1)
        return nullptr;
    // A bound thread is answered here without the lock, whatever the current index is.
    if (auto* bound = static_cast<Engine*>(Vorn::TlsSlotManager::GetValue(slot)))
        return bound;
    EngineTable& table = Table();
    // The lock makes index and slot one consistent read but does not keep the engine alive: the
    // pointer is good until that engine is destroyed.
    Vorn::ScopedLock scope(&table.lock);
    return table.slots[table.current];
}

Engine* GetEngineInstanceAt(U32 index) noexcept
{
    if (index >= ENGINE_INSTANCE_COUNT)
        return nullptr;
    EngineTable& table = Table();
    Vorn::ScopedLock scope(&table.lock);
    return table.slots[index];
}

void BindEngineToThread(Engine* engine) noexcept
{
    const S32 slot = gBindingSlot.load(std::memory_order_acquire);
    if (slot != -1)
        Vorn::TlsSlotManager::SetValue(slot, engine);
}
} // namespace nimbral::sonvel

namespace nimbral
{
EResult PostRequest(Core& core, S32 target, Event& request, S32 resultHandlerRefId, U64 userValue) noexcept
{
    request.SetReplyTo(resultHandlerRefId);
    request.SetCookie(userValue);
    return core.GetHolder().Invoke(&request, target);
}

void CheckInterfaceVersion(const InterfaceVersion& version) noexcept
{
    // An exact match, not a minimum: 1.5 and 1.7 stop the process just as 2.0 does.
    if (version.major != 1 || version.minor != 6)
    {
        std::fprintf(stderr, "Nimbral interface version %u.%u is not 1.6\n", version.major, version.minor);
        std::abort();
    }
}

EResult SonvelCreateEngine(Core* core, const InterfaceVersion& version) noexcept
{
    CheckInterfaceVersion(version);
    if (!core)
        return EResult::Failed;
    // Has to come before the final lookup, which finds nothing while the binding is detached, even
    // with the slot filled.
    sonvel::AttachEngineThreadBinding();
    sonvel::CreateEngineInstance(*core);
    // Also Ok when the slot was taken before the call, since the engine already there is found.
    return sonvel::GetEngineInstance() ? EResult::Ok : EResult::Failed;
}

EResult SonvelAttachEngineThreadBinding() noexcept
{
    return sonvel::AttachEngineThreadBinding();
}

EResult SonvelDetachEngineThreadBinding() noexcept
{
    return sonvel::DetachEngineThreadBinding();
}

namespace
{
template <class Request>
EResult SonvelPostRequest(Request& request, S32 resultHandlerRefId, U64 userValue) noexcept
{
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    if (!engine)
        return EResult::EngineNotCreated;
    return engine->Post(request, resultHandlerRefId, userValue);
}
} // namespace

EResult SonvelInitEngine(const sonvel::engine::SEngineParamInit& parameters, S32 resultHandlerRefId,
                         U64 userValue) noexcept
{
    sonvel::engine::inEvent::Init request;
    request.parameters = parameters;
    return SonvelPostRequest(request, resultHandlerRefId, userValue);
}

EResult SonvelStartEngine(const sonvel::engine::SEngineParamStartUp& parameters,
                          const sonvel::ApplicationDescriptor& descriptor, S32 resultHandlerRefId,
                          U64 userValue) noexcept
{
    sonvel::engine::inEvent::Startup request;
    request.parameters = parameters;
    // Only the address is stored, whereas the parameters were copied. The descriptor must stay
    // alive as long as the request or a clone of it can be read.
    request.descriptor = &descriptor;
    return SonvelPostRequest(request, resultHandlerRefId, userValue);
}

EResult SonvelStopEngine(S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Only an engine whose initialisation has completed has anything to stop.
    const EResult running = sonvel::EngineAccess::CheckRunning();
    if (running.HasFailed())
        return running;
    sonvel::engine::inEvent::Stop request;
    return SonvelPostRequest(request, resultHandlerRefId, userValue);
}

EResult SonvelTerminateEngine(S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Unlike the stop, this asks for no completed initialisation; an engine to post to is enough.
    sonvel::engine::inEvent::Terminate request;
    return SonvelPostRequest(request, resultHandlerRefId, userValue);
}

EResult SonvelEnableRegulator(bool enable, S32 resultHandlerRefId, U64 userValue) noexcept
{
    sonvel::engine::inEvent::EnableRegulatorEvent request;
    request.enable = enable;
    return SonvelPostRequest(request, resultHandlerRefId, userValue);
}

EResult SonvelDestroyEngine() noexcept
{
    // Tests the slot that DestroyEngineInstance will empty, not the thread's binding. With the
    // thread bound to the engine in slot 2 and the index at 5, slot 5 decides.
    if (!sonvel::GetEngineInstanceAt(sonvel::GetCurrentEngineInstance()))
        return EResult::EngineNotCreated;
    sonvel::DestroyEngineInstance();
    return EResult::Ok;
}

// A request entry function hands its event to any current engine; without one it answers Failed
// (the life-cycle steps answer EngineNotCreated).
EResult SonvelPostEvent(Event& event, S32 resultHandlerRefId, U64 userValue) noexcept
{
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    if (!engine)
        return EResult::Failed;
    return engine->Post(event, resultHandlerRefId, userValue);
}

EResult SonvelPostEvent(Event& event) noexcept
{
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    if (!engine)
        return EResult::Failed;
    // Invokes directly because Engine::Post would overwrite the reply-to and cookie the event
    // already carries.
    return engine->GetCore().GetHolder().Invoke(&event, engine->GetRequestHandler());
}

EResult HasFactoryEntry(U32 typeId, bool& has) noexcept
{
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    if (!engine)
        return EResult::EngineNotCreated;
    // Written only when an engine is found; otherwise the caller's value stays as it was.
    has = engine->GetFactory().HasEntry(typeId);
    return EResult::Ok;
}

EResult RegisterFactoryEntry(U32 typeId, BaseFactoryEntry* entry) noexcept
{
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    if (!engine)
        return EResult::EngineNotCreated;
    engine->GetFactory().Register(typeId, entry);
    return EResult::Ok;
}
} // namespace nimbral
