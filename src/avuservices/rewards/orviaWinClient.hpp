#pragma once

// The facade's client of the platform's actions and rewards: it lists the player's actions and
// completes them, lists the rewards and buys one. Each operation needs a session whose user id is
// a platform account (else 258 or 259 at once) and returns at once; at most five of the client's
// operations run at a time. An empty space id stands for the configured space.

#include "avuservices/rewards/orviaWinRecords.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/types/guid.hpp"

#include <cstdint>

namespace avuservices
{

class JobManager;

class OrviaWinClient final : public ServiceClient
{
public:
    explicit OrviaWinClient(ServiceHub& facade);
    // Cancels the client's jobs still processing.
    ~OrviaWinClient() override;

    AsyncResult<List<OrviaAction>> requestActions(const Guid& spaceId);
    // The answer lists the actions as the server holds them after the completion.
    AsyncResult<List<OrviaAction>> completeAction(const List<String>& actionIds, const Guid& spaceId);
    AsyncResult<List<OrviaReward>> requestRewards(const Guid& spaceId);
    // The player's unit balance after the purchase.
    AsyncResult<int32_t> purchaseReward(const String& rewardId, int32_t quantity, const Guid& spaceId);
    AsyncResult<int32_t> purchaseReward(const String& rewardId, const Guid& spaceId);

private:
    template <class T, class Make>
    AsyncResult<T> launch(const char* description, Make make);

    JobManager* m_jobManager;
};

} // namespace avuservices
