#include "avuservices/serviceData/configInfo.hpp"

#include "avuservices/serviceData/environment.hpp"

#include <string>

namespace avuservices
{
namespace
{

ConfigInfoResource& fill(ConfigInfoResource& resource, const char* name, const char* path, int32_t version)
{
    resource.name = name;
    resource.urlTemplate = getServicesBaseUrlTemplate() + path;
    resource.version = version;
    return resource;
}

} // namespace

String completeResourceUrl(const ConfigInfoResource& resource, int32_t environment,
                           const String& applicationId)
{
    const std::string version = "v" + std::to_string(resource.version);
    return resource.urlTemplate.replaceAll(String("{env}"), getEnvironmentUrlPrefix(environment))
        .replaceAll(String("{version}"), String(version.c_str()))
        .replaceAll(String("{applicationId}"), applicationId);
}

ConfigInfoResource& makeConfigResource(ConfigInfoResource& resource)
{
    return fill(resource, "config", "/applications/{applicationId}/configuration", 1);
}

ConfigInfoResource& makePoliciesResource(ConfigInfoResource& resource)
{
    return fill(resource, "policies", "/policies", 2);
}

ConfigInfoResource& makeSessionsResource(ConfigInfoResource& resource)
{
    return fill(resource, "profiles/sessions", "/profiles/sessions", 2);
}

ConfigInfoResource& makeUsersResource(ConfigInfoResource& resource)
{
    return fill(resource, "users", "/users", 2);
}

ConfigInfo::ConfigInfo()
{
    struct Row
    {
        const char* legacyName;
        ConfigInfoResource& (*make)(ConfigInfoResource&);
    };
    const Row rows[] = {{"applications", &makeConfigResource},
                        {"sessions", &makeSessionsResource},
                        {"users", &makeUsersResource},
                        {"policies", &makePoliciesResource}};
    for (const Row& row : rows)
    {
        ConfigInfoResource resource;
        row.make(resource);
        resources[resource.name] = resource;
        legacyResources[row.legacyName] = resource;
    }
}

} // namespace avuservices
