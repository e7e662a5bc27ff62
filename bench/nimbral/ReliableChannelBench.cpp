// Reliable, ordered 100-byte messages between two hosts on loopback, Nimbral against ENet, in one
// thread and one process run. Nimbral carries them two ways:
// - the peer manager's ordered session-message packets: one message travels alone in one packet,
//   and one packet is one datagram (its length field must fill the datagram), so it cannot bundle;
// - the session's peer channels: ReliableOrdered messages of a channel, packed by the stream
//   packer into the peer-channel section of its packets (up to 511 records a packet), resent by
//   the stream's transmission records. The channel halves run as a session's elements of the
//   stream packer over the peer managers, without the engine's threads: a send is the network
//   half's own, and a delivered message is the event the channel's handler would be posted.
// ENet bundles the commands due to a peer into one datagram. For each way:
// - Batch: 10,000 messages each way, at most 1,000 per direction queued and not yet arrived,
//   pumped until all arrived: processor time per batch (the ratio is the processor time per
//   message). Most messages wait in the window and leave in a pump's own pass.
// - Paced: the same with at most 8 sends a side between pumps, as a game sends a few a frame: the
//   messages leave in what the program sends between pumps.
// - Regulated: the peer channel's batch with the bandwidth regulator on (the start-up default),
//   with the pumps a batch took; the others run with it off.
// - Batch wall time: the same, wall clock (the inverse ratio of throughput).
// - Round trip: one message there and its answer back, wall clock, and the processor time it
//   took (on a loaded machine the wall clock also counts the time the thread waited for a
//   processor).
// Each engine's tick is its network half's pass, engine after engine: receive and update, then
// (the channels) the packing pass, as a program driving its engines gets it.
// Every receiver checks that the messages arrive once each, in order, with their bytes. The
// datagrams each way sends per message are counted in one more batch after the timed runs.
#include "support/RatioMain.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/net/TrafficStats.hpp"
#include "nimbral/packer/PeerChannelManager_Main.hpp"
#include "nimbral/packer/PeerChannelManager_Network.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"

#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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
// Sends a side makes between pumps in the paced form.
constexpr U64 kPaced = 8;

// The bytes of message n: its number in the first four, then a pattern that follows from it.
void FillMessage(U8* bytes, U32 number)
{
    std::memcpy(bytes, &number, 4);
    for (U32 i = 4; i < kMessageBytes; ++i)
        bytes[i] = U8(number * 7 + i * 13);
}

// What one side received: the count, and the arrivals that were not the next message whole.
struct Arrivals
{
    void Take(const U8* bytes, U32 length)
    {
        U8 expected[kMessageBytes];
        FillMessage(expected, U32(count));
        faults += length != kMessageBytes || std::memcmp(bytes, expected, kMessageBytes) != 0;
        ++count;
    }
    U64 count = 0;
    U64 faults = 0;
};

// The datagrams each way sent per message, from the counting batches.
double gSessionDatagrams = 0.0;
double gChannelDatagrams = 0.0;
double gENetDatagrams = 0.0;
bool gFaults = false;

// ---- Nimbral: ordered session-message packets through two peer managers ----

class CountingSink : public PeerPacketHandler
{
public:
    explicit CountingSink(PeerManager_Network& manager) : manager(manager) {}
    EResult OnPacket(BasePacket* packet) noexcept override
    {
        auto* peer = static_cast<PeerPacket*>(packet);
        U8 bytes[kMessageBytes] = {};
        const bool read = peer->stream.GetUnreadBits() == 8 * kMessageBytes &&
                          peer->stream.ReadBits(bytes, 8 * kMessageBytes);
        arrivals.Take(bytes, read ? kMessageBytes : 0);
        manager.ReleasePacket(packet);
        return EResult::Ok;
    }
    PeerManager_Network& manager;
    Arrivals arrivals;
};

