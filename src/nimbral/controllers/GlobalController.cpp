/*
 * Brings the engine and the punch client up and down in stages and leads the registered
 * participants through each one: controllers follow the engine, actors follow the punch client. A
 * public call posts a request through an armed relayer. When the result reaches OnEvent, it is
 * sorted by type or tag, the participants take their step and the state flags are set. Steps up
 * run in list order and stop at the first failure; steps down run in reverse. StartPunch needs the
 * client that Initialize creates, and controllers get the core that CreateEngine stored.
 */
#include "nimbral/controllers/GlobalController.hpp"

#include "nimbral/punch/ProductPunchClientImpl_Main.hpp"
#include "nimbral/sonvel/engine/EntryFunctions.hpp"

namespace nimbral
{
GlobalController::GlobalController(const InterfaceVersion& version) noexcept : Handler(__FILE__, __LINE__)
{
    CheckInterfaceVersion(version);
    mVersion = version;
}

GlobalController::~GlobalController()
{
    // Only what is still held is released: Teardown and OnEngineTerminated set these pointers to
    // null when they let go of them.
    if (mNatRelay)
        mNatRelay->Release();
    if (mPunchClient)
        mPunchClient->Release();
    if (mCore)
    {
        // The handler has to come off before the release, which may give up the last reference to
        // the core.
        if (GetRefId() != -1)
            mCore->RemoveHandler(this);
        mCore->Release();
    }
}

namespace
{
// Takes the first match out of the list and leaves the item itself alone, as the list does not own
// it. An item that is not in the list is ignored, so removing twice does no harm.
template <class T>
void GlobalControllerErase(Vorn::List<T*>& list, T* item) noexcept
{
    auto found = list.Find(list.Begin(), list.End(), item);
    if (found != list.End())
        list.Erase(found);
}
} // namespace

// A controller must not remove itself from within one of its own steps: Forward and Backward still
// hold an iterator to its entry then.
void GlobalController::RemoveController(Controller* controller) noexcept
{
    GlobalControllerErase(mControllers, controller);
}

void GlobalController::RemoveActor(ActorHandler* actor) noexcept
{
    GlobalControllerErase(mActors, actor);
}

// Stops at the first participant that fails and returns its result. If the second of three fails,
// the first keeps the step it has done and the third is never called. An empty list gives Ok.
template <class T, class Step>
EResult GlobalController::Forward(Vorn::List<T*>& participants, Step step) noexcept
{
    EResult result = EResult::Ok;
    for (T* participant : participants)
    {
        result = step(*participant);
        if (result.GetCode() < EResult::Ok)
            break;
    }
    return result;
}

// Goes from last to first, so what came up last goes down first. Results are dropped, so one
// failure does not keep the rest from being shut down.
template <class T, class Step>
void GlobalController::Backward(Vorn::List<T*>& participants, Step step) noexcept
{
    // The loop steps back from End before its first test, which an empty list would not allow.
    // With A, B and C it visits C, B, A and ends once the iterator has reached Begin.
    if (participants.IsEmpty())
        return;
    auto it = participants.End();
    do
    {
        --it;
        step(**it);
    } while (it != participants.Begin());
}

EResult GlobalController::Initialize(Core* core, LogOutput* logOutput, S32 defaultLevel,
                                     const Vorn::List<ChannelLevelEntry>& channelLevels) noexcept
{
    if (mInitialised)
        return EResult::Ok;
    // Configured before the actors' Init, which receives a pointer to this filter.
    const EResult configured = mLogFilter.Configure(logOutput, defaultLevel, channelLevels);
    if (configured.GetCode() < EResult::Ok)
        return configured;
    // A client left from an earlier attempt that failed further on is used again, and so is the
    // relay below.
    if (!mPunchClient)
        mPunchClient = PunchCreateClient(core, mVersion);
    if (!mPunchClient)
        return EResult::Failed;
    // A missing relay does not fail the call, which is why its users test it for null.
    if (!mNatRelay)
        mNatRelay = punch::CreatePunchClient(core, -1);
    const EResult result = Forward(mActors, [&](ActorHandler& actor)
                                   { return actor.Init(core, &mLogFilter, nullptr, nullptr); });
    if (result.GetCode() >= EResult::Ok)
        mInitialised = true;
    return result;
}

EResult GlobalController::CreateEngine(ResultRelayer& relayer, Core* core,
                                       const sonvel::engine::SEngineParamInit& engineParams,
                                       LogOutput* logOutput, S32 defaultLevel,
                                       const Vorn::List<ChannelLevelEntry>& channelLevels) noexcept
{
    if (mEngineInitialised)
        return EResult::Ok;
    if (!core || !core->IsStarted())
        return EResult::Failed;
    if (mCore != core)
    {
        // The new core is referenced before the old one is released. mCore then owns that
        // reference until it is replaced, the engine terminates or this object is destroyed.
        core->AddRef();
        if (mCore)
            mCore->Release();
        mCore = core;
    }
    // Kept as a member because OnEngineInitialized hands its address to the controllers after this
    // call has returned.
    mEngineInitParams = engineParams;
    // An id of -1 means not yet added to a core; a repeated attempt skips this step.
    if (GetRefId() == -1)
    {
        const EResult added = mCore->AddHandler(this, __FILE__, __LINE__);
        if (added.GetCode() < EResult::Ok)
            return added;
    }
    const EResult configured = mLogFilter.Configure(logOutput, defaultLevel, channelLevels);
    if (configured.GetCode() < EResult::Ok)
        return configured;
    sonvel::Initialize();
    const EResult created = sonvel::CreateInstance(mCore, mVersion);
    if (created.GetCode() < EResult::Ok)
        return created;
    relayer.Arm(this);
    // The tag leads the answer to OnEngineInitialized. The second half has to be 0, since
    // DispatchTaggedResult looks at the tag only then. The engine does not count as initialised
    // before that answer.
    return sonvel::EngineInit(mEngineInitParams, relayer.GetRefId(), MakeCookie(TAG_ENGINE_INITIALIZED, 0));
}

EResult GlobalController::StartPunch(ResultRelayer& relayer, const punch::ClientParams& clientParams) noexcept
{
    // Ok without a request, so no result will reach the relayer.
    if (mPunchStarted)
        return EResult::Ok;
    if (!mPunchClient)
        return EResult::Failed;
    // Stored because OnPunchStarted passes its address to the actors.
    mPunchParams = clientParams;
    relayer.Arm(this);
    return mPunchClient->Start(mPunchParams, relayer.GetRefId(), TAG_PUNCH_STARTED, 0);
}

EResult GlobalController::StartEngine(ResultRelayer& relayer, const sonvel::ApplicationDescriptor& descriptor,
                                      const sonvel::engine::SEngineParamStartUp& startUpParams) noexcept
{
    // A second start is answered with Failed here, while CreateEngine and StartPunch answer a
    // repeat with Ok.
    if (mEngineStarted)
        return EResult::Failed;
    mEngineStartUpParams = startUpParams;
    CopyDataContainer(mApplicationDescriptor, descriptor);
    relayer.Arm(this);
    // Posted with cookie 0: OnEvent knows this answer by its Startup type and needs no tag.
    return sonvel::EngineStartUp(mEngineStartUpParams, mApplicationDescriptor, relayer.GetRefId(), 0);
}

EResult GlobalController::StopEngine(ResultRelayer& relayer) noexcept
{
    if (!mEngineStarted)
        return EResult::Ok;
    // The controllers shut down before the stop is requested, while the engine is still there to
    // take what they post. mEngineStarted stays set until the answer arrives.
    Backward(mControllers, [](Controller& controller) { controller.Shutdown(); });
    relayer.Arm(this);
    return sonvel::EngineShutdown(relayer.GetRefId(), MakeCookie(TAG_ENGINE_STOPPED, 0));
}

EResult GlobalController::StopPunch(ResultRelayer& relayer) noexcept
{
    if (!mPunchStarted || !mPunchClient)
        return EResult::Ok;
    Backward(mActors, [](ActorHandler& actor) { actor.Shutdown(); });
    relayer.Arm(this);
    return mPunchClient->Stop(relayer.GetRefId(), TAG_PUNCH_STOPPED, 0);
}

EResult GlobalController::DestroyEngine(ResultRelayer& relayer) noexcept
{
    if (!mEngineInitialised)
        return EResult::Ok;
    // Controllers are torn down before the engine they work with is freed.
    Backward(mControllers, [](Controller& controller) { controller.Teardown(); });
    relayer.Arm(this);
    const EResult result = sonvel::EngineFree(relayer.GetRefId(), MakeCookie(TAG_ENGINE_TERMINATED, 0));
    // Cleared without waiting for the answer, so a second call in between does not tear the
    // controllers down again.
    mEngineInitialised = false;
    return result;
}

EResult GlobalController::Teardown() noexcept
{
    if (!mInitialised)
        return EResult::Ok;
    Backward(mActors, [](ActorHandler& actor) { actor.Teardown(); });
    // Only after the actors' Teardown, because they have held a pointer to this filter since Init.
    mLogFilter.ClearOutput();
    if (mNatRelay)
        mNatRelay->Release();
    // Null keeps the destructor from releasing it a second time and lets a later Initialize create
    // a new one; the same goes for the client.
    mNatRelay = nullptr;
    if (mPunchClient)
        mPunchClient->Release();
    mPunchClient = nullptr;
    mInitialised = false;
    return EResult::Ok;
}

void GlobalController::Update() noexcept
{
    if (mCore)
        mCore->Update();
}

EResult GlobalController::OnEvent(Event& event) noexcept
{
    if (IsA<sonvel::engine::resultEvent::Startup>(event))
    {
        const auto& result = static_cast<const ResultEvent&>(event);
        return result.GetResult().GetCode() < EResult::Ok ? OnEngineStartFailed(result)
                                                          : OnEngineStarted(result);
    }
    // Compares the exact type, so a result type derived from ResultEvent is not sorted by tag and
    // ends as NotImplemented.
    if (&event.GetType() == &ResultEvent::GetStaticType())
        return DispatchTaggedResult(static_cast<const ResultEvent&>(event));
    return EResult::NotImplemented;
}

EResult GlobalController::DispatchTaggedResult(const ResultEvent& event) noexcept
{
    const EResult result = event.GetResult();
    const U32 tag = event.GetOperationTag();
    const U32 userData = event.GetUserData();
    // The engine's answer to a request without a tag: the failure passes as it is.
    if (tag == U32(-2) && userData == U32(-1) && result.GetCode() < 0)
        return result;
    // This class posts its tags with user data 0. Anything else is not one of its own answers, and
    // its result is returned unchanged.
    if (userData != 0)
        return result;
    switch (tag)
    {
        case TAG_ENGINE_INITIALIZED:
            return OnEngineInitialized(event);
        case TAG_ENGINE_STOPPED:
            return OnEngineStopped(event);
        case TAG_ENGINE_TERMINATED:
            return OnEngineTerminated(event);
        case TAG_PUNCH_STARTED:
            return OnPunchStarted(event);
        case TAG_PUNCH_STOPPED:
            // After a refused stop the flag stays set, so StopPunch can be called again.
            if (event.GetResult().GetCode() >= EResult::Ok)
                mPunchStarted = false;
            return result;
        default:
            return result;
    }
}

EResult GlobalController::OnEngineInitialized(const ResultEvent& event) noexcept
{
    if (event.GetResult().GetCode() < EResult::Ok)
        return event.GetResult();
    // Controllers are initialised here and not in CreateEngine, because only now is the engine
    // ready. One refusal leaves mEngineInitialised false.
    const EResult result =
        Forward(mControllers, [&](Controller& controller)
                { return controller.Init(mCore, &mLogFilter, &mEngineInitParams, &mControllerContext); });
    if (result.GetCode() >= EResult::Ok)
        mEngineInitialised = true;
    return result;
}

EResult GlobalController::OnEngineStarted(const ResultEvent&) noexcept
{
    const EResult result = Forward(mControllers, [&](Controller& controller)
                                   { return controller.Startup(&mEngineStartUpParams); });
    if (result.GetCode() >= EResult::Ok)
        mEngineStarted = true;
    return result;
}

EResult GlobalController::OnEngineStopped(const ResultEvent& event) noexcept
{
    if (event.GetResult().GetCode() >= EResult::Ok)
        mEngineStarted = false;
    return event.GetResult();
}

EResult GlobalController::OnEngineTerminated(const ResultEvent& event) noexcept
{
    // The first successful answer sets mCore to null, so a second one returns here and releases
    // nothing twice.
    if (event.GetResult().GetCode() < EResult::Ok || !mCore)
        return event.GetResult();
    sonvel::DestroyInstance();
    mLogFilter.ClearOutput();
    // Removed while the reference is still held; the null below then makes Update do nothing until
    // CreateEngine supplies a core again.
    mCore->RemoveHandler(this);
    mCore->Release();
    mCore = nullptr;
    mEngineInitialised = false;
    return event.GetResult();
}

EResult GlobalController::OnPunchStarted(const ResultEvent& event) noexcept
{
    if (event.GetResult().GetCode() < EResult::Ok)
        return event.GetResult();
    const EResult result =
        Forward(mActors, [&](ActorHandler& actor) { return actor.Startup(&mPunchParams); });
    // Set only when each actor has started. The relay is connected below either way, and the
    // actors' result is what is returned.
    if (result.GetCode() >= EResult::Ok)
        mPunchStarted = true;
    // The relay reaches the traversal module the started client runs.
    if (mNatRelay && mPunchClient && mPunchClient->GetProduct())
        mNatRelay->SetTraversalHandler(mPunchClient->GetProduct()->GetTraversalHandler());
    return result;
}
} // namespace nimbral
