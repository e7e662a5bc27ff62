#include "nimbral/data/DataContainer.hpp"

#include "nimbral/data/DataMembers.hpp"
#include "nimbral/stream/BitStream.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using DataContainerTest = Vorn::Testing::LeakChecked;

std::string DataContainerBits(const BitStream& stream, U32 from = 0)
{
    std::string bits;
    for (U32 i = from; i < stream.GetWritePosition(); ++i)
        bits += (stream.GetData()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return bits;
}

class DataContainerRecord : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(DataContainerRecord, "test::DataContainerRecord", DataContainer)

    void Accept(DataVisitor& visitor) noexcept override
    {
        name.Accept(visitor);
        score.Accept(visitor);
        blob.Accept(visitor);
        wide.Accept(visitor);
        bytes.Accept(visitor);
        optional.Accept(visitor);
        five.Accept(visitor);
        packed.Accept(visitor);
    }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    TextMember name{this};
    UInt32Member score{this};
    ByteBufferMember blob{this};
    WideTextMember wide{this};
    ByteVectorMember bytes{this};
    OptionalUInt32Member optional{this};
    BitsUInt32Member five{this, 5};
    CompressedUInt32Member packed{this};
};

class DataContainerOther : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(DataContainerOther, "test::DataContainerOther", DataContainer)

    void Accept(DataVisitor& visitor) noexcept override { name.Accept(visitor); }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    TextMember name{this};
};

void DataContainerFill(DataContainerRecord& record)
{
    const U8 blob[] = {1, 2, 3, 4, 5, 6, 7};
    const U8 bytes[] = {9, 8, 7};
    record.name.Set("player one");
    record.score.Set(0xDEADBEEF);
    record.blob.Set(blob, sizeof(blob));
    record.wide.Set(u"\u00e9t\u00e9");
    record.bytes.Set(bytes, sizeof(bytes));
    record.optional.Set(77);
    record.five.Set(21);
    record.packed.Set(300);
}

TEST_F(DataContainerTest, MemberStreamForms)
{
    DataContainerRecord record;
    U8 buffer[64] = {};

    // Text: 8 bits of length, the bytes, the sentinel: 40 bits for "abc".
    record.name.Set("abc");
    BitStream text(sizeof(buffer), buffer);
    ASSERT_TRUE(record.name.Serialize(text));
    EXPECT_EQ(text.GetWritePosition(), 40u);
    EXPECT_EQ(DataContainerBits(text), "00000011"
                                       "01100001"
                                       "01100010"
                                       "01100011"
                                       "10101011");

    // An empty byte buffer: has-data 0, sentinel, compressed zero length, sentinel.
    BitStream empty(sizeof(buffer), buffer);
    ASSERT_TRUE(record.blob.Serialize(empty));
    EXPECT_EQ(DataContainerBits(empty), "0"
                                        "10101011"
                                        "11110000"
                                        "10101011");

    // Wide text: byte count (two per character), big-endian units, sentinel.
    record.wide.Set(u"A\u0102");
    BitStream wide(sizeof(buffer), buffer);
    ASSERT_TRUE(record.wide.Serialize(wide));
    EXPECT_EQ(DataContainerBits(wide), "00000100"
                                       "0000000001000001"
                                       "0000000100000010"
                                       "10101011");

    // Value forms: optional 0 is one bit, optional 5 is 1 + 32 bits; 5-bit 21; 32 bits big-endian.
    BitStream values(sizeof(buffer), buffer);
    record.optional.Set(0);
    ASSERT_TRUE(record.optional.Serialize(values));
    record.optional.Set(5);
    ASSERT_TRUE(record.optional.Serialize(values));
    record.five.Set(21);
    ASSERT_TRUE(record.five.Serialize(values));
    record.score.Set(0x01020304);
    ASSERT_TRUE(record.score.Serialize(values));
    EXPECT_EQ(DataContainerBits(values), "0"
                                         "1"
                                         "00000000000000000000000000000101"
                                         "10101"
                                         "00000001000000100000001100000100");
}

