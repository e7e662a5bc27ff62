/*
 * Builds the jobs behind the user operations: each maker allocates one concrete job with AVU_NEW
 * and returns it as a bare Job pointer. The result handle and the facade are passed first and
 * unchanged, then the request's own arguments in the order they came in. A maker does not launch
 * its job, check an argument or complete the result, so the caller must take charge of the pointer
 * and get the job run.
 */
#include "avuservices/users/userJobFactory.hpp"

#include "avuservices/users/jobAcceptLegalOptins.hpp"
#include "avuservices/users/jobCreateUser.hpp"
#include "avuservices/users/jobFixAccountIssues.hpp"
#include "avuservices/users/jobLinkProfile.hpp"
#include "avuservices/users/jobRequestLegalOptins.hpp"
#include "avuservices/users/jobRequestOwnUserInfo.hpp"
#include "avuservices/users/jobRequestUserInfo.hpp"
#include "avuservices/users/jobTriggerResetPassword.hpp"
#include "avuservices/users/jobUpdateUser.hpp"
#include "avuservices/users/jobValidateUserCreationData.hpp"
#include "avuservices/users/jobValidateUserUpdateData.hpp"

namespace avuservices
{

Job* UserJobFactory::makeCreateUserJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                       const UserInfoCreation& user, const LegalOptins& legal)
{
    return AVU_NEW JobCreateUser(result, facade, user, legal);
}

Job* UserJobFactory::makeUpdateUserJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                       const UserInfoUpdate& user)
{
    return AVU_NEW JobUpdateUser(result, facade, user);
}

// Takes the same user data as makeUpdateUserJob, but the result carries a list of UserInfoError
// where the update carries an int32_t, so the two operations cannot share one result handle.
Job* UserJobFactory::makeValidateUpdateDataJob(const AsyncResult<List<UserInfoError>>& result,
                                               ServiceHub& facade, const UserInfoUpdate& user)
{
    return AVU_NEW JobValidateUserUpdateData(result, facade, user);
}

Job* UserJobFactory::makeValidateCreationDataJob(const AsyncResult<List<UserInfoError>>& result,
                                                 ServiceHub& facade, const UserInfoCreation& user,
                                                 const LegalOptins& legal)
{
    return AVU_NEW JobValidateUserCreationData(result, facade, user, legal);
}

// Both credentials are String, so swapping them would still compile; the order here has to follow
// the job's constructor.
Job* UserJobFactory::makeLinkProfileJob(const AsyncResult<UserInfo>& result, ServiceHub& facade,
                                        const String& login, const String& password)
{
    return AVU_NEW JobLinkProfile(result, facade, login, password);
}

// The country comes before the language, and as both are String the compiler cannot catch a swap.
Job* UserJobFactory::makeRequestLegalOptinsJob(const AsyncResult<LegalOptins>& result, ServiceHub& facade,
                                               const String& countryCode, const String& languageCode,
                                               int32_t contentFormat)
{
    return AVU_NEW JobRequestLegalOptins(result, facade, countryCode, languageCode, contentFormat);
}

Job* UserJobFactory::makeAcceptLegalOptinsJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                              const LegalOptins& legal)
{
    return AVU_NEW JobAcceptLegalOptins(result, facade, legal);
}

Job* UserJobFactory::makeRequestOwnUserInfoJob(const AsyncResult<UserInfoOwn>& result, ServiceHub& facade)
{
    return AVU_NEW JobRequestOwnUserInfo(result, facade);
}

// One job is made for the whole list, not one for each id, and its single result is a
// UserInfosById.
Job* UserJobFactory::makeRequestUserInfoJob(const AsyncResult<UserInfosById>& result, ServiceHub& facade,
                                            const List<String>& userIds)
{
    return AVU_NEW JobRequestUserInfo(result, facade, userIds);
}

Job* UserJobFactory::makeTriggerResetPasswordJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                                 const String& emailAddress)
{
    return AVU_NEW JobTriggerResetPassword(result, facade, emailAddress);
}

Job* UserJobFactory::makeFixAccountIssuesJob(const AsyncResult<int32_t>& result, ServiceHub& facade)
{
    return AVU_NEW JobFixAccountIssues(result, facade);
}

// The factory is built on the first call, which C++ guarantees happens once even with several
// threads calling. The reference stays valid until the program ends, and the caller must not
// delete it.
UserJobFactory& UserJobFactory::get() noexcept
{
    // Stateless, with a trivial destructor: nothing runs at exit.
    static UserJobFactory factory;
    return factory;
}

} // namespace avuservices
