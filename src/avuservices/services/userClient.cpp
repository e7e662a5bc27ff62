#include "avuservices/services/userClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{

UserClient::UserClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(2)), m_fixResult(String())
{
}

UserClient::~UserClient()
{
    if (m_fixResult.isProcessing())
        m_fixResult.cancel();
    AVU_DELETE(m_jobManager);
}

AsyncResult<int32_t> UserClient::getAccountIssueFixResult() const
{
    return m_fixResult;
}

void UserClient::tryFixAccountIssues()
{
    if (m_fixResult.isProcessing())
        return;
    AsyncResult<int32_t> result("avuservices::UserClient::tryFixAccountIssues");
    result.registerCallContext();
    ServiceHub& facade = *getFacade();
    ConfigurationClient* configuration = facade.getConfigurationClient();
    ErrorDetails refusal;
    if (!hasAccountIssueToFix(facade))
        result.setToComplete(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__));
    else if (configuration &&
             !configuration->allowsService(FeatureSwitchId::FixAccountIssues, LogCategory::User, refusal))
        result.setToComplete(refusal);
    else
    {
        AVU_LOG(
            Warning, User,
            "Some account issues were found for the current user. The SDK will try to fix the issues in the "
            "background. Verify if there's still SessionInfo issues remaining in a minute.");
        const String failure("The SDK couldn't automatically fix the account's missing mandatory "
                             "informations. It must be done "
                             "manually.");
        AVU_LOG(Error, User, failure);
        result.setToComplete(ErrorDetails(2560, failure, String(__FILE__), __LINE__));
    }
    m_fixResult = result;
}

} // namespace avuservices
