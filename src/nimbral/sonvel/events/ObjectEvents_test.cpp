#include "nimbral/sonvel/events/ObjectEvents.hpp"

#include "nimbral/data/DataMembers.hpp"
#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/descriptors/SimulationObjectDescriptor.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

namespace nimbral::sonvel
{
namespace
{
class ObjectEventsTest : public Vorn::Testing::LeakChecked
{
};

// A message or memento class whose copy functions are filed, and one never filed.
class FiledShot : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(FiledShot, "nimbral::sonvel::FiledShot", DataContainer)
    void Accept(DataVisitor& visitor) noexcept override { power.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }
    UInt32Member power{this};
};
class UnfiledShot : public FiledShot
{
public:
    NIMBRAL_DYNAMIC_TYPE(UnfiledShot, "nimbral::sonvel::UnfiledShot", FiledShot)
};
} // namespace

// The four protocol notices add nothing to their shared header. A queued copy keeps the object,
// its role, the sender, the entry and the stamp, and holds copies of its own of the descriptor and
// the container; for a container class never filed, a message's or a memento's copy carries
// nothing (never the raiser's, which the raiser goes on changing).
TEST_F(ObjectEventsTest, ProtocolNoticesShareOneHeaderAndCopyItWhole)
{
    namespace oo = object::outEvent;
    EXPECT_EQ(sizeof(oo::MasterBroadcast), sizeof(oo::ObjectProtocolEvent));
    EXPECT_EQ(sizeof(oo::MasterUnicast), sizeof(oo::ObjectProtocolEvent));
    EXPECT_EQ(sizeof(oo::ReplicaMessage), sizeof(oo::ObjectProtocolEvent));
    EXPECT_EQ(sizeof(oo::ReadMemento), sizeof(oo::ObjectProtocolEvent));

    OwnedDataContainer::FileClass<FiledShot>();
    OwnedDataContainer::FileClass<ObjectDescriptor>();
    ObjectDescriptor descriptor;
    descriptor.SetValue(41);
    FiledShot shot;
    shot.power.Set(7);
    UnfiledShot unfiled;
    unfiled.power.Set(8);

    oo::MasterBroadcast broadcast;
    broadcast.objectRefId = 0x200005;
    broadcast.role = 2;
    broadcast.descriptor = &descriptor;
    broadcast.peer = 3;
    broadcast.entryId = NameId("Tower.Fire");
    broadcast.container = &shot;
    broadcast.stamp = 65535;
    const oo::ObjectProtocolEvent& header = broadcast;
    EXPECT_EQ(header.GetRole(), 2u);
    EXPECT_EQ(header.GetPayload(), &descriptor);
    EXPECT_EQ(header.GetSender(), 3);
    EXPECT_EQ(header.GetEntryId(), &broadcast.entryId);
    EXPECT_EQ(header.GetContainer(), &shot);
    EXPECT_EQ(header.GetStamp(), 65535u);

    Event* clone = broadcast.Clone();
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(IsA<oo::MasterBroadcast>(*clone));
    const auto& copy = static_cast<const oo::MasterBroadcast&>(*clone);
    EXPECT_FALSE(copy.IsCallerOwned());
    EXPECT_EQ(copy.objectRefId, 0x200005);
    EXPECT_EQ(copy.GetRole(), 2u);
    EXPECT_EQ(copy.GetSender(), 3);
    EXPECT_EQ(*copy.GetEntryId(), NameId("Tower.Fire"));
    EXPECT_EQ(copy.GetStamp(), 65535u);
    ASSERT_NE(copy.GetContainer(), nullptr);
    EXPECT_NE(copy.GetContainer(), &shot);
    EXPECT_EQ(static_cast<const FiledShot*>(copy.GetContainer())->power.Get(), 7u);
    ASSERT_NE(copy.GetPayload(), nullptr);
    EXPECT_NE(copy.GetPayload(), &descriptor);
    EXPECT_EQ(static_cast<const ObjectDescriptor*>(copy.GetPayload())->GetValue(), 41u);
    Event::Destroy(clone);

    oo::ReplicaMessage message;
    message.container = &unfiled;
    oo::ReadMemento memento;
    memento.container = &unfiled;
    memento.stamp = 49500;
    Event* messageClone = message.Clone();
    Event* mementoClone = memento.Clone();
    ASSERT_NE(messageClone, nullptr);
    ASSERT_NE(mementoClone, nullptr);
    EXPECT_EQ(static_cast<const oo::ReplicaMessage*>(messageClone)->GetContainer(), nullptr);
    EXPECT_EQ(static_cast<const oo::ReadMemento*>(mementoClone)->GetContainer(), nullptr);
    EXPECT_EQ(static_cast<const oo::ReadMemento*>(mementoClone)->GetStamp(), 49500u);
    Event::Destroy(messageClone);
    Event::Destroy(mementoClone);
}

