/*
 * Exercises the resource depot from query to unload against real files in a temporary folder. A
 * fixture wires a folder provider into a depot and keeps the provider's background jobs in a list,
 * so that a test decides when a scan runs. Loads move forward only while something drives them: a
 * test calls the depot's update itself, polls it until a resource stops loading, or blocks on the
 * resource. Observers, update counters and probes record what happened, and loaders that never
 * finish make budgets, windows and cancels exact. Development variables, the stop request, the
 * type registry and the unload hook are shared by the whole program, so a test that changes one
 * puts it back.
 */
#include "engine/resource/depot/tResourceDepot.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tExplicitResourceLoader.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceLoader.hpp"
#include "platform/kernel/StopRequest.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace Ekr
{
namespace
{
// The class that .pngb and .tgab paths resolve to here. One test swaps this type's record for a
// while, and the gathering test expects the id first.
constexpr Rtti::tClassId cTexture = 0x84E879BE;

// Every notification a resource gave, in order.
struct tHeard
{
    // The path of the resource's id, not its path on disk, with 1 for a finished load and 0 for a
    // failed, cancelled or never requested one.
    std::vector<std::pair<std::string, u32>> mCalls;
    // The observer carries the address of this object, so a tHeard has to stay where it was made
    // for as long as it is attached.
    tResource::tObserver mObserver{this, [](void* self, tResource& resource, u32 success) {
                                       static_cast<tHeard*>(self)->mCalls.emplace_back(
                                           std::string(resource.fId().mPath.fView()), success);
                                   }};
};

// A loader that never finishes until it is cancelled, counting its updates.
class tStalledLoader : public tResourceLoader
{
public:
    // The counter belongs to the test and is held by reference, so it has to outlive the loader; a
    // vector of counters must not grow while loaders point into it.
    tStalledLoader(tResource& resource, u32& updates) : tResourceLoader(resource), mUpdates(updates) {}
    s32 fUpdate() override
    {
        // Counted before the cancel check, so the update that ends a cancelled load counts too.
        ++mUpdates;
        // A cancel takes effect only when an update comes round to ask; until then the resource
        // still counts as loading.
        return fCancelRequested() ? cCancelled : cInProgress;
    }
    u32& mUpdates;
};

// The provider's root and the query log's name are relative, while the tests find the files below
// mFolder, so the fixture depends on the temporary folder being the working folder.
class ResourceDepot : public ::testing::Test, public tTempFolder
{
protected:
    ResourceDepot()
    {
        // The file reader is made on first use with the level count of that moment.
        fSetFileReaderLevelCount(5);
        // Jobs are stored, not run. A folder scan therefore stands still until a test calls it,
        // which makes the time before the index is ready something a test can hold open.
        mProvider = new tFolderResourceProvider([this](std::function<void()> job) { mJobs.push_back(job); });
        // Queues no scan, as the variable that asks for an index is not set here; the index test
        // relies on this when it counts one job after its own call.
        mProvider->fSetRoot(tFilePathPtr("data"));
        // The depot gets a counted reference of its own, while mProvider keeps access to members
        // the depot does not offer, such as the index state and the added event.
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
    }

    tResourcePtr fQuery(const char* path) { return mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(path))); }

    // Runs depot updates until the resource has stopped loading.
    void fFinish(const tResourcePtr& resource)
    {
        // The polled condition runs the depot update itself, since nothing else advances the
        // loads. It ends on failure as well as on success, so callers check fIsLoaded afterwards.
        EXPECT_TRUE(fEventually(
            [&]
            {
                mDepot.fUpdateLoads();
                return !resource->fIsLoading();
            }));
    }

    // Declared before the provider and so destroyed after it: the provider's job callback pushes
    // into this list.
    std::vector<std::function<void()>> mJobs;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};

// Gives an empty string both for a missing buffer and for one without data, so a test that must
// tell these from a load checks fIsLoaded as well.
std::string fBytes(const tResourcePtr& resource)
{
    const tLoadInPlaceResourceBuffer* buffer = resource->fBuffer();
    // The size is passed along because the bytes are not a terminated string and may hold zeros.
    return buffer != nullptr && buffer->fData() != nullptr
               ? std::string(reinterpret_cast<const char*>(buffer->fData()), buffer->fSize())
               : std::string();
}
} // namespace

