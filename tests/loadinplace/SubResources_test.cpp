/*
 * Checks how a resource whose file lists other resources loads, fails and unloads together with
 * them. The fixture sets up a depot over a temporary folder, the tests write small linked files
 * there, and a load is driven by updating the depot until the resource has ended, while an
 * observer collects the outcomes. The shared yardstick is the count of live handles: it is taken
 * when the fixture is built and must be back at that value when the fixture goes, so a test has to
 * let go of what it loaded. One test also holds up the file reader's thread to fix the order of
 * events.
 */
#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tStandardResourceLoader.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
constexpr Rtti::tClassId cLinkedFile = 0x7E57AB01;
// Registered below as both the lowest and the highest version accepted, so a file with 5 is
// refused.
constexpr u32 cLinkedVersion = 4;

// A file of the test type referencing the given paths (all of the test type).
std::string fLinkedFile(const std::vector<std::string>& references, u32 version = cLinkedVersion)
{
    lip::ImageWriter writer;
    writer.fRoot<lip::tLoadInPlaceFileBase>();
    writer.fFileHeader(cLinkedFile, version);
    writer.fStringEntry("linked");
    for (const std::string& path : references)
    {
        // One table entry per listed path, in the given order and with repeats kept, so a test can
        // rely on the index of an entry.
        writer.fResourcePtrEntry(cLinkedFile, path);
    }
    const std::vector<u8> bytes = writer.fFinish();
    // Built from the iterators, so that the zero bytes in the image are kept and do not end the
    // string.
    return std::string(bytes.begin(), bytes.end());
}

// Holds the file reader in an open of its own until the test lets it go.
class tReaderGate : public tAsyncFile
{
public:
    // The path is empty because no file is ever read: the gate only needs a place in the queue.
    explicit tReaderGate(tAsyncFileReaderQueue& queue) : tAsyncFile(queue, tFilePathPtr()) {}
    // Runs on the reader's thread, reports that it got there and then blocks it. Until mRelease is
    // set nothing behind it can be read, so a test must set it on every way out. A promise can be
    // set once, which makes a gate good for one use.
    void fOpenOnThread() override
    {
        mEntered.set_value();
        mRelease.get_future().wait();
    }

    std::promise<void> mEntered;
    std::promise<void> mRelease;
};

class SubResources : public ::testing::Test, public tTempFolder
{
protected:
    SubResources()
    {
        // Set before anything is queued; the priorities that occur in these tests are 0, 1 and 3.
        fSetFileReaderLevelCount(5);
        fRegisterLoadInPlaceResourceType(cLinkedFile, {cLinkedFile, cLinkedVersion, cLinkedVersion,
                                                       &Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>});
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        // The baseline is taken after the setup, so handles that exist by then are not blamed on
        // the test.
        mLiveHandles = tHandleTable::fInstance().fLiveCount();
    }
    // This body runs after the test's local pointers are gone but before the depot and the
    // provider are destroyed. A handle still alive here was therefore held by something other than
    // the test.
    ~SubResources() override
    {
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles) << "every file state is gone";
        fUnregisterResourceType(cLinkedFile);
    }

    // Yields a null pointer when the provider has no such file, which is why tests check the
    // result before they use it.
    tResourcePtr fQuery(const char* path) { return mDepot.fQuery({cLinkedFile, tFilePathPtr(path)}); }

    // Starts the load and pumps the depot until it ended; the outcomes the observer heard.
    std::vector<u32> fLoad(const tResourcePtr& resource)
    {
        std::vector<u32> heard;
        // The observer holds a raw pointer to the list, so the list is declared first and outlives
        // it.
        tResource::tObserver observer(&heard, [](void* list, tResource&, u32 success)
                                      { static_cast<std::vector<u32>*>(list)->push_back(success); });
        // Attached before the load starts, so that an outcome reported at once is heard too.
        resource->fOnLoadComplete().fAttach(observer);
        resource->fLoadDefault(nullptr);
        // The updates have to come from this thread, as nothing else drives the depot here. EXPECT
        // and not ASSERT, since ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_TRUE(fEventually(
            [&]
            {
                mDepot.fUpdateLoads();
                return !resource->fIsLoading();
            }));
        return heard;
    }

    const lip::tLoadInPlaceFileBase* fFile(const tResourcePtr& resource)
    {
        return resource->fFileAs<lip::tLoadInPlaceFileBase>(cLinkedFile);
    }

    // Declared before the depot and so destroyed after it, which keeps the provider alive for as
    // long as the depot may use it.
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    u32 mLiveHandles = 0;
};
} // namespace

