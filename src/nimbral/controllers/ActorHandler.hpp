#pragma once

// The handler with the life cycle the global controller drives, and the base of the default
// controllers. Everything runs on the thread that owns the core (the game's); the global controller
// holds its controllers without owning them.

#include "nimbral/core/ProductImpl.hpp"
#include "nimbral/events/Handler.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral
{
class Core;
class LogFilter;

// A handler with the four-step life cycle the global controller drives: Init, Startup, Shutdown,
// Teardown, plus Update once per frame. Everything runs on the thread that owns the core.
class ActorHandler : public Handler
{
public:
    ActorHandler(const char* file = nullptr, S32 line = 0) noexcept : Handler(file, line) {}

    // Ok without action when already initialised; a failing OnInit still counts as initialised.
    virtual EResult Init(Core* core, LogFilter* log, void* argument, void* context) noexcept;
    // Shuts down first; a shutdown failure stays the answer even though OnTeardown runs.
    virtual EResult Teardown() noexcept;
    // Ok without action when already started; a failing OnStartup still counts as started.
    virtual EResult Startup(IProductParamStartup* parameters) noexcept;
    virtual EResult Shutdown() noexcept;
    virtual EResult Update() noexcept { return OnUpdate(); }

    Core* GetCore() const noexcept { return mCore; }
    LogFilter* GetLog() const noexcept { return mLog; }
    void* GetContext() const noexcept { return mContext; }
    bool IsInitialised() const noexcept { return mInitialised; }
    bool IsStarted() const noexcept { return mStarted; }

protected:
    virtual EResult OnInit(void* argument) noexcept = 0;
    virtual EResult OnTeardown() noexcept = 0;
    virtual EResult OnStartup(IProductParamStartup* parameters) noexcept = 0;
    virtual EResult OnShutdown() noexcept = 0;
    virtual EResult OnUpdate() noexcept = 0;

private:
    Core* mCore = nullptr;
    bool mInitialised = false;
    bool mStarted = false;
    LogFilter* mLog = nullptr;
    void* mContext = nullptr;
};

// The base of the default controllers: keeps the start-up key and splits the life cycle into
// OnInitialize and OnRegister.
class Controller : public ActorHandler
{
public:
    Controller(const char* file = nullptr, S32 line = 0) noexcept : ActorHandler(file, line) {}

    const Vorn::Vector<U8>& GetStartupKey() const noexcept { return mStartupKey; }

protected:
    EResult OnInit(void* argument) noexcept override { return OnInitialize(argument); }
    // Takes the key block of the engine's start-up parameters, then registers.
    EResult OnStartup(IProductParamStartup* parameters) noexcept override;

    virtual EResult OnInitialize(void* argument) noexcept = 0;
    virtual EResult OnRegister(IProductParamStartup* parameters) noexcept = 0;

    // The dispatch every controller's OnEvent starts with: only code 1 counts as success.
    static bool Succeeded(const ResultEvent& result) noexcept
    {
        return result.GetResult().GetCode() == EResult::Ok;
    }

private:
    Vorn::Vector<U8> mStartupKey;
};
} // namespace nimbral
