#pragma once

// Resources that must all be loaded before something can go on (a load screen's stage, a
// player's hero assets, the start-up set): the group starts their loading, counts the loads
// that finished with and without data, and once every resource has finished tells its
// listeners and calls `fOnAllLoaded`, which owners that derive from it override. Main thread
// only: load callbacks come from the depot's update.
//
// A group is idle until `fLoadAll`, loading until every resource has answered, and done
// afterwards; `fClear` makes it reusable for a next stage.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/resource/depot/tResource.hpp"

namespace Ekr
{
class tResourceDepot;
class tResourceLoadGroup;

// A waiting object's registration with groups. It leaves every group it is registered with
// when destroyed.
class tResourceLoadGroupListener
{
public:
    // Called once a group completes (or at once when it had completed already).
    using tCallback = bool (*)(void* userData, tResourceLoadGroup& group);

    tResourceLoadGroupListener(void* userData, tCallback callback) noexcept
        : mUserData(userData), mCallback(callback)
    {
    }
    ~tResourceLoadGroupListener();
    tResourceLoadGroupListener(const tResourceLoadGroupListener&) = delete;
    tResourceLoadGroupListener& operator=(const tResourceLoadGroupListener&) = delete;

    u32 fGroupCount() const noexcept { return mGroups.fCount(); }

    void* mUserData = nullptr;
    tCallback mCallback = nullptr;

private:
    friend class tResourceLoadGroup;
    tGrowableArray<tResourceLoadGroup*> mGroups;
};

class tResourceLoadGroup : public tRefCounter
{
public:
    tResourceLoadGroup() noexcept = default;
    ~tResourceLoadGroup() override;
    tResourceLoadGroup(const tResourceLoadGroup&) = delete;
    tResourceLoadGroup& operator=(const tResourceLoadGroup&) = delete;

    // Adds a resource not yet in the group; null is ignored.
    void fAdd(const tResourcePtr& resource);
    // Adds the resource of a path; false for a null or empty path or one no provider has.
    bool fAddPath(tResourceDepot& depot, const tFilePathPtr& path);
    // Starts every load; the group completes inside the call when nothing is left to wait for
    // (no resources, or all loaded already). True when the group is done on return.
    bool fLoadAll();
    // Asks every resource to load with the priority (0 most urgent to 4).
    void fRequestLoad(u32 priority);
    // Counts to 0 and every resource released.
    void fClear();
    bool fIsDone() const noexcept;

    // Registers a listener (a null or registered one is ignored). When the group is done
    // already the callback runs at once and its answer is returned; false otherwise.
    bool fAddListener(tResourceLoadGroupListener* listener);
    void fRemoveListener(tResourceLoadGroupListener* listener) noexcept;
    // When set, listeners are dropped after each notification.
    void fSetAutoClear(bool autoClear) noexcept { mAutoClear = autoClear ? 1 : 0; }

    u32 fExpected() const noexcept { return mExpected; }
    u32 fLoaded() const noexcept { return mLoaded; }
    u32 fFailed() const noexcept { return mFailed; }
    u32 fResourceCount() const noexcept { return mResources.fCount(); }
    const tResourcePtr& fResource(u32 index) const noexcept { return mResources[index]; }

protected:
    // The owner's continuation once every resource has finished.
    virtual void fOnAllLoaded() {}

private:
    static void fOnResourceLoaded(void* group, tResource& resource, u32 hasData);
    void fDisconnectAll() noexcept;
    void fNotifyListeners();

    u32 mExpected = 0;
    u32 mLoaded = 0;
    u32 mFailed = 0;
    tGrowableArray<tResourcePtr> mResources;
    tResource::tObserver mLoadCallback{this, &fOnResourceLoaded};
    u32 mAutoClear = 0;
    tGrowableArray<tResourceLoadGroupListener*> mListeners;
    tGrowableArray<tResourceLoadGroupListener*> mNotifying;
};
} // namespace Ekr
