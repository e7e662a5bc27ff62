#include "nimbral/objects/AgentMessage.hpp"

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/objects/IncomingMessage.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/objects/ObjectOutgoingMessage.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/BitStrings.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/CapturingStats.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/ObjectPair.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace nimbral::sonvel::message_agent_test
{
namespace
{
constexpr U32 PEERS = 4;

class Shot : public DataContainerOf<Shot>
{
public:
    NIMBRAL_DYNAMIC_TYPE(Shot, "test::Shot", DataContainer)
    auto Members() noexcept { return std::tie(power); }
    UInt32Member power{this};
};

class Volley : public DataContainerOf<Volley>
{
public:
    NIMBRAL_DYNAMIC_TYPE(Volley, "test::Volley", DataContainer)
    auto Members() noexcept { return std::tie(a, b, c); }
    UInt32Member a{this}, b{this}, c{this};
};

// The container a message notification carries, or null.
const DataContainer* MessageOf(const Event& event)
{
    if (IsA<object::outEvent::MasterBroadcast>(event))
        return static_cast<const object::outEvent::MasterBroadcast&>(event).container;
    if (IsA<object::outEvent::MasterUnicast>(event))
        return static_cast<const object::outEvent::MasterUnicast&>(event).container;
    if (IsA<object::outEvent::ReplicaMessage>(event))
        return static_cast<const object::outEvent::ReplicaMessage&>(event).container;
    return nullptr;
}

// What the application saw: one line per event, "<kind> <sender> <values...>" or "result <code>".
class AppPoster : public ObjectEventPoster
{
public:
    ~AppPoster() override { DropQueued(); }
    void DropQueued() noexcept
    {
        for (const Queued& held : queued)
            Event::Destroy(held.copy);
        queued.clear();
    }
    EResult PostEvent(Event& event, S32) noexcept override
    {
        if (queueCopies && IsA<object::outEvent::ObjectProtocolEvent>(event))
            // As for a handler on another thread: a copy waits in its queue.
            queued.push_back({event.Clone(), MessageOf(event)});
        if (IsA<ResultEvent>(event))
        {
            seen.push_back("result " +
                           std::to_string(static_cast<ResultEvent&>(event).GetResult().GetCode()));
            return EResult::Ok;
        }
        const auto describe = [&](const char* kind, S32 peer, const DataContainer* message)
        {
            std::string text = std::string(kind) + " " + std::to_string(peer);
            if (message && IsA<Shot>(*message))
                text += " " + std::to_string(static_cast<const Shot*>(message)->power.Get());
            if (message && IsA<Volley>(*message))
            {
                auto* volley = static_cast<const Volley*>(message);
                for (const UInt32Member* member : {&volley->a, &volley->b, &volley->c})
                    text += " " + std::to_string(member->Get());
            }
            seen.push_back(text);
        };
        if (IsA<object::outEvent::MasterBroadcast>(event))
        {
            auto& e = static_cast<object::outEvent::MasterBroadcast&>(event);
            describe("broadcast", e.peer, e.container);
        }
        else if (IsA<object::outEvent::MasterUnicast>(event))
        {
            auto& e = static_cast<object::outEvent::MasterUnicast&>(event);
            describe("unicast", e.peer, e.container);
        }
        else if (IsA<object::outEvent::ReplicaMessage>(event))
        {
            auto& e = static_cast<object::outEvent::ReplicaMessage&>(event);
            describe("replica", e.peer, e.container);
        }
        return EResult::Ok;
    }
    std::vector<std::string> seen;
    // Copies of the message notifications, with the container each raised one pointed at.
    struct Queued
    {
        Event* copy;
        const DataContainer* raisedWith;
    };
    bool queueCopies = false;
    std::vector<Queued> queued;
};

using Testing::BitsOf;
using Testing::WordOf;

ProtocolEntry Row(const NameId& id, U16 kind, const char* payload, U8 transport)
{
    ProtocolEntry row;
    row.protocolId = NameId("test::Tower");
    row.entryId = id;
    row.kind = kind;
    row.messageTypeId = NameId(payload);
    row.transport = transport;
    return row;
}

class AgentMessageTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        log = std::make_unique<Testing::CapturingLogContext>();
        log->mLogger.SetGlobalLevel(LOG_TRACE);
        factory = std::make_unique<ObjectFactory>();
        RegisterDefaultFactoryEntry<Shot>(*factory);
        RegisterDefaultFactoryEntry<Volley>(*factory);
        RegisterDefaultFactoryEntry<CServiceUnicastDataContainer>(*factory);
        RegisterDefaultFactoryEntry<CServiceMessageDataContainer>(*factory);
        transmissions = std::make_unique<TransmissionMessagePool>("test.messages", 16, 1000, 0.0f);
        incoming = std::make_unique<IncomingMessagePool>(3000);
        services.factory = factory.get();
        services.poster = &app;
        services.messageTransmissionPool = transmissions.get();
        services.incomingPool = incoming.get();
        type = std::make_unique<ObjectTypeRecord>();
        type->broadcastAndUnicast.PushBack(
            Row(ObjectTypeRegistry_Common::ServiceUnicastEntryId(), EntryKind::MASTER_UNICAST,
                "nimbral::sonvel::CServiceUnicastDataContainer", Transport::RELIABLE_ORDERED));
        type->broadcastAndUnicast.PushBack(
            Row(NameId("Tower.Fire"), EntryKind::MASTER_BROADCAST, "test::Shot", Transport::RELIABLE));
        type->broadcastAndUnicast.PushBack(
            Row(NameId("Tower.Tell"), EntryKind::MASTER_UNICAST, "test::Shot", Transport::RELIABLE));
        type->broadcastAndUnicast.PushBack(
            Row(NameId("Tower.Volley"), EntryKind::MASTER_BROADCAST, "test::Volley", Transport::RELIABLE));
        type->messages.PushBack(
            Row(ObjectTypeRegistry_Common::ServiceMessageEntryId(), EntryKind::REPLICA_MESSAGE,
                "nimbral::sonvel::CServiceMessageDataContainer", Transport::RELIABLE_ORDERED));
        type->messages.PushBack(
            Row(NameId("Tower.Ask"), EntryKind::REPLICA_MESSAGE, "test::Shot", Transport::UNRELIABLE));
        ASSERT_TRUE(pair.Make(log.get(), *type, services, observer, PEERS, 0x5A, 9));
    }
    void TearDown() override
    {
        pair.Reset();
        type.reset();
        incoming.reset();
        transmissions.reset();
        factory.reset();
        log.reset();
        LeakChecked::TearDown();
    }
    AgentMessage& M() { return master->GetAgents().GetMessageAgent(); }
    AgentMessage& R() { return replica->GetAgents().GetMessageAgent(); }

    // One part of a master message carrying the value as a Shot, or raw bits.
    static ObjectOutgoingMessage* Part(const char* entry, const char* payloadType, const U8* bytes, U32 bits,
                                       bool master = true, S32 target = -1)
    {
        auto* part = NewObject<ObjectOutgoingMessage>();
        part->entryId = NameId(entry);
        part->payloadTypeId = NameId(payloadType);
        part->targetPeer = target;
        part->flags = U8((master ? ObjectOutgoingMessage::FLAG_FROM_MASTER : 0) |
                         ObjectOutgoingMessage::FLAG_LAST | ObjectOutgoingMessage::FLAG_REPORT);
        part->SetPayload(bytes, bits);
        return part;
    }
    static ObjectOutgoingMessage* ShotPart(const char* entry, U32 value, bool master = true, S32 target = -1)
    {
        const U8 bytes[4] = {U8(value >> 24), U8(value >> 16), U8(value >> 8), U8(value)};
        return Part(entry, "test::Shot", bytes, 32, master, target);
    }
    // The master's service unicast to peer 1 with the flag.
    EResult ServiceUnicast(bool flag)
    {
        const U8 bits = flag ? 0x80 : 0x00;
        return master->SendMasterUnicast(log.get(),
                                         Part("ProtocolEntryId.ServiceUnicastEntry",
                                              "nimbral::sonvel::CServiceUnicastDataContainer", &bits, 1, true,
                                              1),
                                         0, 0);
    }
    // The master's message block for peer 1 in a fresh stream.
    std::unique_ptr<BitStream> Send(U32 limit = 100000, S32 transmissionId = 1)
    {
        auto stream = std::make_unique<BitStream>(8192);
        SerializeRecord record;
        record.transmissionId = transmissionId;
        record.bitLimit = limit;
        M().NetSerialize(log.get(), &record, 1, *stream);
        return stream;
    }
    EResult Receive(BitStream& stream, U32 from = 0)
    {
        ReceiveRecord record;
        stream.SetReadPosition(0);
        return R().NetDeserialize(log.get(), &record, from, stream);
    }
    void Deliver() { replica->Synchronize(log.get()); }

    std::unique_ptr<Testing::CapturingLogContext> log;
    std::unique_ptr<ObjectFactory> factory;
    std::unique_ptr<TransmissionMessagePool> transmissions;
    std::unique_ptr<IncomingMessagePool> incoming;
    ReplicationServices services;
    AppPoster app;
    ObjectObserverInterface observer;
    std::unique_ptr<ObjectTypeRecord> type;
    Testing::ObjectPair pair;
    std::unique_ptr<NetObject>& master = pair.master;
    std::unique_ptr<NetObject>& replica = pair.replica;
};
} // namespace

