#include "nimbral/controllers/ActorHandler.hpp"

#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

namespace nimbral
{
EResult ActorHandler::Init(Core* core, LogFilter* log, void* argument, void* context) noexcept
{
    if (mInitialised)
        return EResult::Ok;
    mCore = core;
    mLog = log;
    mContext = context;
    const EResult result = OnInit(argument);
    mInitialised = true;
    return result;
}

EResult ActorHandler::Startup(IProductParamStartup* parameters) noexcept
{
    if (mStarted)
        return EResult::Ok;
    const EResult result = OnStartup(parameters);
    mStarted = true;
    return result;
}

EResult ActorHandler::Shutdown() noexcept
{
    if (!mStarted)
        return EResult::Ok;
    const EResult result = OnShutdown();
    mStarted = false;
    return result;
}

EResult ActorHandler::Teardown() noexcept
{
    EResult result = Shutdown();
    if (!mInitialised)
        return result;
    const EResult teardown = OnTeardown();
    if (result.GetCode() >= EResult::Ok)
        result = teardown;
    mCore = nullptr;
    mLog = nullptr;
    mContext = nullptr;
    mInitialised = false;
    return result;
}

EResult Controller::OnStartup(IProductParamStartup* parameters) noexcept
{
    mStartupKey.Clear();
    if (parameters && IsA<sonvel::engine::SEngineParamStartUp>(*parameters))
    {
        const auto& engine = static_cast<const sonvel::engine::SEngineParamStartUp&>(*parameters);
        // A length beyond the block would read past it: only the block's bytes are taken.
        const U32 length =
            engine.keyLength < engine.KEY_BLOCK_SIZE ? engine.keyLength : engine.KEY_BLOCK_SIZE;
        for (U32 i = 0; i < length; ++i)
            mStartupKey.PushBack(engine.key[i]);
    }
    return OnRegister(parameters);
}
} // namespace nimbral
