/*
 * Drives the watcher registry through its public calls and its dev-menu commands, then checks
 * counts, report text, remembered addresses and dump lists. The watchers, their switches and the
 * dump hooks are shared by the whole process, so the tests hide their watchers, switch collecting
 * off, report the remaining destructions and reset the hooks before they end; exact comparisons of
 * the report text depend on that. Most addresses are plain numbers that nobody reads through. The
 * two dump tests supply hooks: one set casts addresses back to real local objects, the other reads
 * real holders whose values are plain numbers.
 */
#include "engine/base/memory/tDebugWatcher.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tDevMenu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
// Keys are addresses of statics, unique per class.
const int cDemoKey = 0;
const int cSmallKey = 0;
const int cHiddenKey = 0;

// Copies the text out of the fixed buffer, because the view would dangle once the buffer leaves
// scope.
std::string fReport()
{
    tFixedStringN<1024> text;
    fWriteWatcherReport(&text);
    return std::string(text.fView());
}

// The name must be registered by now: a failed EXPECT_NE records the miss but lets the function
// run on to the dereference.
tDevVarBase& fMenuItem(const char* name)
{
    tDevVarBase* const item = tDevMenu::fInstance().fFindVariable(name);
    EXPECT_NE(item, nullptr) << name;
    return *item;
}

// What the "Debug_Watcher_DumpToLog" command logs.
std::string fLoggedReport()
{
    // The capture has to exist before the command runs, or the logged lines would miss it.
    tLogCapture log;
    fMenuItem("Debug_Watcher_DumpToLog").fSetFromText("Dump");
    return log.fText();
}

