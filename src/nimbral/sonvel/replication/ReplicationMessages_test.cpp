/*
 * Checks the replication messages from three sides: their runtime types, their exact bits, and
 * what survives a copy or a round trip. Messages are written to a BitStream and compared as
 * strings of 0 and 1, so a changed member order or number form shows up as a failed comparison.
 * The fixture installs its own factory as the current one and fills it before each test, then
 * empties it afterwards. TowerDescriptor plays an application's descriptor class, reached through
 * the ObjectDescriptor base that CreateReplicaEvent knows.
 */
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"

#include "nimbral/data/DataContainerEmpty.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/motion/QuantisedFloatMember.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/ProtocolFactory.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <string>

namespace nimbral::sonvel
{
namespace
{
std::string Written(DataContainer& message)
{
    BitStream stream(256);
    // EXPECT_EQ records a failed write and carries on; ASSERT_EQ would not compile here, as it
    // returns void from a function that returns a string.
    EXPECT_EQ(SerializeDataContainer(message, stream).GetCode(), EResult::Ok);
    return Testing::StreamBits(stream);
}

// A game's descriptor class with one member of its own.
class TowerDescriptor : public DataContainerOf<TowerDescriptor, ObjectDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(TowerDescriptor, "test::TowerDescriptor", ObjectDescriptor)
    auto Members() noexcept { return std::tie(level); }
    // Members lists only this class's own member; the guid held by the base still crosses the
    // wire, as the creation test checks.
    CompressedUInt32Member level{this};
};

class ReplicationMessagesTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        ObjectFactory::SetCurrent(&factory);
        // A fatal failure here makes gtest skip the test body, so no test runs on a half-filled
        // factory.
        ASSERT_EQ(RegisterReplicationMessageEntries(factory).GetCode(), EResult::Ok);
        // The application's class is not in the library's list and needs an entry of its own.
        RegisterDefaultFactoryEntry<TowerDescriptor>(factory);
    }
    void TearDown() override
    {
        ObjectFactory::SetCurrent(nullptr);
        UnregisterReplicationMessageEntries(factory);
        // Drops the TowerDescriptor entry, which the call above does not cover. The factory member
        // is destroyed only after TearDown, so its entries must go before the base class's
        // TearDown runs.
        factory.Clear();
        LeakChecked::TearDown();
    }

    ObjectFactory factory;
};
} // namespace

TEST_F(ReplicationMessagesTest, ClassesAreTheirOwnKinds)
{
    CreateReplicaEvent create;
    ReplicaReadyEvent ready;
    RecreateReplicaEvent recreate;
    GiveMasterRoleFailEvent giveFail;
    DataContainerEmpty empty;
    EXPECT_TRUE(IsA<DataContainer>(create));
    EXPECT_FALSE(IsA<ObjectDescriptor>(create));
    // Both classes derive from NetIdMessage and write the same bits, but each is a separate
    // instantiation naming DataContainer as its parent type, so neither passes for the other. The
    // two role failure messages differ in the same way.
    EXPECT_FALSE(IsA<RecreateReplicaEvent>(ready));
    EXPECT_FALSE(IsA<ReplicaReadyEvent>(recreate));
    EXPECT_FALSE(IsA<AcquireMasterRoleFailEvent>(giveFail));
    EXPECT_STREQ(ready.GetType().GetName(), "nimbral::sonvel::ReplicaReadyEvent");
    EXPECT_STREQ(empty.GetType().GetName(), "nimbral::DataContainerEmpty");
    TowerDescriptor tower;
    EXPECT_TRUE(IsA<ObjectDescriptor>(tower));
    // The type id is the NameId of the class name, which lets the registry below refer to the
    // class by name alone.
    EXPECT_EQ(GetMostDerivedTypeId(tower), NameId("test::TowerDescriptor").GetId());

    // The registry's check of the built-in object entries now finds their classes.
    ObjectTypeRegistry_Common registry;
    ASSERT_EQ(registry.AddObjectType(NameId("Tower"), NameId("test::TowerDescriptor"), 0).GetCode(),
              EResult::Ok);
    ASSERT_EQ(registry.Validate(&factory).GetCode(), EResult::Ok);
    EXPECT_NE(registry.FindObjectType(NameId("Tower").GetId()), nullptr);
}

