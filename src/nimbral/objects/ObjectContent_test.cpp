#include "nimbral/objects/ObjectManager_Network.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/AgentMemento.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectLog.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectOutgoingMessage.hpp"
#include "nimbral/packer/CTransmissionHistoryMessage.hpp"
#include "nimbral/packer/PeerChannelManager_Common.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/CapturingStats.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace nimbral::sonvel::content_test
{
namespace
{
namespace in = object::inEvent;

class PairMemento : public DataContainerOf<PairMemento>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PairMemento, "test::ContentMemento", DataContainer)
    auto Members() noexcept { return std::tie(a, b); }
    UInt32Member a{this}, b{this};
};

// A member of as many bits as asked, alternating 1 and 0.
class RawBitsMember : public DataMember
{
public:
    using DataMember::DataMember;
    bool Serialize(BitStream& stream) const noexcept override
    {
        for (U32 bit = 0; bit < bits; ++bit)
            if (!stream.WriteBit((bit & 1) == 0))
                return false;
        return true;
    }
    EResult Deserialize(BitStream& stream) noexcept override
    {
        for (U32 bit = 0; bit < bits; ++bit)
        {
            bool value = false;
            if (!stream.ReadBit(value))
                return EResult::Failed;
        }
        return EResult::Ok;
    }
    void CopyFrom(const RawBitsMember& other) noexcept { bits = other.bits; }
    U32 bits = 0;
};

class Blob : public DataContainerOf<Blob>
{
public:
    NIMBRAL_DYNAMIC_TYPE(Blob, "test::ContentBlob", DataContainer)
    auto Members() noexcept { return std::tie(raw); }
    RawBitsMember raw{this};
};

class Empty : public DataContainerOf<Empty>
{
public:
    NIMBRAL_DYNAMIC_TYPE(Empty, "test::ContentEmpty", DataContainer)
    auto Members() noexcept { return std::tie(); }
};

// The application: fills the master's memento when asked, keeps what the replica read.
class AppPoster : public ObjectEventPoster
{
public:
    EResult PostEvent(Event& event, S32) noexcept override
    {
        if (IsA<object::outFunc::WriteMemento>(event))
        {
            auto& memento = static_cast<PairMemento&>(*static_cast<object::outFunc::WriteMemento&>(event).container);
            memento.a.Set(a);
            memento.b.Set(b);
        }
        else if (IsA<object::outEvent::ReadMemento>(event))
        {
            const auto& memento = static_cast<const PairMemento&>(
                *static_cast<object::outEvent::ReadMemento&>(event).container);
            reads.push_back({memento.a.Get(), memento.b.Get()});
        }
        return EResult::Ok;
    }
    U32 a = 0, b = 0;
    std::vector<std::vector<U32>> reads;
};

// What the network half gives the session's peer channel: each send's entry, target and a copy
// of its message.
struct Channel : Handler
{
    struct Sent
    {
        std::string entry;
        S32 to;
        OwnedDataContainer message;
    };
    EResult OnEvent(Event& event) noexcept override
    {
        if (auto* send = dynamic_cast<peerChannel::inEvent::Send*>(&event))
        {
            entries.push_back(NameText(send->protocolEntryId));
            Sent& sent = queue.emplace_back();
            sent.entry = entries.back();
            sent.to = send->peer;
            if (send->container.Get())
                sent.message.SetCopy(*send->container.Get());
        }
        return EResult::Ok;
    }
    std::vector<std::string> entries;
    std::vector<Sent> queue;
};

using ClockContext = Testing::ClockedLogContext;

// One object, its master on peer 0 and its replica on peer 1, each side a network half with its
// object table; the routes between them have their windows, as a joined session gives them.
class ObjectContentTest : public Vorn::Testing::LeakChecked
{
protected:
    struct Side
    {
        Side(U32 local, CoreImpl* core, const ObjectTypeRegistry_Common* registry)
            : common(parameters(), local), net(local == 0 ? 3 : 4, core, registry)
        {
            common.SetNetwork(&net);
            net.SetCommon(&common);
        }
        static ObjectManager_Common::Parameters parameters()
        {
            ObjectManager_Common::Parameters p;
            p.maxPeers = 4;
            p.locking = false;
            return p;
        }
        ObjectManager_Common common;
        ObjectManager_Network net;
        Channel channel;
    };

