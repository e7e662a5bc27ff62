#include "avuservices/http/proxyInfo.hpp"

#include "avuservices/log/stringStream.hpp"
#include "avuservices/types/digest.hpp"

#include <cstring>

namespace avuservices
{

String ProxyInfo::getCurlProxyText() const
{
    if (host.isEmpty())
        return String("");
    if (user.isEmpty())
        return String::formatText("%s:%d", host.getUtf8(), port);
    if (password.isEmpty())
        return String::formatText("%s@%s:%d", user.getUtf8(), host.getUtf8(), port);
    return String::formatText("%s:%s@%s:%d", user.getUtf8(), password.getUtf8(), host.getUtf8(), port);
}

String ProxyInfo::getAuthorizationHeader() const
{
    StringStream credentials;
    credentials << user << ":" << password;
    const String joined = credentials.getString(); // holds the Latin-1 form read below
    const char* latin1 = joined.getAnsi();
    StringStream header;
    header << "Proxy-Authorization: Basic " << encodeBase64(latin1, std::strlen(latin1));
    return header.getString();
}

} // namespace avuservices
