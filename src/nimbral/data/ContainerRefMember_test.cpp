/*
 * Checks what a reference member accepts, both from local code through Set and from a stream. Two
 * attachment classes share a base and a third class stands outside it; a holder message carries
 * the reference followed by a plain member. The fixture registers the classes with its own factory
 * and makes that the current one, which the members pick up when they are constructed. After a
 * test it asks the factory for live instances, so a container that was replaced, refused or
 * forgotten shows up as a count above 0.
 */
#include "nimbral/data/ContainerRefMember.hpp"

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/stream/BitStream.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
// An attachment base with two classes of it, and a class outside it.
class RefAttachment : public DataContainerOf<RefAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefAttachment, "test::RefAttachment", DataContainer)
};

class RefNamed : public DataContainerOf<RefNamed, RefAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefNamed, "test::RefNamed", RefAttachment)
    auto Members() noexcept { return std::tie(name, level); }
    TextMember name{this};
    CompressedUInt32Member level{this};
};

class RefCounted : public DataContainerOf<RefCounted, RefAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefCounted, "test::RefCounted", RefAttachment)
    auto Members() noexcept { return std::tie(count); }
    CompressedUInt32Member count{this};
};

// Registered with the factory like the others, so the factory can make it and only the test
// against the base keeps it out of an attachment.
class RefStranger : public DataContainerOf<RefStranger>
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefStranger, "test::RefStranger", DataContainer)
    auto Members() noexcept { return std::tie(secret); }
    TextMember secret{this};
};

// A message carrying an attachment.
class RefHolder : public DataContainerOf<RefHolder>
{
public:
    NIMBRAL_DYNAMIC_TYPE(RefHolder, "test::RefHolder", DataContainer)
    auto Members() noexcept { return std::tie(attachment, after); }
    // The base is the abstract side of the choice: RefNamed and RefCounted both pass it,
    // RefStranger does not.
    ContainerRefMember attachment{nullptr, RefAttachment::GetStaticType()};
    CompressedUInt32Member after{nullptr};
};

class ContainerRefMemberTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        // Set before a test body builds a holder, since a member takes its factory at construction
        // and keeps it.
        ObjectFactory::SetCurrent(&mFactory);
        RegisterDefaultFactoryEntry<RefNamed>(mFactory);
        RegisterDefaultFactoryEntry<RefCounted>(mFactory);
        RegisterDefaultFactoryEntry<RefStranger>(mFactory);
        RegisterDefaultFactoryEntry<RefHolder>(mFactory);
    }
    void TearDown() override
    {
        // The test's local holders are gone by now, so each count must be 0. It is read before
        // Clear, while the classes are still registered.
        for (U32 id : {GetFactoryTypeId<RefNamed>(), GetFactoryTypeId<RefCounted>(),
                       GetFactoryTypeId<RefStranger>(), GetFactoryTypeId<RefHolder>()})
            EXPECT_EQ(mFactory.GetLiveCount(id), 0u) << "instances left";
        ObjectFactory::SetCurrent(nullptr);
        mFactory.Clear();
        LeakChecked::TearDown();
    }

    ObjectFactory mFactory;
};

