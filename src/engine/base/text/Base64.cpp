/*
 * Converts bytes to Base64 text and back, working in groups of three bytes and four characters.
 * Encoding appends to its output, while decoding replaces it and by default first drops characters
 * outside the alphabet.
 */
#include "engine/base/text/Base64.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
constexpr char cAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr u32 cGroupsPerLine = 19;

bool fInAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Padding also comes out as 63, so the decoder tests for it before storing a second or third byte.
u32 fValue(char c)
{
    if (c >= 'A' && c <= 'Z')
    {
        return static_cast<u32>(c - 'A');
    }
    if (c >= 'a' && c <= 'z')
    {
        return static_cast<u32>(c - 'a') + 26;
    }
    if (c >= '0' && c <= '9')
    {
        return static_cast<u32>(c - '0') + 52;
    }
    return c == '+' ? 62 : 63;
}
} // namespace

void fBase64Encode(const u8* bytes, u32 length, std::string& out, bool noBreaks)
{
    out.reserve(out.size() + (length + 2) / 3 * 4 + (noBreaks ? 0 : (length / 57 + 2) * 2));
    for (u32 start = 0, group = 0; start < length; start += 3, ++group)
    {
        const u32 left = length - start;
        // Missing bytes count as zero: the single byte 0x4D gives 0x4D0000, whose first two
        // sextets are 19 and 16, written as "TQ==".
        const u32 word = (u32(bytes[start]) << 16) | (left > 1 ? u32(bytes[start + 1]) << 8 : 0) |
                         (left > 2 ? u32(bytes[start + 2]) : 0);
        out += cAlphabet[(word >> 18) & 63];
        out += cAlphabet[(word >> 12) & 63];
        out += left > 1 ? cAlphabet[(word >> 6) & 63] : '=';
        out += left > 2 ? cAlphabet[word & 63] : '=';
        if (!noBreaks && group % cGroupsPerLine == 0)
        {
            out += "\r\n";
        }
    }
}

void fBase64Decode(const char* text, u32 length, tGrowableArray<u8>& out, bool noFilter)
{
    out.fSetCount(0);
    std::string kept;
    if (noFilter)
    {
        kept.assign(text, length);
    }
    else
    {
        kept.reserve(length);
        for (u32 i = 0; i < length; ++i)
        {
            if (fInAlphabet(text[i]) || text[i] == '=')
            {
                kept += text[i];
            }
        }
    }
    // The extra 2 covers an unpadded last group, as three characters carry two bytes.
    out.fReserve(static_cast<u32>(kept.size() / 4 * 3 + 2));
    for (std::size_t start = 0; start < kept.size(); start += 4)
    {
        const std::size_t count = std::min<std::size_t>(4, kept.size() - start);
        if (count < 2)
        {
            break; // One character carries no whole byte.
        }
        // Places past a short last group stay 'A', which has the value 0; the checks on count keep
        // them from producing bytes.
        char group[4] = {'A', 'A', 'A', 'A'};
        kept.copy(group, count, start);
        const u32 a = fValue(group[0]), b = fValue(group[1]), c = fValue(group[2]), d = fValue(group[3]);
        // For "TQ", 19 << 2 is 76 and 16 >> 4 is 1, giving 77, or 0x4D. The casts drop bits
        // already used by the previous byte.
        out.fPushBack(static_cast<u8>((a << 2) | (b >> 4)));
        if (group[2] != '=' && count > 2)
        {
            out.fPushBack(static_cast<u8>((b << 4) | (c >> 2)));
        }
        if (group[3] != '=' && count > 3)
        {
            out.fPushBack(static_cast<u8>((c << 6) | d));
        }
    }
}
} // namespace Ekr
