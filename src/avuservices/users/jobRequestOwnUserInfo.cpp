#include "avuservices/users/jobRequestOwnUserInfo.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{

JobRequestOwnUserInfo::JobRequestOwnUserInfo(const AsyncResult<UserInfoOwn>& result, ServiceHub& facade)
    : UserServiceJob<UserInfoOwn>(result, facade)
{
    prepareServiceJob(&JobRequestOwnUserInfo::sendRequest, "JobRequestOwnUserInfo::sendRequest");
}

void JobRequestOwnUserInfo::sendRequest()
{
    if (!allowsService())
        return;
    const SmartPointer<const SessionInfo> session =
        requireSession("Perform a login before calling this function",
                       "The currently logged in player has no user account linked to his profile");
    if (!session)
        return;
    m_askedUserId = session->userId;
    const HttpGet request(URLInfo(getAccountUrl(*session)), buildRequestHeaders(m_facade, *session));
    UserServiceJob::sendRequest(request, LogCategory::User, "JobRequestOwnUserInfo",
                                &JobRequestOwnUserInfo::onHttpResponse,
                                "JobRequestOwnUserInfo::onHttpResponse",
                                AVU_NEW RestErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobRequestOwnUserInfo::onHttpResponse()
{
    AVU_ASSERT(m_httpResult.hasSucceeded(), "Unexpected state of AsyncResult");
    const JsonReader reader(getResponse().getBody());
    const String invalid("Invalid Json returned by server");
    if (reader.isValid() && !reader.isTypeObject())
    {
        completeJob(ErrorDetails(6, invalid, String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Debug, User, "JobRequestOwnUserInfo JSON: " << maskJsonSecrets(reader.renderContent(0)));
    UserInfoOwn user;
    if (!user.parseJson(reader))
    {
        AVU_LOG(Error, User, "JobRequestOwnUserInfo Json returned by server is invalid");
        completeJob(ErrorDetails(6, invalid, String(__FILE__), __LINE__));
        return;
    }
    if (user.userId.isEmpty() || user.userId.compare(m_askedUserId) != 0)
    {
        static const char kOtherAccount[] = "The account answered is not the player's.";
        AVU_LOG(Error, User,
                kOtherAccount << " Asked for " << m_askedUserId << ", answered " << user.userId.left(64));
        completeJob(ErrorDetails(6, String(kOtherAccount), String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Info, User, user);
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), user);
}

} // namespace avuservices
