/*
 * Takes a resource from request to unload. fLoadWith accepts or deletes a loader, fStartLoad
 * starts it, and fUpdateLoad polls it until fFinishLoad runs the type's load hook, drops the
 * loader and tells the observers. A resource that waits for others is reported later, by
 * fEndWaitForSubResources. fUnload frees the data at once when no loader is attached and otherwise
 * only requests a cancel, which fFinishLoad carries out. Methods that run hooks or observers hold
 * a reference to the resource, since those may drop the last one.
 */
#include "engine/resource/depot/tResource.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceLoader.hpp"
#include "engine/resource/depot/tResourceProvider.hpp"
#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "platform/kernel/StopRequest.hpp"
#include "platform/thread/Thread.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
tDevVarU32 gMaxLoadCallers("Debug_Resources_MaxLoadCallers", 1, 1, 9001);
tDevVarBool gDoChangeLoadPriorityCallback("Debug_Resources_DoChangeLoadPriorityCallback", true);
std::atomic<tResource::tUnloadedHook> gUnloadedHook{nullptr};

} // namespace

// ---- tObserver and tOnLoadComplete ----

void tResource::tObserver::fDetachAll() noexcept
{
    // fDetach takes its own entry out of mAttachedTo, which is what ends this loop; the lists on
    // both sides have to mirror each other.
    while (mAttachedTo.fCount() != 0)
    {
        mAttachedTo.fBack()->fDetach(*this);
    }
}

void tResource::tOnLoadComplete::fAttach(tObserver& observer)
{
    // Attaching twice has no effect, so an observer is called once per notification.
    if (mObservers.fFind(&observer) != nullptr)
    {
        return;
    }
    mObservers.fPushBack(&observer);
    observer.mAttachedTo.fPushBack(this);
}

void tResource::tOnLoadComplete::fDetach(tObserver& observer) noexcept
{
    if (mObservers.fFindAndErase(&observer) != 0)
    {
        observer.mAttachedTo.fFindAndErase(this);
    }
    // An observer detached while a notification runs is not called any more.
    if (tObserver** pending = mNotifying.fFind(&observer))
    {
        *pending = nullptr;
    }
}

void tResource::tOnLoadComplete::fDetachAll() noexcept
{
    while (mObservers.fCount() != 0)
    {
        fDetach(*mObservers.fBack());
    }
}

void tResource::tOnLoadComplete::fNotify(tResource& resource, u32 success)
{
    if (mObservers.fCount() == 0)
    {
        // Nobody to tell (most loads): no lists to copy.
        return;
    }
    // Observers attached while the calls below run are not in this copy and wait for the next
    // notification.
    tGrowableArray<tObserver*> snapshot = mObservers;
    if (mDetachOnNotify != 0)
    {
        // Has to come before the copy becomes mNotifying: fDetach nulls entries there, and nobody
        // would be called.
        fDetachAll();
    }
    // A notification started from inside an observer works on a list of its own.
    tGrowableArray<tObserver*> outer;
    std::swap(outer, mNotifying);
    mNotifying = std::move(snapshot);
    for (u32 i = 0; i < mNotifying.fCount(); ++i)
    {
        if (tObserver* observer = mNotifying[i]; observer != nullptr && observer->mFunction != nullptr)
        {
            observer->mFunction(observer->mObject, resource, success);
        }
    }
    mNotifying = std::move(outer);
}

// ---- tResource ----

tResource::tResource(const tResourceId& id, const tResourceProviderPtr& provider) noexcept
    : mId(id), mProvider(provider)
{
}

tResource::~tResource() = default;

void tResource::fRelease() noexcept
{
    if (--mRefCount != 0)
    {
        return;
    }
    // Unloading may hand out and take back references of its own: keep one meanwhile.
    mRefCount = 1;
    if (mDepot != nullptr)
    {
        if (fIsLoading() || fHasData())
        {
            fUnload();
        }
        // With a loader attached, fUnload has only requested a cancel, so the load is pumped to
        // its end before the object is deleted.
        if (fIsLoading())
        {
            fBlockUntilLoaded();
        }
        if (mDepot != nullptr)
        {
            mDepot->fDequeue(*this);
            mDepot->fRemove(*this);
        }
    }
    else if (fHasData() && mLoader == nullptr)
    {
        fUnload();
    }
    delete this;
}

