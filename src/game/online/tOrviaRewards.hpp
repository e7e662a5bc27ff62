#pragma once

// The game's copy of one user's platform actions (platform achievements completed in the game)
// and rewards (platform items the player buys in the platform's overlay): requested through the
// user's online services, completed on the platform, and announced to listeners when a list has
// changed. One per services object. Main thread only.

#include "avuservices/rewards/orviaWinRecords.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "game/online/tOnlineServices.hpp"

namespace Gav::Online
{
class tOrviaRewards;
using tOrviaRewardsPtr = Ekr::tRefCounterPtr<tOrviaRewards>;

// What the action-completed signal fires with.
struct tOrviaActionCompleted
{
    tOrviaRewards* mRewards = nullptr;
    const avuservices::OrviaAction* mAction = nullptr;
};

class tOrviaRewards : public Ekr::tRefCounter
{
public:
    using tChangedSignal = Ekr::tCallbackEvent<tOrviaRewards*>;
    using tCompletedSignal = Ekr::tCallbackEvent<const tOrviaActionCompleted*>;

    static tOrviaRewardsPtr fFindOrCreate(tOnlineServices* services);
    ~tOrviaRewards() override;
    tOrviaRewards(const tOrviaRewards&) = delete;
    tOrviaRewards& operator=(const tOrviaRewards&) = delete;

    // 1 when the request waits for its result, 0 when the library refused it at once.
    int fRequestActions();
    int fRequestRewards();
    // Marks the actions completed on the platform; a null text stands for an empty id.
    int fCompleteActions(const Ekr::tStringPtr* actionIds, Ekr::u32 count);
    int fCompleteAction(const Ekr::tStringPtr& actionId) { return fCompleteActions(&actionId, 1); }

    tChangedSignal* const mOnActionsChanged = &mActionsChangedSignal;
    tChangedSignal* const mOnRewardsChanged = &mRewardsChangedSignal;
    tCompletedSignal* const mOnActionCompleted = &mActionCompletedSignal;
    tOnlineServicesPtr mServices;
    avuservices::List<avuservices::OrviaAction> mActions;
    avuservices::List<avuservices::OrviaReward> mRewards;
    tChangedSignal mActionsChangedSignal;
    tChangedSignal mRewardsChangedSignal;
    tCompletedSignal mActionCompletedSignal;

private:
    explicit tOrviaRewards(tOnlineServices* services);

    static void
    fOnActionsReceived(void* self,
                       avuservices::AsyncResult<avuservices::List<avuservices::OrviaAction>>& result);
    static void
    fOnRewardsReceived(void* self,
                       avuservices::AsyncResult<avuservices::List<avuservices::OrviaReward>>& result);
    static void
    fOnActionsCompleted(void* self,
                        avuservices::AsyncResult<avuservices::List<avuservices::OrviaAction>>& result);

    tAsyncWaitList<avuservices::List<avuservices::OrviaAction>> mActionRequests;
    tAsyncWaitList<avuservices::List<avuservices::OrviaReward>> mRewardRequests;
    tAsyncWaitList<avuservices::List<avuservices::OrviaAction>> mCompletionRequests;
};
} // namespace Gav::Online