TEST(DebugWatcher, TheReportListsVisibleWatchersByMemory)
{
    tDebugWatcher& demo = fWatcherFor(200, "tDemo", 0, reinterpret_cast<uintptr_t>(&cDemoKey));
    // The key alone selects the watcher, so the size 8, the name and the offset given here are
    // ignored and the size stays 200.
    EXPECT_EQ(&fWatcherFor(8, "tOther", 4, reinterpret_cast<uintptr_t>(&cDemoKey)), &demo)
        << "the key finds the first watcher";
    EXPECT_EQ(demo.fObjectSize(), 200u);
    tDebugWatcher& small = fWatcherFor(4, "tSmall", 0, reinterpret_cast<uintptr_t>(&cSmallKey));
    tDebugWatcher& hidden = fWatcherFor(1000, "tHidden", 0, reinterpret_cast<uintptr_t>(&cHiddenKey));
    EXPECT_EQ(fReport(), "") << "no watcher visible";

    // Only the number of calls matters here: the addresses are made up and collecting is off.
    for (uintptr_t i = 0; i < 1500; ++i)
    {
        demo.fOnConstruct(0x1000 + i);
    }
    for (uintptr_t i = 0; i < 3000; ++i)
    {
        small.fOnConstruct(0x9000 + i);
    }
    // Gives the hidden watcher a live object, so that its absence from the report comes from the
    // visible switch and not from a zero count.
    hidden.fOnConstruct(0x100);
    demo.fSetVisible(true);
    small.fSetVisible(true);
    // 1500 x 200 bytes = 0.29 MB before 3000 x 4 bytes = 0.01 MB.
    EXPECT_EQ(fReport(), "[tDemo] x1500 = 0.29MB\n[tSmall] x3000 = 0.01MB\n");
    EXPECT_EQ(fLoggedReport(), fReport());
    // A null buffer has to be accepted and write nothing.
    fWriteWatcherReport(nullptr);
    // By count, 3000 goes before 1500 although its memory is the smaller, so the two lines change
    // places.
    fMenuItem("Debug_Watcher_SortByCount").fSetItemFromText(0, "true");
    EXPECT_EQ(fReport(), "[tSmall] x3000 = 0.01MB\n[tDemo] x1500 = 0.29MB\n");
    // The sort switch applies to every later report, so it goes back to memory order.
    fMenuItem("Debug_Watcher_SortByCount").fSetItemFromText(0, "false");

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

TEST(DebugWatcher, MemoryPastFourGigabytesNeitherWrapsNorSortsLow)
{
    // Objects of 1 << 20 bytes are 1 MiB each, which makes the live count and the reported
    // megabytes the same number.
    const int hugeKey = 0;
    const int smallKey = 0;
    tDebugWatcher& huge = fWatcherFor(1u << 20, "tHugeBlock", 0, reinterpret_cast<uintptr_t>(&hugeKey));
    tDebugWatcher& small = fWatcherFor(1u << 20, "tSmallBlock", 0, reinterpret_cast<uintptr_t>(&smallKey));
    // 5000 MiB is 5 GiB; in 32 bits it would read 904.00 and sort below 1000 MiB.
    for (uintptr_t i = 0; i < 5000; ++i)
    {
        huge.fOnConstruct(0x100000 + i);
    }
    for (uintptr_t i = 0; i < 1000; ++i)
    {
        small.fOnConstruct(0x900000 + i);
    }
    huge.fSetVisible(true);
    small.fSetVisible(true);
    EXPECT_EQ(fReport(), "[tHugeBlock] x5000 = 5000.00MB\n[tSmallBlock] x1000 = 1000.00MB\n");
    huge.fSetVisible(false);
    small.fSetVisible(false);
    for (uintptr_t i = 0; i < 5000; ++i)
    {
        huge.fOnDestruct(0x100000 + i);
    }
    for (uintptr_t i = 0; i < 1000; ++i)
    {
        small.fOnDestruct(0x900000 + i);
    }
}

TEST(DebugWatcher, CountsFromManyThreadsAreExact)
{
    const int key = 0;
    tDebugWatcher& watcher = fWatcherFor(32, "tThreaded", 0, reinterpret_cast<uintptr_t>(&key));
    watcher.fSetCollect(true);
    constexpr uintptr_t cPerThread = 5000;
    std::vector<std::thread> threads;
    for (uintptr_t t = 0; t < 4; ++t)
    {
        // The lambda takes `t` by value because the loop goes on changing it, and the watcher by
        // reference because the threads are joined before the test uses it again.
        threads.emplace_back(
            [&watcher, t]
            {
                // Each thread gets a range of its own: 5000 addresses 16 apart span 80000 bytes,
                // far less than the 0x10000000 between ranges, so no address is reported twice.
                const uintptr_t first = 0x10000000 * (t + 1);
                for (uintptr_t i = 0; i < cPerThread; ++i)
                {
                    watcher.fOnConstruct(first + 16 * i);
                }
                // Every other object goes again.
                for (uintptr_t i = 0; i < cPerThread; i += 2)
                {
                    watcher.fOnDestruct(first + 16 * i);
                }
            });
    }
    // The counts are read only after the joins; before them, threads could still be reporting.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // Each thread removes its 2500 even-numbered objects, which leaves 4 x 2500 = 10000.
    EXPECT_EQ(watcher.fLiveCount(), static_cast<s32>(4 * cPerThread / 2));
    EXPECT_EQ(watcher.fCollectedObjects().size(), 4 * cPerThread / 2);
    // In the first thread's range, offset 16 is object 1, which stays, and offset 0 is object 0,
    // which was removed.
    EXPECT_TRUE(watcher.fIsCollected(0x10000000 + 16));
    EXPECT_FALSE(watcher.fIsCollected(0x10000000));
    // Collecting stops before the odd-numbered objects go, so the empty set at the end shows that
    // destruction forgets addresses with the switch off too.
    watcher.fSetCollect(false);
    for (uintptr_t t = 0; t < 4; ++t)
    {
        for (uintptr_t i = 1; i < cPerThread; i += 2)
        {
            watcher.fOnDestruct(0x10000000 * (t + 1) + 16 * i);
        }
    }
    EXPECT_EQ(watcher.fLiveCount(), 0);
    EXPECT_TRUE(watcher.fCollectedObjects().empty());
}

TEST(DebugWatcher, OnlyObjectsMadeWhileCollectingAreRemembered)
{
    const int key = 0;
    tDebugWatcher& watcher = fWatcherFor(16, "tCollected", 8, reinterpret_cast<uintptr_t>(&key));
    watcher.fOnConstruct(0x2008);
    watcher.fSetCollect(true);
    watcher.fOnConstruct(0x3008);
    EXPECT_EQ(watcher.fLiveCount(), 2);
    // The query takes the address as reported, 0x3008 and not the object's 0x3000; the offset of 8
    // comes off only when objects are gathered.
    EXPECT_FALSE(watcher.fIsCollected(0x2008));
    EXPECT_TRUE(watcher.fIsCollected(0x3008));
    EXPECT_EQ(watcher.fCollectedObjects(), std::unordered_set<uintptr_t>{0x3000})
        << "the address less the offset";
    watcher.fSetCollect(false);
    watcher.fOnDestruct(0x3008);
    EXPECT_FALSE(watcher.fIsCollected(0x3008)) << "no stale address stays when collecting stopped";
    // This address was never remembered, so its destruction only lowers the count.
    watcher.fOnDestruct(0x2008);
    EXPECT_EQ(watcher.fLiveCount(), 0);
}

// A null parent is what the root hook of the dump test takes as the mark of a root.
struct tWatchedEntity
{
    const tWatchedEntity* mParent;
};

// A null owner means the logic object belongs to nobody.
struct tWatchedLogic
{
    const tWatchedEntity* mOwner;
};

// Objects report the address of their second word; the watcher takes the offset back off.
constexpr u32 cWatchedOffset = 8;

uintptr_t fReported(const void* object)
{
    return reinterpret_cast<uintptr_t>(object) + cWatchedOffset;
}

// A null pointer comes out as 0, which is how the owner hook says that there is no owner.
uintptr_t fAddressOf(const void* object)
{
    return reinterpret_cast<uintptr_t>(object);
}

// Runs a watcher's dev-menu command by name, as the menu does, and gives its list.
std::vector<uintptr_t> fRunCommand(const tDebugWatcher& watcher, const std::string& name,
                                   std::string* logged = nullptr)
{
    tDevVarBase* const command = tDevMenu::fInstance().fFindVariable(name);
    EXPECT_NE(command, nullptr) << name;
    // The failed expectation does not leave the function, so a missing command returns here before
    // the call through its pointer.
    if (command == nullptr)
    {
        return {};
    }
    tLogCapture log;
    command->fSetFromText("Dump");
    if (logged != nullptr)
    {
        *logged = log.fText();
    }
    return watcher.fLastDump();
}

// The line a dump command logs for one object.
std::string fDumpLine(const char* name, const char* what, uintptr_t object)
{
    // The address is padded to 16 upper-case hex digits: 0x5000 becomes 0x0000000000005000.
    char line[128];
    std::snprintf(line, sizeof(line), "[%s] %s 0x%016" PRIXPTR "\n", name, what, object);
    return line;
}

TEST(DebugWatcher, DumpCommandsGatherOwnersRootsAndAllObjects)
{
    tWatcherDumpHooks hooks;
    // The hooks are plain function pointers, so these lambdas cannot capture anything and work
    // from the address alone.
    hooks.mLogicOwner = [](uintptr_t logic)
    { return fAddressOf(reinterpret_cast<const tWatchedLogic*>(logic)->mOwner); };
    hooks.mIsRootEntity = [](uintptr_t entity)
    { return reinterpret_cast<const tWatchedEntity*>(entity)->mParent == nullptr; };
    fSetWatcherDumpHooks(hooks);

    const int logicKey = 0;
    const int entityKey = 0;
    tDebugWatcher& logics =
        fWatcherFor(16, "tWatchedLogic", cWatchedOffset, fAddressOf(&logicKey), true, false);
    // Registered as both logic and entity: the entity flag wins, so it gets the root command and
    // not the owner one.
    tDebugWatcher& entities =
        fWatcherFor(16, "tWatchedEntity", cWatchedOffset, fAddressOf(&entityKey), true, true);
    EXPECT_TRUE(logics.fHasLogicOwnerDump());
    EXPECT_FALSE(logics.fHasRootDump());
    EXPECT_FALSE(entities.fHasLogicOwnerDump()) << "entities are not asked for logic owners";
    EXPECT_TRUE(entities.fHasRootDump());

    // Two roots, one child; three logics, two owned by the same root and one by nobody.
    alignas(16) tWatchedEntity world[3] = {{nullptr}, {nullptr}, {nullptr}};
    world[2].mParent = &world[0];
    alignas(16) tWatchedLogic logic[3] = {{&world[0]}, {&world[0]}, {nullptr}};
    logics.fSetCollect(true);
    entities.fSetCollect(true);
    for (u32 i = 0; i < 3; ++i)
    {
        // The hooks read through the address they are given, so the dump must take the 8 off again
        // first; otherwise they would read the wrong word.
        entities.fOnConstruct(fReported(&world[i]));
        logics.fOnConstruct(fReported(&logic[i]));
    }

    std::vector<uintptr_t> roots = {fAddressOf(&world[0]), fAddressOf(&world[1])};
    // Dumps are sorted by address, so the expected lists are sorted the same way.
    std::sort(roots.begin(), roots.end());
    std::vector<uintptr_t> allLogics = {fAddressOf(&logic[0]), fAddressOf(&logic[1]), fAddressOf(&logic[2])};
    std::sort(allLogics.begin(), allLogics.end());
    std::string logged;
    EXPECT_EQ(fRunCommand(logics, "Debug_Watcher_DumpLogicOwnerEntityCallstacks_tWatchedLogic", &logged),
              std::vector<uintptr_t>{fAddressOf(&world[0])})
        << "each owner once, none for an unowned logic";
    EXPECT_EQ(logged, fDumpLine("tWatchedLogic", "owner entity", fAddressOf(&world[0])));
    EXPECT_EQ(fRunCommand(entities, "Debug_Watcher_DumpRootEntityCallstacks_tWatchedEntity", &logged), roots);
    EXPECT_EQ(logged, fDumpLine("tWatchedEntity", "root entity", roots[0]) +
                          fDumpLine("tWatchedEntity", "root entity", roots[1]));
    EXPECT_EQ(fRunCommand(logics, "Debug_Watcher_DumpCallstacks_tWatchedLogic", &logged), allLogics);
    EXPECT_EQ(logged, fDumpLine("tWatchedLogic", "object", allLogics[0]) +
                          fDumpLine("tWatchedLogic", "object", allLogics[1]) +
                          fDumpLine("tWatchedLogic", "object", allLogics[2]));
    // A command the class does not have is not registered at all, so the lookup finds nothing.
    EXPECT_EQ(tDevMenu::fInstance().fFindVariable("Debug_Watcher_DumpRootEntityCallstacks_tWatchedLogic"),
              nullptr);

    fSetWatcherDumpHooks({});
    EXPECT_TRUE(entities.fDumpRoots().empty()) << "without the scene's hook nothing is gathered";
    // The watched objects are locals, so their addresses must be forgotten before the arrays go
    // out of scope.
    for (u32 i = 0; i < 3; ++i)
    {
        entities.fOnDestruct(fReported(&world[i]));
        logics.fOnDestruct(fReported(&logic[i]));
    }
    logics.fSetCollect(false);
    entities.fSetCollect(false);
}

// A script-value holder: one or two values, each naming the object it refers to.
struct tWatchedHolder
{
    uintptr_t mValues[2];
};

TEST(DebugWatcher, ScriptReferenceDumpGathersTheHoldersThatReachTheTargets)
{
    tWatcherDumpHooks hooks;
    hooks.mReachesTarget = [](uintptr_t holder, u32 kind, const std::unordered_set<uintptr_t>& targets,
                              std::unordered_set<uintptr_t>& visited)
    {
        const tWatchedHolder* const values = reinterpret_cast<const tWatchedHolder*>(holder);
        for (u32 i = 0; i < kind + 1; ++i)
        {
            // `insert` reports false for a value already visited, so it is not tested again. Kind
            // 0 reads one value and kind 1 both.
            if (visited.insert(values->mValues[i]).second && targets.count(values->mValues[i]) != 0)
            {
                return true;
            }
        }
        return false;
    };
    fSetWatcherDumpHooks(hooks);
    const int targetKey = 0;
    tDebugWatcher& targets = fWatcherFor(16, "tWatchedTarget", 0, fAddressOf(&targetKey));
    targets.fSetCollect(true);
    // With offset 0 the reported address is the object itself, so holders can name a target by
    // this number.
    targets.fOnConstruct(0x5000);
    targets.fOnConstruct(0x6000);
    EXPECT_TRUE(fRunCommand(targets, "Debug_Watcher_DumpScriptReferences_tWatchedTarget").empty())
        << "no holder watchers registered";

    tDebugWatcher& single =
        fWatcherFor(sizeof(tWatchedHolder), "tWatchedSingle", 0, fScriptHolderWatcherKey(0));
    EXPECT_TRUE(targets.fDumpScriptReferences().empty()) << "one of the two holder watchers is missing";
    // The dump gathers nothing until both holder keys are registered, so the two checks for an
    // empty list have to come before this call.
    tDebugWatcher& pairs = fWatcherFor(sizeof(tWatchedHolder), "tWatchedPair", 0, fScriptHolderWatcherKey(1));
    // The single holder looks only at its first value; the second pair holder refers to nothing
    // that is watched.
    tWatchedHolder holders[4] = {{{0x5000, 0}}, {{0x7000, 0x6000}}, {{0x7000, 0x6000}}, {{0x8000, 0x9000}}};
    single.fSetCollect(true);
    pairs.fSetCollect(true);
    single.fOnConstruct(fAddressOf(&holders[0]));
    single.fOnConstruct(fAddressOf(&holders[1]));
    pairs.fOnConstruct(fAddressOf(&holders[2]));
    pairs.fOnConstruct(fAddressOf(&holders[3]));
    std::string logged;
    // The first holder names 0x5000 and matches. The second, of kind 0, stops at 0x7000 and never
    // reads its 0x6000. The third, of kind 1, gets to 0x6000 and matches; the fourth names no
    // target.
    const std::vector<uintptr_t> found = {fAddressOf(&holders[0]), fAddressOf(&holders[2])};
    EXPECT_EQ(fRunCommand(targets, "Debug_Watcher_DumpScriptReferences_tWatchedTarget", &logged), found);
    EXPECT_EQ(logged, fDumpLine("tWatchedTarget", "script holder", std::min(found[0], found[1])) +
                          fDumpLine("tWatchedTarget", "script holder", std::max(found[0], found[1])));

    for (u32 i = 0; i < 2; ++i)
    {
        single.fOnDestruct(fAddressOf(&holders[i]));
        pairs.fOnDestruct(fAddressOf(&holders[2 + i]));
    }
    targets.fOnDestruct(0x5000);
    targets.fOnDestruct(0x6000);
    for (tDebugWatcher* watcher : {&single, &pairs, &targets})
    {
        watcher->fSetCollect(false);
    }
    fSetWatcherDumpHooks({});
}
} // namespace
} // namespace Ekr