void* tResource::fFileObject(Rtti::tClassId classId) const noexcept
{
    // The class must match exactly. fFinishLoad sets mHookAccepted from the load hook's answer, so
    // a type without such a hook gets null here.
    if (mHookAccepted == 0 || classId != mId.mClassId || !fIsLoaded())
    {
        return nullptr;
    }
    return mBuffer->fData();
}

void tResource::fLoad(u32 priority)
{
    // A lower number is more urgent and the priority only ever rises here: with 3 set, fLoad(0)
    // goes through and a later fLoad(3) returns.
    if (priority >= mLoadPriority || priority >= cNoPriority)
    {
        return;
    }
    if (mLoader != nullptr)
    {
        mLoader->fSetPriority(priority);
    }
    // The resource leaves the depot's queue under its old priority and joins it again under the
    // new one; if it was not queued, it stays out.
    const bool requeue = fIsLoading() && mDepot != nullptr && mDepot->fDequeue(*this);
    mLoadPriority = static_cast<u8>(priority);
    if (requeue)
    {
        mDepot->fEnqueue(*this);
    }
    if (gDoChangeLoadPriorityCallback && mOnPriorityChanged)
    {
        mOnPriorityChanged(*this, priority);
    }
}

void tResource::fLoadDefault(const void* requester)
{
    const tResourcePtr self(this);
    tResourceLoader* loader = mProvider ? mProvider->fCreateLoader(*this) : nullptr;
    // Without a provider or loader the request ends silently: no observer is told and mLoadFailure
    // keeps its value.
    if (loader == nullptr)
    {
        return;
    }
    fLoadWith(requester, loader);
}

void tResource::fLoadWith(const void*, tResourceLoader* loader)
{
    // Takes ownership of the loader on every path. Once a request is recorded, further ones are
    // dropped until fUnload clears the mark; a failed read does not clear it in fFinishLoad, so
    // asking again does not retry.
    if (mLoadRequested != 0)
    {
        delete loader;
        return;
    }
    if (gMaxLoadCallers.mValue > 0)
    {
        mLoadRequested = 1;
    }
    if (fIsLoaded())
    {
        delete loader;
        return;
    }
    if (fIsLoading())
    {
        // A load being cancelled is let finish; the new request then starts a fresh load.
        if (mLoader == nullptr || !mLoader->fCancelRequested())
        {
            delete loader;
            return;
        }
        const tResourcePtr self(this);
        fBlockUntilLoaded();
        // The wait also ends when the program is asked to stop, so the old load may still be
        // running.
        if (fIsLoaded() || fIsLoading())
        {
            delete loader;
            return;
        }
    }
    fStartLoad(loader);
}

void tResource::fStartLoad(tResourceLoader* loader)
{
    mHookAccepted = 0;
    mLoadFailure = eLoadFailure::cNone;
    loader->fInitiateLoad();
    if (mLoader != loader)
    {
        // A loader that never attached is nobody's.
        delete loader;
    }
    // The calls below serve a load that ended inside fInitiateLoad. One still running is reported
    // by fFinishLoad, one waiting for sub-resources by fEndWaitForSubResources.
    if (mWaitingForSubResources != 0 || mInLoadedHook != 0)
    {
        return;
    }
    if (fIsLoaded())
    {
        mOnLoadComplete.fNotify(*this, 1);
    }
    else if (!fHasData() && mLoader == nullptr)
    {
        mOnLoadComplete.fNotify(*this, 0);
    }
}

void tResource::fCallWhenLoaded(tObserver& observer)
{
    mOnLoadComplete.fAttach(observer);
    // With no load under way the observer is called at once, with 0 if there is no data, even if
    // none was ever requested. It stays attached and hears of later loads too.
    if (mWaitingForSubResources == 0 && mInLoadedHook == 0 && mLoader == nullptr &&
        observer.mFunction != nullptr)
    {
        observer.mFunction(observer.mObject, *this, fHasData() ? 1 : 0);
    }
}

void tResource::fRemoveLoadCallback(tObserver* observer) noexcept
{
    if (observer != nullptr)
    {
        mOnLoadComplete.fDetach(*observer);
    }
}

