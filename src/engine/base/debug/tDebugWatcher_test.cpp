/*
 * Checks the report and the remembering of addresses with made-up addresses; no watched object is
 * really created. The registry keeps its watchers from one test to the next, so each test uses its
 * own keys, and the first one brings its counts back to zero and hides its watchers at the end.
 */
#include "engine/base/debug/tDebugWatcher.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// Keys are addresses of statics, unique per class.
const int cDemoKey = 0;
// The equal values do not matter, as only the addresses of these variables serve as keys.
const int cSmallKey = 0;
const int cHiddenKey = 0;

std::string fReport()
{
    tFixedStringN<1024> text;
    fWriteWatcherReport(&text);
    return std::string(text.fView());
}

TEST(DebugWatcher, TheReportListsVisibleWatchersByMemory)
{
    tDebugWatcher& demo = fWatcherFor(200, "tDemo", 0, reinterpret_cast<uintptr_t>(&cDemoKey));
    EXPECT_EQ(&fWatcherFor(8, "tOther", 4, reinterpret_cast<uintptr_t>(&cDemoKey)), &demo)
        << "the key finds the first watcher";
    EXPECT_EQ(demo.fObjectSize(), 200u);
    tDebugWatcher& small = fWatcherFor(4, "tSmall", 0, reinterpret_cast<uintptr_t>(&cSmallKey));
    tDebugWatcher& hidden = fWatcherFor(1000, "tHidden", 0, reinterpret_cast<uintptr_t>(&cHiddenKey));
    EXPECT_EQ(fReport(), "") << "no watcher visible";

    for (uintptr_t i = 0; i < 1500; ++i)
    {
        demo.fOnConstruct(0x1000 + i);
    }
    for (uintptr_t i = 0; i < 3000; ++i)
    {
        small.fOnConstruct(0x9000 + i);
    }
    // Counted, but its 1,000 bytes must stay out of the report because this watcher is not made
    // visible.
    hidden.fOnConstruct(0x100);
    demo.fSetVisible(true);
    small.fSetVisible(true);
    // 1500 x 200 bytes = 0.29 MB before 3000 x 4 bytes = 0.01 MB.
    EXPECT_EQ(fReport(), "[tDemo] x1500 = 0.29MB\n[tSmall] x3000 = 0.01MB\n");
    // Two watchers are visible here, so this reaches the line writer with a null buffer.
    fWriteWatcherReport(nullptr);

    for (uintptr_t i = 0; i < 1500; ++i)
    {
        demo.fOnDestruct(0x1000 + i);
    }
    hidden.fOnDestruct(0x100);
    for (uintptr_t i = 0; i < 3000; ++i)
    {
        small.fOnDestruct(0x9000 + i);
    }
    demo.fSetVisible(false);
    small.fSetVisible(false);
}

TEST(DebugWatcher, OnlyObjectsMadeWhileCollectingAreRemembered)
{
    const int key = 0;
    tDebugWatcher& watcher = fWatcherFor(16, "tCollected", 8, reinterpret_cast<uintptr_t>(&key));
    // Made before collecting starts: it is counted, but its address is not remembered.
    watcher.fOnConstruct(0x2008);
    watcher.fSetCollect(true);
    watcher.fOnConstruct(0x3008);
    EXPECT_EQ(watcher.fLiveCount(), 2);
    EXPECT_FALSE(watcher.fIsCollected(0x2008));
    EXPECT_TRUE(watcher.fIsCollected(0x3008));
    EXPECT_EQ(watcher.fCollectedObjects(), std::unordered_set<uintptr_t>{0x3000})
        << "the address less the offset";
    watcher.fSetCollect(false);
    watcher.fOnDestruct(0x3008);
    EXPECT_FALSE(watcher.fIsCollected(0x3008)) << "no stale address stays when collecting stopped";
    // This address was never collected, so there is nothing to erase, yet the count must still
    // fall to 0.
    watcher.fOnDestruct(0x2008);
    EXPECT_EQ(watcher.fLiveCount(), 0);
}
} // namespace
} // namespace Ekr
