/*
 * Starts the account operations as jobs and hands the caller a result that completes later. Nearly
 * all public calls go through launch, which makes the result, checks the session where asked and
 * passes the job to the client's job manager. The platform information is the exception: it is
 * filled in on the spot. The account repair is also launched as a job, but its result is kept in a
 * member under m_fixLock, so that a later call can see whether it is still processing and the
 * destructor can cancel it.
 */
#include "avuservices/services/userClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/services/userJobs.hpp"
#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/types/localeCodes.hpp"

namespace avuservices
{

// The manager's argument is the limit on jobs running at a time. The repair result starts as a
// placeholder with no job behind it.
UserClient::UserClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(2)), m_fixResult(String())
{
}

UserClient::~UserClient()
{
    AsyncResult<int32_t> repair{String()};
    {
        // Swaps the repair for a fresh placeholder under the lock, so that the cancelling below
        // works on a local handle with the lock released.
        std::lock_guard guard(m_fixLock);
        repair = m_fixResult;
        m_fixResult = AsyncResult<int32_t>(String());
    }
    // Cancelling takes the scheduler's lock: never while holding this client's own.
    if (repair.isProcessing())
        repair.cancel();
    // Goes last, after the repair has been cancelled.
    AVU_DELETE(m_jobManager);
}

// The session check comes first, so a call without a session reports that even if the manager is
// null. On refusal the result is returned already completed. make is called before launch returns,
// which is why the callers' lambdas may capture their arguments by reference; storing make for
// later would leave those references dangling.
template <class T, class Make>
AsyncResult<T> UserClient::launch(const char* description, bool needsLogin, Make make)
{
    AsyncResult<T> result(description);
    result.registerCallContext();
    ServiceHub& facade = *getFacade();
    if (needsLogin && !checkLoggedIn(facade, result, __FILE__, __LINE__))
        return result;
    // Handles a manager whose allocation gave null: the caller gets a completed result with code
    // 1.
    if (!m_jobManager)
    {
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the request was not started.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*m_jobManager, result, make(facade.getUserJobs(), result, facade));
    return result;
}

AsyncResult<UserInfoOwn> UserClient::requestUserInfo()
{
    return launch<UserInfoOwn>("UserClient::requestUserInfo", true,
                               [](UserJobs& jobs, const AsyncResult<UserInfoOwn>& result, ServiceHub& facade)
                               { return jobs.makeRequestOwnUserInfoJob(result, facade); });
}

AsyncResult<UserInfosById> UserClient::requestUserInfo(const List<String>& userIds)
{
    return launch<UserInfosById>(
        "UserClient::requestUserInfo", true,
        [&userIds](UserJobs& jobs, const AsyncResult<UserInfosById>& result, ServiceHub& facade)
        { return jobs.makeRequestUserInfoJob(result, facade, userIds); });
}

// Does not use launch because there is no job to run; it repeats the call context and session
// check itself.
AsyncResult<UserInfoPlatform> UserClient::requestPlatformUserInfo()
{
    AsyncResult<UserInfoPlatform> result("UserClient::requestPlatformUserInfo");
    result.registerCallContext();
    if (!checkLoggedIn(*getFacade(), result, __FILE__, __LINE__))
        return result;
    // The value is written before the result is completed, so whoever sees it complete also finds
    // both codes.
    UserInfoPlatform& platform = result.getResult();
    platform.countryCode = getSystemCountryCode();
    platform.languageCode = getSystemLanguageCode();
    result.setToComplete(ErrorDetails(0, "Success", __FILE__, __LINE__));
    return result;
}

// Passes false for the session check, since a player who creates an account may not have a session
// yet.
AsyncResult<int32_t> UserClient::createUser(const UserInfoCreation& user, const LegalOptins& legal)
{
    return launch<int32_t>("UserClient::createUser", false,
                           [&](UserJobs& jobs, const AsyncResult<int32_t>& result, ServiceHub& facade)
                           { return jobs.makeCreateUserJob(result, facade, user, legal); });
}

