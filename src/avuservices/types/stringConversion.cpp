#include "avuservices/types/stringConversion.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/log/stringEncoding.hpp"

#include <cstring>

namespace avuservices
{

int32_t getNeededUtf8BufferSizeFromLatin1(const char* text)
{
    AVU_ASSERT(text != nullptr, "NULL pointer not allowed");
    if (!text)
        return 0;
    int32_t size = 1;
    for (const auto* byte = reinterpret_cast<const unsigned char*>(text); *byte; ++byte)
        size += *byte < 0x80 ? 1 : 2;
    return size;
}

int32_t getNeededUtf8BufferSize(const char16_t* text)
{
    AVU_ASSERT(text != nullptr, "NULL pointer not allowed");
    if (!text)
        return 0;
    int32_t size = 1;
    for (; *text; ++text)
        size += *text <= 0x7F ? 1 : (*text < 0x800 ? 2 : 3);
    return size;
}

int32_t unicodeToUtf8(const char16_t* source, char* destination, int32_t size)
{
    AVU_ASSERT(source != nullptr && destination != nullptr, "NULL pointer not allowed");
    if (!source || !destination || size <= 0)
        return 0;
    int32_t room = size - 1;
    int32_t count = 1;
    char* out = destination;
    for (; *source; ++source)
    {
        const uint32_t unit = *source;
        const int32_t needed = unit <= 0x7F ? 1 : (unit < 0x800 ? 2 : 3);
        if (needed > room)
            break;
        if (needed == 1)
        {
            *out++ = static_cast<char>(unit);
        }
        else if (needed == 2)
        {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
        else
        {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
        room -= needed;
        count += needed;
    }
    *out = '\0';
    return count;
}

// Length of the character a lead byte starts (1 to 3), or 0 for a refused lead byte.
static int32_t acceptedLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    return 0;
}

// True when the `length` bytes of the character at `text` lie before the terminator.
static bool isWhole(const unsigned char* text, int32_t length)
{
    for (int32_t i = 1; i < length; ++i)
        if (text[i] == 0)
            return false;
    return true;
}

int32_t getNeededWideCharBufferSize(const char* text)
{
    AVU_ASSERT(text != nullptr, "NULL pointer not allowed");
    if (!text)
        return 0;
    int32_t size = 1;
    const auto* byte = reinterpret_cast<const unsigned char*>(text);
    while (*byte)
    {
        const int32_t length = acceptedLength(*byte);
        if (length == 0)
        {
            if (*byte >= 0xF0 && *byte <= 0xF4)
                AVU_LOG(Warning, Core,
                        "GetNeededWideCharBufferSize: Encoding doesn't fit in UCS2 (2 bytes): char = "
                            << static_cast<uint32_t>(*byte));
            else
                AVU_LOG(
                    Warning, Core,
                    "GetNeededWideCharBufferSize: Invalid Encoding: char = " << static_cast<uint32_t>(*byte));
            return 0;
        }
        if (!isWhole(byte, length))
            return 0;
        byte += length;
        ++size;
    }
    return size;
}

int32_t utf8ToUnicode(const char* source, char16_t* destination, int32_t size)
{
    AVU_ASSERT(source != nullptr && destination != nullptr, "NULL pointer not allowed");
    if (!source || !destination || size <= 0)
        return -1;
    const auto* byte = reinterpret_cast<const unsigned char*>(source);
    int32_t room = size - 1;
    int32_t count = 0;
    while (*byte && room > 0)
    {
        const unsigned char lead = *byte;
        const int32_t length = acceptedLength(lead);
        if (length == 0 || !isWhole(byte, length))
        {
            // A character cut short by the terminator is refused without reading past it.
            if (length == 0)
                logRefusedUtf8Lead(lead, lead >= 0xC0 ? " = " : " =");
            destination[0] = 0;
            return -1;
        }
        uint32_t unit = lead;
        if (length == 2)
            unit = ((lead - 0xC0u) << 6) + byte[1] - 0x80u;
        else if (length == 3)
            unit = ((((lead - 0xE0u) << 6) + byte[1] - 0x80u) << 6) + byte[2] - 0x80u;
        destination[count++] = static_cast<char16_t>(unit & 0xFFFF);
        byte += length;
        --room;
    }
    destination[count] = 0;
    return count + 1;
}

void latin1ToUtf8(const char* source, char* destination, int32_t size)
{
    AVU_ASSERT(source != nullptr && destination != nullptr, "NULL pointer not allowed");
    if (!source || !destination || size <= 0)
        return;
    int32_t room = size - 1;
    char* out = destination;
    for (const auto* byte = reinterpret_cast<const unsigned char*>(source); *byte && room > 0; ++byte)
    {
        if (*byte < 0x80)
        {
            *out++ = static_cast<char>(*byte);
            room -= 1;
        }
        else
        {
            if (room < 2)
                break;
            *out++ = static_cast<char>(0xC0 | (*byte >> 6));
            *out++ = static_cast<char>(0x80 | (*byte & 0x3F));
            room -= 2;
        }
    }
    *out = '\0';
}

void utf8ToLatin1(const char* source, char* destination, int32_t size)
{
    AVU_ASSERT(source != nullptr && destination != nullptr, "NULL pointer not allowed");
    if (!source || !destination || size <= 0)
        return;
    const auto* byte = reinterpret_cast<const unsigned char*>(source);
    int32_t room = size - 1;
    int32_t index = 0;
    char* out = destination;
    while (*byte && room > 0)
    {
        const unsigned char lead = *byte;
        if (lead < 0x80)
        {
            *out++ = static_cast<char>(lead);
            ++byte;
        }
        else if (lead >= 0xC0 && lead <= 0xDF && byte[1] != 0)
        {
            *out++ = static_cast<char>((((lead & 0x03u) << 6) + byte[1] - 0x80u) & 0xFFu);
            byte += 2;
        }
        else
        {
            if (lead < 0xC0 || lead > 0xDF)
                AVU_LOG(Warning, Core,
                        "Utf8ToLatin1: Index of bad character " << index << ", char = " << std::hex
                                                                << static_cast<uint32_t>(lead));
            destination[0] = '\0';
            return;
        }
        --room;
        ++index;
    }
    *out = '\0';
}

int32_t getWideLength(TextEncoding encoding, const char* text)
{
    if (!text)
        return 0;
    if (encoding == TextEncodingUtf8)
        return getNeededWideCharBufferSize(text);
    return static_cast<int32_t>(std::strlen(text)) + 1;
}

int32_t getNarrowLength(TextEncoding encoding, const char16_t* text)
{
    if (!text)
        return 0;
    if (encoding == TextEncodingUtf8)
        return getNeededUtf8BufferSize(text);
    int32_t length = 1;
    while (text[length - 1] != 0)
        ++length;
    return length;
}

// The bytes of one character of the wide text at `unit` (advanced past it) in the encoding.
static int32_t encodeWide(TextEncoding encoding, const char16_t*& unit, unsigned char* out)
{
    uint32_t code = *unit++;
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    if (high && *unit >= 0xDC00 && *unit <= 0xDFFF)
        code = 0x10000 + ((code - 0xD800) << 10) + (*unit++ - 0xDC00u);
    else if (code >= 0xD800 && code <= 0xDFFF)
        code = 0xFFFD;
    if (encoding == TextEncodingSystem)
    {
        out[0] = code < 0x100 ? static_cast<unsigned char>(code) : '#';
        return 1;
    }
    if (code < 0x80)
    {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    if (code < 0x800)
    {
        out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000)
    {
        out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 4;
}

int32_t wideToMultiByte(TextEncoding encoding, const char16_t* source, char* destination, int32_t size)
{
    if (!source || (encoding != TextEncodingSystem && encoding != TextEncodingUtf8) || size < 0 ||
        (size > 0 && !destination))
        return 0;
    int64_t written = 0;
    const char16_t* unit = source;
    for (;;)
    {
        const bool last = *unit == 0;
        unsigned char bytes[4];
        const int32_t length = last ? (bytes[0] = 0, ++unit, 1) : encodeWide(encoding, unit, bytes);
        if (size > 0)
        {
            if (written + length > size)
            {
                destination[0] = '\0';
                return 0;
            }
            std::memcpy(destination + written, bytes, static_cast<size_t>(length));
        }
        written += length;
        if (written > INT32_MAX)
            return 0;
        if (last)
            return static_cast<int32_t>(written);
    }
}

int32_t copyText(const char* source, char* destination, size_t size)
{
    AVU_ASSERT(source != nullptr && destination != nullptr, "NULL pointers not allowed");
    if (!source || !destination)
        return 22;
    const size_t length = std::strlen(source);
    AVU_ASSERT(length < size, "Invalid parameter");
    if (length >= size)
    {
        if (size > 0)
            destination[0] = '\0';
        return 34;
    }
    std::memcpy(destination, source, length + 1);
    return 0;
}

} // namespace avuservices
