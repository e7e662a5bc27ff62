#include "avuservices/session/jobRequestConfig.hpp"

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

JobRequestConfig::JobRequestConfig(const AsyncResult<int32_t>& result, ServiceHub& facade)
    : JobSequence<int32_t>(result), m_facade(facade), m_httpResult(String("JobRequestConfig/queryGET")),
      m_startTime(ClockSteady::getTime())
{
    setState(JobState::Waiting);
    setStep(&JobRequestConfig::requestConfig, String("JobRequestConfig::requestConfig"));
}

void JobRequestConfig::requestConfig()
{
    HttpClient* client = m_facade.getHttpClient();
    if (!client || !client->getImplementation())
    {
        completeJob(ErrorDetails(1, String("The facade is going away."), String(__FILE__), __LINE__));
        return;
    }
    const HttpGet request(URLInfo(getApplicationUrl(m_facade)), buildRequestHeaders(m_facade));
    HttpClientImpl::logRequest(request, LogCategory::Configuration, String("JobRequestConfig"));
    sendRestRequest(facadeHttpClient(m_facade), request, m_httpResult, &JobRequestConfig::processRequest,
                    "JobRequestConfig::processRequest",
                    AVU_NEW RestErrorHandler(1024, LogLevel::Error, LogCategory::Configuration));
}

void JobRequestConfig::processRequest()
{
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    ConfigurationClient* configuration = m_facade.getConfigurationClient();
    const SmartPointer<const SessionInfo> session =
        authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
    if (!session || !configuration)
    {
        completeJob(ErrorDetails(1024, String("Invalid SessionInfo"), String(__FILE__), __LINE__));
        return;
    }
    const String& body = m_httpResult.getResult().getBody();
    const JsonReader reader(body);
    ConfigInfo downloaded;
    if (!downloaded.parseJson(reader))
    {
        AVU_LOG(Warning, Configuration, "Unexpected JSON object: " << maskJsonSecrets(body));
        completeJob(ErrorDetails(6, String("Unexpected JSON object"), String(__FILE__), __LINE__));
        return;
    }
    if (downloaded.downloadedGatewayResources == 0)
    {
        // The defaults alone reach no service of this application: a login on them would succeed
        // with nothing to talk to.
        static const char kNoGateway[] =
            "The configuration names no gateway resources: the services cannot be reached.";
        AVU_LOG(Error, Configuration, kNoGateway << " JSON: " << maskJsonSecrets(body));
        completeJob(ErrorDetails(6, String(kNoGateway), String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Debug, Configuration,
            "JobRequestConfig JSON Content:\n"
                << maskJsonSecrets(reader.renderContent(0)));
    checkPlatformConfig(downloaded.platformConfig, session->spaceId);
    configuration->setConfigInfo(downloaded);
    configuration->updateFeatureSwitches();
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
    AVU_LOG(Debug, Authentication,
            "JobRequestConfig succeeded in " << (ClockSteady::getTime() - m_startTime) / 1000 << " us.");
}

void JobRequestConfig::checkPlatformConfig(const Map<String, String>& platformConfig,
                                           const String& sessionSpaceId)
{
    const auto platform = platformConfig.find(String("platform"));
    if (platform == platformConfig.end())
        AVU_ASSERT(false, "platform key not found, SDK is not sync with server");
    else if (platform->second.compare(String("PC")) != 0)
        AVU_LOG(Warning, Configuration,
                "The provided applicationId is defined for a " << platform->second << " platform. This is a "
                                                               << "PC"
                                                               << " SDK. Some services might not work.");
    const auto space = platformConfig.find(String("spaceId"));
    if (space == platformConfig.end())
    {
        AVU_ASSERT(false, "spaceId key not found, SDK is not sync with server");
        return;
    }
    const String configured = Guid::isValidText(space->second, false) ? space->second : String();
    if (configured.compare(sessionSpaceId) != 0)
        AVU_LOG(Warning, Configuration,
                "The SDK is using a space different from the default one "
                    << "for this application. It is using the spaceId found in the configuration ("
                    << configured << ") instead of the spaceId received at login (" << sessionSpaceId
                    << ").");
}

} // namespace avuservices
