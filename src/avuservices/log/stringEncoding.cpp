#include "avuservices/log/stringEncoding.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

uint32_t utf8SequenceLength(unsigned char lead) noexcept
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0x20) == 0)
        return 2;
    if ((lead & 0x10) == 0)
        return 3;
    if ((lead & 0x08) == 0)
        return 4;
    if ((lead & 0x04) != 0)
        return 6;
    return 5;
}

uint32_t utf8NextCodePoint(const char*& cursor, const char* end) noexcept
{
    const unsigned char lead = static_cast<unsigned char>(*cursor);
    if (lead < 0x80)
        return lead;
    const uint32_t length = utf8SequenceLength(lead);
    if (static_cast<size_t>(end - cursor) < length)
    {
        cursor = end - 1;
        return 0xFFFFFFFFu;
    }
    uint32_t value = static_cast<uint32_t>(lead & (0xFFu >> (length + 1))) << (6 * (length - 1));
    for (uint32_t i = 1; i < length; ++i)
    {
        ++cursor;
        const uint32_t piece = static_cast<uint32_t>(static_cast<unsigned char>(*cursor)) - 0x80u;
        value |= piece << (6 * (length - 1 - i));
    }
    return value;
}

bool convertUtf16ToUtf8(const char16_t* text, size_t length, NarrowString& out)
{
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        const uint32_t unit = text[i];
        if (unit < 0x80)
        {
            out.push_back(static_cast<char>(unit));
        }
        else if (unit < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return true;
}

NarrowString convertUtf16ToUtf8(const char16_t* text, size_t length)
{
    NarrowString out;
    const bool converted = convertUtf16ToUtf8(text, length, out);
    AVU_VERIFY(converted);
    return out;
}

bool convertUtf8ToUtf16(const char* text, size_t length, WideString& out)
{
    out.clear();
    out.reserve(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            out.push_back(lead);
            i += 1;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            if (length - i < 2)
                return false;
            out.push_back(static_cast<char16_t>(((lead - 0xC0) << 6) + bytes[i + 1] - 0x80));
            i += 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            if (length - i < 3)
                return false;
            const uint32_t unit =
                ((((lead - 0xE0u) << 6) + bytes[i + 1] - 0x80u) << 6) + bytes[i + 2] - 0x80u;
            out.push_back(static_cast<char16_t>(unit & 0xFFFF));
            i += 3;
        }
        else
        {
            logRefusedUtf8Lead(lead, " = ");
            return false;
        }
    }
    return true;
}

void logRefusedUtf8Lead(unsigned char lead, const char* separator)
{
    const char* reason = "(Unexplained)";
    if (lead >= 0xF0 && lead <= 0xF4)
        reason = "(char will not be UCS2 if we convert)";
    else if (lead >= 0xC0)
        reason = "(not valid UTF-8)";
    AVU_LOG(Warning, Core,
            "Unexpected multiple byte character while trying to convert from Utf8 to Unicode "
                << reason << separator << std::hex << static_cast<uint32_t>(lead));
}

NarrowString convertUtf8ToLatin1(const char* text, size_t length)
{
    NarrowString out;
    out.reserve(length);
    const char* end = text + length;
    for (const char* cursor = text; cursor < end; ++cursor)
    {
        const uint32_t codePoint = utf8NextCodePoint(cursor, end);
        out.push_back(codePoint < 256 ? static_cast<char>(codePoint) : '#');
    }
    return out;
}

NarrowString convertLatin1ToUtf8(const char* text, size_t length)
{
    NarrowString out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80)
        {
            out.push_back(static_cast<char>(byte));
        }
        else
        {
            out.push_back(static_cast<char>(byte < 0xC0 ? 0xC2 : 0xC3));
            out.push_back(static_cast<char>((byte & 0x3F) | 0x80));
        }
    }
    return out;
}

} // namespace avuservices