    void SetUp() override
    {
        LeakChecked::SetUp();
        log = std::make_unique<ClockContext>();
        ObjectFactory::SetCurrent(&factory);
        RegisterDefaultFactoryEntry<PairMemento>(factory);
        RegisterDefaultFactoryEntry<Blob>(factory);
        RegisterDefaultFactoryEntry<Empty>(factory);
        registry = std::make_unique<ObjectTypeRegistry_Common>();
        const NameId type("ContentTower");
        const U32 rates[3] = {0, 0, 0};
        ASSERT_EQ(registry->AddObjectType(type, NameId("nimbral::sonvel::ObjectDescriptor"), 0).GetCode(), EResult::Ok);
        ASSERT_EQ(registry->AddObjectProtocolEntry(type, "broadcast", NameId("Tower.Fire"), NameId("test::ContentBlob"),
                                                   "Reliable", 0).GetCode(), EResult::Ok);
        ASSERT_EQ(registry->AddObjectProtocolEntry(type, "broadcast", NameId("Tower.Empty"), NameId("test::ContentEmpty"),
                                                   "Reliable", 0).GetCode(), EResult::Ok);
        ASSERT_EQ(registry->AddObjectProtocolEntry(type, "message", NameId("Tower.Ask"), NameId("test::ContentBlob"),
                                                   "Reliable", 0).GetCode(), EResult::Ok);
        ASSERT_EQ(registry->AddObjectMementoEntry(type, "PullMemento", NameId("Tower.State"),
                                                  NameId("test::ContentMemento"), "NetDataContainerStream", 0, rates)
                      .GetCode(),
                  EResult::Ok);
        RegisterReplicationMessageEntries(factory);
        ASSERT_EQ(registry->Validate(&factory).GetCode(), EResult::Ok);
        record = registry->FindObjectType(type.GetId());
        ASSERT_NE(record, nullptr);
        // The network halves log and read the clock through an engine.
        CoreSettings settings;
        settings.useNetworkThread = 0;
        settings.logOutput = coreLog.output;
        settings.defaultLogLevel = LOG_INFO;
        core = CreateCore();
        ASSERT_NE(core, nullptr);
        ASSERT_TRUE(core->Startup(settings).HasSucceeded());
        for (Testing::RecordingHandler& handler : handlers)
            ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&handler).HasSucceeded());
        for (U32 peer : {0u, 1u})
        {
            sides[peer] = std::make_unique<Side>(peer, &core->GetHolder().GetMain(), registry.get());
            Side& side = *sides[peer];
            side.common.networkDispatch = &side.channel;
            side.net.SetTicks(&ticks);
            services[peer] = side.common.GetServices();
            services[peer].poster = &app;
            services[peer].sessionTime = [](void* user, U32) { return static_cast<ClockContext*>(user)->clock; };
            services[peer].sessionTimeUser = log.get();
            const U32 other = 1 - peer;
            ObjectManager_Common::SessionPeer& remote = *side.common.GetSessionPeer(other);
            remote.present = 1;
            remote.routeAdded = 1;
            side.common.GetObserver().OnPeerDiscovered(log.get(), other);
        }
        master = Make(0, 0x31, 5);
        replica = Make(1, 0x31, 6);
        // Each side learns the other's id of the object.
        ASSERT_EQ(Common(0).InsertPeerNetId(1, replica->GetNetId(1), *master).GetCode(), EResult::Ok);
        ASSERT_EQ(Common(1).InsertPeerNetId(0, master->GetNetId(0), *replica).GetCode(), EResult::Ok);
    }
    void TearDown() override
    {
        for (auto& side : sides)
            side.reset();
        registry.reset();
        if (core)
        {
            for (Testing::RecordingHandler& handler : handlers)
            {
                core->GetHolder().GetMain().RemoveHandler(&handler);
                handler.Clear();
            }
            core->Destroy();
        }
        ObjectFactory::SetCurrent(nullptr);
        UnregisterReplicationMessageEntries(factory);
        factory.Clear();
        log.reset();
        LeakChecked::TearDown();
    }
    ObjectManager_Common& Common(U32 peer) { return sides[peer]->common; }
    ObjectManager_Network& Net(U32 peer) { return sides[peer]->net; }

    // The object on the peer (the master on peer 0), initialised, in the table, bound to a proxy of
    // the handle and routed to the other peer.
    NetObject* Make(U32 peer, U8 guid, S32 handle)
    {
        ObjectDescriptor descriptor;
        descriptor.SetObjectType(NameId("ContentTower"));
        descriptor.SetGuid(&guid, 1);
        const SessionPeerId host(0), local(peer);
        auto* object = NewObject<NetObject>(descriptor, ObjectPeerRoles(host, host, local), 4, &factory, false);
        object->SetServices(&services[peer]);
        object->objectRefId = handle;
        EXPECT_EQ(object->Build(log.get(), *record).GetCode(), EResult::Ok);
        object->SetHandler(handlers[peer].GetRefId());
        object->AttachObserver(log.get(), &Common(peer).GetObserver());
        EXPECT_EQ(Common(peer).InsertNetObject(log.get(), *object).GetCode(), EResult::Ok);
        object->SetState(NetObject::INITIALIZED);
        // A master is ready at its first pass; its memento may go out at every packet.
        if (peer == 0)
        {
            object->Synchronize(log.get());
            object->SetRefreshRate(log.get(), -1, NameId("Tower.State").GetId(), 0, 0, 0);
        }
        const U32 other = 1 - peer;
        object->AddRoute(log.get(), other, 0, &windows[peer], 0);
        object->GetRoutes().SetPeerLinkState(1, other);
        ObjectProxy* proxy = Net(peer).TakeProxy();
        proxy->handle = handle;
        proxy->guid = object->GetGuid();
        proxy->role = peer == 0 ? ObjectProxy::ROLE_MASTER : ObjectProxy::ROLE_REPLICA;
        proxy->setUp = 1;
        proxy->active = 1;
        proxy->bound = 1;
        proxy->netObject = object;
        proxy->handler = handlers[peer].GetRefId();
        proxy->descriptor.Set(descriptor);
        object->SetProxy(proxy);
        EXPECT_EQ(Net(peer).AddObjectProxy(proxy).GetCode(), EResult::Ok);
        return object;
    }
    AgentMemento& MasterMemento() { return static_cast<AgentMemento&>(*master->GetAgents().GetAgent(1)); }
    // The master samples the application's values and has them to send.
    void Change(U32 a, U32 b)
    {
        app.a = a;
        app.b = b;
        log->clock += 40;
        MasterMemento().Synchronize(log.get(), 5);
        MasterMemento().Update(log.get());
    }
    // The master's object section for peer 1 within the budget.
    bool Section(BitStream& stream, U32 budget, bool priority = true)
    {
        PackContext context;
        context.sessionPeerId = 1;
        context.budgetBits = budget;
        context.transmissionId = 1;
        context.passNumber = 77;
        return Net(0).SerializeContent(context, stream, priority);
    }
    // Peer 1 reads a section of the length from peer 0; the bits it consumed.
    U32 Read(BitStream& stream, U32 start, U32 length)
    {
        UnpackContext context;
        context.lengthBits = length;
        context.sessionPeerId = 0;
        stream.SetReadPosition(start);
        const U32 end = stream.GetWritePosition();
        stream.SetWritePosition(start + length);
        Net(1).DeserializeContent(context, stream);
        stream.SetWritePosition(end);
        return stream.GetReadPosition() - start;
    }
    static U32 Field(const BitStream& stream, U32 at, U32 bits)
    {
        U32 value = 0;
        for (U32 bit = at; bit < at + bits; ++bit)
            value = value << 1 | U32((stream.GetData()[bit >> 3] >> (7 - (bit & 7))) & 1);
        return value;
    }
    // The records of a section: each record's receiver net id and size.
    static std::vector<std::pair<U16, U32>> Records(BitStream& section)
    {
        std::vector<std::pair<U16, U32>> records;
        U32 at = 0;
        while (at + 14 <= section.GetWritePosition())
        {
            const U32 size = Field(section, at, 14);
            section.SetReadPosition(at + 14);
            U16 netId = 0;
            PeerChannelManager_Common::ReadCompressedU16(section, netId);
            records.emplace_back(netId, size);
            at += 14 + size;
        }
        return records;
    }
    // Hands every queued send of the peer to its target (peer 2 stands for a third peer whose
    // messages the test makes itself); the answers in order.
    std::vector<S32> Deliver(U32 from)
    {
        std::vector<S32> answers;
        auto queue = std::move(sides[from]->channel.queue);
        sides[from]->channel.queue.clear();
        for (Channel::Sent& sent : queue)
        {
            if (sent.to != 0 && sent.to != 1)
                continue;
            peerChannel::outEvent::PeerUnicast unicast;
            unicast.peer = S32(from);
            unicast.protocolEntryId = NameId(sent.entry.c_str(), false, false);
            unicast.container.SetCopy(*sent.message.Get());
            answers.push_back(Net(U32(sent.to)).NetInvoke(unicast).GetCode());
        }
        return answers;
    }
    template <class T>
    size_t Heard(U32 peer)
    {
        return handlers[peer].Count<T>();
    }
    CTransmissionHistoryMessage& MasterQueue()
    {
        return *static_cast<CTransmissionHistoryMessage*>(master->GetAgents().GetMessageAgent().GetPeerRecord(1));
    }
    // The application's broadcast of a blob of the bits, with its option word.
    EResult Broadcast(U32 bits, U32 option = 0)
    {
        in::SendMasterBroadcast send;
        send.objectRefId = 5;
        send.entryId = NameId("Tower.Fire");
        send.option = S32(option);
        Blob blob;
        blob.raw.bits = bits;
        send.container.Set(blob);
        return Net(0).NetInvoke(send);
    }

    std::unique_ptr<ClockContext> log;
    // What the engine logged (the network halves' lines).
    Testing::CapturedLog coreLog;
    Core* core = nullptr;
    // The application's handlers on either peer.
    Testing::RecordingHandler handlers[2];
    ObjectFactory factory;
    std::unique_ptr<ObjectTypeRegistry_Common> registry;
    const ObjectTypeRecord* record = nullptr;
    AppPoster app;
    TransmissionWindow windows[2];
    ReplicationServices services[2];
    std::unique_ptr<Side> sides[2];
    Testing::ManualClock ticks{5000};
    NetObject* master = nullptr;
    NetObject* replica = nullptr;
};
} // namespace

