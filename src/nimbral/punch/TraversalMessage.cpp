#include "nimbral/punch/TraversalMessage.hpp"

#include <cstring>

namespace nimbral::punch::TraversalMessage
{
U16 Read16(const U8* at) noexcept
{
    return U16(at[0] << 8 | at[1]);
}

U32 Read32(const U8* at) noexcept
{
    return U32(at[0]) << 24 | U32(at[1]) << 16 | U32(at[2]) << 8 | U32(at[3]);
}

void Write16(U8* at, U16 value) noexcept
{
    at[0] = U8(value >> 8);
    at[1] = U8(value);
}

void Write32(U8* at, U32 value) noexcept
{
    Write16(at, U16(value >> 16));
    Write16(at + 2, U16(value));
}

void WriteAddress(U8* at, const IpAddress& address) noexcept
{
    const U32 ip = address.GetIPv4();
    std::memcpy(at, &ip, 4);
    Write16(at + 4, address.GetPort());
}

IpAddress ReadAddress(const U8* at) noexcept
{
    U32 ip = 0;
    std::memcpy(&ip, at, 4);
    IpAddress address;
    address.SetIPv4(ip);
    address.SetPort(Read16(at + 4));
    return address;
}

bool SameAddress(const IpAddress& a, const IpAddress& b) noexcept
{
    return a.GetIPv4() == b.GetIPv4() && a.GetPort() == b.GetPort();
}

PunchGuid WithPublicAddress(const PunchGuid& guid, const IpAddress& address) noexcept
{
    const U32 ip = address.GetIPv4();
    U8 bytes[4];
    std::memcpy(bytes, &ip, 4);
    return PunchGuid(guid.GetLocalPort(), bytes, address.GetPort());
}

void WriteHeader(U8* out, U16 length, U16 command, U16 result, U32 signature,
                 const PunchGuid& sender) noexcept
{
    TraversalHeader header;
    header.length = length;
    header.command = command;
    header.result = result;
    header.signature = signature;
    header.sender = sender;
    header.Write(out);
}

void WriteProbe(U8* out, U16 command, const PunchGuid& sender, const PunchGuid& target, U32 time) noexcept
{
    WriteHeader(out, U16(PROBE_SIZE), command, TraversalHeader::Ok, 0, sender);
    target.Write(out + TraversalHeader::Size);
    Write32(out + 38, time);
}

void WriteRelay(U8* out, U32 signature, const PunchGuid& sender, const PunchGuid& target,
                const IpAddress& local, const IpAddress& publicAddress, const char* natText) noexcept
{
    std::memset(out, 0, RELAY_SIZE);
    WriteHeader(out, U16(RELAY_SIZE), TraversalHeader::RelayHolePunchRequest, TraversalHeader::Ok, signature,
                sender);
    target.Write(out + TraversalHeader::Size);
    WriteAddress(out + 38, local);
    WriteAddress(out + 44, publicAddress);
    const size_t length = natText ? std::strlen(natText) : 0;
    std::memcpy(out + NAT_TEXT_OFFSET, natText ? natText : "", length < 49 ? length : 49);
}

Vorn::String ReadRelayNatText(const U8* message) noexcept
{
    Vorn::String text;
    for (U32 i = NAT_TEXT_OFFSET; i < RELAY_SIZE && message[i] != 0; ++i)
        text.Append(char(message[i]));
    return text;
}

void WriteDetectRequest(U8* out, U16 kind, U8 counter) noexcept
{
    std::memset(out, 0, DETECT_REQUEST_SIZE);
    Write16(out, U16(DETECT_REQUEST_SIZE));
    Write16(out + 2, kind);
    out[4] = counter;
}

bool ReadDetectReply(const U8* bytes, U32 count, U16& kind, IpAddress& publicAddress) noexcept
{
    if (!bytes || count < DETECT_REPLY_SIZE || Read16(bytes) > count)
        return false;
    kind = Read16(bytes + 2);
    publicAddress = ReadAddress(bytes + 13);
    return true;
}

const char* GetDetectKindName(U16 kind) noexcept
{
    static const char* const names[] = {"Reply", "ReplyNextPort", "ReplyNextServer", "ReplyNextServerStep2"};
    return kind >= Detect_Reply && kind <= Detect_ReplyNextServerStep2 ? names[kind - 1] : "Unknown";
}
} // namespace nimbral::punch::TraversalMessage