TEST_F(DataContainerTest, MemberReadFailuresAndLimits)
{
    DataContainerRecord record;
    record.name.Set("kept");

    struct Case
    {
        const char* what;
        std::vector<U8> bytes;
        U32 bits;
        U32 readFrom = 0;
    };
    const Case cases[] = {
        {"text length 200", {200, 'a', 'b'}, 24},
        {"text cut before its end", {5, 'a', 'b'}, 24},
        {"empty stream", {}, 0},
        // A whole text lies in the buffer beyond the readable bits: nothing of it may be read.
        {"read position past the written end", {0, 0, 0, 2, 'a', 'b', DATA_SENTINEL}, 16, 24},
    };
    for (const Case& item : cases)
    {
        std::vector<U8> data = item.bytes;
        data.resize(8);
        BitStream stream(U32(data.size()), item.bits, data.data());
        ASSERT_TRUE(stream.SetReadPosition(item.readFrom));
        EXPECT_EQ(record.name.Deserialize(stream).GetCode(), EResult::Failed) << item.what;
        EXPECT_STREQ(record.name.Get().CStr(), "kept") << item.what;
    }

    // A wide byte count above 160, and one that is odd.
    for (U8 count : {U8(162), U8(3)})
    {
        U8 data[8] = {count, 0, 65, 0, 66, 0xAB};
        BitStream stream(sizeof(data), 64, data);
        EXPECT_EQ(record.wide.Deserialize(stream).GetCode(), EResult::Failed) << int(count);
    }

    // A byte buffer whose length claims more bytes than the stream holds allocates nothing.
    U8 storage[16] = {};
    BitStream writer(sizeof(storage), storage);
    writer.WriteBit(true);
    writer.WriteBit(false);
    writer.WriteU8(DATA_SENTINEL);
    writer.WriteCompressedU32(0x7FFFFFFF);
    writer.WriteU8(DATA_SENTINEL);
    BitStream reader(sizeof(storage), writer.GetWritePosition(), storage);
    EXPECT_EQ(record.blob.Deserialize(reader).GetCode(), EResult::Failed);
    EXPECT_FALSE(record.blob.HasData());

    // A text longer than 160 characters is refused and leaves the member untouched.
    DataContainerRecord fresh;
    fresh.name.Set(std::string(161, 'x').c_str());
    EXPECT_TRUE(fresh.name.Get().IsEmpty());
    EXPECT_FALSE(fresh.name.IsTouched());
    EXPECT_FALSE(fresh.IsTouched());
    fresh.name.Set(std::string(160, 'x').c_str());
    EXPECT_EQ(fresh.name.Get().Length(), 160u);
    EXPECT_TRUE(fresh.name.IsTouched());
    EXPECT_TRUE(fresh.IsTouched());

    // An absent optional value reads as 0 and succeeds.
    U8 zero[1] = {0};
    BitStream absent(1, 1, zero);
    fresh.optional.SetRaw(9);
    EXPECT_EQ(absent.GetUnreadBits(), 1u);
    EXPECT_EQ(fresh.optional.Deserialize(absent).GetCode(), EResult::Ok);
    EXPECT_EQ(fresh.optional.Get(), 0u);
}

// A byte buffer keeps short contents in the member and longer ones on the heap: every change of
// length across that size, set, copied and read back, keeps the bytes; the fixture sees every heap
// block freed, and the sanitizers see none freed that was not made.
TEST_F(DataContainerTest, ByteBuffersKeepTheirBytesAcrossTheInlineSize)
{
    constexpr U32 in = ByteBufferMember::INLINE_BYTES;
    const U32 lengths[] = {1, in, in + 1, 5, 3 * in, in, 0, 64, in + 1, 0, 2 * in, 1};
    const auto pattern = [](U32 length, U32 step)
    {
        std::vector<U8> bytes(length);
        for (U32 i = 0; i < length; ++i)
            bytes[i] = U8(i * 31 + step * 7 + 1);
        return bytes;
    };
    const auto holds = [](const ByteBufferMember& member, const std::vector<U8>& bytes)
    {
        return member.GetLength() == bytes.size() &&
               (bytes.empty() || std::equal(bytes.begin(), bytes.end(), member.GetData()));
    };
    DataContainerRecord source;
    DataContainerRecord assigned;
    DataContainerRecord copied;
    DataContainerRecord read;
    std::vector<U8> wire(8 + 4 * in);
    for (U32 step = 0; step < std::size(lengths); ++step)
    {
        const std::vector<U8> bytes = pattern(lengths[step], step);
        ASSERT_TRUE(source.blob.Set(bytes.data(), lengths[step])) << step;
        EXPECT_TRUE(holds(source.blob, bytes)) << step;
        assigned.blob = source.blob;
        EXPECT_TRUE(holds(assigned.blob, bytes)) << step;
        copied.blob.CopyFrom(source.blob);
        EXPECT_TRUE(holds(copied.blob, bytes)) << step;
        BitStream writer(U32(wire.size()), wire.data());
        writer.WriteBit(true); // the buffer at an odd bit, as inside a record
        ASSERT_TRUE(source.blob.Serialize(writer)) << step;
        BitStream reader(U32(wire.size()), writer.GetWritePosition(), wire.data());
        bool first = false;
        reader.ReadBit(first);
        ASSERT_EQ(read.blob.Deserialize(reader).GetCode(), EResult::Ok) << step;
        EXPECT_TRUE(holds(read.blob, bytes)) << step;
        EXPECT_EQ(reader.GetReadPosition(), writer.GetWritePosition()) << step;
    }
    // Emptied and filled again, short and long.
    for (ByteBufferMember* member : {&source.blob, &read.blob})
    {
        member->Reset();
        EXPECT_EQ(member->GetLength(), 0u);
        EXPECT_EQ(member->GetData(), nullptr);
        const std::vector<U8> shortBytes = pattern(3, 40);
        ASSERT_TRUE(member->Set(shortBytes.data(), 3));
        EXPECT_TRUE(holds(*member, shortBytes));
        member->Reset();
        const std::vector<U8> longBytes = pattern(in + 9, 41);
        ASSERT_TRUE(member->Set(longBytes.data(), in + 9));
        EXPECT_TRUE(holds(*member, longBytes));
    }
}

