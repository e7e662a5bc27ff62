#pragma once

// The checks the library's public entry functions make before they touch the engine: whether there
// is one for the calling thread, whether its main half has initialised, whether it has started.
//
// They read the instance table and own nothing; called from the game's thread.

#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"

#include <type_traits>

namespace nimbral::sonvel::EngineAccess
{
// The engine the calling thread finds (its bound engine, else the current slot's); none before the
// thread binding is attached.
bool HasEngine() noexcept;
// The found engine's main half has completed its initialisation; false without an engine or half.
bool IsEngineRunning() noexcept;
// The found engine's main half has started; false without an engine or half.
bool IsEngineStarted() noexcept;
// The engine's main half, or null.
EngineHalf* GetMainHalf(const Engine& engine) noexcept;
// The main half's status value while it is started, else 2; EngineNotCreated without an engine.
EResult GetEngineStatus(S32& status) noexcept;

// What an entry function answers when the engine is not in the state it needs (Ok when it is):
// EngineNotCreated unless the engine has initialised, and Failed unless it has started.
EResult CheckRunning() noexcept;
EResult CheckStarted() noexcept;

// Posts a session or player request: those reach only an engine that has started, so before that
// the request is refused here (CheckStarted's answer) and nothing is posted.
EResult PostToStartedEngine(Event& request, S32 resultHandlerRefId, U64 userValue) noexcept;

// The engine an entry function's request must find before anything is built: any engine (Failed
// without one), or one that has started (CheckStarted's answer otherwise).
enum class Reach
{
    AnyEngine,
    StartedEngine,
};
EResult CheckReach(Reach reach) noexcept;
// The sending context a request built by an entry function names: the found engine's core; null
// without an engine.
LogContext* GetEngineContext() noexcept;

// Whether an entry function's parameter can travel in its request: a data container must be of a
// class whose copies are filed, else the entry refuses the request rather than send it without.
template <class Parameter>
bool CanTravel(const Parameter& parameter) noexcept
{
    using Pointee = std::remove_cv_t<std::remove_pointer_t<Parameter>>;
    if constexpr (std::is_pointer_v<Parameter> && std::is_base_of_v<DataContainer, Pointee>)
        return !parameter || OwnedDataContainer::CanCopy(*parameter);
    else
        return true;
}

// An entry function's course: the engine test (when it fails, its answer, and nothing is built);
// Failed for a container that cannot travel; then request T, caller-owned, built by its
// initialiser from the sending context, the parameters, the result handler and the user value;
// posted, answering the posting's result.
template <class T, class... Parameters>
EResult PostInitialised(Reach reach, S32 resultHandlerRefId, U64 userValue,
                        const Parameters&... parameters) noexcept
{
    const EResult reached = CheckReach(reach);
    if (reached.HasFailed())
        return reached;
    if (!(CanTravel(parameters) && ...))
        return EResult::Failed;
    T request;
    request.Init(GetEngineContext(), parameters..., resultHandlerRefId, userValue);
    return SonvelPostEvent(request);
}
} // namespace nimbral::sonvel::EngineAccess
