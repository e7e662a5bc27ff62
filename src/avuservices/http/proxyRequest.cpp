#include "avuservices/http/proxyRequest.hpp"

#include "avuservices/http/urlInfo.hpp"
#include "avuservices/log/stringStream.hpp"

#include <cstring>

namespace avuservices
{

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
