#pragma once

// The CONNECT request that opens a tunnel through an HTTP proxy.

#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

// The request for the URL's host at `port`, each line ended by "\r\n", the last one empty. The
// request target is the authority form "host:port" that proxies expect; "Proxy-Authorization"
// comes only when the proxy names a user.
String buildProxyConnectRequest(const ProxyInfo& proxy, const String& url, uint16_t port);

// The request with the proxy credentials replaced by "***", for logs.
String maskProxyConnectRequest(const String& request);

} // namespace avuservices
