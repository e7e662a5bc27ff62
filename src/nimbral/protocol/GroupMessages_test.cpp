#include "nimbral/protocol/GroupMessages.hpp"

#include "nimbral/testing/ProtocolFactory.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <random>
#include <string>
#include <zlib.h>

namespace nimbral::sonvel::group
{
namespace
{
using Testing::StreamBits;

std::string Bits(U64 value, U32 count)
{
    std::string bits;
    for (int i = int(count) - 1; i >= 0; --i)
        bits += (value >> i) & 1 ? '1' : '0';
    return bits;
}

U32 Crc(const char* text)
{
    return U32(crc32(0, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

const std::string SENTINEL = "10101011";

// An attachment of the application, with one member.
class ArenaAttachment : public DataContainerOf<ArenaAttachment, GroupJoinAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ArenaAttachment, "nimbral::sonvel::group::ArenaAttachment", GroupJoinAttachment)
    auto Members() noexcept { return std::tie(level); }
    CompressedUInt32Member level{nullptr};
};

class GroupMessagesTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        mProtocol = std::make_unique<Testing::ProtocolFactory>();
        ASSERT_EQ(RegisterGroupClasses(mProtocol->factory).GetCode(), EResult::Ok);
    }
    void TearDown() override
    {
        UnregisterGroupClasses(mProtocol->factory);
        mProtocol.reset();
        LeakChecked::TearDown();
    }
    // The members' bits of the container, without the framing.
    static std::string MemberBits(DataContainer& message)
    {
        U8 buffer[256] = {};
        BitStream stream(sizeof(buffer), buffer);
        EXPECT_EQ(SerializeDataContainer(message, stream).GetCode(), EResult::Ok);
        return StreamBits(stream);
    }
    std::unique_ptr<Testing::ProtocolFactory> mProtocol;
};

// Each message's members in wire order, bit by bit (values from the encodings: u32 0 is 1111 0000,
// 300 is 11 0 then 0x012C, a non-zero top byte 0 and the four bytes; a string its 8-bit length,
// the characters and 0xAB; a byte vector its compressed count and the bytes).
TEST_F(GroupMessagesTest, GoldenBitsOfTheSevenMessages)
{
    RequestMessage bare;
    EXPECT_EQ(MemberBits(bare), "10000" + std::string("11110000") + SENTINEL + Bits(0xFFFFFFFF, 32));

    ResponseMessage accepted;
    accepted.accepted.Set(true);
    accepted.reasonId.Set(NameId("INVALID"));
    const U8 guid[] = {0xAB, 0xCD};
    accepted.guid.Set(guid, 2);
    accepted.senderSessionRefId.Set(300);
    accepted.destSessionRefId.Set(0x01000000);
    EXPECT_EQ(MemberBits(accepted), "1" + Bits(0, 8) + SENTINEL + Bits(Crc("INVALID"), 32) + "10010" +
                                        Bits(0xABCD, 16) + "110" + Bits(300, 16) + "0" + Bits(0x01000000, 32));

    DropMessage drop;
    drop.reason.Set("ab");
    drop.reasonId.Set(NameId("KICKED"));
    drop.destSessionRefId.Set(5);
    EXPECT_EQ(MemberBits(drop), Bits(2, 8) + Bits('a', 8) + Bits('b', 8) + SENTINEL + Bits(Crc("KICKED"), 32) +
                                    "11110101");

    const struct
    {
        U32 value;
        size_t bits;
    } sizes[] = {{0, 8}, {300, 19}, {0x80000001, 33}, {15, 8}, {16, 12}};
    for (const auto& size : sizes)
    {
        PeerConnectedMessage connected;
        connected.destSessionRefId.Set(size.value);
        EXPECT_EQ(MemberBits(connected).size(), size.bits) << size.value;
    }

    PlayerLeftMessage left;
    const U8 player[] = {7};
    left.playerGuid.Set(player, 1);
    left.destSessionRefId.Set(2);
    EXPECT_EQ(MemberBits(left), "10001" + Bits(7, 8) + "11110010");

    PlayerJoinedMessage joined;
    EXPECT_EQ(MemberBits(joined), SENTINEL + Bits(0xFFFFFFFF, 32) + "11110000");
}

// Framed as a packet carries it: the type id is the CRC-32 of the full name, then the length in
// bits from the id's first bit; the reader rebuilds the message, attachment and player included,
// and refuses an attachment outside GroupJoinAttachment or a type it does not know.
TEST_F(GroupMessagesTest, FramedMessagesRoundTripAndForeignTypesAreRefused)
{
    ASSERT_EQ(RegisterDefaultFactoryEntry<ArenaAttachment>(mProtocol->factory).GetCode(), EResult::Ok);
    RequestMessage request;
    const U8 guid[] = {1, 2, 3};
    request.guid.Set(guid, 3);
    request.senderSessionRefId.Set(4);
    ArenaAttachment attachment;
    attachment.level.Set(9);
    ASSERT_EQ(request.joinAttachment.Set(&attachment).GetCode(), EResult::Ok);
    U8 buffer[512] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(request, stream).GetCode(), EResult::Ok);
    const std::string bits = StreamBits(stream);
    EXPECT_EQ(bits.substr(0, 32), Bits(Crc("nimbral::sonvel::group::RequestMessage"), 32));
    EXPECT_EQ(bits.substr(32, 32), Bits(stream.GetWritePosition(), 32));

