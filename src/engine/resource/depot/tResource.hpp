#pragma once

// One file of game data that the engine may load. Code never opens data files itself: it asks
// the resource depot for the resource of an id, holds it through a counted reference, asks it
// to load at a priority, and hears through the load-complete notification when the bytes are
// in memory and the type's load hook has run. The resource owns the loader reading it and the
// buffer holding its bytes. Main thread only.
//
// States: loaded (data, no loader, not waiting for sub-resources), loading (a loader, or
// waiting for sub-resources), unloaded (neither; also after a failed load).

#include "engine/base/core/Types.hpp"
#include "engine/base/memory/tPooledObject.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/resource/depot/tLoadInPlaceResourceBuffer.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

#include <functional>

namespace Ekr
{
class tResourceDepot;
class tResourceLoader;
class tResourceProvider;
using tResourceProviderPtr = tRefCounterPtr<tResourceProvider>;

class tResource : public tPooledObject<tResource, 1024, 7>
{
public:
    static constexpr const char* cPoolName = "tResource";
    class tOnLoadComplete;

    // The receiving end of load-complete notifications: called with (object, resource,
    // success 0 or 1). It detaches itself from everything when destroyed.
    class tObserver
    {
    public:
        using tFunction = void (*)(void* object, tResource& resource, u32 success);

        tObserver() noexcept = default;
        tObserver(void* object, tFunction function) noexcept : mObject(object), mFunction(function) {}
        ~tObserver() { fDetachAll(); }
        tObserver(const tObserver&) = delete;
        tObserver& operator=(const tObserver&) = delete;

        void fDetachAll() noexcept;
        bool fIsAttached() const noexcept { return mAttachedTo.fCount() != 0; }

        void* mObject = nullptr;
        tFunction mFunction = nullptr;

    private:
        friend class tOnLoadComplete;
        tGrowableArray<tOnLoadComplete*> mAttachedTo;
    };

    class tOnLoadComplete
    {
    public:
        tOnLoadComplete() noexcept = default;
        ~tOnLoadComplete() { fDetachAll(); }
        tOnLoadComplete(const tOnLoadComplete&) = delete;
        tOnLoadComplete& operator=(const tOnLoadComplete&) = delete;

        // An observer already attached is not added twice.
        void fAttach(tObserver& observer);
        void fDetach(tObserver& observer) noexcept;
        void fDetachAll() noexcept;
        // Calls every observer attached when the notification starts, in order; observers
        // attached or detached during the calls do not change this notification.
        void fNotify(tResource& resource, u32 success);
        u32 fObserverCount() const noexcept { return mObservers.fCount(); }

        // When set, each notification detaches every observer before calling them.
        u32 mDetachOnNotify = 0;

    private:
        tGrowableArray<tObserver*> mObservers;
        tGrowableArray<tObserver*> mNotifying;
    };

    using tPriorityChanged = std::function<void(tResource&, u32 priority)>;
    // Told each time a resource's data is unloaded (after the type's unload hook has run and
    // the bytes are gone); the application installs it.
    using tUnloadedHook = void (*)(tResource& resource);
    static void fSetUnloadedHook(tUnloadedHook hook) noexcept;

    static constexpr u8 cNoPriority = 5;

    // Why the last load ended without data, for messages to a person.
    enum class eLoadFailure : u8
    {
        // Loaded, loading, cancelled or never asked to load.
        cNone,
        // The loader could not open or read the file.
        cReadFailed,
        // The bytes arrived and the type's load step refused them.
        cRefused,
        // A file the data references failed to load.
        cSubResourceFailed,
    };

    // Made by the depot only.
    tResource(const tResourceId& id, const tResourceProviderPtr& provider) noexcept;
    ~tResource();
    tResource(const tResource&) = delete;
    tResource& operator=(const tResource&) = delete;

    void fAddRef() noexcept { ++mRefCount; }
    // The last release unloads the resource, takes it out of its depot and destroys it.
    void fRelease() noexcept;
    u32 fRefCount() const noexcept { return mRefCount; }

    const tResourceId& fId() const noexcept { return mId; }
    u32 fLoadPriority() const noexcept { return mLoadPriority; }
    tResourceDepot* fDepot() const noexcept { return mDepot; }
    void fSetDepot(tResourceDepot* depot) noexcept { mDepot = depot; }
    tResourceProvider* fProvider() const noexcept { return mProvider.fGetRawPtr(); }
    tResourceLoader* fLoader() const noexcept { return mLoader; }
    tLoadInPlaceResourceBuffer* fBuffer() const noexcept { return mBuffer.fGetRawPtr(); }
    u64 fTimeStamp() const noexcept { return mTimeStamp; }
    bool fIsWithdrawn() const noexcept { return mWithdrawn != 0; }
    void fSetWithdrawn() noexcept { mWithdrawn = 1; }