// Follows raw files through their whole life: query, load, failure, reload and retry. Both
// resources share one observer, so a call too many from either would show in the list.
TEST_F(ResourceDepot, RawLoadsSucceedOnceAndMissingOrEmptyFilesFail)
{
    fWriteRaw("data/notes/a.txt", "hello");
    fWriteRaw("data/notes/empty.txt", "");
    EXPECT_FALSE(fQuery("notes\\missing.txt")) << "no provider has it";

    const tResourcePtr a = fQuery("notes\\a.txt");
    const tResourcePtr empty = fQuery("notes\\empty.txt");
    ASSERT_TRUE(a && empty);
    EXPECT_EQ(fQuery("notes\\a.txt"), a) << "one resource per id";
    // The provider puts its root before the path on disk, while the id keeps the path as it was
    // queried.
    EXPECT_EQ(a->fGetPath().fView(), "data\\notes\\a.txt");

    tHeard heard;
    // Tells the observer at once, as nothing is loading, and leaves it attached: the same observer
    // hears the real completion later. That is why the list is cleared before the loads begin.
    a->fCallWhenLoaded(heard.mObserver);
    EXPECT_EQ(heard.mCalls, (std::vector<std::pair<std::string, u32>>{{"notes\\a.txt", 0}}))
        << "never asked to load: told at once";
    heard.mCalls.clear();
    empty->fCallWhenLoaded(heard.mObserver);
    heard.mCalls.clear();

    a->fLoadDefault(nullptr);
    // A second request while the first is under way changes nothing; the list below holds a single
    // completion for this file.
    a->fLoadDefault(nullptr);
    empty->fLoadDefault(nullptr);
    EXPECT_EQ(a->fLoadPriority(), 3u);
    EXPECT_TRUE(mDepot.fIsQueued(*a));
    fFinish(a);
    fFinish(empty);
    EXPECT_TRUE(a->fIsLoaded());
    EXPECT_EQ(fBytes(a), "hello");
    EXPECT_NE(a->fTimeStamp(), 0u);
    EXPECT_FALSE(empty->fIsLoaded());
    // The two reads may finish in either order, so the calls are sorted before they are compared.
    std::sort(heard.mCalls.begin(), heard.mCalls.end());
    EXPECT_EQ(heard.mCalls,
              (std::vector<std::pair<std::string, u32>>{{"notes\\a.txt", 1}, {"notes\\empty.txt", 0}}));
    EXPECT_EQ(mDepot.fQueuedCount(), 0u);
    EXPECT_EQ(a->fFileAs<void>(a->fId().mClassId), nullptr) << "raw bytes are no file object";

    EXPECT_FALSE(a->fReloadIfChanged(true)) << "the file has not changed";
    EXPECT_TRUE(a->fIsLoaded());
    fWriteRaw("data/notes/a.txt", "changed");
    // A set time makes the change certain; two writes close together could otherwise carry the
    // same time on a coarse file clock.
    fSetWriteTime("data/notes/a.txt", 1000000);
    // The new bytes are there as soon as the call returns, with no depot update in between.
    EXPECT_TRUE(a->fReloadIfChanged(true));
    EXPECT_EQ(fBytes(a), "changed");

    // A failed load is not retried until it is unloaded.
    empty->fLoadDefault(nullptr);
    EXPECT_FALSE(empty->fIsLoading());
    empty->fUnload();
    empty->fLoadDefault(nullptr);
    EXPECT_TRUE(empty->fIsLoading());
    // Returns for a failed load too: blocking waits for the end of loading, not for success.
    empty->fBlockUntilLoaded();
    EXPECT_FALSE(empty->fIsLoading());
}

// What a person is told of a file that did not load; a pipe in a file's place is refused at
// once rather than waited on.
TEST_F(ResourceDepot, AFailedLoadSaysWhy)
{
    fWriteRaw("data/a.txt", "hello");
    fWriteRaw("data/empty.txt", "");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // loader that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo((mFolder + "/data/pipe.txt").c_str(), 0644), 0);
    // The query gives null for a file that no provider has, and the reason function takes that
    // null as its answer.
    EXPECT_EQ(fLoadFailureReason(fQuery("missing.txt").fGetRawPtr()), "not found");
    for (const auto& [path, reason] : {std::pair{"a.txt", ""}, std::pair{"empty.txt", "empty file"},
                                       std::pair{"pipe.txt", "not a regular file"}})
    {
        const tResourcePtr resource = fQuery(path);
        ASSERT_TRUE(resource) << path;
        resource->fLoadDefault(nullptr);
        resource->fBlockUntilLoaded();
        EXPECT_EQ(fLoadFailureReason(resource.fGetRawPtr()), reason) << path;
    }
}

TEST_F(ResourceDepot, ABlockingWaitGivesUpWhenTheProgramIsAskedToStop)
{
    fWriteRaw("data/slow.txt", "slow");
    const tResourcePtr slow = fQuery("slow.txt");
    ASSERT_TRUE(slow);
    u32 updates = 0;
    // A loader that never ends by itself: only the stop request can bring the first blocking wait
    // back.
    slow->fLoadWith(nullptr, new tStalledLoader(*slow, updates));
    Platform::fRequestStop();
    slow->fBlockUntilLoaded();
    // The request is shared by the whole program. It is cleared before the second wait, which has
    // to run until the cancel is done.
    Platform::fClearStopRequest();
    EXPECT_TRUE(slow->fIsLoading());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with these words.
    EXPECT_EQ(fLoadFailureReason(slow.fGetRawPtr()).rfind("still loading", 0), 0u);
    slow->fUnload();
    // The unload has only asked for a cancel; this wait gives the loader the update in which it
    // answers cCancelled.
    slow->fBlockUntilLoaded();
    EXPECT_FALSE(slow->fIsLoading());
}

