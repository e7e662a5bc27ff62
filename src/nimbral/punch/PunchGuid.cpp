#include "nimbral/punch/PunchGuid.hpp"

#include <cstdio>
#include <cstring>

namespace nimbral::punch
{
namespace
{
constexpr U8 Prefix[6] = {0, 0, 0, 0, 0, 1};

int HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsSeparatorAt(U32 at) noexcept
{
    return at == 4 || at == 9 || at == 14 || at == 19 || at == 28;
}

// The value of count hexadecimal digits (IsText checked them).
U32 HexRun(const char* text, U32 count) noexcept
{
    U32 value = 0;
    for (U32 i = 0; i < count; ++i)
        value = value << 4 | U32(HexValue(text[i]));
    return value;
}

U32 LittleEndian(const U8* bytes) noexcept
{
    return U32(bytes[0]) | U32(bytes[1]) << 8 | U32(bytes[2]) << 16 | U32(bytes[3]) << 24;
}
} // namespace

PunchGuid::PunchGuid() noexcept
{
    std::memset(mBytes, 0, sizeof(mBytes));
    std::memcpy(mBytes, Prefix, sizeof(Prefix));
}

PunchGuid::PunchGuid(U16 localPort, const U8 publicAddress[4], U16 publicPort) noexcept : PunchGuid()
{
    mBytes[6] = U8(localPort >> 8);
    mBytes[7] = U8(localPort);
    std::memcpy(mBytes + 8, publicAddress, 4);
    mBytes[12] = U8(publicPort >> 8);
    mBytes[13] = U8(publicPort);
}

Vorn::String PunchGuid::ToString() const noexcept
{
    char text[TextLength + 1];
    std::snprintf(text, sizeof(text), "%02X%02X.%02X%02X.%02X%02X.%04X-%08X:%04X", mBytes[0], mBytes[1],
                  mBytes[2], mBytes[3], mBytes[4], mBytes[5], unsigned(GetLocalPort()),
                  unsigned(LittleEndian(mBytes + 8)), unsigned(GetPublicPort()));
    return Vorn::String(text);
}

bool PunchGuid::IsText(const char* text) noexcept
{
    if (!text || std::strlen(text) != TextLength)
        return false;
    for (U32 i = 0; i < TextLength; ++i)
    {
        const bool separator = IsSeparatorAt(i);
        const char expected = i == 19 ? '-' : i == 28 ? ':' : '.';
        if (separator ? text[i] != expected : HexValue(text[i]) < 0)
            return false;
    }
    return true;
}

bool PunchGuid::Parse(const char* text) noexcept
{
    if (!IsText(text))
        return false;
    for (U32 group = 0; group < 3; ++group)
    {
        const U32 pair = HexRun(text + 5 * group, 4);
        mBytes[2 * group] = U8(pair >> 8);
        mBytes[2 * group + 1] = U8(pair);
    }
    const U32 localPort = HexRun(text + 15, 4);
    const U32 address = HexRun(text + 20, 8);
    const U32 publicPort = HexRun(text + 29, 4);
    mBytes[6] = U8(localPort >> 8);
    mBytes[7] = U8(localPort);
    for (U32 i = 0; i < 4; ++i)
        mBytes[8 + i] = U8(address >> (8 * i));
    mBytes[12] = U8(publicPort >> 8);
    mBytes[13] = U8(publicPort);
    return true;
}

void PunchGuid::Write(U8* out) const noexcept
{
    std::memcpy(out, mBytes, WireSize);
}

bool PunchGuid::Read(const U8* in, U32 count) noexcept
{
    if (!in || count < WireSize)
        return false;
    std::memcpy(mBytes, in, WireSize);
    return true;
}

bool PunchGuid::IsValid() const noexcept
{
    for (U32 i = 6; i < WireSize; ++i)
        if (mBytes[i] != 0)
            return true;
    return false;
}

bool PunchGuid::operator==(const PunchGuid& other) const noexcept
{
    return std::memcmp(mBytes + 6, other.mBytes + 6, WireSize - 6) == 0;
}

bool PunchGuid::operator<(const PunchGuid& other) const noexcept
{
    const U32 high = LittleEndian(mBytes + 10);
    const U32 otherHigh = LittleEndian(other.mBytes + 10);
    if (high != otherHigh)
        return high < otherHigh;
    return LittleEndian(mBytes + 6) < LittleEndian(other.mBytes + 6);
}
} // namespace nimbral::punch
