#pragma once

// Asks the users service whether a change to the logged-in player's account would be accepted,
// without making it; its findings are the result (none: accepted).

#include "avuservices/serviceData/userInfoChanges.hpp"
#include "avuservices/serviceData/userInfoError.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobValidateUserUpdateData final : public UserServiceJob<List<UserInfoError>>
{
public:
    JobValidateUserUpdateData(const AsyncResult<List<UserInfoError>>& result, ServiceHub& facade,
                              const UserInfoUpdate& user);

private:
    void sendRequest();
    void onHttpResponse();

    UserInfoUpdate m_user;
};

} // namespace avuservices
