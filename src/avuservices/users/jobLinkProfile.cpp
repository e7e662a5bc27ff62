#include "avuservices/users/jobLinkProfile.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/services/accountBodies.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/session/jobCreateSession.hpp"

namespace avuservices
{

JobLinkProfile::JobLinkProfile(const AsyncResult<UserInfo>& result, ServiceHub& facade, const String& login,
                               const String& password)
    : UserServiceJob<UserInfo>(result, facade), m_login(login), m_password(password),
      m_accountResult(String("JobLinkProfile/JobCreateSession"))
{
    prepareServiceJob(&JobLinkProfile::createOrviaAccountSession,
                      "JobLinkProfile::createOrviaAccountSession");
}

void JobLinkProfile::createOrviaAccountSession()
{
    if (!allowsService())
        return;
    const SmartPointer<const SessionInfo> session = currentSession();
    if (!session || !session->isValid())
    {
        AVU_LOG(Debug, User, "This profile is not connected");
        completeJob(ErrorDetails(258, String("This profile is not connected"), String(__FILE__), __LINE__));
        return;
    }
    if (session->hasValidUserId())
    {
        AVU_LOG(Debug, User, "This profile is already linked");
        completeJob(ErrorDetails(2562, String("This profile is already linked"), String(__FILE__), __LINE__));
        return;
    }
    m_accountResult.startTask(AVU_NEW JobCreateSession(m_accountResult, m_facade, m_login, m_password));
    waitAsync(m_accountResult, &JobLinkProfile::linkProfile, "JobLinkProfile::linkProfile");
}

void JobLinkProfile::linkProfile()
{
    if (!m_accountResult.hasSucceeded() || !m_accountResult.getResult())
    {
        const ErrorDetails error = m_accountResult.getError();
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    m_accountSession = m_accountResult.getResult();
    if (!m_accountSession->hasValidUserId())
    {
        finish(ErrorDetails(259, String("The Orvia account has no user"), String(__FILE__), __LINE__));
        return;
    }
    HttpHeader headers = buildRequestHeaders(m_facade);
    addRequestedPlatformHeader(headers, m_facade);
    const HttpPost request(URLInfo(getAccountUrl(*m_accountSession, "/profiles")), headers,
                           buildLinkProfileBody(m_accountSession->ticket));
    sendRequest(request, LogCategory::User, "JobLinkProfile", &JobLinkProfile::onProfileLinked,
                "JobLinkProfile::onProfileLinked",
                AVU_NEW RestErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobLinkProfile::onProfileLinked()
{
    AVU_ASSERT(m_httpResult.hasSucceeded(), "Unexpected AsyncResult state");
    AVU_LOG(Debug, User, "Link profile response: " << getResponse());
    const String invalid("Server returned invalid JSON");
    const JsonReader reader(getResponse().getBody());
    if (!reader.isTypeObject())
    {
        AVU_LOG(Info, User, invalid);
        finish(ErrorDetails(6, invalid, String(__FILE__), __LINE__));
        return;
    }
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    const SmartPointer<const SessionInfo> current = currentSession();
    if (!authentication || !current || !current->isValid())
    {
        finish(ErrorDetails(258, String("player is not logged in"), String(__FILE__), __LINE__));
        return;
    }
    // A new record: the stored session is never written in place.
    SessionInfo* linked = AVU_NEW SessionInfo();
    const SmartPointer<SessionInfo> held(linked);
    linked->credentials = current->credentials;
    if (!linked->parseJson(reader, m_facade.getApplicationFacts().environment))
    {
        AVU_LOG(Info, User, invalid);
        finish(ErrorDetails(6, invalid, String(__FILE__), __LINE__));
        return;
    }
    if (!authentication->replaceSessionInfo(linked))
    {
        finish(ErrorDetails(258, String("player is not logged in"), String(__FILE__), __LINE__));
        return;
    }
    finish(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

void JobLinkProfile::finish(const ErrorDetails& details)
{
    closeAccountSession();
    completeJob(details);
}

void JobLinkProfile::closeAccountSession()
{
    const SmartPointer<const SessionInfo> account = m_accountSession;
    m_accountSession.release();
    HttpClient* client = m_facade.getHttpClient();
    if (!account || !client || !client->getImplementation())
        return;
    const HttpDelete request(URLInfo(getSessionsUrl(m_facade)), buildRequestHeaders(m_facade, *account),
                             buildLogoutBody());
    HttpClientImpl::logRequest(request, LogCategory::Authentication,
                               String("JobLinkProfile::closeAccountSession"));
    client->getImplementation()->sendRequest(request);
}

void JobLinkProfile::onAsyncFailure(const String&, const ErrorDetails&)
{
    closeAccountSession();
}

void JobLinkProfile::onRestError(const String&, RestServerFault&)
{
    closeAccountSession();
}

} // namespace avuservices
