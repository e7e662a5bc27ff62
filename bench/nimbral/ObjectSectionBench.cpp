// The object sections of one frame: 200 masters, each with a changed two-of-four-member memento,
// written for 8 peers in packets of 1400 bytes' budget until nothing is left; against copying the
// same number of bits per packet.
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/AgentMemento.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/StreamPacketPorts.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace nimbral;
using namespace nimbral::sonvel;

constexpr U32 kObjects = 200;
constexpr U32 kPeers = 8;
// 11200 bits, well inside the 32768 bits of the Session's 4096-byte stream.
constexpr U32 kBudgetBits = 1400 * 8;

class QuadMemento : public DataContainerOf<QuadMemento>
{
public:
    NIMBRAL_DYNAMIC_TYPE(QuadMemento, "bench::QuadMemento", DataContainer)
    auto Members() noexcept { return std::tie(a, b, c, d); }
    // Each member is constructed with its container's pointer; Members lists them in the same
    // order.
    UInt32Member a{this}, b{this}, c{this}, d{this};
};

using ClockContext = Testing::ClockedLogContext;

// The application's side: each sampling changes two members.
class Sampler : public ObjectEventPoster
{
public:
    EResult PostEvent(Event& event, S32) noexcept override
    {
        if (IsA<object::outFunc::WriteMemento>(event))
        {
            // The cast is unchecked. It holds because QuadMemento is the only type Session
            // registers and the one its protocol entry names.
            auto& memento = static_cast<QuadMemento&>(*static_cast<object::outFunc::WriteMemento&>(event).container);
            (value & 1 ? memento.a : memento.c).Set(value);
            // b changes at each sampling, while the line above alternates between a and c: value 1
            // gives a = 1 and b = 3, value 2 gives c = 2 and b = 6. d is never set here.
            memento.b.Set(value * 3);
            ++value;
        }
        return EResult::Ok;
    }
    U32 value = 1;
};

struct Session
{
    Session()
    {
        log.mLogger.SetGlobalLevel(LOG_ERROR);
        // This leaves a global pointer to a member, which is why the destructor sets it back to
        // null before the factory goes.
        ObjectFactory::SetCurrent(&factory);
        RegisterDefaultFactoryEntry<QuadMemento>(factory);
        ObjectManager_Common::Parameters parameters;
        // Peer 0 is the local one and the receivers are 1 to 8, hence 9.
        parameters.maxPeers = kPeers + 1;
        parameters.locking = false;
        common = std::make_unique<ObjectManager_Common>(parameters, 0);
        network = std::make_unique<ObjectManager_Network>(3, nullptr, nullptr);
        network->SetCommon(common.get());
        // A copy of the manager's services, with the poster and the session time replaced below.
        // The objects get a pointer to this copy, so it is a member and not a local.
        services = common->GetServices();
        services.poster = &sampler;
        services.sessionTime = [](void*, U32) { return 0u; };
        ProtocolEntry entry;
        entry.entryId = NameId("Bench.State");
        entry.kind = AgentMemento::KIND_PULL;
        entry.messageTypeId = NameId("bench::QuadMemento");
        entry.transport = AgentMemento::POLICY_CONTAINER_STREAM;
        type.mementos.PushBack(entry);
        for (U32 peer = 1; peer <= kPeers; ++peer)
        {
            windows[peer - 1].Init(&port, &log);
            ObjectManager_Common::SessionPeer& record = *common->GetSessionPeer(peer);
            record.present = 1;
            record.routeAdded = 1;
            common->GetObserver().OnPeerDiscovered(&log, peer);
        }
        for (U32 i = 0; i < kObjects; ++i)
        {
            ObjectDescriptor descriptor;
            // The index as two bytes, high byte first: object 199 gets {0, 199}. This keeps the
            // descriptors distinct.
            const U8 guid[2] = {U8(i >> 8), U8(i)};
            descriptor.SetGuid(guid, 2);
            const SessionPeerId local(0);
            auto* object = NewObject<NetObject>(descriptor, ObjectPeerRoles(local, local, local), kPeers + 1,
                                                &factory, false);
            object->SetServices(&services);
            object->objectRefId = S32(i + 1);
            object->Build(&log, type);
            object->SetHandler(1);
            object->AttachObserver(&log, &common->GetObserver());
            common->InsertNetObject(&log, *object);
            object->SetState(NetObject::INITIALIZED);
            object->Synchronize(&log);
            // The name is that of the protocol entry above; the two must change together.
            object->SetRefreshRate(&log, -1, NameId("Bench.State").GetId(), 0, 0, 0);
            for (U32 peer = 1; peer <= kPeers; ++peer)
            {
                object->AddRoute(&log, peer, 0, &windows[peer - 1], 0);
                object->GetRoutes().SetPeerLinkState(1, peer);
                // Every peer knows the object by the same net id, i + 1, which equals its
                // objectRefId and runs from 1 to 200.
                common->InsertPeerNetId(peer, U16(i + 1), *object);
            }
            // A plain pointer for Frame to iterate over; nothing is freed through this vector.
            objects.push_back(object);
        }
    }
    ~Session()
    {
        // The objects are released while both managers still exist. The windows are cleared only
        // afterwards, because the objects' routes were given pointers to them.
        network->ReleaseObjects();
        network.reset();
        common.reset();
        for (TransmissionWindow& window : windows)
            window.Clear();
        type.mementos.FreeStorage();
        ObjectFactory::SetCurrent(nullptr);
    }
    // One frame: every object changes, then each peer's sections until none is left. The packets
    // written; the bits in bits.
    U32 Frame(U32& bits)
    {
        log.clock += 60;
        // All objects are sampled and updated before any peer is written, so the eight peers are
        // sent the same changes and share this cost.
        for (NetObject* object : objects)
        {
            auto& memento = static_cast<AgentMemento&>(*object->GetAgents().GetAgent(1));
            memento.Synchronize(&log, object->objectRefId);
            memento.Update(&log);
        }
        U32 packets = 0;
        bits = 0;
        for (U32 peer = 1; peer <= kPeers; ++peer)
        {
            // Starting with true gives each peer at least one packet, so Frame returns 8 or more.
            bool more = true;
            while (more)
            {
                stream.SetWritePosition(0);
                // packet runs on across peers and frames, so the numbers opened in any one window
                // keep rising.
                CTransmissionSlot* slot = windows[peer - 1].Open(&log, ++packet);
                PackContext context;
                context.sessionPeerId = S32(peer);
                context.budgetBits = kBudgetBits;
                context.transmissionId = slot->GetTransmissionId();
                // The result says whether sections are left for another packet to this peer.
                more = network->SerializeContent(context, stream, true);
                bits += stream.GetWritePosition();
                ++packets;
                slot->SetStatus(&log, CTransmissionSlot::STATUS_SENT);
                slot->OnPacketResult(&log, false);
                // Ends the loop if nothing was written although more was reported, which could
                // otherwise repeat without end. The slot is settled and the packet counted before
                // this test, so an empty packet is part of the returned number.
                if (stream.GetWritePosition() == 0)
                    break;
            }
        }
        return packets;
    }

