// Reliable, ordered 100-byte messages between two hosts on loopback, Nimbral's peer managers
// against ENet, in one thread and one process run. The peer manager's reliable channel is its
// ordered session-message packet: one message travels alone in one packet, and one packet is one
// datagram (its length field must fill the datagram), so it cannot bundle; ENet bundles the
// commands due to a peer into one datagram. Three pairs:
// - Batch: 10,000 messages each way, at most 1,000 per direction queued and not yet arrived,
//   pumped until all arrived: processor time per batch (the ratio is the processor time per
//   message).
// - Batch wall time: the same, wall clock (the inverse ratio of throughput).
// - Round trip: one message there and its answer back, wall clock.
// ENet's datagrams per message are printed at the end.
#include "support/RatioMain.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include <enet/enet.h>

#include <cstdio>

namespace
{
using namespace nimbral;
using namespace nimbral::sonvel;

constexpr U64 kKey = 0xBE4C5ull;
constexpr U32 kGroup = 1;
constexpr U32 kMessageBytes = 100;
constexpr U64 kBatch = 10000;
// Messages queued and not yet arrived, per direction: the application keeps feeding as they
// arrive. (Queued packets hold pool entries that the receiving side also needs.)
constexpr U64 kInFlight = 1000;

double gENetSendsPerMessage = 0.0;

class CountingSink : public PeerPacketHandler
{
public:
    explicit CountingSink(PeerManager_Network& manager) : manager(manager) {}
    EResult OnPacket(BasePacket* packet) noexcept override
    {
        ++received;
        manager.ReleasePacket(packet);
        return EResult::Ok;
    }
    PeerManager_Network& manager;
    U64 received = 0;
};

// Two connected peer managers with a sink for ordered session messages on each side.
struct NimbralPair
{
    Testing::ManualClock clock{1000};
    Testing::PeerManagerHost a{Testing::PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock};
    Testing::PeerManagerHost b{Testing::PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock};
    CountingSink sinkA{a.Network()};
    CountingSink sinkB{b.Network()};
    U16 toB = 0xFFFF;
    U16 toA = 0xFFFF;
    U8 payload[kMessageBytes] = {};

    bool Start()
    {
        if (!a.Start() || !b.Start())
            return false;
        a.Network().ReachPeer(b.Descriptor(), kKey, kGroup, false);
        b.Network().ReachPeer(a.Descriptor(), kKey, kGroup, false);
        for (int i = 0; i < 2000 && !Connected(); ++i)
            Pump();
        if (!Connected())
            return false;
        a.Network().AddPacketHandler(EPacketType_SessionMessage, &sinkA);
        b.Network().AddPacketHandler(EPacketType_SessionMessage, &sinkB);
        toB = a.Network().GetConnectionId(b.Descriptor(), kKey);
        toA = b.Network().GetConnectionId(a.Descriptor(), kKey);
        return true;
    }
    ~NimbralPair()
    {
        a.Network().RemovePacketHandler(EPacketType_SessionMessage);
        b.Network().RemovePacketHandler(EPacketType_SessionMessage);
    }
    bool Connected()
    {
        const PeerProxy* ab = a.Network().FindPeerProxy(b.Descriptor(), kKey);
        const PeerProxy* ba = b.Network().FindPeerProxy(a.Descriptor(), kKey);
        return ab && ba && ab->state == PeerProxyState_Connected && ba->state == PeerProxyState_Connected;
    }
    void Pump()
    {
        ++clock.now;
        a.Pump();
        b.Pump();
    }
    bool Send(Testing::PeerManagerHost& host, U16 connection)
    {
        PeerPacket* packet = nullptr;
        if (!host.Network().GetPacket(EPacketType_SessionMessage, connection, PeerManager_Network::NO_GROUP,
                                      packet))
            return false;
        packet->stream.WriteBits(payload, 8 * kMessageBytes);
        return !host.Network().SendPacket(nullptr, packet, PeerManager_Network::NO_GROUP).HasFailed();
    }
};

void NimbralBatch(benchmark::State& state)
{
    NimbralPair pair;
    if (!pair.Start())
    {
        state.SkipWithError("start-up failed");
        return;
    }
    const U64 batch = U64(state.range(0));
    U64 messages = 0;
    for (auto _ : state)
    {
        const U64 startA = pair.sinkA.received;
        const U64 startB = pair.sinkB.received;
        U64 sentToA = 0;
        U64 sentToB = 0;
        while (pair.sinkA.received < startA + batch || pair.sinkB.received < startB + batch)
        {
            for (; sentToB < batch && sentToB - (pair.sinkB.received - startB) < kInFlight; ++sentToB)
                if (!pair.Send(pair.a, pair.toB))
                    return state.SkipWithError("send refused");
            for (; sentToA < batch && sentToA - (pair.sinkA.received - startA) < kInFlight; ++sentToA)
                if (!pair.Send(pair.b, pair.toA))
                    return state.SkipWithError("send refused");
            pair.Pump();
        }
        messages += 2 * batch;
    }
    state.SetItemsProcessed(S64(messages));
}

void NimbralRoundTrip(benchmark::State& state)
{
    NimbralPair pair;
    if (!pair.Start())
    {
        state.SkipWithError("start-up failed");
        return;
    }
    for (auto _ : state)
    {
        const U64 atB = pair.sinkB.received + 1;
        const U64 atA = pair.sinkA.received + 1;
        pair.Send(pair.a, pair.toB);
        while (pair.sinkB.received < atB)
            pair.Pump();
        pair.Send(pair.b, pair.toA);
        while (pair.sinkA.received < atA)
            pair.Pump();
    }
}

// Two ENet hosts, one peer each way, one channel.
struct ENetPair
{
    ENetHost* a = nullptr;
    ENetHost* b = nullptr;
    ENetPeer* toB = nullptr;
    ENetPeer* toA = nullptr;
    U64 receivedA = 0;
    U64 receivedB = 0;
    U8 payload[kMessageBytes] = {};