TEST_F(SubResources, AFileLoadsWithItsReferencesAndTheUnloadReleasesThem)
{
    fWriteRaw("data/a.lnk", fLinkedFile({"b.lnk", "c.lnk"}));
    fWriteRaw("data/b.lnk", fLinkedFile({}));
    fWriteRaw("data/c.lnk", fLinkedFile({}));
    const tResourcePtr a = fQuery("a.lnk");
    ASSERT_TRUE(a);
    EXPECT_EQ(fLoad(a), std::vector<u32>{1}) << "success reported once";
    ASSERT_TRUE(a->fIsLoaded());
    const lip::tLoadInPlaceFileBase* file = fFile(a);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fSubResourcesSucceeded(*file), 2u);
    EXPECT_EQ(fSubResourcesFailed(*file), 0u);

    const tResourcePtr b = fQuery("b.lnk");
    const tResourcePtr c = fQuery("c.lnk");
    EXPECT_TRUE(b->fIsLoaded() && c->fIsLoaded());
    // The second reference in the list is c, so entry 1 of the table must lead to c's resource.
    EXPECT_EQ(fSubResource(*file, *file->mResourcePtrTable[1].get()), c.fGetRawPtr());
    tResourcePtrArray subs;
    a->fGetSubResources(subs);
    ASSERT_EQ(subs.fCount(), 2u);
    EXPECT_EQ(subs[0], b);
    EXPECT_EQ(subs[1], c);
    subs.fSetCount(0);
    tResourceVisitList visited;
    EXPECT_TRUE(a->fDependsOn(*c, visited));
    // The list carries over from one call to the next, so it is emptied before a new question is
    // asked.
    visited.fSetCount(0);
    EXPECT_FALSE(b->fDependsOn(*a, visited));

    // Taken while a still holds b, so the unload must lower it by exactly one. The test's own
    // pointers keep b and c loaded, which accounts for the two handles left.
    const u32 heldB = b->fRefCount();
    a->fUnload();
    EXPECT_FALSE(a->fHasData());
    EXPECT_EQ(b->fRefCount(), heldB - 1) << "the file's reference is released";
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles + 2) << "only b's and c's states remain";
}

TEST_F(SubResources, AMissingOrBrokenReferenceFailsTheFile)
{
    struct tCase
    {
        const char* mName;
        // The bytes of b.lnk; empty means that the file is not written at all.
        std::string mB;
    };
    const tCase cases[] = {
        {"b missing", ""},
        {"b of another version", fLinkedFile({}, cLinkedVersion + 1)},
        {"b truncated", fLinkedFile({}).substr(0, 40)},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        // The sound reference comes first, so the file has to give up c when b turns out to fail.
        fWriteRaw("data/a.lnk", fLinkedFile({"c.lnk", "b.lnk"}));
        fWriteRaw("data/c.lnk", fLinkedFile({}));
        // Clears away the b of the round before; where there is none, remove just returns false.
        std::filesystem::remove(mFolder + "/data/b.lnk");
        if (!test.mB.empty())
        {
            fWriteRaw("data/b.lnk", test.mB);
        }
        const tResourcePtr a = fQuery("a.lnk");
        ASSERT_TRUE(a);
        EXPECT_EQ(fLoad(a), std::vector<u32>{0});
        EXPECT_FALSE(a->fIsLoaded());
        EXPECT_FALSE(a->fHasData());
        // The test holds no pointer to c, so the count can be back at the baseline only if the
        // failed file released it.
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles)
            << "the failed file let c go, and nothing else held it";
    }
}