// Object requests: the per-object base covers a delete but not a creation; a class deeper than
// the event's own chain never matches.
TEST_F(ObjectEventsTest, RequestsAreKindsOfTheirBases)
{
    object::inEvent::Delete remove;
    object::inEvent::Create create;
    EXPECT_TRUE(IsA<object::inEvent::ObjectEvent>(remove));
    EXPECT_FALSE(IsA<object::inEvent::ObjectEvent>(create));
    EXPECT_TRUE(IsA<object::inEvent::Event>(remove));
    EXPECT_TRUE(IsA<object::inEvent::Event>(create));
    EXPECT_FALSE(IsA<object::inEvent::ObjectMessageEvent>(create));
    EXPECT_FALSE(IsA<object::internal::inEvent::Create>(create));
    // An object of depth 2 against a type of depth 3 (of its own chain).
    const object::inEvent::Event base;
    ASSERT_EQ(base.GetType().GetDepth(), 2u);
    EXPECT_FALSE(IsA<object::inEvent::ObjectEvent>(base));
    EXPECT_TRUE(IsA<object::inEvent::Event>(base));
}

// A clone owns its own copy of the descriptor: changing or destroying either side leaves the
// other alone. Public requests keep their routing in the clone; internal notices lose it.
TEST_F(ObjectEventsTest, ClonesOwnTheirDescriptorsAndKeepOrDropTheirRouting)
{
    ObjectDescriptor descriptor;
    descriptor.SetValue(41);
    auto* create = NewObject<object::internal::inEvent::Create>();
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->descriptor.Set(descriptor));
    create->SetReplyTo(7);
    create->SetCookie(0x1234);
    Event* clone = create->Clone();
    ASSERT_NE(clone, nullptr);
    auto* copy = static_cast<object::internal::inEvent::Create*>(clone);
    ASSERT_NE(copy->GetDescriptor(), nullptr);
    EXPECT_NE(copy->GetDescriptor(), create->GetDescriptor());
    EXPECT_EQ(copy->GetReplyTo(), 7);
    EXPECT_EQ(copy->GetCookie(), 0x1234u);
    static_cast<ObjectDescriptor*>(create->descriptor.Get())->SetValue(42);
    EXPECT_EQ(copy->GetDescriptor()->GetValue(), 41u);
    Event::Destroy(create);
    EXPECT_EQ(copy->GetDescriptor()->GetValue(), 41u);
    Event::Destroy(clone);

    object::inEvent::Delete remove;
    remove.SetReplyTo(9);
    remove.SetCookie(0xABCDull << 32 | 5);
    remove.objectRefId = 3;
    Event* removeClone = remove.Clone();
    ASSERT_NE(removeClone, nullptr);
    EXPECT_EQ(removeClone->GetReplyTo(), 9);
    EXPECT_EQ(removeClone->GetCookie(), 0xABCDull << 32 | 5);
    EXPECT_EQ(removeClone->GetObjectRefId(), 3);
    EXPECT_FALSE(removeClone->IsCallerOwned());
    Event::Destroy(removeClone);

    object::internal::inEvent::CreateReplica replica;
    replica.SetReplyTo(9);
    replica.SetCookie(5);
    Event* replicaClone = replica.Clone();
    ASSERT_NE(replicaClone, nullptr);
    EXPECT_EQ(replicaClone->GetReplyTo(), -1);
    EXPECT_EQ(replicaClone->GetCookie(), 0u);
    Event::Destroy(replicaClone);
}

