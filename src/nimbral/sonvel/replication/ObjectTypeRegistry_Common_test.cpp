/*
 * Exercises an object type registry from registration through start-up to lookup, using a small
 * factory that the fixture fills itself. Tests declare types, groups, channels and entries, then
 * call the fixture's Start, which initialises the registry and hands it the factory to validate
 * against. Registrations have to come before Start, because validation locks the registry. Some
 * tests read the records without starting, when entries still stand in registration order. The
 * same operations are reached both by direct calls and by request events through NetInvoke.
 */
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"

#include "nimbral/data/DataMembers.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

namespace nimbral::sonvel
{
namespace
{
// The one application class the factory knows. The tests use it as descriptor, message, memento
// and even operator id, so an entry fails validation over its class only where a test names
// another one on purpose.
class RegistryMessage : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(RegistryMessage, "test::RegistryMessage", DataContainer)
    void Accept(DataVisitor& visitor) noexcept override { value.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }
    UInt32Member value{this};
};

// Shared set-up for the tests: a factory with the classes valid entries may name, and a registry
// that is left unstarted so that each test can register first.
class ObjectTypeRegistryTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        // The base runs first here and last in TearDown, so everything the fixture allocates and
        // frees lies between the two.
        LeakChecked::SetUp();
        RegisterDefaultFactoryEntry<RegistryMessage>(factory);
        // Each object type receives a service unicast and a service message entry without asking
        // for them. The two service containers are put in the factory before start-up checks
        // entries against it.
        RegisterDefaultFactoryEntry<CServiceUnicastDataContainer>(factory);
        RegisterDefaultFactoryEntry<CServiceMessageDataContainer>(factory);
    }
    void TearDown() override
    {
        // A test that never calls Start leaves the registry in CREATED. Init is run here so that
        // Teardown follows an Init in that case too.
        if (registry.GetInitState() == Actor::CREATED)
            registry.Init(nullptr, nullptr, nullptr);
        // GoogleTest destroys the fixture's members only after TearDown has returned, so the
        // registry and the factory must give up their contents here, before the base finishes.
        registry.Teardown();
        factory.Clear();
        LeakChecked::TearDown();
    }
    // Answers the result of Startup alone; the result of Init is not looked at. Call it after the
    // registrations, at most once per test, since it also runs Init.
    EResult Start()
    {
        ObjectTypeRegistryStartUpParam param;
        param.factory = &factory;
        registry.Init(nullptr, nullptr, nullptr);
        return registry.Startup(&param, nullptr);
    }

    ObjectFactory factory;
    // Declared after the factory, so it is destroyed before it.
    ObjectTypeRegistry_Common registry;
    // Must spell the same name as the dynamic type of RegistryMessage, or entries built with it
    // would name a class the factory lacks.
    const NameId message{"test::RegistryMessage"};
};

TEST_F(ObjectTypeRegistryTest, ObjectTypesKeepTheirFirstRegistrationAndPassWithBuiltInEntries)
{
    const NameId type("Registry.Type");
    EXPECT_EQ(registry.AddObjectType(type, message, 1).GetCode(), EResult::Ok);
    // The refused second call differs in both descriptor and flag, so the checks below would show
    // it if it had overwritten the first record.
    EXPECT_EQ(registry.AddObjectType(type, NameId("other"), 0).GetCode(), EResult::Failed);
    const ObjectTypeRecord* record = registry.FindObjectType(type.GetId());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->descriptorTypeId, message);
    EXPECT_EQ(record->flag, 1);
    EXPECT_EQ(record->descriptor.kind, EntryKind::DESCRIPTOR);
    EXPECT_EQ(record->descriptor.transport, Transport::RELIABLE);
    // No entry has been registered by the test, so the single element in each of these lists is
    // the built-in one.
    ASSERT_EQ(record->broadcastAndUnicast.Count(), 1u);
    EXPECT_EQ(record->broadcastAndUnicast[0].entryId, ObjectTypeRegistry_Common::ServiceUnicastEntryId());
    ASSERT_EQ(record->messages.Count(), 1u);
    EXPECT_EQ(record->messages[0].transport, Transport::RELIABLE_ORDERED);
    EXPECT_EQ(registry.AddObjectGroupType(NameId("Group")).GetCode(), EResult::Ok);
    EXPECT_EQ(registry.AddObjectGroupType(NameId("Group")).GetCode(), EResult::Failed);
    // A type with nothing but its descriptor and built-in entries is enough to pass validation.
    EXPECT_EQ(Start().GetCode(), EResult::Ok);
    EXPECT_NE(registry.FindObjectType(type.GetId()), nullptr);
    EXPECT_TRUE(registry.HasObjectGroupType(NameId("Group").GetId()));
    // Locked: every registration fails, also through the requests.
    EXPECT_EQ(registry.AddObjectType(NameId("Late"), message, 0).GetCode(), EResult::Failed);
    EXPECT_EQ(registry.AddPeerChannelType(NameId("Late")).GetCode(), EResult::Failed);
    // The same lock seen through NetInvoke: a known request answers Failed, not NotImplemented,
    // and leaves no group behind.
    registry::inEvent::AddObjectGroupType late;
    late.groupTypeId = NameId("LateGroup");
    EXPECT_EQ(registry.NetInvoke(late).GetCode(), EResult::Failed);
    EXPECT_FALSE(registry.HasObjectGroupType(NameId("LateGroup").GetId()));
}

