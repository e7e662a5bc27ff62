#include "avuservices/services/configurationClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/services/sessionJobs.hpp"
#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/types/guid.hpp"

#include <string>

namespace avuservices
{
namespace
{

constexpr int32_t kFeatureSwitchCount = static_cast<int32_t>(FeatureSwitchId::Everything) + 1;

// A text found in one of the configuration's maps, else "" after the given warning.
template <class Warn>
String findConfigured(const Map<String, String>& map, const String& key, Warn warn)
{
    const auto found = map.find(key);
    if (found != map.end())
        return found->second;
    warn();
    return String();
}

} // namespace

ConfigurationClient::ConfigurationClient(ServiceHub& facade, const String& applicationId)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(1)),
      m_configInfo(AVU_NEW ConfigSnapshot(ConfigInfo())), m_applicationId(applicationId)
{
    AVU_LOG(Debug, Configuration, "ConfigurationClient construction.");
}

ConfigurationClient::~ConfigurationClient()
{
    AVU_LOG(Debug, Configuration, "ConfigurationClient destruction.");
    AVU_DELETE(m_jobManager);
}

AsyncResult<int32_t> ConfigurationClient::requestConfig()
{
    AsyncResult<int32_t> result("ConfigurationClient::requestConfig");
    result.registerCallContext();
    ServiceHub& facade = *getFacade();
    if (!checkLoggedIn(facade, result, __FILE__, __LINE__))
        return result;
    if (!m_jobManager)
    {
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the configuration was not requested.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*m_jobManager, result, facade.getSessionJobs().makeRequestConfigJob(result, facade));
    return result;
}

SmartPointer<const ConfigSnapshot> ConfigurationClient::getConfigInfo() const
{
    std::lock_guard guard(m_configLock);
    return m_configInfo;
}

void ConfigurationClient::setConfigInfo(const ConfigInfo& configuration)
{
    const SmartPointer<const ConfigSnapshot> replacement(AVU_NEW ConfigSnapshot(configuration));
    SmartPointer<const ConfigSnapshot> previous;
    {
        std::lock_guard guard(m_configLock);
        previous = m_configInfo;
        m_configInfo = replacement;
    }
    m_isConfigReceived.store(true);
}

String ConfigurationClient::fillEnvironment(const String& url) const
{
    AuthenticationClient* authentication = getFacade()->getAuthenticationClient();
    const int32_t environment =
        authentication ? authentication->getEnvironment() : static_cast<int32_t>(Environment::prod);
    return url.replaceFirst(String("{env}"), getEnvironmentUrlPrefix(environment));
}

String ConfigurationClient::getResourceUrl(const String& name, uint32_t version) const
{
    const SmartPointer<const ConfigSnapshot> configuration = getConfigInfo();
    const auto found = configuration->info.gatewayResources.find(name);
    if (found == configuration->info.gatewayResources.end())
    {
        AVU_LOG(Warning, Configuration, "Resource '" << name << "' was not found.");
        return String();
    }
    const ConfigInfoResource& resource = found->second;
    const uint32_t configured = static_cast<uint32_t>(resource.version);
    if (configured > version)
        AVU_LOG(Warning, Configuration,
                "The version provided by the ConfigurationService for '"
                    << name << "' is higher than the version supported by this SDK. Using the SDK version.\n"
                    << "Update your AvuServices client SDK to take advantage of the new version.");
    else if (configured < version)
        AVU_LOG(Warning, Configuration,
                "The version provided by the ConfigurationService for '"
                    << name << "' is lower than the version supported by this SDK. Using the SDK version.\n"
                    << "Contact AvuServices to update your ConfigurationService.");
    const std::string versionText = "v" + std::to_string(version);
    return fillEnvironment(resource.url).replaceFirst(String("{version}"), String(versionText.c_str()));
}

String ConfigurationClient::getLegacyUrl(const String& name) const
{
    const SmartPointer<const ConfigSnapshot> configuration = getConfigInfo();
    const String url = findConfigured(
        configuration->info.legacyUrls, name,
        [&name] { AVU_LOG(Warning, Configuration, "Legacy URL '" << name << "' was not found."); });
    return url.isEmpty() ? url : fillEnvironment(url);
}

String ConfigurationClient::getPlatformConfig(const String& key) const
{
    return findConfigured(
        getConfigInfo()->info.platformConfig, key,
        [&key] { AVU_LOG(Warning, Configuration, "Platform configuration '" << key << "' was not found."); });
}

String ConfigurationClient::getPunchUrl(const String& key) const
{
    return findConfigured(getConfigInfo()->info.punch, key,
                          [&key]
                          {
                              AVU_LOG(Warning, Configuration,
                                      "ConfigurationClient : Couldn't find URL key with name '"
                                          << key << "'. Empty punch url is returned.");
                          });
}

String ConfigurationClient::getOrviaServiceUrl(const String& name) const
{
    return findConfigured(
        getConfigInfo()->info.orviaServices, name,
        [&name] { AVU_LOG(Warning, Configuration, "OrviaServices '" << name << "' was not found."); });
}