void tResource::fBlockUntilLoaded()
{
    if (!fIsLoaded())
    {
        fLoad(0);
    }
    const tResourcePtr self(this);
    while (fIsLoading())
    {
        // Read before pumping, so that progress made during the pump already counts for the wait
        // at the end of the loop.
        const u64 seen = tAsyncFile::fProgressCount();
        if (mDepot != nullptr)
        {
            mDepot->fUpdateLoads();
            mDepot->fUpdateProviders();
        }
        else if (mLoader != nullptr)
        {
            // A resource whose depot has gone drives its own load.
            fUpdateLoad();
        }
        else
        {
            // Waiting for sub-resources with nothing left to pump them: give up the wait.
            mWaitingForSubResources = 0;
            break;
        }
        // After a stop request this returns with the load unfinished, so callers have to check the
        // state themselves.
        if (!fIsLoading() || Platform::fStopRequested())
        {
            break;
        }
        // Most loads wait for the file reader; others (budgets, services) are pumped again soon.
        tAsyncFile::fWaitForProgress(seen, 1);
    }
}

tFilePathPtr tResource::fGetPath() const noexcept
{
    if (mProvider && !mProvider->fRoot().fEmpty())
    {
        return tFilePathPtr::fConstructPath(mProvider->fRoot(), mId.mPath);
    }
    return mId.mPath;
}

void tResource::fSetUnloadedHook(tUnloadedHook hook) noexcept
{
    gUnloadedHook.store(hook, std::memory_order_release);
}

void tResource::fUnload()
{
    mOnPriorityChanged = nullptr;
    mLoadRequested = 0;
    mWaitingForSubResources = 0;
    if (mLoader != nullptr)
    {
        // The data stays for now: the loader sees the request in its next update, and fFinishLoad
        // then frees the buffer.
        mLoader->fRequestCancel();
        return;
    }
    if (mBuffer)
    {
        if (mBuffer->fData() != nullptr)
        {
            const tResourceTypeInfo* type = fFindResourceType(mId.mClassId);
            // The type's unload hook is given the buffer, so it runs before the block is freed,
            // and only if the load hook had accepted the data.
            if (type != nullptr && type->fOnUnload != nullptr && mHookAccepted != 0)
            {
                type->fOnUnload(*this, *mBuffer);
            }
            mBuffer->fFree();
            mBuffer.fRelease();
            mHookAccepted = 0;
            if (const tUnloadedHook hook = gUnloadedHook.load(std::memory_order_acquire))
            {
                hook(*this);
            }
            return;
        }
        mBuffer.fRelease();
    }
    mHookAccepted = 0;
}

bool tResource::fReloadIfChanged(bool checkTimeStamp)
{
    tResourcePtrArray keep;
    if (checkTimeStamp)
    {
        if (FileSystem::fFileTime(fGetPath()) == mTimeStamp)
        {
            return false;
        }
        // Holding the sub-resources until the method returns keeps fUnload from dropping their
        // last references, so they need not be read again.
        fGetSubResources(keep);
    }
    const tResourcePtr self(this);
    fUnload();
    tResourceLoader* loader = mProvider ? mProvider->fCreateLoader(*this) : nullptr;
    if (loader != nullptr)
    {
        if (fIsLoading())
        {
            // The old load is being cancelled: let it end before the new one starts.
            fBlockUntilLoaded();
        }
        fStartLoad(loader);
    }
    fBlockUntilLoaded();
    // True means that a reload was attempted, not that it succeeded.
    return true;
}

s32 tResource::fUpdateLoad()
{
    if (mLoader == nullptr)
    {
        return tResourceLoader::cComplete;
    }
    const s32 result = mLoader->fUpdate();
    if (result == tResourceLoader::cInProgress)
    {
        return result;
    }
    // A loader's cComplete may mean just one stage: when fFinishLoad returns 0 the loader stays
    // and the caller sees cInProgress.
    return fFinishLoad(result) == 0 ? tResourceLoader::cInProgress : result;
}

