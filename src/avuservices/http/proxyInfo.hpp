#pragma once

// The HTTP proxy the application configures at start-up; the engines, the websocket stream and
// the proxy tunnel request read it.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

struct ProxyInfo
{
    ProxyInfo() = default;
    ProxyInfo(const String& proxyHost, int32_t proxyPort, const String& proxyUser,
              const String& proxyPassword)
        : host(proxyHost), port(proxyPort), user(proxyUser), password(proxyPassword)
    {
    }
    // "Proxy-Authorization: Basic " and the Base64 of the Latin-1 form of user ":" password.
    String getAuthorizationHeader() const;
    // The proxy as libcurl takes it: "host:port", "user@host:port" or "user:password@host:port";
    // empty without a host.
    String getCurlProxyText() const;

    void clear()
    {
        host = "";
        port = 0;
        user = "";
        password = "";
    }

    String host;
    int32_t port = 0;
    String user;
    String password;
};

} // namespace avuservices