TEST_F(ResourceDepot, ExplicitLoadsReadTheHeaderAndThenTheParts)
{
    // A texture: its header size word lies at 108, the header is 128 bytes, parts follow.
    std::string file(400, '\0');
    // Letters that repeat every 26 bytes make a read from a wrong offset visible: byte 128 is 'y'
    // (128 = 4 * 26 + 24) and byte 178 is 'w' (178 = 6 * 26 + 22).
    for (std::size_t i = 0; i < file.size(); ++i)
    {
        file[i] = static_cast<char>('a' + i % 26);
    }
    const u32 headerSize = 128;
    // Written after the fill, which would overwrite it. The loader takes the header's length from
    // this word.
    std::memcpy(file.data() + 108, &headerSize, 4);
    fWriteRaw("data/tex/plain.pngb", file);
    fWriteRaw("data/tex/parts.pngb", file);

    const tResourcePtr plain = fQuery("tex\\plain.pngb");
    ASSERT_TRUE(plain);
    plain->fLoadDefault(nullptr);
    // The loader exists as soon as the load is requested, before any update, so its type can be
    // checked here.
    ASSERT_NE(plain->fLoader(), nullptr);
    EXPECT_NE(plain->fLoader()->fIsA(tExplicitResourceLoader::fClassId()), nullptr);
    EXPECT_NE(plain->fLoader()->fIsA(tResourceLoader::fClassId()), nullptr);
    plain->fBlockUntilLoaded();
    EXPECT_TRUE(plain->fIsLoaded());
    // Just 128 of the 400 bytes arrive: the rest of the file is left for a hook to ask for.
    EXPECT_EQ(fBytes(plain), file.substr(0, headerSize));

    // A hook that reads two parts of 50 bytes after the header, into a block of its own.
    struct tParts
    {
        // The reads write straight into these arrays, so the block has to stay in place until both
        // have finished.
        char mData[2][50];
        u32 mCompletions = 0;
        u32 mHooks = 0;
    };
    // Static, so that the hooks below can reach it without capturing anything.
    static tParts parts;
    // A static keeps its values when the test is repeated in one process, so the counts start
    // afresh here.
    parts = {};
    // Copied by value, because the record is about to be replaced and this copy is what restores
    // it.
    const tResourceTypeInfo saved = *fFindResourceType(cTexture);
    tResourceTypeInfo record = saved;
    record.fOnLoaded = [](tResource& resource, tLoadInPlaceResourceBuffer&)
    {
        ++parts.mHooks;
        // The hook runs while the resource still has its loader, which is how it can add reads to
        // a load in progress. The lookup gives a const pointer, hence the cast.
        auto* loader = const_cast<tExplicitResourceLoader*>(static_cast<const tExplicitResourceLoader*>(
            resource.fLoader()->fIsA(tExplicitResourceLoader::fClassId())));
        // Called once when the issued reads are over, not once per read: the test expects a single
        // completion for two parts.
        loader->fSetCompletion(&parts,
                               [](void* user, tResource&) { ++static_cast<tParts*>(user)->mCompletions; });
        for (u32 i = 0; i < 2; ++i)
        {
            tAsyncFilePtr read = loader->fIssueRead();
            // The parts lie back to back behind the header: part 0 starts at 128 and part 1 at 128
            // + 50 = 178. They are read at the priority of the resource itself.
            read->fRead({parts.mData[i], 50, 0, 50, 128 + 50 * i, 0}, resource.fLoadPriority());
        }
        return true;
    };
    // The registry is shared by the program. No ASSERT stands between this line and the restore,
    // since one that failed would leave the test early with the hook still registered.
    fRegisterResourceType(cTexture, record);
    const tResourcePtr withParts = fQuery("tex\\parts.pngb");
    tHeard heard;
    withParts->fCallWhenLoaded(heard.mObserver);
    heard.mCalls.clear();
    withParts->fLoadDefault(nullptr);
    fFinish(withParts);
    fRegisterResourceType(cTexture, saved);
    EXPECT_EQ(parts.mHooks, 1u);
    EXPECT_EQ(parts.mCompletions, 1u);
    EXPECT_EQ(std::string(parts.mData[0], 50), file.substr(128, 50));
    EXPECT_EQ(std::string(parts.mData[1], 50), file.substr(178, 50));
    EXPECT_EQ(heard.mCalls, (std::vector<std::pair<std::string, u32>>{{"tex\\parts.pngb", 1}}));
    EXPECT_NE(withParts->fFileAs<void>(cTexture), nullptr) << "the hook accepted the file";
}

