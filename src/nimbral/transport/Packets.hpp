#pragma once

// The packets that travel on the peer manager's main socket and their wire format: one bit stream,
// most significant bit first, integers big-endian, no alignment. Every packet starts with the base
// header (type, the two activation ids, for contacts and pings a version block, the end of the
// enciphered region); all but NAT packets continue with the routable header, peer packets with the
// peer header that carries the acknowledgement state.
//
// Plain values and functions over the caller's bit streams, used on the network thread.

#include "nimbral/net/IpAddress.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
enum EPacketType : U8
{
    EPacketType_None = 0,
    EPacketType_Contact = 1,
    EPacketType_KeepAlive = 2,
    EPacketType_ConfirmationRequest = 3,
    EPacketType_Drop = 4,
    EPacketType_SessionMessage = 5,
    EPacketType_Stream = 6,
    EPacketType_SessionTime = 7,
    EPacketType_Nat = 8,
    EPacketType_PingRequest = 9,
    EPacketType_PingReply = 10,
    EPacketType_PlayerManager = 11,
    EPacketType_Ack = 12,
    EPacketType_Count = 13,
};

enum EDeliveryMode : S32
{
    EDeliveryMode_Unreliable = 0,
    EDeliveryMode_Acknowledged = 1,
    EDeliveryMode_Reliable = 2,
    EDeliveryMode_ReliableOrdered = 3,
};

// The delivery mode fixed by a packet type; Failed for types 0 and 8 to 15.
EResult GetDeliveryMode(U32 type, EDeliveryMode& mode) noexcept;
// Types whose header names the sender by descriptor and key, and those that name it by the
// receiver's connection id.
bool HasSourceForm(U32 type) noexcept;
bool HasConnectionForm(U32 type) noexcept;

// The version block contacts and pings carry; a packet with any other block is refused.
constexpr U8 PACKET_MAJOR_VERSION = 1;
constexpr U8 PACKET_MINOR_VERSION = 6;
constexpr U8 PACKET_PLATFORM_TYPE = 3;
constexpr U8 PACKET_BUILD_TYPE = 2;
constexpr U32 DROP_PACKET_MARKER = 0x77777777u;

// The largest datagram the main socket reads, and so the size of every packet's buffer: a packet
// that outgrows the socket's payload is refused when it is sent.
constexpr U32 PACKET_BUFFER_BYTES = 3000;
struct PacketBuffer
{
    U8 bytes[PACKET_BUFFER_BYTES];
};

// Every packet. The buffer is lent by the peer manager's buffer pool and goes back when the packet
// is released; the stream works on it.
class BasePacket : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(BasePacket, "nimbral::sonvel::BasePacket", void)

    BasePacket() noexcept = default;
    BasePacket(const BasePacket&) = delete;
    BasePacket& operator=(const BasePacket&) = delete;
    ~BasePacket() override = default;

    // " Type: " and the type.
    virtual Vorn::String ToString() const noexcept;
    // Parses the headers of the class from the start of the stream, which holds a datagram of the
    // given length; the version block must match and the application id must be the local one.
    virtual bool Read(U32 datagramBytes, U64 localApplicationId) noexcept;

    // Points the stream at the buffer (empty), or at nothing.
    void AttachBuffer(PacketBuffer* lent) noexcept;
    // Takes the other packet's buffer and stream positions; the other is left without.
    void TakeBufferFrom(BasePacket& other) noexcept;
    // Clears every header field (the buffer stays) and sets the type; contacts and pings get the
    // local version block.
    void ResetHeader(U8 packetType, U64 localApplicationId) noexcept;
    // Writes fields 1 to 9 at the stream's current position.
    bool WriteBaseHeader() noexcept;
    // The start of the enciphered region, in bytes: the base header rounded up to 32-bit words.
    U32 GetClearPrefixBytes() const noexcept { return 4 * ((baseHeaderBits + 31) / 32); }
    // The packet's bits as whole bytes.
    U32 GetByteCount() const noexcept { return (stream.GetWritePosition() + 7) / 8; }

    BitStream stream;
    PacketBuffer* buffer = nullptr;
    U8 type = EPacketType_None;
    U64 applicationId = 0;
    U8 platformType = 0;
    U8 buildType = 0;
    U8 majorVersion = 0;
    U8 minorVersion = 0;
    // The bit position where the enciphered region ends; 0 for none.
    U16 regionEnd = 0;
    // The length of the base header in bits (not on the wire).
    U32 baseHeaderBits = 0;
    bool received = false;
    bool sent = false;
    U16 sourceActivationId = 0;
    U16 destinationActivationId = 0;

