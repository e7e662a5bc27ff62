#include "avuservices/http/proxyRequest.hpp"

#include "avuservices/http/urlInfo.hpp"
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

String buildProxyConnectRequest(const ProxyInfo& proxy, const String& url, uint16_t port)
{
    const URLInfo target(url);
    StringStream request;
    request << "CONNECT " << target.host << ":" << static_cast<unsigned>(port) << " HTTP/1.1\r\n";
    request << "Host: " << target.host << "\r\n";
    request << "Proxy-Connection: keep-alive\r\n";
    request << "Connection: keep-alive\r\n";
    if (!proxy.user.isEmpty())
        request << proxy.getAuthorizationHeader() << "\r\n";
    request << "\r\n";
    return request.getString();
}

String maskProxyConnectRequest(const String& request)
{
    static const char kMark[] = "Proxy-Authorization: ";
    const int32_t start = request.findIgnoreCase(kMark);
    if (start < 0)
        return request;
    const size_t valueStart = static_cast<size_t>(start) + std::strlen(kMark);
    String tail = request.substringFrom(valueStart);
    const int32_t lineEnd = tail.find("\r\n");
    StringStream masked;
    masked << request.left(valueStart) << "***";
    if (lineEnd >= 0)
        masked << tail.substringFrom(static_cast<size_t>(lineEnd));
    return masked.getString();
}

} // namespace avuservices