TEST_F(SubResources, AReferenceListedTwiceIsWaitedForOnce)
{
    struct tCase
    {
        const char* mName;
        std::vector<std::string> mReferences;
        std::string mB;
    };
    const std::string good = fLinkedFile({});
    const std::string broken = "not a file";
    const tCase cases[] = {
        {"b twice", {"b.lnk", "b.lnk"}, good},
        {"b around c", {"b.lnk", "c.lnk", "b.lnk"}, good},
        {"b twice, b broken", {"b.lnk", "b.lnk"}, broken},
        {"b around c, b broken", {"b.lnk", "c.lnk", "b.lnk"}, broken},
        {"b twice, b missing", {"b.lnk", "b.lnk"}, ""},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        // The three possible contents are the sound file, the broken text and nothing, so
        // comparing with the sound one tells whether b can load.
        const bool bLoads = test.mB == good;
        fWriteRaw("data/a.lnk", fLinkedFile(test.mReferences));
        fWriteRaw("data/c.lnk", fLinkedFile({}));
        std::filesystem::remove(mFolder + "/data/b.lnk");
        if (!test.mB.empty())
        {
            fWriteRaw("data/b.lnk", test.mB);
        }
        const tResourcePtr a = fQuery("a.lnk");
        ASSERT_TRUE(a);
        // A missing file has no resource at all: only a present one can be listened to.
        const tResourcePtr b = fQuery("b.lnk");
        ASSERT_EQ(static_cast<bool>(b), !test.mB.empty());
        // Taken before a is loaded and including the test's own pointer. After the unload or the
        // failure both numbers must be the same again, whatever a did in between.
        const u32 heldB = b ? b->fRefCount() : 0;
        const u32 listenersOfB = b ? b->fOnLoadComplete().fObserverCount() : 0;

        // The load ends, once, with b's outcome.
        EXPECT_EQ(fLoad(a), std::vector<u32>{bLoads ? 1u : 0u});
        EXPECT_EQ(a->fIsLoaded(), bLoads);
        if (bLoads)
        {
            const lip::tLoadInPlaceFileBase* file = fFile(a);
            ASSERT_NE(file, nullptr);
            const u32 entries = file->mResourcePtrTable.fCount();
            EXPECT_EQ(fSubResource(*file, *file->mResourcePtrTable[0].get()), b.fGetRawPtr());
            // In each case of the table b stands first and last, so both ends must resolve to the
            // same resource.
            EXPECT_EQ(fSubResource(*file, *file->mResourcePtrTable[entries - 1].get()), b.fGetRawPtr());
            tResourcePtrArray subs;
            a->fGetSubResources(subs);
            u32 listedB = 0;
            for (const tResourcePtr& sub : subs)
            {
                listedB += sub == b ? 1 : 0;
            }
            EXPECT_EQ(listedB, 1u) << "b is one sub-resource";
            // One entry of each list is a repeat: b, c, b gives two sub-resources and b, b gives
            // one.
            EXPECT_EQ(subs.fCount(), static_cast<u32>(test.mReferences.size()) - 1);
            subs.fSetCount(0);
            a->fUnload();
        }
        EXPECT_FALSE(a->fHasData());
        if (b)
        {
            EXPECT_EQ(b->fRefCount(), heldB) << "every reference the file took is released";
            EXPECT_EQ(b->fOnLoadComplete().fObserverCount(), listenersOfB) << "no listener is left on b";
            b->fUnload();
        }
        fQuery("c.lnk")->fUnload();
    }
}

TEST_F(SubResources, NestedReferencesFinishInnermostFirst)
{
    fWriteRaw("data/a.lnk", fLinkedFile({"b.lnk"}));
    fWriteRaw("data/b.lnk", fLinkedFile({"c.lnk"}));
    fWriteRaw("data/c.lnk", fLinkedFile({}));
    const tResourcePtr a = fQuery("a.lnk");
    EXPECT_EQ(fLoad(a), std::vector<u32>{1});
    tResourceVisitList visited;
    EXPECT_TRUE(a->fDependsOn(*fQuery("c.lnk"), visited)) << "through b";

    // When the innermost file breaks, the failure climbs to the outermost one.
    a->fUnload();
    // The inner files are unloaded too, or else a would find b still loaded and never read the
    // broken c.
    fQuery("c.lnk")->fUnload();
    fQuery("b.lnk")->fUnload();
    fWriteRaw("data/c.lnk", "not a file");
    EXPECT_EQ(fLoad(a), std::vector<u32>{0});
    // The failure is not handed past b: b fails as well, and a fails because of it.
    EXPECT_FALSE(fQuery("b.lnk")->fIsLoaded());
}