// A changed memento goes out as one record: the 14-bit size counts the bits after it, the record
// names the object by the receiver's own net id, and the replica reads the values back.
TEST_F(ObjectContentTest, ChangedMementoTravelsInOneRecord)
{
    Change(11, 22);
    BitStream section(4096);
    EXPECT_FALSE(Section(section, 3000));
    ASSERT_GT(section.GetWritePosition(), 14u);
    const auto records = Records(section);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, replica->GetNetId(1));
    EXPECT_EQ(records[0].second, section.GetWritePosition() - 14);
    // The route keeps the packet's mark.
    EXPECT_EQ(master->GetRoutes().GetRoute(1)->word, 77u);

    EXPECT_EQ(Read(section, 0, section.GetWritePosition()), section.GetWritePosition());
    replica->Synchronize(log.get());
    ASSERT_FALSE(app.reads.empty());
    EXPECT_EQ(app.reads.back(), (std::vector<U32>{11, 22}));
}

// The record reaches the bandwidth statistics as one object: its GUID and type, its header bits
// (the 14-bit size, the net id and the 2-bit agent mask) and all its bits, with the memento inside;
// a record that does not fit is cancelled.
TEST_F(ObjectContentTest, RecordsReachTheStatistics)
{
    Testing::CapturingStats stats(ticks);
    ASSERT_TRUE(stats.Configure(0x3FF, true, 0));
    Common(0).GetServices().statistics = &stats;
    services[0].statistics = &stats;
    Change(11, 22);
    ASSERT_LT(replica->GetNetId(1), 16u); // a compressed id of 6 bits
    stats.OpenObjectStream();
    BitStream cut(4096);
    EXPECT_TRUE(Section(cut, 40));
    BitStream section(4096);
    EXPECT_FALSE(Section(section, 3000));
    stats.CloseObjectStream(section.GetWritePosition());
    Common(0).GetServices().statistics = nullptr;
    services[0].statistics = nullptr;

    ASSERT_EQ(stats.posted.size(), 1u);
    const auto& objects = stats.Objects();
    ASSERT_EQ(objects.Count(), 1u);
    EXPECT_STREQ(objects[0].name.CStr(), "31");
    EXPECT_EQ(objects[0].typeName, NameId("ContentTower"));
    EXPECT_EQ(objects[0].start, 14u + 6u + 2u);
    EXPECT_EQ(objects[0].size, section.GetWritePosition() - 22u);
    EXPECT_EQ(objects[0].mementos.Count(), 1u);
}

