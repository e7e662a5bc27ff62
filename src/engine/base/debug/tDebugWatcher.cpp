/*
 * Keeps one watcher per key in a registry shared by the whole process and builds the memory report
 * from it. Constructions and destructions touch just their own watcher: an atomic count, and a set
 * of addresses under that watcher's lock. Finding a watcher and writing the report take the
 * registry's lock instead, so counts may change while a report is being made.
 */
#include "engine/base/debug/tDebugWatcher.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace Ekr
{
namespace
{
struct tWatcherRegistry
{
    std::mutex mLock;
    // In order of registration, newest last; the report sorts its own copy.
    std::map<uintptr_t, std::unique_ptr<tDebugWatcher>> mWatchers;
    // Plain pointers in order of registration; the map above owns the watchers. They stay valid
    // because no entry is erased from the map and each watcher has its own allocation.
    std::vector<tDebugWatcher*> mList;
};

tWatcherRegistry& fWatcherRegistry()
{
    static tNeverDestroyed<tWatcherRegistry> registry;
    return registry.fGet();
}

tDevVarBool gWatcherVisible("Debug_Watcher_Visible", false);
tDevVarBool gWatcherSortByCount("Debug_Watcher_SortByCount", false);
} // namespace

// The initialisers rely on the order of the members in the class: mName comes before the two names
// built from it, and those before the dev variables that receive their characters. Reordering the
// members would read strings that are not built yet.
tDebugWatcher::tDebugWatcher(u32 objectSize, const char* name, u32 addressOffset, uintptr_t key)
    : mObjectSize(objectSize), mAddressOffset(addressOffset), mName(name != nullptr ? name : ""), mKey(key),
      mVisibleName("Debug_Watcher_Visible_" + mName), mCollectName("Debug_Watcher_Collect_" + mName),
      mVisible(mVisibleName.c_str(), false), mCollect(mCollectName.c_str(), false)
{
}

tDebugWatcher::~tDebugWatcher() = default;

void tDebugWatcher::fOnConstruct(uintptr_t address)
{
    // Relaxed order is enough because the count guards no other data.
    mLiveCount.fetch_add(1, std::memory_order_relaxed);
    if (mCollect)
    {
        std::lock_guard lock(mLock);
        mAddresses.insert(address);
    }
}

void tDebugWatcher::fOnDestruct(uintptr_t address)
{
    mLiveCount.fetch_sub(1, std::memory_order_relaxed);
    std::lock_guard lock(mLock);
    mAddresses.erase(address);
}

bool tDebugWatcher::fIsCollected(uintptr_t address) const
{
    std::lock_guard lock(mLock);
    return mAddresses.count(address) != 0;
}

std::unordered_set<uintptr_t> tDebugWatcher::fCollectedObjects() const
{
    std::lock_guard lock(mLock);
    std::unordered_set<uintptr_t> objects;
    for (const uintptr_t address : mAddresses)
    {
        objects.insert(address - mAddressOffset);
    }
    return objects;
}

void tDebugWatcher::fWriteLine(tFixedString* text) const
{
    if (!mVisible || text == nullptr)
    {
        return;
    }
    const s32 count = fLiveCount();
    const u32 bytes = static_cast<u32>(count) * mObjectSize;
    text->fAppend("[");
    text->fAppend(mName.c_str());
    text->fAppend("] x");
    text->fAppendInt(count);
    text->fAppend(" = ");
    // 1500 objects of 200 bytes are 300,000 bytes, which is 0.286 of 1,048,576 and is written as
    // 0.29.
    text->fAppendFixed({static_cast<f32>(bytes) * (1.0f / 1048576.0f), '.', 2});
    text->fAppend("MB\n");
}

tDebugWatcher& fWatcherFor(u32 objectSize, const char* name, u32 addressOffset, uintptr_t key, bool, bool)
{
    tWatcherRegistry& registry = fWatcherRegistry();
    std::lock_guard lock(registry.mLock);
    // A new key yields an empty pointer here, which marks the watcher as still to be made. The
    // lock is held throughout, so two threads asking for the same key get the same watcher.
    std::unique_ptr<tDebugWatcher>& watcher = registry.mWatchers[key];
    if (!watcher)
    {
        watcher = std::make_unique<tDebugWatcher>(objectSize, name, addressOffset, key);
        registry.mList.push_back(watcher.get());
    }
    return *watcher;
}

void fWriteWatcherReport(tFixedString* text)
{
    tWatcherRegistry& registry = fWatcherRegistry();
    std::lock_guard lock(registry.mLock);
    const bool byCount = gWatcherSortByCount;
    std::vector<std::pair<u32, const tDebugWatcher*>> sorted;
    sorted.reserve(registry.mList.size());
    for (const tDebugWatcher* watcher : registry.mList)
    {
        // The sort value is read once per watcher, because a count changing on another thread
        // during the sort would make the comparisons contradict each other.
        const u32 count = static_cast<u32>(watcher->fLiveCount());
        sorted.emplace_back(byCount ? count : count * watcher->fObjectSize(), watcher);
    }
    // Stable, so watchers with equal values stay in order of registration.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : sorted)
    {
        entry.second->fWriteLine(text);
    }
}

bool fWatcherReportVisible() noexcept
{
    return gWatcherVisible;
}
} // namespace Ekr
