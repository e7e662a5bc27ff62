#include "avuservices/session/jobLogout.hpp"

#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/services/accountBodies.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/eventClient.hpp"
#include "avuservices/services/identityErrorHandler.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

JobLogout::JobLogout(const AsyncResult<int32_t>& result, ServiceHub& facade)
    : JobSequence<int32_t>(result), m_facade(facade), m_httpResult(String()),
      m_request(URLInfo(getSessionsUrl(facade)), buildRequestHeaders(facade), buildLogoutBody())
{
    if (EventClient* events = m_facade.getEventClient())
    {
        AsyncResult<void> postLogin = events->getPostLoginResult();
        if (postLogin.isProcessing())
            postLogin.cancel();
        events->sendEventsOnLogout();
        events->getInternal().clearPlayerStartCreated();
    }
    if (AuthenticationClient* authentication = m_facade.getAuthenticationClient())
        authentication->clearSessionInfo();
    prepareServiceJob(&JobLogout::logout, "JobLogout::logout");
}

void JobLogout::logout()
{
    HttpClient* client = m_facade.getHttpClient();
    if (!client || !client->getImplementation())
    {
        completeJob(ErrorDetails(1, String("The facade is going away."), String(__FILE__), __LINE__));
        return;
    }
    HttpClientImpl::logRequest(m_request, LogCategory::Authentication, String("JobLogout"));
    m_httpResult = client->getImplementation()->sendRequest(m_request);
    waitAsyncRest(m_httpResult, &JobLogout::reportOutcome, "JobLogout::reportOutcome", m_request,
                  AVU_NEW SessionErrorHandler());
}

void JobLogout::reportOutcome()
{
    EventClient* events = m_facade.getEventClient();
    if (events && !events->isIdle())
    {
        setState(JobState::Waiting);
        setWaitDelay(kServiceStartDelayMs);
        return;
    }
    if (events)
        events->cancelPeriodicSends();
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

} // namespace avuservices