TEST_F(SubResources, AFileNamingItselfCountsItselfLoaded)
{
    // The only reference is the file's own path. It cannot finish before itself, so it counts as
    // loaded at once, and the counter reads 1.
    fWriteRaw("data/self.lnk", fLinkedFile({"self.lnk"}));
    const tResourcePtr self = fQuery("self.lnk");
    EXPECT_EQ(fLoad(self), std::vector<u32>{1});
    ASSERT_TRUE(self->fIsLoaded());
    EXPECT_EQ(fSubResourcesSucceeded(*fFile(self)), 1u);
    self->fUnload();
}

TEST_F(SubResources, FilesWaitingForEachOtherFailWithALogLineInsteadOfWaitingForever)
{
    struct tCase
    {
        const char* mName;
        std::vector<std::pair<const char*, std::vector<std::string>>> mFiles;
        // The file whose load is asked for, and whether fBlockUntilLoaded waits for it.
        const char* mFirst;
        // Both ways of waiting are tried, since a cycle must be found during fBlockUntilLoaded as
        // well as by updates of the depot.
        bool mBlock;
        // A file outside the cycle, which loads.
        const char* mOutside;
    };
    // The last case shows that only the members of a cycle fail: a and b wait for each other,
    // while c, which both of them list, loads.
    const tCase cases[] = {
        {"two", {{"a.lnk", {"b.lnk"}}, {"b.lnk", {"a.lnk"}}}, "a.lnk", false, nullptr},
        {"two, blocking", {{"a.lnk", {"b.lnk"}}, {"b.lnk", {"a.lnk"}}}, "b.lnk", true, nullptr},
        {"three",
         {{"a.lnk", {"b.lnk"}}, {"b.lnk", {"c.lnk"}}, {"c.lnk", {"a.lnk"}}},
         "a.lnk",
         false,
         nullptr},
        {"three, blocking",
         {{"a.lnk", {"b.lnk"}}, {"b.lnk", {"c.lnk"}}, {"c.lnk", {"a.lnk"}}},
         "c.lnk",
         true,
         nullptr},
        {"a cycle beside a plain reference",
         {{"a.lnk", {"c.lnk", "b.lnk"}}, {"b.lnk", {"a.lnk", "c.lnk"}}, {"c.lnk", {}}},
         "a.lnk",
         true,
         "c.lnk"},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        for (const auto& [path, references] : test.mFiles)
        {
            fWriteRaw(std::string("data/") + path, fLinkedFile(references));
        }
        const tResourcePtr first = fQuery(test.mFirst);
        ASSERT_TRUE(first);
        // Held here, so that it outlives the failed files' references to it.
        const tResourcePtr outside = test.mOutside != nullptr ? fQuery(test.mOutside) : tResourcePtr();
        // Capturing starts before the load, so the line about the cycle cannot be missed.
        const tLogCapture log;
        if (test.mBlock)
        {
            // No observer listens on this path; the states of the files, checked below, show the
            // outcome.
            first->fLoadDefault(nullptr);
            first->fBlockUntilLoaded();
        }
        else
        {
            EXPECT_EQ(fLoad(first), std::vector<u32>{0}) << "failure reported once";
        }
        EXPECT_NE(log.fText().find("which waits for it while loading: the reference cycle fails to load"),
                  std::string::npos)
            << log.fText();
        for (const auto& [path, references] : test.mFiles)
        {
            const tResourcePtr file = fQuery(path);
            // Only the outside file may be loaded. Where a case names none, outside is null, no
            // file equals it and each must have failed.
            EXPECT_EQ(file->fIsLoaded(), file == outside) << path;
            EXPECT_FALSE(file->fIsLoading()) << path;
            file->fUnload();
        }
        EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), mLiveHandles) << "no file state is left";
        for (const auto& [path, references] : test.mFiles)
        {
            // The files are deleted so that the next case starts with none of them.
            std::filesystem::remove(mFolder + "/data/" + path);
        }
    }
}

