#include "avuservices/session/jobLogin.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/session/jobCreateSession.hpp"
#include "avuservices/session/jobPostLogin.hpp"

namespace avuservices
{

JobLogin::JobLogin(const AsyncResult<int32_t>& result, ServiceHub& facade,
                   const PlayerCredentials& credentials, const JsonWriter& extra)
    : JobSequence<int32_t>(result), m_facade(facade), m_credentials(credentials), m_extra(extra),
      m_createSessionResult(String("JobLogin/JobCreateSession")),
      m_postLoginResult(String("JobLogin/JobPostLogin")), m_startTime(ClockSteady::getTime())
{
    AVU_LOG(Info, Authentication, "Beginning login with " << m_credentials << "\n");
    prepareServiceJob(&JobLogin::createSession, "JobLogin::createSession");
}

String JobLogin::getTicketActualName()
{
    AVU_ASSERT(false, "getTicketActualName shall not be called since this console does not have a ticket.");
    return String();
}

bool JobLogin::isConsoleTicketProvided()
{
    AVU_ASSERT(false,
               "isConsoleTicketProvided shall not be called since this console does not have a ticket.");
    return false;
}

bool JobLogin::onCancel()
{
    if (AuthenticationClient* authentication = m_facade.getAuthenticationClient())
        authentication->clearSessionInfo();
    return true;
}

void JobLogin::createSession()
{
    m_createSessionResult.startTask(AVU_NEW JobCreateSession(m_createSessionResult, m_facade, m_credentials));
    waitAsync(m_createSessionResult, &JobLogin::processPostLogin, "JobLogin::processPostLogin");
}

void JobLogin::processPostLogin()
{
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    const SmartPointer<SessionInfo> created = m_createSessionResult.getResult();
    if (!m_createSessionResult.hasSucceeded() || !created || !authentication)
    {
        const ErrorDetails error =
            m_createSessionResult.hasSucceeded()
                ? ErrorDetails(1, String("The facade is going away."), String(__FILE__), __LINE__)
                : m_createSessionResult.getError();
        AVU_LOG(Error, Authentication,
                "Login failed while opening a session for the following reason: '" << error << "'\n");
        if (authentication)
            authentication->clearSessionInfo();
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    SessionInfo* session = AVU_NEW SessionInfo(m_credentials);
    *session = *created;
    m_session.reset(session);
    AVU_LOG(Debug, Authentication, "Start fetching Configuration.");
    // From here the player is logged in; the stored record is never written again.
    authentication->setSessionInfo(session);
    m_postLoginResult.startTask(AVU_NEW JobPostLogin(m_postLoginResult, m_facade, m_extra));
    waitAsync(m_postLoginResult, &JobLogin::reportOutcome, "JobLogin::reportOutcome");
}

void JobLogin::reportOutcome()
{
    if (!m_postLoginResult.hasSucceeded())
    {
        const ErrorDetails error = m_postLoginResult.getError();
        AVU_LOG(Error, Authentication, "Post Login operations failed : '" << error << "'\n");
        if (AuthenticationClient* authentication = m_facade.getAuthenticationClient())
            authentication->clearSessionInfo();
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Info, Authentication, "Terminating login with " << *m_session);
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
    AVU_LOG(Debug, Authentication,
            "JobLogin succeeded in " << (ClockSteady::getTime() - m_startTime) / 1000 << " us.\n");
}

} // namespace avuservices
