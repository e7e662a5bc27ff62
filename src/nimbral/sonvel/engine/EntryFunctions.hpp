#pragma once

// The library's plain entry functions for the game and the default controllers: the process-wide
// engine instances, port tests, and driving and querying the current engine. The instance table
// owns the engines; the game calls these from its own thread, as its engine's main half needs.

#include "nimbral/net/IpAddress.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral::sonvel
{
class SessionDescriptor;

// The library's plain entry functions for the game and the default controllers: setting up the
// process-wide instance, testing ports, and driving and querying the current engine. Each answers
// an EResult and never throws.

constexpr U32 VERSION_MAJOR = 1;
constexpr U32 VERSION_MINOR = 6;
constexpr const char* VERSION_CHANGE = "$Change: 137926 $";
constexpr S32 PLATFORM_TYPE = 3;
constexpr S32 BUILD_TYPE = 2;

// Takes the thread-local slot through which threads find their engine, once; always Ok.
EResult Initialize() noexcept;
// Gives the slot back; always Ok, also when none is held.
EResult Terminate() noexcept;
// A version other than 1.6 stops the process. Fills the instance table's place at the current
// index when it is empty, with an engine whose main half is the product's (unless another maker
// of main halves was installed); Ok when there is a current engine afterwards, else Failed (also
// before Initialize). Defined with the product (product/ProductEntryFunctions.cpp), which it starts.
EResult CreateInstance(Core* creator, const InterfaceVersion& version = InterfaceVersion()) noexcept;
// Destroys the engine at the current index; EngineNotCreated when there is no current engine.
EResult DestroyInstance() noexcept;
// Ok with the index as the current one below 16; Failed, the index kept, otherwise.
EResult SelectInstance(U32 index) noexcept;
EResult GetBuildType(S32& type) noexcept;

// Kind 0 and 1 ask one UDP bind of the address, kind 2 asks both probes; any other kind is never
// free. Always Ok.
EResult IsPortAvailable(bool& available, const IpAddress& address, S32 kind) noexcept;
// Tries first, first + 1, ... below end (never end itself); Ok with the address on the first free
// port, Failed with it on the last one tried (unchanged when none was tried).
EResult FindAvailablePort(IpAddress& address, S32 kind, U16 first, U16 end) noexcept;

// The life-cycle steps: each posts its request to the current engine, whose answer reaches the
// result handler with the user value. EngineNotCreated without an engine, and for the shutdown
// until the engine's initialisation has completed.
EResult EngineInit(const engine::SEngineParamInit& parameters, S32 resultHandlerRefId,
                   U64 userValue) noexcept;
EResult EngineStartUp(const engine::SEngineParamStartUp& parameters, const ApplicationDescriptor& descriptor,
                      S32 resultHandlerRefId, U64 userValue) noexcept;
EResult EngineShutdown(S32 resultHandlerRefId, U64 userValue) noexcept;
EResult EngineFree(S32 resultHandlerRefId, U64 userValue) noexcept;

// Always Ok; only the flag tells.
EResult IsEngineCreated(bool& created) noexcept;
EResult IsEngineStarted(bool& started) noexcept;
// The started engine's network mode, 2 before it has started; EngineNotCreated without an engine.
EResult GetNetworkMode(S32& mode) noexcept;
// Need no engine.
EResult GetVersion(U32& major, U32& minor, const char*& change) noexcept;
EResult GetPlatformType(S32& type) noexcept;
// Copies the local peer's descriptor (a PeerDescriptor) once its peer manager is ready; Failed
// otherwise, the container unchanged; EngineNotCreated until the engine has initialised.
EResult GetLocalPeerDescriptor(DataContainer& descriptor) noexcept;
// Failed unless the engine has started and keeps a home session; -1 before the session layer has
// made it.
EResult GetHomeSessionRefId(S32& sessionRefId) noexcept;
// Names the descriptor "Offline session" with a 32-bit zero as its id, touching only what changes;
// Failed unless the engine has started.
EResult GetOfflineSessionDescriptor(SessionDescriptor& descriptor) noexcept;
} // namespace nimbral::sonvel