// Four files wait in the least urgent queue while a fifth, requested last, is raised to the front.
// The order of completion shows that queues are served by priority and not by age.
TEST_F(ResourceDepot, UrgentLoadsOvertakeQueuedOnes)
{
    std::vector<tResourcePtr> queued;
    tHeard heard;
    for (int i = 0; i < 4; ++i)
    {
        fWriteRaw("data/q/" + std::to_string(i) + ".txt", "queued");
        queued.push_back(fQuery(("q\\" + std::to_string(i) + ".txt").c_str()));
        ASSERT_TRUE(queued.back());
        // Sets the priority first; the default load that follows keeps 4 and does not go back to
        // its usual 3, so the four end up in the last queue.
        queued.back()->fLoad(4);
        queued.back()->fLoadDefault(nullptr);
        // Attaching to the event directly gives no immediate call, unlike fCallWhenLoaded, so the
        // list needs no clearing.
        queued.back()->fOnLoadComplete().fAttach(heard.mObserver);
    }
    fWriteRaw("data/q/urgent.txt", "urgent");
    const tResourcePtr urgent = fQuery("q\\urgent.txt");
    urgent->fLoadDefault(nullptr);
    urgent->fOnLoadComplete().fAttach(heard.mObserver);
    EXPECT_EQ(mDepot.fQueue(3).mResources.fCount(), 1u);

    u32 changed = 0;
    urgent->fSetOnPriorityChanged([&](tResource&, u32 priority) { changed = priority; });
    // Moves the resource from queue 3 to queue 0 while it is loading; the two counts below show
    // that it leaves one and joins the other.
    urgent->fLoad(0);
    EXPECT_EQ(changed, 0u);
    urgent->fLoad(2);
    EXPECT_EQ(urgent->fLoadPriority(), 0u) << "priorities only become more urgent";
    EXPECT_EQ(mDepot.fQueue(3).mResources.fCount(), 0u);
    EXPECT_EQ(mDepot.fQueue(0).mResources.fCount(), 1u);
    std::string progress;
    mDepot.fDescribeLoading(progress);
    // One pair per queue, from priority 0 to 4: how many wait now, of how many were ever put
    // there. The urgent file still counts in the total of queue 3, which reads 0 of 1 after its
    // move.
    EXPECT_EQ(progress, "tResourceDepot loading 5 resources... { 1 of 1, 0 of 0, 0 of 0, 0 of 1, 4 of 4 }\n");

    for (const tResourcePtr& resource : queued)
    {
        fFinish(resource);
    }
    ASSERT_EQ(heard.mCalls.size(), 5u);
    EXPECT_EQ(heard.mCalls.front().first, "q\\urgent.txt");
}

// Replaces real time with counted clock reads, so that the number of loads visited in a frame is
// exact on a machine of any speed.
TEST_F(ResourceDepot, TheFrameBudgetBoundsTheUpdate)
{
    // A clock that moves one millisecond each time it is read.
    f64 now = 0.0;
    // A depot of its own, because the clock is given at construction and the fixture's depot
    // measures real time.
    tResourceDepot depot([&] { return now += 1.0; });
    depot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
    u32 updates[3] = {};
    std::vector<tResourcePtr> stalled;
    for (u32 i = 0; i < 3; ++i)
    {
        const std::string name = "s" + std::to_string(i) + ".txt";
        fWriteRaw("data/" + name, "x");
        stalled.push_back(depot.fQuery(fResourceIdFromPath(tFilePathPtr(name))));
        stalled.back()->fLoadWith(nullptr, new tStalledLoader(*stalled.back(), updates[i]));
    }
    // Budget 1 ms: one resource per update; each stalled frame carries one millisecond more.
    const u32 expected[3][3] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
    // The rows are running totals. Frame one has 1 ms and visits s0; frame two has 1 + 1 = 2 ms
    // and visits s0 and s1; frame three has 3 ms and reaches s2. Each frame starts again at the
    // front, so s0 is at 3 by then.
    for (const auto& row : expected)
    {
        depot.fUpdateLoads();
        EXPECT_EQ(std::vector<u32>(updates, updates + 3), std::vector<u32>(row, row + 3));
    }
    EXPECT_FLOAT_EQ(depot.fCarryMs(), 3.0f);

    // With this clock a budget of 100 ms leaves ample room to visit the three cancelled loads in a
    // single update.
    tScopedDevVar override("Debug_Resources_Timing_Override", "true");
    tScopedDevVar budget("Debug_Resources_Timing_Milliseconds", "100");
    for (const tResourcePtr& resource : stalled)
    {
        resource->fUnload();
    }
    depot.fUpdateLoads();
    EXPECT_EQ(depot.fQueuedCount(), 0u) << "cancelled loads end at the next update";
    // The extra time belongs to stalled frames only; the update that ends the loads brings it back
    // to zero.
    EXPECT_FLOAT_EQ(depot.fCarryMs(), 0.0f);
    for (const tResourcePtr& resource : stalled)
    {
        EXPECT_FALSE(resource->fIsLoading());
    }
}

// Shows the second limit of an update, the number of entries visited at the front of a queue. The
// time budget is made so large that it cannot be what stops the visit.
TEST_F(ResourceDepot, AStalledQueueWidensItsWindow)
{
    tScopedDevVar override("Debug_Resources_Timing_Override", "true");
    tScopedDevVar budget("Debug_Resources_Timing_Milliseconds", "100000");
    fWriteRaw("data/w.txt", "x");
    // Forty stalled loads, each on a resource of its own id (the file is the same).
    std::vector<u32> updates(40);
    std::vector<tResourcePtr> stalled;
    for (u32 i = 0; i < 40; ++i)
    {
        // An id is a class id together with a path. Differing class ids therefore give forty
        // resources on one file, where a query by path would return the same one each time.
        tResourcePtr resource = mDepot.fQuery({1000 + i, tFilePathPtr("w.txt")});
        ASSERT_TRUE(resource);
        resource->fLoadWith(nullptr, new tStalledLoader(*resource, updates[i]));
        stalled.push_back(resource);
    }
    // A queue in which nothing finishes is visited 16 deep, then 32, then to its end at 40.
    const u32 windows[] = {16, 32, 40};
    for (u32 frame = 0; frame < 3; ++frame)
    {
        mDepot.fUpdateLoads();
        u32 visited = 0;
        for (u32 count : updates)
        {
            // A counter equal to frame + 1 was raised in this very frame, as the fill below left
            // them all at the frame's number.
            visited += count == frame + 1 ? 1 : 0;
        }
        EXPECT_EQ(visited, windows[frame]) << "frame " << frame;
        // Levels the counters for the next frame. Entry 20 is first visited in frame 1; without
        // the fill it would then stand at 1, not 2, and be missed.
        std::fill(updates.begin(), updates.end(), frame + 1);
    }
    for (const tResourcePtr& resource : stalled)
    {
        resource->fUnload();
    }
    // The window already spans all forty entries, so one update reaches each cancelled load.
    mDepot.fUpdateLoads();
    EXPECT_EQ(mDepot.fQueuedCount(), 0u);
}

