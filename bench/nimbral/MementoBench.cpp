// One frame of a 32-member memento on its master: the sampling (eight members change), the diff
// into the network memento and each of 32 peers' touched bits, and the serialisation of every
// peer's payload; against copying the same payload bytes to the 32 peers.
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/objects/AgentMemento.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/StreamPacketPorts.hpp"

#include "support/RatioMain.hpp"

#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using namespace nimbral;
using namespace nimbral::sonvel;

// Eight changes a frame pass over all 32 members in four frames. The mask in the memcpy twin is a
// U32 with one bit per member, so this cannot exceed 32 there.
constexpr U32 kMembers = 32;
constexpr U32 kPeers = 32;
constexpr U32 kChanged = 8;

class WideMemento : public DataContainerOf<WideMemento>
{
public:
    NIMBRAL_DYNAMIC_TYPE(WideMemento, "bench::WideMemento", DataContainer)
    template <size_t... I>
    auto Tie(std::index_sequence<I...>) noexcept
    {
        return std::tie(m[I]...);
    }
    // Yields references to m[0] through m[31] in index order, so the tuple follows the array
    // without a hand-written list.
    auto Members() noexcept { return Tie(std::make_index_sequence<kMembers>()); }
    template <size_t... I>
    static std::array<UInt32Member, kMembers> Make(WideMemento* self, std::index_sequence<I...>)
    {
        return {((void)I, UInt32Member{self})...};
    }
    std::array<UInt32Member, kMembers> m = Make(this, std::make_index_sequence<kMembers>());
};

using ClockContext = Testing::ClockedLogContext;

// The application's side: each sampling changes the next eight members.
class Sampler : public ObjectEventPoster
{
public:
    EResult PostEvent(Event& event, S32) noexcept override
    {
        if (IsA<object::outFunc::WriteMemento>(event))
        {
            // The cast is unchecked. It holds because WideMemento is the only type Master
            // registers in its factory and the one its single protocol entry names.
            auto& memento = static_cast<WideMemento&>(*static_cast<object::outFunc::WriteMemento&>(event).container);
            // With next = 24, members 24 to 31 are set and next wraps to 0. value rises with each
            // sampling, so a member that comes round again gets a value other than its last.
            for (U32 i = 0; i < kChanged; ++i)
                memento.m[(next + i) % kMembers].Set(value);
            next = (next + kChanged) % kMembers;
            ++value;
        }
        return EResult::Ok;
    }
    U32 next = 0;
    U32 value = 1;
};

struct Master
{
    Master()
    {
        log.mLogger.SetGlobalLevel(LOG_ERROR);
        RegisterDefaultFactoryEntry<WideMemento>(factory);
        services.factory = &factory;
        services.poster = &sampler;
        services.touchedBitsPool = &pool;
        services.sessionTime = [](void*, U32) { return 0u; };
        ProtocolEntry entry;
        entry.entryId = NameId("Bench.State");
        entry.kind = AgentMemento::KIND_PULL;
        // The same string as in NIMBRAL_DYNAMIC_TYPE above; the two must change together.
        entry.messageTypeId = NameId("bench::WideMemento");
        entry.transport = AgentMemento::POLICY_CONTAINER_STREAM;
        type.mementos.PushBack(entry);
        ObjectDescriptor descriptor;
        const U8 guid = 0x32;
        descriptor.SetGuid(&guid, 1);
        const SessionPeerId local(0);
        // Peer 0 is the local one and fills all three roles. The receivers are 1 to 32, hence room
        // for 33.
        object = std::make_unique<NetObject>(descriptor, ObjectPeerRoles(local, local, local), kPeers + 1,
                                             nullptr, false);
        object->SetServices(&services);
        object->handlerRefId = 1;
        object->objectRefId = 1;
        object->Build(&log, type);
        object->AttachObserver(&log, &observer);
        for (U32 peer = 1; peer <= kPeers; ++peer)
        {
            // Peer ids start at 1 and the array at 0, so peer 32 uses windows[31].
            windows[peer - 1].Init(&port, &log);
            object->AddSessionPeer(&log, peer, &windows[peer - 1]);
        }
    }
    ~Master()
    {
        // The object was built from type and given pointers to the windows, so it goes before the
        // windows are cleared and the list's storage is freed.
        object.reset();
        for (TransmissionWindow& window : windows)
            window.Clear();
        type.mementos.FreeStorage();
    }
    AgentMemento& Agent() { return static_cast<AgentMemento&>(*object->GetAgents().GetAgent(1)); }
    // One frame; the payload bits written for all peers.
    U32 Frame()
    {
        log.clock += 60;
        // The second argument is the objectRefId set in the constructor. Synchronize and Update
        // run once a frame, so the 32 payloads below share their cost.
        Agent().Synchronize(&log, 1);
        Agent().Update(&log);
        U32 bits = 0;
        for (U32 peer = 1; peer <= kPeers; ++peer)
        {
            // Each peer's packet arrives: its bits are settled before the next frame.
            stream.SetWritePosition(0);
            // The rewind above lets one buffer serve every peer and makes the write position this
            // peer's bit count. packet runs on across peers, so peer 1 opens 1, 33, 65 and so on,
            // rising numbers within its window.
            CTransmissionSlot* slot = windows[peer - 1].Open(&log, ++packet);
            SerializeRecord record;
            record.transmissionId = S32(slot->GetTransmissionId());
            // 32768 bits, the full size of the 4096-byte stream.
            record.bitLimit = 8 * 4096;
            Agent().NetSerialize(&log, &record, peer, stream);
            bits += stream.GetWritePosition();
            slot->SetStatus(&log, CTransmissionSlot::STATUS_SENT);
            slot->OnPacketResult(&log, false);
        }
        return bits;
    }

