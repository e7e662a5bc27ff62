#pragma once

// The profiles linked to a list of users: the ids go out 50 at a time, in list order (neither
// sorted nor made unique), one batch after the other on the job's own one-slot manager; the
// answers are gathered by user id (a later batch's user replaces an earlier one's). A failing
// batch fails the whole.

#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/users/userServiceJob.hpp"

namespace avuservices
{

class JobManager;

class JobRequestUserInfo final : public UserServiceJob<UserInfosById>
{
public:
    static constexpr size_t kBatchSize = 50;

    JobRequestUserInfo(const AsyncResult<UserInfosById>& result, ServiceHub& facade,
                       const List<String>& userIds);
    // Cancels a batch still running.
    ~JobRequestUserInfo() override;

private:
    void processRequests();

    List<String> m_userIds;
    List<String>::const_iterator m_next;
    AsyncResult<UserInfosById> m_batchResult;
    UserInfosById m_users;
    JobManager* m_jobManager;
};

} // namespace avuservices
