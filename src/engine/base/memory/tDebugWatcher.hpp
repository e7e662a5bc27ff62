#pragma once

// Counts the live objects of the classes that register with it, for memory hunting: a class
// takes its watcher once (`fWatcherFor`) and reports each object's construction and
// destruction. The report has one line per visible watcher, "[name] xcount = memoryMB", greatest
// memory (or count) first. Each watcher has two dev variables, "Debug_Watcher_Visible_" + name
// (its line is written) and "Debug_Watcher_Collect_" + name (live addresses are remembered).
// Reports may come from any thread.
//
// While collecting, the dev-menu commands "Debug_Watcher_Dump*_" + name gather objects from the
// remembered addresses: every object; the owner entities of logic objects; the entities without a
// parent; and the script-value holders whose values reach one of the objects. What logic owners,
// parents and script values are is answered by hooks that the scene and script layers install.
// Each command logs a line per object gathered, "[class] what 0x" and the address, and keeps the
// list for a debugger.

#include "engine/base/core/Types.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tFixedString.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace Ekr
{
struct tWatcherDumpHooks
{
    // The owner entity of a logic object, 0 when it has none.
    uintptr_t (*mLogicOwner)(uintptr_t logic) = nullptr;
    // Whether an entity has no parent.
    bool (*mIsRootEntity)(uintptr_t entity) = nullptr;
    // Whether a walk over the script values of a holder object reaches one of the targets. The
    // kind is that of the holder's watcher key (0: one value, 1: two values); objects already in
    // `visited` are not walked again.
    bool (*mReachesTarget)(uintptr_t holder, u32 kind, const std::unordered_set<uintptr_t>& targets,
                           std::unordered_set<uintptr_t>& visited) = nullptr;
};

// Installs the hooks the dump commands use; members left null gather nothing. Each layer reads
// the hooks, sets its own members and installs them again.
void fSetWatcherDumpHooks(const tWatcherDumpHooks& hooks);
tWatcherDumpHooks fWatcherDumpHooks();
// The registry keys under which the script bridge registers its value holders: kind 0 holds one
// script value, kind 1 two.
uintptr_t fScriptHolderWatcherKey(u32 kind) noexcept;

class tDebugWatcher
{
public:
    tDebugWatcher(u32 objectSize, const char* name, u32 addressOffset, uintptr_t key, bool isLogic = false,
                  bool isEntity = false);
    ~tDebugWatcher();
    tDebugWatcher(const tDebugWatcher&) = delete;
    tDebugWatcher& operator=(const tDebugWatcher&) = delete;

    void fOnConstruct(uintptr_t address);
    // Forgets the address whatever the collect switch, so that no stale address stays behind.
    void fOnDestruct(uintptr_t address);
    // "[name] xcount = memoryMB\n" when the watcher is visible and a buffer is given.
    void fWriteLine(tFixedString* text) const;

    const std::string& fName() const noexcept { return mName; }
    s32 fLiveCount() const noexcept { return mLiveCount.load(std::memory_order_relaxed); }
    // The live count (taken as unsigned) times the object size, in 64 bits: a class past 4 GiB
    // neither wraps in the report nor sorts below smaller ones.
    u64 fLiveBytes() const noexcept { return u64(static_cast<u32>(fLiveCount())) * mObjectSize; }
    u32 fObjectSize() const noexcept { return mObjectSize; }
    uintptr_t fKey() const noexcept { return mKey; }
    bool fIsCollected(uintptr_t address) const;
    void fSetVisible(bool visible) noexcept { mVisible.mValue = visible ? 1 : 0; }
    void fSetCollect(bool collect) noexcept { mCollect.mValue = collect ? 1 : 0; }
    // The objects of the collected addresses (address minus the offset).
    std::unordered_set<uintptr_t> fCollectedObjects() const;

    // What the dump commands gather, sorted by address.
    std::vector<uintptr_t> fDumpAll() const;
    std::vector<uintptr_t> fDumpLogicOwners() const;
    std::vector<uintptr_t> fDumpRoots() const;
    std::vector<uintptr_t> fDumpScriptReferences() const;
    // Whether the class has each command: logic owners only for logic objects that are not
    // entities, roots only for entities.
    bool fHasLogicOwnerDump() const noexcept { return mDumpLogicOwners != nullptr; }
    bool fHasRootDump() const noexcept { return mDumpRoots != nullptr; }
    // Runs one of the dumps above and keeps its list (the dev-menu commands also log it).
    void fRunDump(std::vector<uintptr_t> (tDebugWatcher::*dump)() const) { mLastDump = (this->*dump)(); }
    // The list the last command gathered.
    const std::vector<uintptr_t>& fLastDump() const noexcept { return mLastDump; }

private:
    u32 mObjectSize;
    u32 mAddressOffset;
    std::string mName;
    uintptr_t mKey;
    std::atomic<s32> mLiveCount{0};
    std::string mVisibleName;
    std::string mCollectName;
    tDevVarBool mVisible;
    tDevVarBool mCollect;
    std::string mDumpLogicOwnersName;
    std::string mDumpRootsName;
    std::string mDumpAllName;
    std::string mDumpScriptName;
    std::unique_ptr<tDevVarCallback> mDumpLogicOwners;
    std::unique_ptr<tDevVarCallback> mDumpRoots;
    std::unique_ptr<tDevVarCallback> mDumpAll;
    std::unique_ptr<tDevVarCallback> mDumpScript;
    std::vector<uintptr_t> mLastDump;
    mutable std::mutex mLock;
    std::unordered_set<uintptr_t> mAddresses;
};

// The watcher of the key, made on the first call with the size, name and offset given then.
tDebugWatcher& fWatcherFor(u32 objectSize, const char* name, u32 addressOffset, uintptr_t key,
                           bool isLogic = false, bool isEntity = false);
// Writes the visible watchers' lines, sorted; nothing without a buffer. The dev-menu command
// "Debug_Watcher_DumpToLog" logs it.
void fWriteWatcherReport(tFixedString* text);
// "Debug_Watcher_Visible": whether the statistics overlay draws the report.
bool fWatcherReportVisible() noexcept;

} // namespace Ekr