    ClockContext log;
    ObjectFactory factory;
    Sampler sampler;
    TransmissionTouchedBitsPool pool{"bench.touched", 64, 100000, 0.0f};
    ReplicationServices services;
    ObjectObserverInterface observer;
    ObjectTypeRecord type;
    Testing::FakeStreamPort port;
    TransmissionWindow windows[kPeers];
    U32 packet = 0;
    std::unique_ptr<NetObject> object;
    BitStream stream{4096};
};

void MementoFrame_Nimbral(benchmark::State& state)
{
    Master master;
    master.Frame(); // the first payload of each peer holds every member
    U32 bits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bits = master.Frame());
    // The last frame's total over all 32 peers, not a sum over the run.
    state.counters["bits/frame"] = bits;
    state.SetItemsProcessed(state.iterations() * kPeers);
}
BENCHMARK(MementoFrame_Nimbral);

// The same payload as plain bytes: the changed members with their mask and guard gathered once,
// then copied to each of the peers.
void MementoFrame_Memcpy(benchmark::State& state)
{
    U32 members[kMembers] = {};
    // 37 bytes: eight 4-byte values, a 4-byte mask and one guard byte.
    constexpr U32 kPayload = kChanged * 4 + 4 + 1;
    U8 payload[kPayload] = {};
    U8 out[kPeers][kPayload];
    U32 value = 1, next = 0;
    for (auto _ : state)
    {
        U32 mask = 0;
        for (U32 i = 0; i < kChanged; ++i)
        {
            // With next = 8 the loop sets members 8 to 15 and the mask becomes 0x0000FF00. A
            // value's place in the payload follows i, not the member index; the mask says which
            // members are present.
            const U32 member = (next + i) % kMembers;
            members[member] = value;
            mask |= 1u << member;
            std::memcpy(payload + 4 * i, &members[member], 4);
        }
        std::memcpy(payload + kChanged * 4, &mask, 4);
        payload[kPayload - 1] = 0xAB;
        next = (next + kChanged) % kMembers;
        ++value;
        for (U32 peer = 0; peer < kPeers; ++peer)
        {
            // Each peer has a target of its own, and the DoNotOptimize on it keeps the compiler
            // from dropping copies that nothing reads.
            std::memcpy(out[peer], payload, kPayload);
            benchmark::DoNotOptimize(out[peer]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPeers);
}
BENCHMARK(MementoFrame_Memcpy);
} // namespace

int main(int argc, char** argv)
{
    // A row holds a label, the measured benchmark and its reference. The names are the function
    // names that BENCHMARK registers, so renaming a function means renaming it here too.
    return GavBench::fRunWithRatios(argc, argv, "Nimbral memento agent / memcpy",
                                    {{"32-member memento, 8 changed, to 32 peers / memcpy of the bytes",
                                      "MementoFrame_Nimbral", "MementoFrame_Memcpy"}});
}
