/*
 * Text helpers for web requests: percent-encoding, hex conversion, URL splitting and stepping
 * through header lines. The functions keep no state between calls; the header reader's position
 * lives in the caller's cursor. fUrlEncode, fFromHex and fParseUrl work in locals and assign the
 * output at the end, while fToHex appends to what the output already holds.
 */
#include "engine/web/UrlUtil.hpp"

#include "engine/base/text/StringUtil.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
const char cUpperHex[] = "0123456789ABCDEF";

// Bytes from 0x80 up are not in the set and pass unchanged. The percent sign is in it, so encoding
// text twice escapes the first pass's escapes again.
bool fMustEncode(unsigned char c) noexcept
{
    static const char cEncoded[] = "$&+,/:;=?@ \"<>#%{}|\\^~[].-`";
    return c < 0x20 || c == 0x7F || (c != 0 && std::strchr(cEncoded, c) != nullptr);
}

s32 fHexDigit(char c) noexcept
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

template <typename tChar>
bool fIsBlank(tChar c) noexcept
{
    return c == ' ' || c == '\t';
}

template <typename tChar>
bool fIsWhite(tChar c) noexcept
{
    return fIsBlank(c) || c == '\r' || c == '\n';
}

// Reads one "name: value" line and moves the cursor past it. A false result with a null cursor
// means the text has ended; with a non-null cursor the line was malformed and the next call
// continues after it.
template <typename tChar>
bool fNextHeaderLineOf(const tChar** cursor, tTextSpan<tChar>& name, tTextSpan<tChar>& value)
{
    if (cursor == nullptr || *cursor == nullptr)
    {
        return false;
    }
    const tChar* line = *cursor;
    // Skips line breaks as well as blanks, so empty lines do not end the reading.
    while (fIsWhite(*line))
    {
        ++line;
    }
    if (*line == 0)
    {
        *cursor = nullptr;
        return false;
    }
    const tChar* colon = nullptr;
    const tChar* end = line;
    while (*end != 0 && *end != '\n')
    {
        // The first colon splits the line, so "Host : a:80" gives the name "Host" and the value
        // "a:80".
        if (*end == ':' && colon == nullptr)
        {
            colon = end;
        }
        ++end;
    }
    *cursor = *end == '\n' ? end + 1 : end;
    if (colon == nullptr)
    {
        return false;
    }
    const tChar* nameEnd = colon;
    while (nameEnd > line && fIsBlank(nameEnd[-1]))
    {
        --nameEnd;
    }
    if (nameEnd == line)
    {
        return false;
    }
    const tChar* valueStart = colon + 1;
    while (valueStart < end && fIsBlank(*valueStart))
    {
        ++valueStart;
    }
    const tChar* valueEnd = end;
    // Also drops the carriage return of a CRLF ending. The bound at valueStart leaves an empty
    // value with length 0, which is still accepted.
    while (valueEnd > valueStart && fIsWhite(valueEnd[-1]))
    {
        --valueEnd;
    }
    name = {line, static_cast<u32>(nameEnd - line)};
    value = {valueStart, static_cast<u32>(valueEnd - valueStart)};
    return true;
}
} // namespace

// A negative length means text is zero-terminated, and null text encodes as empty. Building the
// result apart from out lets text point into out's own buffer.
void fUrlEncode(const char* text, s32 length, std::string& out)
{
    const std::size_t size = text == nullptr ? 0
                             : length < 0    ? std::strlen(text)
                                             : static_cast<std::size_t>(length);
    std::string encoded;
    encoded.reserve(size);
    // Start of the stretch not yet copied. Plain characters are appended in one go when an escape
    // or the end is reached: "a b" appends "a", then "%20", then "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        // Unsigned, so that a byte above 0x7F is not negative and its high half is a valid index
        // into cUpperHex.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (fMustEncode(c))
        {
            encoded.append(text + run, i - run);
            const char escape[3] = {'%', cUpperHex[c >> 4], cUpperHex[c & 15]};
            encoded.append(escape, 3);
            run = i + 1;
        }
    }
    encoded.append(text + run, size - run);
    out = std::move(encoded);
}

