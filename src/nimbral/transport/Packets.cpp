/*
 * Writes and reads packet headers bit by bit: a base header, then for NAT packets a version, for
 * the others a routable part followed by a ping's time or the peer fields. The type decides which
 * optional fields exist, and writers and readers test it through the same helpers, so a field
 * added on one side needs its twin at the same place on the other. PeerPacket can reserve header
 * space before content is appended and rewrite the header once the sizes are known. Reading keeps
 * header order, because later parts depend on the type and routed bit read earlier.
 */
#include "nimbral/transport/Packets.hpp"

#include "nimbral/base/TextUtil.hpp"

namespace nimbral::sonvel
{
namespace
{
// These types carry 88 extra bits in the base header: two version bytes, two nibbles and the
// 64-bit application id. ReadBaseHeader compares them with the local values.
bool HasVersionBlock(U32 type) noexcept
{
    return type == EPacketType_Contact || type == EPacketType_PingRequest || type == EPacketType_PingReply;
}

bool WriteNibble(BitStream& out, U8 value) noexcept
{
    return out.WriteBits(&value, 4, true);
}

bool ReadNibble(BitStream& in, U8& value) noexcept
{
    // Only four bits are read, so the byte is cleared first to keep nothing of the caller's old
    // value.
    value = 0;
    return in.ReadBits(&value, 4, true);
}

// The whole base header; the caller has placed the stream where it goes.
bool WriteBase(const BasePacket& packet, BitStream& out, U32& bits) noexcept
{
    const U32 start = out.GetWritePosition();
    bool ok = WriteNibble(out, packet.type) && out.WriteU16(packet.sourceActivationId) &&
              out.WriteU16(packet.destinationActivationId);
    if (ok && HasVersionBlock(packet.type))
        ok = out.WriteU8(packet.majorVersion) && out.WriteU8(packet.minorVersion) &&
             WriteNibble(out, PACKET_PLATFORM_TYPE) && WriteNibble(out, PACKET_BUILD_TYPE) &&
             out.WriteU64(packet.applicationId);
    // Must stay the last field of the base header: RewriteHeader finds it by stepping 16 bits back
    // from the base header's end.
    ok = ok && out.WriteU16(packet.regionEnd);
    // Taken as a difference, so the length is right wherever the caller placed the stream.
    bits = out.GetWritePosition() - start;
    return ok;
}

// The field order is the one ReadRoutableHeader follows. The routed bit is written for both direct
// and routed packets; the routing destination and its connection id follow at the end only when it
// is set.
bool WriteRoutable(const RoutablePacket& packet, BitStream& out, U32& baseBits) noexcept
{
    if (!WriteBase(packet, out, baseBits) || !out.WriteU32(packet.packetId))
        return false;
    if (packet.type == EPacketType_Drop && !out.WriteU32(DROP_PACKET_MARKER))
        return false;
    if (!out.WriteBit(packet.routed))
        return false;
    if (HasSourceForm(packet.type))
    {
        // Written by the members' own serialisation: the descriptor, then the key's 64 bits.
        if (SerializeDataContainer(const_cast<PeerDescriptor&>(packet.sourceDescriptor), out).HasFailed() ||
            !out.WriteU64(packet.secureKey))
            return false;
    }
    if (packet.type == EPacketType_Contact && !out.WriteU16(packet.sourceConnectionId))
        return false;
    if (HasConnectionForm(packet.type) && !out.WriteU16(packet.connectionId))
        return false;
    if (packet.routed &&
        (SerializeDataContainer(const_cast<PeerDescriptor&>(packet.routingDestination), out).HasFailed() ||
         !out.WriteU16(packet.routingConnectionId)))
        return false;
    return true;
}

// Each member to its empty value; a member that holds it already is not touched.
void ClearDescriptor(PeerDescriptor& descriptor) noexcept
{
    descriptor.address.Set(IpAddress());
    descriptor.localAddress.Set(IpAddress());
    descriptor.natType.Set(0);
    descriptor.peerGuid.Set(nullptr, 0);
    descriptor.punchGuid.Set("");
    descriptor.natDescription.Set("");
}

void AppendDescriptor(Vorn::String& text, const PeerDescriptor& descriptor) noexcept
{
    text << descriptor.ToString();
}
} // namespace

// A type outside the table, such as the two ping types, gives Failed and leaves mode as the caller
// set it. PeerPacket::Read rejects such a packet, while ResetPeer relies on the untouched value.
EResult GetDeliveryMode(U32 type, EDeliveryMode& mode) noexcept
{
    switch (type)
    {
        case EPacketType_ConfirmationRequest:
        case EPacketType_Drop:
        case EPacketType_SessionTime:
            mode = EDeliveryMode_Unreliable;
            return EResult::Ok;
        case EPacketType_Contact:
        case EPacketType_KeepAlive:
        case EPacketType_Stream:
        case EPacketType_Ack:
            mode = EDeliveryMode_Acknowledged;
            return EResult::Ok;
        case EPacketType_SessionMessage:
        case EPacketType_PlayerManager:
            mode = EDeliveryMode_ReliableOrdered;
            return EResult::Ok;
        default:
            return EResult::Failed;
    }
}

// Shares no type with HasConnectionForm: a header carries either a full source descriptor with its
// key, or a 16-bit connection id. The descriptor makes the header's length variable, which is why
// GetFixedHeaderBits gives up on these types.
bool HasSourceForm(U32 type) noexcept
{
    return type == EPacketType_Contact || type == EPacketType_ConfirmationRequest ||
           type == EPacketType_Drop || type == EPacketType_PingRequest || type == EPacketType_PingReply;
}

bool HasConnectionForm(U32 type) noexcept
{
    return type == EPacketType_KeepAlive || type == EPacketType_SessionMessage ||
           type == EPacketType_Stream || type == EPacketType_SessionTime ||
           type == EPacketType_PlayerManager || type == EPacketType_Ack;
}

Vorn::String BasePacket::ToString() const noexcept
{
    Vorn::String text;
    text << " Type: " << U32(type);
    return text;
}

// The buffer stays the lender's: nothing is freed here, neither the new one nor the one attached
// before. Null detaches the packet and resets its stream.
void BasePacket::AttachBuffer(PacketBuffer* lent) noexcept
{
    buffer = lent;
    if (lent)
        stream.Attach(PACKET_BUFFER_BYTES, lent->bytes);
    else
        stream.Reset();
}

// Moves the buffer and both stream positions, but no header fields: contentStart, packetLength and
// the like stay with their own packet. The other packet must be a different object, since it is
// left without a buffer at the end.
void BasePacket::TakeBufferFrom(BasePacket& other) noexcept
{
    // Both positions are saved first, because detaching the other packet resets its stream.
    const U32 read = other.stream.GetReadPosition();
    const U32 written = other.stream.GetWritePosition();
    AttachBuffer(other.buffer);
    stream.SetWritePosition(written);
    stream.SetReadPosition(read);
    other.AttachBuffer(nullptr);
}

// Has to run before ResetPeer, which derives the delivery mode from the type set here. The buffer
// and the stream are not touched.
void BasePacket::ResetHeader(U8 packetType, U64 localApplicationId) noexcept
{
    type = packetType;
    applicationId = localApplicationId;
    platformType = PACKET_PLATFORM_TYPE;
    buildType = PACKET_BUILD_TYPE;
    majorVersion = PACKET_MAJOR_VERSION;
    minorVersion = PACKET_MINOR_VERSION;
    regionEnd = 0;
    baseHeaderBits = 0;
    received = sent = false;
    sourceActivationId = destinationActivationId = 0;
}

bool BasePacket::WriteBaseHeader() noexcept
{
    return WriteBase(*this, stream, baseHeaderBits);
}

// Fields go straight into the members, so after a false return the packet may hold a mix of new
// and earlier values and should not be used.
bool BasePacket::ReadBaseHeader(U32 datagramBytes, U64 localApplicationId) noexcept
{
    stream.SetReadPosition(0);
    U8 read = 0;
    if (!ReadNibble(stream, read) || read == EPacketType_None)
        return false;
    type = read;
    if (!stream.ReadU16(sourceActivationId) || !stream.ReadU16(destinationActivationId))
        return false;
    if (HasVersionBlock(type))
    {
        if (!stream.ReadU8(majorVersion) || !stream.ReadU8(minorVersion) ||
            !ReadNibble(stream, platformType) || !ReadNibble(stream, buildType) ||
            !stream.ReadU64(applicationId))
            return false;
        // All five must match exactly; a differing minor version alone is enough to refuse the
        // packet.
        if (majorVersion != PACKET_MAJOR_VERSION || minorVersion != PACKET_MINOR_VERSION ||
            platformType != PACKET_PLATFORM_TYPE || buildType != PACKET_BUILD_TYPE ||
            applicationId != localApplicationId)
            return false;
    }
    // The region's end counts bits, hence the factors of eight below: for a 45-byte datagram it
    // may be at most 360.
    if (!stream.ReadU16(regionEnd))
        return false;
    baseHeaderBits = stream.GetReadPosition();
    // The enciphered region lies between the clear prefix and the datagram's end, or is empty.
    return regionEnd == 0 || (regionEnd >= 8 * GetClearPrefixBytes() && regionEnd <= 8 * datagramBytes);
}

bool BasePacket::Read(U32 datagramBytes, U64 localApplicationId) noexcept
{
    return ReadBaseHeader(datagramBytes, localApplicationId);
}

Vorn::String NatPacket::ToString() const noexcept
{
    Vorn::String text = BasePacket::ToString();
    text << "Version: " << U32(natVersion);
    return text;
}

// The version travels in four bits, so only 16 different values can be told apart.
bool NatPacket::Read(U32 datagramBytes, U64 localApplicationId) noexcept
{
    return ReadBaseHeader(datagramBytes, localApplicationId) && ReadNibble(stream, natVersion);
}

bool NatPacket::WriteNatHeader() noexcept
{
    return WriteBaseHeader() && WriteNibble(stream, natVersion);
}

Vorn::String RoutablePacket::ToString() const noexcept
{
    Vorn::String text = BasePacket::ToString();
    text << " Id: " << packetId;
    if (HasSourceForm(type))
    {
        text << " SRC: ";
        AppendDescriptor(text, sourceDescriptor);
        if (type == EPacketType_Contact)
            text << " DST Cnt Id: " << sourceConnectionId;
    }
    else
        text << " SRC Cnt Id: " << connectionId;
    if (routed)
    {
        text << " RT: Yes DST: ";
        AppendDescriptor(text, routingDestination);
        text << " RT Cnt Id: " << routingConnectionId;
    }
    return text;
}

bool RoutablePacket::WriteRoutableHeader() noexcept
{
    return WriteRoutable(*this, stream, baseHeaderBits);
}

// The descriptors keep their contents. With routed false, the old routing destination is not
// written.
void RoutablePacket::ResetRoutable() noexcept
{
    secureKey = 0;
    connectionId = routingConnectionId = sourceConnectionId = 0xFFFF;
    packetId = 0;
    routed = false;
}

// Expects the stream directly behind the base header and the type already set, as ReadBaseHeader
// leaves them. The type and the routed bit decide which of the later fields are read.
bool RoutablePacket::ReadRoutableHeader() noexcept
{
    U32 marker = 0;
    if (!stream.ReadU32(packetId) || (type == EPacketType_Drop && !stream.ReadU32(marker)))
        return false;
    if (!stream.ReadBit(routed))
        return false;
    if (HasSourceForm(type) &&
        (DeserializeDataContainer(sourceDescriptor, stream).HasFailed() || !stream.ReadU64(secureKey)))
        return false;
    if (type == EPacketType_Contact && !stream.ReadU16(sourceConnectionId))
        return false;
    if (HasConnectionForm(type) && !stream.ReadU16(connectionId))
        return false;
    if (routed && (DeserializeDataContainer(routingDestination, stream).HasFailed() ||
                   !stream.ReadU16(routingConnectionId)))
        return false;
    // A packet object is reused: what a direct packet does not name holds no earlier peer.
    if (!routed)
        ClearDescriptor(routingDestination);
    return true;
}

void PeerPacket::ResetPeer() noexcept
{
    ResetRoutable();
    sendId = confirmId = historyBits = 0;
    deliveryMode = EDeliveryMode_Unreliable;
    // A type without a delivery mode keeps the Unreliable set just above.
    GetDeliveryMode(type, deliveryMode);
    receivedBytesReport = 0;
    orderNumber = 0;
    orderAssigned = false;
    resent = false;
    sendSizeLimit = 0;
    padding = 0;
    packetLength = 0;
    contentStart = 0;
}

// Leaves a gap of the header's exact length, so that content can be appended behind it and
// RewriteHeader can later fill the gap without moving that content. No header bits are written on
// this path. When the length is not known beforehand, or the stream is not fresh, a real header is
// written instead.
bool PeerPacket::ReserveHeader() noexcept
{
    const U32 headerBits = GetFixedHeaderBits();
    if (headerBits == 0 || !buffer || stream.GetWritePosition() != 0 || contentStart != 0)
        return RewriteHeader();
    if (headerBits > stream.GetCapacityBits())
        return false;
    stream.SetWritePosition(headerBits);
    stream.SetReadPosition(0);
    baseHeaderBits = HasVersionBlock(type) ? 140 : 52;
    // Outside Stream packets the region ends where the packet does, which for now is the header's
    // end. A Stream packet keeps the value it has.
    if (type != EPacketType_Stream)
        regionEnd = U16(headerBits);
    contentStart = headerBits;
    padding = U8((8 - headerBits % 8) % 8);
    packetLength = U16(headerBits);
    return true;
}

// Returns 0 when a descriptor is present, as its length is known only once it is written. The sum
// must agree with WriteRoutable and WritePeerHeaderTo; a field added there has to be counted here,
// or RewriteHeader's length check fails.
U32 PeerPacket::GetFixedHeaderBits() const noexcept
{
    if (HasSourceForm(type) || routed)
        return 0;
    // The base header is 4 + 16 + 16 + 16 = 52 bits. Behind it come packet id, routed bit, send
    // id, received bytes, pad and length. An unrouted KeepAlive thus has 52 + 121, plus 16 for the
    // connection id and 64 for confirm id and history: 253 bits.
    U32 bits = (HasVersionBlock(type) ? 140 : 52) + 32 + 1 + 32 + 32 + 8 + 16;
    bits += type == EPacketType_Drop ? 32 : 0;
    bits += HasConnectionForm(type) ? 16 : 0;
    bits += deliveryMode != EDeliveryMode_Unreliable ? 64 : 0;
    bits += deliveryMode == EDeliveryMode_ReliableOrdered ? 16 : 0;
    return bits;
}

// The pad and the length must stay the closing 24 bits, since RewriteHeader patches them by
// stepping back from the header's end. This also updates baseHeaderBits, even when the target is a
// scratch stream.
bool PeerPacket::WritePeerHeaderTo(BitStream& out, U16 length, U8 pad) noexcept
{
    if (!WriteRoutable(*this, out, baseHeaderBits) || !out.WriteU32(sendId))
        return false;
    if (deliveryMode != EDeliveryMode_Unreliable && (!out.WriteU32(confirmId) || !out.WriteU32(historyBits)))
        return false;
    if (deliveryMode == EDeliveryMode_ReliableOrdered && !out.WriteU16(orderNumber))
        return false;
    return out.WriteU32(receivedBytesReport) && out.WriteU8(pad) && out.WriteU16(length);
}

// Puts a header built from the current members in front of the content and sets the sizes to
// match. It can be called again after fields or content change; content is moved only if the
// header's length differs from the space it had.
bool PeerPacket::RewriteHeader() noexcept
{
    const U32 end = stream.GetWritePosition();
    if (!buffer || contentStart > end)
        return false;
    const U32 contentBits = end - contentStart;

    // A header without descriptors has the length its fields' widths give. When the content need
    // not move, the header goes straight in front of it, its closing fields known beforehand.
    if (const U32 headerBits = GetFixedHeaderBits();
        headerBits != 0 && (headerBits == contentStart || contentBits == 0))
    {
        const U32 total = headerBits + contentBits;
        // The packet's length travels in 16 bits, so a total above 65535 is refused even if the
        // buffer could hold it.
        if (total > stream.GetCapacityBits() || total > 0xFFFF)
            return false;
        const U16 oldRegionEnd = regionEnd;
        if (type != EPacketType_Stream)
            regionEnd = U16(total);
        else if (regionEnd != 0)
            regionEnd = U16(regionEnd - contentStart + headerBits);
        // Fills the last byte: 253 header bits with 100 content bits give 353, so the pad is 7 and
        // the datagram 360 bits, or 45 bytes. A total that is already a multiple of eight gives 0.
        const U8 pad = U8((8 - total % 8) % 8);
        stream.SetWritePosition(0);
        // The second test catches a header whose real length differs from the computed one; it
        // would overlap the content or leave a gap before it.
        if (!WritePeerHeaderTo(stream, U16(total), pad) || stream.GetWritePosition() != headerBits)
        {
            regionEnd = oldRegionEnd;
            return false;
        }
        // Writing the header left the position at the header's end, so it is moved back behind the
        // content.
        stream.SetWritePosition(total);
        stream.SetReadPosition(0);
        contentStart = headerBits;
        padding = pad;
        packetLength = U16(total);
        return true;
    }

    // The header goes to a scratch stream first: its length tells whether the content must move.
    U8 header[PACKET_BUFFER_BYTES];
    BitStream scratch(sizeof(header), header);
    const U16 oldRegionEnd = regionEnd;
    // Zero stands in for length and pad, which depend on the header length being measured here.
    if (!WritePeerHeaderTo(scratch, 0, 0))
        return false;
    const U32 headerBits = scratch.GetWritePosition();
    const U32 total = headerBits + contentBits;
    if (total > stream.GetCapacityBits() || total > 0xFFFF)
        return false;
    // A Stream packet's region can end inside its content, so the end moves along with it: if the
    // header grows from 253 to 700 bits, an end at 300 becomes 747. An end of 0 means no region
    // and stays 0.
    if (type != EPacketType_Stream)
        regionEnd = U16(total);
    else if (regionEnd != 0)
        regionEnd = U16(regionEnd - contentStart + headerBits);
    const U8 pad = U8((8 - total % 8) % 8);
    // Only three fields change, each of a fixed width: the region's end (the base header's last
    // 16 bits), and the pad and the length (8 and 16 bits) that close the header.
    const U32 baseBits = baseHeaderBits;
    scratch.SetWritePosition(baseBits - 16);
    bool rewritten = scratch.WriteU16(regionEnd);
    scratch.SetWritePosition(headerBits - 24);
    rewritten = rewritten && scratch.WriteU8(pad) && scratch.WriteU16(U16(total));
    // After the last patch the position must be back at the header's end, which confirms that pad
    // and length landed in its closing bits.
    if (!rewritten || scratch.GetWritePosition() != headerBits)
    {
        regionEnd = oldRegionEnd;
        return false;
    }
    if (headerBits == contentStart)
    {
        stream.SetWritePosition(0);
        stream.WriteBits(header, headerBits, false);
        stream.SetWritePosition(end);
    }
    else
    {
        // The content is copied out before the header is written, because a longer header would
        // overwrite its first bits.
        U8 content[PACKET_BUFFER_BYTES];
        stream.SetReadPosition(contentStart);
        if (!stream.ReadBits(content, contentBits, false))
            return false;
        stream.SetWritePosition(0);
        stream.WriteBits(header, headerBits, false);
        stream.WriteBits(content, contentBits, false);
    }
    stream.SetReadPosition(0);
    contentStart = headerBits;
    padding = pad;
    packetLength = U16(total);
    return true;
}

// Delivery mode is not sent; it follows from the type and tells which of the confirm, history and
// order fields are present. On success the stream stands at the first content bit.
bool PeerPacket::Read(U32 datagramBytes, U64 localApplicationId) noexcept
{
    if (!ReadBaseHeader(datagramBytes, localApplicationId) || !ReadRoutableHeader())
        return false;
    if (GetDeliveryMode(type, deliveryMode).HasFailed() || !stream.ReadU32(sendId))
        return false;
    if (deliveryMode != EDeliveryMode_Unreliable &&
        (!stream.ReadU32(confirmId) || !stream.ReadU32(historyBits)))
        return false;
    if (deliveryMode == EDeliveryMode_ReliableOrdered && !stream.ReadU16(orderNumber))
        return false;
    if (!stream.ReadU32(receivedBytesReport) || !stream.ReadU8(padding) || !stream.ReadU16(packetLength))
        return false;
    contentStart = stream.GetReadPosition();
    // The two sizes must agree with the datagram, and the header lie inside the packet.
    if (padding > 7 || U32(padding) + packetLength != 8 * datagramBytes || packetLength < contentStart)
        return false;
    // Ends the stream at the packet's length, so the padding bits are not taken for content.
    stream.SetWritePosition(packetLength);
    return true;
}

// The time follows the routable header directly; a ping has no send id, pad or length of its own.
bool PingPacket::Read(U32 datagramBytes, U64 localApplicationId) noexcept
{
    return ReadBaseHeader(datagramBytes, localApplicationId) && ReadRoutableHeader() && stream.ReadU32(time);
}

bool PingPacket::WritePingHeader() noexcept
{
    return WriteRoutableHeader() && stream.WriteU32(time);
}
} // namespace nimbral::sonvel
