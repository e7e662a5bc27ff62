#pragma once

// Reads the logged-in player's own account from the users resource. The player's profile must
// have an account (a GUID user id), and the answer must be that account: one with another user id
// is refused.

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

    String m_askedUserId;
};

} // namespace avuservices
