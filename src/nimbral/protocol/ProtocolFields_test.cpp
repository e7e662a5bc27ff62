/*
 * Fixes the wire format bit by bit and checks how readers treat malformed input. Expected bits are
 * built as strings of 0 and 1 by small helpers and compared with what each member or container
 * writes. The reading tests feed hand-made bytes and check the result, the position where reading
 * stopped and the value the member holds afterwards. The last test covers peer identity and the
 * text that descriptors and keys give to a log.
 */
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/testing/ProtocolFactory.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <functional>
#include <zlib.h>

namespace nimbral
{
namespace
{
using Testing::StreamBits;

class ProtocolFieldsTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        mProtocol = std::make_unique<Testing::ProtocolFactory>();
    }
    void TearDown() override
    {
        // Released ahead of the base tear-down, in the reverse order of SetUp.
        mProtocol.reset();
        LeakChecked::TearDown();
    }
    std::unique_ptr<Testing::ProtocolFactory> mProtocol;
};

std::string Ones(U32 count)
{
    return std::string(count, '1');
}

std::string Zeros(U32 count)
{
    return std::string(count, '0');
}

// The 32 bits of a value, highest first, as the stream writes them: 5 becomes 29 zeros and then
// 101.
std::string Word(U32 value)
{
    std::string bits;
    for (int i = 31; i >= 0; --i)
        bits += (value >> i) & 1 ? '1' : '0';
    return bits;
}

// Keeps the last 8 of the 32 characters, the low byte: 0x0B becomes 00001011.
std::string Byte(U8 value)
{
    return Word(value).substr(24);
}

// The bits of 0xAB. Addresses and texts end with it, while arrays and references begin with it.
const std::string SENTINEL = "10101011";

// What a freshly made peer descriptor writes: two empty addresses (IPv4 0.0.0.0, port 0), NAT type
// 0, an empty GUID and two empty texts: 186 bits.
std::string EmptyPeerDescriptorBits()
{
    // Family 0, 4 address bytes, the address, the port and the sentinel: 8 + 8 + 32 + 16 + 8 = 72
    // bits.
    const std::string address = Byte(0) + Byte(4) + Zeros(32) + Zeros(16) + SENTINEL;
    // Each 10000 is a packed 8-bit zero, first the NAT type and then the length of the empty GUID.
    // The sum is 2 * 72 + 2 * 5 + 2 * 16 = 186.
    return address + address + "10000" + "10000" + Zeros(8) + SENTINEL + Zeros(8) + SENTINEL;
}

