#include "avuservices/users/jobAcceptLegalOptins.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/services/accountBodies.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/users/usersErrorHandler.hpp"

namespace avuservices
{

JobAcceptLegalOptins::JobAcceptLegalOptins(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                           const LegalOptins& legal)
    : UserServiceJob<int32_t>(result, facade), m_key(legal.key), m_countryCode(legal.countryCode),
      m_languageCode(legal.languageCode)
{
    prepareServiceJob(&JobAcceptLegalOptins::sendRequest, "JobAcceptLegalOptins::sendRequest");
}

void JobAcceptLegalOptins::refuseLoggedOut()
{
    AVU_LOG(Debug, User, "This profile is not connected");
    completeJob(ErrorDetails(258, String("This profile is not connected"), String(__FILE__), __LINE__));
}

void JobAcceptLegalOptins::sendRequest()
{
    if (!allowsService())
        return;
    const SmartPointer<const SessionInfo> session = currentSession();
    if (!session || !session->isValid())
    {
        refuseLoggedOut();
        return;
    }
    const HttpPut request(URLInfo(getAccountUrl(*session, "/policies")),
                          buildRequestHeaders(m_facade, *session), buildAcceptLegalOptinsBody(m_key));
    UserServiceJob::sendRequest(request, LogCategory::User, "JobAcceptLegalOptins",
                                &JobAcceptLegalOptins::onHttpResponse, "JobAcceptLegalOptins::onHttpResponse",
                                AVU_NEW UsersErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobAcceptLegalOptins::onHttpResponse()
{
    AVU_ASSERT(m_httpResult.hasSucceeded() && getResponse().isSuccessful(),
               "[Resthandler] We shouldn't get here if a http has failed.");
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    const SmartPointer<const SessionInfo> current = currentSession();
    if (!authentication || !current || !current->isValid())
    {
        refuseLoggedOut();
        return;
    }
    const String& body = getResponse().getBody();
    const JsonReader reader(body);
    AVU_LOG(Debug, User,
            "avuservices::JobAcceptLegalOptins::onHttpResponse Response: "
                << maskJsonSecrets(reader.renderContent(0)));
    // A new record, made with the current session's credentials: the stored one is never written.
    SessionInfo* renewed = AVU_NEW SessionInfo();
    const SmartPointer<SessionInfo> held(renewed);
    renewed->credentials = current->credentials;
    if (!reader.isTypeObject() || !renewed->parseJson(reader, m_facade.getApplicationFacts().environment))
    {
        const String message("accepteLegalOptins: invalid Json returned by server");
        AVU_LOG(Error, User, message);
        completeJob(ErrorDetails(6, message, String(__FILE__), __LINE__));
        return;
    }
    if (!renewed->isSamePlayerAs(*current))
    {
        const String message("accepteLegalOptins: the session returned by server is another player's");
        AVU_LOG(Error, User, message << " (profile " << renewed->profileId << ")");
        completeJob(ErrorDetails(6, message, String(__FILE__), __LINE__));
        return;
    }
    if (!authentication->replaceSessionInfo(renewed))
    {
        refuseLoggedOut();
        return;
    }
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

} // namespace avuservices
