#include "avuservices/services/jobRequestAbtesting.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{
namespace
{

// The ids percent-encoded and joined by ",".
String joinIds(const List<String>& ids)
{
    StringStream joined;
    bool first = true;
    for (const String& id : ids)
    {
        joined << (first ? "" : ",") << percentEncode(id);
        first = false;
    }
    return joined.getString();
}

constexpr uint64_t kTurnPollMs = 10;

} // namespace

std::atomic<const Job*> JobRequestAbtesting::s_running{nullptr};

String getPopulationsUrl(ServiceHub& facade, const List<String>& spaceIds)
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    const String resource =
        configuration ? configuration->getResourceUrl(String("populations"), 1) : String();
    return resource + "?spaceIds=" + joinIds(spaceIds);
}

String getApplicationsUsedUrl(ServiceHub& facade, const List<String>& applicationIds,
                              const List<String>& profileIds)
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    if (!configuration)
        return String();
    StringStream url;
    if (profileIds.empty())
    {
        String resource = configuration->getResourceUrl(String("profiles/applications"), 1);
        AuthenticationClient* authentication = facade.getAuthenticationClient();
        const SmartPointer<const SessionInfo> session =
            authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
        if (session && session->isValid())
            resource = resource.replaceFirst(String("{profileId}"), percentEncode(session->profileId));
        url << resource;
    }
    else
        url << configuration->getResourceUrl(String("all_profiles/applications"), 1)
            << "?profileIds=" << joinIds(profileIds);
    if (!applicationIds.empty())
        url << (profileIds.empty() ? "?" : "&") << "appIds=" << joinIds(applicationIds);
    return url.getString();
}

JobRequestAbtesting::JobRequestAbtesting(const AsyncResult<List<PopulationInfo>>& result, ServiceHub& facade,
                                         const List<String>& spaceIds, CachedAnswer<PopulationInfo>& cache,
                                         bool refresh)
    : ServiceJob<List<PopulationInfo>>(result, facade), m_spaceIds(spaceIds), m_cache(cache),
      m_refresh(refresh)
{
    prepareServiceJob(&JobRequestAbtesting::requestPopulations, "JobRequestAbtesting::requestPopulations");
}

JobRequestAbtesting::~JobRequestAbtesting()
{
    releaseTurn();
}

void JobRequestAbtesting::onAsyncFailure(const String&, const ErrorDetails&)
{
    releaseTurn();
}

void JobRequestAbtesting::onRestError(const String&, RestServerFault&)
{
    releaseTurn();
}