TEST_F(ProtocolFieldsTest, GoldenBitsOfEveryKind)
{
    struct Case
    {
        const char* what;
        std::function<bool(BitStream&)> write;
        std::string bits;
    };
    // Makes a writer for one packed value. Packing writes a 1 for each leading zero byte and a 0
    // at the first other byte, followed by the remaining bytes. When only the last byte is left,
    // one more bit tells whether its high half is zero, and then 4 bits do. So 0x1234 is 110 and
    // 16 bits, 5 is 1111 and 0101, and all ones takes 33 bits.
    const auto packed32 = [](U32 value)
    {
        return [value](BitStream& stream)
        {
            CompressedUInt32Member member(nullptr, value);
            return member.Serialize(stream);
        };
    };
    // The frame's type id is worked out here with zlib from the name, so the expected bits do not
    // lean on the code under test.
    const std::string readyName = "nimbral::sonvel::session::SessionReadyMessage";
    const U32 readyId =
        U32(crc32(0, reinterpret_cast<const Bytef*>(readyName.data()), uInt(readyName.size())));
    const std::vector<Case> cases = {
        {"packed 32-bit 0", packed32(0),
         "1111"
         "0000"},
        {"packed 32-bit 5", packed32(5),
         "1111"
         "0101"},
        {"packed 32-bit 0x1234", packed32(0x1234),
         "110"
         "00010010"
         "00110100"},
        {"packed 32-bit all ones", packed32(0xFFFFFFFF), "0" + Ones(32)},
        {"packed 8-bit 0x0F", [](BitStream& s) { return CompressedUInt8Member(nullptr, 0x0F).Serialize(s); },
         "1"
         "1111"},
        {"packed 8-bit 0x10", [](BitStream& s) { return CompressedUInt8Member(nullptr, 0x10).Serialize(s); },
         "0"
         "00010000"},
        {"packed 64-bit 1", [](BitStream& s) { return CompressedUInt64Member(nullptr, 1).Serialize(s); },
         Ones(7) + "1"
                   "0001"},
        {"raw 64-bit", [](BitStream& s) { return UInt64Member(nullptr, 0x8000000000000001ull).Serialize(s); },
         "1" + Zeros(62) + "1"},
        {"bool true", [](BitStream& s) { return BoolMember(nullptr, true).Serialize(s); }, "1"},
        {"name id", [](BitStream& s) { return NameIdMember(nullptr).Serialize(s); }, Ones(32)},
        {"address 192.168.1.20:3000",
         [](BitStream& s)
         {
             // The address goes out last byte first, 20 1 168 192, but the port high byte first:
             // 3000 is 0x0BB8.
             AddressMember member(nullptr);
             member.Set(IpAddress("192.168.1.20", 3000));
             return member.Serialize(s);
         },
         Byte(0) + Byte(4) + Byte(20) + Byte(1) + Byte(168) + Byte(192) + Byte(0x0B) + Byte(0xB8) + SENTINEL},
        {"empty text", [](BitStream& s) { return TextMember(nullptr).Serialize(s); },
         "00000000"
         "10101011"},
        {"empty byte string", [](BitStream& s) { return ByteVectorMember(nullptr).Serialize(s); },
         "1"
         "0000"},
        {"empty array",
         [](BitStream& s) { return ArrayMember<CompressedUInt32Member>(nullptr).Serialize(s); },
         SENTINEL + "0000000"},
        {"empty reference",
         [](BitStream& s)
         { return ContainerRefMember(nullptr, sonvel::PlayerDescriptor::GetStaticType()).Serialize(s); },
         SENTINEL + Ones(32)},
        {"fresh peer descriptor",
         [](BitStream& s)
         {
             sonvel::PeerDescriptor descriptor;
             return SerializeDataContainer(descriptor, s).HasSucceeded();
         },
         EmptyPeerDescriptorBits()},
        // The ticket numbers are all ones, 33 bits each; the key 64 zero bits; the flag one 0.
        {"fresh ticket",
         [](BitStream& s)
         {
             // In all 5 + 186 + 33 + 33 + 64 + 1 = 322 bits, the longest case here, which fits the
             // 128-byte buffer.
             sonvel::SessionTicket ticket;
             return SerializeDataContainer(ticket, s).HasSucceeded();
         },
         "10000" + EmptyPeerDescriptorBits() + "0" + Ones(32) + "0" + Ones(32) + Zeros(64) + "0"},
        // The frame: type id, length (97), the reference id all ones.
        {"default ready message frame",
         [](BitStream& s)
         {
             // The length counts the whole frame with its head: 32 bits of id, 32 of length and 33
             // of packed reference id make 97.
             sonvel::session::SessionReadyMessage ready;
             return SerializeObject(ready, s).HasSucceeded();
         },
         Word(readyId) + Word(97) + "0" + Ones(32)},
    };
    for (const Case& item : cases)
    {
        U8 buffer[128] = {};
        BitStream stream(sizeof(buffer), buffer);
        ASSERT_TRUE(item.write(stream)) << item.what;
        // Compares the full string, so a surplus or missing bit at the end fails as well as a
        // wrong one.
        EXPECT_EQ(StreamBits(stream), item.bits) << item.what;
    }
}

