/*
 * Sends the action, reward and completion requests to the platform client of the user's services
 * object and applies their results. Each request goes into a wait list together with `this` and a
 * static handler, which gets the object back as `self`. Received lists are stored whole, while a
 * completion is merged into the actions already held.
 */
#include "game/online/tOrviaRewards.hpp"

#include "game/online/Orvia.hpp"
#include "game/online/tOnlineRegistry.hpp"

#include <string>

namespace Gav::Online
{
tOrviaRewardsPtr tOrviaRewards::fFindOrCreate(tOnlineServices* services)
{
    // The lambda runs when no object exists yet for these services. It is written inside the
    // class's own method because the constructor is private.
    return fFindOrCreateOnline<tOrviaRewards>(services, [services] { return new tOrviaRewards(services); });
}

tOrviaRewards::tOrviaRewards(tOnlineServices* services) : mServices(services) {}

tOrviaRewards::~tOrviaRewards()
{
    // `mServices` is still alive here, since members are destroyed after the destructor's body, so
    // it can serve as the key.
    fForgetOnline<tOrviaRewards>(mServices.fGetRawPtr(), this);
}

int tOrviaRewards::fRequestActions()
{
    // An empty space id: the library takes its platform configuration's.
    return mActionRequests.fAdd(mServices->mFacade.getOrviaWinClient()->requestActions(avuservices::Guid()),
                                this, &fOnActionsReceived);
}

int tOrviaRewards::fRequestRewards()
{
    return mRewardRequests.fAdd(mServices->mFacade.getOrviaWinClient()->requestRewards(avuservices::Guid()),
                                this, &fOnRewardsReceived);
}

int tOrviaRewards::fCompleteActions(const Ekr::tStringPtr* actionIds, Ekr::u32 count)
{
    avuservices::List<avuservices::String> ids;
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        // The detour through `std::string` adds the terminating zero that `c_str()` promises and a
        // view does not.
        ids.push_back(avuservices::String(std::string(actionIds[i].fView()).c_str()));
    }
    return mCompletionRequests.fAdd(
        mServices->mFacade.getOrviaWinClient()->completeAction(ids, avuservices::Guid()), this,
        &fOnActionsCompleted);
}

void tOrviaRewards::fOnActionsReceived(
    void* self, avuservices::AsyncResult<avuservices::List<avuservices::OrviaAction>>& result)
{
    auto* rewards = static_cast<tOrviaRewards*>(self);
    fStoreResult(result, rewards->mActions, rewards->mActionsChangedSignal, rewards);
}

void tOrviaRewards::fOnRewardsReceived(
    void* self, avuservices::AsyncResult<avuservices::List<avuservices::OrviaReward>>& result)
{
    auto* rewards = static_cast<tOrviaRewards*>(self);
    fStoreResult(result, rewards->mRewards, rewards->mRewardsChangedSignal, rewards);
}

void tOrviaRewards::fOnActionsCompleted(
    void* self, avuservices::AsyncResult<avuservices::List<avuservices::OrviaAction>>& result)
{
    auto* rewards = static_cast<tOrviaRewards*>(self);
    if (!result.hasSucceeded())
    {
        return;
    }
    // A listener may let go of the last handle; the walk ends first.
    const tOrviaRewardsPtr keep(rewards);
    bool matched = false;
    for (const avuservices::OrviaAction& completed : result.getResult())
    {
        for (avuservices::OrviaAction& action : rewards->mActions)
        {
            // Ids that are not in the list are passed over. With a1 and a2 held and zz and a2
            // completed, only a2 is marked and announced.
            if (action.id == completed.id)
            {
                action.isCompleted = true;
                matched = true;
                // Lives on the stack and points into `mActions`, so it is good for the duration of
                // the signal.
                const tOrviaActionCompleted done{rewards, &action};
                rewards->mActionCompletedSignal.fFire(&done);
                break;
            }
        }
    }
    // The list signal and the platform refresh come once per result, after the whole walk, however
    // many actions matched.
    if (matched)
    {
        rewards->mActionsChangedSignal.fFire(rewards);
        fRefreshOrviaActions();
    }
}
} // namespace Gav::Online
