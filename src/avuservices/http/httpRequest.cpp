#include "avuservices/http/httpRequest.hpp"

#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/stringStream.hpp"

#include <cctype>
#include <string_view>

namespace avuservices
{

namespace
{
bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

bool isSecretHeader(const String& name)
{
    const std::string_view text(name.getUtf8(), name.getLength());
    return equalsIgnoreCase(text, "Authorization") || equalsIgnoreCase(text, "Proxy-Authorization") ||
           equalsIgnoreCase(text, "Token");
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
        stream << "\n---- Body [BEGIN] ----\n" << maskJsonSecrets(m_body) << "\n\n---- Body [END] ----\n";
    stream << "\n>>>> HttpRequest [END] <<<<\n";
    return stream.getString();
}

StringStream& operator<<(StringStream& stream, const HttpRequest& request)
{
    return stream << request.toString();
}

} // namespace avuservices