TEST_F(ProtocolFieldsTest, ReadersRefuseLyingFields)
{
    struct Case
    {
        const char* what;
        std::vector<U8> bytes;
        // How many bits the reader may use; set below the size of bytes, it cuts the input short.
        U32 bits;
        // The position the failed read leaves.
        U32 stopsAt;
    };
    // A text of 161 bytes is refused straight after its length byte.
    std::vector<U8> longText(1 + 161 + 1, 'x');
    // One above the limit of 160. Reading stops at bit 8, so none of the characters is taken even
    // though they are all there.
    longText[0] = 161;
    const Case texts[] = {{"text of 161 bytes", longText, U32(longText.size() * 8), 8}};
    for (const Case& item : texts)
    {
        TextMember text(nullptr);
        // A value set beforehand shows that a failed read leaves the member as it was.
        text.Set("kept");
        std::vector<U8> data = item.bytes;
        BitStream stream(U32(data.size()), item.bits, data.data());
        EXPECT_EQ(text.Deserialize(stream).GetCode(), EResult::Failed) << item.what;
        EXPECT_EQ(stream.GetReadPosition(), item.stopsAt) << item.what;
        EXPECT_TRUE(text.Get() == "kept") << item.what;
    }
    std::vector<U8> text160(1 + 160 + 1, 'y');
    // The longest text that is accepted, with the sentinel its reader expects in the last byte.
    text160[0] = 160;
    text160.back() = DATA_SENTINEL;
    TextMember whole(nullptr);
    BitStream stream160(U32(text160.size()), U32(text160.size() * 8), text160.data());
    ASSERT_EQ(whole.Deserialize(stream160).GetCode(), EResult::Ok);
    EXPECT_EQ(whole.Get().Length(), 160u);

    // Addresses: an unknown family stops after the two count bytes; a count that does not fit the
    // family and a cut address are refused before anything is stored.
    const Case addresses[] = {
        {"family 2", {2, 4, 1, 2, 3, 4, 0, 80, DATA_SENTINEL}, 72, 16},
        {"IPv4 with 16 bytes", {0, 16, 1, 2, 3, 4, 0, 80, DATA_SENTINEL}, 72, 16},
        {"IPv6 with 4 bytes", {1, 4, 1, 2, 3, 4, 0, 80, DATA_SENTINEL}, 72, 16},
        {"IPv4 cut in its port", {0, 4, 1, 2, 3, 4, 0, 80, DATA_SENTINEL}, 56, 48},
        {"IPv4 without its sentinel", {0, 4, 1, 2, 3, 4, 0, 80, DATA_SENTINEL}, 64, 64},
    };
    for (const Case& item : addresses)
    {
        AddressMember address(nullptr);
        address.Set(IpAddress("10.0.0.5", 3074));
        std::vector<U8> data = item.bytes;
        // The limits give the stops: with 56 bits, 8 remain after the address at 48, too few for
        // the 16-bit port; with 64, the port is read and nothing is left for the sentinel.
        BitStream stream(U32(data.size()), item.bits, data.data());
        EXPECT_EQ(address.Deserialize(stream).GetCode(), EResult::Failed) << item.what;
        EXPECT_EQ(stream.GetReadPosition(), item.stopsAt) << item.what;
        EXPECT_STREQ(address.Get().ToString().CStr(), "10.0.0.5:3074") << item.what;
    }
    // The address bytes travel last first: 4 3 2 1 is 1.2.3.4.
    U8 good[] = {0, 4, 4, 3, 2, 1, 0x0C, 0x02, DATA_SENTINEL};
    // Nine bytes, 72 bits, the size of an IPv4 address on the wire. The port bytes 0x0C 0x02 give
    // 12 * 256 + 2 = 3074.
    BitStream goodStream(sizeof(good), 72, good);
    AddressMember address(nullptr);
    ASSERT_EQ(address.Deserialize(goodStream).GetCode(), EResult::Ok);
    EXPECT_STREQ(address.Get().ToString().CStr(), "1.2.3.4:3074");

    // A bool that finds no bit reads false.
    BoolMember flag(nullptr, true);
    // The buffer holds bytes, but the limit of 0 bits makes the stream empty. Unlike a text or an
    // address, the bool does not keep its earlier value when the read fails.
    BitStream empty(1, 0, good);
    EXPECT_EQ(flag.Deserialize(empty).GetCode(), EResult::Failed);
    EXPECT_FALSE(flag.Get());

    // A received reason id carries the registered text; an unknown one carries none.
    const NameId kicked("KICKED");
    for (U32 id : {kicked.GetId(), 0x00C0FFEEu})
    {
        // The id travels high byte first, as in Word.
        U8 bytes[4] = {U8(id >> 24), U8(id >> 16), U8(id >> 8), U8(id)};
        BitStream reason(4, 32, bytes);
        NameIdMember member(nullptr);
        // An id without a registered text is still a successful read: the number is kept and only
        // the text is null.
        ASSERT_EQ(member.Deserialize(reason).GetCode(), EResult::Ok);
        EXPECT_EQ(member.Get().GetId(), id);
        if (id == kicked.GetId())
            EXPECT_STREQ(member.Get().GetText(), "KICKED");
        else
            EXPECT_EQ(member.Get().GetText(), nullptr);
    }
}

TEST_F(ProtocolFieldsTest, PeerIdentityAndKeysInLogs)
{
    sonvel::PeerDescriptor first;
    first.address.Set(IpAddress("10.0.0.5", 3074));
    const U8 guid[] = {0x01, 0xAB};
    first.peerGuid.Set(guid, sizeof(guid));
    // GUID bytes print as two upper-case hex digits each, with the leading zero kept.
    EXPECT_STREQ(first.ToString().CStr(), "10.0.0.5:3074 GUID=01AB");

    // The identity is address, port and GUID; the other members do not count.
    sonvel::PeerDescriptor second;
    // Starts from an equal peer, so each later Set is the only possible cause of a difference.
    second.AssignFrom(first);
    second.natType.Set(7);
    second.localAddress.Set(IpAddress("192.168.0.9", 1));
    second.punchGuid.Set("punch");
    EXPECT_TRUE(first.IsSamePeer(second));
    // One step in the port is enough to make it another peer, although the GUID is still the same.
    second.address.Set(IpAddress("10.0.0.5", 3075));
    EXPECT_FALSE(first.IsSamePeer(second));

    sonvel::SecureKey key;
    key.value.Set(0x1234ABCDull);
    // The key is appended to text already in the line, and its value is replaced by asterisks so
    // that it does not reach a log.
    Vorn::String line("(SRefId 3) ");
    line << key;
    EXPECT_STREQ(line.CStr(), "(SRefId 3) (SecureKey ***)");
}
} // namespace
} // namespace nimbral