TEST_F(ReplicationMessagesTest, WireFormsOfTheSmallMessages)
{
    // 16-bit numbers: 6 bits up to 0xF, 10 up to 0xFF, else 17.
    struct Case
    {
        U16 id;
        const char* bits;
    };
    // A leading 1 stands for a zero high byte, a second 1 for a zero upper half of the low byte.
    // So 5 is 1, 1, 0101; 0xAB is 1, 0, 10101011; 0x1234 is 0 and then all 16 bits.
    for (const Case& c : {Case{5, "110101"}, Case{0xAB, "1010101011"}, Case{0x1234, "00001001000110100"}})
    {
        MasterDeleteReplicaEvent message;
        message.netId.Set(c.id);
        EXPECT_EQ(Written(message), c.bits) << c.id;
    }
    DeleteReplicaEvent remove;
    remove.netId.Set(5);
    remove.delayed.Set(true);
    EXPECT_EQ(Written(remove), "1101011");
    MasterDeletedEvent deleted;
    deleted.netId.Set(5);
    // The unset delayed flag still takes its bit, so the message is 110101, then 0, then 1.
    deleted.dissolve.Set(true);
    EXPECT_EQ(Written(deleted), "11010101");

    // The service unicast sends its flag alone; the replica net id is copied, never sent.
    CServiceUnicastDataContainer service, copy;
    service.flag.Set(true);
    service.replicaNetId = 77;
    EXPECT_EQ(Written(service), "1");
    copy.AssignFrom(service);
    EXPECT_EQ(copy.replicaNetId, 77u);

    // A result travels as its code and its text, and reads back whole.
    AcquireMasterRoleFailEvent refused, read;
    EResult reason(EResult::Failed);
    reason.ErrorFeed() = "busy";
    refused.reason->Set(reason);
    BitStream stream(256);
    ASSERT_EQ(SerializeDataContainer(refused, stream).GetCode(), EResult::Ok);
    // Reading starts at the first bit without a rewind, because the stream keeps its read position
    // apart from its write position.
    ASSERT_EQ(DeserializeDataContainer(read, stream).GetCode(), EResult::Ok);
    EXPECT_EQ(read.reason->Get().GetCode(), EResult::Failed);
    EXPECT_EQ(read.reason->Get().GetErrorFeed(), Vorn::String("busy"));
}

