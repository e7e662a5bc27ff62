#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"

#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/online/OnlineServices.hpp"
#include "game/online/Orvia.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
constexpr Ekr::f32 cFrame = 1.0f / 60.0f;

// An object whose release the test watches.
class tWatched : public Ekr::tRefCounter
{
public:
    explicit tWatched(bool& gone) : mGone(gone) {}
    ~tWatched() override { mGone = true; }
    bool& mGone;
};

// One game frame of a fixed length, as the run loop would run it once the time has come.
void fFrame(tGameApp& app, Ekr::f32 time = cFrame)
{
    ASSERT_TRUE(app.fPreTick(time));
    app.fTickApp();
}

TEST(tGameAppTick, EachFramePumpsTheOnlineLayerAndTheSession)
{
    Online::fResetOnlineServicesRecord();
    Online::fResetOrviaRecord();
    tGameApp app;
    fFrame(app);
    fFrame(app);
    EXPECT_EQ(Online::fOnlineServicesRecord().mPumps, 2u);
    EXPECT_EQ(Online::fOnlineServicesRecord().mHttpPumps, 0u) << "the online layer is not on";
    EXPECT_EQ(Online::fOrviaRecord().mPumps, 2u) << "pumped though the client does not run";
    EXPECT_FALSE(Online::fOrviaIsRunning());
    EXPECT_EQ(app.fSessionData().mSession.mTicks, 2u);
}

// The engine's tick hands the world's frame to every player and to the UI's data store.
TEST(tGameAppTick, EveryPlayerTakesItsShareOfTheWorldsFrame)
{
    tGameApp app;
    app.fAddPlayer(tPlayerPtr(new tPlayer));
    app.fAddPlayer(tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)))));
    const Ekr::u32 storeTicks = tGameFuiDataStore::fInstance().mTicks;
    fFrame(app);
    fFrame(app);
    EXPECT_EQ(app.fPlayer(0)->mTicks, 2u);
    EXPECT_EQ(app.fPlayer(1)->mTicks, 2u);
    EXPECT_EQ(tGameFuiDataStore::fInstance().mTicks, storeTicks + 2);
}

TEST(tGameAppTick, DeferredObjectsGoAtTheNextFrame)
{
    tGameApp app;
    bool gone = false;
    {
        const Ekr::tRefCounterPtr<tWatched> watched(new tWatched(gone));
        app.fDeferRelease(watched.fGetRawPtr());
    }
    EXPECT_FALSE(gone) << "kept until the next frame";
    fFrame(app);
    EXPECT_TRUE(gone);
}

TEST(tGameAppTick, APendingLevelSwitchReachesTheSessionOnce)
{
    tGameApp app;
    app.fSetLevelSwitchPending();
    fFrame(app);
    EXPECT_FALSE(app.fLevelSwitchPending());
    fFrame(app);
    EXPECT_EQ(app.fSessionData().mSession.mLevelSwitches, 1u);
}

TEST(tGameAppTick, TheMoneyFlagClearsWithoutARootMovie)
{
    tGameApp app;
    app.fSetMoneyDisplayDirty();
    fFrame(app);
    EXPECT_FALSE(app.fMoneyDisplayDirty());
}

