/*
 * Tests the header's receiving and sending sides against bytes built by hand. LanDatagram lays out
 * the fields without using NetSerialize, so an error shared by writer and reader would still show.
 * LanReceive feeds such bytes to NetDeserialize and returns the result with the captured log
 * lines, which the first test compares over a table of cases. The second test checks the written
 * bytes, the size limit and a header that ends too early.
 */
#include "nimbral/protocol/LanManagerPacketHeader.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using LanManagerPacketHeaderTest = Vorn::Testing::LeakChecked;

// Eight different bytes, so a swapped byte order would show. In decimal it is 72623859790382856,
// the number in the expected mismatch text.
constexpr U64 LAN_APP_ID = 0x0102030405060708ull;

// The defaults make a header the receiver accepts, so each case changes only what it is about.
// Major and minor must equal the library's GetVersion(), and a version change has to be followed
// here and in the expected texts.
struct LanFields
{
    U64 applicationId = LAN_APP_ID;
    U32 major = 1;
    U32 minor = 6;
    U32 platform = 3;
    U32 build = 2;
    U32 sizeInBits = 208;
};

// A datagram of the given byte count whose first 26 bytes are the header, big-endian.
std::vector<U8> LanDatagram(const LanFields& fields, size_t bytes)
{
    std::vector<U8> data;
    // Most significant byte first: the default id starts with 01 and ends with 08.
    for (int i = 7; i >= 0; --i)
        data.push_back(U8(fields.applicationId >> (8 * i)));
    for (U32 word : {fields.major, fields.minor, fields.platform, fields.build})
        for (int i = 3; i >= 0; --i)
            data.push_back(U8(word >> (8 * i)));
    data.push_back(U8(fields.sizeInBits >> 8));
    data.push_back(U8(fields.sizeInBits));
    // Pads with a filler byte or cuts: 27 adds one 0xEE after the header, while 25 drops the low
    // byte of the size field.
    data.resize(bytes, 0xEE);
    return data;
}

struct LanRead
{
    EResult result;
    std::vector<std::string> lines;
};

// Takes the bytes by value, which gives the stream a writable buffer that lives for the whole
// read.
LanRead LanReceive(std::vector<U8> data)
{
    Testing::CapturingLogContext context;
    // Refusals are logged at level 4, so the channel is set to that level before the read.
    context.mLogger.SetChannelLevel(LogChannel(LOG_LANMANAGER).GetId(), 4);
    BitStream stream(U32(data.size()), U32(data.size() * 8), data.data());
    LanManagerPacketHeader header;
    // The lines start empty and are filled below, once the read has put its output into the
    // context.
    LanRead read{header.NetDeserialize(&context, U32(data.size()), LAN_APP_ID, stream), {}};
    for (const auto& line : context.mLines)
    {
        EXPECT_EQ(line.channel, "lanmanager");
        EXPECT_EQ(line.level, 4);
        read.lines.push_back(line.text);
    }
    return read;
}

