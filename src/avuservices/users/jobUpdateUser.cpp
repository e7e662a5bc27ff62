#include "avuservices/users/jobUpdateUser.hpp"

#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{

JobUpdateUser::JobUpdateUser(const AsyncResult<int32_t>& result, ServiceHub& facade,
                             const UserInfoUpdate& user)
    : UserServiceJob<int32_t>(result, facade), m_user(user)
{
    prepareServiceJob(&JobUpdateUser::sendRequest, "JobUpdateUser::sendRequest");
}

void JobUpdateUser::sendRequest()
{
    if (!allowsService())
        return;
    const SmartPointer<const SessionInfo> session = requireAccount();
    if (!session)
        return;
    const HttpPut request(URLInfo(getAccountUrl(*session)), buildRequestHeaders(m_facade, *session),
                          UserInfoUpdate::toJson(m_user));
    UserServiceJob::sendRequest(request, LogCategory::User, "JobUpdateUser", &JobUpdateUser::onHttpResponse,
                                "JobUpdateUser::onHttpResponse",
                                AVU_NEW RestErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobUpdateUser::onHttpResponse()
{
    AVU_ASSERT(m_httpResult.hasSucceeded() && getResponse().isSuccessful(),
               "Unexpected state of httpResponse");
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

} // namespace avuservices
