/*
 * Declares the factory that implements the UserJobs interface for the user client. Code that holds
 * a UserJobs reference can obtain any of these jobs without seeing a concrete job class, because
 * the job headers are included by the implementation alone. A caller picks a maker, hands over a
 * result handle of the matching type, and receives a job that has not been started.
 */
#pragma once

// The jobs the user client starts, as the facade hands them out.

#include "avuservices/services/userJobs.hpp"

namespace avuservices
{

// Has no data members, so calls share no state and one instance can serve the whole process. A new
// maker must first be declared in UserJobs, or `override` will not compile.
class UserJobFactory final : public UserJobs
{
public:
    Job* makeCreateUserJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                           const UserInfoCreation& user, const LegalOptins& legal) override;
    Job* makeUpdateUserJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                           const UserInfoUpdate& user) override;
    Job* makeValidateUpdateDataJob(const AsyncResult<List<UserInfoError>>& result, ServiceHub& facade,
                                   const UserInfoUpdate& user) override;
    // Needs the opt-ins as well as the user, like makeCreateUserJob, while the two update makers
    // take the user data alone.
    Job* makeValidateCreationDataJob(const AsyncResult<List<UserInfoError>>& result, ServiceHub& facade,
                                     const UserInfoCreation& user, const LegalOptins& legal) override;
    Job* makeLinkProfileJob(const AsyncResult<UserInfo>& result, ServiceHub& facade, const String& login,
                            const String& password) override;
    Job* makeRequestLegalOptinsJob(const AsyncResult<LegalOptins>& result, ServiceHub& facade,
                                   const String& countryCode, const String& languageCode,
                                   int32_t contentFormat) override;
    Job* makeAcceptLegalOptinsJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                  const LegalOptins& legal) override;
    Job* makeRequestOwnUserInfoJob(const AsyncResult<UserInfoOwn>& result, ServiceHub& facade) override;
    Job* makeRequestUserInfoJob(const AsyncResult<UserInfosById>& result, ServiceHub& facade,
                                const List<String>& userIds) override;
    Job* makeTriggerResetPasswordJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                     const String& emailAddress) override;
    Job* makeFixAccountIssuesJob(const AsyncResult<int32_t>& result, ServiceHub& facade) override;

    // The one maker of the process (it holds nothing).
    static UserJobFactory& get() noexcept;
};

} // namespace avuservices