// Thirty free bits write nothing and leave the object for the next packet; so does a receiver net
// id of 0, which ends the pass.
TEST_F(ObjectContentTest, NoRoomOrNoReceiverIdWritesNothing)
{
    Change(1, 2);
    BitStream section(4096);
    EXPECT_TRUE(Section(section, 30));
    EXPECT_EQ(section.GetWritePosition(), 0u);
    auto waiting = Common(0).GetObserver().GetSerializeList(1, true);
    ASSERT_EQ(waiting.Count(), 1u);
    EXPECT_EQ(waiting[0], master);

    const U16 id = master->GetNetId(1);
    ASSERT_EQ(Common(0).RemovePeerNetId(log.get(), 1, id).GetCode(), EResult::Ok);
    EXPECT_TRUE(Section(section, 3000));
    EXPECT_EQ(section.GetWritePosition(), 0u);
    EXPECT_EQ(Common(0).GetObserver().GetSerializeList(1, true).Count(), 1u);

    ASSERT_EQ(Common(0).InsertPeerNetId(1, id, *master).GetCode(), EResult::Ok);
    EXPECT_FALSE(Section(section, 3000));
    EXPECT_EQ(Records(section).size(), 1u);
}

// A peer whose route was not added gets no section.
TEST_F(ObjectContentTest, APeerNotEnabledGetsNothing)
{
    Change(1, 2);
    Common(0).GetSessionPeer(1)->routeAdded = 0;
    BitStream section(4096);
    EXPECT_FALSE(Section(section, 3000));
    EXPECT_EQ(section.GetWritePosition(), 0u);
}

// A record for an object the receiver does not know is skipped by its size and the next one read;
// a size past the section's end ends it; the section is always consumed whole.
TEST_F(ObjectContentTest, UnplaceableRecordsAreSkippedBySize)
{
    Change(5, 6);
    BitStream good(4096);
    ASSERT_FALSE(Section(good, 3000));

    BitStream section(4096);
    // 14-bit size 20, net id 77 ("compressed": whatever its form, the id is unknown), junk.
    const U32 junk = 20;
    for (U32 bit = 14; bit-- > 0;)
        section.WriteBit(((junk >> bit) & 1) != 0);
    PeerChannelManager_Common::WriteCompressedU16(section, 77);
    while (section.GetWritePosition() < 14 + junk)
        section.WriteBit(true);
    section.WriteBitStream(good);
    const U32 length = section.GetWritePosition();
    EXPECT_EQ(Read(section, 0, length), length);
    replica->Synchronize(log.get());
    ASSERT_FALSE(app.reads.empty());
    EXPECT_EQ(app.reads.back(), (std::vector<U32>{5, 6}));

    // The same good record with its size raised past the end: nothing read, the block consumed.
    app.reads.clear();
    Change(7, 8);
    BitStream lying(4096);
    ASSERT_FALSE(Section(lying, 3000));
    const U32 lyingBits = lying.GetWritePosition();
    lying.SetWritePosition(0);
    for (U32 bit = 14; bit-- > 0;)
        lying.WriteBit(((lyingBits >> bit) & 1) != 0);
    lying.SetWritePosition(lyingBits);
    EXPECT_EQ(Read(lying, 0, lyingBits), lyingBits);
    replica->Synchronize(log.get());
    EXPECT_TRUE(app.reads.empty());
    // Fewer than 14 bits left: no record.
    EXPECT_EQ(Read(good, 0, 13), 13u);
}