AsyncResult<int32_t> UserClient::updateUser(const UserInfoUpdate& user)
{
    return launch<int32_t>("UserClient::updateUser", true,
                           [&](UserJobs& jobs, const AsyncResult<int32_t>& result, ServiceHub& facade)
                           { return jobs.makeUpdateUserJob(result, facade, user); });
}

AsyncResult<List<UserInfoError>> UserClient::validateUpdateData(const UserInfoUpdate& user)
{
    return launch<List<UserInfoError>>(
        "UserClient::validateUpdateData", true,
        [&](UserJobs& jobs, const AsyncResult<List<UserInfoError>>& result, ServiceHub& facade)
        { return jobs.makeValidateUpdateDataJob(result, facade, user); });
}

AsyncResult<List<UserInfoError>> UserClient::validateCreationData(const UserInfoCreation& user,
                                                                  const LegalOptins& legal)
{
    return launch<List<UserInfoError>>(
        "UserClient::validateCreationData", false,
        [&](UserJobs& jobs, const AsyncResult<List<UserInfoError>>& result, ServiceHub& facade)
        { return jobs.makeValidateCreationDataJob(result, facade, user, legal); });
}

AsyncResult<UserInfo> UserClient::linkProfile(const String& login, const String& password)
{
    return launch<UserInfo>("UserClient::linkProfile", true,
                            [&](UserJobs& jobs, const AsyncResult<UserInfo>& result, ServiceHub& facade)
                            { return jobs.makeLinkProfileJob(result, facade, login, password); });
}

AsyncResult<LegalOptins> UserClient::requestLegalOptIns(const String& countryCode, const String& languageCode,
                                                        int32_t contentFormat)
{
    // A code the caller gave goes on as it is.
    const String country = countryCode.isEmpty() ? getSystemCountryCode() : countryCode;
    // Each code falls back on its own: an empty country with the language "fr" gives the system's
    // country and "fr". Both locals outlive the launch call, whose lambda refers to them.
    const String language = languageCode.isEmpty() ? getSystemLanguageCode() : languageCode;
    return launch<LegalOptins>(
        "UserClient::requestLegalOptIns", false,
        [&](UserJobs& jobs, const AsyncResult<LegalOptins>& result, ServiceHub& facade)
        { return jobs.makeRequestLegalOptinsJob(result, facade, country, language, contentFormat); });
}

AsyncResult<int32_t> UserClient::acceptLegalOptIns(const LegalOptins& legal)
{
    return launch<int32_t>("UserClient::acceptLegalOptIns", true,
                           [&](UserJobs& jobs, const AsyncResult<int32_t>& result, ServiceHub& facade)
                           { return jobs.makeAcceptLegalOptinsJob(result, facade, legal); });
}

AsyncResult<int32_t> UserClient::triggerPasswordReset(const String& emailAddress)
{
    return launch<int32_t>("UserClient::triggerPasswordReset", true,
                           [&](UserJobs& jobs, const AsyncResult<int32_t>& result, ServiceHub& facade)
                           { return jobs.makeTriggerResetPasswordJob(result, facade, emailAddress); });
}

AsyncResult<int32_t> UserClient::getAccountIssueFixResult() const
{
    // The copy is made while the guard is held, so it cannot mix with a store from another thread.
    std::lock_guard guard(m_fixLock);
    return m_fixResult;
}

void UserClient::tryFixAccountIssues()
{
    // The getter takes m_fixLock itself. The mutex is not recursive, so this call must stay
    // outside any section that holds it.
    if (getAccountIssueFixResult().isProcessing())
        return;
    // Launched without the session check, and with m_fixLock free, so that the lock is not held
    // while the job manager works.
    AsyncResult<int32_t> result =
        launch<int32_t>("avuservices::UserClient::tryFixAccountIssues", false,
                        [](UserJobs& jobs, const AsyncResult<int32_t>& repair, ServiceHub& facade)
                        { return jobs.makeFixAccountIssuesJob(repair, facade); });
    std::lock_guard guard(m_fixLock);
    m_fixResult = result;
}

} // namespace avuservices