// Index widths follow the row counts: one row still takes one bit.
TEST_F(AgentMessageTest, IndexWidthsFollowTheTables)
{
    EXPECT_EQ(M().GetMasterIndexBits(), 2u); // four rows: indices 0-3
    EXPECT_EQ(M().GetReplicaIndexBits(), 1u);
    ProtocolEntries one, five;
    one.PushBack(type->messages[0]);
    for (U32 row = 0; row < 5; ++row)
        five.PushBack(type->broadcastAndUnicast[row % 4]);
    M().SetProtocolTables(&five, &one);
    EXPECT_EQ(M().GetMasterIndexBits(), 3u);
    EXPECT_EQ(M().GetReplicaIndexBits(), 1u);

    // A master table of the service unicast alone: its index is still written, in one bit.
    // count 1 "1" "1" "0001"; common index "1" "0"; common id 1 "1" "1" "0001"; size 1
    // "111" "1" "0001"; last part, not split; the 1-bit flag 0.
    ProtocolEntries service;
    service.PushBack(type->broadcastAndUnicast[0]);
    M().SetProtocolTables(&service, &one);
    EXPECT_EQ(M().GetMasterIndexBits(), 1u);
    ASSERT_EQ(ServiceUnicast(false).GetCode(), EResult::OkAsync);
    EXPECT_EQ(BitsOf(*Send()), "110001"
                               "1"
                               "0"
                               "1"
                               "110001"
                               "11110001"
                               "1"
                               "0"
                               "0");
    M().SetProtocolTables(&type->broadcastAndUnicast, &type->messages);
}