// Messages of 2048, 2049 and 0 bits give one, two (2048 and 1 bits, the second from byte 256)
// and one part; only the last carries the last flag.
TEST_F(ObjectContentTest, MessagesAreCutInPartsOf2048Bits)
{
    Empty empty;
    BitStream measure(1024);
    ASSERT_EQ(SerializeDataContainer(empty, measure).GetCode(), EResult::Ok);
    ASSERT_EQ(measure.GetWritePosition(), 0u);
    Blob probe;
    ASSERT_EQ(SerializeDataContainer(probe, measure).GetCode(), EResult::Ok);
    const U32 overhead = measure.GetWritePosition();
    ASSERT_LT(overhead, 2048u);
    struct Case
    {
        U32 bits;
        std::vector<U32> parts;
    } cases[] = {{2048, {2048}}, {2049, {2048, 1}}, {0, {0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        const U32 before = MasterQueue().GetQueuedCount();
        Blob blob;
        blob.raw.bits = c.bits - overhead;
        BitStream whole(1024);
        if (c.bits == 0)
        {
            in::SendMasterBroadcast send;
            send.objectRefId = 5;
            send.entryId = NameId("Tower.Empty");
            send.container.Set(empty);
            EXPECT_EQ(Net(0).NetInvoke(send).GetCode(), EResult::Ok);
        }
        else
        {
            ASSERT_EQ(SerializeDataContainer(blob, whole).GetCode(), EResult::Ok);
            ASSERT_EQ(whole.GetWritePosition(), c.bits);
            EXPECT_EQ(Broadcast(c.bits - overhead).GetCode(), EResult::Ok);
        }
        const U32 queued = MasterQueue().GetQueuedCount() - before;
        ASSERT_EQ(queued, c.parts.size());
        for (U32 index = 0; index < queued; ++index)
        {
            const MessageEntry entry = MasterQueue().GetMessageAt(before + index);
            const auto& part = *static_cast<const ObjectOutgoingMessage*>(entry.Get());
            EXPECT_EQ(part.sizeBits, c.parts[index]);
            EXPECT_EQ(part.IsLast(), index + 1 == queued);
            EXPECT_EQ(part.IsMultiPart(), queued > 1);
            EXPECT_TRUE(part.IsFromMaster());
            if (part.sizeBits >= 8)
            {
                EXPECT_EQ(std::memcmp(part.payload, whole.GetData() + 256 * index, part.sizeBits / 8), 0);
            }
        }
    }
}

// The sends' refusals: a replica broadcasting, an unregistered entry, a unicast toward a peer
// without link; a replica message from a replica not yet initialised.
TEST_F(ObjectContentTest, MessageRefusals)
{
    Blob blob;
    EXPECT_EQ(Net(1).ForwardObjectMessage(6, EntryKind::MASTER_BROADCAST, NameId("Tower.Fire").GetId(), &blob, -1, 0,
                                          -1, 0, 0).GetCode(),
              EResult::Failed);
    EXPECT_EQ(Net(0).ForwardObjectMessage(5, EntryKind::MASTER_BROADCAST, NameId("Tower.Nothing").GetId(), &blob, -1, 0,
                                          -1, 0, 0).GetCode(),
              EResult::UnregisteredProtocolEntryId);
    EXPECT_EQ(Net(0).ForwardObjectMessage(5, EntryKind::MASTER_UNICAST, NameId("Tower.Fire").GetId(), &blob, 2, 0, -1,
                                          0, 0).GetCode(),
              EResult::NoRouteToTargetPeer);
    EXPECT_EQ(Net(0).ForwardObjectMessage(99, EntryKind::MASTER_BROADCAST, NameId("Tower.Fire").GetId(), &blob, -1, 0,
                                          -1, 0, 0).GetCode(),
              EResult::Failed);
    // The service unicast names the replica's net id; without a route to the target it is refused.
    const U32 service = ObjectTypeRegistry_Common::ServiceUnicastEntryId().GetId();
    CServiceUnicastDataContainer marker;
    marker.replicaNetId = U16(master->GetNetId(1) + 1);
    EXPECT_EQ(Net(0).ForwardObjectMessage(5, EntryKind::MASTER_UNICAST, service, &marker, 1, 0, -1, 0, 0).GetCode(),
              EResult::Failed);
    EXPECT_EQ(Net(0).ForwardObjectMessage(5, EntryKind::MASTER_UNICAST, service, &blob, 1, 0, -1, 0, 0).GetCode(),
              EResult::Failed);
    marker.replicaNetId = 0;
    EXPECT_EQ(Net(0).ForwardObjectMessage(5, EntryKind::MASTER_UNICAST, service, &marker, 2, 0, -1, 0, 0).GetCode(),
              EResult::RouteNotAvailable);
    marker.replicaNetId = master->GetNetId(1);
    EXPECT_EQ(Net(0).ForwardObjectMessage(5, EntryKind::MASTER_UNICAST, service, &marker, 1, 0, -1, 0, 0).GetCode(),
              EResult::OkAsync);
    replica->SetState(NetObject::CONSTRUCTED);
    EXPECT_EQ(Net(1).ForwardObjectMessage(6, EntryKind::REPLICA_MESSAGE, NameId("Tower.Ask").GetId(), &blob, -1, 0,
                                          -1, 0, 0).GetCode(),
              EResult::Failed);
    replica->SetState(NetObject::INITIALIZED);
    EXPECT_EQ(Net(1).ForwardObjectMessage(6, EntryKind::REPLICA_MESSAGE, NameId("Tower.Ask").GetId(), &blob, -1, 0,
                                          -1, 0, 0).GetCode(),
              EResult::OkAsync);
}

// A send with a requester asks for one delivery report, on its last part; a broadcast asks for none.
TEST_F(ObjectContentTest, OnlyTargetedMessagesReportTheirDelivery)
{
    Blob blob;
    ASSERT_EQ(Net(0).ForwardObjectMessage(5, EntryKind::MASTER_BROADCAST, NameId("Tower.Fire").GetId(), &blob, -1, 0,
                                          21, 5, 0).GetCode(),
              EResult::Ok);
    CServiceUnicastDataContainer marker;
    marker.replicaNetId = master->GetNetId(1);
    ASSERT_EQ(Net(0).ForwardObjectMessage(5, EntryKind::MASTER_UNICAST,
                                          ObjectTypeRegistry_Common::ServiceUnicastEntryId().GetId(), &marker, 1, 0,
                                          21, 5, 0).GetCode(),
              EResult::OkAsync);
    ASSERT_EQ(MasterQueue().GetQueuedCount(), 2u);
    const auto flags = [&](U32 index)
    { return static_cast<const ObjectOutgoingMessage*>(MasterQueue().GetMessageAt(index).Get())->flags; };
    EXPECT_EQ(flags(0) & ObjectOutgoingMessage::FLAG_REPORT, 0);
    EXPECT_NE(flags(1) & ObjectOutgoingMessage::FLAG_REPORT, 0);
}

// A message sent with option word 3 marks its object: the next section takes it up first, in the
// priority pass with the message alone, and again in the normal pass with the memento.
TEST_F(ObjectContentTest, APriorityMessageGoesFirstAndAgain)
{
    Change(3, 4);
    ASSERT_EQ(Broadcast(40, 3).GetCode(), EResult::Ok);
    EXPECT_EQ(master->priority, 1);
    BitStream section(8192);
    EXPECT_FALSE(Section(section, 6000));
    const auto records = Records(section);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, replica->GetNetId(1));
    EXPECT_EQ(records[1].first, replica->GetNetId(1));
    EXPECT_EQ(master->priority, 0);
    // Without the priority pass the same content is one record.
    Change(5, 6);
    ASSERT_EQ(Broadcast(40, 3).GetCode(), EResult::Ok);
    BitStream plain(8192);
    EXPECT_FALSE(Section(plain, 6000, false));
    EXPECT_EQ(Records(plain).size(), 1u);
}

// The settings: a mode change after activation fails, on a replica it is Ok and changes nothing;
// Refresh of a master is Ok, of an unready replica Failed; a refresh rate for an unknown object is
// Ok; memento activation on a replica fails and sends nothing, on the master it is broadcast.
TEST_F(ObjectContentTest, SettingsOfOneObject)
{
    in::SetReplicationMode mode;
    mode.objectRefId = 5;
    mode.mode.mode = ReplicationMode::ManualMode();
    EXPECT_EQ(Net(0).NetInvoke(mode).GetCode(), EResult::Failed);
    EXPECT_EQ(Net(0).FindProxyWithHandleId(5)->replicationMode.mode, ReplicationMode::EverySessionPeerMode());
    mode.objectRefId = 6;
    EXPECT_EQ(Net(1).NetInvoke(mode).GetCode(), EResult::Ok);
    EXPECT_EQ(Net(1).FindProxyWithHandleId(6)->replicationMode.mode, ReplicationMode::EverySessionPeerMode());
    mode.objectRefId = 42;
    EXPECT_EQ(Net(0).NetInvoke(mode).GetCode(), EResult::ProxyNotFound);

    in::Refresh refresh;
    refresh.objectRefId = 5;
    EXPECT_EQ(Net(0).NetInvoke(refresh).GetCode(), EResult::Ok);
    refresh.objectRefId = 6;
    EXPECT_EQ(Net(1).NetInvoke(refresh).GetCode(), EResult::Failed);
    refresh.objectRefId = 42;
    EXPECT_EQ(Net(1).NetInvoke(refresh).GetCode(), EResult::Failed);

    in::SetRefreshRate rate;
    rate.objectRefId = 42;
    EXPECT_EQ(Net(0).NetInvoke(rate).GetCode(), EResult::Ok);

    in::MementoActivation activation;
    activation.objectRefId = 6;
    activation.entryId = NameId("Tower.State");
    activation.active = false;
    EXPECT_EQ(Net(1).NetInvoke(activation).GetCode(), EResult::Failed);
    EXPECT_TRUE(sides[1]->channel.entries.empty());
    activation.objectRefId = 5;
    EXPECT_GE(Net(0).NetInvoke(activation).GetCode(), 0);
    EXPECT_EQ(sides[0]->channel.entries,
              (std::vector<std::string>{"PeerChannel.ObjectManager.MementoActivationBroadcast"}));
}

// The replica takes the mask the master broadcasts; a message for an unknown object is Ok.
TEST_F(ObjectContentTest, MementoActivationReachesTheReplica)
{
    MementoActivationEvent activation;
    activation.netId.Set(master->GetNetId(0));
    activation.deactivatedMementoAgents.Set(2);
    peerChannel::outEvent::PeerBroadcast message;
    message.peer = 0;
    message.protocolEntryId = NameId("PeerChannel.ObjectManager.MementoActivationBroadcast", false, false);
    message.container.Set(activation);
    EXPECT_EQ(Net(1).NetInvoke(message).GetCode(), EResult::Ok);
    EXPECT_EQ(replica->GetDeactivatedMask(), 2u);
    activation.netId.Set(999);
    message.container.Set(activation);
    EXPECT_EQ(Net(1).NetInvoke(message).GetCode(), EResult::Ok);
}

// Mutated sections from the joined peer (fixed seed): every one is consumed whole, whatever it
// holds, and nothing leaks.
TEST_F(ObjectContentTest, MutatedSectionsAreConsumedWhole)
{
    std::mt19937 random(106);
    for (U32 round = 0; round < 400; ++round)
    {
        Change(round, round * 3);
        ASSERT_EQ(Broadcast(random() % 3000).GetCode(), EResult::Ok);
        BitStream section(16384);
        Section(section, 8000);
        U32 length = section.GetWritePosition();
        if (length == 0)
            continue;
        switch (round % 4)
        {
            case 0: // flipped bits
                for (U32 flips = 1 + random() % 8; flips-- > 0;)
                    section.GetData()[(random() % length) >> 3] ^= U8(1u << (random() % 8));
                break;
            case 1: // cut short
                length = random() % length;
                break;
            case 2: // a lying size
                section.SetWritePosition(0);
                for (U32 bit = 14, size = random() % 16384; bit-- > 0;)
                    section.WriteBit(((size >> bit) & 1) != 0);
                section.SetWritePosition(length);
                break;
            default: // random bytes
                for (U32 byte = 0; byte < (length + 7) / 8; ++byte)
                    section.GetData()[byte] = U8(random());
                break;
        }
        ASSERT_EQ(Read(section, 0, length), length) << round;
        replica->Synchronize(log.get());
    }
}
} // namespace nimbral::sonvel::content_test

