#pragma once

// The start-up records the application hands to `avuservices::initialize`.

#include "avuservices/threads/objectThreadRoot.hpp"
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

struct ApplicationSettings
{
    ApplicationSettings() = default;
    ApplicationSettings(const String& id, const String& buildId, const String& json,
                        int32_t targetEnvironment, const String& mode)
        : applicationId(id), applicationBuildId(buildId), eventManagerText(mode), eventManagerJson(json),
          environment(targetEnvironment)
    {
    }

    // A GUID text: 36 characters with dashes at 8, 13, 18 and 23.
    String applicationId;
    String applicationBuildId;
    String eventManagerText;
    String eventManagerJson;
    int32_t environment = 2;
};

struct SystemSettings
{
    ThreadSettings threadSettings;
    ProxyInfo proxy;
    uint8_t httpEngineFlag = 0;
    // PEM file of authorities trusted besides the system store (empty: the system store only).
    String certificateAuthorityFile;
};

} // namespace avuservices
