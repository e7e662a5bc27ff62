#pragma once

// The engine's synchronous functions and its factory as the controllers use them. A function is an
// event object handed to the engine's serving handler at once (its OnSyncEvent), which fills it in.
//
// The caller owns the function object.

#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::sonvel
{
namespace engine::inFunc
{
// The reference id of the session the engine currently serves; -1 for none.
class GetCurrentSessionRefId : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(GetCurrentSessionRefId, "nimbral::sonvel::engine::inFunc::GetCurrentSessionRefId",
                         Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
};

class IsRunning : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(IsRunning, "nimbral::sonvel::engine::inFunc::IsRunning", Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    bool running = false;
};
} // namespace engine::inFunc

namespace lan::inFunc
{
// A new session id, used as the key of a session created without one: 8 bytes, most significant
// first, that grow with time.
// The bases of the LAN functions and their returns.
class Function : public nimbral::Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(Function, "nimbral::sonvel::lan::inFunc::Function", nimbral::Function)
};

class FunctionReturn : public nimbral::FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(FunctionReturn, "nimbral::sonvel::lan::inFunc::FunctionReturn",
                         nimbral::FunctionReturn)
};

class GenerateSessionId : public Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(GenerateSessionId, "nimbral::sonvel::lan::inFunc::GenerateSessionId", Function)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::Vector<U8> sessionId;
};

// The return of GenerateSessionId: the 8 bytes.
class GenerateSessionIdReturn : public FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(GenerateSessionIdReturn, "nimbral::sonvel::lan::inFunc::GenerateSessionIdReturn",
                         FunctionReturn)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    Vorn::Vector<U8> sessionId;
};
} // namespace lan::inFunc
} // namespace nimbral::sonvel

namespace nimbral
{
// Hands the function to the engine's serving handler and answers its result; EngineNotCreated
// without an engine.
EResult SonvelCallFunction(Event& function) noexcept;
// Failed when there is no engine (the id is then -1).
EResult SonvelGetCurrentSessionRefId(S32& sessionRefId) noexcept;
EResult SonvelIsEngineRunning(bool& running) noexcept;
// The caller's bytes stay as they are on failure.
EResult SonvelGenerateSessionId(Vorn::Vector<U8>& sessionId) noexcept;

// EngineNotCreated without an engine.
EResult UnregisterFactoryEntry(U32 typeId) noexcept;

// Registers the engine's entry for T unless it has one; EngineNotCreated without an engine. The
// class's copy functions are filed too, so that events can carry its data.
template <class T>
EResult RegisterDefaultEngineFactoryEntry() noexcept
{
    if constexpr (std::is_base_of_v<DataContainer, T>)
        sonvel::OwnedDataContainer::FileClass<T>();
    bool has = false;
    const EResult asked = HasFactoryEntry(GetFactoryTypeId<T>(), has);
    if (asked.GetCode() < EResult::Ok || has)
        return asked;
    auto* entry = NewObject<FactoryEntry<T>>();
    if (!entry)
        return EResult::Failed;
    return RegisterFactoryEntry(GetFactoryTypeId<T>(), entry);
}

} // namespace nimbral