    BitStream reader(sizeof(buffer), stream.GetWritePosition(), buffer);
    DataContainer* read = nullptr;
    ASSERT_EQ(DeserializeObject(read, reader, mProtocol->factory).GetCode(), EResult::Ok);
    ASSERT_TRUE(IsA<RequestMessage>(*read));
    const auto& copy = static_cast<const RequestMessage&>(*read);
    EXPECT_EQ(copy.guid.GetCount(), 3u);
    EXPECT_EQ(copy.senderSessionRefId.Get(), 4u);
    ASSERT_NE(copy.GetJoinAttachment(), nullptr);
    ASSERT_TRUE(IsA<ArenaAttachment>(*copy.GetJoinAttachment()));
    EXPECT_EQ(static_cast<const ArenaAttachment*>(copy.GetJoinAttachment())->level.Get(), 9u);
    mProtocol->factory.Destroy(read);

    // A held class outside the member's base is refused on both sides.
    PlayerDescriptor notAnAttachment;
    EXPECT_EQ(request.joinAttachment.Set(&notAnAttachment).GetCode(), EResult::Failed);
    // The same bytes with the attachment's type id changed to a player descriptor's: read, but the
    // member stays empty.
    std::string forged = bits;
    const size_t at = bits.find(SENTINEL + Bits(Crc("nimbral::sonvel::group::ArenaAttachment"), 32));
    ASSERT_NE(at, std::string::npos);
    forged.replace(at + 8, 32, Bits(Crc("nimbral::sonvel::PlayerDescriptor"), 32));
    U8 forgedBytes[512] = {};
    for (size_t i = 0; i < forged.size(); ++i)
        if (forged[i] == '1')
            forgedBytes[i / 8] |= U8(0x80 >> (i % 8));
    BitStream forgedReader(sizeof(forgedBytes), U32(forged.size()), forgedBytes);
    read = nullptr;
    DeserializeObject(read, forgedReader, mProtocol->factory);
    if (read)
    {
        EXPECT_EQ(static_cast<const RequestMessage&>(*read).GetJoinAttachment(), nullptr);
        mProtocol->factory.Destroy(read);
    }

    // A message type without an entry is skipped and refused.
    UnregisterGroupClasses(mProtocol->factory);
    BitStream unknown(sizeof(buffer), stream.GetWritePosition(), buffer);
    read = nullptr;
    EXPECT_EQ(DeserializeObject(read, unknown, mProtocol->factory).GetCode(), EResult::Failed);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(unknown.GetReadPosition(), stream.GetWritePosition());
    ASSERT_EQ(RegisterGroupClasses(mProtocol->factory).GetCode(), EResult::Ok);
    mProtocol->factory.Unregister(GetFactoryTypeId<ArenaAttachment>());
}

// Values the wire cannot carry never reach it: a 161-character text and a 256-byte vector are
// refused by the members; every cut and random change of a framed message reads without a crash
// and leaves nothing behind.
TEST_F(GroupMessagesTest, OversizedValuesAndHostileBytes)
{
    DropMessage drop;
    drop.reason.Set(std::string(160, 'x').c_str());
    EXPECT_EQ(drop.reason.Get().Length(), 160u);
    drop.reason.Set(std::string(161, 'y').c_str());
    EXPECT_EQ(drop.reason.Get().Length(), 160u);
    ResponseMessage response;
    std::vector<U8> big(256, 1);
    EXPECT_FALSE(response.guid.Set(big.data(), 256));
    EXPECT_TRUE(response.guid.Set(big.data(), 255));

    PlayerJoinedMessage joined;
    PlayerDescriptor player;
    const U8 guid[] = {4, 4};
    player.guid.Set(guid, 2);
    ASSERT_EQ(joined.player.Set(&player).GetCode(), EResult::Ok);
    joined.destSessionRefId.Set(3);
    U8 buffer[512] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeObject(joined, stream).GetCode(), EResult::Ok);
    const U32 bits = stream.GetWritePosition();
    // The message's own player copy is the only live protocol object before and after.
    const U32 live = mProtocol->LiveCount();
    std::mt19937 random(108);
    for (U32 round = 0; round < 2000; ++round)
    {
        U8 copy[512] = {};
        std::memcpy(copy, buffer, sizeof(copy));
        U32 length = bits;
        if (round < bits)
            length = round;
        else
            for (int flips = 0; flips < 4; ++flips)
                copy[random() % ((bits + 7) / 8)] ^= U8(1u << (random() % 8));
        BitStream reader(sizeof(copy), length, copy);
        DataContainer* read = nullptr;
        if (DeserializeObject(read, reader, mProtocol->factory).HasSucceeded())
            mProtocol->factory.Destroy(read);
    }
    EXPECT_EQ(mProtocol->LiveCount(), live);
}
} // namespace
} // namespace nimbral::sonvel::group
