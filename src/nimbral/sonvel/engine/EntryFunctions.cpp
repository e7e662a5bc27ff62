/*
 * Maps the library's entry functions onto the instance table, the request functions and the main
 * half's getters. Initialize attaches the thread binding that engine lookups depend on, and
 * Terminate gives it up. Init, start-up, shutdown and free are posted as requests whose results go
 * to the given handler, while the state queries read the half and answer at once. Port probes and
 * the version, build and platform queries need no engine.
 */
#include "nimbral/sonvel/engine/EntryFunctions.hpp"

#include "nimbral/net/Socket.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel
{
namespace
{
EngineHalf* CurrentHalf() noexcept
{
    Engine* engine = GetEngineInstance();
    return engine ? engine->GetMainHalf() : nullptr;
}

// Both probe kinds bind a UDP socket to the address and close it again.
bool IsFreeByKind(const IpAddress& address, S32 kind) noexcept
{
    // An unknown kind counts as not free: IsPortAvailable then reports false with Ok, and
    // FindAvailablePort ends in Failed after trying its whole range.
    if (kind < 0 || kind > 2)
        return false;
    Socket probe;
    if (!probe.IsPortAvailable(address))
        return false;
    // Kinds 0 and 1 are settled by one probe; kind 2 must pass a second one on a fresh socket.
    if (kind != 2)
        return true;
    Socket second;
    return second.IsPortAvailable(address);
}
} // namespace

EResult Initialize() noexcept
{
    return AttachEngineThreadBinding();
}

EResult Terminate() noexcept
{
    return DetachEngineThreadBinding();
}

EResult DestroyInstance() noexcept
{
    if (!GetEngineInstance())
        return EResult::EngineNotCreated;
    DestroyEngineInstance();
    return EResult::Ok;
}

EResult SelectInstance(U32 index) noexcept
{
    return SetCurrentEngineInstance(index);
}

EResult GetBuildType(S32& type) noexcept
{
    type = BUILD_TYPE;
    return EResult::Ok;
}

EResult IsPortAvailable(bool& available, const IpAddress& address, S32 kind) noexcept
{
    available = IsFreeByKind(address, kind);
    return EResult::Ok;
}

EResult FindAvailablePort(IpAddress& address, S32 kind, U16 first, U16 end) noexcept
{
    // The end is exclusive: 7000 and 7003 try 7000, 7001 and 7002. When first is not below end
    // nothing is tried and the address stays unchanged.
    for (U32 port = first; port < end; ++port)
    {
        // Changes the caller's address in place, so after Failed it holds the last port tried.
        address.SetPort(U16(port));
        // The probe does not reserve the port; another socket can take it before the caller binds.
        if (IsFreeByKind(address, kind))
            return EResult::Ok;
    }
    return EResult::Failed;
}

EResult EngineInit(const engine::SEngineParamInit& parameters, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return SonvelInitEngine(parameters, resultHandlerRefId, userValue);
}

EResult EngineStartUp(const engine::SEngineParamStartUp& parameters, const ApplicationDescriptor& descriptor,
                      S32 resultHandlerRefId, U64 userValue) noexcept
{
    return SonvelStartEngine(parameters, descriptor, resultHandlerRefId, userValue);
}

EResult EngineShutdown(S32 resultHandlerRefId, U64 userValue) noexcept
{
    return SonvelStopEngine(resultHandlerRefId, userValue);
}

EResult EngineFree(S32 resultHandlerRefId, U64 userValue) noexcept
{
    return SonvelTerminateEngine(resultHandlerRefId, userValue);
}

EResult IsEngineCreated(bool& created) noexcept
{
    created = EngineAccess::HasEngine();
    return EResult::Ok;
}

EResult IsEngineStarted(bool& started) noexcept
{
    // False with Ok covers a missing engine too.
    started = EngineAccess::IsEngineStarted();
    return EResult::Ok;
}

EResult GetNetworkMode(S32& mode) noexcept
{
    if (!EngineAccess::HasEngine())
        return EResult::EngineNotCreated;
    const EngineHalf* half = CurrentHalf();
    // Without a half the base class's default of 2 is taken from a temporary, which keeps that
    // value in one place.
    mode = half ? half->GetNetworkMode() : EngineHalf().GetNetworkMode();
    return EResult::Ok;
}

EResult GetVersion(U32& major, U32& minor, const char*& change) noexcept
{
    major = VERSION_MAJOR;
    minor = VERSION_MINOR;
    change = VERSION_CHANGE;
    return EResult::Ok;
}

EResult GetPlatformType(S32& type) noexcept
{
    type = PLATFORM_TYPE;
    return EResult::Ok;
}

EResult GetLocalPeerDescriptor(DataContainer& descriptor) noexcept
{
    if (!EngineAccess::IsEngineRunning())
        return EResult::EngineNotCreated;
    const EngineHalf* half = CurrentHalf();
    // Failed means the engine is initialised but its half could not supply the descriptor yet.
    return half && half->CopyLocalPeerDescriptor(descriptor) ? EResult::Ok : EResult::Failed;
}

EResult GetHomeSessionRefId(S32& sessionRefId) noexcept
{
    if (!EngineAccess::IsEngineStarted())
        return EResult::Failed;
    // A local, so that the caller's id is untouched on Failed. Ok can still bring -1, when the
    // home session has not been made yet.
    S32 found = -1;
    const EngineHalf* half = CurrentHalf();
    if (!half || !half->GetHomeSessionRefId(found))
        return EResult::Failed;
    sessionRefId = found;
    return EResult::Ok;
}

EResult GetOfflineSessionDescriptor(SessionDescriptor& descriptor) noexcept
{
    if (!EngineAccess::IsEngineStarted())
        return EResult::Failed;
    descriptor.name.Set("Offline session");
    const U8 zero[4] = {};
    descriptor.sessionId.Set(zero, sizeof(zero));
    return EResult::Ok;
}
} // namespace nimbral::sonvel
