#include "avuservices/services/jobEventPostLogin.hpp"

#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/services/eventClient.hpp"
#include "avuservices/services/eventHelper.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/services/profileClient.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{

JobRequestEventsConfig::JobRequestEventsConfig(const AsyncResult<ConfigInfoEvents>& result,
                                               ServiceHub& facade)
    : ServiceJob<ConfigInfoEvents>(result, facade)
{
    prepareServiceJob(&JobRequestEventsConfig::requestConfig, "JobRequestEventsConfig::sendRequest");
}

void JobRequestEventsConfig::requestConfig()
{
    if (!hasValidSession())
    {
        AVU_LOG(Error, Event, "Player is not authentificated.");
        completeJob(ErrorDetails(258, String("Player is not authentificated."), String(__FILE__), __LINE__));
        return;
    }
    const HttpGet request(URLInfo(buildEventsConfigUrl(m_facade)), buildRequestHeaders(m_facade));
    sendRequest(request, LogCategory::Event, "JobRequestEventsConfig", &JobRequestEventsConfig::reportOutcome,
                "JobRequestEventsConfig::reportOutcome",
                AVU_NEW RestErrorHandler(2816, LogLevel::Warning, LogCategory::Event));
}

void JobRequestEventsConfig::reportOutcome()
{
    const String& body = getResponse().getBody();
    const JsonReader reader(body);
    ConfigInfoEvents configuration;
    if (reader.isValid() && configuration.parseJson(reader))
    {
        AVU_LOG(Info, Event, "Successfully parse the event configuration.");
        AVU_LOG(Debug, Event, "Event Configuration details: " << maskJsonSecrets(reader.renderContent(0)));
        completeJob(success(), configuration);
        return;
    }
    AVU_LOG(Error, Event, "Failed to parse Event Config JSON: " << maskJsonSecrets(body));
    completeJob(ErrorDetails(2818, String("Failed to parse Event Config JSON."), String(__FILE__), __LINE__));
}

JobEventPostLogin::JobEventPostLogin(const AsyncResult<void>& result, ServiceHub& facade,
                                     const JsonWriter& playerStartData,
                                     const SmartPointer<EventClientInternal>& internal)
    : ServiceJob<void>(result, facade), m_playerStartData(playerStartData), m_internal(internal),
      m_populationsResult(String("avuservices::JobEventPostLogin::JobEventPostLogin")),
      m_configResult(String("avuservices::JobEventPostLogin::JobEventPostLogin"))
{
    if (hasValidSession())
        if (EventManager* manager = facade.getEventManager())
            if (const SmartPointer<const SessionInfo> session = currentSession())
                manager->setGameSessionId(session->sessionId);
    setStep(&JobEventPostLogin::getAbtestingProfile, String("JobEventPostLogin::getAbtestingProfile"));
}

void JobEventPostLogin::getAbtestingProfile()
{
    const ConfigurationClient* configuration = m_facade.getConfigurationClient();
    ProfileClient* profiles = m_facade.getProfileClient();
    if (configuration && profiles && configuration->isFeatureSwitchOn(FeatureSwitchId::Everything) &&
        configuration->isFeatureSwitchOn(FeatureSwitchId::SendPopulationsInPlayerStart))
    {
        const SmartPointer<const SessionInfo> session = currentSession();
        m_populationsResult =
            profiles->requestPopulations(List<String>{session ? session->spaceId : String()});
        waitAsync(m_populationsResult, &JobEventPostLogin::getEventConfiguration,
                  "JobEventPostLogin::getEventConfiguration");
        return;
    }
    AVU_LOG(Debug, Event,
            "avuservices::JobEventPostLogin::getAbtestingProfile SendPopulationsInPlayerStart "
            "feature/service shut "
            "down by feature switch. Skipping the request.");
    setStep(&JobEventPostLogin::getEventConfiguration, String("JobEventPostLogin::getEventConfiguration"));
}

void JobEventPostLogin::getEventConfiguration()
{
    if (m_populationsResult.hasSucceeded())
        AVU_LOG(
            Debug, Event,
            "avuservices::JobEventPostLogin::getEventConfiguration Fetching A/B Configuration succeeded.");
    else
        AVU_LOG(Error, Event,
                "avuservices::JobEventPostLogin::getEventConfiguration Fetching A/B Configuration failed: "
                    << m_populationsResult.getError());
    if (!allowsService(FeatureSwitchId::Event, LogCategory::Event))
        return;
    EventManager* manager = m_facade.getEventManager();
    if (!manager)
    {
        completeJob(goingAway());
        return;
    }
    if (manager->getEventsConfig())
    {
        setStep(&JobEventPostLogin::reportOutcome, String("JobEventPostLogin::reportOutcome"));
        return;
    }
    AVU_LOG(Debug, Event,
            "avuservices::JobEventPostLogin::getEventConfiguration Fetching Event Configuration.");
    m_configResult.startTask(AVU_NEW JobRequestEventsConfig(m_configResult, m_facade));
    waitAsync(m_configResult, &JobEventPostLogin::reportOutcome, "JobEventPostLogin::reportOutcome");
}

void JobEventPostLogin::reportOutcome()
{
    EventManager* manager = m_facade.getEventManager();
    if (!manager)
    {
        completeJob(goingAway());
        return;
    }
    if (m_configResult.hasFailed() || m_configResult.isCanceled())
    {
        const ErrorDetails error = m_configResult.getError();
        m_internal->getFacadeEvents().postNotification(EventNotification::EventsConfigurationFailed,
                                                       error.code);
        AVU_LOG(Error, Event, "Couldn't get the event configuration. " << error);
        completeJob(ErrorDetails(2820, "Couldn't get the event configuration. " + error.message,
                                 String(__FILE__), __LINE__));
        return;
    }
    if (!m_configResult.hasSucceeded() || !manager->applyEventsConfig(m_configResult.getResult()))
        AVU_LOG(Debug, Event,
                "avuservices::JobEventPostLogin::reportOutcome Event configuration already fetched.");
    m_internal->setPlayerStartData(m_playerStartData, m_populationsResult.hasSucceeded()
                                                          ? m_populationsResult.getResult()
                                                          : List<PopulationInfo>());
    m_internal->movePreQueue();
    m_internal->getFacadeEvents().postNotification(EventNotification::PostLoginSetupDone, 0);
    completeJob(success());
}

} // namespace avuservices