TEST_F(DataContainerTest, TouchedMaskRules)
{
    TouchedMask mask(8, false);
    mask.Set(40, true);
    EXPECT_EQ(mask.GetSize(), 41u);
    EXPECT_TRUE(mask.Test(40));
    EXPECT_FALSE(mask.Test(39));
    EXPECT_FALSE(mask.Test(41));
    mask.Set(128, true);
    EXPECT_EQ(mask.GetSize(), 41u);

    EXPECT_EQ(mask.SetSize(0, true).GetCode(), EResult::Failed);
    EXPECT_EQ(mask.SetSize(129, true).GetCode(), EResult::Failed);
    EXPECT_EQ(mask.GetSize(), 41u);
    EXPECT_TRUE(mask.Test(40));
    EXPECT_EQ(mask.SetSize(128, true).GetCode(), EResult::Ok);
    EXPECT_TRUE(mask.Test(127));

    mask.Shrink(0);
    mask.Shrink(129);
    EXPECT_EQ(mask.GetSize(), 128u);
    mask.Shrink(10);
    EXPECT_EQ(mask.GetSize(), 10u);
    mask.Shrink(20);
    EXPECT_EQ(mask.GetSize(), 10u);
    EXPECT_FALSE(mask.Test(10));

    // Comparison looks at the whole bytes, then only the bits of the last partial byte.
    TouchedMask a(12, false);
    TouchedMask b(12, false);
    b.Set(13, true);
    b.SetSizeOnly(12);
    EXPECT_FALSE(a.Differs(b, 12));
    EXPECT_TRUE(a.Differs(b, 14));
    b.Set(11, true);
    EXPECT_TRUE(a.Differs(b, 12));
    EXPECT_TRUE(a.Differs(TouchedMask(13, false), 12));
}

TEST_F(DataContainerTest, ContainerRoundTripAndCopies)
{
    DataContainerRecord source;
    DataContainerFill(source);
    U8 buffer[128] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeDataContainer(source, stream).GetCode(), EResult::Ok);

    DataContainerRecord read;
    BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
    ASSERT_EQ(DeserializeDataContainer(read, input).GetCode(), EResult::Ok);
    EXPECT_EQ(input.GetReadPosition(), stream.GetWritePosition());
    EXPECT_TRUE(read.IsTouched());
    EXPECT_TRUE(read.packed.IsTouched());
    EXPECT_STREQ(read.name.Get().CStr(), "player one");
    EXPECT_EQ(read.score.Get(), 0xDEADBEEFu);
    ASSERT_EQ(read.blob.GetLength(), 7u);
    EXPECT_EQ(read.blob.GetData()[6], 7);
    EXPECT_TRUE(read.wide.Get() == u"\u00e9t\u00e9");
    EXPECT_EQ(read.bytes.GetCount(), 3u);
    EXPECT_EQ(read.optional.Get(), 77u);
    EXPECT_EQ(read.five.Get(), 21u);
    EXPECT_EQ(read.packed.Get(), 300u);
    EXPECT_TRUE(AreDataContainersEqual(source, read));
    read.five.Set(22);
    EXPECT_FALSE(AreDataContainersEqual(source, read));

    // A stream cut inside the last member fails the read.
    BitStream cut(sizeof(buffer), stream.GetWritePosition() - 3, buffer);
    DataContainerRecord partial;
    EXPECT_EQ(DeserializeDataContainer(partial, cut).GetCode(), EResult::Failed);

    // A stream without room for the members fails the write.
    U8 small[8] = {};
    BitStream tight(sizeof(small), small);
    EXPECT_EQ(SerializeDataContainer(source, tight).GetCode(), EResult::Failed);

    // Copying onto another class fails and leaves the destination as it was.
    DataContainerOther other;
    other.name.Set("other");
    other.name.SetTouched(false);
    other.SetTouched(false);
    EXPECT_EQ(CopyDataContainer(other, source).GetCode(), EResult::Failed);
    EXPECT_STREQ(other.name.Get().CStr(), "other");
    EXPECT_FALSE(other.IsTouched());
    EXPECT_FALSE(AreDataContainersEqual(other, source));

    // A copy counts every member as touched.
    DataContainerRecord copy;
    ASSERT_EQ(CopyDataContainer(copy, read).GetCode(), EResult::Ok);
    EXPECT_TRUE(AreDataContainersEqual(copy, read));
    EXPECT_TRUE(copy.optional.IsTouched());
    EXPECT_TRUE(copy.IsTouched());

    // Copying the touched data keeps exactly the source's touched members touched.
    DataContainerRecord changed;
    changed.score.Set(5);
    changed.five.Set(3);
    DataContainerRecord target;
    ASSERT_EQ(CopyTouchedData(target, changed).GetCode(), EResult::Ok);
    EXPECT_EQ(target.score.Get(), 5u);
    EXPECT_TRUE(target.score.IsTouched());
    EXPECT_TRUE(target.five.IsTouched());
    EXPECT_FALSE(target.name.IsTouched());
    EXPECT_FALSE(target.blob.IsTouched());
}