String ConfigurationClient::getSandboxUrl(const String& name) const
{
    const SmartPointer<const ConfigSnapshot> configuration = getConfigInfo();
    const Map<String, Map<String, String>>& sandboxes = configuration->info.sandboxes;
    auto urlOf = [&name](const Map<String, String>& attributes)
    {
        return findConfigured(attributes, String("url"),
                              [&name] {
                                  AVU_LOG(Warning, Configuration,
                                          "Sandbox '" << name
                                                      << "' configuration missing the URL attribute.");
                              });
    };
    const auto named = sandboxes.find(name);
    if (named != sandboxes.end())
        return urlOf(named->second);
    for (const auto& [sandboxName, attributes] : sandboxes)
    {
        const auto friendly = attributes.find(String("friendlyName"));
        if (friendly == attributes.end())
        {
            AVU_LOG(Warning, Configuration,
                    "Sandbox '" << name << "' configuration missing the Friendly Name attribute.");
            return String();
        }
        if (friendly->second == name)
            return urlOf(attributes);
    }
    AVU_LOG(Warning, Configuration, "Sandbox '" << name << "' was not found.");
    return String();
}

String ConfigurationClient::getOrviaGameCode() const
{
    const SmartPointer<const ConfigSnapshot> configuration = getConfigInfo();
    const auto found = configuration->info.platformConfig.find(String("orviaGameCode"));
    return found != configuration->info.platformConfig.end() ? found->second : String();
}

bool ConfigurationClient::isServiceAddress(const URLInfo& url) const
{
    if (url.scheme.compare(String("https")) != 0 || url.host.isEmpty())
        return false;
    // The scheme's port when none is written (the configured addresses are https or wss).
    const auto portOf = [](const URLInfo& address) { return address.port != 0 ? address.port : 443; };
    const SmartPointer<const ConfigSnapshot> configuration = getConfigInfo();
    for (const auto* resources : {&configuration->info.gatewayResources, &configuration->info.resources})
        for (const auto& [name, resource] : *resources)
        {
            const URLInfo configured(fillEnvironment(resource.url));
            if (configured.host.compare(url.host) == 0 && portOf(configured) == portOf(url))
                return true;
        }
    return false;
}

void ConfigurationClient::updateFeatureSwitches()
{
    const SmartPointer<const ConfigSnapshot> configuration = getConfigInfo();
    uint32_t mask = m_featureSwitches.load();
    for (int32_t id = 0; id < kFeatureSwitchCount; ++id)
    {
        const String name(getFeatureSwitchName(static_cast<FeatureSwitchId>(id)));
        const uint32_t bit = 1u << id;
        const auto found = configuration->info.featureSwitchStates.find(name);
        if (found == configuration->info.featureSwitchStates.end())
        {
            AVU_LOG(Warning, Configuration,
                    "The switch " << name << " was not found. Setting it to disabled.");
            mask &= ~bit;
        }
        else if (found->second)
            mask |= bit;
        else
            mask &= ~bit;
    }
    mask &= ~(1u << static_cast<uint32_t>(FeatureSwitchId::ContentFiltering));
    m_featureSwitches.store(mask);
}

bool ConfigurationClient::allowsService(FeatureSwitchId id, LogCategory category, ErrorDetails& refusal) const
{
    if (isFeatureSwitchOn(FeatureSwitchId::Everything) && isFeatureSwitchOn(id))
        return true;
    StringStream message;
    message << getFeatureSwitchName(id)
            << " feature/service shut down by feature switch. Skipping the request.";
    AVU_LOG_AT(LogLevel::Warning, category, __FILE__, __LINE__, message.getString());
    refusal = ErrorDetails(2, message.getString(), __FILE__, __LINE__);
    return false;
}

String getApplicationUrl(ServiceHub& facade)
{
    ConfigurationClient* configuration = facade.getConfigurationClient();
    if (!configuration)
        return String();
    const String url = configuration->getResourceUrl(String("applications"), 1);
    const ApplicationFacts application = facade.getApplicationFacts();
    return application.initialised ? url.replaceFirst(String("{applicationId}"), application.applicationId)
                                   : url;
}

String getProfileEntitiesUrl(ServiceHub& facade, const String& profileId)
{
    ConfigurationClient* configuration = facade.getConfigurationClient();
    return configuration ? configuration->getResourceUrl(String("profiles/entities"), 1)
                               .replaceFirst(String("{profileId}"), profileId)
                         : String();
}

String getSessionsUrl(ServiceHub& facade)
{
    ConfigurationClient* configuration = facade.getConfigurationClient();
    return configuration ? configuration->getResourceUrl(String("sessions"), 2) : String();
}

String getUsersUrl(ServiceHub& facade)
{
    ConfigurationClient* configuration = facade.getConfigurationClient();
    return configuration ? configuration->getResourceUrl(String("users"), 2) : String();
}

String resolveSpaceId(ServiceHub& facade, const String& spaceId)
{
    if (Guid::isValidText(spaceId, false))
        return spaceId;
    ConfigurationClient* configuration = facade.getConfigurationClient();
    return configuration ? configuration->getPlatformConfig("spaceId") : String();
}

} // namespace avuservices
