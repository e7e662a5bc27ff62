/*
 * Keeps a live-object count per watched class and, while a watcher's collect variable is on, the
 * addresses of the objects constructed. fWatcherFor creates one watcher per key in a shared
 * registry that never drops one; constructors and destructors then feed it through fOnConstruct
 * and fOnDestruct. The dump commands turn the collected addresses into sorted lists, asking
 * installed hooks about owners, roots and script references, and the report writes a line per
 * visible watcher. The registry, the hooks and each watcher's address set have separate locks, and
 * the hooks are called with none of the three held.
 */
#include "engine/base/memory/tDebugWatcher.hpp"

#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"

#include <algorithm>
#include <cinttypes>
#include <map>
#include <vector>

namespace Ekr
{
namespace
{
// The map owns the watchers and the list only points to them. As nothing is ever erased, a
// reference or pointer to a watcher stays good after mLock is released.
struct tWatcherRegistry
{
    std::mutex mLock;
    // In order of registration, newest last; the report sorts its own copy.
    std::map<uintptr_t, std::unique_ptr<tDebugWatcher>> mWatchers;
    std::vector<tDebugWatcher*> mList;
};

tWatcherRegistry& fWatcherRegistry()
{
    // Never destroyed, so objects that die during static destruction can still reach their
    // watcher.
    static tNeverDestroyed<tWatcherRegistry> registry;
    return registry.fGet();
}

// Read only by fWatcherReportVisible; the log command writes its report whatever this is set to.
tDevVarBool gWatcherVisible("Debug_Watcher_Visible", false);
tDevVarBool gWatcherSortByCount("Debug_Watcher_SortByCount", false);

std::mutex gWatcherHooksLock;
tWatcherDumpHooks gWatcherHooks;
// Their addresses are the script holders' registry keys.
const char cWatcherScriptHolderKeys[2] = {};

std::vector<uintptr_t> fWatcherSorted(std::unordered_set<uintptr_t>&& objects)
{
    // Sorting gives repeated dumps of the same objects the same order, which the unordered set
    // would not.
    std::vector<uintptr_t> sorted(objects.begin(), objects.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The commands log a line per object gathered, "[class] what 0xaddress", and the list stays with
// the watcher for a debugger.
template <std::vector<uintptr_t> (tDebugWatcher::*tDump)() const>
void fWatcherRunDump(void* context, tDevVarCallbackArgs&)
{
    // The context is the `this` that the watcher's constructor put into the callback, so a watcher
    // must stay at its address for as long as its commands exist.
    tDebugWatcher& watcher = *static_cast<tDebugWatcher*>(context);
    watcher.fRunDump(tDump);
    const char* what = "object";
    if constexpr (tDump == &tDebugWatcher::fDumpLogicOwners)
    {
        what = "owner entity";
    }
    else if constexpr (tDump == &tDebugWatcher::fDumpRoots)
    {
        what = "root entity";
    }
    else if constexpr (tDump == &tDebugWatcher::fDumpScriptReferences)
    {
        what = "script holder";
    }
    for (const uintptr_t object : watcher.fLastDump())
    {
        fLogRaw(LOG_GROUP_MEMORY, "[%s] %s 0x%016" PRIXPTR "\n", watcher.fName().c_str(), what, object);
    }
}

// "Debug_Watcher_DumpToLog": the report as the overlay shows it, into the log.
void fLogWatcherReport(void*, tDevVarCallbackArgs&)
{
    tFixedStringN<1024> text(true);
    fWriteWatcherReport(&text);
    const std::string_view lines = text.fView();
    if (!lines.empty())
    {
        // The precision passes the length along, so the view need not end in a null character.
        fLogRaw(LOG_GROUP_MEMORY, "%.*s", static_cast<int>(lines.size()), lines.data());
    }
}

tDevVarCallback gWatcherDumpToLog("Debug_Watcher_DumpToLog", "Dump", {nullptr, &fLogWatcherReport});
} // namespace

void fSetWatcherDumpHooks(const tWatcherDumpHooks& hooks)
{
    std::lock_guard lock(gWatcherHooksLock);
    gWatcherHooks = hooks;
}

tWatcherDumpHooks fWatcherDumpHooks()
{
    std::lock_guard lock(gWatcherHooksLock);
    // Returns a copy, so a caller can run the hooks after the lock is released and a concurrent
    // fSetWatcherDumpHooks cannot change them halfway through a dump.
    return gWatcherHooks;
}

uintptr_t fScriptHolderWatcherKey(u32 kind) noexcept
{
    // Two elements of one array have different addresses, so the two kinds get different keys. Any
    // kind other than 0 maps to the second.
    return reinterpret_cast<uintptr_t>(&cWatcherScriptHolderKeys[kind != 0 ? 1 : 0]);
}

// The variables and commands are given c_str() of the name members, so those strings have to be
// built first and stay unchanged. A watcher named "Foo" gets "Debug_Watcher_Visible_Foo" and so
// on; a null name counts as empty.
tDebugWatcher::tDebugWatcher(u32 objectSize, const char* name, u32 addressOffset, uintptr_t key, bool isLogic,
                             bool isEntity)
    : mObjectSize(objectSize), mAddressOffset(addressOffset), mName(name != nullptr ? name : ""), mKey(key),
      mVisibleName("Debug_Watcher_Visible_" + mName), mCollectName("Debug_Watcher_Collect_" + mName),
      mVisible(mVisibleName.c_str(), false), mCollect(mCollectName.c_str(), false),
      mDumpLogicOwnersName("Debug_Watcher_DumpLogicOwnerEntityCallstacks_" + mName),
      mDumpRootsName("Debug_Watcher_DumpRootEntityCallstacks_" + mName),
      mDumpAllName("Debug_Watcher_DumpCallstacks_" + mName),
      mDumpScriptName("Debug_Watcher_DumpScriptReferences_" + mName)
{
    // An entity gets the root dump instead of the owner dump, even when it is flagged as logic
    // too. The other two dumps exist for every watcher.
    if (isLogic && !isEntity)
    {
        mDumpLogicOwners = std::make_unique<tDevVarCallback>(
            mDumpLogicOwnersName.c_str(), "Dump",
            tDevVarCallbackAction{this, &fWatcherRunDump<&tDebugWatcher::fDumpLogicOwners>});
    }
    if (isEntity)
    {
        mDumpRoots = std::make_unique<tDevVarCallback>(
            mDumpRootsName.c_str(), "Dump",
            tDevVarCallbackAction{this, &fWatcherRunDump<&tDebugWatcher::fDumpRoots>});
    }
    mDumpAll = std::make_unique<tDevVarCallback>(
        mDumpAllName.c_str(), "Dump",
        tDevVarCallbackAction{this, &fWatcherRunDump<&tDebugWatcher::fDumpAll>});
    mDumpScript = std::make_unique<tDevVarCallback>(
        mDumpScriptName.c_str(), "Dump",
        tDevVarCallbackAction{this, &fWatcherRunDump<&tDebugWatcher::fDumpScriptReferences>});
}

tDebugWatcher::~tDebugWatcher() = default;

void tDebugWatcher::fOnConstruct(uintptr_t address)
{
    // Relaxed order is enough, since no other data is published through the count.
    mLiveCount.fetch_add(1, std::memory_order_relaxed);
    // Objects constructed while collecting is off are counted but never show up in a dump, even if
    // it is switched on later.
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
    // Done even with collecting off, because the address may have been recorded while it was on
    // and would otherwise outlive its object in the set. Erasing an unknown address does nothing.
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
        // Moves from the address reported to the start of the object: with an offset of 0x10,
        // 0x1010 becomes 0x1000.
        objects.insert(address - mAddressOffset);
    }
    return objects;
}

std::vector<uintptr_t> tDebugWatcher::fDumpAll() const
{
    return fWatcherSorted(fCollectedObjects());
}

std::vector<uintptr_t> tDebugWatcher::fDumpLogicOwners() const
{
    const tWatcherDumpHooks hooks = fWatcherDumpHooks();
    std::unordered_set<uintptr_t> owners;
    if (hooks.mLogicOwner != nullptr)
    {
        for (const uintptr_t logic : fCollectedObjects())
        {
            // An owner of 0 is skipped, and an owner of several logic objects is listed once
            // because the set drops duplicates.
            if (const uintptr_t owner = hooks.mLogicOwner(logic))
            {
                owners.insert(owner);
            }
        }
    }
    return fWatcherSorted(std::move(owners));
}

std::vector<uintptr_t> tDebugWatcher::fDumpRoots() const
{
    // Without an installed root test the dump comes out empty.
    const tWatcherDumpHooks hooks = fWatcherDumpHooks();
    std::unordered_set<uintptr_t> roots;
    if (hooks.mIsRootEntity != nullptr)
    {
        for (const uintptr_t entity : fCollectedObjects())
        {
            if (hooks.mIsRootEntity(entity))
            {
                roots.insert(entity);
            }
        }
    }
    return fWatcherSorted(std::move(roots));
}

std::vector<uintptr_t> tDebugWatcher::fDumpScriptReferences() const
{
    const tWatcherDumpHooks hooks = fWatcherDumpHooks();
    const tDebugWatcher* holders[2] = {};
    {
        tWatcherRegistry& registry = fWatcherRegistry();
        std::lock_guard lock(registry.mLock);
        for (u32 kind = 0; kind < 2; ++kind)
        {
            // Uses find so that a dump does not create a watcher for script holders that were
            // never registered.
            const auto found = registry.mWatchers.find(fScriptHolderWatcherKey(kind));
            holders[kind] = found != registry.mWatchers.end() ? found->second.get() : nullptr;
        }
    }
    std::unordered_set<uintptr_t> gathered;
    // Needs the watchers of both holder kinds and the hook; if one is missing, the result is empty
    // rather than partial.
    if (holders[0] == nullptr || holders[1] == nullptr || hooks.mReachesTarget == nullptr)
    {
        return {};
    }
    const std::unordered_set<uintptr_t> targets = fCollectedObjects();
    // One visited set is handed to every call of the hook, across both kinds of holder.
    std::unordered_set<uintptr_t> visited;
    for (u32 kind = 0; kind < 2; ++kind)
    {
        for (const uintptr_t holder : holders[kind]->fCollectedObjects())
        {
            if (hooks.mReachesTarget(holder, kind, targets, visited))
            {
                gathered.insert(holder);
            }
        }
    }
    return fWatcherSorted(std::move(gathered));
}

void tDebugWatcher::fWriteLine(tFixedString* text) const
{
    if (!mVisible || text == nullptr)
    {
        return;
    }
    // A line reads like "[Foo] x3 = 1.50MB".
    const s32 count = fLiveCount();
    text->fAppend("[");
    text->fAppend(mName.c_str());
    text->fAppend("] x");
    text->fAppendInt(count);
    text->fAppend(" = ");
    text->fAppendFixed({fBytesToMB(fLiveBytes()), '.', 2});
    text->fAppend("MB\n");
}

tDebugWatcher& fWatcherFor(u32 objectSize, const char* name, u32 addressOffset, uintptr_t key, bool isLogic,
                           bool isEntity)
{
    tWatcherRegistry& registry = fWatcherRegistry();
    std::lock_guard lock(registry.mLock);
    // Inserts an empty slot for a new key, which the next test detects. For a known key the
    // existing watcher is returned and the other arguments are ignored, so the first registration
    // decides name, size and offset.
    std::unique_ptr<tDebugWatcher>& watcher = registry.mWatchers[key];
    if (!watcher)
    {
        watcher = std::make_unique<tDebugWatcher>(objectSize, name, addressOffset, key, isLogic, isEntity);
        registry.mList.push_back(watcher.get());
    }
    return *watcher;
}

void fWriteWatcherReport(tFixedString* text)
{
    tWatcherRegistry& registry = fWatcherRegistry();
    std::lock_guard lock(registry.mLock);
    const bool byCount = gWatcherSortByCount;
    std::vector<std::pair<u64, const tDebugWatcher*>> sorted;
    sorted.reserve(registry.mList.size());
    for (const tDebugWatcher* watcher : registry.mList)
    {
        // The sort value is read once per watcher, because objects come and go on other threads
        // and a value changing during the sort would break the ordering that the comparison must
        // keep.
        sorted.emplace_back(byCount ? static_cast<u32>(watcher->fLiveCount()) : watcher->fLiveBytes(),
                            watcher);
    }
    // Largest first; the stable sort leaves watchers with equal values in order of registration.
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
