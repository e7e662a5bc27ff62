#pragma once

// The background repair of an account that a login reported as missing mandatory information
// (an account issue of type 3): it reads the own account and the platform's view of the local
// user, sends the birth date (or age, or age group), country and language the account lacks,
// renews the session and checks that the new session no longer lists the issue. Any failure ends
// with 2560 and a line asking for a manual fix; a session without such an issue ends "OK" at once.

#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/serviceData/userInfoChanges.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobManager;

class JobFixAccountIssues final : public UserServiceJob<int32_t>
{
public:
    JobFixAccountIssues(const AsyncResult<int32_t>& result, ServiceHub& facade);
    ~JobFixAccountIssues() override;

    // Fills `update` with what the own account lacks and the platform can give (the opt-ins are
    // copied, never sent); false when there is nothing to send. The account's country must be two
    // characters without a lower-case letter, its language two without an upper-case one; the
    // platform's language is sent in lower case.
    static bool buildAccountUpdate(const UserInfoOwn& own, const UserInfoPlatform& platform,
                                   UserInfoUpdate& update);

private:
    void getUserInfo();
    void getUserInfoPlatform();
    void updateAccount();
    void extendSession();
    void reportOutcome();
    void fail();

    bool m_hadMissingInformation;
    AsyncResult<UserInfoOwn> m_ownResult;
    AsyncResult<UserInfoPlatform> m_platformResult;
    AsyncResult<int32_t> m_updateResult;
    AsyncResult<int32_t> m_extensionResult;
    JobManager* m_jobManager = nullptr;
};

} // namespace avuservices