// Sending refusals: unknown entries, another payload type, a master message from a replica and a
// replica message from the master; a broadcast with no peer record yet still answers Ok_Async.
TEST_F(AgentMessageTest, SendChecksTheEntryAndTheSide)
{
    EXPECT_EQ(M().SendMessage(log.get(), nullptr, 0, 0).GetCode(), EResult::Failed);
    struct Case
    {
        const char* entry;
        const char* payload;
        bool fromMaster;
        S32 expected;
    } cases[] = {
        {"Tower.Nothing", "test::Shot", true, EResult::Failed},
        {"Tower.Fire", "test::Volley", true, EResult::Failed},
        {"Tower.Ask", "test::Shot", true, EResult::Failed}, // a replica entry looked up as the master's
        {"Tower.Fire", "test::Shot", true, EResult::OkAsync},
    };
    const U8 byte = 0;
    for (const Case& c : cases)
    {
        ObjectOutgoingMessage* part = Part(c.entry, c.payload, &byte, 8, c.fromMaster);
        EXPECT_EQ(M().SendMessage(log.get(), part, 0, 0).GetCode(), c.expected) << c.entry;
        part->Release();
    }
    EXPECT_EQ(replica->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 1), 0, 0).GetCode(),
              EResult::Failed);
    EXPECT_EQ(master->SendReplicaMessage(log.get(), ShotPart("Tower.Ask", 1, false), 0, 0).GetCode(),
              EResult::Failed);
    // An unreliable row takes no message of several parts.
    ObjectOutgoingMessage* split = ShotPart("Tower.Ask", 1, false);
    split->flags |= ObjectOutgoingMessage::FLAG_MULTI_PART;
    EXPECT_EQ(replica->SendReplicaMessage(log.get(), split, 0, 0).GetCode(), EResult::Failed);

    // A master without any peer: the broadcast reaches nobody and is still accepted.
    master->RemoveSessionPeer(log.get(), 1);
    log->mLines.clear();
    EXPECT_EQ(master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 1), 0, 0).GetCode(),
              EResult::OkAsync);
    EXPECT_TRUE(log->Contains("AgentMessage::SendMessage SentTower.Fire test::Shot"));
    // A unicast toward a peer with a route but no record reaches no record.
    ObjectOutgoingMessage* unicast = ShotPart("Tower.Tell", 1, true, 1);
    EXPECT_EQ(M().SendMessage(log.get(), unicast, 0, 0).GetCode(), EResult::NoRouteToTargetPeer);
    unicast->Release();
    // ...and toward a peer without a route it answers Ok and sends nothing.
    EXPECT_EQ(master->SendMasterUnicast(log.get(), ShotPart("Tower.Tell", 1, true, 2), 0, 0).GetCode(),
              EResult::Ok);
}

// Four reliable parts of one entry with ids 7 to 10 go out in layout D: count 4, the common index,
// the first id 7, then per part only its size, the two flags and the payload.
TEST_F(AgentMessageTest, RunOfOneEntryTakesTheSharedHeader)
{
    for (U32 value = 0; value < 6; ++value)
        ASSERT_EQ(master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", value), 0, 0).GetCode(),
                  EResult::OkAsync);
    EXPECT_TRUE(M().IsSerializationNeeded(log.get(), 1));
    Send();
    EXPECT_EQ(M().GetQueuedCount(1), 0u);
    EXPECT_FALSE(M().IsSerializationNeeded(log.get(), 1));
    for (U32 value : {70u, 80u, 90u, 100u})
        master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", value), 0, 0);
    auto stream = Send();
    // count 4 = "1" "1" "0100"; common index 1 in 2 bits; common id 7 = "1" "1" "0111";
    // size 32 = "111" "0" "00100000"; last part 1, not split 0.
    std::string expected = "110100"
                           "1"
                           "01"
                           "1"
                           "110111";
    for (U32 value : {70u, 80u, 90u, 100u})
        expected += "111000100000"
                    "1"
                    "0" +
                    WordOf(value);
    EXPECT_EQ(BitsOf(*stream), expected);
    EXPECT_EQ(M().GetQueuedCount(1), 0u);
}