// The pending invitation stands; an invitation to another lobby goes to the session as its
// event 65549 with that lobby's id, the pending one's firing as 65547 with the invited user.
TEST(tGameAppTick, ASecondLobbysInvitationGoesToTheSession)
{
    tGameApp app;
    tGameAppSession& session = app.fSessionData().mSession;
    // Held while a level loads: the events stay where the test can read them.
    session.fSetLoadingLevel(true);
    app.fOnInvitation(1111);
    EXPECT_EQ(app.fInviteEventsFired(), 1u);
    ASSERT_TRUE(app.fPendingInvite());
    EXPECT_EQ(app.fPendingInvite()->mInviteId, 1111u);

    app.fOnInvitation(1111);
    EXPECT_EQ(app.fInviteEventsFired(), 2u) << "the same lobby is invited again";

    app.fOnInvitation(2222);
    EXPECT_EQ(app.fInviteEventsFired(), 2u);
    EXPECT_EQ(app.fPendingInvite()->mInviteId, 1111u);
    const auto& events = session.fPendingAppEvents();
    ASSERT_EQ(events.fCount(), 3u);
    EXPECT_EQ(events[0].mId, 65547u);
    EXPECT_EQ(events[0].mArgument, 0u);
    EXPECT_EQ(events[1].mId, 65547u);
    EXPECT_EQ(events[2].mId, 65549u);
    EXPECT_EQ(events[2].mArgument, 2222u);
}

TEST(tGameAppTick, TheStreamingInstallCallsItsCallbacksOnceAtCompletion)
{
    tGameApp app;
    tGameAppSessionData& data = app.fSessionData();
    data.mStreamingInstall = new tStreamingInstallStatus;
    data.mStreamingInstall->mPercentComplete = 40;
    int calls = 0;
    data.mInstallCallbacks.fPushBack({[](void* count) { ++*static_cast<int*>(count); }, &calls});
    EXPECT_EQ(app.fStreamingInstallPercent(), 40);
    fFrame(app);
    EXPECT_EQ(calls, 0);
    // Complete is exactly 100: a status past it holds the callbacks back.
    data.mStreamingInstall->mPercentComplete = 101;
    EXPECT_FALSE(data.mStreamingInstall->fIsComplete());
    fFrame(app);
    EXPECT_EQ(calls, 0);
    {
        const Ekr::tScopedDevVar force("StreamingInstall_PercentComplete_DoForce", "true");
        const Ekr::tScopedDevVar value("StreamingInstall_PercentComplete_ForceValue", "40");
        EXPECT_EQ(app.fStreamingInstallPercent(), 40) << "the forced value, whatever the status";
    }
    data.mStreamingInstall->mPercentComplete = 100;
    fFrame(app);
    fFrame(app);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(data.mStreamingInstall);
    EXPECT_EQ(data.mInstallCallbacks.fCount(), 0u);
    EXPECT_EQ(app.fStreamingInstallPercent(), 100) << "no install runs";
}

// The boards of every batch the leaderboard queue's sessions hand to the platform.
std::vector<std::vector<std::string>> gLeaderboardBatches;

bool fRecordLeaderboardBatch(const Ekr::tLeaderboardBatch& batch)
{
    std::vector<std::string> boards;
    for (const Ekr::tLeaderboardWritePtr& write : batch)
    {
        boards.emplace_back(write->mBoardName.fView());
    }
    gLeaderboardBatches.push_back(boards);
    return true;
}

// The application's frames carry an upload of the leaderboard queue through to its end; a
// change of the local users that signed the uploading user out ends the upload and drops the
// user's writes.
TEST(tGameAppTick, TheFramesDriveTheLeaderboardQueueAndAUserChangeReachesIt)
{
    gLeaderboardBatches.clear();
    tGameApp app;
    tLeaderboardWriteQueue& queue = app.fSessionData().mLeaderboardWrites;
    queue.fSetWriter(&fRecordLeaderboardBatch);
    Ekr::tUserInfo info;
    info.mSignInState = 4;
    info.mUserId = 7;
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(info));
    Ekr::tLeaderboardWriteDesc record;
    record.mBoardName = Ekr::tStringPtr("Waves");
    Ekr::tLeaderboardValue value;
    value.mValue.fSetS32(12);
    record.mValues.push_back(value);

    queue.fEnqueue(user.fGetRawPtr(), &record, 1);
    ASSERT_TRUE(queue.fStartUpload(user.fGetRawPtr()));
    for (Ekr::u32 frame = 0; frame < 20 && !queue.fIsIdle(); ++frame)
    {
        fFrame(app);
    }
    EXPECT_TRUE(queue.fIsIdle());
    EXPECT_EQ(gLeaderboardBatches, (std::vector<std::vector<std::string>>{{"Waves"}}));
    EXPECT_EQ(queue.fCount(), 0u);

    queue.fEnqueue(user.fGetRawPtr(), &record, 1);
    ASSERT_TRUE(queue.fStartUpload(user.fGetRawPtr()));
    fFrame(app);
    ASSERT_FALSE(queue.fIsIdle());
    // The platform layer changes a user's sign-in state in place.
    const_cast<Ekr::tUserInfo&>(user->fInfo()).mSignInState = 0;
    app.fOnLocalUsersChanged();
    EXPECT_TRUE(queue.fIsIdle());
    EXPECT_EQ(queue.fCount(), 0u);
    EXPECT_EQ(gLeaderboardBatches.size(), 1u) << "the signed-out user's write never went";
}

