#pragma once

// The stream packer halves' initialisation and start-up records. A record holds pointers it does
// not own, whose targets outlive the half's run, and is read on that half's thread.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

namespace nimbral::sonvel
{
class RegulatorTrafficSource;
class StreamElementFactory;
class StreamPacker_Common;
class StreamPacker_Main;
class StreamPacker_Network;
class StreamPacketPort;
class StreamPackerSimulation;
namespace stats
{
class StatsManager;
}

// The network half's start-up: the shared part, the peer manager's packet port, what the regulator
// reads of the peer manager, the main half, the engine's parameters, the handler of the
// stream-created notice (-1: none), where the per-session elements come from, the statistics, and
// the peer-channel share (kept within 0 to 1). The time slice and its abort switch are copies the
// half does not read: it reads the engine's parameters, which may change between passes.
class StreamPackerManagerNetStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(StreamPackerManagerNetStartupParams,
                         "nimbral::sonvel::StreamPackerManagerNetStartupParams", ActorParam)
    StreamPacker_Common* common = nullptr;
    StreamPacketPort* port = nullptr;
    const RegulatorTrafficSource* regulatorTraffic = nullptr;
    StreamPacker_Main* main = nullptr;
    const engine::SEngineParamStartUp* engineParameters = nullptr;
    S32 streamCreatedTarget = -1;
    StreamElementFactory* elements = nullptr;
    // Where each stream packet is reported (null: nowhere).
    stats::StatsManager* statistics = nullptr;
    float peerChannelShare = 0.8f;
    U32 packingTimeSliceMs = 60;
    bool abortPackingOnTimeSlice = true;
};

// The main half's initialisation; the half reads nothing from it.
class StreamPackerMainInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(StreamPackerMainInitParams, "nimbral::sonvel::StreamPackerMainInitParams",
                         ActorParam)
};

// The main half's start-up: the shared part, the network half, the simulation manager (none: no
// one follows the sessions besides the elements),
// the port the new streams' transmission windows are bound to, the handler its replies go to, and
// where the per-session elements come from.
class StreamPackerMainStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(StreamPackerMainStartupParams, "nimbral::sonvel::StreamPackerMainStartupParams",
                         ActorParam)
    StreamPacker_Common* common = nullptr;
    StreamPacker_Network* network = nullptr;
    StreamPackerSimulation* simulation = nullptr;
    StreamPacketPort* port = nullptr;
    S32 replyTarget = -1;
    StreamElementFactory* elements = nullptr;
    S32 keptValue = -1;
};
} // namespace nimbral::sonvel