// Entry checks at registration, in order: known type, known kind, a transport the kind allows,
// no reserved id, no session time on a unicast.
TEST_F(ObjectTypeRegistryTest, EntryRegistrationsAreChecked)
{
    const NameId type("Registry.Type");
    ASSERT_EQ(registry.AddObjectType(type, message, 0).GetCode(), EResult::Ok);
    // Three different values, so that reading back index 2 as 30 shows the order is kept.
    const U32 parameters[3] = {10, 20, 30};
    // The first five rows are accepted, one per kind; each later row breaks a single rule. Kinds
    // are case-sensitive, so "Message" is refused where "message" passes, and a stream transport
    // is accepted for mementos but not for messages.
    const struct
    {
        const char* type;
        const char* kind;
        const char* entry;
        const char* transport;
        U8 sessionTime;
        S32 expected;
    } cases[] = {
        {"Registry.Type", "message", "e1", "Reliable", 1, EResult::Ok},
        {"Registry.Type", "broadcast", "e2", "Unreliable", 1, EResult::Ok},
        {"Registry.Type", "unicast", "e3", "ReliableOrdered", 0, EResult::Ok},
        {"Registry.Type", "PullMemento", "e4", "NetDataStream", 0, EResult::Ok},
        {"Registry.Type", "PushMemento", "e5", "NetDataContainerStream", 0, EResult::Ok},
        {"Registry.Unknown", "message", "e6", "Reliable", 0, EResult::Failed},
        {"Registry.Type", "Message", "e7", "Reliable", 0, EResult::Failed},
        {"Registry.Type", "PushMemento", "e8", "Reliable", 0, EResult::Failed},
        {"Registry.Type", "message", "e9", "NetDataStream", 0, EResult::Failed},
        {"Registry.Type", "message", "e10", "Sometimes", 0, EResult::Failed},
        {"Registry.Type", "message", "ProtocolEntryId.ServiceMessageEntry", "Reliable", 0, EResult::Failed},
        {"Registry.Type", "unicast", "ProtocolEntryId.ServiceUnicastEntry", "Reliable", 0, EResult::Failed},
        {"Registry.Type", "unicast", "e11", "Reliable", 1, EResult::Failed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        // Rows of all kinds go through the memento call, which shows that it files plain messages,
        // broadcasts and unicasts as well, each into the list of its kind.
        EXPECT_EQ(registry
                      .AddObjectMementoEntry(NameId(c.type), c.kind, NameId(c.entry), message, c.transport,
                                             c.sessionTime, parameters)
                      .GetCode(),
                  c.expected);
    }
    const ObjectTypeRecord* record = registry.FindObjectType(type.GetId());
    ASSERT_NE(record, nullptr);
    // Built-in entries count too: messages hold the service entry and e1, the next list the
    // service entry, e2 and e3, and mementos just e4 and e5. Refused rows add nothing.
    EXPECT_EQ(record->messages.Count(), 2u);
    EXPECT_EQ(record->broadcastAndUnicast.Count(), 3u);
    EXPECT_EQ(record->mementos.Count(), 2u);
    EXPECT_TRUE(record->hasMessage);
    EXPECT_TRUE(record->hasUnicast);
    // Entries are not sorted before start-up, so index 0 is e4, the first memento registered.
    EXPECT_EQ(record->mementos[0].mementoParameters[2], 30u);

    EXPECT_EQ(
        registry.AddObjectMementoOperatorToEntry(NameId("Registry.Unknown"), NameId("e4"), message).GetCode(),
        EResult::Failed);
    // The id e1 exists, but as a message; the operator lookup searches mementos only, so it fails.
    const EResult missing = registry.AddObjectMementoOperatorToEntry(type, NameId("e1"), message);
    EXPECT_EQ(missing.GetCode(), EResult::Failed);
    // The entry id is appended directly to the text, with no separator, which is why it ends in
    // "entrye1".
    EXPECT_STREQ(missing.GetErrorFeed().CStr(),
                 "ObjectTypeRegistry_Common::AddObjectMementoOperatorToEntry : undefined memento protocol "
                 "entrye1");
    EXPECT_EQ(registry.AddObjectMementoOperatorToEntry(type, NameId("e5"), message).GetCode(), EResult::Ok);
    // Lookup by hash already works here, before start-up has sorted the entries.
    EXPECT_EQ(
        registry.FindObjectEntry(type.GetId(), EntryKind::PUSH_MEMENTO, NameId("e5").GetId())->hasOperator,
        1);
    EXPECT_EQ(Start().GetCode(), EResult::Ok);
}

// Entries sort by their hash as unsigned values: 7, 3, 5 give 3, 5, 7, and a hash with the top bit
// set comes last; the message entries keep the built-in one among them in that order.
TEST_F(ObjectTypeRegistryTest, StartUpSortsEntriesByHash)
{
    const NameId channel("Registry.Channel");
    // The channel is what is tested, but start-up fails when no object type is registered, so one
    // is added.
    ASSERT_EQ(registry.AddObjectType(NameId("Registry.Type"), message, 0).GetCode(), EResult::Ok);
    ASSERT_EQ(registry.AddPeerChannelType(channel).GetCode(), EResult::Ok);
    EXPECT_EQ(registry.AddPeerChannelType(channel).GetCode(), EResult::Failed);
    // FromId sets the hashes directly, which makes the expected order known. Compared as signed
    // numbers, 0x80000001 would be negative and come first instead of last.
    for (U32 hash : {7u, 0x80000001u, 3u, 5u})
        ASSERT_EQ(registry
                      .AddPeerChannelProtocolEntry(channel, "PeerUnicast", NameId::FromId(hash), message,
                                                   "Reliable", 0)
                      .GetCode(),
                  EResult::Ok);
    EXPECT_EQ(Start().GetCode(), EResult::Ok);
    const ProtocolEntries& entries = registry.GetPeerChannelTypes()[0].entries;
    ASSERT_EQ(entries.Count(), 4u);
    const U32 sorted[] = {3u, 5u, 7u, 0x80000001u};
    for (U32 i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i].entryId.GetId(), sorted[i]) << i;
}

