#include "avuservices/services/authenticationClient.hpp"

#include "avuservices/services/serviceHub.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/jobLogout.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{

AuthenticationClient::AuthenticationClient(ServiceHub& facade)
    : ServiceClient(&facade), m_logoutJobManager(AVU_NEW JobManager(1))
{
}

AuthenticationClient::~AuthenticationClient()
{
    AVU_DELETE(m_logoutJobManager);
}

SmartPointer<SessionInfo> AuthenticationClient::getSessionInfo() const
{
    std::lock_guard guard(m_sessionLock);
    return m_session;
}

void AuthenticationClient::setSessionInfo(SessionInfo* session)
{
    SmartPointer<SessionInfo> replacement(session);
    SmartPointer<SessionInfo> previous;
    {
        std::lock_guard guard(m_sessionLock);
        previous = m_session;
        m_session = replacement;
    }
    // `previous` lets the old session go outside the lock.
}

bool AuthenticationClient::hasValidSessionInfo() const
{
    const SmartPointer<SessionInfo> session = getSessionInfo();
    return session && session->isValid();
}

AsyncResult<int32_t> AuthenticationClient::logout()
{
    AsyncResult<int32_t> result("AuthenticationClient::logout");
    result.registerCallContext();
    if (!hasValidSessionInfo())
    {
        // Nothing to tell the server: a session that expired here is forgotten all the same.
        setSessionInfo(nullptr);
        result.setToComplete(ErrorDetails(0, "Logout unecessary. SessionInfo is invalid."));
        AVU_LOG(Warning, Authentication,
                "Trying to logout while having an invalid session info. The player is not logged in to "
                "AvuServices.");
        return result;
    }
    if (!m_logoutJobManager)
    {
        // Without its job manager the server cannot be told; the session still ends here.
        setSessionInfo(nullptr);
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the logout request was not sent.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*m_logoutJobManager, result, AVU_NEW JobLogout(result, *getFacade()));
    return result;
}

bool hasAccountIssueToFix(ServiceHub& facade)
{
    AuthenticationClient* client = facade.getAuthenticationClient();
    if (!client)
        return false;
    // One counted hold: the validity and the issues come from the same session.
    const SmartPointer<SessionInfo> session = client->getSessionInfo();
    if (!session || !session->isValid())
        return false;
    for (const AccountIssue& issue : session->accountIssues)
        if (issue.type == 3)
            return true;
    return false;
}

void addRequestedPlatformHeader(HttpHeader& headers, ServiceHub& facade)
{
    const HttpHeader common = buildCommonRequestHeaders(facade);
    for (const auto& [name, value] : common.getEntries())
        headers.setValue(name, value);
    AuthenticationClient* client = facade.getAuthenticationClient();
    const SmartPointer<SessionInfo> session = client ? client->getSessionInfo() : SmartPointer<SessionInfo>();
    headers.setValue("Avu-RequestedPlatformType",
                     session && session->isValid() ? session->platformType : String("orvia"));
}

} // namespace avuservices