void fUrlEncode(const char* text, std::string& out)
{
    fUrlEncode(text, -1, out);
}

void fUrlEncode(const std::string& text, std::string& out)
{
    fUrlEncode(text.data(), static_cast<s32>(text.size()), out);
}

void fToHex(const void* bytes, u32 length, std::string& out)
{
    const u8* source = static_cast<const u8*>(bytes);
    out.reserve(out.size() + 2 * std::size_t(length));
    for (u32 i = 0; i < length; ++i)
    {
        out.push_back(cUpperHex[source[i] >> 4]);
        out.push_back(cUpperHex[source[i] & 15]);
    }
}

// Odd lengths and non-hex characters leave out as it was, since bytes are gathered in a local
// array first. "5A" gives 5 * 16 + 10 = 90.
void fFromHex(const char* text, u32 length, tGrowableArray<u8>& out)
{
    if (length % 2 != 0)
    {
        return;
    }
    tGrowableArray<u8> bytes;
    bytes.fReserve(length / 2);
    for (u32 i = 0; i < length; i += 2)
    {
        const s32 high = fHexDigit(text[i]);
        const s32 low = fHexDigit(text[i + 1]);
        if (high < 0 || low < 0)
        {
            return;
        }
        bytes.fPushBack(static_cast<u8>(high * 16 + low));
    }
    out = bytes;
}

bool fParseUrl(const tStringPtr& url, tUrlHost& out)
{
    const char* text = url.fCStr();
    const char* host = text;
    u32 port = 0;
    u32 secure = 0;
    // Without a scheme, port and secure stay 0 unless the text names a port. With "://" present,
    // schemes other than http and https are refused.
    if (StringUtil::fFindNoCase(text, "://") != nullptr)
    {
        if (StringUtil::fStartsWithNoCase(text, "http://"))
        {
            host = text + 7;
            port = 80;
        }
        else if (StringUtil::fStartsWithNoCase(text, "https://"))
        {
            host = text + 8;
            port = 443;
            secure = 1;
        }
        else
        {
            return false;
        }
    }

    const char* hostEnd;
    const char* after;
    // Brackets let a host contain colons: "[::1]:8080" gives the host "::1" without brackets, and
    // after points at ":8080".
    if (*host == '[')
    {
        hostEnd = std::strchr(host, ']');
        if (hostEnd == nullptr)
        {
            return false;
        }
        ++host;
        after = hostEnd + 1;
    }
    else
    {
        hostEnd = host + std::strcspn(host, "/:");
        after = hostEnd;
    }

    if (*after == ':')
    {
        const char* digits = after + 1;
        // Stops at the path, so "h:8080/x" parses four digits. An empty port, as in "h:", is
        // refused.
        const std::size_t count = std::strcspn(digits, "/");
        u32 parsed = 0;
        if (count == 0 || !StringUtil::fParseInt(&parsed, digits, static_cast<u32>(count)))
        {
            return false;
        }
        // An explicit port replaces the scheme's default but leaves secure as the scheme set it.
        port = parsed;
    }
    else if (*after != '/' && *after != '\0')
    {
        return false;
    }
    out.mHost = tStringPtr(host, hostEnd);
    out.mPort = port;
    out.mSecure = secure;
    return true;
}

bool fNextHeaderLine(const char** cursor, tTextSpan<char>& name, tTextSpan<char>& value)
{
    return fNextHeaderLineOf(cursor, name, value);
}

bool fNextHeaderLine(const char16_t** cursor, tTextSpan<char16_t>& name, tTextSpan<char16_t>& value)
{
    return fNextHeaderLineOf(cursor, name, value);
}
} // namespace Ekr
