#include "avuservices/users/jobCreateUser.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/session/jobPostLogin.hpp"

namespace avuservices
{

JobCreateUser::JobCreateUser(const AsyncResult<int32_t>& result, ServiceHub& facade,
                             const UserInfoCreation& user, const LegalOptins& legal)
    : UserServiceJob<int32_t>(result, facade), m_usersUrl(getUsersUrl(facade)), m_user(user),
      m_legal(legal.keyAndCodes()), m_postLoginResult(String("JobCreateUser::m_postLoginResult"))
{
    prepareServiceJob(&JobCreateUser::sendRequest, "JobCreateUser::sendRequest");
}

void JobCreateUser::sendRequest()
{
    if (!allowsService())
        return;
    if (!m_user.password.isEmpty() && m_user.isPasswordGenerationRequested)
    {
        const String message(
            "Password fields are not coherent. A password is set, but password auto generation "
            "is activated");
        AVU_LOG(Error, User, message);
        completeJob(ErrorDetails(2564, message, String(__FILE__), __LINE__));
        return;
    }
    HttpHeader headers = buildRequestHeaders(m_facade);
    addRequestedPlatformHeader(headers, m_facade);
    const HttpPost request(URLInfo(m_usersUrl), headers,
                           UserInfoCreation::toJson(m_user, m_legal, UserInfoCreation::Creation));
    UserServiceJob::sendRequest(request, LogCategory::User, "JobCreateUser", &JobCreateUser::onHttpResponse,
                                "JobCreateUser::onHttpResponse",
                                AVU_NEW RestErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobCreateUser::onHttpResponse()
{
    AVU_ASSERT(m_httpResult.hasSucceeded() && getResponse().isSuccessful(), "Unexpected HttpResonse state");
    const JsonReader reader(getResponse().getBody());
    const String invalid("Server returned invalid JSON");
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    if (!authentication)
    {
        completeJob(goingAway());
        return;
    }
    // The new session keeps the credentials it can be opened again with (none when the service made
    // the password up).
    const PlayerCredentials credentials = m_user.isPasswordGenerationRequested
                                              ? PlayerCredentials(String(), String())
                                              : PlayerCredentials(m_user.email, m_user.password);
    SessionInfo* session = AVU_NEW SessionInfo(credentials);
    const SmartPointer<SessionInfo> held(session);
    if (!reader.isTypeObject() || !session->parseJson(reader, m_facade.getApplicationFacts().environment))
    {
        AVU_LOG(Info, User, invalid);
        completeJob(ErrorDetails(6, invalid, String(__FILE__), __LINE__));
        return;
    }
    // From here the player is logged in with the new account.
    authentication->setSessionInfo(session);
    m_postLoginResult.startTask(AVU_NEW JobPostLogin(m_postLoginResult, m_facade, JsonWriter(), true));
    waitAsync(m_postLoginResult, &JobCreateUser::onPostLogin, "JobCreateUser::onPostLogin");
}

void JobCreateUser::onPostLogin()
{
    if (!m_postLoginResult.hasSucceeded())
    {
        AVU_LOG(Warning, User,
                "User creation succeeded but session initialization failed. You must perform a login with "
                "the new "
                "credentials");
        completeJob(ErrorDetails(2561, String("User"), String(__FILE__), __LINE__));
        return;
    }
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

} // namespace avuservices
