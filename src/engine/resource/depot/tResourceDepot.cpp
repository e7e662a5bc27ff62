/*
 * Answers queries for game files with shared resource objects, queues their loads by priority and
 * gives those loads a slice of time per update. A query passes the folder refusals and the
 * redirects, then the table of known resources, then the providers in the order they were added;
 * the first one that has the file backs a new resource. The table and the queues hold plain
 * pointers, so a resource has to leave them before it is destroyed. The load list at the end
 * gathers queried resources, holds them by counted reference and reports how far their loads have
 * come.
 */
#include "engine/resource/depot/tResourceDepot.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tEnumNames.hpp"
#include "engine/resource/depot/tResourceLoader.hpp"

#include <algorithm>
#include <chrono>

namespace Ekr
{
namespace
{
// The smallest window of a queue and the step by which it widens, see fUpdateLoads.
tDevVarU32 gMaxResourcePerPriority("Debug_Resources_MaxResourcePerPriority", 16);
// Milliseconds added to the next budget after an update that ran out of time without finishing a
// load.
tDevVarFloat gCatchupTimeMs("Debug_Resources_CatchupTimeMs", 1.0f);
tDevVarBool gTimingOverride("Debug_Resources_Timing_Override", false);
tDevVarFloat gTimingMilliseconds("Debug_Resources_Timing_Milliseconds", 1.0f, 0.0f, 100000000.0f, 1);
tDevVarBool gRefuseDevFiles("Debug_Resources_RefuseDevFiles", false);
tDevVarBool gRefuseSrcFiles("Debug_Resources_RefuseSrcFiles", true);
tDevVarBool gRenderResources("Debug_Stats_RenderResources", true);
// Resources the load update visits between two reads of the steady clock.
constexpr u32 cClockStride = 4;

// The report levels of the depot's error-report variables; this system issues no text for
// them.
const tEnumNames& fReportLevels()
{
    static const char* const cNames[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames levels("", cNames, 4);
    return levels;
}

// The variables are function-local statics, so they come into being on the first query and later
// calls cost only the check that they exist.
void fRegisterRefusalReports()
{
    static tDevVarEnum devFile("Debug_Resources_RefusedDevFile", 2, fReportLevels());
    static tDevVarEnum srcFile("Debug_Resources_RefusedSrcFile", 2, fReportLevels());
}

void fRegisterQueryLoadedReports()
{
    static tDevVarEnum loading("Resources_Errors_QueryLoadedLoading", 2, fReportLevels());
    static tDevVarEnum notLoading("Resources_Errors_QueryLoadedNotLoading", 3, fReportLevels());
}

// Whether the path's folder begins with the mark or holds a folder whose name begins with it.
bool fIsInMarkedFolder(const tFilePathPtr& path, char mark)
{
    const std::string_view text = path.fParentDirectoryText();
    if (text.empty())
    {
        return false;
    }
    // Each place the mark stands, whether it begins the text or follows a separator.
    for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark, at + 1))
    {
        if (at == 0 || text[at - 1] == '/' || text[at - 1] == '\\')
        {
            return true;
        }
    }
    return false;
}
} // namespace

tResourceDepot::tResourceDepot(tClock clock) : mClock(std::move(clock))
{
    mProviderObserver.mUser = this;
    mProviderObserver.mCallback = &tResourceDepot::fOnProviderAddedResource;
}

// Resources and providers are counted and may outlive the depot. Clearing the back pointers keeps
// a later last release from calling into a destroyed depot, and disconnecting keeps a provider
// from notifying an observer that is gone.
tResourceDepot::~tResourceDepot()
{
    for (auto& [id, resource] : mResources)
    {
        resource->fSetDepot(nullptr);
    }
    for (tResource* resource : mWithdrawn)
    {
        resource->fSetDepot(nullptr);
    }
    for (tResourceProviderPtr& provider : mProviders)
    {
        provider->mOnResourceAdded.fDisconnect(mProviderObserver);
    }
}