namespace nimbral::sonvel::content_test
{
namespace
{
// The hand-over between the fixture's two peers, with a third peer (2) that can offer too.
class HandOverTest : public ObjectContentTest
{
protected:
    void SetUp() override
    {
        ObjectContentTest::SetUp();
        MigrationSettings settings;
        settings.SetGiveMasterRole(MigrationSettings::Active(), true);
        settings.SetAcquireMasterRole(MigrationSettings::Active());
        for (NetObject* object : {master, replica})
        {
            object->migrationSettings = settings;
            object->GetProxy()->migrationSettings = settings;
        }
        Versions(5, 7);
    }
    void Versions(U16 major, U16 minor)
    {
        for (NetObject* object : {master, replica})
        {
            object->majorVersion = major;
            object->minorVersion = minor;
            object->GetProxy()->majorVersion = major;
            object->GetProxy()->minorVersion = minor;
        }
    }
    EResult Acquire()
    {
        in::AcquireMasterRole acquire;
        acquire.objectRefId = 6;
        return Net(1).NetInvoke(acquire);
    }
    EResult Give(S32 to = 1)
    {
        in::GiveMasterRole give;
        give.objectRefId = 5;
        give.peer = to;
        return Net(0).NetInvoke(give);
    }
    // The offer as the master would send it, from the peer given.
    EResult Offer(S32 from, U16 major, U16 minor)
    {
        GiveMasterRoleEvent give;
        give.netId.Set(replica->GetNetId(U32(from)));
        give.majorVersion.Set(major);
        give.minorVersion.Set(minor);
        peerChannel::outEvent::PeerUnicast unicast;
        unicast.peer = from;
        unicast.protocolEntryId = NameId("PeerChannel.ObjectManager.GiveMasterRoleUnicast", false, false);
        unicast.container.Set(give);
        return Net(1).NetInvoke(unicast);
    }
    void Manual()
    {
        MigrationSettings settings = replica->migrationSettings;
        settings.SetGiveMasterRole(settings.GetGiveMasterRole(), false);
        replica->migrationSettings = settings;
    }
    std::vector<std::string>& Sent(U32 peer) { return sides[peer]->channel.entries; }
    std::string LastSent(U32 peer) { return Sent(peer).empty() ? std::string() : Sent(peer).back(); }
};
} // namespace

// An acquire whose versions differ from the master's is refused with AcquireMasterRoleFailEvent,
// which the replica's application hears; equal versions make the master give the role.
TEST_F(HandOverTest, VersionsDecideAnAcquire)
{
    for (const auto& [major, minor] : {std::pair<U16, U16>{6, 7}, {5, 8}, {4, 0}})
    {
        SCOPED_TRACE(major * 100 + minor);
        replica->GetProxy()->majorVersion = major;
        replica->GetProxy()->minorVersion = minor;
        EXPECT_EQ(Acquire().GetCode(), EResult::Ok);
        EXPECT_EQ(Deliver(1), std::vector<S32>{EResult::Failed});
        EXPECT_EQ(LastSent(0), "PeerChannel.ObjectManager.AcquireMasterRoleFailUnicast");
        EXPECT_EQ(Deliver(0), std::vector<S32>{EResult::Ok});
        EXPECT_EQ(master->migrationTarget, -1);
    }
    EXPECT_EQ(Heard<object::outEvent::AcquireMasterRoleFail>(1), 3u);
    Versions(5, 7);
    EXPECT_EQ(Acquire().GetCode(), EResult::Ok);
    EXPECT_EQ(Deliver(1), std::vector<S32>{EResult::Ok});
    EXPECT_EQ(LastSent(0), "PeerChannel.ObjectManager.GiveMasterRoleUnicast");
    EXPECT_EQ(master->migrationTarget, 1);
}

// An accepted hand-over of a (5, 7) master makes (6, 0) on the new master, whose state comes with
// the offer; (65535, x) becomes (0, 0). Only the minor version must match the replica's.
TEST_F(HandOverTest, AcceptedGiveRaisesTheVersion)
{
    Change(41, 42);
    BitStream section(4096);
    Section(section, 3000);
    ASSERT_EQ(Read(section, 0, section.GetWritePosition()), section.GetWritePosition());
    Change(43, 44);
    app.reads.clear();
    EXPECT_EQ(Give().GetCode(), EResult::Ok);
    EXPECT_EQ(Deliver(0), std::vector<S32>{EResult::Ok});
    EXPECT_EQ(Heard<object::outEvent::MasterRoleAcquired>(1), 1u);
    ObjectProxy* proxy = Net(1).FindProxyWithHandleId(6);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->role, ObjectProxy::ROLE_MASTER);
    EXPECT_EQ(proxy->majorVersion, 6);
    EXPECT_EQ(proxy->minorVersion, 0);
    NetObject* now = Net(1).GetNetObject(6);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetRole(), NetObject::ROLE_MASTER);
    EXPECT_EQ(now->majorVersion, 6);
    // The state that came with the offer reached the application, forced.
    ASSERT_FALSE(app.reads.empty());
    EXPECT_EQ(app.reads.back(), (std::vector<U32>{43, 44}));

    // A (65535, 3) offer to a (9, 3) replica elsewhere: only the minor version counts.
    replica = Make(1, 0x32, 16);
    NetObject* second = Make(0, 0x32, 15);
    ASSERT_EQ(Common(1).InsertPeerNetId(0, second->GetNetId(0), *replica).GetCode(), EResult::Ok);
    replica->majorVersion = 9;
    replica->minorVersion = 3;
    EXPECT_EQ(Offer(0, 65535, 3).GetCode(), EResult::Ok);
    proxy = Net(1).FindProxyWithHandleId(16);
    EXPECT_EQ(proxy->majorVersion, 0);
    EXPECT_EQ(proxy->minorVersion, 0);
    EXPECT_EQ(proxy->role, ObjectProxy::ROLE_MASTER);
}

