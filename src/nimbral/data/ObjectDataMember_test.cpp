/*
 * Drives one ObjectDataMember through setting, copying, writing and reading, with HeldPayload as
 * the one class registered in its factory. The fixture fills the factory before the test body
 * makes the member from a raw pointer to it. The steps build on one another: the object held after
 * the first Set is the one overwritten by the second, written out, and dropped by the empty read.
 */
#include "nimbral/data/ObjectDataMember.hpp"

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/stream/BitStream.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace nimbral
{
namespace
{
class HeldPayload : public DataContainerOf<HeldPayload>
{
public:
    NIMBRAL_DYNAMIC_TYPE(HeldPayload, "test::HeldPayload", DataContainer)
    auto Members() noexcept { return std::tie(value); }
    UInt32Member value{this};
};

class ObjectDataMemberTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        factory = std::make_unique<ObjectFactory>();
        RegisterDefaultFactoryEntry<HeldPayload>(*factory);
    }
    void TearDown() override
    {
        // The member was given a raw pointer to the factory, so it goes first, and both go before
        // the base class's teardown.
        member.reset();
        factory.reset();
        LeakChecked::TearDown();
    }
    std::unique_ptr<ObjectFactory> factory;
    std::unique_ptr<ObjectDataMember> member;
};
} // namespace

// Setting one class twice copies into the held object without touching the member; the empty id
// read releases it; an id the factory does not know fails; the wire starts with 0xAB and the id.
TEST_F(ObjectDataMemberTest, HoldsCopiesAndReadsByTypeId)
{
    member = std::make_unique<ObjectDataMember>(nullptr, factory.get());
    EXPECT_TRUE(member->IsTouched());
    EXPECT_TRUE(member->RequiresFullRefresh());
    HeldPayload payload;
    payload.value.Set(7);
    ASSERT_EQ(member->Set(&payload).GetCode(), EResult::Ok);
    DataContainer* held = member->Get();
    ASSERT_NE(held, nullptr);
    // A new member starts touched, so the flag is cleared here to judge the second Set alone.
    member->SetTouched(false);
    payload.value.Set(8);
    ASSERT_EQ(member->Set(&payload).GetCode(), EResult::Ok);
    EXPECT_EQ(member->Get(), held);
    EXPECT_FALSE(member->IsTouched());
    EXPECT_EQ(static_cast<HeldPayload*>(held)->value.Get(), 8u);

    BitStream stream(16);
    ASSERT_TRUE(member->Serialize(stream));
    EXPECT_EQ(stream.GetData()[0], 0xAB);
    const U32 id = NameId("test::HeldPayload").GetId();
    // The id follows the marker high byte first: 0x12345678 would put 0x12 at index 1 and 0x78 at
    // index 4.
    EXPECT_EQ(stream.GetData()[1], U8(id >> 24));
    EXPECT_EQ(stream.GetData()[4], U8(id));

    BitStream empty(8);
    empty.WriteU8(0x00); // the marker is not checked
    empty.WriteU32(NameId::NONE);
    ASSERT_EQ(member->Deserialize(empty).GetCode(), EResult::Ok);
    EXPECT_EQ(member->Get(), nullptr);

    // Nothing is held at this point, so the null afterwards shows that the failed read left no
    // object behind.
    BitStream unknown(8);
    unknown.WriteU8(0xAB);
    unknown.WriteU32(NameId("test::NotRegistered").GetId());
    EXPECT_EQ(member->Deserialize(unknown).GetCode(), EResult::Failed);
    EXPECT_EQ(member->Get(), nullptr);
    BitStream cut(8);
    cut.WriteU8(0xAB);
    EXPECT_EQ(member->Deserialize(cut).GetCode(), EResult::Failed);
}
} // namespace nimbral
