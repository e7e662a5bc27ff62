#include "avuservices/session/jobPostLogin.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/eventClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/services/userClient.hpp"

namespace avuservices
{
namespace
{

String currentEnvironmentName(ServiceHub& facade)
{
    AuthenticationClient* authentication = facade.getAuthenticationClient();
    return getEnvironmentName(authentication ? authentication->getEnvironment()
                                             : static_cast<int32_t>(Environment::prod));
}

} // namespace

JobPostLogin::JobPostLogin(const AsyncResult<int32_t>& result, ServiceHub& facade, const JsonWriter& extra,
                           bool keepSessionOnFailure)
    : JobSequence<int32_t>(result), m_facade(facade), m_extra(extra),
      m_configResult(String("JobPostLogin/JobRequestConfiguration")),
      m_logoutResult(String("JobPostLogin/JobLogout")), m_savedError(-1, String("N/A")),
      m_keepSessionOnFailure(keepSessionOnFailure)
{
    setStep(&JobPostLogin::retrieveConfig, String("JobPostLogin::retrieveConfig"));
}

void JobPostLogin::retrieveConfig()
{
    AVU_LOG(Always, Authentication,
            "After negotiation with server, environment is now set to '" << currentEnvironmentName(m_facade)
                                                                         << "'.");
    ConfigurationClient* configuration = m_facade.getConfigurationClient();
    if (!configuration)
    {
        completeJob(ErrorDetails(1, String("The facade is going away."), String(__FILE__), __LINE__));
        return;
    }
    m_configResult = configuration->requestConfig();
    waitAsync(m_configResult, &JobPostLogin::reportOutcome, "JobPostLogin::reportOutcome");
}

void JobPostLogin::reportOutcome()
{
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    if (!m_configResult.hasSucceeded())
    {
        m_savedError = m_configResult.getError();
        if (m_keepSessionOnFailure)
        {
            AVU_LOG(Error, Authentication,
                    "PostLogin failed while fetching the config for the following reason: '"
                        << m_savedError.message << "'. The session is kept.\n");
            completeJob(ErrorDetails(m_savedError.code, m_savedError.message, String(__FILE__), __LINE__));
            return;
        }
        AVU_LOG(Error, Authentication,
                "PostLogin failed while fetching the config for the following reason: '"
                    << m_savedError.message << "'. Perform a logout now. User shall retry to login later.\n");
        if (!authentication)
        {
            onLogout();
            return;
        }
        m_logoutResult = authentication->logout();
        waitAsync(m_logoutResult, &JobPostLogin::onLogout, "JobPostLogin::onLogout");
        return;
    }
    if (authentication)
        authentication->startSessionExtension();
    if (EventClient* events = m_facade.getEventClient())
        events->processPostLoginSetup(m_extra);
    AVU_LOG(Info, Authentication, "Terminating post login operations.");
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
    const SmartPointer<const SessionInfo> session =
        authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
    if (session && session->isValid() && !session->accountIssues.empty())
        if (UserClient* users = m_facade.getUserClient())
            users->tryFixAccountIssues();
}

void JobPostLogin::onLogout()
{
    if (!m_logoutResult.hasSucceeded() && m_logoutResult.isFinal())
        AVU_LOG(Error, Authentication,
                "(PostLogin) Logout failed for following reason: " << m_logoutResult.getError().message);
    completeJob(ErrorDetails(m_savedError.code, m_savedError.message, String(__FILE__), __LINE__));
    AVU_LOG(Always, Authentication,
            "After login failure, environment is set to : " << currentEnvironmentName(m_facade));
}

} // namespace avuservices