TEST_F(SubResources, AReferenceBackToALoadedFileIsCountedLoaded)
{
    // b is loaded and references a; a, loaded again, references b: b counts as loaded at once.
    fWriteRaw("data/a.lnk", fLinkedFile({}));
    fWriteRaw("data/b.lnk", fLinkedFile({"a.lnk"}));
    const tResourcePtr a = fQuery("a.lnk");
    const tResourcePtr b = fQuery("b.lnk");
    EXPECT_EQ(fLoad(b), std::vector<u32>{1});
    // The unload makes a read its new contents, while b stays loaded with its reference to a.
    a->fUnload();
    fWriteRaw("data/a.lnk", fLinkedFile({"b.lnk"}));
    const tLogCapture log;
    EXPECT_EQ(fLoad(a), std::vector<u32>{1});
    EXPECT_TRUE(a->fIsLoaded() && b->fIsLoaded());
    // The references form a cycle on disk, but b is already loaded and nobody waits for it, so the
    // message about cycles must not appear.
    EXPECT_EQ(log.fText(), "");
    EXPECT_EQ(fSubResourcesSucceeded(*fFile(a)), 1u);
    // Each file now holds a reference to the other. Unloading both breaks that ring, which would
    // otherwise outlast the test's pointers.
    a->fUnload();
    b->fUnload();
}

TEST_F(SubResources, ARaisedPriorityReachesTheReferences)
{
    fWriteRaw("data/a.lnk", fLinkedFile({"b.lnk"}));
    fWriteRaw("data/b.lnk", fLinkedFile({}));
    const tResourcePtr a = fQuery("a.lnk");
    const tResourcePtr b = fQuery("b.lnk");
    a->fLoadDefault(nullptr);
    // Once a's file is read the reader is held, so that b, which a's hook asks for, cannot be
    // read and finish within the same update of the depot.
    const auto* loader =
        static_cast<const tStandardResourceLoader*>(a->fLoader()->fIsA(tStandardResourceLoader::fClassId()));
    ASSERT_NE(loader, nullptr);
    // Waits for the read alone and does not update the depot, so a's file is in memory but b has
    // not been asked for yet.
    ASSERT_TRUE(fEventually([&] { return !loader->fFile()->fIsPending(); }));
    tReaderGate* gate = new tReaderGate(tAsyncFileSystem::fNextQueue());
    // Keeps a reference to the gate, because the raw pointer is still used after it was handed to
    // the queue.
    const tAsyncFilePtr held(gate);
    tAsyncFileSystem::fNextQueue().fQueueOpen(gate, 0);
    // Once the gate is entered the reader's thread is inside it, and b cannot be read until the
    // release.
    gate->mEntered.get_future().wait();
    // Ends when b has been asked for, or when a stopped loading without that, so a failure cannot
    // make it spin forever.
    while (!b->fIsLoading() && a->fIsLoading())
    {
        mDepot.fUpdateLoads();
    }
    // b is asked to load by a's hook and waits for the next update.
    const bool bLoading = b->fIsLoading();
    // The values are stored now and checked only after the release, because a failing ASSERT would
    // leave the test with the reader still blocked.
    const u32 bPriority = b->fLoadPriority();
    a->fLoad(1);
    // Read without another update in between, so the new priority must have reached b within the
    // call itself. A lower number is more urgent: b goes from 3 to 1.
    const u32 raised = b->fLoadPriority();
    gate->mRelease.set_value();
    ASSERT_TRUE(bLoading);
    EXPECT_EQ(bPriority, 3u);
    EXPECT_EQ(raised, 1u);
    a->fBlockUntilLoaded();
    EXPECT_TRUE(a->fIsLoaded());
}
} // namespace Ekr