TEST_F(ResourceDepot, ALoadRequestedDuringACancelStartsAfterIt)
{
    fWriteRaw("data/c.txt", "again");
    const tResourcePtr resource = fQuery("c.txt");
    tHeard heard;
    resource->fOnLoadComplete().fAttach(heard.mObserver);
    resource->fLoadDefault(nullptr);
    resource->fUnload();
    ASSERT_TRUE(resource->fIsLoading()) << "the cancel waits for the next update";
    // The cancelled loader is still in place, so this request has to be remembered until it has
    // ended and then start a new load.
    resource->fLoadDefault(nullptr);
    resource->fBlockUntilLoaded();
    EXPECT_TRUE(resource->fIsLoaded());
    EXPECT_EQ(fBytes(resource), "again");
    // The cancelled load reports 0 and the one after it reports 1: observers hear of both.
    EXPECT_EQ(heard.mCalls, (std::vector<std::pair<std::string, u32>>{{"c.txt", 0}, {"c.txt", 1}}));
}

TEST_F(ResourceDepot, QueriesAreLoggedRefusedAndRedirected)
{
    fWriteRaw("data/_dev/a.txt", "x");
    fWriteRaw("data/~src/a.txt", "x");
    fWriteRaw("data/_a.txt", "x");
    fWriteRaw("data/b.txt", "b");
    fWriteRaw("data/c.txt", "c");
    EXPECT_FALSE(fQuery("~src\\a.txt")) << "source folders are refused by default";
    EXPECT_TRUE(fQuery("_dev\\a.txt"));
    {
        // The variable is read at the time of the query, so the refusal lasts just as long as this
        // scope.
        tScopedDevVar refuse("Debug_Resources_RefuseDevFiles", "true");
        EXPECT_FALSE(fQuery("_dev\\a.txt"));
        EXPECT_TRUE(fQuery("_a.txt")) << "a file name alone does not make a development file";
    }

    // Redirects are followed in a chain: a.txt leads to b.txt and that to c.txt, whose redirect to
    // itself must end the search and not loop. The resource carries the id of the final path.
    mDepot.fAddRedirect(tFilePathPtr("a.txt"), tFilePathPtr("b.txt"));
    mDepot.fAddRedirect(tFilePathPtr("b.txt"), tFilePathPtr("c.txt"));
    mDepot.fAddRedirect(tFilePathPtr("c.txt"), tFilePathPtr("c.txt"));
    const tResourcePtr redirected = fQuery("a.txt");
    ASSERT_TRUE(redirected);
    EXPECT_EQ(redirected->fId().mPath.fView(), "c.txt");
    mDepot.fClearRedirects();

    EXPECT_FALSE(mDepot.fApplyCommandLine("game -windowed"));
    ASSERT_TRUE(mDepot.fApplyCommandLine("game -logRes"));
    // The file does not exist, yet its folder is logged: a query is recorded whether or not it
    // finds anything. Folders are not merged, so two queries in one folder give two lines, and a
    // path without a folder gives none.
    fQuery("gameplay\\datatables\\units.tabb");
    fQuery("nofolder.txt");
    fQuery("gameplay\\datatables\\other.tabb");
    // Closes the log, so that its text is complete on disk before it is read back.
    mDepot.fOpenQueryLog(tFilePathPtr());
    EXPECT_FALSE(mDepot.fIsQueryLogOpen());
    std::ifstream log(mFolder + "/resQueries.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(), "gameplay\\datatables\ngameplay\\datatables\n");
}

TEST_F(ResourceDepot, TheFolderIndexAnswersOnceTheScanIsReady)
{
    fWriteRaw("data/listed.txt", "x");
    fWriteRaw("data/sub/deep.txt", "x");
    // Set before the root is given, because giving the root is what queues the scan.
    tScopedDevVar cached("Debug_ResourceProviders_CachedfileExistance", "true");
    mProvider->fSetRoot(tFilePathPtr("data"));
    ASSERT_EQ(mJobs.size(), 1u) << "the scan runs as a worker job";
    EXPECT_FALSE(mProvider->fIsIndexReady());
    fWriteRaw("data/late.txt", "x");
    EXPECT_TRUE(mProvider->fFileExists(tFilePathPtr("late.txt"))) << "no index yet: the disk answers";

    mJobs[0]();
    ASSERT_TRUE(mProvider->fIsIndexReady());
    // The disk is changed behind the finished index, one file gone and one new, so that the
    // answers of the two differ and show which was asked.
    std::filesystem::remove(mFolder + "/data/listed.txt");
    fWriteRaw("data/later.txt", "x");
    EXPECT_TRUE(mProvider->fFileExists(tFilePathPtr("listed.txt"))) << "listed: found without the disk";
    EXPECT_TRUE(mProvider->fFileExists(tFilePathPtr("sub\\deep.txt")));
    EXPECT_TRUE(mProvider->fFileExists(tFilePathPtr("data\\sub\\deep.txt"))) << "paths below the root too";
    EXPECT_FALSE(mProvider->fFileExists(tFilePathPtr("later.txt"))) << "not listed: the disk is not asked";

    // A rescan: while it runs the disk answers again, and its index replaces the old one.
    std::promise<void> entered;
    std::promise<void> release;
    // Holds the second scan halfway. The hook uses the local promises by reference, so the scan
    // thread is joined before they go; a promise can be set only once, so it serves a single
    // rescan.
    mProvider->mRescanPause = [&]
    {
        entered.set_value();
        release.get_future().wait();
    };
    mProvider->fSetRoot(tFilePathPtr("data"));
    ASSERT_EQ(mJobs.size(), 2u);
    std::thread scan(mJobs[1]);
    // Waits until the scan has really reached the pause; the checks below would otherwise race
    // with its start.
    entered.get_future().wait();
    EXPECT_FALSE(mProvider->fIsIndexReady());
    // The old index still lists this file, but it was deleted above: a false answer proves that
    // the disk was asked.
    EXPECT_FALSE(mProvider->fFileExists(tFilePathPtr("listed.txt")));
    EXPECT_TRUE(mProvider->fFileExists(tFilePathPtr("later.txt")));
    release.set_value();
    // The new index is looked at only after the join, when the scan is certain to have ended.
    scan.join();
    EXPECT_TRUE(mProvider->fIsIndexReady());
    EXPECT_TRUE(mProvider->fFileExists(tFilePathPtr("later.txt")));
    mJobs.clear();
}

TEST_F(ResourceDepot, BlockingQueriesWithdrawalsAndLoadLists)
{
    fWriteRaw("data/one.txt", "1");
    fWriteRaw("data/two.txt", "2");
    fWriteRaw("data/res.sacb", "p");
    fWriteRaw("data/t.pngb", "t");
    fWriteRaw("data/three.dat", "3");

    const tResourcePtr idle = fQuery("two.txt");
    idle->fBlockUntilLoaded();
    EXPECT_EQ(idle->fLoadPriority(), 0u) << "nothing to wait for, but the priority is raised";
    EXPECT_FALSE(idle->fIsLoading());

    const tResourcePtr loaded = mDepot.fQueryLoaded(fResourceIdFromPath(tFilePathPtr("one.txt")));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->fIsLoaded());
    // The resource that idle holds: blocking on it did not load it, while this query requests the
    // load and then waits.
    EXPECT_TRUE(mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("two.txt")), this)->fIsLoaded());

    // A provider that learns of a newer file withdraws the old resource; a new query makes
    // a new one.
    mProvider->mOnResourceAdded.fRaise(loaded->fId());
    EXPECT_TRUE(loaded->fIsWithdrawn());
    // The withdrawn resource lives on because loaded still refers to it; the depot only stops
    // finding it by its id.
    EXPECT_EQ(mDepot.fWithdrawnCount(), 1u);
    const tResourcePtr fresh = fQuery("one.txt");
    EXPECT_NE(fresh, loaded);

    {
        tScopedDevVar packOnly("Debug_ResourceProviders_PackFileOnly", "true");
        EXPECT_TRUE(mProvider->fFileExists(tFilePathPtr("res.sacb")));
        EXPECT_FALSE(mProvider->fFileExists(tFilePathPtr("t.pngb"))) << "must come from a package";
    }

    tResourceLoadList list(mDepot);
    // An empty list counts as done with a progress of 1, so a caller need not treat it apart.
    EXPECT_TRUE(list.fIsDone());
    EXPECT_FLOAT_EQ(list.fProgress(), 1.0f);
    // A file that was not found is not added and so cannot keep the list from finishing.
    EXPECT_FALSE(list.fTryAdd(fResourceIdFromPath(tFilePathPtr("missing.txt"))));
    // A raw file: whether a package type is registered depends on what the program links.
    EXPECT_TRUE(list.fTryAddAtPriority(fResourceIdFromPath(tFilePathPtr("three.dat")), 1));
    EXPECT_TRUE(list.fAdd(fResourceIdFromPath(tFilePathPtr("two.txt"))));
    // One of two: two.txt was loaded before it joined, and three.dat has had no update yet. The
    // missing file does not count.
    EXPECT_FLOAT_EQ(list.fProgress(), 0.5f);
    const tResourcePtr three = fQuery("three.dat");
    three->fBlockUntilLoaded();
    EXPECT_TRUE(list.fIsDone()) << (three->fIsLoaded() ? "" : "three.dat did not load");
}