s32 tResource::fFinishLoad(s32 result)
{
    const tResourcePtr self(this);
    u32 success = result == tResourceLoader::cComplete ? 1 : 0;
    if (result == tResourceLoader::cComplete)
    {
        if (mLoader == nullptr || mLoader->fLoadState() == 0)
        {
            // If the sub-resources finish while the hook runs, fEndWaitForSubResources sees this
            // flag and stays silent; the notification at the end of this method then covers it, so
            // observers hear once.
            mInLoadedHook = 1;
            const tResourceTypeInfo* type = fFindResourceType(mId.mClassId);
            if (type != nullptr && type->fOnLoaded != nullptr && mBuffer)
            {
                success = type->fOnLoaded(*this, *mBuffer) ? 1 : 0;
                mHookAccepted = static_cast<u8>(success);
                mLoadFailure = success != 0 ? eLoadFailure::cNone : eLoadFailure::cRefused;
            }
            mInLoadedHook = 0;
        }
        // The hook has issued further parts, or the loader was still reading its header: nobody is
        // told yet and the loader is kept.
        if (mLoader != nullptr && mLoader->fLoadState() > 0)
        {
            return 0;
        }
    }
    else if (mBuffer)
    {
        // A file whose hook accepted its header before later parts were cancelled or failed
        // (a streamed texture) made its side objects: they go before the data does.
        const tResourceTypeInfo* type = fFindResourceType(mId.mClassId);
        if (mHookAccepted != 0 && mBuffer->fData() != nullptr && type != nullptr &&
            type->fOnUnload != nullptr)
        {
            type->fOnUnload(*this, *mBuffer);
        }
        mHookAccepted = 0;
        mBuffer->fFree();
        mBuffer.fRelease();
    }
    if (result == tResourceLoader::cFailed)
    {
        // Stands for whatever made the loader return cFailed; with tExplicitResourceLoader that
        // includes a size word of 0 and a block that could not be allocated.
        mLoadFailure = eLoadFailure::cReadFailed;
    }
    // The loader goes before the observers are told, so that a call to fCallWhenLoaded from one of
    // them finds no load under way.
    fDestroyLoader();
    if (result == tResourceLoader::cCancelled)
    {
        mWaitingForSubResources = 0;
    }
    if (mWaitingForSubResources == 0)
    {
        mOnLoadComplete.fNotify(*this, success);
    }
    return 1;
}

void tResource::fDestroyLoader() noexcept
{
    tResourceLoader* loader = mLoader;
    mLoader = nullptr;
    delete loader;
}

void tResource::fOnLoaderAttached()
{
    // A load started without any fLoad call gets priority 3.
    if (mLoadPriority == cNoPriority)
    {
        mLoadPriority = 3;
    }
    if (mDepot != nullptr)
    {
        mDepot->fEnqueue(*this);
    }
}

void tResource::fEndWaitForSubResources(u32 success)
{
    // Observers may drop the last reference of this resource while they are told.
    const tResourcePtr self(this);
    if (success == 0)
    {
        // A failed sub-resource costs this resource its own data as well; if the loader is still
        // attached, that happens through the cancel.
        fUnload();
        mLoadFailure = eLoadFailure::cSubResourceFailed;
    }
    mWaitingForSubResources = 0;
    if (mInLoadedHook == 0)
    {
        mOnLoadComplete.fNotify(*this, success);
    }
}

bool tResource::fDependsOn(const tResource& target, tResourceVisitList& visited) const
{
    // The visited list ends cycles: if A refers to B and B back to A, the second visit to A
    // returns false. Each query needs a fresh list, or resources left from an earlier one would be
    // skipped.
    if (!fHasData() || mLoader != nullptr || visited.fFind(this) != nullptr)
    {
        return false;
    }
    visited.fPushBack(this);
    const tResourceTypeInfo* type = fFindResourceType(mId.mClassId);
    return type != nullptr && type->fDependsOn != nullptr && type->fDependsOn(*this, target, visited);
}

void tResource::fGetSubResources(tResourcePtrArray& out) const
{
    const tResourceTypeInfo* type = fFindResourceType(mId.mClassId);
    // Without data, or without a function for it in the type, `out` is left as it was.
    if (type != nullptr && type->fGetSubResources != nullptr && fHasData())
    {
        type->fGetSubResources(*this, out);
    }
}
} // namespace Ekr