// More members than the mask has bits: 300 packed values.
class DataContainerWide : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(DataContainerWide, "test::DataContainerWide", DataContainer)

    static constexpr U32 COUNT = 300;
    DataContainerWide()
    {
        for (U32 i = 0; i < COUNT; ++i)
            values.emplace_back(this);
    }
    void Accept(DataVisitor& visitor) noexcept override
    {
        for (CompressedUInt32Member& member : values)
            member.Accept(visitor);
    }
    void AssignFrom(const DataContainer&) noexcept override {}

    std::deque<CompressedUInt32Member> values;
};

TEST_F(DataContainerTest, FullMaskWalksEveryMemberOtherMasksKeepTheirWindow)
{
    DataContainerWide source;
    for (U32 i = 0; i < DataContainerWide::COUNT; ++i)
        source.values[i].Set(1000 + i);
    U8 buffer[2048] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeDataContainer(source, stream).GetCode(), EResult::Ok);
    DataContainerWide read;
    BitStream input(sizeof(buffer), stream.GetWritePosition(), buffer);
    ASSERT_EQ(DeserializeDataContainer(read, input).GetCode(), EResult::Ok);
    for (U32 i = 0; i < DataContainerWide::COUNT; ++i)
        ASSERT_EQ(read.values[i].Get(), 1000 + i) << i;

    // A mask that lacks one bit selects by the 8-bit window: members 1 to 127 and 257 to 299
    // (bit 0 is clear for members 0 and 256), each 0 in 8 bits.
    DataContainerWide zeros;
    TouchedMask partial;
    partial.Set(0, false);
    BitStream windowed(sizeof(buffer), buffer);
    SerializeDataVisitor visitor(partial, windowed);
    zeros.Accept(visitor);
    EXPECT_EQ(visitor.GetCount(), DataContainerWide::COUNT);
    EXPECT_EQ(windowed.GetWritePosition(), 8u * (127 + 43));
}
// The memento's two bookkeeping walks: clearing every member's touched flag, and pointing every
// member's written flag at a byte of the memento's instead of the container's.
TEST_F(DataContainerTest, ClearAndRemoteTouchWalksEveryMember)
{
    DataContainerRecord record;
    record.name.Set("a");
    record.score.Set(7);
    ASSERT_TRUE(record.name.IsTouched() && record.score.IsTouched());
    ClearTouchDataVisitor clear;
    record.Accept(clear);
    EXPECT_EQ(clear.GetCount(), 8u);
    EXPECT_FALSE(record.name.IsTouched());
    EXPECT_FALSE(record.score.IsTouched());

    U8 written = 0;
    record.SetTouched(false);
    record.score.Set(8);
    RemoteTouchDataVisitor attach(&written, true);
    record.Accept(attach);
    EXPECT_FALSE(record.score.IsTouched());
    record.score.Set(9);
    EXPECT_TRUE(record.score.IsTouched());
    EXPECT_EQ(written, 1u);
    // The container's own flag is left as the first change set it.
    record.SetTouched(false);
    record.name.Set("b");
    EXPECT_FALSE(record.IsTouched());
    // Without clearing the touched flags stay.
    U8 other = 0;
    RemoteTouchDataVisitor keep(&other, false);
    record.Accept(keep);
    EXPECT_TRUE(record.name.IsTouched());
    EXPECT_TRUE(IsA<DataVisitor>(keep));
    EXPECT_FALSE(IsA<ClearTouchDataVisitor>(keep));
}
} // namespace
} // namespace nimbral
