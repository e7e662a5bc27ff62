#include "avuservices/http/httpRequest.hpp"

#include "avuservices/log/stringStream.hpp"

#include <cctype>
#include <string_view>

namespace avuservices
{

namespace
{
constexpr std::string_view kMask = "\"***\"";

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

size_t skipBlanks(std::string_view text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// End (one past) of the JSON string that starts with the quote at `at`.
size_t endOfString(std::string_view text, size_t at)
{
    for (size_t i = at + 1; i < text.size(); ++i)
    {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// End of the value that starts at `at`: a string, or a bare token (number, literal, or whatever
// comes before the next separator).
size_t endOfValue(std::string_view text, size_t at)
{
    if (at < text.size() && text[at] == '"')
        return endOfString(text, at);
    size_t end = at;
    while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' &&
           !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    return end;
}
} // namespace

bool isSecretHeader(const String& name)
{
    const std::string_view text(name.getUtf8(), name.getLength());
    return equalsIgnoreCase(text, "Authorization") || equalsIgnoreCase(text, "Proxy-Authorization") ||
           equalsIgnoreCase(text, "Token");
}

String maskBodySecrets(const String& body)
{
    const std::string_view text(body.getUtf8(), body.getLength());
    NarrowString masked;
    size_t copied = 0;
    for (size_t at = 0; at < text.size();)
    {
        if (text[at] != '"')
        {
            ++at;
            continue;
        }
        const size_t keyEnd = endOfString(text, at);
        const size_t colon = skipBlanks(text, keyEnd);
        const bool isKey = colon < text.size() && text[colon] == ':';
        if (!isKey || !equalsIgnoreCase(text.substr(at, keyEnd - at), "\"password\""))
        {
            at = keyEnd;
            continue;
        }
        const size_t valueStart = skipBlanks(text, colon + 1);
        const size_t valueEnd = endOfValue(text, valueStart);
        masked.append(text.substr(copied, valueStart - copied));
        masked.append(kMask);
        copied = at = valueEnd;
    }
    if (copied == 0)
        return body;
    masked.append(text.substr(copied));
    return String(masked.data(), masked.size());
}

String HttpRequest::toString() const
{
    StringStream stream;
    stream << "\n>>>> HttpRequest [BEGIN] <<<<\n"
           << "URL: " << getMethodText(getMethod()) << " '" << m_url.toDisplayString() << "'\n"
           << "\n---- Header [BEGIN] ----\n"
           << m_header.toString(&isSecretHeader) << "\n---- Header [END] ----\n";
    if (m_body.isEmpty())
        stream << "---- Request Body is Empty ----\n";
    else
        stream << "\n---- Body [BEGIN] ----\n" << maskBodySecrets(m_body) << "\n\n---- Body [END] ----\n";
    stream << "\n>>>> HttpRequest [END] <<<<\n";
    return stream.getString();
}

StringStream& operator<<(StringStream& stream, const HttpRequest& request)
{
    return stream << request.toString();
}

} // namespace avuservices
