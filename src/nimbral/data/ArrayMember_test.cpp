/*
 * Sends arrays through a stream and copies them, checking the count limit, the resizing on a read
 * and the touched flags. The holder puts a plain member behind the array, so a reader that
 * consumed too few or too many element bits would get a wrong value there. Whole objects are
 * rebuilt through a factory, while the second test reads into a container that exists already.
 */
#include "nimbral/data/ArrayMember.hpp"

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/stream/BitStream.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using ArrayMemberTest = Vorn::Testing::LeakChecked;

class ArrayHolder : public DataContainerOf<ArrayHolder>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ArrayHolder, "test::ArrayHolder", DataContainer)
    auto Members() noexcept { return std::tie(values, after); }
    ArrayMember<CompressedUInt32Member> values{nullptr};
    CompressedUInt32Member after{nullptr};
};

// Element i holds i * 1000, so a value tells which index it came from: element 126 reads 126000. A
// failed assertion here leaves only this helper, not the test that called it.
void ArrayFill(ArrayHolder& holder, U32 count)
{
    ASSERT_TRUE(holder.values.Resize(count));
    for (U32 i = 0; i < count; ++i)
        holder.values[i].Set(i * 1000);
    holder.after.Set(77);
}

TEST_F(ArrayMemberTest, SevenBitCountsCarryUpTo127Elements)
{
    U8 buffer[1024] = {};
    ObjectFactory factory;
    ASSERT_EQ(RegisterDefaultFactoryEntry<ArrayHolder>(factory).GetCode(), EResult::Ok);

    // 127 elements travel whole.
    ArrayHolder full;
    ArrayFill(full, 127);
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(full, stream).GetCode(), EResult::Ok);
    // The second argument is the number of bits available to read, here exactly what was written.
    BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
    DataContainer* object = nullptr;
    ASSERT_EQ(DeserializeObject(object, input, factory).GetCode(), EResult::Ok);
    auto* read = static_cast<ArrayHolder*>(object);
    ASSERT_EQ(read->values.GetCount(), 127u);
    EXPECT_EQ(read->values[126].Get(), 126000u);
    EXPECT_EQ(read->after.Get(), 77u);
    factory.Destroy(object);

    // 128 do not fit the count: the write fails, leaving the stream and the array as they were.
    ArrayHolder over;
    ArrayFill(over, 128);
    BitStream refused(sizeof(buffer), buffer);
    // One bit is written first, so the position of 1 checked below tells a rollback to the start
    // of the object from a reset to 0.
    refused.WriteBit(true);
    EXPECT_EQ(SerializeObject(over, refused).GetCode(), EResult::Failed);
    EXPECT_EQ(refused.GetWritePosition(), 1u);
    ASSERT_EQ(over.values.GetCount(), 128u);
    EXPECT_EQ(over.values[127].Get(), 127000u);
}

TEST_F(ArrayMemberTest, ReadCountsResizeAndCopiesTakeTheOthersLength)
{
    ArrayHolder three;
    ArrayFill(three, 3);
    U8 buffer[64] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeDataContainer(three, stream).GetCode(), EResult::Ok);

    // A longer array shrinks to the count read; its dropped elements go with it.
    ArrayHolder five;
    ArrayFill(five, 5);
    five.values.SetTouched(false);
    BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
    ASSERT_EQ(DeserializeDataContainer(five, input).GetCode(), EResult::Ok);
    EXPECT_EQ(five.values.GetCount(), 3u);
    EXPECT_EQ(five.values[2].Get(), 2000u);

    // A cut header fails the read.
    BitStream cut(sizeof(buffer), 10, buffer);
    EXPECT_EQ(five.values.Deserialize(cut).GetCode(), EResult::Failed);

    // A copy takes the other's count, touching the array only when it changes.
    ArrayHolder copy;
    ArrayFill(copy, 3);
    copy.values.SetTouched(false);
    for (U32 i = 0; i < 3; ++i)
        copy.values[i].SetTouched(false);
    copy.values.CopyFrom(three.values);
    EXPECT_FALSE(copy.values.IsTouched());
    EXPECT_FALSE(copy.values[1].IsTouched());
    ArrayHolder longer;
    ArrayFill(longer, 4);
    // Growing from 3 to 4 touches the array, and the new fourth element is touched when it takes
    // the value 3000.
    copy.values.CopyFrom(longer.values);
    EXPECT_TRUE(copy.values.IsTouched());
    EXPECT_EQ(copy.values.GetCount(), 4u);
    EXPECT_TRUE(copy.values[3].IsTouched());
    copy.values.Clear();
    EXPECT_EQ(copy.values.GetCount(), 0u);
}
} // namespace
} // namespace nimbral
