#include "engine/resource/depot/tResourceLoadGroup.hpp"

#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

namespace Ekr
{
tResourceLoadGroupListener::~tResourceLoadGroupListener()
{
    while (mGroups.fCount() != 0)
    {
        mGroups.fBack()->fRemoveListener(this);
    }
}

tResourceLoadGroup::~tResourceLoadGroup()
{
    fClear();
    while (mListeners.fCount() != 0)
    {
        fRemoveListener(mListeners.fBack());
    }
    mLoadCallback.fDetachAll();
}

void tResourceLoadGroup::fAdd(const tResourcePtr& resource)
{
    if (resource && mResources.fFind(resource) == nullptr)
    {
        mResources.fPushBack(resource);
    }
}

bool tResourceLoadGroup::fAddPath(tResourceDepot& depot, const tFilePathPtr& path)
{
    if (path.fNull() || path.fView().empty())
    {
        return false;
    }
    const tResourcePtr resource = depot.fQuery(fResourceIdFromPath(path));
    fAdd(resource);
    return static_cast<bool>(resource);
}

bool tResourceLoadGroup::fLoadAll()
{
    mExpected = mResources.fCount();
    if (mExpected == 0)
    {
        fOnAllLoaded();
        return true;
    }
    // Copied: a completion inside the loop may let the owner change the group.
    tGrowableArray<tResourcePtr> resources;
    resources.fInsert(0, mResources.fBegin(), mResources.fEnd());
    for (const tResourcePtr& resource : resources)
    {
        resource->fLoadDefault(this);
        resource->fCallWhenLoaded(mLoadCallback);
    }
    return fIsDone();
}

void tResourceLoadGroup::fRequestLoad(u32 priority)
{
    for (const tResourcePtr& resource : mResources)
    {
        resource->fLoad(priority);
    }
}

void tResourceLoadGroup::fClear()
{
    fDisconnectAll();
    mExpected = 0;
    mLoaded = 0;
    mFailed = 0;
    mResources.fSetCount(0);
}

bool tResourceLoadGroup::fIsDone() const noexcept
{
    return mExpected == mResources.fCount() && mExpected == mLoaded + mFailed;
}

bool tResourceLoadGroup::fAddListener(tResourceLoadGroupListener* listener)
{
    if (listener == nullptr || mListeners.fFind(listener) != nullptr)
    {
        return false;
    }
    listener->mGroups.fPushBack(this);
    mListeners.fPushBack(listener);
    if (fIsDone() && listener->mCallback != nullptr)
    {
        return listener->mCallback(listener->mUserData, *this);
    }
    return false;
}

void tResourceLoadGroup::fRemoveListener(tResourceLoadGroupListener* listener) noexcept
{
    if (listener == nullptr || mListeners.fFindAndErase(listener) == 0)
    {
        return;
    }
    listener->mGroups.fFindAndErase(this);
    mNotifying.fFindAndErase(listener);
}

void tResourceLoadGroup::fOnResourceLoaded(void* object, tResource&, u32 hasData)
{
    auto& group = *static_cast<tResourceLoadGroup*>(object);
    if (hasData != 0)
    {
        ++group.mLoaded;
    }
    else
    {
        ++group.mFailed;
    }
    if (!group.fIsDone())
    {
        return;
    }
    group.fDisconnectAll();
    group.fNotifyListeners();
    group.fOnAllLoaded();
}

void tResourceLoadGroup::fDisconnectAll() noexcept
{
    for (const tResourcePtr& resource : mResources)
    {
        resource->fRemoveLoadCallback(&mLoadCallback);
    }
    mLoadCallback.fDetachAll();
}

void tResourceLoadGroup::fNotifyListeners()
{
    mNotifying.fInsert(mNotifying.fCount(), mListeners.fBegin(), mListeners.fEnd());
    if (mAutoClear != 0)
    {
        while (mListeners.fCount() != 0)
        {
            tResourceLoadGroupListener* listener = mListeners.fBack();
            mListeners.fSetCount(mListeners.fCount() - 1);
            listener->mGroups.fFindAndErase(this);
        }
    }
    // A listener removed by an earlier callback leaves the notifying list too.
    while (mNotifying.fCount() != 0)
    {
        tResourceLoadGroupListener* listener = mNotifying[0];
        mNotifying.fEraseOrdered(0);
        if (listener->mCallback != nullptr)
        {
            listener->mCallback(listener->mUserData, *this);
        }
    }
}
} // namespace Ekr
