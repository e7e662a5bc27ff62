#pragma once

// The request the simulation manager's main half hands its network half for a camera it has
// registered the state handler of.
//
// Posted by the main half; the clone belongs to the dispatcher that delivers it on the network
// thread.

#include "nimbral/sonvel/events/SimulationEvents.hpp"

namespace nimbral::sonvel::simulation::internal::inEvent
{
class CreateCamera : public simulation::inEvent::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateCamera, "nimbral::sonvel::simulation::internal::inEvent::CreateCamera",
                         simulation::inEvent::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    NameId shapeId;
    // The reference to the application's camera-state handler.
    S32 simulationId = -1;
    Vorn::String name;
    // Where the creation's answer goes (-1: nowhere), with its cookie.
    S32 replyHandlerId = -1;
    U64 replyCookie = 0;
};
} // namespace nimbral::sonvel::simulation::internal::inEvent