// Only differences between two readings have a meaning; the steady clock has no fixed starting
// point.
f64 tResourceDepot::fNowMs() const
{
    if (mClock)
    {
        return mClock();
    }
    return std::chrono::duration<f64, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Writes the folder of the queried file, not its name: "a/b//c.x" gives the line "a/b". A path
// without a separator writes nothing.
void tResourceDepot::fLogQuery(const tFilePathPtr& path)
{
    const std::string_view text = path.fView();
    const std::size_t separator = text.find_last_of("/\\");
    if (separator == std::string_view::npos)
    {
        return;
    }
    std::string_view folder = text.substr(0, separator + 1);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
    {
        folder.remove_suffix(1);
    }
    mQueryLog.fWrite(folder.data(), static_cast<u32>(folder.size()));
    mQueryLog.fWrite("\n", 1);
    mQueryLog.fFlush();
}

// Starts no load; it finds or makes the resource. The result is null for a null id, a refused
// folder or a file that no provider has. The log and the refusals see the path as it was asked
// for, before redirects.
tResourcePtr tResourceDepot::fQuery(const tResourceId& query)
{
    if (query.fIsNull())
    {
        return {};
    }
    if (mQueryLog.fIsOpen())
    {
        fLogQuery(query.mPath);
    }
    fRegisterRefusalReports();
    if (gRefuseDevFiles && fIsInMarkedFolder(query.mPath, '_'))
    {
        return {};
    }
    if (gRefuseSrcFiles && fIsInMarkedFolder(query.mPath, '~'))
    {
        return {};
    }
    // Without redirects the id is the query's: no copy of its path to take and let go.
    tResourceId redirected;
    if (!mRedirects.empty())
    {
        redirected = fApplyRedirects(query);
    }
    const tResourceId& id = mRedirects.empty() ? query : redirected;
    // A known resource is returned without asking the providers, so every holder of an id shares
    // one object and one copy of the data.
    if (tResource* const* found = mResources.fFind(id))
    {
        return *found;
    }
    for (tResourceProviderPtr& provider : mProviders)
    {
        if (provider->fFileExists(id.mPath))
        {
            auto* resource = new tResource(id, provider);
            if (resource == nullptr)
            {
                return {};
            }
            // The table takes no counted reference: the returned pointer is the first one, and
            // fRemove takes the entry out again when the resource goes.
            mResources.fInsert(id, resource);
            resource->fSetDepot(this);
            return resource;
        }
    }
    return {};
}

// A non-null result means that the file was found, not that it loaded. The load may have failed,
// or the wait may have been given up, so callers have to check fIsLoaded.
tResourcePtr tResourceDepot::fQueryLoadBlock(const tResourceId& id, const void* requester)
{
    tResourcePtr resource = fQuery(id);
    if (resource)
    {
        resource->fLoadDefault(requester);
        resource->fBlockUntilLoaded();
    }
    return resource;
}

tResourcePtr tResourceDepot::fQueryLoaded(const tResourceId& id)
{
    tResourcePtr resource = fQuery(id);
    if (!resource)
    {
        return resource;
    }
    fRegisterQueryLoadedReports();
    // A load already running is waited for first; a new one is requested only if that leaves the
    // resource without usable data.
    if (resource->fIsLoading())
    {
        resource->fBlockUntilLoaded();
    }
    if (!resource->fIsLoaded())
    {
        resource->fLoadDefault(this);
        resource->fBlockUntilLoaded();
    }
    return resource;
}

// The order of adding is the order of precedence: when two providers have the same file, the
// earlier one supplies it.
void tResourceDepot::fAddProvider(const tResourceProviderPtr& provider)
{
    if (!provider)
    {
        return;
    }
    mProviders.fPushBack(provider);
    provider->mOnResourceAdded.fConnect(mProviderObserver);
}

void tResourceDepot::fRemoveProvider(tResourceProvider& provider)
{
    // Disconnecting comes first because erasing the list's entry may drop the last reference and
    // destroy the provider.
    provider.mOnResourceAdded.fDisconnect(mProviderObserver);
    for (u32 i = 0; i < mProviders.fCount(); ++i)
    {
        if (mProviders[i].fGetRawPtr() == &provider)
        {
            // Inside an update the provider may be the one whose fUpdate is running further up the
            // stack, so a reference is kept until that update is over.
            if (mUpdatingProviders != 0)
            {
                mRemovedInUpdate.fPushBack(mProviders[i]);
            }
            mProviders.fEraseOrdered(i);
            return;
        }
    }
}

bool tResourceDepot::fFileExists(const tFilePathPtr& path)
{
    for (tResourceProviderPtr& provider : mProviders)
    {
        if (provider->fFileExists(path))
        {
            return true;
        }
    }
    return false;
}

bool tResourceDepot::fIsQueued(const tResource& resource) const noexcept
{
    return resource.mInLoadQueue != 0;
}

// Queueing a resource twice, or at a priority that has no queue, does nothing. The queued total
// counts entries ever put in and does not fall when they leave.
void tResourceDepot::fEnqueue(tResource& resource)
{
    if (fIsQueued(resource) || resource.fLoadPriority() >= cQueueCount)
    {
        return;
    }
    tQueue& queue = mQueues[resource.fLoadPriority()];
    resource.mQueueSlot = queue.mResources.fCount();
    queue.mResources.fPushBack(&resource);
    resource.mInLoadQueue = 1;
    ++queue.mQueuedTotal;
}

// Looks only in the queue of the current priority, so a change of priority has to dequeue before
// the value changes. In [A, B, C, D], taking out B moves D into slot 1 and records it. If
// fUpdateLoads then erases A in order, the queue is [D, C]: D still has slot 1 recorded, but C
// stands there, so the search finds D at 0.
bool tResourceDepot::fDequeue(tResource& resource)
{
    const u32 priority = resource.fLoadPriority();
    if (priority >= cQueueCount || resource.mInLoadQueue == 0)
    {
        return false;
    }
    tGrowableArray<tResource*>& queue = mQueues[priority].mResources;
    // The slot it was put in holds it unless an ordered erase in front of it moved it.
    const u32 slot = resource.mQueueSlot;
    tResource** found =
        slot < queue.fCount() && queue[slot] == &resource ? &queue[slot] : queue.fFind(&resource);
    if (found == nullptr)
    {
        return false;
    }
    const u32 index = static_cast<u32>(found - queue.fBegin());
    queue.fErase(index);
    if (index < queue.fCount())
    {
        // The last entry took its place.
        queue[index]->mQueueSlot = index;
    }
    resource.mInLoadQueue = 0;
    return true;
}

void tResourceDepot::fRemove(tResource& resource)
{
    resource.fSetDepot(nullptr);
    // Only a withdrawn resource stands in the withdrawn list: others skip searching it.
    if (tResource** found = resource.fIsWithdrawn() ? mWithdrawn.fFind(&resource) : nullptr)
    {
        mWithdrawn.fErase(static_cast<u32>(found - mWithdrawn.fBegin()));
        return;
    }
    // The pointer is compared as well as the id, because after a withdrawal the same id may belong
    // to a newer resource whose entry must stay.
    if (tResource* const* entry = mResources.fFind(resource.fId()); entry != nullptr && *entry == &resource)
    {
        mResources.fErase(resource.fId());
    }
}

// Visits the queues from the most urgent down until each window is done or the budget is spent.
// Time is tested after a resource's update, so even a budget of 0 lets one queued resource advance
// per call.
void tResourceDepot::fUpdateLoads()
{
    // The loads finished here share the depot's memo of paths; once nothing is queued (the
    // level's files are in), its references go.
    struct tMemoUse
    {
        explicit tMemoUse(tResourceDepot& depot) noexcept : mDepot(depot), mScope(depot.mInternMemo) {}
        ~tMemoUse()
        {
            if (mDepot.mInternMemo.fCount() != 0 && mDepot.fQueuedCount() == 0)
            {
                mDepot.mInternMemo.fClear();
            }
        }
        tResourceDepot& mDepot;
        tInternMemo::tScope mScope;
    } const memoUse(*this);
    // The override replaces the carried time too, so the budget then stays the same from update to
    // update.
    const f64 budget = gTimingOverride ? gTimingMilliseconds.mValue : mBudgetMs + mCarryMs;
    const u32 step = gMaxResourcePerPriority.mValue;
    bool timeUp = false;
    u32 finished = 0;
    u32 sinceClockRead = 0;
    // While the first queue has entries, the others get no time at all.
    const u32 queueCount = mQueues[0].mResources.fCount() != 0 ? 1 : cQueueCount;
    // The steady clock is first read only when the update may visit enough resources to look at
    // it again: a caller waiting for one load (fBlockUntilLoaded) updates the one resource of
    // the urgent queue many times over, and would pay a clock read for each.
    u32 queued = 0;
    for (u32 priority = 0; priority < queueCount; ++priority)
    {
        queued += mQueues[priority].mResources.fCount();
    }
    bool clockStarted = mClock || queued >= cClockStride;
    f64 start = clockStarted ? fNowMs() : 0.0;
    for (u32 priority = 0; priority < queueCount && !timeUp; ++priority)
    {
        tQueue& queue = mQueues[priority];
        tGrowableArray<tResource*>& entries = queue.mResources;
        // The window is how many entries from the front get a visit. With a step of 16 and 40
        // entries it starts at 16, and after updates in which nothing changes it grows to 32 and
        // then to 40, held to the queue's length. An empty queue sets it to 0, so the next burst
        // starts from the step again.
        queue.mWindow = std::min(std::max(queue.mWindow, step), entries.fCount());
        const u32 countBefore = entries.fCount();
        if (countBefore == 0)
        {
            continue;
        }
        bool changed = false;
        for (u32 k = 0; !timeUp && k < queue.mWindow && k < entries.fCount(); ++k)
        {
            // The queue's pointer is not counted. Load callbacks may drop the last outside
            // reference, and this one keeps the resource alive until its entry has been dealt
            // with.
            const tResourcePtr resource(entries[k]);
            const s32 result = resource->fUpdateLoad();
            if (result != tResourceLoader::cInProgress)
            {
                // The resource may have left the queue already (an unload, a new priority).
                if (k < entries.fCount() && entries[k] == resource.fGetRawPtr())
                {
                    // A window over the whole queue shrinks with it. A smaller one keeps its size,
                    // so the entry that slides in is visited in this pass too: with 40 entries, a
                    // window of 16 and one finished load, 17 resources get their turn if time
                    // allows.
                    if (queue.mWindow == entries.fCount())
                    {
                        --queue.mWindow;
                    }
                    // The ordered erase keeps the remaining loads in the order they were queued,
                    // at the price of outdated slots in the entries behind, which fDequeue copes
                    // with.
                    entries.fEraseOrdered(k);
                    resource->mInLoadQueue = 0;
                    // At k = 0 the unsigned value wraps to its maximum and the loop's increment
                    // brings it back to 0, so the entry that moved up is visited next.
                    --k;
                }
                changed = true;
                ++finished;
            }
            // The steady clock is read after every few resources (a read costs about as much as
            // the update of a small file): the budget is kept within a few updates. An injected
            // clock is read after each resource, as the budget's callers expect.
            if (mClock || ++sinceClockRead == cClockStride)
            {
                sinceClockRead = 0;
                if (clockStarted)
                {
                    timeUp = fNowMs() - start >= budget;
                }
                else
                {
                    // Resources queued during the update (sub-resources): the budget counts
                    // from here.
                    start = fNowMs();
                    clockStarted = true;
                }
            }
        }
        // Slow loads widen the window so that more of them progress side by side. Any finished
        // load, or a change in the queue's length, narrows it by one, down to the step.
        if (!changed && entries.fCount() == countBefore)
        {
            queue.mWindow += step;
        }
        else if (queue.mWindow > step)
        {
            --queue.mWindow;
        }
    }
    // Gives a load too big for the budget more time on each try: with a catch-up of 1 ms, a budget
    // of 2 ms becomes 3, then 4. The first update that finishes a load or ends within its time
    // resets this.
    if (timeUp && finished == 0)
    {
        mCarryMs += gCatchupTimeMs.mValue;
    }
    else
    {
        mCarryMs = 0.0f;
    }
}

// The count allows nested updates, as when a provider's update waits for a load; only the
// outermost one lets the removed providers go.
void tResourceDepot::fUpdateProviders()
{
    // A provider removed during an update is kept (mRemovedInUpdate) until the update ends,
    // rather than each provider held by a counted reference of its own for its call: a caller
    // waiting for a load updates the providers between every look at it.
    struct tUpdating
    {
        explicit tUpdating(tResourceDepot& depot) noexcept : mDepot(depot) { ++mDepot.mUpdatingProviders; }
        ~tUpdating()
        {
            if (--mDepot.mUpdatingProviders == 0 && mDepot.mRemovedInUpdate.fCount() != 0)
            {
                // Let go outside the list: a provider's destructor may come back to the depot.
                tGrowableArray<tResourceProviderPtr> removed;
                removed.fSwap(mDepot.mRemovedInUpdate);
            }
        }
        tResourceDepot& mDepot;
    } const updating(*this);
    // Goes by index because an update may add or remove providers, which can move the array and
    // would invalidate iterators.
    for (u32 i = 0; i < mProviders.fCount(); ++i)
    {
        mProviders[i]->fUpdate();
    }
}

u32 tResourceDepot::fQueuedCount() const noexcept
{
    u32 count = 0;
    for (const tQueue& queue : mQueues)
    {
        count += queue.mResources.fCount();
    }
    return count;
}

void tResourceDepot::fDescribeLoading(std::string& out) const
{
    if (!gRenderResources)
    {
        return;
    }
    out += "tResourceDepot loading " + std::to_string(fQueuedCount()) + " resources... { ";
    for (u32 priority = 0; priority < cQueueCount; ++priority)
    {
        if (priority != 0)
        {
            out += ", ";
        }
        out += std::to_string(mQueues[priority].mResources.fCount()) + " of " +
               std::to_string(mQueues[priority].mQueuedTotal);
    }
    out += " }\n";
}

// Both paths go through the same conversion as resource ids, so they compare and look up alike. A
// redirect to itself is dropped, and a second one from the same path replaces the first.
void tResourceDepot::fAddRedirect(const tFilePathPtr& from, const tFilePathPtr& to)
{
    const tResourceId fromId = fResourceIdFromPath(from);
    const tResourceId toId = fResourceIdFromPath(to);
    if (fromId.mPath == toId.mPath)
    {
        return;
    }
    mRedirects[fromId.mPath.fId()] = {fromId.mPath, toId.mPath};
}

// Follows chains, so with A to B and B to C a query for A ends at C. Only the path changes; the
// class id stays that of the query.
tResourceId tResourceDepot::fApplyRedirects(const tResourceId& id) const
{
    tResourceId result = id;
    // A cycle of redirects stops where it would come round again.
    for (std::size_t followed = 0; followed <= mRedirects.size(); ++followed)
    {
        const auto found = mRedirects.find(result.mPath.fId());
        if (found == mRedirects.end())
        {
            break;
        }
        result.mPath = found->second.second;
    }
    return result;
}

// Appends to the list without clearing it. Withdrawn resources are left out, as they are no longer
// in the table.
void tResourceDepot::fGatherLoaded(Rtti::tClassId classId, tResourcePtrArray& out) const
{
    for (const auto& [id, resource] : mResources.fMap())
    {
        if (id.mClassId == classId && resource->fIsLoaded())
        {
            out.fPushBack(tResourcePtr(resource));
        }
    }
}

// A class id given twice lists its resources twice.
void tResourceDepot::fGatherLoadedOfClasses(const Rtti::tClassId* classIds, u32 count,
                                            tResourcePtrArray& out) const
{
    for (u32 i = 0; i < count; ++i)
    {
        fGatherLoaded(classIds[i], out);
    }
}

void tResourceDepot::fReloadChanged(const Rtti::tClassId* classIds, u32 count)
{
    // The candidates are gathered with counted references before any reload, because a reload may
    // query or release resources and so change the table being walked.
    tResourcePtrArray candidates;
    fGatherLoadedOfClasses(classIds, count, candidates);
    for (tResourcePtr& resource : candidates)
    {
        resource->fReloadIfChanged(true);
    }
}

void tResourceDepot::fGatherResources(bool recursive, const tResourceProvider::tGatherCallback& callback,
                                      const tPathArray& folders)
{
    for (tResourceProviderPtr& provider : mProviders)
    {
        provider->fGatherResources(recursive, callback, folders);
    }
}

// The lists are appended provider by provider without removing duplicates, so a path that two
// providers list appears twice.
void tResourceDepot::fListFiles(tPathArray& out, const char* extension, bool recursive,
                                const tPathArray& folders)
{
    for (tResourceProviderPtr& provider : mProviders)
    {
        tPathArray found;
        provider->fListFiles(found, extension, recursive, folders);
        for (const tFilePathPtr& path : found)
        {
            out.fPushBack(path);
        }
    }
}

// The old log is closed first in every case, so an empty path simply turns logging off.
bool tResourceDepot::fOpenQueryLog(const tFilePathPtr& path)
{
    mQueryLog.fClose();
    if (path.fEmpty())
    {
        return false;
    }
    return mQueryLog.fOpen(path, false);
}

// In "game -logRes" the words are "game" and "logRes" once the dash is stripped. The match is
// case-sensitive and words end only at spaces. The result tells whether the log opened, so false
// can also mean that the option was there and the open failed.
bool tResourceDepot::fApplyCommandLine(std::string_view commandLine)
{
    // The option is a word of its own, with or without a leading dash.
    std::size_t at = 0;
    while (at < commandLine.size())
    {
        const std::size_t end = std::min(commandLine.find(' ', at), commandLine.size());
        std::string_view word = commandLine.substr(at, end - at);
        while (!word.empty() && (word.front() == '-' || word.front() == '/'))
        {
            word.remove_prefix(1);
        }
        if (word == "logRes")
        {
            return fOpenQueryLog(fQueryLogPath());
        }
        at = end + 1;
    }
    return false;
}

void tResourceDepot::fAddDepotObserver(tDepotObserver& observer)
{
    if (mDepotObservers.fFind(&observer) == nullptr)
    {
        mDepotObservers.fPushBack(&observer);
    }
}

void tResourceDepot::fRemoveDepotObserver(tDepotObserver& observer) noexcept
{
    mDepotObservers.fFindAndErase(&observer);
}

void tResourceDepot::fNotifyDepotObservers()
{
    // The copy lets callbacks add or remove observers. One removed during the calls is still
    // called from the copy, so it has to stay alive until the notification ends.
    const tGrowableArray<tDepotObserver*> snapshot = mDepotObservers;
    for (tDepotObserver* observer : snapshot)
    {
        if (observer->mCallback != nullptr)
        {
            observer->mCallback(observer->mUser, *this);
        }
    }
}

// Called when a provider gains a file. A resource already known under that id is withdrawn: its
// holders keep it and its data, while the next query finds no entry and asks the providers afresh.
void tResourceDepot::fOnProviderAddedResource(void* user, const tResourceId& id)
{
    auto& depot = *static_cast<tResourceDepot*>(user);
    tResource* const* found = depot.mResources.fFind(id);
    if (found == nullptr)
    {
        return;
    }
    tResource* resource = *found;
    resource->fSetWithdrawn();
    // The depot still has to reach the withdrawn resource, to clear its back pointer if the depot
    // is destroyed first.
    depot.mWithdrawn.fPushBack(resource);
    depot.mResources.fErase(id);
}

// ---- tResourceLoadList ----

tResourcePtr tResourceLoadList::fAdd(const tResourceId& id)
{
    return fAddAtPriority(id, tResource::cNoPriority);
}

// A file that is not found is not added, so the list does not wait for it. Adding an id twice adds
// two entries, which count twice in the progress.
tResourcePtr tResourceLoadList::fAddAtPriority(const tResourceId& id, u32 priority)
{
    if (id.fIsNull())
    {
        return {};
    }
    tResourcePtr resource = mDepot.fQuery(id);
    if (resource)
    {
        // The priority is set first so that it is already in place when the load starts; this call
        // alone starts nothing.
        resource->fLoad(priority);
        resource->fLoadDefault(this);
        mResources.fPushBack(resource);
    }
    return resource;
}

// A resource whose load failed has no data and counts as not loaded, so it holds back fIsDone and
// fProgress.
void tResourceLoadList::fCountLoaded(u32& count, u32& loaded) const noexcept
{
    count = mResources.fCount();
    loaded = 0;
    for (const tResourcePtr& resource : mResources)
    {
        loaded += resource->fIsLoaded() ? 1 : 0;
    }
}

// An empty list is done, as 0 equals 0.
bool tResourceLoadList::fIsDone() const noexcept
{
    u32 count = 0;
    u32 loaded = 0;
    fCountLoaded(count, loaded);
    return count == loaded;
}

f32 tResourceLoadList::fProgress() const noexcept
{
    u32 count = 0;
    u32 loaded = 0;
    fCountLoaded(count, loaded);
    // The empty case avoids dividing 0 by 0 and agrees with fIsDone. Three loaded out of four give
    // 0.75.
    return count == 0 ? 1.0f : static_cast<f32>(loaded) / static_cast<f32>(count);
}
} // namespace Ekr
