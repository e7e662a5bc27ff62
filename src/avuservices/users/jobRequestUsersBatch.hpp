#pragma once

// One batch of a user information request: the profiles linked to at most 50 users, read from
// the profiles resource and gathered by user id. A profile of a user the batch did not ask for is
// left out.

#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobRequestUsersBatch final : public UserServiceJob<UserInfosById>
{
public:
    JobRequestUsersBatch(const AsyncResult<UserInfosById>& result, ServiceHub& facade,
                         const List<String>& userIds);

private:
    void requestId();
    void reportOutcome();

    List<String> m_userIds;
};

} // namespace avuservices
