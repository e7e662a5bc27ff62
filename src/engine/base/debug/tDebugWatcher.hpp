#pragma once

// Counts the live objects of the classes that register with it, for memory hunting: a class
// takes its watcher once (`fWatcherFor`) and reports each object's construction and
// destruction. The report has one line per visible watcher, "[name] xcount = memoryMB", greatest
// memory (or count) first. Each watcher has two dev variables, "Debug_Watcher_Visible_" + name
// (its line is written) and "Debug_Watcher_Collect_" + name (live addresses are remembered).
// Reports may come from any thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/tFixedString.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace Ekr
{
class tDebugWatcher
{
public:
    tDebugWatcher(u32 objectSize, const char* name, u32 addressOffset, uintptr_t key);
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
    u32 fObjectSize() const noexcept { return mObjectSize; }
    uintptr_t fKey() const noexcept { return mKey; }
    bool fIsCollected(uintptr_t address) const;
    void fSetVisible(bool visible) noexcept { mVisible.mValue = visible ? 1 : 0; }
    void fSetCollect(bool collect) noexcept { mCollect.mValue = collect ? 1 : 0; }
    // The objects of the collected addresses (address minus the offset).
    std::unordered_set<uintptr_t> fCollectedObjects() const;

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
    mutable std::mutex mLock;
    std::unordered_set<uintptr_t> mAddresses;
};

// The watcher of the key, made on the first call with the size, name and offset given then.
tDebugWatcher& fWatcherFor(u32 objectSize, const char* name, u32 addressOffset, uintptr_t key,
                           bool isLogic = false, bool isEntity = false);
// Writes the visible watchers' lines, sorted; nothing without a buffer.
void fWriteWatcherReport(tFixedString* text);
// "Debug_Watcher_Visible": whether the statistics overlay draws the report.
bool fWatcherReportVisible() noexcept;

// The watcher text of the statistics overlay: every visible watcher's line.
class tWatcher
{
public:
    static void fWriteWatcherLines(tFixedString& text) { fWriteWatcherReport(&text); }
};
} // namespace Ekr
