#pragma once

// The main-thread side of the simulation manager: it takes the application's camera shapes and
// camera requests and registers the camera's types and classes. It holds handler ids and the shared
// part it was given; main thread only.

#include "nimbral/events/Handler.hpp"
#include "nimbral/packer/StreamPackerSimulation.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Common.hpp"

namespace nimbral
{
class CoreImpl;
class ObjectFactory;
} // namespace nimbral

namespace nimbral::sonvel
{
class ObjectSimulationManager_Network;
class ObjectTypeRegistry_Common;

// The main-thread side of the simulation manager: it takes the application's camera shapes and
// camera requests. A camera's simulation id is a reference to the application's camera-state
// handler, registered for the camera's session; the camera itself is made by the network half.
//
// As an actor: its initialisation (ObjectSimulationManagerMainInitParams) keeps the registry and
// the common part and registers the camera's object, group, memento and message types with the
// registry and its classes with the factory (SetFactory); its start-up
// (ObjectSimulationManagerMainStartupParams) takes the network half's handler id, which requests go
// to, and its shutdown forgets it; its teardown takes the camera's classes out of the factory.
//
// It follows the stream packer's session steps: a session's record is made and ended on the
// network half (under the engine lock the steps hold), its description kept in the common part;
// each update asks the local cameras for their newest states.
class ObjectSimulationManager_Main : public Actor, public StreamPackerSimulation
{
public:
    ObjectSimulationManager_Main(ObjectSimulationManager_Common& common, SimulationManagerServices& services,
                                 LogContext* log = nullptr) noexcept
        : mCommon(common), mServices(services), mLog(log)
    {
    }

    // The core handler references are registered on (null: none can be).
    void SetCore(CoreImpl* core) noexcept { mCore = core; }
    // The network half the session steps reach, and (without a network handler id) the requests.
    void SetNetwork(ObjectSimulationManager_Network* network) noexcept { mNetwork = network; }
    // Where the camera's classes are filed at initialisation (null: nowhere).
    void SetFactory(ObjectFactory* factory) noexcept { mFactory = factory; }
    S32 GetNetworkHandlerId() const noexcept { return mNetworkHandlerId; }

    // Shapes, camera creations and deletions here; other events go to the network half
    // (NotImplemented without one).
    EResult NetInvoke(Event& event) noexcept override;
    // No function is served here: NotImplemented.
    EResult NetInvokeFunction(const Event* function) noexcept;
    // Failed, and reported so, for a request without a state handler or session, or one whose
    // handler cannot be registered; else the answer of handing it to the network half.
    EResult MainCreateSimulationCamera(const simulation::inEvent::CreateCamera& request) noexcept;
    // Under the common part's lock, every session's local cameras in order are asked for their
    // newest states; route cameras are not asked.
    void RequestCameraStates() noexcept;

    void OnSessionCreated(S32 sessionRefId, S32 localPeerId,
                          const SessionDescriptor& description) noexcept override;
    void OnSessionLeave(S32 sessionRefId) noexcept override;
    void OnSessionDescriptorUpdate(S32 sessionRefId, const SessionDescriptor& description) noexcept override;
    void OnSessionsUpdated() noexcept override { RequestCameraStates(); }

    // The camera's types in the registry.
    static EResult RegisterCameraTypes(ObjectTypeRegistry_Common& registry) noexcept;

protected:
    EResult OnInit(ActorParam* params, ActorResult*) noexcept override;
    EResult OnStartup(ActorParam* params, ActorResult*) noexcept override;
    EResult OnUpdate(U32) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    // To the network half: through the core when its handler id is known, else directly.
    EResult ToNetwork(Event& event) noexcept;

    ObjectSimulationManager_Common& mCommon;
    SimulationManagerServices& mServices;
    LogContext* mLog;
    CoreImpl* mCore = nullptr;
    ObjectSimulationManager_Network* mNetwork = nullptr;
    ObjectFactory* mFactory = nullptr;
    ObjectTypeRegistry_Common* mRegistry = nullptr;
    S32 mNetworkHandlerId = -1;
};
} // namespace nimbral::sonvel