// A float member of a container counts as equal within 0.01: 1.0 to 1.005 marks nothing, 1.02 marks
// the member and the container's shared changed-flag.
TEST_F(ObjectEventsTest, FloatMembersMarkOnlyRealMoves)
{
    SimulationObjectDescriptor descriptor;
    descriptor.SetPosition(1.0f, 0.0f, 0.0f);
    descriptor.Coordinate(0).SetTouched(false);
    descriptor.SetTouched(false);
    descriptor.Coordinate(0).Set(1.005f);
    EXPECT_FALSE(descriptor.Coordinate(0).IsTouched());
    EXPECT_FALSE(descriptor.IsTouched());
    descriptor.Coordinate(0).Set(1.02f);
    EXPECT_TRUE(descriptor.Coordinate(0).IsTouched());
    EXPECT_TRUE(descriptor.IsTouched());
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel
{
// A creation's or a delete-by-descriptor's copy names no object, whatever the source carried: the
// descriptor names it, in a copy of its own that outlives the sender's.
TEST_F(ObjectEventsTest, CopiesOfCreationsAndDeletesByDescriptorNameNoObject)
{
    OwnedDataContainer::FileClass<ObjectDescriptor>();
    auto* descriptor = NewObject<ObjectDescriptor>();
    ASSERT_NE(descriptor, nullptr);
    descriptor->SetValue(41);
    object::inEvent::Create create;
    create.objectRefId = 12;
    create.sessionRefId = 3;
    create.handlerRefId = 8;
    create.container = descriptor;
    Event* createClone = create.Clone();
    ASSERT_NE(createClone, nullptr);
    auto& createCopy = static_cast<object::inEvent::Create&>(*createClone);
    EXPECT_EQ(createCopy.objectRefId, -1);
    EXPECT_EQ(createCopy.sessionRefId, 3);
    EXPECT_EQ(createCopy.handlerRefId, 8);
    ASSERT_NE(createCopy.container, nullptr);
    EXPECT_NE(createCopy.container, descriptor);
    DeleteObject(descriptor);
    EXPECT_EQ(static_cast<const ObjectDescriptor*>(createCopy.container)->GetValue(), 41u);
    Event::Destroy(createClone);

    object::inEvent::DeleteWithDescriptor remove;
    remove.objectRefId = 12;
    remove.sessionRefId = 4;
    remove.flag = 1;
    ObjectDescriptor named;
    named.SetValue(43);
    ASSERT_TRUE(remove.descriptor.Set(named));
    Event* removeClone = remove.Clone();
    ASSERT_NE(removeClone, nullptr);
    const auto& removeCopy = static_cast<const object::inEvent::DeleteWithDescriptor&>(*removeClone);
    EXPECT_EQ(removeCopy.objectRefId, -1);
    EXPECT_EQ(removeCopy.GetObjectRefId(), -1);
    EXPECT_EQ(removeCopy.flag, 1);
    EXPECT_EQ(removeCopy.sessionRefId, 4);
    ASSERT_NE(removeCopy.descriptor.Get(), nullptr);
    EXPECT_NE(removeCopy.descriptor.Get(), remove.descriptor.Get());
    EXPECT_EQ(static_cast<const ObjectDescriptor*>(removeCopy.descriptor.Get())->GetValue(), 43u);
    Event::Destroy(removeClone);
}

// An answer built in its sender's storage may share the sender's descriptor: destroying it leaves
// the descriptor alone, while its queued copy frees a copy of its own (the leak check sees both).
TEST_F(ObjectEventsTest, ACreationAnswerFreesOnlyTheDescriptorItsCopyOwns)
{
    auto* descriptor = NewObject<ObjectDescriptor>();
    ASSERT_NE(descriptor, nullptr);
    descriptor->SetValue(5);
    Event* clone = nullptr;
    {
        object::resultEvent::Create answer(EResult::Ok, 0);
        answer.descriptor.Share(*descriptor);
        EXPECT_TRUE(answer.descriptor.IsShared());
        EXPECT_EQ(answer.descriptor.Get(), descriptor);
        clone = answer.Clone();
        ASSERT_NE(clone, nullptr);
        const auto& copy = static_cast<const object::resultEvent::Create&>(*clone);
        EXPECT_FALSE(copy.IsCallerOwned());
        EXPECT_FALSE(copy.descriptor.IsShared());
        ASSERT_NE(copy.descriptor.Get(), nullptr);
        EXPECT_NE(copy.descriptor.Get(), descriptor);
    }
    EXPECT_EQ(descriptor->GetValue(), 5u);
    DeleteObject(descriptor);
    const DataContainer* owned = static_cast<const object::resultEvent::Create&>(*clone).descriptor.Get();
    EXPECT_EQ(static_cast<const ObjectDescriptor*>(owned)->GetValue(), 5u);
    Event::Destroy(clone);
}
} // namespace nimbral::sonvel