// Two connected peer managers with a sink for ordered session messages on each side.
struct SessionPair
{
    Testing::ManualClock clock{1000};
    Testing::PeerManagerHost a{Testing::PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock};
    Testing::PeerManagerHost b{Testing::PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock};
    CountingSink sinkA{a.Network()};
    CountingSink sinkB{b.Network()};
    U16 toB = 0xFFFF;
    U16 toA = 0xFFFF;
    U32 sent[2] = {};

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
    ~SessionPair()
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
    // Side 0 sends to side 1, side 1 to side 0.
    bool Send(int side)
    {
        Testing::PeerManagerHost& host = side == 0 ? a : b;
        PeerPacket* packet = nullptr;
        if (!host.Network().GetPacket(EPacketType_SessionMessage, side == 0 ? toB : toA,
                                      PeerManager_Network::NO_GROUP, packet))
            return false;
        U8 bytes[kMessageBytes];
        FillMessage(bytes, sent[side]++);
        packet->stream.WriteBits(bytes, 8 * kMessageBytes);
        return !host.Network().SendPacket(nullptr, packet, PeerManager_Network::NO_GROUP).HasFailed();
    }
    // What side 0 and side 1 received.
    Arrivals& Received(int side) { return side == 0 ? sinkA.arrivals : sinkB.arrivals; }
    // Counts the datagrams of both main sockets from now on.
    void CountDatagrams(TrafficStats* statsA, TrafficStats* statsB)
    {
        a.Network().GetSocketHolder()->GetRealSocket()->AttachTrafficStats(statsA);
        b.Network().GetSocketHolder()->GetRealSocket()->AttachTrafficStats(statsB);
    }
};

// ---- Nimbral: a session's peer channels over the stream packer ----

const NameId kChannel("Bench.Channel");
const NameId kOrderedEntry("Bench.Ordered");

// The message: one block of bytes, as the game's messages are.
class BlockMessage : public DataContainerOf<BlockMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(BlockMessage, "bench::BlockMessage", DataContainer)
    auto Members() noexcept { return std::tie(bytes); }
    ByteBufferMember bytes{this};
};

// The network half of a session's channels, handing each delivered message to the arrivals
// instead of the engine's dispatcher.
class DeliveringChannel : public PeerChannelManager_Network
{
public:
    DeliveringChannel(S32 sessionRefId, LogContext* log, Arrivals& arrivals)
        : PeerChannelManager_Network(sessionRefId, nullptr, log), arrivals(arrivals)
    {
    }

protected:
    EResult PostEvent(Event* event, S32) noexcept override
    {
        if (IsA<peerChannel::outEvent::PeerUnicast>(*event))
        {
            const DataContainer* data = static_cast<peerChannel::outEvent::Message*>(event)->container.Get();
            const auto* message =
                data && IsA<BlockMessage>(*data) ? static_cast<const BlockMessage*>(data) : nullptr;
            arrivals.Take(message ? message->bytes.GetData() : nullptr,
                          message ? message->bytes.GetLength() : 0);
        }
        Event::Destroy(event);
        return EResult::Ok;
    }

private:
    Arrivals& arrivals;
};

class DeliveringChannels : public PeerChannelElementFactory
{
public:
    DeliveringChannels(const ObjectTypeRegistry_Common& registry, ObjectFactory& factory, LogContext* log)
        : PeerChannelElementFactory(registry, 4, &quiet), log(log)
    {
        SetFactory(&factory);
        SetLog(log);
        quiet.serves[U32(StreamElementKind::MainPeerChannel)] = false;
        quiet.serves[U32(StreamElementKind::NetworkPeerChannel)] = false;
    }
    StreamPackerElement* CreateElement(StreamElementKind kind, S32 sessionRefId, bool mesh) noexcept override
    {
        if (kind != StreamElementKind::NetworkPeerChannel)
            return PeerChannelElementFactory::CreateElement(kind, sessionRefId, mesh);
        network = NewObject<DeliveringChannel>(sessionRefId, log, arrivals);
        return network;
    }
    void DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept override
    {
        if (kind != StreamElementKind::NetworkPeerChannel)
            return PeerChannelElementFactory::DestroyElement(kind, element);
        if (element == network)
            network = nullptr;
        DeleteObject(static_cast<DeliveringChannel*>(element));
    }

