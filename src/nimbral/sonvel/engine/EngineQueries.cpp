/*
 * Puts questions to the engine's serving handler and has the answer within the same call. A getter
 * places a function object on its stack, SonvelCallFunction passes it to the handler, and the
 * value is read back from the object only if the result is Ok or above.
 */
#include "nimbral/sonvel/engine/EngineQueries.hpp"

#include "nimbral/core/CoreImplMain.hpp"

namespace nimbral
{
EResult SonvelCallFunction(Event& function) noexcept
{
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    if (!engine)
        return EResult::EngineNotCreated;
    const CallRecord record;
    return engine->GetCore().GetHolder().GetMain().CallHandler(nullptr, record, &function,
                                                               engine->GetRequestHandler());
}

EResult SonvelGetCurrentSessionRefId(S32& sessionRefId) noexcept
{
    sessionRefId = -1;
    // Tested here because SonvelCallFunction would answer EngineNotCreated where this function
    // answers Failed. The id is already -1 by then.
    if (!sonvel::GetEngineInstance())
        return EResult::Failed;
    sonvel::engine::inFunc::GetCurrentSessionRefId function;
    const EResult result = SonvelCallFunction(function);
    if (result.GetCode() >= EResult::Ok)
        sessionRefId = function.sessionRefId;
    return result;
}

EResult SonvelIsEngineRunning(bool& running) noexcept
{
    sonvel::engine::inFunc::IsRunning function;
    const EResult result = SonvelCallFunction(function);
    // On failure the caller's flag keeps its old value, so it should be initialised before the
    // call.
    if (result.GetCode() >= EResult::Ok)
        running = function.running;
    return result;
}

EResult SonvelGenerateSessionId(Vorn::Vector<U8>& sessionId) noexcept
{
    sonvel::lan::inFunc::GenerateSessionId function;
    const EResult result = SonvelCallFunction(function);
    if (result.GetCode() >= EResult::Ok)
        sessionId = function.sessionId;
    return result;
}

EResult UnregisterFactoryEntry(U32 typeId) noexcept
{
    sonvel::Engine* engine = sonvel::GetEngineInstance();
    if (!engine)
        return EResult::EngineNotCreated;
    return engine->GetFactory().Unregister(typeId);
}

} // namespace nimbral