namespace
{
// What a provider below saw, kept outside it.
struct tProviderProbe
{
    bool mDestroyed = false;
    bool mAliveAfterRemoval = false;
    u32 mUpdates = 0;
};

// A provider of nothing that counts its updates and, when asked, takes itself out of its depot
// during one, runs a nested update, then still reaches its own members.
class tSelfRemovingProvider : public tResourceProvider
{
public:
    tSelfRemovingProvider(tResourceDepot& depot, tProviderProbe& probe) : mDepot(depot), mProbe(probe) {}
    // Writes through the reference, so a probe has to outlive its provider; the tests declare the
    // probe first for this reason.
    ~tSelfRemovingProvider() override { mProbe.mDestroyed = true; }

    tResourceLoader* fCreateLoader(tResource&) override { return nullptr; }
    bool fFileExists(const tFilePathPtr&) override { return false; }
    void fGatherResources(bool, const tGatherCallback&, const tPathArray&) override {}
    void fListFiles(tPathArray&, const char*, bool, const tPathArray&) override {}
    void fUpdate() override
    {
        ++mProbe.mUpdates;
        if (mRemoveSelf)
        {
            // Cleared before the removal and the nested update, so the removal happens only once.
            mRemoveSelf = false;
            mDepot.fRemoveProvider(*this);
            // This inner update ends while the outer one is still inside this method. If the end
            // of the inner one let removed providers go, this object would be destroyed under its
            // own feet.
            mDepot.fUpdateProviders();
            // Reaches mProbe through this object, which is valid only because the depot still
            // holds the removed provider.
            mProbe.mAliveAfterRemoval = !mProbe.mDestroyed;
        }
    }