TEST_F(ReplicationMessagesTest, CreationCarriesTheGamesDescriptorClass)
{
    TowerDescriptor tower;
    const U8 guid[] = {1, 2, 3};
    tower.SetGuid(guid, 3);
    tower.level.Set(4);
    CreateReplicaEvent create;
    ASSERT_EQ(create.descriptor.Set(&tower).GetCode(), EResult::Ok);
    ReplicationMode mode;
    mode.mode = ReplicationMode::UniqueSessionPeerMode();
    mode.peer = 7;
    create.replicationMode.Set(mode);
    create.masterNetId.Set(9);

    // A copy owns a descriptor of its own, of the game's class.
    CreateReplicaEvent copy;
    ASSERT_EQ(CopyDataContainer(copy, create).GetCode(), EResult::Ok);
    // Fatal, since the lines below dereference the pointer.
    ASSERT_NE(copy.descriptor.Get(), nullptr);
    EXPECT_NE(copy.descriptor.Get(), create.descriptor.Get());
    EXPECT_TRUE(IsA<TowerDescriptor>(*copy.descriptor.Get()));
    EXPECT_EQ(static_cast<TowerDescriptor*>(copy.descriptor.Get())->level.Get(), 4u);

    BitStream stream(512);
    ASSERT_EQ(SerializeDataContainer(create, stream).GetCode(), EResult::Ok);
    // The stream names the descriptor by class id, and the object is made through the current
    // factory. The cast to TowerDescriptor below relies on the entry added in SetUp.
    CreateReplicaEvent read;
    ASSERT_EQ(DeserializeDataContainer(read, stream).GetCode(), EResult::Ok);
    EXPECT_EQ(read.masterNetId.Get(), 9u);
    EXPECT_EQ(read.replicationMode.Get().peer, 7);
    ASSERT_NE(read.descriptor.Get(), nullptr);
    const auto& received = static_cast<const TowerDescriptor&>(*read.descriptor.Get());
    EXPECT_EQ(received.level.Get(), 4u);
    EXPECT_TRUE(received.GetGuid() == tower.GetGuid());

    // Assign marks only the members that changed.
    AcquireMasterRoleEvent first, second;
    first.netId.Set(3);
    first.majorVersion.Set(2);
    second.netId.Set(3);
    // Setting netId may itself leave a mark, so all four are cleared first. After that only
    // majorVersion differs, 2 against the default 0, while netId is 3 on both sides.
    for (DataMember* member :
         {static_cast<DataMember*>(&second.netId), static_cast<DataMember*>(&second.activationTime),
          static_cast<DataMember*>(&second.majorVersion), static_cast<DataMember*>(&second.minorVersion)})
        member->SetTouched(false);
    second.AssignFrom(first);
    EXPECT_FALSE(second.netId.IsTouched());
    EXPECT_FALSE(second.activationTime.IsTouched());
    EXPECT_TRUE(second.majorVersion.IsTouched());
    EXPECT_FALSE(second.minorVersion.IsTouched());
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel
{
// Each replica-protocol message of a default object, bit by bit: zero 16-bit numbers in 6 bits
// ("1" for the high zero byte, "1" and four bits for the last), zero 32-bit numbers in 8, the
// descriptor behind 0xAB and its class id, the migration record with only the give's auto-accept
// on (its default), a GUID's length in 5 bits up to 15 bytes and 9 beyond.
TEST_F(ReplicationMessagesTest, ReplicaProtocolMessagesOfADefaultObject)
{
    // Highest bit first, the order in which the stream writes a plain 32-bit id.
    const auto full = [](U32 value) { return std::bitset<32>(value).to_string(); };
    ObjectDescriptor descriptor;
    CreateReplicaEvent create;
    ASSERT_EQ(create.descriptor.Set(&descriptor).GetCode(), EResult::Ok);
    // These parts take 8 + 32 + 32 + 5 + 32 + 1 = 110 bits; the 10000 is a guid of length zero.
    const std::string descriptorBits = "10101011" + full(NameId("nimbral::sonvel::ObjectDescriptor").GetId()) +
                                       full(descriptor.GetObjectType().GetId()) + "10000" +
                                       full(descriptor.GetGroup().GetId()) + "0";
    EXPECT_EQ(Written(create), "110000" + descriptorBits + "000" + "0010000000" + "11110000" + "110000" +
                                   "110000" + "11110000" + "110000");
    // In member order: 6 for the net id, 110 for the descriptor, 3 for the mode, 10 for the
    // migration settings, 8 for the activation time, 6 and 6 for the versions, 8 for the flags and
    // 6 for the cookie.
    EXPECT_EQ(Written(create).size(), 163u);

    ReplicaCreatedEvent created;
    EXPECT_EQ(Written(created), "10000" "110000" "110000" "110000");
    ReplicaReadyEvent ready;
    EXPECT_EQ(Written(ready), "110000");
    RecreateReplicaEvent recreate;
    EXPECT_EQ(Written(recreate), "110000");

    const U8 bytes[16] = {};
    // 15 is the longest length that fits four bits: 1, then 1111. The 18 below is the three zero
    // 16-bit numbers at 6 bits each, giving 143 in all.
    created.guid.Set(bytes, 15);
    EXPECT_EQ(Written(created).substr(0, 5), "11111");
    EXPECT_EQ(Written(created).size(), 5u + 15 * 8 + 18);
    // One byte more switches to the long form, 0 and then 00010000, giving 9 + 128 + 18 = 155
    // bits.
    created.guid.Set(bytes, 16);
    EXPECT_EQ(Written(created).substr(0, 9), "000010000");
    EXPECT_EQ(Written(created).size(), 9u + 16 * 8 + 18);
}
} // namespace nimbral::sonvel
