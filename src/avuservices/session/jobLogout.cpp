#include "avuservices/session/jobLogout.hpp"

#include "avuservices/httpEngine/httpClientImpl.hpp"
#include "avuservices/services/accountBodies.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/services/eventClient.hpp"
#include "avuservices/services/identityErrorHandler.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

JobLogout::JobLogout(const AsyncResult<int32_t>& result, ServiceHub& facade)
    : JobSequence<int32_t>(result), m_facade(facade), m_httpResult(String()),
      m_request(URLInfo(getSessionsUrl(facade)), buildRequestHeaders(facade), buildLogoutBody()),
      m_setUp(String())
{
    if (EventClient* events = m_facade.getEventClient())
    {
        AsyncResult<void> postLogin = events->getPostLoginResult();
        AuthenticationClient* authentication = m_facade.getAuthenticationClient();
        if (postLogin.isProcessing() && authentication)
        {
            m_setUp = postLogin;
            if (const SmartPointer<const SessionInfo> session = authentication->getSessionInfo())
                m_sessionId = session->sessionId;
            m_setUpDeadlineMs = ClockSteady::getTimeMs() + kEventsWaitMs;
            AVU_LOG(Info, Authentication, "Logout waits for the post-login set-up of the events.");
            waitThen(&JobLogout::waitForEventsSetUp, "JobLogout::waitForEventsSetUp", 0);
            return;
        }
    }
    endSession();
    prepareServiceJob(&JobLogout::logout, "JobLogout::logout");
}

void JobLogout::endSession()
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
    m_sendsDeadlineMs = ClockSteady::getTimeMs() + kEventsWaitMs;
}

void JobLogout::waitForEventsSetUp()
{
    if (m_setUp.isProcessing() && ClockSteady::getTimeMs() < m_setUpDeadlineMs)
    {
        waitThen(&JobLogout::waitForEventsSetUp, "JobLogout::waitForEventsSetUp", kSetUpPollMs);
        return;
    }
    if (m_setUp.isProcessing())
        AVU_LOG(Warning, Authentication,
                "The post-login set-up did not end within " << kEventsWaitMs
                                                            << " ms: the events it holds are not sent.");
    // A login meanwhile replaced the session and its events set-up: they are that login's.
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    // (A renewal keeps the session's id.)
    const SmartPointer<const SessionInfo> session =
        authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
    if (session && session->sessionId == m_sessionId)
        endSession();
    logout();
}

void JobLogout::logout()
{
    // The events go first: they are sent in the session that the DELETE ends.
    EventClient* events = m_facade.getEventClient();
    if (events && !events->isIdle() && ClockSteady::getTimeMs() < m_sendsDeadlineMs)
    {
        waitThen(&JobLogout::logout, "JobLogout::logout", kServiceStartDelayMs);
        return;
    }
    HttpClient* client = m_facade.getHttpClient();
    if (!client || !client->getImplementation())
    {
        completeJob(ErrorDetails(1, String("The facade is going away."), String(__FILE__), __LINE__));
        return;
    }
    HttpClientImpl::logRequest(m_request, LogCategory::Authentication, String("JobLogout"));
    sendRestRequest(facadeHttpClient(m_facade), m_request, m_httpResult, &JobLogout::reportOutcome,
                    "JobLogout::reportOutcome", AVU_NEW SessionErrorHandler());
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
