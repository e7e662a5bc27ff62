#include "avuservices/users/jobTriggerResetPassword.hpp"

#include "avuservices/services/accountBodies.hpp"
#include "avuservices/services/identityErrorHandler.hpp"
#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{

JobTriggerResetPassword::JobTriggerResetPassword(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                                 const String& emailAddress)
    : UserServiceJob<int32_t>(result, facade), m_emailAddress(emailAddress)
{
    prepareServiceJob(&JobTriggerResetPassword::sendRequest, "JobTriggerResetPassword::sendRequest");
}

void JobTriggerResetPassword::sendRequest()
{
    const HttpPost request(URLInfo(getUsersUrl(m_facade) + "/startResetPassword"),
                           buildRequestHeaders(m_facade), buildResetPasswordBody(m_emailAddress));
    UserServiceJob::sendRequest(request, LogCategory::Authentication, "JobTriggerResetPassword::sendRequest",
                                &JobTriggerResetPassword::onHttpResponse,
                                "JobTriggerResetPassword::onHttpResponse",
                                AVU_NEW SessionErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobTriggerResetPassword::onHttpResponse()
{
    completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
}

} // namespace avuservices