    LogContext* log;
    // The object and voice elements: quiet owners that send nothing.
    Testing::TestOwnerFactory quiet;
    DeliveringChannel* network = nullptr;
    Arrivals arrivals;
};

// The message class and the channel, registered once for the process.
struct ChannelTypes
{
    ChannelTypes()
    {
        RegisterDefaultFactoryEntry<BlockMessage>(factory);
        OwnedDataContainer::FileClass<BlockMessage>();
        log.mLogger.SetGlobalLevel(1);
        registry.AddPeerChannelType(kChannel);
        registry.AddPeerChannelProtocolEntry(kChannel, "PeerUnicast", kOrderedEntry,
                                             NameId("bench::BlockMessage"), "ReliableOrdered", 0);
        registry.Validate(&factory);
    }
    Testing::CapturingLogContext log;
    ObjectFactory factory;
    ObjectTypeRegistry_Common registry{&log};
};

ChannelTypes& Types()
{
    static ChannelTypes types;
    return types;
}

// One engine's side: a peer manager, the stream packer over it and the session's channels.
struct ChannelSide
{
    ChannelSide(const char* address, U8 guid, Testing::ManualClock& clock, bool regulated)
        : host(Testing::PeerManagerHost::Parameters(address, guid), clock), port(host.Network()),
          channels(Types().registry, Types().factory, &rig.log)
    {
        rig.log.mLogger.SetGlobalLevel(1);
        rig.parameters.regulatorEnabled = regulated;
    }
    ~ChannelSide() { rig.Stop(); }

    Testing::PeerManagerHost host;
    PeerManagerPacketPort port;
    Testing::StreamPackerRig rig;
    DeliveringChannels channels;
};

template <bool Regulated>
struct ChannelPairOf
{
    Testing::ManualClock clock{1000};
    ChannelSide a{"127.0.0.2", 0xA1, clock, Regulated};
    ChannelSide b{"127.0.0.3", 0xB2, clock, Regulated};
    U32 sent[2] = {};
    BlockMessage message;

    bool Start()
    {
        if (!a.host.Start() || !b.host.Start())
            return false;
        a.host.Network().ReachPeer(b.host.Descriptor(), kKey, kGroup, false);
        b.host.Network().ReachPeer(a.host.Descriptor(), kKey, kGroup, false);
        for (int i = 0; i < 2000 && !Connected(); ++i)
            Pump();
        if (!Connected())
            return false;
        a.rig.Start(&a.port, &a.channels);
        b.rig.Start(&b.port, &b.channels);
        // Session 1 on A is session 2 on B; A is peer 0 in it, B peer 1.
        return Join(a, 1, 0, b, 2, 1) && Join(b, 2, 1, a, 1, 0) && a.channels.network && b.channels.network;
    }
    static bool Join(ChannelSide& side, S32 session, S32 localPeer, ChannelSide& other, S32 otherSession,
                     S32 otherPeer)
    {
        if (side.rig.CreateSession(session).HasFailed())
            return false;
        session::internal::inEvent::PeerDiscovered discovered;
        CopyableContainer<SecureKey> key;
        key.value.Set(kKey);
        session::SessionInfo summary;
        summary.SetLocalPeerId(localPeer);
        discovered.Init(nullptr, session, otherPeer, otherSession, other.host.Descriptor(), key, summary,
                        Vorn::Vector<U8>());
        if (side.rig.main.NetInvoke(discovered).HasFailed())
            return false;
        side.rig.localPeerId = localPeer;
        side.rig.Notify<session::outEvent::PeerConnected>(session, otherPeer);
        peerChannel::inEvent::AddChannelHandler add;
        add.sessionRefId = session;
        add.channelTypeId = kChannel;
        add.handlerRefId = 1;
        StreamPackerElement* main = side.rig.main.GetPeerChannelElement(session);
        return main && static_cast<PeerChannelManager_Main*>(main)->NetInvoke(add).HasSucceeded();
    }
    bool Connected()
    {
        const PeerProxy* ab = a.host.Network().FindPeerProxy(b.host.Descriptor(), kKey);
        const PeerProxy* ba = b.host.Network().FindPeerProxy(a.host.Descriptor(), kKey);
        return ab && ba && ab->state == PeerProxyState_Connected && ba->state == PeerProxyState_Connected;
    }
    // A network tick of each engine in turn, as the engine's network half runs it: receive and
    // update, then a packing pass.
    void Pump()
    {
        ++clock.now;
        a.rig.clock.now = b.rig.clock.now = clock.now;
        for (ChannelSide* side : {&a, &b})
        {
            side->host.Pump();
            if (side->rig.started)
                side->rig.network.Run();
        }
    }
    bool Send(int side)
    {
        U8 bytes[kMessageBytes];
        FillMessage(bytes, sent[side]++);
        message.bytes.Set(bytes, kMessageBytes);
        DeliveringChannel* network = (side == 0 ? a : b).channels.network;
        return network->SendPeerUnicast(side == 0 ? 1 : 0, kChannel, kOrderedEntry, message).HasSucceeded();
    }
    Arrivals& Received(int side) { return (side == 0 ? a : b).channels.arrivals; }
    void CountDatagrams(TrafficStats* statsA, TrafficStats* statsB)
    {
        a.host.Network().GetSocketHolder()->GetRealSocket()->AttachTrafficStats(statsA);
        b.host.Network().GetSocketHolder()->GetRealSocket()->AttachTrafficStats(statsB);
    }
};