protected:
    bool ReadBaseHeader(U32 datagramBytes, U64 localApplicationId) noexcept;
};

// A NAT traversal packet: the base header and a 4-bit version.
class NatPacket : public BasePacket
{
public:
    NIMBRAL_DYNAMIC_TYPE(NatPacket, "nimbral::sonvel::NatPacket", BasePacket)
    Vorn::String ToString() const noexcept override;
    bool Read(U32 datagramBytes, U64 localApplicationId) noexcept override;
    bool WriteNatHeader() noexcept;

    U8 natVersion = 0;
    // Where the datagram came from (filled on receipt).
    IpAddress sourceAddress;
};

// A packet that may travel through a relay: it names its sender (by descriptor and key, or by the
// receiver's connection id) and, when routed, its final receiver.
class RoutablePacket : public BasePacket
{
public:
    NIMBRAL_DYNAMIC_TYPE(RoutablePacket, "nimbral::sonvel::RoutablePacket", BasePacket)
    Vorn::String ToString() const noexcept override;
    bool WriteRoutableHeader() noexcept;
    // Clears the ids and flags; the descriptors are the caller's to set (a pooled packet is new).
    void ResetRoutable() noexcept;

    PeerDescriptor sourceDescriptor;
    PeerDescriptor routingDestination;
    U64 secureKey = 0;
    // The receiver's connection id for the sender, as the sender holds it.
    U16 connectionId = 0xFFFF;
    // The relay's connection id for the sender.
    U16 routingConnectionId = 0xFFFF;
    // The sender's own connection id for the receiver (contacts).
    U16 sourceConnectionId = 0xFFFF;
    U32 packetId = 0;
    bool routed = false;

protected:
    bool ReadRoutableHeader() noexcept;
};

// The packets of the peer protocol and of the modules above it, with their acknowledgement state.
class PeerPacket : public RoutablePacket
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerPacket, "nimbral::sonvel::PeerPacket", RoutablePacket)
    bool Read(U32 datagramBytes, U64 localApplicationId) noexcept override;

    // Clears the routable and peer fields for a packet taken from the pool.
    void ResetPeer() noexcept;
    // Writes the whole header at the start of the stream and keeps the content that follows it,
    // moving it when the header's length changed (a packet resent on another path); padding and
    // length are set to the result. The region end becomes the packet's length (for type 6 it
    // moves with the content). Failed, changing nothing, when the result would not fit.
    bool RewriteHeader() noexcept;
    // Places the content behind the header of a new packet: a header of fixed length (no
    // descriptor in it) only takes its room, and is written when the packet is sent (every send
    // writes the header again, with the send id and acknowledgement state); any other header is
    // written now. Failed as RewriteHeader.
    bool ReserveHeader() noexcept;
    // Where the content starts: the header's length when it was last written or read.
    U32 GetContentStart() const noexcept { return contentStart; }

    U32 sendId = 0;
    U32 confirmId = 0;
    U32 historyBits = 0;
    EDeliveryMode deliveryMode = EDeliveryMode_Unreliable;
    U32 receivedBytesReport = 0;
    U16 orderNumber = 0;
    bool orderAssigned = false;
    // Resent after it was reported lost.
    bool resent = false;
    // The most bits this packet may carry (not on the wire).
    U32 sendSizeLimit = 0;
    U8 padding = 0;
    U16 packetLength = 0;
    U32 contentStart = 0;

private:
    bool WritePeerHeaderTo(BitStream& out, U16 length, U8 pad) noexcept;
    // The header's bits when it holds no descriptor (a direct packet naming its sender by
    // connection id): the sum of its fields' fixed widths. 0 for one whose length depends on a
    // descriptor.
    U32 GetFixedHeaderBits() const noexcept;
};

// Pings carry the requester's clock, copied back unchanged by the reply.
class PingPacket : public RoutablePacket
{
public:
    NIMBRAL_DYNAMIC_TYPE(PingPacket, "nimbral::sonvel::PingPacket", RoutablePacket)
    bool Read(U32 datagramBytes, U64 localApplicationId) noexcept override;
    bool WritePingHeader() noexcept;
    U32 time = 0;
};

class PingRequestPacket : public PingPacket
{
public:
    NIMBRAL_DYNAMIC_TYPE(PingRequestPacket, "nimbral::sonvel::PingRequestPacket", PingPacket)
};

class PingReplyPacket : public PingPacket
{
public:
    NIMBRAL_DYNAMIC_TYPE(PingReplyPacket, "nimbral::sonvel::PingReplyPacket", PingPacket)
    // Kept beside the reply; never sent.
    U32 value = 0;
};
} // namespace nimbral::sonvel
