#include "avuservices/types/guid.hpp"

#include "avuservices/log/logMacros.hpp"

#include <cstring>

namespace avuservices
{
namespace
{

template <class T>
T parseHexField(const String& text)
{
    AVU_ASSERT(text.getLength() == sizeof(T) * 2, "Unexpected string length");
    const char* cursor = text.getAnsi();
    T value = 0;
    for (;; ++cursor)
    {
        const signed char c = static_cast<signed char>(*cursor);
        if (c < '0' || c > 'z')
            return value;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        if (digit < 0 || digit > 15)
            return 0;
        if ((value >> (sizeof(T) * 8 - 4)) != 0)
            return 0;
        value = static_cast<T>((value << 4) | static_cast<T>(digit));
    }
}

} // namespace

bool Guid::isValidText(const String& text, bool logErrors)
{
    const size_t length = text.getLength();
    if (length != 36)
    {
        if (logErrors)
            AVU_LOG(Error, Core,
                    "GUID length does not comply: " << text << " (expected length is 36 vs " << length
                                                    << ")");
        return false;
    }
    const char* bytes = text.getUtf8();
    if (bytes[8] != '-' || bytes[13] != '-' || bytes[18] != '-' || bytes[23] != '-')
    {
        if (logErrors)
            AVU_LOG(Error, Core, "GUID hyphens do not comply: " << text);
        return false;
    }
    return text != "00000000-0000-0000-0000-000000000000";
}

bool Guid::assignText(const String& text)
{
    const bool valid = isValidText(text, true);
    m_text = valid ? text : String();
    return valid;
}

bool Guid::assignBinary(const uint8_t (&bytes)[16])
{
    uint32_t first = 0;
    uint16_t words[6] = {};
    std::memcpy(&first, bytes, sizeof first);
    std::memcpy(words, bytes + sizeof first, sizeof words);
    return assignText(String::formatText("%08x-%04x-%04x-%04x-%04x%04x%04x", first, words[0], words[1],
                                         words[2], words[3], words[4], words[5]));
}

GuidData Guid::getData() const
{
    GuidData data;
    data.data1 = hexToUInt32(m_text.left(8));
    data.data2 = hexToUInt16(m_text.substringFrom(9).left(4));
    data.data3 = hexToUInt16(m_text.substringFrom(14).left(4));
    data.data4 = hexToUInt16(m_text.substringFrom(19).left(4));
    data.data5 = hexToUInt16(m_text.substringFrom(24).left(4));
    data.data6 = hexToUInt16(m_text.substringFrom(28).left(4));
    data.data7 = hexToUInt16(m_text.substringFrom(32).left(4));
    return data;
}

SessionId::SessionId(const String& text) : m_text(Guid(text).getText()) {}

uint16_t hexToUInt16(const String& text)
{
    return parseHexField<uint16_t>(text);
}

uint32_t hexToUInt32(const String& text)
{
    return parseHexField<uint32_t>(text);
}

} // namespace avuservices
