/*
 * Brings a probe to its blank state, which the constructor also relies on, so a new probe and a
 * reset one carry the same stamps and ids.
 */
#include "nimbral/services/LatencyObject.hpp"

namespace nimbral::sonvel::latency
{
void LatencyObject::Reset() noexcept
{
    for (UInt32Member* stamp : {&tag, &startTime, &sendTime, &replicaSendTime, &replicaReceiveTime, &returnReceiveTime,
                                &sampleTime, &replicaDeliverTime, &originTime, &mementoDeliverTime})
        stamp->Set(0);
    sessionRefId.Set(0xFFFFFFFFu);
    replicaSessionPeerId.Set(0xFFFFFFFFu);
    probeName.Set("");
    sessionInfo.Set(nullptr, 0);
}
} // namespace nimbral::sonvel::latency
