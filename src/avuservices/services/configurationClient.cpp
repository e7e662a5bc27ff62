#include "avuservices/services/configurationClient.hpp"

#include "avuservices/services/serviceHub.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

String ConfigurationClient::getPlatformConfiguration(const String& name) const
{
    {
        std::lock_guard guard(m_platformLock);
        const auto found = m_platformConfiguration.find(name);
        if (found != m_platformConfiguration.end())
            return found->second;
    }
    AVU_LOG(Warning, Configuration, "Platform configuration '" << name << "' was not found.");
    return String();
}

void ConfigurationClient::setPlatformConfiguration(const String& name, const String& value)
{
    std::lock_guard guard(m_platformLock);
    m_platformConfiguration[name] = value;
}

String ConfigurationClient::getOrviaGameCode() const
{
    std::lock_guard guard(m_platformLock);
    const auto found = m_platformConfiguration.find(String("orviaGameCode"));
    return found != m_platformConfiguration.end() ? found->second : String();
}

String resolveSpaceId(ServiceHub& facade, const String& spaceId)
{
    if (Guid::isValidText(spaceId, false))
        return spaceId;
    ConfigurationClient* configuration = facade.getConfigurationClient();
    return configuration ? configuration->getPlatformConfiguration("spaceId") : String();
}

} // namespace avuservices
