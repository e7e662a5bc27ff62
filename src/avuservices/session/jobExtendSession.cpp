#include "avuservices/session/jobExtendSession.hpp"

#include "avuservices/http/httpRequest.hpp"
#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/identityErrorHandler.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

JobExtendSession::JobExtendSession(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                   uint64_t remainingMs)
    : JobSequence<int32_t>(result), m_facade(facade), m_remainingMs(remainingMs),
      m_floorMs(facade.getApplicationFacts().sessionRenewalFloorMs), m_httpResult(String())
{
    setState(JobState::Waiting);
    // No time left: one renewal at once, and no more (the floor paces repeated renewals only).
    // A session that runs out within the floor would be gone long before a first renewal one
    // period away: it is renewed at once too, and from then on every period.
    const bool atOnce = m_remainingMs == 0 || m_remainingMs <= m_floorMs;
    setWaitDelay((atOnce ? 0 : getPeriodMs()) + kServiceStartDelayMs);
    setStep(&JobExtendSession::extendSession, String("JobExtendSession::extendSession"));
}

uint64_t JobExtendSession::getPeriodMs() const noexcept
{
    const uint64_t period = 8 * m_remainingMs / 10;
    return period > m_floorMs ? period : m_floorMs;
}

uint64_t JobExtendSession::getRetryDelayMs(uint32_t failures) const noexcept
{
    const uint64_t period = getPeriodMs();
    const uint64_t ceiling = period > kBackOffCeilingMs ? period : kBackOffCeilingMs;
    uint64_t delay = period;
    for (uint32_t i = 0; i < failures && delay < ceiling; ++i)
        delay = delay > ceiling / 2 ? ceiling : 2 * delay;
    return delay;
}

void JobExtendSession::waitForNextCycle(bool read)
{
    m_failures = read ? 0 : m_failures + 1;
    setState(JobState::Waiting);
    setWaitDelay(getRetryDelayMs(m_failures));
    setStep(&JobExtendSession::extendSession, String("JobExtendSession::extendSession"));
}

void JobExtendSession::extendSession()
{
    ConfigurationClient* configuration = m_facade.getConfigurationClient();
    HttpClient* client = m_facade.getHttpClient();
    if (!configuration || !client || !client->getImplementation())
    {
        completeJob(ErrorDetails(1, String("The facade is going away."), String(__FILE__), __LINE__));
        return;
    }
    // A configuration downloaded since the renewal began may have turned it off.
    ErrorDetails refusal;
    if (!configuration->allowsService(FeatureSwitchId::ExtendSession, LogCategory::Authentication, refusal))
    {
        completeJob(refusal);
        return;
    }
    const HttpPut request{URLInfo(getSessionsUrl(m_facade)), buildRequestHeaders(m_facade),
                          JsonWriter().renderContent(0)};
    HttpClientImpl::logRequest(request, LogCategory::Authentication, String("JobLogin::performLogin"));
    sendRestRequest(facadeHttpClient(m_facade), request, m_httpResult, &JobExtendSession::reportOutcome,
                    "JobExtendSession::reportOutcome", AVU_NEW SessionErrorHandler());
}

void JobExtendSession::onRestError(const String&, RestServerFault&)
{
    if (AuthenticationClient* authentication = m_facade.getAuthenticationClient())
        authentication->updateSessionInfo(nullptr);
}

void JobExtendSession::reportOutcome()
{
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    if (!authentication)
    {
        completeJob(ErrorDetails(1, String("The facade is going away."), String(__FILE__), __LINE__));
        return;
    }
    const SmartPointer<const SessionInfo> stored = authentication->getSessionInfo();
    if (!stored)
    {
        authentication->updateSessionInfo(nullptr);
        // Nothing to renew: a renewal without a wait would ask again at once, for ever.
        if (m_remainingMs == 0)
            completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
        else
            waitForNextCycle(false);
        return;
    }
    const String& body = m_httpResult.getResult().getBody();
    const JsonReader reader(body);
    bool read = false;
    if (reader.isTypeObject())
    {
        SessionInfo* renewed = AVU_NEW SessionInfo();
        renewed->credentials = stored->getPlayerCredentials();
        const SmartPointer<SessionInfo> held(renewed);
        const bool parsed = renewed->parseJson(reader, m_facade.getApplicationFacts().environment);
        // A renewal answers for the player whose session it renews: a session of another player
        // is no answer to it and is not stored.
        if (parsed && !renewed->isSamePlayerAs(*stored))
        {
            AVU_LOG(Error, Authentication,
                    "The session renewal answered a session of another player (profile "
                        << renewed->profileId << ", user " << renewed->userId << "): it is not stored.");
            authentication->updateSessionInfo(nullptr);
        }
        else if (parsed)
        {
            renewed->initializeUser = stored->initializeUser;
            // The new ticket goes out with the next request of any service.
            authentication->updateSessionInfo(renewed);
            read = true;
        }
        else
        {
            AVU_LOG(Error, Authentication,
                    "Failed to parse profile/sessions response. Input JSON: '" << maskJsonSecrets(body)
                                                                               << "'");
            authentication->updateSessionInfo(nullptr);
        }
    }
    else if (reader.isValid())
    {
        AVU_LOG(Error, Authentication,
                "Malformed JSON returned from 'LogIn': '" << maskJsonSecrets(body) << "'");
        authentication->updateSessionInfo(nullptr);
    }
    else
    {
        AVU_LOG(Error, Authentication, "Failed to parse JSON body: '" << maskJsonSecrets(body) << "'");
        authentication->updateSessionInfo(nullptr);
    }
    if (m_remainingMs == 0)
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
    else
        waitForNextCycle(read);
}

} // namespace avuservices
