#pragma once

// Brings the engine and the NAT-punch client up and down and takes the registered controllers and
// actors through their life cycles. It holds the registered ones without owning them; everything
// runs on the game's thread.

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/LogFilter.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/punch/Client.hpp"
#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "vorn/containers/List.hpp"

namespace nimbral
{
// Brings the engine and the NAT-punch client up and down and takes the registered controllers
// (engine side) and actors (punch side) through their life cycles: up in registration order, down
// in reverse. Each asynchronous step arms the caller's relayer with this object as its target, so
// the life cycles run before the relayer's own callback.
class GlobalController : public Handler
{
public:
    // A version other than 1.6 stops the process.
    explicit GlobalController(const InterfaceVersion& version = InterfaceVersion()) noexcept;
    ~GlobalController() override;

    void AddController(Controller* controller) noexcept { mControllers.PushBack(controller); }
    void RemoveController(Controller* controller) noexcept;
    void AddActor(ActorHandler* actor) noexcept { mActors.PushBack(actor); }
    void RemoveActor(ActorHandler* actor) noexcept;

    EResult Initialize(Core* core, LogOutput* logOutput, S32 defaultLevel,
                       const Vorn::List<ChannelLevelEntry>& channelLevels) noexcept;
    EResult CreateEngine(ResultRelayer& relayer, Core* core,
                         const sonvel::engine::SEngineParamInit& engineParams, LogOutput* logOutput,
                         S32 defaultLevel, const Vorn::List<ChannelLevelEntry>& channelLevels) noexcept;
    EResult StartPunch(ResultRelayer& relayer, const punch::ClientParams& clientParams) noexcept;
    EResult StartEngine(ResultRelayer& relayer, const sonvel::ApplicationDescriptor& descriptor,
                        const sonvel::engine::SEngineParamStartUp& startUpParams) noexcept;
    EResult StopEngine(ResultRelayer& relayer) noexcept;
    EResult StopPunch(ResultRelayer& relayer) noexcept;
    EResult DestroyEngine(ResultRelayer& relayer) noexcept;
    EResult Teardown() noexcept;

    // Pumps the held core once.
    void Update() noexcept;
    EResult OnEvent(Event& event) noexcept override;

    bool IsInitialised() const noexcept { return mInitialised; }
    bool IsEngineInitialised() const noexcept { return mEngineInitialised; }
    bool IsEngineStarted() const noexcept { return mEngineStarted; }
    bool IsPunchStarted() const noexcept { return mPunchStarted; }
    LogFilter& GetLogFilter() noexcept { return mLogFilter; }
    // The NAT relay the engine's peer manager reaches the traversal module through: made by
    // Initialize, so that the engine's parameters can name it before the punch client starts; it
    // reaches the module once the punch client has started (until then its requests fail at once).
    // Null before Initialize and after Teardown; a holder takes its own reference.
    punch::PunchClient* GetNatRelay() const noexcept { return mNatRelay; }
    Core* GetCore() const noexcept { return mCore; }

protected:
    virtual EResult OnEngineStarted(const ResultEvent& event) noexcept;
    virtual EResult OnEngineStartFailed(const ResultEvent&) noexcept { return EResult::Ok; }
    virtual EResult OnEngineInitialized(const ResultEvent& event) noexcept;
    virtual EResult OnEngineStopped(const ResultEvent& event) noexcept;
    virtual EResult OnEngineTerminated(const ResultEvent& event) noexcept;

private:
    enum Tag : U32
    {
        TAG_ENGINE_INITIALIZED = 1,
        TAG_ENGINE_STOPPED = 2,
        TAG_ENGINE_TERMINATED = 3,
        TAG_PUNCH_STARTED = 4,
        TAG_PUNCH_STOPPED = 5,
    };

    EResult OnPunchStarted(const ResultEvent& event) noexcept;
    EResult DispatchTaggedResult(const ResultEvent& event) noexcept;
    // Runs the step on each participant in order, stopping at the first answer below Ok.
    template <class T, class Step>
    static EResult Forward(Vorn::List<T*>& participants, Step step) noexcept;
    // Runs the step on each participant newest first; answers are ignored.
    template <class T, class Step>
    static void Backward(Vorn::List<T*>& participants, Step step) noexcept;

    Vorn::List<Controller*> mControllers;
    Vorn::List<ActorHandler*> mActors;
    sonvel::DefaultApplicationDescriptor mApplicationDescriptor;
    sonvel::engine::SEngineParamInit mEngineInitParams;
    sonvel::engine::SEngineParamStartUp mEngineStartUpParams;
    LogFilter mLogFilter;
    void* mControllerContext = nullptr;
    Core* mCore = nullptr;
    bool mEngineInitialised = false;
    bool mEngineStarted = false;
    bool mInitialised = false;
    bool mPunchStarted = false;
    punch::Client* mPunchClient = nullptr;
    punch::PunchClient* mNatRelay = nullptr;
    punch::ClientParams mPunchParams;
    InterfaceVersion mVersion;
};
} // namespace nimbral
