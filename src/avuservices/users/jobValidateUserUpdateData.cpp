#include "avuservices/users/jobValidateUserUpdateData.hpp"

#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{

JobValidateUserUpdateData::JobValidateUserUpdateData(const AsyncResult<List<UserInfoError>>& result,
                                                     ServiceHub& facade, const UserInfoUpdate& user)
    : UserServiceJob<List<UserInfoError>>(result, facade), m_user(user)
{
    prepareServiceJob(&JobValidateUserUpdateData::sendRequest, "JobValidateUserUpdateData::sendRequest");
}

void JobValidateUserUpdateData::sendRequest()
{
    if (!allowsService())
        return;
    const SmartPointer<const SessionInfo> session = requireAccount();
    if (!session)
        return;
    const HttpPost request(URLInfo(getAccountUrl(*session, "/validateupdate")),
                           buildRequestHeaders(m_facade, *session), UserInfoUpdate::toJson(m_user));
    UserServiceJob::sendRequest(request, LogCategory::User, "JobValidateUserUpdateData",
                                &JobValidateUserUpdateData::onHttpResponse,
                                "JobValidateUserUpdateData::onHttpResponse",
                                AVU_NEW RestErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobValidateUserUpdateData::onHttpResponse()
{
    AVU_ASSERT(m_httpResult.hasSucceeded() && getResponse().isSuccessful(),
               "unexpected state for HttpResponse");
    List<UserInfoError> findings;
    completeJob(UserJobsHelper::readValidationAnswer(getResponse().getBody(), findings), findings);
}

} // namespace avuservices
