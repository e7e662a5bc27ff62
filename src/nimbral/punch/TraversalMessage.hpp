#pragma once

// Builders and readers of the traversal payloads and of the two detection datagrams, over buffers
// the caller owns. Stateless; any thread may call them.

#include "nimbral/net/IpAddress.hpp"
#include "nimbral/punch/TraversalHeader.hpp"

namespace nimbral::punch
{
// Builders and readers of the traversal payloads and of the two detection datagrams. Addresses in
// payloads are four bytes in network order followed by a big-endian port.
namespace TraversalMessage
{
constexpr U32 PROBE_SIZE = 42;
constexpr U32 RELAY_SIZE = 100;
constexpr U32 ADDRESS_SIZE = 30;
constexpr U32 NAT_TEXT_OFFSET = 50;
constexpr U32 DETECT_REQUEST_SIZE = 13;
constexpr U32 DETECT_REPLY_SIZE = 19;

enum DetectKind : U16
{
    Detect_Reply = 1,
    Detect_ReplyNextPort = 2,
    Detect_ReplyNextServer = 3,
    Detect_ReplyNextServerStep2 = 4,
};

U16 Read16(const U8* at) noexcept;
U32 Read32(const U8* at) noexcept;
void Write16(U8* at, U16 value) noexcept;
void Write32(U8* at, U32 value) noexcept;
// Six bytes: the IPv4 address as it lies in the socket address, then the port big-endian.
void WriteAddress(U8* at, const IpAddress& address) noexcept;
IpAddress ReadAddress(const U8* at) noexcept;
// The same IPv4 address and port.
bool SameAddress(const IpAddress& a, const IpAddress& b) noexcept;
// The GUID with the public address and port replaced.
PunchGuid WithPublicAddress(const PunchGuid& guid, const IpAddress& address) noexcept;

// A header of the size given; the rest of the buffer is the caller's.
void WriteHeader(U8* out, U16 length, U16 command, U16 result, U32 signature,
                 const PunchGuid& sender) noexcept;
// "ProbeRequest" or "ProbeReply": 42 bytes, signature 0.
void WriteProbe(U8* out, U16 command, const PunchGuid& sender, const PunchGuid& target, U32 time) noexcept;
// "RelayHolePunchRequest": 100 bytes; the NAT text is cut to 49 characters.
void WriteRelay(U8* out, U32 signature, const PunchGuid& sender, const PunchGuid& target,
                const IpAddress& local, const IpAddress& publicAddress, const char* natText) noexcept;
// The NAT text of a relay request: up to its first zero byte, never beyond byte 99.
Vorn::String ReadRelayNatText(const U8* message) noexcept;

void WriteDetectRequest(U8* out, U16 kind, U8 counter) noexcept;
// A reply is read only when it holds all 19 bytes and its length field does not exceed the count.
bool ReadDetectReply(const U8* bytes, U32 count, U16& kind, IpAddress& publicAddress) noexcept;
// "Reply", "ReplyNextPort", "ReplyNextServer", "ReplyNextServerStep2", else "Unknown".
const char* GetDetectKindName(U16 kind) noexcept;
} // namespace TraversalMessage
} // namespace nimbral::punch