// Parts of two entries with consecutive ids share the first id (layout B); parts whose handles
// put their ids out of order carry their own index and id (layout A).
TEST_F(AgentMessageTest, MixedPartsChooseTheirLayout)
{
    master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 1), 0, 0);
    master->SendMasterUnicast(log.get(), ShotPart("Tower.Tell", 2, true, 1), 0, 0);
    auto stream = Send();
    // count 2; no common index; common id 1 ("1" "1" "0001"); per part its index, size 32, flags
    // and payload.
    const std::string shared = "110010"
                               "0"
                               "1"
                               "110001"
                               "01"
                               "111000100000"
                               "10" +
                               WordOf(1) + "10" + "111000100000" + "10" + WordOf(2);
    EXPECT_EQ(BitsOf(*stream), shared);

    // Ids 3 (no handle) and 4 (handle 5): the handle's part goes first, so the ids run 4, 3.
    master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 3), 0, 0);
    ObjectOutgoingMessage* handled = ShotPart("Tower.Tell", 4, true, 1);
    handled->orderingKey = 5;
    master->SendMasterUnicast(log.get(), handled, 0, 0);
    stream = Send();
    const std::string own = "110010"
                            "0"
                            "0"
                            "10"
                            "110100"
                            "111000100000"
                            "10" +
                            WordOf(4) + "01" + "110011" + "111000100000" + "10" + WordOf(3);
    EXPECT_EQ(BitsOf(*stream), own);
}

// Without room for the block nothing is written and the parts stay queued.
TEST_F(AgentMessageTest, BlockThatDoesNotFitLeavesTheStream)
{
    master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 1), 0, 0);
    // Room 60: above the 56-bit floor, but the budget of 41 bits takes no 52-bit part.
    auto stream = Send(60);
    EXPECT_EQ(stream->GetWritePosition(), 0u);
    EXPECT_EQ(M().GetQueuedCount(1), 1u);
    stream = Send(100);
    EXPECT_GT(stream->GetWritePosition(), 0u);
    EXPECT_EQ(M().GetQueuedCount(1), 0u);
}

// A replica holds a master unicast that arrives before any service unicast and hands it on once
// the first service unicast has passed through its window; a broadcast split into three parts is
// delivered once, as one container.
TEST_F(AgentMessageTest, MasterMessagesWaitForTheFirstServiceUnicast)
{
    EXPECT_EQ(R().GetDeliveryState(), AgentMessage::DELIVERY_WAITING);
    ASSERT_EQ(ServiceUnicast(false).GetCode(), EResult::OkAsync);                    // id 1
    master->SendMasterUnicast(log.get(), ShotPart("Tower.Tell", 44, true, 1), 0, 0); // id 2
    auto both = Send();
    // Reorder: the unicast's block alone first (ids are explicit in layout A), then both.
    master->SendMasterUnicast(log.get(), ShotPart("Tower.Tell", 45, true, 1), 0, 0); // id 3
    auto third = Send();
    ASSERT_EQ(Receive(*third).GetCode(), EResult::Ok);
    Deliver();
    EXPECT_TRUE(app.seen.empty());
    ASSERT_NE(R().GetReceiveWindow(0), nullptr);
    EXPECT_EQ(R().GetReceiveWindow(0)->GetHeldCount(), 1u);
    ASSERT_EQ(Receive(*both).GetCode(), EResult::Ok);
    EXPECT_EQ(R().GetReceiveWindow(0)->GetHeldCount(), 0u);
    Deliver();
    EXPECT_EQ(R().GetDeliveryState(), AgentMessage::DELIVERY_OPEN);
    EXPECT_EQ(app.seen, (std::vector<std::string>{"unicast 0 44", "unicast 0 45"}));

    // 96 bits of a Volley in parts of 40, 40 and 16 bits.
    app.seen.clear();
    const U8 volley[12] = {0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9};
    const U32 sizes[3] = {40, 40, 16};
    U32 offset = 0;
    for (U32 part = 0; part < 3; ++part)
    {
        U8 bits[6] = {};
        for (U32 bit = 0; bit < sizes[part]; ++bit)
            if ((volley[(offset + bit) / 8] >> (7 - (offset + bit) % 8)) & 1)
                bits[bit / 8] |= U8(0x80 >> (bit % 8));
        offset += sizes[part];
        ObjectOutgoingMessage* piece = Part("Tower.Volley", "test::Volley", bits, sizes[part]);
        piece->flags = U8(ObjectOutgoingMessage::FLAG_FROM_MASTER | ObjectOutgoingMessage::FLAG_MULTI_PART |
                          (part == 2 ? ObjectOutgoingMessage::FLAG_LAST : 0));
        master->SendMasterBroadcast(log.get(), piece, 0, 0);
        auto stream = Send();
        ASSERT_EQ(Receive(*stream).GetCode(), EResult::Ok);
        Deliver();
        if (part < 2)
        {
            EXPECT_TRUE(app.seen.empty());
        }
    }
    EXPECT_EQ(app.seen, (std::vector<std::string>{"broadcast 0 7 8 9"}));
    EXPECT_EQ(R().GetStoredCount(), 0u);
    EXPECT_EQ(incoming->GetInUseCount(), 0u);
}

