#include "avuservices/rewards/orviaWinClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/rewards/orviaWinJobs.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{

OrviaWinClient::OrviaWinClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(5))
{
}

OrviaWinClient::~OrviaWinClient()
{
    AVU_DELETE(m_jobManager);
}

template <class T, class Make>
AsyncResult<T> OrviaWinClient::launch(const char* description, Make make)
{
    AsyncResult<T> result{String(description)};
    result.registerCallContext();
    ServiceHub& facade = *getFacade();
    if (!checkLoggedIn(facade, result, __FILE__, __LINE__))
        return result;
    AuthenticationClient* authentication = facade.getAuthenticationClient();
    const SmartPointer<const SessionInfo> session =
        authentication ? authentication->getSessionInfo() : SmartPointer<const SessionInfo>();
    AVU_ASSERT(session, "The sessionInfo shall not be null when the player is connected.");
    if (!session || !session->hasValidUserId())
    {
        result.setToComplete(ErrorDetails(259, String("The player does not have a Orvia account."),
                                          String(__FILE__), __LINE__));
        AVU_LOG(Debug, Core,
                "Validating Orvia requirements failed: " << __FILE__ << " at Line #" << __LINE__);
        return result;
    }
    launchAsyncJob(*m_jobManager, result, make(result, facade));
    return result;
}

AsyncResult<List<OrviaAction>> OrviaWinClient::requestActions(const Guid& spaceId)
{
    return launch<List<OrviaAction>>("OrviaWinClient::requestActions",
                                     [&](const AsyncResult<List<OrviaAction>>& result, ServiceHub& facade)
                                     { return AVU_NEW JobRequestActions(result, facade, spaceId); });
}

AsyncResult<List<OrviaAction>> OrviaWinClient::completeAction(const List<String>& actionIds,
                                                              const Guid& spaceId)
{
    return launch<List<OrviaAction>>("OrviaWinClient::completeAction",
                                     [&](const AsyncResult<List<OrviaAction>>& result, ServiceHub& facade) {
                                         return AVU_NEW JobCompleteAction(result, facade, actionIds, spaceId);
                                     });
}

AsyncResult<List<OrviaReward>> OrviaWinClient::requestRewards(const Guid& spaceId)
{
    return launch<List<OrviaReward>>("OrviaWinClient::requestRewards",
                                     [&](const AsyncResult<List<OrviaReward>>& result, ServiceHub& facade)
                                     { return AVU_NEW JobRequestRewards(result, facade, spaceId); });
}

AsyncResult<int32_t> OrviaWinClient::purchaseReward(const String& rewardId, int32_t quantity,
                                                    const Guid& spaceId)
{
    return launch<int32_t>("OrviaWinClient::purchaseReward",
                           [&](const AsyncResult<int32_t>& result, ServiceHub& facade) {
                               return AVU_NEW JobPurchaseReward(result, rewardId, quantity, facade, spaceId);
                           });
}

AsyncResult<int32_t> OrviaWinClient::purchaseReward(const String& rewardId, const Guid& spaceId)
{
    return purchaseReward(rewardId, 1, spaceId);
}

} // namespace avuservices