// Peer-channel entries take the unicast and the broadcast kind, the latter registered as
// "PeerBroadcasr", and the three message transports; a second entry id in one channel fails.
TEST_F(ObjectTypeRegistryTest, PeerChannelEntriesTakeTheirKindsAndTransports)
{
    const NameId channel("Registry.Channel");
    ASSERT_EQ(registry.AddPeerChannelType(channel).GetCode(), EResult::Ok);
    // The second "u" row uses another transport than the first and still fails, so the id alone
    // decides what counts as a duplicate.
    const struct
    {
        const char* channel;
        const char* kind;
        const char* entry;
        const char* transport;
        S32 expected;
    } cases[] = {
        {"Registry.Channel", "PeerUnicast", "u", "Unreliable", EResult::Ok},
        {"Registry.Channel", "PeerBroadcasr", "b", "ReliableOrdered", EResult::Ok},
        {"Registry.Channel", "PeerBroadcast", "b2", "Reliable", EResult::Failed},
        {"Registry.Channel", "PeerUnicast", "u", "Reliable", EResult::Failed},
        {"Registry.Channel", "PeerUnicast", "s", "NetDataStream", EResult::Failed},
        {"Registry.Other", "PeerUnicast", "o", "Reliable", EResult::Failed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(registry
                      .AddPeerChannelProtocolEntry(NameId(c.channel), c.kind, NameId(c.entry), message,
                                                   c.transport, 0)
                      .GetCode(),
                  c.expected);
    }
    const ProtocolEntries& entries = registry.GetPeerChannelTypes()[0].entries;
    // Two of the six rows are accepted, and they stay in registration order because the registry
    // is never started here.
    ASSERT_EQ(entries.Count(), 2u);
    EXPECT_EQ(entries[0].kind, EntryKind::PEER_UNICAST);
    EXPECT_EQ(entries[1].kind, EntryKind::PEER_BROADCAST);
    // The name printed for a kind is not the string that registers it: "PeerBroadcast" was refused
    // in the table above.
    EXPECT_STREQ(EntryKind::NameOf(entries[1].kind), "PeerBroadcast");
    EXPECT_EQ(entries[1].transport, Transport::RELIABLE_ORDERED);
}

// Start-up fails with "Protocol validation failure" for no object type, for a duplicate entry id
// (that type is removed, the good one stays), for an unknown descriptor or message class and for a
// channel entry of an unknown class; a second start-up answers Ok without validating again.
TEST_F(ObjectTypeRegistryTest, FailedValidationRemovesBadTypes)
{
    {
        // Separate registries keep these failures away from the fixture's, which can then still be
        // started. They get no Teardown; their destructor clears them.
        ObjectTypeRegistry_Common empty;
        ObjectTypeRegistryStartUpParam param;
        param.factory = &factory;
        empty.Init(nullptr, nullptr, nullptr);
        EXPECT_EQ(empty.Startup(&param, nullptr).GetCode(), EResult::ProtocolValidationFailure);
        // Pins the numeric value of the code, which the later check uses as a bare number.
        EXPECT_EQ(EResult::ProtocolValidationFailure, -999967);
        ObjectTypeRegistry_Common wrong;
        wrong.Init(nullptr, nullptr, nullptr);
        ObjectSimulationManagerMainStartupParams other;
        // A parameter of another type gives plain Failed, which tells it apart from a declaration
        // that did not validate.
        EXPECT_EQ(wrong.Startup(&other, nullptr).GetCode(), EResult::Failed);
    }
    const NameId good("Registry.Good");
    const NameId twice("Registry.Twice");
    const NameId noDescriptor("Registry.NoDescriptor");
    const NameId noMessage("Registry.NoMessage");
    for (const NameId& type : {good, twice, noMessage})
        ASSERT_EQ(registry.AddObjectType(type, message, 0).GetCode(), EResult::Ok);
    // Registration does not consult the factory, so an unknown class is accepted here and found
    // only at start-up.
    ASSERT_EQ(registry.AddObjectType(noDescriptor, NameId("test::Missing"), 0).GetCode(), EResult::Ok);
    ASSERT_EQ(registry.AddObjectProtocolEntry(good, "message", NameId("m"), message, "Reliable", 0).GetCode(),
              EResult::Ok);
    // Unlike a peer channel, an object type accepts the same entry id twice; the duplicate comes
    // to light during validation.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(registry.AddObjectProtocolEntry(twice, "broadcast", NameId("m"), message, "Reliable", 0)
                      .GetCode(),
                  EResult::Ok);
    ASSERT_EQ(
        registry
            .AddObjectProtocolEntry(noMessage, "message", NameId("m"), NameId("test::Missing"), "Reliable", 0)
            .GetCode(),
        EResult::Ok);
    // One bad type is enough for the failure code, yet validation still goes through the others:
    // three of the four types are removed and the good one can be looked up.
    EXPECT_EQ(Start().GetCode(), -999967);
    EXPECT_NE(registry.FindObjectType(good.GetId()), nullptr);
    EXPECT_EQ(registry.FindObjectType(twice.GetId()), nullptr);
    EXPECT_EQ(registry.FindObjectType(noDescriptor.GetId()), nullptr);
    EXPECT_EQ(registry.FindObjectType(noMessage.GetId()), nullptr);
    EXPECT_EQ(registry.GetObjectTypeCount(), 1u);
    registry.Shutdown();
    // Ok here means that validation has already run, not that it passed. Shutdown does not unlock
    // the registry or bring the removed types back.
    EXPECT_EQ(registry.Validate(&factory).GetCode(), EResult::Ok);
}

