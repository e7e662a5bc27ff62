#pragma once

#include "nimbral/sonvel/Engine.hpp"

// The checks the library's public entry functions make before they touch the engine: whether there
// is one for the calling thread, whether its main half has initialised, whether it has started.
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

// The text an entry function's C string gives its request: a null one gives the empty text.
constexpr const char* TextOrEmpty(const char* text) noexcept
{
    return text ? text : "";
}
} // namespace nimbral::sonvel::EngineAccess