    bool Start()
    {
        if (enet_initialize() != 0)
            return false;
        ENetAddress addressA{};
        ENetAddress addressB{};
        enet_address_set_host_ip(&addressA, "127.0.0.2");
        enet_address_set_host_ip(&addressB, "127.0.0.3");
        a = enet_host_create(&addressA, 1, 1, 0, 0);
        b = enet_host_create(&addressB, 1, 1, 0, 0);
        if (!a || !b)
            return false;
        addressB.port = b->address.port;
        toB = enet_host_connect(a, &addressB, 1, 0);
        for (int i = 0; i < 20000 && (!toA || toB->state != ENET_PEER_STATE_CONNECTED); ++i)
            Pump();
        return toA && toB->state == ENET_PEER_STATE_CONNECTED;
    }
    ~ENetPair()
    {
        if (a)
            enet_host_destroy(a);
        if (b)
            enet_host_destroy(b);
        enet_deinitialize();
    }
    void Service(ENetHost* host, U64& received)
    {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT && host == b)
                toA = event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                ++received;
                enet_packet_destroy(event.packet);
            }
        }
    }
    void Pump()
    {
        Service(a, receivedA);
        Service(b, receivedB);
    }
    bool Send(ENetPeer* peer)
    {
        ENetPacket* packet = enet_packet_create(payload, kMessageBytes, ENET_PACKET_FLAG_RELIABLE);
        return packet && enet_peer_send(peer, 0, packet) == 0;
    }
    U64 Sends() { return U64(a->totalSentPackets) + U64(b->totalSentPackets); }
};

void ENetBatch(benchmark::State& state)
{
    ENetPair pair;
    if (!pair.Start())
    {
        state.SkipWithError("start-up failed");
        return;
    }
    const U64 sendsBefore = pair.Sends();
    const U64 batch = U64(state.range(0));
    U64 messages = 0;
    for (auto _ : state)
    {
        const U64 startA = pair.receivedA;
        const U64 startB = pair.receivedB;
        U64 sentToA = 0;
        U64 sentToB = 0;
        while (pair.receivedA < startA + batch || pair.receivedB < startB + batch)
        {
            for (; sentToB < batch && sentToB - (pair.receivedB - startB) < kInFlight; ++sentToB)
                if (!pair.Send(pair.toB))
                    return state.SkipWithError("send refused");
            for (; sentToA < batch && sentToA - (pair.receivedA - startA) < kInFlight; ++sentToA)
                if (!pair.Send(pair.toA))
                    return state.SkipWithError("send refused");
            pair.Pump();
        }
        messages += 2 * batch;
    }
    gENetSendsPerMessage = double(pair.Sends() - sendsBefore) / double(messages ? messages : 1);
    state.SetItemsProcessed(S64(messages));
}

void ENetRoundTrip(benchmark::State& state)
{
    ENetPair pair;
    if (!pair.Start())
    {
        state.SkipWithError("start-up failed");
        return;
    }
    for (auto _ : state)
    {
        const U64 atB = pair.receivedB + 1;
        const U64 atA = pair.receivedA + 1;
        pair.Send(pair.toB);
        while (pair.receivedB < atB)
            pair.Pump();
        pair.Send(pair.toA);
        while (pair.receivedA < atA)
            pair.Pump();
    }
}

BENCHMARK(NimbralBatch)->Name("Batch/Nimbral")->Arg(kBatch)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ENetBatch)->Name("Batch/ENet")->Arg(kBatch)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(NimbralBatch)->Name("BatchWall/Nimbral")->Arg(kBatch)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ENetBatch)->Name("BatchWall/ENet")->Arg(kBatch)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
// Smaller batches, for a look at how the cost grows.
BENCHMARK(NimbralBatch)->Name("Batch/Nimbral")->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(NimbralRoundTrip)->Name("RoundTrip/Nimbral")->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ENetRoundTrip)->Name("RoundTrip/ENet")->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    const int result = GavBench::fRunWithRatios(
        argc, argv, "Nimbral's reliable channel against ENet",
        {
            {"processor time per message", "Batch/Nimbral/10000/iterations:3", "Batch/ENet/10000/iterations:3"},
            {"wall time per message (1/throughput)", "BatchWall/Nimbral/10000/iterations:3/real_time",
             "BatchWall/ENet/10000/iterations:3/real_time"},
            {"round trip", "RoundTrip/Nimbral/iterations:2000/real_time", "RoundTrip/ENet/iterations:2000/real_time"},
        });
    std::printf("  ENet's datagrams sent per message: %.3f\n", gENetSendsPerMessage);
    return result;
}