// "Disable" refuses the application's give but grants a replica's acquire; a give under way
// refuses another; a refused give clears the migration target.
TEST_F(HandOverTest, GiveModesAndAGiveUnderWay)
{
    MigrationSettings settings = master->GetProxy()->migrationSettings;
    settings.SetGiveMasterRole(MigrationSettings::Disable(), true);
    master->GetProxy()->migrationSettings = settings;
    EXPECT_EQ(Give().GetCode(), EResult::Failed);
    EXPECT_EQ(Heard<object::outEvent::GiveMasterRoleFail>(0), 1u);
    EXPECT_TRUE(coreLog.Contains("ObjectManager_Network::GiveMasterRole - Migration mode incorrect."));
    EXPECT_EQ(master->migrationTarget, -1);
    EXPECT_EQ(Acquire().GetCode(), EResult::Ok);
    EXPECT_EQ(Deliver(1), std::vector<S32>{EResult::Ok});
    EXPECT_EQ(master->migrationTarget, 1);

    settings.SetGiveMasterRole(MigrationSettings::Active(), true);
    master->GetProxy()->migrationSettings = settings;
    EXPECT_FALSE(coreLog.Contains("Object is already migrating."));
    EXPECT_EQ(Give().GetCode(), EResult::Failed);
    EXPECT_EQ(Heard<object::outEvent::GiveMasterRoleFail>(0), 2u);
    EXPECT_TRUE(coreLog.Contains("ObjectManager_Network::GiveMasterRole - Object is already migrating."));

    // The new master refuses (the replica's handler is gone): the old master is free again.
    replica->handlerRefId = -1;
    EXPECT_EQ(Deliver(0), std::vector<S32>{EResult::Failed});
    replica->handlerRefId = handlers[1].GetRefId();
    EXPECT_EQ(LastSent(1), "PeerChannel.ObjectManager.GiveMasterRoleFailUnicast");
    EXPECT_EQ(Deliver(1), std::vector<S32>{EResult::Ok});
    EXPECT_EQ(master->migrationTarget, -1);
    EXPECT_EQ(Heard<object::outEvent::GiveMasterRoleFail>(0), 3u);
    EXPECT_EQ(Give().GetCode(), EResult::Ok);

    // "SessionHostOnly": the application's give only on the session host.
    settings.SetGiveMasterRole(MigrationSettings::SessionHostOnly(), true);
    master->GetProxy()->migrationSettings = settings;
    master->migrationTarget = -1;
    Common(0).hostPeerId = 1;
    EXPECT_EQ(Give().GetCode(), EResult::Failed);
    Common(0).hostPeerId = 0;
    EXPECT_EQ(Give().GetCode(), EResult::Ok);
}