    tResourceDepot& mDepot;
    tProviderProbe& mProbe;
    bool mRemoveSelf = false;
};
} // namespace

TEST_F(ResourceDepot, AProviderRemovedInItsUpdateLivesUntilTheUpdateEnds)
{
    tProviderProbe probe;
    // A plain pointer, not a counted one, so that the depot's reference is the only one. It must
    // not be used after the update in which the provider removes itself.
    auto* provider = new tSelfRemovingProvider(mDepot, probe);
    mDepot.fAddProvider(tResourceProviderPtr(provider));
    mDepot.fUpdateProviders();
    EXPECT_EQ(probe.mUpdates, 1u);
    ASSERT_EQ(mDepot.fProviderCount(), 2u);

    // The depot holds the only reference: the provider goes once the outer update is over, not
    // while its own update or the nested one runs.
    provider->mRemoveSelf = true;
    mDepot.fUpdateProviders();
    EXPECT_TRUE(probe.mAliveAfterRemoval);
    EXPECT_TRUE(probe.mDestroyed);
    // One from the plain update and one from the outer update; a nested visit would have made it
    // 3.
    EXPECT_EQ(probe.mUpdates, 2u) << "the nested update no longer reaches it";
    EXPECT_EQ(mDepot.fProviderCount(), 1u);

    // One held elsewhere as well stays.
    tProviderProbe heldProbe;
    const tResourceProviderPtr held(new tSelfRemovingProvider(mDepot, heldProbe));
    mDepot.fAddProvider(held);
    static_cast<tSelfRemovingProvider*>(held.fGetRawPtr())->mRemoveSelf = true;
    mDepot.fUpdateProviders();
    EXPECT_TRUE(heldProbe.mAliveAfterRemoval);
    EXPECT_FALSE(heldProbe.mDestroyed);
    EXPECT_EQ(mDepot.fProviderCount(), 1u);
}

// The order goes by class first and by folder second: the texture in f2 comes before the mesh in
// f1. The .ini file belongs to no gathered class and shows up only when files are listed by
// extension.
TEST_F(ResourceDepot, GatheringReportsTexturesThenScenesThenScripts)
{
    for (const char* name : {"f1/s.nutb", "f1/t.pngb", "f1/m.mshb", "f2/u.tgab", "f2/e.ekrb", "f2/x.ini"})
    {
        fWriteRaw(std::string("data/") + name, "x");
    }
    tPathArray folders;
    folders.fPushBack(tFilePathPtr("f1"));
    folders.fPushBack(tFilePathPtr("f2"));
    std::vector<std::pair<Rtti::tClassId, std::string>> found;
    mDepot.fGatherResources(
        false, [&](const tResourceId& id) { found.emplace_back(id.mClassId, std::string(id.mPath.fView())); },
        folders);
    const std::vector<std::pair<Rtti::tClassId, std::string>> expected = {
        {cTexture, "f1\\t.pngb"},   {cTexture, "f2\\u.tgab"},   {0x54EEDB93, "f1\\m.mshb"},
        {0x54EEDB93, "f2\\e.ekrb"}, {0x08139E89, "f1\\s.nutb"},
    };
    EXPECT_EQ(found, expected);

    tPathArray ini;
    // The extension is given without its dot, and the paths that come back include the folder
    // searched.
    mDepot.fListFiles(ini, "ini", true, folders);
    ASSERT_EQ(ini.fCount(), 1u);
    EXPECT_EQ(ini[0].fView(), "f2\\x.ini");
}

namespace
{
// Outside the test because the hook captures nothing and needs somewhere to write.
std::vector<std::string> gUnloadedHeard;
} // namespace

// The unload hook hears every time loaded data goes (an unload, a reload, the last release),
// after the bytes are gone, and never for a resource that held no data.

