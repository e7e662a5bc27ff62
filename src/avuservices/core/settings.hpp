#pragma once

// The start-up records the application hands to `avuservices::initialize`.

#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/threads/objectThreadRoot.hpp"
#include "avuservices/types/guid.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

struct ApplicationSettings
{
    ApplicationSettings() = default;
    // Keeps the application id only when it is a GUID text (`initialize` then refuses the empty one).
    ApplicationSettings(const String& id, const String& buildId, const String& json,
                        int32_t targetEnvironment, const String& mode)
        : applicationId(Guid(id).getText()), applicationBuildId(buildId), eventManagerText(mode),
          eventManagerJson(json), environment(targetEnvironment)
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
    // The shortest wait between two renewals of a session, whatever lifetime the services give
    // it: a session said to last a second is renewed no more often than this.
    uint64_t sessionRenewalFloorMs = kDefaultSessionRenewalFloorMs;
};

} // namespace avuservices