    ClockContext log;
    ObjectFactory factory;
    Sampler sampler;
    std::unique_ptr<ObjectManager_Common> common;
    std::unique_ptr<ObjectManager_Network> network;
    ReplicationServices services;
    ObjectTypeRecord type;
    Testing::FakeStreamPort port;
    TransmissionWindow windows[kPeers];
    std::vector<NetObject*> objects;
    U32 packet = 0;
    BitStream stream{4096};
};

void ObjectSections_Nimbral(benchmark::State& state)
{
    Session session;
    U32 bits = 0;
    session.Frame(bits); // the first payloads hold every member
    U32 packets = 0, total = 0;
    for (auto _ : state)
    {
        // Frame sets bits to 0 at its start, so after the loop bits and packets describe the last
        // frame, while total covers the whole run.
        benchmark::DoNotOptimize(packets = session.Frame(bits));
        total += packets;
    }
    state.counters["packets/frame"] = packets;
    state.counters["bits/frame"] = bits;
    state.SetItemsProcessed(total);
}
BENCHMARK(ObjectSections_Nimbral);

// The same bits per packet copied as bytes.
void ObjectSections_Memcpy(benchmark::State& state)
{
    Session session;
    U32 bits = 0;
    session.Frame(bits);
    // The frame before this one carries every member, so its counts are discarded; this one gives
    // the sizes of an ordinary frame.
    const U32 packets = session.Frame(bits);
    // The average packet size, rounded up to bytes: 80000 bits in 8 packets would give 10000 bits,
    // so 1250 bytes. packets is at least 8, so the division is defined.
    const U32 bytes = (bits / packets + 7) / 8;
    std::vector<U8> source(bytes, 0x5A), target(bytes);
    U32 total = 0;
    for (auto _ : state)
    {
        // One round copies as many packets as one Frame writes, so the round times of the two
        // benchmarks compare directly.
        for (U32 p = 0; p < packets; ++p)
        {
            std::memcpy(target.data(), source.data(), bytes);
            benchmark::DoNotOptimize(target.data());
        }
        total += packets;
    }
    state.SetItemsProcessed(total);
}
BENCHMARK(ObjectSections_Memcpy);
} // namespace

int main(int argc, char** argv)
{
    // The two names must match the functions registered with BENCHMARK above.
    return GavBench::fRunWithRatios(argc, argv, "Nimbral object sections / memcpy",
                                    {{"200 changed objects to 8 peers, per packet / memcpy of the bits",
                                      "ObjectSections_Nimbral", "ObjectSections_Memcpy"}});
}
