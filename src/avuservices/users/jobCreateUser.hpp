#pragma once

// Creates an account: posts the new account's data to the users resource, whose answer is a
// session of the new account in the form of a login answer. The session replaces the facade's and
// the post-login work runs (without logging out when the configuration fails: the account exists
// and its session stays, and the job ends with 2561).

#include "avuservices/serviceData/legalOptins.hpp"
#include "avuservices/serviceData/userInfoChanges.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobCreateUser final : public UserServiceJob<int32_t>
{
public:
    JobCreateUser(const AsyncResult<int32_t>& result, ServiceHub& facade, const UserInfoCreation& user,
                  const LegalOptins& legal);

private:
    void sendRequest();
    void onHttpResponse();
    void onPostLogin();

    String m_usersUrl;
    UserInfoCreation m_user;
    LegalOptins m_legal;
    AsyncResult<int32_t> m_postLoginResult;
};

} // namespace avuservices