TEST_F(LanManagerPacketHeaderTest, ReceiverChecksEveryFieldInOrder)
{
    struct Case
    {
        const char* what;
        LanFields fields;
        size_t bytes;
        bool accepted;
        std::vector<std::string> lines;
    };
    // Applies one change to a fresh set of defaults, which keeps the cases independent of each
    // other.
    const auto with = [](auto change)
    {
        LanFields fields;
        change(fields);
        return fields;
    };
    const std::string prefix = "LanManagerPacketHeader::NetDeserialize ";
    // The size cases hold the bit count at 209 and vary the bytes: 27 is the one match, with 26
    // too few and 28 too many. Minor versions 5 and 7 around the local 6 show that an older and a
    // newer sender are both refused.
    const std::vector<Case> cases = {
        {"25 bytes", {}, 25, false, {}},
        {"26 bytes, 208 bits", {}, 26, true, {}},
        {"209 bits in 27 bytes", with([](LanFields& f) { f.sizeInBits = 209; }), 27, true, {}},
        {"209 bits in 26 bytes",
         with([](LanFields& f) { f.sizeInBits = 209; }),
         26,
         false,
         {prefix + "packet size error.(socketReadSizeInBytes 26)(m_packetSizeInBits 209)"}},
        {"209 bits in 28 bytes",
         with([](LanFields& f) { f.sizeInBits = 209; }),
         28,
         false,
         {prefix + "packet size error.(socketReadSizeInBytes 28)(m_packetSizeInBits 209)"}},
        {"minor version 5",
         with([](LanFields& f) { f.minor = 5; }),
         26,
         false,
         {prefix + "minor version error.(Local minor version6)(Packet minor version 5)"}},
        {"minor version 7",
         with([](LanFields& f) { f.minor = 7; }),
         26,
         false,
         {prefix + "minor version error.(Local minor version6)(Packet minor version 7)"}},
        {"major version 2",
         with([](LanFields& f) { f.major = 2; }),
         26,
         false,
         {prefix + "major version error.(Local major version1)(Packet major version 2)"}},
        {"platform 4",
         with([](LanFields& f) { f.platform = 4; }),
         26,
         false,
         {prefix + "platform type error.(Local platform type3)(Packet platform type 4)"}},
        {"build 1",
         with([](LanFields& f) { f.build = 1; }),
         26,
         false,
         {prefix + "build type error.(Local build type2)(Packet build type 1)"}},
        // The application id is checked first: its line is the only one.
        {"another application and version",
         with(
             [](LanFields& f)
             {
                 f.applicationId = 9;
                 f.minor = 5;
             }),
         26,
         false,
         {prefix + "application id mismatch.(Local App id72623859790382856)(Packet App id 9)"}},
    };
    for (const Case& item : cases)
    {
        const LanRead read = LanReceive(LanDatagram(item.fields, item.bytes));
        // The case's name is added to a failure, since all cases share these two checks.
        EXPECT_EQ(read.result.GetCode(), item.accepted ? EResult::Ok : EResult::Failed) << item.what;
        EXPECT_EQ(read.lines, item.lines) << item.what;
    }
}

TEST_F(LanManagerPacketHeaderTest, SenderWritesTheHeaderAndRefusesOversizedPackets)
{
    U8 buffer[32] = {};
    BitStream stream(sizeof(buffer), buffer);
    // 224 bits announce a 16-bit payload that is never written here: the size field describes the
    // whole packet, while NetSerialize moves the position by the header's 208 bits alone.
    const LanManagerPacketHeader header(208 + 16, LAN_APP_ID);
    ASSERT_EQ(header.NetSerialize(nullptr, stream).GetCode(), EResult::Ok);
    ASSERT_EQ(stream.GetWritePosition(), LanManagerPacketHeader::GetSizeInBits());
    LanFields fields;
    fields.sizeInBits = 208 + 16;
    const std::vector<U8> expected = LanDatagram(fields, 26);
    // Only the first 26 of the 32 bytes belong to the header.
    EXPECT_EQ(std::vector<U8>(buffer, buffer + 26), expected);

    // The 16-bit size cannot hold more than 65535 bits: such a packet is not written at all.
    BitStream large(sizeof(buffer), buffer);
    EXPECT_EQ(LanManagerPacketHeader(65536, LAN_APP_ID).NetSerialize(nullptr, large).GetCode(),
              EResult::Failed);
    EXPECT_EQ(large.GetWritePosition(), 0u);
    // The largest size passes on the same stream, which still has all its room because the refused
    // write left the position at 0.
    EXPECT_EQ(LanManagerPacketHeader(65535, LAN_APP_ID).NetSerialize(nullptr, large).GetCode(), EResult::Ok);

    // A cut header is refused at the field that is missing.
    std::vector<U8> data = LanDatagram(LanFields(), 26);
    // Of the 208 bits only 200 can be read. The id and the four words take 192, so 8 remain for
    // the 16-bit size and its read fails.
    BitStream cut(U32(data.size()), 200, data.data());
    LanManagerPacketHeader read;
    // The byte count is still given as 26, so the early length check passes and the refusal comes
    // from the stream.
    EXPECT_EQ(read.NetDeserialize(nullptr, 26, LAN_APP_ID, cut).GetCode(), EResult::Failed);
    // The build type is the last field before the missing one; its value shows that the fields
    // already read are kept.
    EXPECT_EQ(read.GetBuildType(), 2u);
}
} // namespace
} // namespace nimbral