    bool fHasData() const noexcept { return mBuffer && mBuffer->fData() != nullptr; }
    bool fIsLoaded() const noexcept
    {
        return fHasData() && mLoader == nullptr && mWaitingForSubResources == 0;
    }
    bool fIsLoading() const noexcept { return mLoader != nullptr || mWaitingForSubResources != 0; }
    bool fIsWaitingForSubResources() const noexcept { return mWaitingForSubResources != 0; }
    eLoadFailure fLoadFailure() const noexcept { return mLoadFailure; }

    // The loaded file's object when the type's load hook accepted the data and the class id
    // is the resource's; null otherwise (raw bytes are never handed out as an object).
    void* fFileObject(Rtti::tClassId classId) const noexcept;
    template <typename T>
    T* fFileAs(Rtti::tClassId classId) const noexcept
    {
        return static_cast<T*>(fFileObject(classId));
    }

    // Makes the load more urgent; never starts a load.
    void fLoad(u32 priority);
    // Starts a load with a loader from the resource's provider.
    void fLoadDefault(const void* requester);
    // The same with the given loader, which the resource takes over or destroys.
    void fLoadWith(const void* requester, tResourceLoader* loader);
    // Attaches the observer and, when no load runs, calls it at once.
    void fCallWhenLoaded(tObserver& observer);
    void fRemoveLoadCallback(tObserver* observer) noexcept;
    void fSetOnPriorityChanged(tPriorityChanged function) { mOnPriorityChanged = std::move(function); }
    // Pumps the loads until this one has ended; returns at once when none runs. Between pumps
    // it sleeps until a file read finishes (or a millisecond has passed); it gives up, the
    // load still running, once the program is asked to stop.
    void fBlockUntilLoaded();
    // The file's full path: the provider's root joined with the id's path.
    tFilePathPtr fGetPath() const noexcept;
    // Drops the data, or asks the running load to cancel.
    void fUnload();
    // Reloads (when `checkTimeStamp`, only when the file's time changed); true when it did.
    bool fReloadIfChanged(bool checkTimeStamp);
    // One depot update of the running load: the loader's result, 3 while it goes on.
    s32 fUpdateLoad();
    void fOnLoaderAttached();
    void fBeginWaitForSubResources() noexcept { mWaitingForSubResources = 1; }
    void fEndWaitForSubResources(u32 success);
    // Whether the loaded data references the target; each resource is visited once.
    bool fDependsOn(const tResource& target, tResourceVisitList& visited) const;
    void fGetSubResources(tResourcePtrArray& out) const;

    // Loader side.
    void fAttachLoader(tResourceLoader* loader) noexcept { mLoader = loader; }
    void fSetBuffer(tLoadInPlaceResourceBuffer* buffer) noexcept { mBuffer = buffer; }
    void fSetTimeStamp(u64 stamp) noexcept { mTimeStamp = stamp; }

    tOnLoadComplete& fOnLoadComplete() noexcept { return mOnLoadComplete; }

private:
    friend class tResourceDepot;

    void fStartLoad(tResourceLoader* loader);
    s32 fFinishLoad(s32 result);
    void fDestroyLoader() noexcept;

    u32 mRefCount = 0;
    tResourceId mId;
    tResourceDepot* mDepot = nullptr;
    tResourceProviderPtr mProvider;
    u8 mLoadPriority = cNoPriority;
    u8 mWaitingForSubResources = 0;
    u8 mInLoadedHook = 0;
    u8 mWithdrawn = 0;
    // Set when the type's load hook accepted the data of the current load.
    u8 mHookAccepted = 0;
    // Set while the resource stands in one of its depot's load queues (which the depot alone
    // changes), so that queueing it does not search the queues.
    u8 mInLoadQueue = 0;
    // Set by the first load request, cleared by an unload: further requests start nothing.
    u8 mLoadRequested = 0;
    eLoadFailure mLoadFailure = eLoadFailure::cNone;
    // Where the resource was last put in its queue: looked at first when it leaves the queue.
    u32 mQueueSlot = 0;
    tOnLoadComplete mOnLoadComplete;
    tPriorityChanged mOnPriorityChanged;
    tResourceLoader* mLoader = nullptr;
    tLoadInPlaceResourceBufferPtr mBuffer;
    u64 mTimeStamp = 0;
};
} // namespace Ekr
