#pragma once

// The 14 bytes that name a logged-in traversal client, in their wire form. A plain value; any
// thread may use it.

#include "nimbral/base/Types.hpp"
#include "vorn/text/String.hpp"

namespace nimbral::punch
{
// The 14 bytes that name a logged-in traversal client, kept in their wire form: the prefix
// 00 00 00 00 00 01, the local port of its traversal socket (big-endian), and the public address
// (network order) and port (big-endian) the traversal server saw that socket at (zero before the
// first login). Two GUIDs are equal when all but the prefix is; maps order them by the public
// part, then the local port and the address's first half.
class PunchGuid
{
public:
    static constexpr U32 WireSize = 14;
    static constexpr U32 TextLength = 33;

    PunchGuid() noexcept;
    PunchGuid(U16 localPort, const U8 publicAddress[4], U16 publicPort) noexcept;

    // "0000.0000.0001.0C02-057100CB:C350": the prefix in pairs, the local port, the address as the
    // 32-bit value its bytes make read little-endian, the public port; upper-case hexadecimal.
    Vorn::String ToString() const noexcept;
    // The reverse of ToString: false, leaving the GUID as it was, unless the text is exactly 33
    // characters with "." at 4, 9 and 14, "-" at 19, ":" at 28 and hexadecimal digits elsewhere.
    bool Parse(const char* text) noexcept;
    static bool IsText(const char* text) noexcept;

    void Write(U8* out) const noexcept;
    // Reads the wire form; false when fewer than 14 bytes are given.
    bool Read(const U8* in, U32 count) noexcept;

    U16 GetLocalPort() const noexcept { return U16(mBytes[6] << 8 | mBytes[7]); }
    U16 GetPublicPort() const noexcept { return U16(mBytes[12] << 8 | mBytes[13]); }
    const U8* GetPublicAddress() const noexcept { return mBytes + 8; }
    // A GUID can be a traversal target only when the bytes after the prefix are not all zero.
    bool IsValid() const noexcept;

    bool operator==(const PunchGuid& other) const noexcept;
    bool operator!=(const PunchGuid& other) const noexcept { return !(*this == other); }
    bool operator<(const PunchGuid& other) const noexcept;

private:
    U8 mBytes[WireSize];
};
} // namespace nimbral::punch