// Offers waiting for the application: a second one from the same peer is Ok and changes nothing,
// one from a third peer is refused; 2000 ms keep an offer, 2001 fail it; accepting after the
// replica was deleted fails with "Object doesn't exist anymore".
TEST_F(HandOverTest, PendingOffers)
{
    Manual();
    ASSERT_EQ(Common(1).InsertPeerNetId(2, 50, *replica).GetCode(), EResult::Ok);
    EXPECT_EQ(Offer(0, 5, 7).GetCode(), EResult::Ok);
    EXPECT_EQ(Heard<object::outEvent::GiveMasterRole>(1), 1u);
    EXPECT_EQ(Net(1).GetGiveTransactionCount(), 1u);
    EXPECT_EQ(Offer(0, 5, 7).GetCode(), EResult::Ok);
    EXPECT_EQ(Heard<object::outEvent::GiveMasterRole>(1), 1u);
    EXPECT_EQ(Offer(2, 5, 7).GetCode(), EResult::Failed);
    EXPECT_EQ(Net(1).GetGiveTransactionCount(), 1u);

    ticks.now += 2000;
    Net(1).ExpireGiveTransactions();
    EXPECT_EQ(Net(1).GetGiveTransactionCount(), 1u);
    ticks.now += 1;
    sides[1]->channel.queue.clear();
    Net(1).ExpireGiveTransactions();
    EXPECT_EQ(Net(1).GetGiveTransactionCount(), 0u);
    ASSERT_EQ(sides[1]->channel.queue.size(), 1u);
    EXPECT_EQ(sides[1]->channel.queue[0].to, 0);

    // Near the clock's wrap the same holds.
    ticks.now = 0xFFFFFF00u;
    EXPECT_EQ(Offer(0, 5, 7).GetCode(), EResult::Ok);
    ticks.now += 2000;
    Net(1).ExpireGiveTransactions();
    EXPECT_EQ(Net(1).GetGiveTransactionCount(), 1u);
    in::RefuseGiveMasterRole refuse;
    refuse.objectRefId = 6;
    EXPECT_EQ(Net(1).NetInvoke(refuse).GetCode(), EResult::Ok);
    EXPECT_EQ(Net(1).NetInvoke(refuse).GetCode(), EResult::Failed);

    EXPECT_EQ(Offer(0, 5, 7).GetCode(), EResult::Ok);
    replica->SetState(NetObject::DELETED);
    sides[1]->channel.entries.clear();
    in::AcceptGiveMasterRole accept;
    accept.objectRefId = 6;
    EXPECT_EQ(Net(1).NetInvoke(accept).GetCode(), EResult::Ok);
    EXPECT_EQ(Sent(1), std::vector<std::string>{"PeerChannel.ObjectManager.GiveMasterRoleFailUnicast"});
    EXPECT_TRUE(coreLog.Contains("ObjectManager_Network::AcceptGiveMasterRole - Object doesn't exist anymore"));
    EXPECT_EQ(Net(1).FindProxyWithHandleId(6)->role, ObjectProxy::ROLE_REPLICA);
    replica->SetState(NetObject::INITIALIZED);
}
} // namespace nimbral::sonvel::content_test