// Script functions counting their calls in the root table.
class TimedCallbacks : public ::testing::Test
{
protected:
    TimedCallbacks()
    {
        Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
        EXPECT_TRUE(vm.fCompileAndRun("calls <- []; function A() { calls.append(\"A\"); } "
                                      "function B() { calls.append(\"B\"); } "
                                      "function C() { calls.append(\"C\"); }",
                                      "timed.nut"));
    }

    Ekr::tScriptFunction fFunction(const char* name)
    {
        return Ekr::tScriptFunction(Ekr::tScriptVm::fInstance().fRootTable(), name);
    }
    std::string fCalls()
    {
        std::string calls;
        Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
        EXPECT_TRUE(vm.fCompileAndRun(
            "function __Calls() { local s = \"\"; foreach (c in calls) s += c; return s; }", "calls.nut"));
        EXPECT_TRUE(Ekr::tScriptFunction(vm.fRootTable(), "__Calls").fEvaluate(calls));
        return calls;
    }
};

TEST_F(TimedCallbacks, FireWhenDueWhileALevelRuns)
{
    tGameApp app;
    app.fAddTimedCallback(0.0f, fFunction("A"), false);
    app.fTickTimedCallbacks(cFrame);
    EXPECT_EQ(fCalls(), "") << "no level is active";

    app.fSetLevelActive(true);
    app.fTickTimedCallbacks(cFrame);
    EXPECT_EQ(fCalls(), "A") << "0 s fires at the next level tick";

    // Two due in the same tick: the last moves into the first one's place and fires too.
    app.fAddTimedCallback(0.5f, fFunction("B"), false);
    app.fAddTimedCallback(5.0f, fFunction("C"), false);
    app.fAddTimedCallback(0.25f, fFunction("A"), false);
    app.fTickTimedCallbacks(0.5f);
    EXPECT_EQ(fCalls(), "ABA");
    EXPECT_EQ(app.fTimedCallbackCount(), 1u);
}

TEST_F(TimedCallbacks, APausableCallbackWaitsWhileTheGameIsPaused)
{
    tGameApp app;
    app.fSetLevelActive(true);
    Ekr::tSceneGraph* const sceneGraph = new Ekr::tSceneGraph();
    app.fSceneGraphRef() = sceneGraph;
    app.fAddTimedCallback(1.0f, fFunction("A"), true);
    app.fAddTimedCallback(1.0f, fFunction("B"), false);
    app.fPause(true);
    sceneGraph->fTick(0.0f);
    ASSERT_TRUE(app.fIsPaused());
    app.fTickTimedCallbacks(1.0f);
    EXPECT_EQ(fCalls(), "B");
    app.fPause(false);
    sceneGraph->fTick(0.0f);
    app.fTickTimedCallbacks(0.5f);
    EXPECT_EQ(fCalls(), "B") << "the pausable one did not count down while paused";
    app.fTickTimedCallbacks(0.5f);
    EXPECT_EQ(fCalls(), "BA");
}
} // namespace
} // namespace Gav
