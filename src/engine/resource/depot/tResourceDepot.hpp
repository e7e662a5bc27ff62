#pragma once

// The one place where resources are made and found. The depot keeps a table from resource id
// to resource, making the resource on its first query through the first provider that has the
// file; it queues every loading resource under its load priority and, once per frame, advances
// the loads within a time budget, the most urgent queue first; it follows path redirects; and
// it can log the folder of every queried path (the "logRes" option) for later runs to preload.
// Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFileWriter.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/containers/tHashTable.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceProvider.hpp"
#include "engine/base/files/tInternMemo.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Ekr
{
class tResourceDepot
{
public:
    static constexpr u32 cQueueCount = 5;
    // The file the "logRes" option writes, in the working folder.
    static constexpr const char* cQueryLogName = "resQueries.txt";
    // Its path, spelled as named: a file the program writes for a person, not a data path.
    static tFilePathPtr fQueryLogPath() { return tFilePathPtr(tFilePathPtr::cNoNormalize, cQueryLogName); }

    // Milliseconds from any fixed point; the depot measures its budget with it.
    using tClock = std::function<f64()>;

    struct tQueue
    {
        tGrowableArray<tResource*> mResources;
        // Resources ever put on the queue.
        u32 mQueuedTotal = 0;
        // How many entries at the front one update visits.
        u32 mWindow = 0;
    };

    // A null clock measures with the steady clock.
    explicit tResourceDepot(tClock clock = nullptr);
    ~tResourceDepot();
    tResourceDepot(const tResourceDepot&) = delete;
    tResourceDepot& operator=(const tResourceDepot&) = delete;

    // The resource of the id, made on its first query; null for an empty path, a refused
    // development or source path, or a file that no provider has.
    tResourcePtr fQuery(const tResourceId& id);
    tResourcePtr fQueryLoadBlock(const tResourceId& id, const void* requester);
    // Never returns a resource that is still loading.
    tResourcePtr fQueryLoaded(const tResourceId& id);

    void fAddProvider(const tResourceProviderPtr& provider);
    void fRemoveProvider(tResourceProvider& provider);
    u32 fProviderCount() const noexcept { return mProviders.fCount(); }
    bool fFileExists(const tFilePathPtr& path);

    void fEnqueue(tResource& resource);
    bool fDequeue(tResource& resource);
    void fRemove(tResource& resource);
    bool fIsQueued(const tResource& resource) const noexcept;
    const tQueue& fQueue(u32 priority) const noexcept { return mQueues[priority]; }

    // The per-frame load update.
    void fUpdateLoads();
    void fUpdateProviders();
    // Milliseconds the per-frame update may spend on loads (before any catch-up time).
    void fSetBudgetMs(f32 budget) noexcept { mBudgetMs = budget; }
    f32 fBudgetMs() const noexcept { return mBudgetMs; }
    f32 fCarryMs() const noexcept { return mCarryMs; }
    u32 fQueuedCount() const noexcept;
    // "tResourceDepot loading N resources... { a of b, ... }" and a line feed.
    void fDescribeLoading(std::string& out) const;

    void fAddRedirect(const tFilePathPtr& from, const tFilePathPtr& to);
    void fClearRedirects() noexcept { mRedirects.clear(); }
    tResourceId fApplyRedirects(const tResourceId& id) const;

    void fGatherLoaded(Rtti::tClassId classId, tResourcePtrArray& out) const;
    void fGatherLoadedOfClasses(const Rtti::tClassId* classIds, u32 count, tResourcePtrArray& out) const;
    void fReloadChanged(const Rtti::tClassId* classIds, u32 count);
    void fGatherResources(bool recursive, const tResourceProvider::tGatherCallback& callback,
                          const tPathArray& folders);
    void fListFiles(tPathArray& out, const char* extension, bool recursive, const tPathArray& folders);

    // Closes an open log; with an empty path only that.
    bool fOpenQueryLog(const tFilePathPtr& path);
    bool fIsQueryLogOpen() const noexcept { return mQueryLog.fIsOpen(); }
    // Opens the query log "resQueries.txt" when the command line holds the option "logRes".
    bool fApplyCommandLine(std::string_view commandLine);

    // Observers told through `fNotifyDepotObservers`.
    struct tDepotObserver
    {
        void* mUser = nullptr;
        void (*mCallback)(void* user, tResourceDepot& depot) = nullptr;
    };
    void fAddDepotObserver(tDepotObserver& observer);
    void fRemoveDepotObserver(tDepotObserver& observer) noexcept;
    void fNotifyDepotObservers();

    u32 fResourceCount() const noexcept { return mResources.fCount(); }
    u32 fWithdrawnCount() const noexcept { return mWithdrawn.fCount(); }

private:
    static void fOnProviderAddedResource(void* depot, const tResourceId& id);
    void fLogQuery(const tFilePathPtr& path);
    f64 fNowMs() const;

    tGrowableArray<tResourceProviderPtr> mProviders;
    // Providers removed while fUpdateProviders runs (it may run inside itself), let go when it
    // ends.
    tGrowableArray<tResourceProviderPtr> mRemovedInUpdate;
    u32 mUpdatingProviders = 0;
    // From-path id to {from, to}: both sides in compiled form.
    std::unordered_map<u32, std::pair<tFilePathPtr, tFilePathPtr>> mRedirects;
    // Its nodes come from the global heap: the game makes and drops thousands of resources.
    tHashTable<tResourceId, tResource*, tResourceIdHash> mResources{32};
    tGrowableArray<tResource*> mWithdrawn;
    tQueue mQueues[cQueueCount];
    f32 mBudgetMs = 1.0f;
    f32 mCarryMs = 0.0f;
    tGrowableArray<tDepotObserver*> mDepotObservers;
    tResourceAddedEvent::tObserver mProviderObserver;
    tFileWriter mQueryLog;
    tClock mClock;
    // The paths the loads of its updates interned, kept while anything is queued: the files of
    // one level name the same few paths again and again. Let go once the queues are empty.
    tInternMemo mInternMemo;
};

// A group of resources that must all be loaded, each asked to load as it is added.
class tResourceLoadList
{
public:
    explicit tResourceLoadList(tResourceDepot& depot) noexcept : mDepot(depot) {}

    tResourcePtr fAdd(const tResourceId& id);
    tResourcePtr fAddAtPriority(const tResourceId& id, u32 priority);
    bool fTryAdd(const tResourceId& id) { return static_cast<bool>(fAdd(id)); }
    bool fTryAddAtPriority(const tResourceId& id, u32 priority)
    {
        return static_cast<bool>(fAddAtPriority(id, priority));
    }
    void fCountLoaded(u32& count, u32& loaded) const noexcept;
    bool fIsDone() const noexcept;
    f32 fProgress() const noexcept;
    void fClear() noexcept { mResources.fSetCount(0); }
    const tResourcePtrArray& fResources() const noexcept { return mResources; }

private:
    tResourceDepot& mDepot;
    tResourcePtrArray mResources;
};
} // namespace Ekr
