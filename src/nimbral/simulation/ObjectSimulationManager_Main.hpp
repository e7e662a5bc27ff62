#pragma once

#include "nimbral/simulation/ObjectSimulationManager_Common.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
class ObjectSimulationManager_Network;

// The main-thread side of the simulation manager: it takes the application's camera shapes and
// camera requests. A camera's simulation id is a reference to the application's camera-state
// handler, registered for the camera's session; the camera itself is made by the network half.
class ObjectSimulationManager_Main
{
public:
    ObjectSimulationManager_Main(ObjectSimulationManager_Common& common, SimulationManagerServices& services,
                                 LogContext* log = nullptr) noexcept
        : mCommon(common), mServices(services), mLog(log)
    {
    }

    // The core handler references are registered on (null: none can be) and the network half the
    // requests go to.
    void SetCore(CoreImpl* core) noexcept { mCore = core; }
    void SetNetwork(ObjectSimulationManager_Network* network) noexcept { mNetwork = network; }

    // Shapes, camera creations and deletions here; other events go to the network half
    // (NotImplemented without one).
    EResult NetInvoke(Event& event) noexcept;
    // Failed, and reported so, for a request without a state handler or session, or one whose
    // handler cannot be registered; else the network half's answer.
    EResult MainCreateSimulationCamera(const simulation::inEvent::CreateCamera& request) noexcept;

private:
    ObjectSimulationManager_Common& mCommon;
    SimulationManagerServices& mServices;
    LogContext* mLog;
    CoreImpl* mCore = nullptr;
    ObjectSimulationManager_Network* mNetwork = nullptr;
};
} // namespace nimbral::sonvel