// A handler on another thread gets a queued copy of each message notification and reads it after
// the agent has given its received messages back to the pool: the copy holds a container of its
// own with the message's values, freed with the copy. Registering a class with a factory files its
// copy functions, so no class the agent can make travels as nothing.
TEST_F(AgentMessageTest, QueuedCopiesOfDeliveredMessagesHoldTheirOwnContainers)
{
    app.queueCopies = true;
    ASSERT_EQ(ServiceUnicast(false).GetCode(), EResult::OkAsync);
    master->SendMasterUnicast(log.get(), ShotPart("Tower.Tell", 44, true, 1), 0, 0);
    master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 45), 0, 0);
    const U8 volley[12] = {0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9};
    master->SendMasterBroadcast(log.get(), Part("Tower.Volley", "test::Volley", volley, 96), 0, 0);
    auto stream = Send();
    ASSERT_EQ(Receive(*stream).GetCode(), EResult::Ok);
    Deliver();
    EXPECT_EQ(app.seen, (std::vector<std::string>{"unicast 0 44", "broadcast 0 45", "broadcast 0 7 8 9"}));
    EXPECT_EQ(incoming->GetInUseCount(), 0u);
    ASSERT_EQ(app.queued.size(), 3u);
    for (U32 i = 0; i < 3; ++i)
    {
        const DataContainer* copy = MessageOf(*app.queued[i].copy);
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_NE(copy, app.queued[i].raisedWith) << i;
        if (i < 2)
        {
            ASSERT_TRUE(IsA<Shot>(*copy)) << i;
            EXPECT_EQ(static_cast<const Shot*>(copy)->power.Get(), 44u + i);
        }
    }
    ASSERT_TRUE(IsA<Volley>(*MessageOf(*app.queued[2].copy)));
    const auto& copied = static_cast<const Volley&>(*MessageOf(*app.queued[2].copy));
    EXPECT_EQ(copied.a.Get() * 100 + copied.b.Get() * 10 + copied.c.Get(), 789u);
    app.DropQueued();
}

// Through the objects: the master's decision names the message agent (mask 1), its part carries
// the mask then the block, and the replica reads it and delivers the unicast when it becomes ready.
TEST_F(AgentMessageTest, ObjectPartCarriesTheMessages)
{
    master->SetState(NetObject::INITIALIZED);
    master->Synchronize(log.get());
    ASSERT_TRUE(master->IsReady());
    ServiceUnicast(false);
    master->SendMasterUnicast(log.get(), ShotPart("Tower.Tell", 44, true, 1), 0, 0);
    U32 mask = 0, code = 0;
    ASSERT_EQ(master->IsSerializationNeeded2(log.get(), 1, mask, code).GetCode(), EResult::Ok);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(mask, 1u);
    BitStream stream(1024);
    SerializeRecord record;
    record.transmissionId = 1;
    record.bitLimit = 8192;
    record.agentMask = mask;
    U32 header = 0;
    master->NetSerialize(log.get(), record, 1, stream, header);
    EXPECT_EQ(record.written, 1u);
    EXPECT_EQ(header, 1u);
    ASSERT_GT(stream.GetWritePosition(), 1u);
    EXPECT_EQ(BitsOf(stream).substr(0, 7), "1"
                                           "110010"); // the mask, then a count of 2
    EXPECT_EQ(M().GetQueuedCount(1), 0u);

    ReceiveRecord receive;
    ASSERT_EQ(replica->NetDeserialize(log.get(), receive, 0, stream).GetCode(), EResult::Ok);
    EXPECT_EQ(replica->GetReceivedMask(), 1u);
    replica->Synchronize(log.get());
    EXPECT_TRUE(replica->IsReady());
    EXPECT_EQ(app.seen, (std::vector<std::string>{"unicast 0 44"}));
}

