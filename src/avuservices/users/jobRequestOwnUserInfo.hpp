#pragma once

// Reads the logged-in player's own account from the users resource. The player's profile must
// have an account (a GUID user id).

#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobRequestOwnUserInfo final : public UserServiceJob<UserInfoOwn>
{
public:
    JobRequestOwnUserInfo(const AsyncResult<UserInfoOwn>& result, ServiceHub& facade);

private:
    void sendRequest();
    void onHttpResponse();
};

} // namespace avuservices