// An entry request's fields.
void Fill(registry::inEvent::EntryEvent& entry, const NameId& protocol, const char* kind, const char* id,
          const NameId& message, const char* transport)
{
    entry.protocolId = protocol;
    // A null kind leaves the id empty, which stands for a request that names no kind.
    entry.kind = kind ? NameId(kind) : NameId();
    entry.entryId = NameId(id);
    entry.messageTypeId = message;
    entry.transport = NameId(transport);
}

// Each request is sent through NetInvoke and its effect read back from the tables, so a request
// handed to the wrong operation would show.
TEST_F(ObjectTypeRegistryTest, RequestsReachTheirOperations)
{
    registry::inEvent::AddObjectType type;
    type.typeId = NameId("Registry.Type");
    type.descriptorTypeId = message;
    EXPECT_EQ(registry.NetInvoke(type).GetCode(), EResult::Ok);
    registry::inEvent::AddObjectProtocolEntry entry;
    Fill(entry, type.typeId, "broadcast", "b", message, "Unreliable");
    EXPECT_EQ(registry.NetInvoke(entry).GetCode(), EResult::Ok);
    registry::inEvent::AddPeerChannelType channel;
    channel.channelTypeId = NameId("Registry.Channel");
    EXPECT_EQ(registry.NetInvoke(channel).GetCode(), EResult::Ok);
    registry::inEvent::AddPeerChannelProtocolEntry channelEntry;
    Fill(channelEntry, channel.channelTypeId, "PeerBroadcasr", "c", message, "Reliable");
    EXPECT_EQ(registry.NetInvoke(channelEntry).GetCode(), EResult::Ok);
    EXPECT_NE(registry.FindObjectEntry(type.typeId.GetId(), EntryKind::MASTER_BROADCAST, NameId("b").GetId()),
              nullptr);
    // A memento entry built without a kind (as its entry function does) is a pulled memento with
    // the request's rates; a protocol entry without one is refused.
    registry::inEvent::AddObjectMementoEntry memento;
    Fill(memento, type.typeId, nullptr, "m", message, "NetDataContainerStream");
    EXPECT_EQ(registry.NetInvoke(memento).GetCode(), EResult::Ok);
    const ProtocolEntry* pulled =
        registry.FindObjectEntry(type.typeId.GetId(), EntryKind::PULL_MEMENTO, NameId("m").GetId());
    ASSERT_NE(pulled, nullptr);
    // The test sets neither the rates nor the session time; 50, 300 and the set flag are what the
    // request carries by default.
    EXPECT_EQ(pulled->mementoParameters[0], 50u);
    EXPECT_EQ(pulled->mementoParameters[2], 300u);
    EXPECT_TRUE(pulled->sessionTime);
    registry::inEvent::AddObjectProtocolEntry kindless;
    Fill(kindless, type.typeId, nullptr, "k", message, "Unreliable");
    EXPECT_EQ(registry.NetInvoke(kindless).GetCode(), EResult::Failed);
    EXPECT_EQ(registry.GetPeerChannelTypes()[0].entries.Count(), 1u);
    // A plain event matches no registry request, so it is answered with NotImplemented instead of
    // Failed.
    Event other;
    EXPECT_EQ(registry.NetInvoke(other).GetCode(), EResult::NotImplemented);

    EXPECT_EQ(RegisterObjectManagerProtocol(registry).GetCode(), EResult::Ok);
    EXPECT_TRUE(registry.HasObjectGroupType(NameId("NetObjectGroup.Default").GetId()));
    // The module's channel type is appended after the one registered above, which puts it at index
    // 1.
    ASSERT_EQ(registry.GetPeerChannelTypes().Count(), 2u);
    EXPECT_EQ(registry.GetPeerChannelTypes()[1].channelTypeId, NameId("PeerChannel.ObjectManager"));
    // The group and the channel type are present from the first call, so a repeat reports a
    // failure.
    EXPECT_EQ(RegisterObjectManagerProtocol(registry).GetCode(), EResult::Failed);
}

// Camera shapes are the simulation manager's: the registry leaves them to it.
TEST_F(ObjectTypeRegistryTest, CameraShapesAreLeftToTheSimulationManager)
{
    registry::inEvent::AddSimulationCameraShape request;
    request.shape.shapeId = NameId("Shape.Default");
    // The registry is not yet validated, so this answer comes from the kind of request and not
    // from the lock.
    EXPECT_EQ(registry.NetInvoke(request).GetCode(), EResult::NotImplemented);
}
} // namespace
} // namespace nimbral::sonvel
