#include "avuservices/http/urlCoding.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/log/stringEncoding.hpp"

#include <cstring>

namespace avuservices
{
namespace
{

bool isUnreserved(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

int hexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    AVU_ASSERT(false, "Invalid character inside escape expression");
    return 0;
}

// Keeps the unreserved bytes and writes every other one as "%XX".
String encodeBytes(const char* bytes, size_t length)
{
    static const char kHex[] = "0123456789ABCDEF";
    NarrowString encoded;
    for (size_t at = 0; at < length; ++at)
    {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (isUnreserved(byte))
        {
            encoded.push_back(static_cast<char>(byte));
            continue;
        }
        encoded.push_back('%');
        encoded.push_back(kHex[byte >> 4]);
        encoded.push_back(kHex[byte & 0x0F]);
    }
    return String(encoded.c_str(), encoded.size());
}

} // namespace

String urlEncode(const String& text)
{
    const char* latin1 = text.getAnsi();
    return encodeBytes(latin1, std::strlen(latin1));
}

String percentEncode(const String& text)
{
    // A path segment of dots alone would climb: "users/.." is "/".
    if (text == "." || text == "..")
        return text.getLength() == 1 ? String("%2E") : String("%2E%2E");
    return encodeBytes(text.getUtf8(), text.getLength());
}

String joinEncoded(const List<String>& texts)
{
    StringStream joined;
    bool first = true;
    for (const String& text : texts)
    {
        joined << (first ? "" : ",") << percentEncode(text);
        first = false;
    }
    return joined.getString();
}

String urlDecode(const String& text)
{
    const char* latin1 = text.getAnsi();
    const size_t length = std::strlen(latin1);
    NarrowString decoded;
    for (size_t i = 0; i < length; ++i)
    {
        if (latin1[i] == '%' && length - i > 2)
        {
            const int high = hexDigitValue(latin1[i + 1]);
            const int low = hexDigitValue(latin1[i + 2]);
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
            continue;
        }
        decoded.push_back(latin1[i]);
    }
    const NarrowString utf8 = convertLatin1ToUtf8(decoded.data(), decoded.size());
    return String(utf8.c_str(), utf8.size());
}

} // namespace avuservices
