#include "avuservices/users/jobRequestUserInfo.hpp"

#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/users/jobRequestUsersBatch.hpp"

namespace avuservices
{

JobRequestUserInfo::JobRequestUserInfo(const AsyncResult<UserInfosById>& result, ServiceHub& facade,
                                       const List<String>& userIds)
    : UserServiceJob<UserInfosById>(result, facade), m_userIds(userIds), m_next(m_userIds.begin()),
      m_batchResult(String("JobRequestUserInfo")), m_jobManager(AVU_NEW JobManager(1))
{
    prepareServiceJob(&JobRequestUserInfo::processRequests, "JobRequestUserInfo::processRequests");
}

JobRequestUserInfo::~JobRequestUserInfo()
{
    AVU_DELETE(m_jobManager);
}

void JobRequestUserInfo::processRequests()
{
    if (m_userIds.empty())
    {
        completeJob(ErrorDetails(2563, String("Invalid parameter: empty list"), String(__FILE__), __LINE__));
        return;
    }
    if (m_batchResult.hasSucceeded())
    {
        for (const auto& [userId, user] : m_batchResult.getResult())
            m_users[userId] = user;
    }
    else if (m_batchResult.hasFailed() || m_batchResult.isCanceled())
    {
        const ErrorDetails error = m_batchResult.getError();
        AVU_LOG(Error, User,
                "RequestUserInfoFromUserIds failed for the following reason: '" << error.message << "'");
        completeJob(ErrorDetails(error.code, error.message, String(__FILE__), __LINE__));
        return;
    }
    if (m_next == m_userIds.end())
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), m_users);
        return;
    }
    List<String> batch;
    while (m_next != m_userIds.end() && batch.size() < kBatchSize)
        batch.push_back(*m_next++);
    m_batchResult = AsyncResult<UserInfosById>(String("ConsoleClient::requestUserInfo"));
    if (!m_jobManager)
    {
        completeJob(goingAway());
        return;
    }
    launchAsyncJob(*m_jobManager, m_batchResult,
                   AVU_NEW JobRequestUsersBatch(m_batchResult, m_facade, batch));
    waitAsync(m_batchResult, &JobRequestUserInfo::processRequests, "JobRequestUserInfo::processRequests");
}

} // namespace avuservices
