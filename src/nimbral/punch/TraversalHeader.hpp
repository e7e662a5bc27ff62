#pragma once

// The header every traversal message begins with, written and read over the caller's buffer. A
// plain value.

#include "nimbral/punch/PunchGuid.hpp"

namespace nimbral::punch
{
// The 24 bytes every traversal message begins with: its length, command and result code
// (big-endian 16-bit each), the signature the traversal server gave at login (big-endian 32-bit,
// 0 when there is none) and the sender's GUID in wire form.
struct TraversalHeader
{
    static constexpr U32 Size = 24;

    enum Command : U16
    {
        LoginRequest = 100,
        ChallengeRequest = 101,
        ChallengeRespond = 102,
        ChallengeResult = 103,
        Logout = 104,
        KeepAlive = 105,
        Echo = 106,
        EchoReply = 107,
        ProbeRequest = 108,
        ProbeReply = 109,
        RelayHolePunchRequest = 110,
    };
    enum Result : U16
    {
        Ok = 0,
        AlreadyLogin = 1,
        InvalidDestination = 2,
        InvalidSignature = 3,
        InvalidPunchGuid = 4,
    };

    U16 length = Size;
    U16 command = 0;
    U16 result = Ok;
    U32 signature = 0;
    PunchGuid sender;

    // Reads the header at the start of a datagram; false, changing nothing, below 24 bytes.
    bool Read(const U8* bytes, U32 count) noexcept;
    void Write(U8* out) const noexcept;
    // The size a message of the command has with result 0 (24 for an unknown command); a message
    // with another result needs the header alone.
    static U32 GetMessageSize(U16 command) noexcept;
    // "LoginRequest" ... "RelayHolePunchRequest", else "Unknown".
    static const char* GetCommandName(U16 command) noexcept;
    // "OK", "AlreadyLogin", "InvalidDestination", "InvalidSignature", "InvalidPunchGUID", else
    // "Unknown".
    static const char* GetResultName(U16 result) noexcept;
};
} // namespace nimbral::punch