TEST_F(ResourceDepot, TheUnloadHookHearsEveryUnloadOfLoadedData)
{
    fWriteRaw("data/a.txt", "hello");
    fWriteRaw("data/empty.txt", "");
    tResource::fSetUnloadedHook(
        [](tResource& resource)
        {
            EXPECT_FALSE(resource.fHasData());
            gUnloadedHeard.emplace_back(resource.fId().mPath.fView());
        });
    tResourcePtr a = fQuery("a.txt");
    const tResourcePtr empty = fQuery("empty.txt");
    // Nothing has been loaded yet, so this unload must stay silent.
    a->fUnload();
    a->fLoadDefault(nullptr);
    empty->fLoadDefault(nullptr);
    fFinish(a);
    fFinish(empty);
    ASSERT_TRUE(a->fIsLoaded());
    EXPECT_TRUE(gUnloadedHeard.empty()) << "nothing was loaded before";

    // The load of the empty file failed and left no data, so its unload is not reported. Of the
    // two unloads of a.txt that follow, only the first has data to drop.
    empty->fUnload();
    a->fUnload();
    a->fUnload();
    EXPECT_EQ(gUnloadedHeard, std::vector<std::string>{"a.txt"});
    a->fLoadDefault(nullptr);
    fFinish(a);
    fSetWriteTime("data/a.txt", 1000000);
    // The reload drops the old bytes before reading the new ones, which gives the second entry.
    EXPECT_TRUE(a->fReloadIfChanged(true));
    // Lets go of the last reference while data is loaded: the third entry, after the unload and
    // the reload.
    a.fRelease();
    EXPECT_EQ(gUnloadedHeard, (std::vector<std::string>{"a.txt", "a.txt", "a.txt"}));
    // The hook is shared by the program; left in place, it would go on recording the unloads of
    // later tests.
    tResource::fSetUnloadedHook(nullptr);
    gUnloadedHeard.clear();
}
} // namespace Ekr

namespace Ekr
{
namespace
{
// How many lines of the text hold the piece.
int fLinesHolding(const std::string& text, const std::string& piece)
{
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
    {
        // Counts lines, not matches: a line that holds the piece twice still adds one.
        count += line.find(piece) != std::string::npos ? 1 : 0;
    }
    return count;
}
} // namespace

// A refused file is named once, however many holders ask for it and whether or not the
// resource is made anew; only a new write time of the file names it again.
TEST_F(ResourceDepot, ARefusedFileIsNamedOncePerWriteTime)
{
    fWriteRaw("data/refusedonce/a.txt", "a");
    fWriteRaw("data/refusedonce/b.txt", "b");
    // A known time, kept while the resource is released and made again, so that only the later
    // change to 1000000 can bring a second warning.
    fSetWriteTime("data/refusedonce/a.txt", 500000);
    // Queries, loads and waits in one step. A failed query gives back null, which the callers
    // check before they go on.
    const auto fLoaded = [&](const char* path)
    {
        tResourcePtr resource = fQuery(path);
        EXPECT_TRUE(resource) << path;
        if (resource)
        {
            resource->fLoadDefault(nullptr);
            resource->fBlockUntilLoaded();
        }
        return resource;
    };
    const std::string aLine = "WARNING: text file data\\refusedonce\\a.txt refused: bad";
    const std::string bLine = "WARNING: text file data\\refusedonce\\b.txt refused: bad";
    const tLogCapture log;

    tResourcePtr a = fLoaded("refusedonce\\a.txt");
    ASSERT_TRUE(a);
    fWarnRefusedFile(a.fGetRawPtr(), "text", "bad");
    fWarnRefusedFile(a.fGetRawPtr(), "text", "bad");
    EXPECT_EQ(fLinesHolding(log.fText(), aLine), 1) << log.fText();

    // Let go of and made anew from the same file.
    a.fRelease();
    // A new object for the same file: the warning has to be remembered by file and write time, as
    // anything kept in the resource would be gone.
    a = fLoaded("refusedonce\\a.txt");
    ASSERT_TRUE(a);
    fWarnRefusedFile(a.fGetRawPtr(), "text", "bad");
    EXPECT_EQ(fLinesHolding(log.fText(), aLine), 1) << log.fText();

    // Another file has a record of its own, so a warning about a.txt does not silence the first
    // one about b.txt.
    const tResourcePtr b = fLoaded("refusedonce\\b.txt");
    ASSERT_TRUE(b);
    fWarnRefusedFile(b.fGetRawPtr(), "text", "bad");
    EXPECT_EQ(fLinesHolding(log.fText(), bLine), 1) << log.fText();

    // The file is written again: its next refusal is news.
    fSetWriteTime("data/refusedonce/a.txt", 1000000);
    EXPECT_TRUE(a->fReloadIfChanged(true));
    fWarnRefusedFile(a.fGetRawPtr(), "text", "bad");
    fWarnRefusedFile(a.fGetRawPtr(), "text", "bad");
    // The capture runs from the start of the test, so 2 is the first warning plus one for the new
    // write time; the repeated call adds nothing.
    EXPECT_EQ(fLinesHolding(log.fText(), aLine), 2) << log.fText();

    // Bytes of no file are named each time.
    fWarnRefusedFile(nullptr, "texture", "no pixels");
    fWarnRefusedFile(nullptr, "texture", "no pixels");
    EXPECT_EQ(fLinesHolding(log.fText(), "WARNING: texture file (image) refused: no pixels"), 2)
        << log.fText();
}
} // namespace Ekr
