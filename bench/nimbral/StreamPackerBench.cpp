// One packing pass over 32 peer streams (4 sessions of 8 peers) whose peer-channel and object
// owners write fixed blocks, against memcpy of the same bytes; the pass's counters give the ratio
// of the two times and the bits each packet spends on framing.
#include "nimbral/testing/StreamPackerRig.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
using namespace nimbral;
using namespace nimbral::sonvel;

// Each packet carries 128 + 1024 = 1152 bytes of content, so a pass over 4 * 8 = 32 streams moves
// 36864 bytes. Both memcpy loops copy that same total, so a change to these sizes or counts alters
// both sides of the ratio together.
constexpr U32 kPeerChannelBytes = 128;
constexpr U32 kObjectBytes = 1024;
constexpr U32 kSessions = 4;
constexpr U32 kPeersPerSession = 8;
constexpr U32 kStreams = kSessions * kPeersPerSession;

// Writes the same block for every peer, byte-wise, and has nothing more to send.
class BenchOwner : public StreamPackerElement
{
public:
    explicit BenchOwner(U32 bytes) : data(bytes, 0x5A) {}
    bool SerializeContent(const PackContext&, BitStream& writer) noexcept override
    {
        // WriteBits counts in bits, hence the factor 8: the 128-byte block goes out as 1024 bits
        // and the 1024-byte block as 8192.
        writer.WriteBits(data.data(), U32(data.size()) * 8);
        return false;
    }
    void DeserializeContent(const UnpackContext&, BitStream&) noexcept override {}
    void OnSessionPeerDiscovered(S32, S32, const PeerDescriptor&, U32, U32,
                                 TransmissionWindow&) noexcept override
    {
    }
    void OnSessionPeerGone(S32, S32, const PeerDescriptor&, U32) noexcept override {}
    std::vector<U8> data;
};

class BenchOwners : public StreamElementFactory
{
public:
    // Two kinds get an element and any other kind gets null. The element comes from new and goes
    // back through DestroyElement, which must stay its matching delete.
    StreamPackerElement* CreateElement(StreamElementKind kind, S32, bool) noexcept override
    {
        if (kind == StreamElementKind::MainPeerChannel)
            return new BenchOwner(kPeerChannelBytes);
        if (kind == StreamElementKind::MainObject)
            return new BenchOwner(kObjectBytes);
        return nullptr;
    }
    void DestroyElement(StreamElementKind, StreamPackerElement* element) noexcept override { delete element; }
};

void BM_StreamPackerPass(benchmark::State& state)
{
    Testing::StreamPackerRig rig;
    BenchOwners owners;
    rig.log.mLogger.SetGlobalLevel(1);
    rig.Start(nullptr, &owners);
    for (U32 session = 0; session < kSessions; ++session)
    {
        rig.CreateSession(S32(session));
        for (U32 peer = 0; peer < kPeersPerSession; ++peer)
            rig.AddPeer(S32(session), S32(2 + peer), peer);
    }
    U64 packets = 0;
    U64 framingBits = 0;
    std::chrono::steady_clock::duration packing{};
    // The pass is clocked by hand as well as by the library, because the ratio needs the raw
    // packing time as a duration.
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        rig.network.Run();
        packing += std::chrono::steady_clock::now() - start;
        // Settling and freeing the packets is bookkeeping, so it stays out of the reported time.
        // It still has to happen here, before the next pass.
        state.PauseTiming();
        for (size_t i = 0; i < rig.port.sent.size(); ++i)
        {
            const PeerPacket& packet = *rig.port.sent[i].packet;
            // What remains after the 9216 content bits is framing: a packet whose stream runs 9300
            // bits past its content start adds 84. The stream must be read before the packet is
            // freed.
            framingBits += packet.stream.GetWritePosition() - packet.GetContentStart() -
                           8 * (kPeerChannelBytes + kObjectBytes);
            rig.port.Settle(i, false);
            Testing::FakeStreamPort::Free(rig.port.sent[i].packet);
        }
        packets += rig.port.sent.size();
        // Settle takes an index into this list, so it is emptied after the loop, and the next pass
        // then counts just its own packets.
        rig.port.sent.clear();
        state.ResumeTiming();
    }
    // Ten iterations must yield exactly 320 packets. A run that sent nothing also ends here,
    // before the packet count is used as a divisor.
    if (packets != U64(state.iterations()) * kStreams)
    {
        state.SkipWithError("a stream was not packed");
        return;
    }
    // memcpy of the same bytes, as many times.
    const size_t bytes = size_t(kStreams) * (kPeerChannelBytes + kObjectBytes);
    std::vector<U8> source(bytes, 0x5A);
    std::vector<U8> target(bytes);
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    {
        std::memcpy(target.data(), source.data(), bytes);
        // These two calls make the copied bytes count as used, so the compiler can't drop the
        // memcpy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    const auto copying = std::chrono::steady_clock::now() - start;
    state.SetBytesProcessed(state.iterations() * S64(bytes));
    state.counters["framing_bits_per_packet"] = double(framingBits) / double(packets);
    // Both times cover the same number of iterations, so the totals divide directly. A copy time
    // of zero ticks becomes 1 to avoid dividing by zero.
    state.counters["time_vs_memcpy"] =
        double(packing.count()) / double(copying.count() ? copying.count() : 1);
}
BENCHMARK(BM_StreamPackerPass);

void BM_StreamPackerPass_Memcpy(benchmark::State& state)
{
    const size_t bytes = size_t(kStreams) * (kPeerChannelBytes + kObjectBytes);
    std::vector<U8> source(bytes, 0x5A);
    std::vector<U8> target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * S64(bytes));
}
BENCHMARK(BM_StreamPackerPass_Memcpy);
} // namespace

BENCHMARK_MAIN();
