#pragma once

// The probe a latency measurement carries along the replication path. A data container that the
// latency manager's objects own; one thread at a time uses it.

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/RecordMember.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"

namespace nimbral::sonvel::latency
{
// The probe a latency measurement carries along the replication path: each stage stamps it with
// the session time, and the master evaluates the answered probe.
class LatencyObject : public DataContainerOf<LatencyObject>
{
public:
    NIMBRAL_DYNAMIC_TYPE(LatencyObject, "nimbral::sonvel::latency::LatencyObject", DataContainer)
    LatencyObject() noexcept { Reset(); }
    auto Members() noexcept
    {
        return std::tie(tag, startTime, sendTime, replicaSendTime, replicaReceiveTime, returnReceiveTime,
                        sessionRefId, sampleTime, probeName, replicaDeliverTime, sessionInfo, originTime,
                        mementoDeliverTime, originPeer, replyPeer, replicaSessionPeerId);
    }
    // Every stamp back to 0, the two ids to -1, the texts emptied; the descriptors stay.
    void Reset() noexcept;

    UInt32Member tag{this};
    UInt32Member startTime{this};
    UInt32Member sendTime{this};
    UInt32Member replicaSendTime{this};
    UInt32Member replicaReceiveTime{this};
    UInt32Member returnReceiveTime{this};
    UInt32Member sessionRefId{this};
    UInt32Member sampleTime{this};
    TextMember probeName{this};
    UInt32Member replicaDeliverTime{this};
    ByteVectorMember sessionInfo{this};
    UInt32Member originTime{this};
    UInt32Member mementoDeliverTime{this};
    RecordMember<PeerDescriptor> originPeer{this};
    RecordMember<PeerDescriptor> replyPeer{this};
    UInt32Member replicaSessionPeerId{this};
};
} // namespace nimbral::sonvel::latency