using ChannelPair = ChannelPairOf<false>;
using RegulatedChannelPair = ChannelPairOf<true>;

// ---- ENet: two hosts, one peer each way, one channel ----

struct ENetPair
{
    ENetHost* a = nullptr;
    ENetHost* b = nullptr;
    ENetPeer* toB = nullptr;
    ENetPeer* toA = nullptr;
    Arrivals arrivals[2];
    U32 sent[2] = {};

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
    void Service(ENetHost* host, Arrivals& received)
    {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT && host == b)
                toA = event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                received.Take(event.packet->data, U32(event.packet->dataLength));
                enet_packet_destroy(event.packet);
            }
        }
    }
    void Pump()
    {
        Service(a, arrivals[0]);
        Service(b, arrivals[1]);
    }
    bool Send(int side)
    {
        U8 bytes[kMessageBytes];
        FillMessage(bytes, sent[side]++);
        ENetPacket* packet = enet_packet_create(bytes, kMessageBytes, ENET_PACKET_FLAG_RELIABLE);
        return packet && enet_peer_send(side == 0 ? toB : toA, 0, packet) == 0;
    }
    Arrivals& Received(int side) { return arrivals[side]; }
    U64 Datagrams() const { return U64(a->totalSentPackets) + U64(b->totalSentPackets); }
};

// ---- The runs, alike for every pair ----

// Pumps without an arrival after which a run gives up.
constexpr U32 kStallPumps = 100000;

// One batch each way, at most perPump sends a side between pumps (0: as many as the window
// takes); false when a send was refused or the messages stopped arriving. Counts the pumps.
template <class Pair>
bool RunBatch(Pair& pair, U64 batch, U64 perPump, U64& pumps)
{
    const U64 startA = pair.Received(0).count;
    const U64 startB = pair.Received(1).count;
    U64 sentToA = 0;
    U64 sentToB = 0;
    U64 arrived = 0;
    for (U32 idle = 0; pair.Received(0).count < startA + batch || pair.Received(1).count < startB + batch;)
    {
        const U64 limit = perPump == 0 ? batch : perPump;
        for (U64 n = 0;
             n < limit && sentToB < batch && sentToB - (pair.Received(1).count - startB) < kInFlight;
             ++n, ++sentToB)
            if (!pair.Send(0))
                return false;
        for (U64 n = 0;
             n < limit && sentToA < batch && sentToA - (pair.Received(0).count - startA) < kInFlight;
             ++n, ++sentToA)
            if (!pair.Send(1))
                return false;
        pair.Pump();
        ++pumps;
        const U64 now = pair.Received(0).count + pair.Received(1).count;
        idle = now == arrived ? idle + 1 : 0;
        arrived = now;
        if (idle == kStallPumps)
            return false;
    }
    return true;
}

