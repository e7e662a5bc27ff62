// Acknowledged packets per second through two peer managers on loopback, against the same number
// of datagrams of the same size through two raw sockets (sendto and recvfrom only). Both directions
// carry traffic, as in a game: each side's packets carry the acknowledgements of the other's. The
// ratio of the two rates is the figure that matters; the repetitions of the two are interleaved in
// one run and the ratio of their medians printed.
#include "support/RatioMain.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include <benchmark/benchmark.h>

namespace
{
using namespace nimbral;
using namespace nimbral::sonvel;

constexpr U64 kBenchKey = 0xBE4C4ull;
constexpr U32 kBenchGroup = 1;
constexpr U32 kBenchPayloadBytes = 64;

class BenchConfirmations : public TransmissionResultListener
{
public:
    EResult OnTransmissionResult(U32 status, U32) noexcept override
    {
        confirmed += status == 0;
        return EResult::Ok;
    }
    U64 confirmed = 0;
};

class BenchSink : public PeerPacketHandler
{
public:
    explicit BenchSink(PeerManager_Network& manager) : manager(manager) {}
    EResult OnPacket(BasePacket* packet) noexcept override
    {
        manager.ReleasePacket(packet);
        return EResult::Ok;
    }
    PeerManager_Network& manager;
};

void BM_PeerManagers(benchmark::State& state)
{
    Testing::ManualClock clock(1000);
    Testing::PeerManagerHost a(Testing::PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock);
    Testing::PeerManagerHost b(Testing::PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock);
    if (!a.Start() || !b.Start())
    {
        state.SkipWithError("start-up failed");
        return;
    }
    a.Network().ReachPeer(b.Descriptor(), kBenchKey, kBenchGroup, false);
    b.Network().ReachPeer(a.Descriptor(), kBenchKey, kBenchGroup, false);
    const auto pump = [&]
    {
        ++clock.now;
        a.Pump();
        b.Pump();
    };
    for (int i = 0;
         i < 2000 &&
         !(a.Network().GetConnectionCount() && b.Network().GetConnectionCount() &&
           a.Network().FindPeerProxy(b.Descriptor(), kBenchKey)->state == PeerProxyState_Connected &&
           b.Network().FindPeerProxy(a.Descriptor(), kBenchKey)->state == PeerProxyState_Connected);
         ++i)
        pump();
    BenchSink sinkA(a.Network());
    BenchSink sinkB(b.Network());
    a.Network().AddPacketHandler(EPacketType_Stream, &sinkA);
    b.Network().AddPacketHandler(EPacketType_Stream, &sinkB);
    BenchConfirmations confirmations;
    const U16 toB = a.Network().GetConnectionId(b.Descriptor(), kBenchKey);
    const U16 toA = b.Network().GetConnectionId(a.Descriptor(), kBenchKey);
    const U8 payload[kBenchPayloadBytes] = {};
    const auto fill = [&](Testing::PeerManagerHost& host, U16 connection)
    {
        for (PeerPacket* packet = nullptr;
             host.Network().GetPacket(EPacketType_Stream, connection, kBenchGroup, packet);)
        {
            packet->stream.WriteBits(payload, 8 * kBenchPayloadBytes);
            host.Network().SendPacket(&confirmations, packet, kBenchGroup);
        }
    };
    const U64 batch = U64(state.range(0));
    U64 total = 0;
    for (auto _ : state)
    {
        const U64 target = confirmations.confirmed + batch;
        while (confirmations.confirmed < target)
        {
            fill(a, toB);
            fill(b, toA);
            pump();
        }
        total += batch;
    }
    state.SetItemsProcessed(S64(total));
    a.Network().RemovePacketHandler(EPacketType_Stream);
    b.Network().RemovePacketHandler(EPacketType_Stream);
}
BENCHMARK(BM_PeerManagers)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RawSockets(benchmark::State& state)
{
    Socket first(nullptr, Socket::UDP);
    Socket second(nullptr, Socket::UDP);
    if (!first.Open() || !second.Open() || !first.Bind(IpAddress("127.0.0.2", 0)) ||
        !second.Bind(IpAddress("127.0.0.3", 0)))
    {
        state.SkipWithError("sockets failed");
        return;
    }
    // A datagram of the peer packet's size: 64 bytes of content after a 34-byte header.
    U8 datagram[kBenchPayloadBytes + 34] = {};
    U8 buffer[3000];
    const U64 batch = U64(state.range(0));
    U64 total = 0;
    for (auto _ : state)
    {
        for (U64 i = 0; i < batch; i += 2)
        {
            IpAddress from;
            first.SendTo(second.GetIpAddress(), datagram, sizeof(datagram));
            second.SendTo(first.GetIpAddress(), datagram, sizeof(datagram));
            while (second.ReceiveFrom(from, buffer, sizeof(buffer)) <= 0)
            {
            }
            while (first.ReceiveFrom(from, buffer, sizeof(buffer)) <= 0)
            {
            }
        }
        total += batch;
    }
    state.SetItemsProcessed(S64(total));
}
BENCHMARK(BM_RawSockets)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(
        argc, argv, "Acknowledged packets through two peer managers against raw sockets",
        {{"processor time per packet", "BM_PeerManagers/10000", "BM_RawSockets/10000"}});
}