// Ids wrap: after the service unicast with id 65535 the next id is 0, and the window takes the
// 12001 ids after the last one taken out, counting past 65535.
TEST_F(AgentMessageTest, WindowIdsWrap)
{
    AgentMessage::ReceiveWindow window(*incoming, 0, 0);
    const auto make = [&](bool service, bool flag)
    {
        IncomingMessage* message = incoming->Acquire();
        message->flags = IncomingMessage::FLAG_FROM_MASTER | IncomingMessage::FLAG_LAST;
        message->entryIndex = service ? 0 : 1;
        message->targetPeer = 1;
        if (service)
        {
            auto* marker = static_cast<CServiceUnicastDataContainer*>(
                factory->Create(NameId("nimbral::sonvel::CServiceUnicastDataContainer").GetId()));
            marker->flag.Set(flag);
            message->container = marker;
            message->factory = factory.get();
        }
        return message;
    };
    ASSERT_TRUE(window.Insert(0, make(false, false), 1));
    ASSERT_TRUE(window.Insert(65535, make(true, false), 1));
    EXPECT_EQ(window.GetLastId(), 65534);
    IncomingMessage* first = window.Remove(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->entryIndex, 0u);
    incoming->Release(first);
    IncomingMessage* second = window.Remove(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Has(IncomingMessage::FLAG_BEFORE_READY));
    incoming->Release(second);
    EXPECT_EQ(window.GetLastId(), 0);
    EXPECT_EQ(window.Remove(1), nullptr);
    // lastId 0: ids 1 to 12001 are taken, 12002 and 0 are not.
    IncomingMessage* far = make(false, false);
    EXPECT_FALSE(window.Insert(12002, far, 1));
    EXPECT_FALSE(window.Insert(0, far, 1));
    EXPECT_TRUE(window.Insert(12001, far, 1));
    EXPECT_EQ(window.GetFlags() & AgentMessage::ReceiveWindow::FLAG_MASTER_ORDERED,
              AgentMessage::ReceiveWindow::FLAG_MASTER_ORDERED);
}

// The sender's ids wrap the same way: after 65534 parts have gone out, the parts with ids 65535 and
// 0 still share one first id (layout D).
TEST_F(AgentMessageTest, SentIdsWrapInOneRun)
{
    log->mLogger.SetGlobalLevel(LOG_ERROR);
    for (U32 sent = 0; sent < 65534;)
    {
        const U32 batch = 65534 - sent < 1000 ? 65534 - sent : 1000;
        for (U32 part = 0; part < batch; ++part)
            ASSERT_EQ(master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", part), 0, 0).GetCode(),
                      EResult::OkAsync);
        Send(60000);
        ASSERT_EQ(M().GetQueuedCount(1), 0u) << sent;
        sent += batch;
    }
    log->mLogger.SetGlobalLevel(LOG_TRACE);
    master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 5), 0, 0);
    master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 6), 0, 0);
    // count 2; common index 1; common id 65535 = "0" and both bytes; two 32-bit parts.
    EXPECT_EQ(BitsOf(*Send()), "110010"
                               "1"
                               "01"
                               "1"
                               "0"
                               "1111111111111111"
                               "111000100000"
                               "10" +
                                   WordOf(5) + "111000100000" + "10" + WordOf(6));
}

// A block's common first id 65535 is followed by 0: the service unicast under 65535 resynchronises
// the replica's window and the broadcast under 0 comes out after it.
TEST_F(AgentMessageTest, CommonIdAfter65535IsZero)
{
    // count 2; no common index; common id 65535 = "0" then both bytes; the service unicast (index
    // 0, size 1, flag 0) and a broadcast (index 1, size 32, 77).
    const std::string bits = "110010"
                             "0"
                             "1"
                             "0"
                             "1111111111111111"
                             "00"
                             "11110001"
                             "10"
                             "0"
                             "01"
                             "111000100000"
                             "10" +
                             WordOf(77);
    BitStream stream(64);
    for (char bit : bits)
        stream.WriteBit(bit == '1');
    ASSERT_EQ(Receive(stream).GetCode(), EResult::Ok);
    ASSERT_NE(R().GetReceiveWindow(0), nullptr);
    EXPECT_EQ(R().GetReceiveWindow(0)->GetLastId(), 0);
    Deliver();
    EXPECT_EQ(R().GetDeliveryState(), AgentMessage::DELIVERY_OPEN);
    EXPECT_EQ(app.seen, (std::vector<std::string>{"broadcast 0 77"}));
}

// The master delivers an unreliable replica message on arrival; a replica message read by the
// replica side (wrong direction) is dropped with an Ok block.
TEST_F(AgentMessageTest, ReplicaMessageReachesTheMaster)
{
    ASSERT_EQ(replica->SendReplicaMessage(log.get(), ShotPart("Tower.Ask", 12, false), 0, 0).GetCode(),
              EResult::OkAsync);
    auto stream = std::make_unique<BitStream>(512);
    SerializeRecord record;
    record.bitLimit = 4096;
    R().NetSerialize(log.get(), &record, 0, *stream);
    // count 1; a single part takes the common index (1 in 1 bit); unreliable: no id; size 32;
    // flags; payload.
    EXPECT_EQ(BitsOf(*stream), "110001"
                               "1"
                               "1"
                               "0"
                               "111000100000"
                               "10" +
                                   WordOf(12));
    stream->SetReadPosition(0);
    ReceiveRecord receive;
    ASSERT_EQ(M().NetDeserialize(log.get(), &receive, 1, *stream).GetCode(), EResult::Ok);
    master->SetState(NetObject::INITIALIZED);
    master->Synchronize(log.get());
    EXPECT_EQ(app.seen, (std::vector<std::string>{"replica 1 12"}));
}