// Pumps until the side has received the count; false when nothing more arrives.
template <class Pair>
bool PumpUntil(Pair& pair, int side, U64 count)
{
    for (U32 idle = 0; pair.Received(side).count < count; ++idle)
    {
        if (idle == kStallPumps)
            return false;
        pair.Pump();
    }
    return true;
}

template <class Pair>
void NoteFaults(benchmark::State& state, Pair& pair)
{
    if (pair.Received(0).faults != 0 || pair.Received(1).faults != 0)
    {
        gFaults = true;
        state.SkipWithError("messages arrived out of order or damaged");
    }
}

template <class Pair>
void Batch(benchmark::State& state)
{
    Pair pair;
    if (!pair.Start())
    {
        state.SkipWithError("start-up failed");
        return;
    }
    const U64 batch = U64(state.range(0));
    const U64 perPump = U64(state.range(1));
    // One batch untimed first: what a side makes once (buffers, prototypes) is not a message's.
    U64 pumps = 0;
    if (!RunBatch(pair, batch, perPump, pumps))
    {
        state.SkipWithError("a send was refused or the messages stopped arriving");
        return;
    }
    U64 messages = 0;
    pumps = 0;
    for (auto _ : state)
    {
        if (!RunBatch(pair, batch, perPump, pumps))
            return state.SkipWithError("a send was refused or the messages stopped arriving");
        messages += 2 * batch;
    }
    NoteFaults(state, pair);
    state.SetItemsProcessed(S64(messages));
    state.counters["pumps"] = double(pumps) / double(state.iterations());
}

template <class Pair>
void RoundTrip(benchmark::State& state)
{
    Pair pair;
    if (!pair.Start())
    {
        state.SkipWithError("start-up failed");
        return;
    }
    for (auto _ : state)
    {
        const U64 atB = pair.Received(1).count + 1;
        const U64 atA = pair.Received(0).count + 1;
        if (!pair.Send(0) || !PumpUntil(pair, 1, atB) || !pair.Send(1) || !PumpUntil(pair, 0, atA))
            return state.SkipWithError("a message did not arrive");
    }
    NoteFaults(state, pair);
}

// The datagrams of one batch each way, per message.
template <class Pair>
double NimbralDatagrams()
{
    Pair pair;
    if (!pair.Start())
        return 0.0;
    TrafficStats statsA, statsB;
    pair.CountDatagrams(&statsA, &statsB);
    U64 pumps = 0;
    const bool ran = RunBatch(pair, kBatch, 0, pumps);
    const S64 datagrams = statsA.SentPackets().GetTotal() + statsB.SentPackets().GetTotal();
    pair.CountDatagrams(nullptr, nullptr);
    gFaults |= !ran || pair.Received(0).faults != 0 || pair.Received(1).faults != 0;
    return ran ? double(datagrams) / double(2 * kBatch) : 0.0;
}

double ENetDatagrams()
{
    ENetPair pair;
    if (!pair.Start())
        return 0.0;
    const U64 before = pair.Datagrams();
    U64 pumps = 0;
    const bool ran = RunBatch(pair, kBatch, 0, pumps);
    gFaults |= !ran || pair.Received(0).faults != 0 || pair.Received(1).faults != 0;
    return ran ? double(pair.Datagrams() - before) / double(2 * kBatch) : 0.0;
}

