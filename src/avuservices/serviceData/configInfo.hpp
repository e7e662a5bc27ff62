#pragma once

// The service resources the configuration starts with, before the configuration service answers:
// their names, address templates ("{env}", "{version}", "{applicationId}") and the interface
// version this library speaks.

#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

struct ConfigInfoResource
{
    String name;
    String urlTemplate;
    int32_t version = 0;
};

ConfigInfoResource& makeConfigResource(ConfigInfoResource& resource);
ConfigInfoResource& makePoliciesResource(ConfigInfoResource& resource);
ConfigInfoResource& makeSessionsResource(ConfigInfoResource& resource);
ConfigInfoResource& makeUsersResource(ConfigInfoResource& resource);

// The resource's address: "{env}" becomes the environment's prefix, "{version}" "v" and the
// record's version, "{applicationId}" the application id.
String completeResourceUrl(const ConfigInfoResource& resource, int32_t environment,
                           const String& applicationId);

struct ConfigInfo
{
    // The four default resources under their own names, and again under their legacy names
    // ("applications", "sessions", "users", "policies").
    ConfigInfo();

    Map<String, ConfigInfoResource> resources;
    Map<String, ConfigInfoResource> legacyResources;
};

// A page of a list request.
struct ResultRange
{
    ResultRange(int32_t first, int32_t count) : offset(first), limit(count) {}

    int32_t offset;
    int32_t limit;
};

} // namespace avuservices