TEST_F(ContainerRefMemberTest, AssignmentCopiesIntoTheHeldClassOrReplacesIt)
{
    RefHolder holder;
    RefNamed named;
    named.name.Set("ana");
    named.level.Set(3);
    ASSERT_EQ(holder.attachment.Set(&named).GetCode(), EResult::Ok);
    auto* held = static_cast<RefNamed*>(holder.attachment.Get());
    ASSERT_NE(held, nullptr);
    // The member holds a copy made by the factory, so the caller's object keeps its own lifetime.
    EXPECT_NE(held, &named);
    EXPECT_STREQ(holder.attachment.GetTypeName(), "test::RefNamed");
    EXPECT_EQ(mFactory.GetLiveCount(GetFactoryTypeId<RefNamed>()), 1u);

    // The same class is copied in place: only the changed member is touched.
    held->name.SetTouched(false);
    held->level.SetTouched(false);
    holder.attachment.SetTouched(false);
    named.level.Set(4);
    ASSERT_EQ(holder.attachment.Set(&named).GetCode(), EResult::Ok);
    EXPECT_EQ(holder.attachment.Get(), held);
    EXPECT_FALSE(held->name.IsTouched());
    EXPECT_TRUE(held->level.IsTouched());
    // The held class did not change, so the change is marked on the inner member alone.
    EXPECT_FALSE(holder.attachment.IsTouched());

    // Another class of the base replaces the held container.
    RefCounted counted;
    counted.count.Set(9);
    ASSERT_EQ(holder.attachment.Set(&counted).GetCode(), EResult::Ok);
    EXPECT_TRUE(holder.attachment.IsTouched());
    // The count falls to 0 because the old container goes back to the factory under the id kept
    // for it.
    EXPECT_EQ(mFactory.GetLiveCount(GetFactoryTypeId<RefNamed>()), 0u);
    ASSERT_EQ(holder.attachment.GetTypeId(), GetFactoryTypeId<RefCounted>());
    EXPECT_EQ(static_cast<RefCounted*>(holder.attachment.Get())->count.Get(), 9u);

    // A class outside the base is refused; null empties.
    RefStranger stranger;
    // The refusal comes before anything is made or released, so the RefCounted container is still
    // there afterwards.
    EXPECT_EQ(holder.attachment.Set(&stranger).GetCode(), EResult::Failed);
    EXPECT_EQ(holder.attachment.GetTypeId(), GetFactoryTypeId<RefCounted>());
    ASSERT_EQ(holder.attachment.Set(nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(holder.attachment.Get(), nullptr);
    EXPECT_EQ(holder.attachment.GetTypeId(), NameId::NONE);
    EXPECT_EQ(holder.attachment.GetTypeName(), nullptr);
}

TEST_F(ContainerRefMemberTest, ReceivedReferencesHoldOnlyKnownClassesOfTheBase)
{
    RefHolder sent;
    RefNamed named;
    named.name.Set("bo");
    // Too large for 16 bits, so a shortened level would not compare equal after the read.
    named.level.Set(70000);
    ASSERT_EQ(sent.attachment.Set(&named).GetCode(), EResult::Ok);
    sent.after.Set(5);
    U8 buffer[64] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(sent, stream).GetCode(), EResult::Ok);

    BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
    DataContainer* object = nullptr;
    ASSERT_EQ(DeserializeObject(object, input, mFactory).GetCode(), EResult::Ok);
    auto* read = static_cast<RefHolder*>(object);
    ASSERT_TRUE(IsA<RefNamed>(*read->attachment.Get()));
    EXPECT_TRUE(static_cast<RefNamed*>(read->attachment.Get())->name.Get() == "bo");
    EXPECT_EQ(static_cast<RefNamed*>(read->attachment.Get())->level.Get(), 70000u);
    // This member lies behind the attachment's own members, so its value shows that the walk went
    // through the held container and ended at the right bit.
    EXPECT_EQ(read->after.Get(), 5u);
    EXPECT_TRUE(AreDataContainersEqual(sent, *read));
    // Destroying the message destroys what it holds.
    EXPECT_EQ(mFactory.Destroy(object).GetCode(), EResult::Ok);

    // The id of a registered class outside the base where the attachment goes: the read fails and
    // neither the planted object nor the message is left.
    const U32 position = 64; // the reference follows the frame header
    // Built over the same buffer, so the write below changes the message already sent.
    BitStream planted(sizeof(buffer), stream.GetWritePosition(), buffer);
    // Skips the reference's 8-bit sentinel, so the 32 bits written next, from bit 72 to 103,
    // replace just the type id.
    planted.SetWritePosition(position + 8);
    planted.WriteU32(GetFactoryTypeId<RefStranger>());
    // The write position marks the end of the readable data, so it goes back to the end of the
    // message; left at bit 104 it would cut the message short.
    planted.SetWritePosition(stream.GetWritePosition());
    EXPECT_EQ(DeserializeObject(object, planted, mFactory).GetCode(), EResult::Failed);
    EXPECT_EQ(object, nullptr);
    // Even a failed read moves on to the end of the message.
    EXPECT_EQ(planted.GetReadPosition(), stream.GetWritePosition());

    // On the member alone: an unknown id and a foreign class both fail and keep what was held.
    RefHolder holder;
    ASSERT_EQ(holder.attachment.Set(&named).GetCode(), EResult::Ok);
    DataContainer* before = holder.attachment.Get();
    // The first id is not registered and so nothing is made; the second makes an object, which
    // Make has to destroy again.
    for (U32 id : {0x12345678u, GetFactoryTypeId<RefStranger>()})
    {
        // The stream carries the id with its highest byte first: 0x12345678 becomes 12 34 56 78
        // after the sentinel.
        U8 bytes[5] = {DATA_SENTINEL, U8(id >> 24), U8(id >> 16), U8(id >> 8), U8(id)};
        BitStream one(sizeof(bytes), 40, bytes);
        EXPECT_EQ(holder.attachment.Deserialize(one).GetCode(), EResult::Failed);
        EXPECT_EQ(holder.attachment.Get(), before);
        EXPECT_EQ(holder.attachment.GetTypeId(), GetFactoryTypeId<RefNamed>());
    }
    // The empty name's id empties the member.
    U8 none[5] = {DATA_SENTINEL, 0xFF, 0xFF, 0xFF, 0xFF};
    // Four bytes of 0xFF read as 0xFFFFFFFF, which is NameId::NONE; 40 bits are the sentinel and
    // the id.
    BitStream empty(sizeof(none), 40, none);
    EXPECT_EQ(holder.attachment.Deserialize(empty).GetCode(), EResult::Ok);
    EXPECT_EQ(holder.attachment.Get(), nullptr);
}

TEST_F(ContainerRefMemberTest, ReferencesWithoutAFactoryHoldNothing)
{
    // Cleared before the holder is built; doing it afterwards would leave the holder with the
    // fixture's factory.
    ObjectFactory::SetCurrent(nullptr);
    RefHolder orphan;
    RefNamed named;
    EXPECT_EQ(orphan.attachment.GetFactory(), nullptr);
    // RefNamed belongs to the base, so the failure comes from Make, which has no factory to ask.
    EXPECT_EQ(orphan.attachment.Set(&named).GetCode(), EResult::Failed);
    EXPECT_EQ(orphan.attachment.Get(), nullptr);

    // A factory's products take that factory, whichever factory is current.
    TypedObject* made = mFactory.Create(GetFactoryTypeId<RefHolder>());
    ASSERT_NE(made, nullptr);
    // No factory is current at this point, so the pointer can only have come from the one that ran
    // Create.
    EXPECT_EQ(static_cast<RefHolder*>(made)->attachment.GetFactory(), &mFactory);
    EXPECT_EQ(mFactory.Destroy(made).GetCode(), EResult::Ok);
}
} // namespace
} // namespace nimbral
