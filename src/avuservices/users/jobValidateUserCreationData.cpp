#include "avuservices/users/jobValidateUserCreationData.hpp"

#include "avuservices/services/requestHeaders.hpp"

namespace avuservices
{
namespace
{

bool hasIncoherentPassword(const UserInfoCreation& user)
{
    return !user.password.isEmpty() && user.isPasswordGenerationRequested;
}

} // namespace

JobValidateUserCreationData::JobValidateUserCreationData(const AsyncResult<List<UserInfoError>>& result,
                                                         ServiceHub& facade, const UserInfoCreation& user,
                                                         const LegalOptins& legal)
    : UserServiceJob<List<UserInfoError>>(result, facade), m_url(getUsersUrl(facade) + "/validatecreation"),
      m_user(user), m_legal(legal.keyAndCodes())
{
    prepareServiceJob(&JobValidateUserCreationData::sendRequest, "JobValidateUserCreationData::sendRequest");
}

void JobValidateUserCreationData::sendRequest()
{
    if (!allowsService())
        return;
    UserInfoCreation checked = m_user;
    if (hasIncoherentPassword(checked))
    {
        AVU_LOG(Error, User,
                "Password fields are not coherent. A password is set, but password auto generation is "
                "activated.For validation, the password is sent to check its security level");
        checked.isPasswordGenerationRequested = false;
    }
    const HttpPost request(URLInfo(m_url), buildRequestHeaders(m_facade),
                           UserInfoCreation::toJson(checked, m_legal, UserInfoCreation::Validation));
    UserServiceJob::sendRequest(request, LogCategory::User, "JobValidateUserCreationData",
                                &JobValidateUserCreationData::onHttpResponse,
                                "JobValidateUserCreationData::onHttpResponse",
                                AVU_NEW RestErrorHandler(2560, LogLevel::Error, LogCategory::User));
}

void JobValidateUserCreationData::onHttpResponse()
{
    AVU_ASSERT(m_httpResult.hasSucceeded() && getResponse().isSuccessful(),
               "unexpected state for HttpResponse");
    List<UserInfoError> findings;
    const ErrorDetails outcome = UserJobsHelper::readValidationAnswer(getResponse().getBody(), findings);
    if (outcome.code == 0 && hasIncoherentPassword(m_user))
    {
        UserInfoError finding;
        finding.field = "isPasswordGenerationRequested";
        finding.errorCode = 1999;
        finding.message = "Password is filled but autogeneration is requested";
        finding.fieldValueSuggestion = "false";
        findings.push_back(finding);
    }
    completeJob(outcome, findings);
}

} // namespace avuservices
