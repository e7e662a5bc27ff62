#pragma once

// One latency measurement the latency layer sends to the statistics handler. A posted event: the
// clone belongs to the dispatcher that delivers it on the handler's thread.

#include "nimbral/sonvel/events/QosEvents.hpp"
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

    // kind: 77 memento, 83 message; time0 the start, time1 the serialisation, time2 the replica's
    // reading, time3 its delivery, further its sending; peer the answering replica's address.
    LatencySample sample;
    // The answering replica's session peer id (-1: a memento answer) and the probe's tag.
    S32 peerSessionId = -1;
    U32 tag = 0;
};
} // namespace nimbral::sonvel::QOS::outEvent
