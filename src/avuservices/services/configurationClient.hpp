#pragma once

// The facade's configuration client: the application id it was made with and the platform
// configuration values (name to text) that the configuration service delivers.

#include "avuservices/memory/containers.hpp"
#include "avuservices/services/serviceClient.hpp"

#include <mutex>

namespace avuservices
{

class ConfigurationClient final : public ServiceClient
{
public:
    ConfigurationClient(ServiceHub& facade, const String& applicationId)
        : ServiceClient(&facade), m_applicationId(applicationId)
    {
    }
    const String& getApplicationId() const noexcept { return m_applicationId; }

    // The stored value; a missing name is logged (Warning, Configuration) and gives "".
    String getPlatformConfiguration(const String& name) const;
    void setPlatformConfiguration(const String& name, const String& value);
    // The "orviaGameCode" value, or "" without a log line.
    String getOrviaGameCode() const;

private:
    String m_applicationId;
    mutable std::mutex m_platformLock;
    Map<String, String> m_platformConfiguration;
};

// The space id a request body carries: the given one when it is a valid GUID text (36 characters,
// dashes at 8, 13, 18 and 23, not all zeros), else the configured "spaceId" of the facade.
String resolveSpaceId(ServiceHub& facade, const String& spaceId);

} // namespace avuservices
