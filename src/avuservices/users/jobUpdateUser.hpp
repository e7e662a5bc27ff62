#pragma once

// Changes the logged-in player's account: a PUT of the given data to the account's own address.
// The player's profile must have an account (a GUID user id) when the job runs.

#include "avuservices/serviceData/userInfoChanges.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobUpdateUser final : public UserServiceJob<int32_t>
{
public:
    JobUpdateUser(const AsyncResult<int32_t>& result, ServiceHub& facade, const UserInfoUpdate& user);

private:
    void sendRequest();
    void onHttpResponse();

    UserInfoUpdate m_user;
};

} // namespace avuservices
