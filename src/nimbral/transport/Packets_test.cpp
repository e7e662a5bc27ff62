#include "nimbral/transport/Packets.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace nimbral::sonvel
{
namespace
{
constexpr U64 kApplication = 0x1122334455667788ull;

// Reads an n-bit field at a bit position of a buffer, most significant bit first.
U64 BitsAt(const U8* bytes, U32 position, U32 count)
{
    U64 value = 0;
    for (U32 i = 0; i < count; ++i)
    {
        const U32 bit = position + i;
        value = value << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return value;
}

struct PacketsTestPacket
{
    explicit PacketsTestPacket(U8 type)
    {
        packet.AttachBuffer(&buffer);
        packet.ResetHeader(type, kApplication);
        packet.type = type;
        packet.ResetPeer();
    }
    PacketBuffer buffer{};
    PeerPacket packet;
};

TEST(Packets, BaseHeaderIs52BitsAnd140WithTheVersionBlock)
{
    for (U8 type = 1; type <= 12; ++type)
    {
        PacketBuffer buffer{};
        BasePacket packet;
        packet.AttachBuffer(&buffer);
        packet.ResetHeader(type, kApplication);
        ASSERT_TRUE(packet.WriteBaseHeader());
        const bool versioned = type == 1 || type == 9 || type == 10;
        EXPECT_EQ(packet.baseHeaderBits, versioned ? 140u : 52u) << int(type);
        EXPECT_EQ(packet.GetClearPrefixBytes(), versioned ? 20u : 8u);
        EXPECT_EQ(BitsAt(buffer.bytes, 0, 4), type);
        if (versioned)
        {
            EXPECT_EQ(BitsAt(buffer.bytes, 36, 8), 1u); // major version
            EXPECT_EQ(BitsAt(buffer.bytes, 44, 8), 6u); // minor version
            EXPECT_EQ(BitsAt(buffer.bytes, 52, 4), 3u); // platform
            EXPECT_EQ(BitsAt(buffer.bytes, 56, 4), 2u); // build
            EXPECT_EQ(BitsAt(buffer.bytes, 60, 64), kApplication);
        }
    }
}

TEST(Packets, A203BitPacketLeavesAs26BytesWithPadding5)
{
    // Session time (type 7, unreliable): base 52, id 32, routed 1, connection 16, send id 32,
    // report 32, padding 8, length 16 = 189 bits of header, then 14 bits of content.
    PacketsTestPacket made(EPacketType_SessionTime);
    PeerPacket& packet = made.packet;
    packet.packetId = 0xCAFE;
    packet.connectionId = 0x1234;
    packet.sendId = 9;
    ASSERT_TRUE(packet.RewriteHeader());
    EXPECT_EQ(packet.GetContentStart(), 189u);
    U8 content[2] = {0xAB, 0xC0};
    ASSERT_TRUE(packet.stream.WriteBits(content, 14, false));
    ASSERT_TRUE(packet.RewriteHeader());
    EXPECT_EQ(packet.GetByteCount(), 26u);
    const U8* bytes = made.buffer.bytes;
    EXPECT_EQ(BitsAt(bytes, 36, 16), 203u); // the region end: the whole packet
    EXPECT_EQ(BitsAt(bytes, 52, 32), 0xCAFEu);
    EXPECT_EQ(BitsAt(bytes, 85, 16), 0x1234u);
    EXPECT_EQ(BitsAt(bytes, 165, 8), 5u);    // padding
    EXPECT_EQ(BitsAt(bytes, 173, 16), 203u); // length
    EXPECT_EQ(BitsAt(bytes, 189, 14), BitsAt(content, 0, 14));

    // Read back from the 26 bytes, then with padding 4 for the same length.
    for (U8 padding : {U8(5), U8(4), U8(13)})
    {
        PacketBuffer copy = made.buffer;
        U8 field = padding;
        BitStream patch(sizeof(copy.bytes), copy.bytes);
        patch.SetWritePosition(165);
        patch.WriteBits(&field, 8, true);
        PeerPacket received;
        received.AttachBuffer(&copy);
        received.stream.SetWritePosition(26 * 8);
        EXPECT_EQ(received.Read(26, 0), padding == 5) << int(padding);
        if (padding == 5)
        {
            EXPECT_EQ(received.packetId, 0xCAFEu);
            EXPECT_EQ(received.sendId, 9u);
            EXPECT_EQ(received.stream.GetWritePosition(), 203u);
            EXPECT_EQ(received.stream.GetUnreadBits(), 14u);
        }
    }
}

TEST(Packets, ContentMovesWhenTheHeaderGrows)
{
    PacketsTestPacket made(EPacketType_SessionMessage);
    PeerPacket& packet = made.packet;
    ASSERT_TRUE(packet.RewriteHeader());
    const U32 plain = packet.GetContentStart();
    ASSERT_TRUE(packet.stream.WriteU32(0xDEADBEEF));
    // Sent later through a relay: the header gains the final receiver and the relay's id.
    packet.routed = true;
    packet.routingConnectionId = 3;
    ASSERT_TRUE(packet.RewriteHeader());
    EXPECT_GT(packet.GetContentStart(), plain);
    EXPECT_EQ(BitsAt(made.buffer.bytes, packet.GetContentStart(), 32), 0xDEADBEEFu);
    EXPECT_EQ(packet.stream.GetWritePosition(), packet.GetContentStart() + 32);
}

// A new direct packet only takes its header's room (in a buffer that held an earlier packet) and
// the send writes the header in front of its content in place; one that was routed and is sent
// directly moves its content behind the shorter header. Both give the same bytes, with and without
// content, for every type that names its sender by connection id.
TEST(Packets, AHeaderWrittenInPlaceEqualsOneWhoseContentMoved)
{
    const U8 types[] = {EPacketType_KeepAlive,   EPacketType_SessionMessage, EPacketType_Stream,
                        EPacketType_SessionTime, EPacketType_PlayerManager,  EPacketType_Ack};
    for (U8 type : types)
        for (U32 contentBits : {0u, 14u, 803u})
        {
            PacketsTestPacket direct(type);
            PacketsTestPacket moved(type);
            moved.packet.routed = true;
            moved.packet.routingConnectionId = 3;
            moved.packet.routingDestination.address.Set(IpAddress("10.0.0.5", 3074));
            std::memset(direct.buffer.bytes, 0xA5, sizeof(direct.buffer.bytes));
            for (PacketsTestPacket* made : {&direct, &moved})
            {
                PeerPacket& packet = made->packet;
                packet.packetId = 0xCAFE;
                packet.connectionId = 0x1234;
                ASSERT_TRUE(made == &direct ? packet.ReserveHeader() : packet.RewriteHeader());
                for (U32 bit = 0; bit < contentBits; ++bit)
                    packet.stream.WriteBit((bit * 7 + type) % 3 == 0);
                if (type == EPacketType_Stream)
                    packet.regionEnd = U16(packet.GetContentStart() + contentBits / 2);
                // Sent: the send id and acknowledgement state are filled in and the header written again.
                packet.sendId = 77;
                packet.confirmId = 0x01020304;
                packet.historyBits = 0xF0F0F0F0;
                packet.orderNumber = 0x0BAD;
                packet.receivedBytesReport = 1000;
                packet.routed = false;
                ASSERT_TRUE(packet.RewriteHeader()) << int(type);
            }
            const PeerPacket& a = direct.packet;
            const PeerPacket& b = moved.packet;
            ASSERT_EQ(a.GetContentStart(), b.GetContentStart()) << int(type) << " " << contentBits;
            ASSERT_EQ(a.GetByteCount(), b.GetByteCount()) << int(type) << " " << contentBits;
            EXPECT_EQ(a.stream.GetWritePosition(), a.GetContentStart() + contentBits);
            EXPECT_EQ(a.regionEnd, b.regionEnd) << int(type) << " " << contentBits;
            EXPECT_EQ(a.packetLength, b.packetLength);
            EXPECT_EQ(a.padding, b.padding);
            const U32 bytes = a.GetByteCount();
            PacketBuffer left = direct.buffer;
            PacketBuffer right = moved.buffer;
            // The last byte's bits past the end are not the packet's.
            const U32 end = a.stream.GetWritePosition();
            if (end % 8 != 0)
            {
                left.bytes[end / 8] &= U8(0xFF00u >> (end % 8));
                right.bytes[end / 8] &= U8(0xFF00u >> (end % 8));
            }
            EXPECT_EQ(std::memcmp(left.bytes, right.bytes, bytes), 0) << int(type) << " " << contentBits;
        }
}

TEST(Packets, AReusedPacketReadingADirectPacketNamesNoEarlierReceiver)
{
    // The packet objects are reused: one that read a routed packet reads a direct one next.
    PacketsTestPacket routed(EPacketType_SessionMessage);
    routed.packet.routed = true;
    routed.packet.routingConnectionId = 3;
    routed.packet.routingDestination.address.Set(IpAddress("10.0.0.5", 3074));
    const U8 guid[] = {0x01, 0xAB};
    routed.packet.routingDestination.peerGuid.Set(guid, 2);
    routed.packet.routingDestination.punchGuid.Set("punch");
    ASSERT_TRUE(routed.packet.RewriteHeader());
    PacketsTestPacket direct(EPacketType_SessionMessage);
    ASSERT_TRUE(direct.packet.RewriteHeader());

    PeerPacket received;
    for (PacketsTestPacket* made : {&routed, &direct})
    {
        received.AttachBuffer(&made->buffer);
        received.stream.SetWritePosition(made->packet.stream.GetWritePosition());
        ASSERT_TRUE(received.Read(made->packet.GetByteCount(), 0));
    }
    const PeerDescriptor none;
    EXPECT_FALSE(received.routed);
    EXPECT_TRUE(received.routingDestination.IsSamePeer(none));
    EXPECT_EQ(received.routingDestination.punchGuid.Get(), Vorn::String(""));
}

TEST(Packets, DropNoticesCarryTheMarkerAfterTheirId)
{
    PacketsTestPacket made(EPacketType_Drop);
    made.packet.packetId = 42;
    ASSERT_TRUE(made.packet.RewriteHeader());
    EXPECT_EQ(BitsAt(made.buffer.bytes, 52, 32), 42u);
    EXPECT_EQ(BitsAt(made.buffer.bytes, 84, 32), 0x77777777u);
    EXPECT_EQ(BitsAt(made.buffer.bytes, 116, 1), 0u); // not routed
}

TEST(Packets, BaseReadRefusesBadTypesVersionsTruncationAndRegionEnds)
{
    struct Case
    {
        const char* name;
        U8 type;
        U8 major;
        U8 minor;
        U64 application;
        U16 regionEnd;
        U32 bytes; // the datagram's length; 0 for the header's own
        bool ok;
    };
    const Case cases[] = {
        {"type 0", 0, 1, 6, kApplication, 0, 0, false},
        {"type 13", 13, 1, 6, kApplication, 0, 0, true},
        {"type 15", 15, 1, 6, kApplication, 0, 0, true},
        {"contact", 1, 1, 6, kApplication, 0, 0, true},
        {"major 2", 1, 2, 6, kApplication, 0, 0, false},
        {"minor 5", 9, 1, 5, kApplication, 0, 0, false},
        {"foreign application", 10, 1, 6, kApplication + 1, 0, 0, false},
        {"cut header", 2, 1, 6, kApplication, 0, 6, false},
        {"region inside the clear prefix", 2, 1, 6, kApplication, 63, 0, false},
        {"region at the clear prefix", 2, 1, 6, kApplication, 64, 8, true},
        {"region past the datagram", 2, 1, 6, kApplication, 8 * 8 + 1, 8, false},
        {"region at the datagram's end", 2, 1, 6, kApplication, 8 * 8, 8, true},
    };
    for (const Case& c : cases)
    {
        PacketBuffer buffer{};
        BasePacket packet;
        packet.AttachBuffer(&buffer);
        packet.ResetHeader(c.type, c.application);
        packet.majorVersion = c.major;
        packet.minorVersion = c.minor;
        packet.regionEnd = c.regionEnd;
        ASSERT_TRUE(packet.WriteBaseHeader());
        const U32 bytes = c.bytes ? c.bytes : packet.GetByteCount();
        BasePacket received;
        received.AttachBuffer(&buffer);
        received.stream.SetWritePosition(8 * bytes);
        EXPECT_EQ(received.Read(bytes, kApplication), c.ok) << c.name;
    }
}
} // namespace
} // namespace nimbral::sonvel