// A unicast part with a requester that is dropped with its queue reports "Message was not sent to
// the peer" once; a part without the report flag reports nothing.
TEST_F(AgentMessageTest, UndeliveredUnicastReportsOnce)
{
    ObjectOutgoingMessage* unicast = ShotPart("Tower.Tell", 1, true, 1);
    unicast->SetRequester(&app, 21, 5);
    ObjectOutgoingMessage* broadcast = ShotPart("Tower.Fire", 1);
    broadcast->flags &= U8(~ObjectOutgoingMessage::FLAG_REPORT);
    broadcast->SetRequester(&app, 21, 5);
    ASSERT_EQ(master->SendMasterUnicast(log.get(), unicast, 0, 0).GetCode(), EResult::OkAsync);
    ASSERT_EQ(master->SendMasterBroadcast(log.get(), broadcast, 0, 0).GetCode(), EResult::OkAsync);
    EXPECT_TRUE(app.seen.empty());
    master->RemoveSessionPeer(log.get(), 1);
    EXPECT_EQ(app.seen, (std::vector<std::string>{"result -999980"}));
}

// Outside bounds: a pool that runs dry fails the block; a sender that makes this side hold more
// than 2000 parts of the object fails the block and loses what it had held.
TEST_F(AgentMessageTest, HeldPartsAreBounded)
{
    const auto block = [](U32 count, U32 firstId)
    {
        // count parts of the unicast entry (index 2), ids from firstId, empty split parts.
        auto stream = std::make_unique<BitStream>(8192);
        const U8 countBytes[2] = {U8(count >> 8), U8(count)};
        stream->WriteCompressed(countBytes, 2, true);
        stream->WriteBit(true);
        stream->WriteBit(true);
        stream->WriteBit(false);
        stream->WriteBit(true);
        const U8 idBytes[2] = {U8(firstId >> 8), U8(firstId)};
        stream->WriteCompressed(idBytes, 2, true);
        for (U32 part = 0; part < count; ++part)
        {
            stream->WriteCompressedU32(0);
            stream->WriteBit(false);
            stream->WriteBit(true);
        }
        return stream;
    };
    auto many = block(2001, 2);
    EXPECT_EQ(Receive(*many).GetCode(), EResult::Failed);
    EXPECT_EQ(R().GetReceiveWindow(0), nullptr);
    EXPECT_EQ(incoming->GetInUseCount(), 0u);
    auto fits = block(2000, 2);
    EXPECT_EQ(Receive(*fits).GetCode(), EResult::Ok);
    EXPECT_EQ(R().GetReceiveWindow(0)->GetHeldCount(), 2000u);

    replica->RemoveSessionPeer(log.get(), 0);
    replica.reset();
    EXPECT_EQ(incoming->GetInUseCount(), 0u);
    incoming = std::make_unique<IncomingMessagePool>(4);
    services.incomingPool = incoming.get();
    ObjectDescriptor descriptor;
    replica = std::make_unique<NetObject>(
        descriptor, ObjectPeerRoles(SessionPeerId(0), SessionPeerId(0), SessionPeerId(1)), PEERS);
    replica->SetServices(&services);
    ASSERT_EQ(replica->Build(log.get(), *type).GetCode(), EResult::Ok);
    replica->SetHandler(9);
    auto five = block(5, 2);
    EXPECT_EQ(Receive(*five).GetCode(), EResult::Failed);
    EXPECT_LE(incoming->GetInUseCount(), 4u);
}

