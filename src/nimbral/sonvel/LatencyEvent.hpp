#pragma once

#include "nimbral/sonvel/QosEvents.hpp"
#include "nimbral/stats/FrameStats.hpp"

namespace nimbral::sonvel::QOS::outEvent
{
// One latency measurement of a memento ('M'), a packing ('P') or a message ('S'), sent by the
// latency layer to the statistics handler.
class LatencyEvent : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(LatencyEvent, "nimbral::sonvel::QOS::outEvent::LatencyEvent", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }

    LatencySample sample;
};
} // namespace nimbral::sonvel::QOS::outEvent
