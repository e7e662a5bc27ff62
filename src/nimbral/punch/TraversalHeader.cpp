#include "nimbral/punch/TraversalHeader.hpp"

namespace nimbral::punch
{
namespace
{
U16 Read16(const U8* at) noexcept
{
    return U16(at[0] << 8 | at[1]);
}

void Write16(U8* at, U16 value) noexcept
{
    at[0] = U8(value >> 8);
    at[1] = U8(value);
}
} // namespace

bool TraversalHeader::Read(const U8* bytes, U32 count) noexcept
{
    if (!bytes || count < Size)
        return false;
    length = Read16(bytes);
    command = Read16(bytes + 2);
    result = Read16(bytes + 4);
    signature = U32(bytes[6]) << 24 | U32(bytes[7]) << 16 | U32(bytes[8]) << 8 | U32(bytes[9]);
    return sender.Read(bytes + 10, PunchGuid::WireSize);
}

void TraversalHeader::Write(U8* out) const noexcept
{
    Write16(out, length);
    Write16(out + 2, command);
    Write16(out + 4, result);
    out[6] = U8(signature >> 24);
    out[7] = U8(signature >> 16);
    out[8] = U8(signature >> 8);
    out[9] = U8(signature);
    sender.Write(out + 10);
}

U32 TraversalHeader::GetMessageSize(U16 command) noexcept
{
    switch (command)
    {
        case ChallengeRequest:
        case EchoReply:
            return 30;
        case ProbeRequest:
        case ProbeReply:
            return 42;
        case RelayHolePunchRequest:
            return 100;
        default:
            return Size;
    }
}

const char* TraversalHeader::GetCommandName(U16 command) noexcept
{
    static const char* const names[] = {"LoginRequest",
                                        "ChallengeRequest",
                                        "ChallengeRespond",
                                        "ChallengeResult",
                                        "Logout",
                                        "KeepAlive",
                                        "Echo",
                                        "EchoReply",
                                        "ProbeRequest",
                                        "ProbeReply",
                                        "RelayHolePunchRequest"};
    return command >= LoginRequest && command <= RelayHolePunchRequest ? names[command - LoginRequest]
                                                                       : "Unknown";
}

const char* TraversalHeader::GetResultName(U16 result) noexcept
{
    static const char* const names[] = {"OK", "AlreadyLogin", "InvalidDestination", "InvalidSignature",
                                        "InvalidPunchGUID"};
    return result <= InvalidPunchGuid ? names[result] : "Unknown";
}
} // namespace nimbral::punch
