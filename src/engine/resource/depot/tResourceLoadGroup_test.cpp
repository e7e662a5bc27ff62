#include "engine/resource/depot/tResourceLoadGroup.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// A group that counts its completions.
class tCountingGroup final : public tResourceLoadGroup
{
public:
    u32 mCompletions = 0;

protected:
    void fOnAllLoaded() override { ++mCompletions; }
};

// Records every call a listener receives.
struct tHeardGroups
{
    static bool fHear(void* self, tResourceLoadGroup& group)
    {
        static_cast<tHeardGroups*>(self)->mCalls.push_back(&group);
        return true;
    }
    std::vector<tResourceLoadGroup*> mCalls;
    tResourceLoadGroupListener mListener{this, &fHear};
};

class ResourceLoadGroup : public ::testing::Test, public tTempFolder
{
protected:
    ResourceLoadGroup()
    {
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        fWriteRaw("data/a.txt", "a");
        fWriteRaw("data/b.txt", "b");
        fWriteRaw("data/empty.txt", "");
    }

    tResourcePtr fQuery(const char* path) { return mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(path))); }

    void fFinish(tResourceLoadGroup& group)
    {
        EXPECT_TRUE(fEventually(
            [&]
            {
                mDepot.fUpdateLoads();
                return group.fIsDone();
            }));
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};
} // namespace

TEST_F(ResourceLoadGroup, AnEmptyGroupCompletesAtOnce)
{
    tCountingGroup group;
    EXPECT_TRUE(group.fLoadAll());
    EXPECT_EQ(group.mCompletions, 1u);
    EXPECT_TRUE(group.fIsDone());
    // A listener added after completion is called at once and answers.
    tHeardGroups late;
    EXPECT_TRUE(group.fAddListener(&late.mListener));
    EXPECT_EQ(late.mCalls, std::vector<tResourceLoadGroup*>{&group});
}

TEST_F(ResourceLoadGroup, LoadsAreCountedAndListenersCalledOnceAtCompletion)
{
    tCountingGroup group;
    const tResourcePtr a = fQuery("a.txt");
    group.fAdd(a);
    group.fAdd(a);
    group.fAdd(tResourcePtr());
    EXPECT_TRUE(group.fAddPath(mDepot, tFilePathPtr("b.txt")));
    EXPECT_TRUE(group.fAddPath(mDepot, tFilePathPtr("empty.txt")));
    EXPECT_FALSE(group.fAddPath(mDepot, tFilePathPtr("")));
    EXPECT_FALSE(group.fAddPath(mDepot, tFilePathPtr("missing.txt")));
    EXPECT_EQ(group.fResourceCount(), 3u) << "a once, b and empty";

    tHeardGroups early;
    EXPECT_FALSE(group.fAddListener(&early.mListener)) << "not done yet";
    EXPECT_FALSE(group.fAddListener(&early.mListener)) << "registered once";
    EXPECT_FALSE(group.fLoadAll());
    EXPECT_EQ(group.mCompletions, 0u);
    fFinish(group);
    EXPECT_EQ(group.fExpected(), 3u);
    EXPECT_EQ(group.fLoaded(), 2u);
    EXPECT_EQ(group.fFailed(), 1u) << "the empty file finished without data";
    EXPECT_EQ(group.mCompletions, 1u);
    EXPECT_EQ(early.mCalls, std::vector<tResourceLoadGroup*>{&group});

    // Reloading a resource after completion no longer reaches the group.
    fWriteRaw("data/a.txt", "changed");
    a->fReloadIfChanged(false);
    EXPECT_TRUE(fEventually(
        [&]
        {
            mDepot.fUpdateLoads();
            return !a->fIsLoading();
        }));
    EXPECT_EQ(group.mCompletions, 1u);
    EXPECT_EQ(early.mCalls.size(), 1u);
}

TEST_F(ResourceLoadGroup, LoadedResourcesCompleteInsideLoadAllAndClearingStartsAgain)
{
    const tResourcePtr a = mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("a.txt")), nullptr);
    const tResourcePtr b = mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("b.txt")), nullptr);
    ASSERT_TRUE(a->fIsLoaded() && b->fIsLoaded());
    tCountingGroup group;
    group.fAdd(a);
    group.fAdd(b);
    EXPECT_TRUE(group.fLoadAll());
    EXPECT_EQ(group.mCompletions, 1u);
    EXPECT_EQ(group.fLoaded(), 2u);

    group.fClear();
    EXPECT_EQ(group.fResourceCount(), 0u);
    EXPECT_EQ(group.fLoaded() + group.fFailed() + group.fExpected(), 0u);
    group.fAdd(fQuery("empty.txt"));
    EXPECT_FALSE(group.fLoadAll());
    fFinish(group);
    EXPECT_EQ(group.fFailed(), 1u);
    EXPECT_EQ(group.mCompletions, 2u);
}

TEST_F(ResourceLoadGroup, ListenersLeaveGroupsWhenEitherGoes)
{
    const tResourcePtr a = mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("a.txt")), nullptr);
    tHeardGroups heard;
    {
        tCountingGroup first;
        tCountingGroup second;
        first.fAdd(a);
        second.fAdd(a);
        first.fAddListener(&heard.mListener);
        second.fAddListener(&heard.mListener);
        EXPECT_EQ(heard.mListener.fGroupCount(), 2u);
        second.fSetAutoClear(true);
        second.fLoadAll();
        EXPECT_EQ(heard.mCalls, std::vector<tResourceLoadGroup*>{&second});
        EXPECT_EQ(heard.mListener.fGroupCount(), 1u) << "auto-clear dropped it after the call";
    }
    EXPECT_EQ(heard.mListener.fGroupCount(), 0u);

    tCountingGroup group;
    group.fAdd(a);
    {
        tHeardGroups gone;
        group.fAddListener(&gone.mListener);
    }
    group.fLoadAll();
    EXPECT_EQ(group.mCompletions, 1u) << "the destroyed listener was not called";
}
} // namespace Ekr