// Cut, flipped and spliced blocks read into a replica fail or read cleanly and leave nothing held
// past the bounds.
TEST_F(AgentMessageTest, DamagedBlocksFailCleanly)
{
    ServiceUnicast(false);
    for (U32 value : {1u, 2u, 3u})
        master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", value), 0, 0);
    auto good = Send();
    const U32 length = good->GetWritePosition();
    for (U32 cut = 0; cut < length; ++cut)
    {
        BitStream piece(1024);
        piece.WriteBits(good->GetData(), cut, false);
        EXPECT_EQ(Receive(piece).GetCode(), EResult::Failed) << cut;
    }
    std::mt19937 random(104);
    for (U32 round = 0; round < 500; ++round)
    {
        BitStream mutated(1024);
        U8 bytes[1024] = {};
        std::memcpy(bytes, good->GetData(), (length + 7) / 8);
        const U32 flips = 1 + random() % 4;
        for (U32 flip = 0; flip < flips; ++flip)
        {
            const U32 bit = random() % length;
            bytes[bit / 8] ^= U8(0x80 >> (bit % 8));
        }
        if (round % 3 == 0)
        {
            // Splice: a run of the block copied over another place.
            const U32 from = random() % length, to = random() % length, run = random() % 64;
            for (U32 bit = 0; bit < run && from + bit < length && to + bit < length; ++bit)
            {
                const bool set = (bytes[(from + bit) / 8] >> (7 - (from + bit) % 8)) & 1;
                if (set)
                    bytes[(to + bit) / 8] |= U8(0x80 >> ((to + bit) % 8));
                else
                    bytes[(to + bit) / 8] &= U8(~(0x80 >> ((to + bit) % 8)));
            }
        }
        mutated.WriteBits(bytes, length, false);
        Receive(mutated);
        Deliver();
        const AgentMessage::ReceiveWindow* window = R().GetReceiveWindow(0);
        EXPECT_LE(window ? window->GetHeldCount() : 0u, AgentMessage::MAX_HELD_PARTS);
    }
}
// Each written part reaches the bandwidth statistics with its header and total bits, its entry
// and protocol, inside one message stream spanning the block; a block that cannot be written
// cancels its stream.
TEST_F(AgentMessageTest, WrittenPartsReachTheStatistics)
{
    Testing::ManualClock clock;
    Testing::CapturingStats stats(clock);
    ASSERT_TRUE(stats.Configure(0x3FF, true, 0));
    services.statistics = &stats;
    stats.OpenObjectStream();
    stats.PostObjectBegin("5A", NameId("test::Tower"));
    for (U32 value : {1u, 2u})
        master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", value), 0, 0);
    // Layout D: 16 header bits ("110010" "1" "01" "1" "110001"), then per part 12 + 2 header bits
    // and 32 payload bits.
    auto block = Send();
    ASSERT_EQ(block->GetWritePosition(), 16u + 2 * 46u);
    stats.PostObjectEnd(0, 108);
    // A stream too small for the block: nothing is written and the stream is cancelled.
    stats.PostObjectBegin("5A", NameId("test::Tower"));
    master->SendMasterBroadcast(log.get(), ShotPart("Tower.Fire", 3), 0, 0);
    BitStream tiny(4);
    SerializeRecord record;
    record.transmissionId = 2;
    record.bitLimit = 100000;
    M().NetSerialize(log.get(), &record, 1, tiny);
    EXPECT_EQ(tiny.GetWritePosition(), 0u);
    EXPECT_EQ(M().GetQueuedCount(1), 1u);
    stats.PostObjectEnd(0, 0);
    stats.CloseObjectStream(108);
    services.statistics = nullptr;

    ASSERT_EQ(stats.posted.size(), 1u);
    const auto& objects = stats.Objects();
    ASSERT_EQ(objects.Count(), 2u);
    const ObjectMessageStreamStats& written = objects[0].messageStream;
    EXPECT_EQ(written.start, 0u);
    EXPECT_EQ(written.size, 108u);
    ASSERT_EQ(written.messages.Count(), 2u);
    for (const ObjectMessageStats& part : written.messages)
    {
        EXPECT_EQ(part.start, 14u);
        EXPECT_EQ(part.size, 32u);
        EXPECT_EQ(U32(part.values[0]), NameId("Tower.Fire").GetId());
        EXPECT_EQ(U32(part.values[1]), NameId("test::Tower").GetId());
    }
    EXPECT_EQ(objects[1].messageStream.size, 0u);
    EXPECT_EQ(objects[1].messageStream.messages.Count(), 0u);
}

// The manager's held-back messages of a replica are handed on at each synchronize step, before
// and after Ready; a replica the manager makes wait is not ready until its message agent has
// taken both service unicasts of its initialisation sequence.
TEST_F(AgentMessageTest, ReplicaWaitsForItsSequenceAndHandsOnHeldMessages)
{
    class Held : public PendingMessageHandler
    {
    public:
        bool HasPendingMessages(const NetObject&) const noexcept override { return count != 0; }
        void OnPendingMessages(LogContext*, NetObject&, S32 objectRefId) noexcept override
        {
            handed.push_back(objectRefId);
            count = 0;
        }
        U32 count = 0;
        std::vector<S32> handed;
    } held;
    services.pendingMessages = &held;
    EXPECT_EQ(replica->readinessState, 1u);
    replica->readinessFlags = 1;
    held.count = 2;
    Deliver();
    EXPECT_FALSE(replica->IsReady());
    EXPECT_EQ(held.handed, std::vector<S32>{3});
    Deliver();
    EXPECT_EQ(held.handed.size(), 1u); // nothing held any more

    ASSERT_EQ(ServiceUnicast(false).GetCode(), EResult::OkAsync);
    ASSERT_EQ(Receive(*Send()).GetCode(), EResult::Ok);
    Deliver();
    Deliver();
    EXPECT_EQ(R().GetDeliveryState(), AgentMessage::DELIVERY_OPEN);
    EXPECT_FALSE(replica->IsReady());
    ASSERT_EQ(ServiceUnicast(true).GetCode(), EResult::OkAsync);
    ASSERT_EQ(Receive(*Send()).GetCode(), EResult::Ok);
    Deliver();
    EXPECT_EQ(R().GetDeliveryState(), AgentMessage::DELIVERY_FINAL);
    EXPECT_EQ(replica->readinessState, NetObject::READINESS_SEQUENCE_CLOSED);
    Deliver();
    EXPECT_TRUE(replica->IsReady());
    held.count = 1;
    Deliver();
    EXPECT_EQ(held.handed, (std::vector<S32>{3, 3}));
    services.pendingMessages = nullptr;
}
} // namespace nimbral::sonvel::message_agent_test
