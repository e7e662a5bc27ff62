#include "nimbral/sonvel/Engine.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace nimbral::sonvel
{
namespace
{
std::atomic<Engine*> gCurrentEngine{nullptr};
std::atomic<S32> gEngineRequestHandler{-1};
} // namespace

void SetEngineRequestHandler(S32 refId) noexcept
{
    gEngineRequestHandler.store(refId, std::memory_order_release);
}

Engine* GetCurrentEngine() noexcept
{
    return gCurrentEngine.load(std::memory_order_acquire);
}

EResult Engine::Post(Event& event, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostRequest(mCore, mRequestHandler, event, replyTo, tag, userData);
}
} // namespace nimbral::sonvel

namespace nimbral
{
EResult PostRequest(Core& core, S32 target, Event& request, S32 replyTo, U32 tag, U32 userData) noexcept
{
    request.SetReplyTo(replyTo);
    request.SetCookie(MakeCookie(tag, userData));
    return core.GetHolder().Invoke(&request, target);
}

void CheckInterfaceVersion(const InterfaceVersion& version) noexcept
{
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
    if (!sonvel::GetCurrentEngine())
    {
        sonvel::Engine* engine =
            NewObject<sonvel::Engine>(*core, sonvel::gEngineRequestHandler.load(std::memory_order_acquire));
        sonvel::Engine* expected = nullptr;
        if (engine && !sonvel::gCurrentEngine.compare_exchange_strong(expected, engine))
            DeleteObject(engine);
        else if (engine)
            // Members that hold containers by type make them through the running engine's factory.
            ObjectFactory::SetCurrent(&engine->GetFactory());
    }
    return sonvel::GetCurrentEngine() ? EResult::Ok : EResult::Failed;
}

namespace
{
template <class Request>
EResult SonvelPostRequest(Request& request, S32 replyTo, U32 tag, U32 userData) noexcept
{
    sonvel::Engine* engine = sonvel::GetCurrentEngine();
    if (!engine)
        return EResult::EngineNotCreated;
    return engine->Post(request, replyTo, tag, userData);
}
} // namespace

EResult SonvelInitEngine(const sonvel::engine::SEngineParamInit& parameters, S32 replyTo, U32 tag,
                         U32 userData) noexcept
{
    sonvel::engine::inEvent::Init request;
    request.parameters = parameters;
    return SonvelPostRequest(request, replyTo, tag, userData);
}

EResult SonvelStartEngine(const sonvel::engine::SEngineParamStartUp& parameters,
                          const sonvel::ApplicationDescriptor& descriptor, S32 replyTo, U32 tag,
                          U32 userData) noexcept
{
    sonvel::engine::inEvent::Startup request;
    request.parameters = parameters;
    request.descriptor = &descriptor;
    return SonvelPostRequest(request, replyTo, tag, userData);
}

EResult SonvelStopEngine(S32 replyTo, U32 tag, U32 userData) noexcept
{
    sonvel::engine::inEvent::Stop request;
    return SonvelPostRequest(request, replyTo, tag, userData);
}

EResult SonvelTerminateEngine(S32 replyTo, U32 tag, U32 userData) noexcept
{
    sonvel::engine::inEvent::Terminate request;
    return SonvelPostRequest(request, replyTo, tag, userData);
}

EResult SonvelEnableRegulator(bool enable, S32 replyTo, U32 tag, U32 userData) noexcept
{
    sonvel::engine::inEvent::EnableRegulatorEvent request;
    request.enable = enable;
    return SonvelPostRequest(request, replyTo, tag, userData);
}

EResult SonvelDestroyEngine() noexcept
{
    sonvel::Engine* engine = sonvel::gCurrentEngine.exchange(nullptr);
    if (!engine)
        return EResult::EngineNotCreated;
    DeleteObject(engine);
    return EResult::Ok;
}

EResult SonvelPostEvent(Event& event, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return SonvelPostRequest(event, replyTo, tag, userData);
}

EResult SonvelPostEvent(Event& event) noexcept
{
    sonvel::Engine* engine = sonvel::GetCurrentEngine();
    if (!engine)
        return EResult::EngineNotCreated;
    return engine->GetCore().GetHolder().Invoke(&event, engine->GetRequestHandler());
}

EResult HasFactoryEntry(U32 typeId, bool& has) noexcept
{
    sonvel::Engine* engine = sonvel::GetCurrentEngine();
    if (!engine)
        return EResult::EngineNotCreated;
    has = engine->GetFactory().HasEntry(typeId);
    return EResult::Ok;
}

EResult RegisterFactoryEntry(U32 typeId, BaseFactoryEntry* entry) noexcept
{
    sonvel::Engine* engine = sonvel::GetCurrentEngine();
    if (!engine)
        return EResult::EngineNotCreated;
    engine->GetFactory().Register(typeId, entry);
    return EResult::Ok;
}
} // namespace nimbral