void JobRequestAbtesting::releaseTurn() noexcept
{
    const Job* self = this;
    s_running.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void JobRequestAbtesting::requestPopulations()
{
    const Job* expected = nullptr;
    if (!s_running.compare_exchange_strong(expected, this, std::memory_order_acq_rel) && expected != this)
    {
        setState(JobState::Waiting);
        setWaitDelay(kTurnPollMs);
        return;
    }
    if (!allowsService(FeatureSwitchId::Populations, LogCategory::Profile))
        return;
    if (!hasValidSession())
    {
        AVU_LOG(Error, Profile, "Player is not authentificated.");
        releaseTurn();
        completeJob(ErrorDetails(258, String("Player is not authentificated."), String(__FILE__), __LINE__));
        return;
    }
    if (m_spaceIds.empty())
    {
        const ConfigurationClient* configuration = m_facade.getConfigurationClient();
        const String configured =
            configuration ? configuration->getPlatformConfig(String("spaceId")) : String();
        m_spaceIds.push_back(Guid::isValidText(configured, false) ? configured : String());
    }
    // A refresh empties the cache here, whatever the request.
    if (m_cache.canAnswer(m_refresh, m_spaceIds))
    {
        m_fromCache = true;
        setState(JobState::Waiting);
        setWaitDelay(kTurnPollMs);
        setStep(&JobRequestAbtesting::reportOutcome, String("JobRequestAbtesting::reportOutcome"));
        return;
    }
    const HttpGet request(URLInfo(getPopulationsUrl(m_facade, m_spaceIds)), buildRequestHeaders(m_facade));
    sendRequest(request, LogCategory::Profile, "JobRequestAbtesting", &JobRequestAbtesting::reportOutcome,
                "JobRequestAbtesting::reportOutcome",
                AVU_NEW RestErrorHandler(1792, LogLevel::Error, LogCategory::Profile));
}

void JobRequestAbtesting::reportOutcome()
{
    if (m_fromCache)
    {
        releaseTurn();
        completeJob(success(), m_cache.get());
        return;
    }
    const String& body = getResponse().getBody();
    const JsonReader reader(body);
    if (!reader.isValid() || !reader.isTypeObject())
    {
        AVU_LOG(
            Error, Profile,
            "Request populations mapping failed. Invalid JSON in response's body: " << maskJsonSecrets(body));
        releaseTurn();
        completeJob(
            ErrorDetails(6, String("Request populations mapping failed. Invalid JSON in response's body."),
                         String(__FILE__), __LINE__));
        return;
    }
    const List<JsonReader> members = reader.getItems();
    if (members.empty())
        AVU_LOG(Warning, Profile, "Population configuration is missing? " << maskJsonSecrets(body));
    else if (members.front().getName() != "populations")
        AVU_LOG(Warning, Profile, "Population configuration wrong: " << maskJsonSecrets(body));
    AVU_LOG(Debug, Profile, maskJsonSecrets(reader.renderContent(0)));
    List<PopulationInfo> populations;
    for (const JsonReader& member : members)
    {
        if (member.getName() != "populations" || !member.isTypeArray())
            continue;
        for (const JsonReader& element : member.getItems())
        {
            PopulationInfo population;
            if (element.isTypeObject() && population.parseJson(element))
                populations.push_back(population);
            else
                AVU_LOG(Warning, Profile,
                        "Unexpected JSON format. Ignoring mapping: "
                            << maskJsonSecrets(element.renderContent(0)));
        }
        break;
    }
    if (m_spaceIds.size() == 1)
        m_cache.store(m_spaceIds.front(), populations);
    releaseTurn();
    completeJob(success(), populations);
}

JobRequestApplicationsUsed::JobRequestApplicationsUsed(const AsyncResult<List<ApplicationUsedInfo>>& result,
                                                       ServiceHub& facade, const List<String>& applicationIds,
                                                       const List<String>& profileIds)
    : ServiceJob<List<ApplicationUsedInfo>>(result, facade), m_applicationIds(applicationIds),
      m_profileIds(profileIds)
{
    prepareServiceJob(&JobRequestApplicationsUsed::sendRequest, "JobRequestApplicationsUsed::sendRequest");
}

void JobRequestApplicationsUsed::sendRequest()
{
    if (!allowsService(FeatureSwitchId::ApplicationUsed, LogCategory::Profile))
        return;
    const HttpGet request(URLInfo(getApplicationsUsedUrl(m_facade, m_applicationIds, m_profileIds)),
                          buildRequestHeaders(m_facade));
    ServiceJob::sendRequest(request, LogCategory::Profile, "JobRequestHistory",
                            &JobRequestApplicationsUsed::reportOutcome,
                            "JobRequestApplicationsUsed::reportOutcome",
                            AVU_NEW RestErrorHandler(1792, LogLevel::Error, LogCategory::Profile));
}

void JobRequestApplicationsUsed::reportOutcome()
{
    const String& body = getResponse().getBody();
    const JsonReader reader(body);
    if (!reader.isValid() || !reader.isTypeObject())
    {
        AVU_LOG(
            Error, Profile,
            "Request Application History failed. Invalid JSON in response's body: " << maskJsonSecrets(body));
        completeJob(
            ErrorDetails(6, String("Request Application History failed. Invalid JSON in response's body."),
                         String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Debug, Profile, maskJsonSecrets(reader.renderContent(0)));
    List<ApplicationUsedInfo> applications;
    for (const JsonReader& member : reader.getItems())
    {
        if (member.getName() != "applications" || !member.isTypeArray())
            continue;
        for (const JsonReader& element : member.getItems())
        {
            ApplicationUsedInfo application;
            if (element.isTypeObject() && application.parseJson(element))
                applications.push_back(application);
            else
                AVU_LOG(Warning, Profile,
                        "Unexpected JSON format. Ignoring ApplicationHistory: "
                            << maskJsonSecrets(element.renderContent(0)));
        }
        break;
    }
    completeJob(success(), applications);
}

} // namespace avuservices