BENCHMARK_TEMPLATE(Batch, SessionPair)
    ->Name("Batch/Nimbral")
    ->Args({kBatch, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, ChannelPair)
    ->Name("Batch/NimbralChannel")
    ->Args({kBatch, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, ENetPair)
    ->Name("Batch/ENet")
    ->Args({kBatch, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, SessionPair)
    ->Name("BatchWall/Nimbral")
    ->Args({kBatch, 0})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, ChannelPair)
    ->Name("BatchWall/NimbralChannel")
    ->Args({kBatch, 0})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, ENetPair)
    ->Name("BatchWall/ENet")
    ->Args({kBatch, 0})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, SessionPair)
    ->Name("Paced/Nimbral")
    ->Args({kBatch, kPaced})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, ChannelPair)
    ->Name("Paced/NimbralChannel")
    ->Args({kBatch, kPaced})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, ENetPair)
    ->Name("Paced/ENet")
    ->Args({kBatch, kPaced})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch, RegulatedChannelPair)
    ->Name("Regulated/NimbralChannel")
    ->Args({kBatch, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(RoundTrip, SessionPair)
    ->Name("RoundTrip/Nimbral")
    ->Iterations(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RoundTrip, ChannelPair)
    ->Name("RoundTrip/NimbralChannel")
    ->Iterations(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RoundTrip, ENetPair)
    ->Name("RoundTrip/ENet")
    ->Iterations(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    const int result = GavBench::fRunWithRatios(
        argc, argv, "Nimbral's reliable messages against ENet",
        {
            {"session messages, window full: processor time per message",
             "Batch/Nimbral/10000/0/iterations:3", "Batch/ENet/10000/0/iterations:3"},
            {"session messages, window full: wall time per message (1/throughput)",
             "BatchWall/Nimbral/10000/0/iterations:3/real_time",
             "BatchWall/ENet/10000/0/iterations:3/real_time"},
            {"session messages, 8 sends a pump: processor time per message",
             "Paced/Nimbral/10000/8/iterations:3", "Paced/ENet/10000/8/iterations:3"},
            {"session messages: round trip", "RoundTrip/Nimbral/iterations:2000/real_time",
             "RoundTrip/ENet/iterations:2000/real_time"},
            {"session messages: round trip, processor time", "RoundTrip/Nimbral/iterations:2000/real_time",
             "RoundTrip/ENet/iterations:2000/real_time", true},
            {"peer channel, window full: processor time per message",
             "Batch/NimbralChannel/10000/0/iterations:3", "Batch/ENet/10000/0/iterations:3"},
            {"peer channel, window full: wall time per message (1/throughput)",
             "BatchWall/NimbralChannel/10000/0/iterations:3/real_time",
             "BatchWall/ENet/10000/0/iterations:3/real_time"},
            {"peer channel, 8 sends a pump: processor time per message",
             "Paced/NimbralChannel/10000/8/iterations:3", "Paced/ENet/10000/8/iterations:3"},
            {"peer channel, regulator on, window full: processor time per message",
             "Regulated/NimbralChannel/10000/0/iterations:3", "Batch/ENet/10000/0/iterations:3"},
            {"peer channel: round trip", "RoundTrip/NimbralChannel/iterations:2000/real_time",
             "RoundTrip/ENet/iterations:2000/real_time"},
            {"peer channel: round trip, processor time", "RoundTrip/NimbralChannel/iterations:2000/real_time",
             "RoundTrip/ENet/iterations:2000/real_time", true},
        });
    // NIMBRAL_BENCH_NO_COUNT=1 leaves the counting batches out (for a profile of the timed runs).
    if (!std::getenv("NIMBRAL_BENCH_NO_COUNT"))
    {
        gSessionDatagrams = NimbralDatagrams<SessionPair>();
        gChannelDatagrams = NimbralDatagrams<ChannelPair>();
        gENetDatagrams = ENetDatagrams();
    }
    std::printf("  datagrams sent per message: session messages %.3f, peer channel %.3f, ENet %.3f\n",
                gSessionDatagrams, gChannelDatagrams, gENetDatagrams);
    if (gFaults)
    {
        std::printf("  FAULT: messages arrived out of order, twice or damaged\n");
        return 1;
    }
    return result;
}
