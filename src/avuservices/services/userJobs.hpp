#pragma once

// The jobs behind the user client. They use the session jobs and the other clients, so they sit in
// a folder above them; the client starts one through this interface, which the facade hands out.

#include "avuservices/memory/containers.hpp"
#include "avuservices/serviceData/legalOptins.hpp"
#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/serviceData/userInfoChanges.hpp"
#include "avuservices/serviceData/userInfoError.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>

namespace avuservices
{

class ServiceHub;

class UserJobs
{
public:
    // Each returns a new job holding its creator's reference, for `launchAsyncJob`; the job keeps
    // copies of the records and texts.
    virtual Job* makeCreateUserJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                   const UserInfoCreation& user, const LegalOptins& legal) = 0;
    virtual Job* makeUpdateUserJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                   const UserInfoUpdate& user) = 0;
    virtual Job* makeValidateUpdateDataJob(const AsyncResult<List<UserInfoError>>& result, ServiceHub& facade,
                                           const UserInfoUpdate& user) = 0;
    virtual Job* makeValidateCreationDataJob(const AsyncResult<List<UserInfoError>>& result,
                                             ServiceHub& facade, const UserInfoCreation& user,
                                             const LegalOptins& legal) = 0;
    virtual Job* makeLinkProfileJob(const AsyncResult<UserInfo>& result, ServiceHub& facade,
                                    const String& login, const String& password) = 0;
    virtual Job* makeRequestLegalOptinsJob(const AsyncResult<LegalOptins>& result, ServiceHub& facade,
                                           const String& countryCode, const String& languageCode,
                                           int32_t contentFormat) = 0;
    virtual Job* makeAcceptLegalOptinsJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                          const LegalOptins& legal) = 0;
    virtual Job* makeRequestOwnUserInfoJob(const AsyncResult<UserInfoOwn>& result, ServiceHub& facade) = 0;
    virtual Job* makeRequestUserInfoJob(const AsyncResult<UserInfosById>& result, ServiceHub& facade,
                                        const List<String>& userIds) = 0;
    virtual Job* makeTriggerResetPasswordJob(const AsyncResult<int32_t>& result, ServiceHub& facade,
                                             const String& emailAddress) = 0;
    virtual Job* makeFixAccountIssuesJob(const AsyncResult<int32_t>& result, ServiceHub& facade) = 0;

protected:
    ~UserJobs() = default;
};

} // namespace avuservices
