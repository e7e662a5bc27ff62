/*
 * Tests the rewards object against the faked web service, from the request through the frame loop
 * to the signals and the stored lists. The fixture connects a counting listener to each of the
 * three signals, and most checks compare those counts before and after a result. Where no signal
 * is expected, a test waits for the recorded request instead and then runs some more frames.
 */
#include "game/online/tOrviaRewards.hpp"

#include "game/online/tOnlineFixture_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav::Online
{
namespace
{
using avuservices::testing::ServicesFake;

// One action as the service writes it. The id is also part of the name, so a1 is called "Action
// a1".
std::string fAction(const char* id, bool completed)
{
    return std::string(R"({"id":")") + id + R"(","name":"Action )" + id +
           R"(","description":"d","value":10,)" + R"("isCompleted":)" + (completed ? "true" : "false") + "}";
}

class OrviaRewards : public tOnlineFixture
{
protected:
    void SetUp() override
    {
        tOnlineFixture::SetUp();
        // A skip in the base `SetUp` returns from that function alone, so the derived one has to
        // stop by itself before it uses the services object.
        if (IsSkipped())
        {
            return;
        }
        mRewards = tOrviaRewards::fFindOrCreate(mServices.fGetRawPtr());
        mRewards->mOnActionsChanged->fConnect(&mActionsChanged.mListener);
        mRewards->mOnRewardsChanged->fConnect(&mRewardsChanged.mListener);
        mRewards->mOnActionCompleted->fConnect(&mCompleted.mListener);
        // Copies the id while the signal fires, because the record passed to the listener is gone
        // afterwards.
        mCompleted.mAction = [this](const tOrviaActionCompleted* done)
        { mCompletedIds.push_back(avuservices::testing::text(done->mAction->id)); };
    }
    // The rewards object holds a handle on the services object, so it has to be let go for the
    // services object to be destroyed.
    void fReleaseOnline() override { mRewards.fRelease(); }

    // The path must match the request exactly, including the locale, which is why
    // `fReceiveActions` sets fr-FR before it asks.
    static std::string fListPath(const char* kind)
    {
        return std::string("/v1/profiles/") + kUserId + "/" + kind + "?age=21&spaceId=" + kSpaceId +
               "&limit=100&locale=fr-FR";
    }
    static std::string fCompletionPath() { return std::string("/v1/profiles/") + kUserId + "/actions"; }

    // Logs in and receives the actions a1 and a2, neither completed.
    void fReceiveActions()
    {
        ASSERT_TRUE(fLogIn());
        avuservices::setLocaleCode("fr-FR");
        ServicesFake::get().setReply(
            "GET", fListPath("actions"),
            {200, R"({"actions":[)" + fAction("a1", false) + "," + fAction("a2", false) + "]}"});
        ASSERT_EQ(mRewards->fRequestActions(), 1);
        ASSERT_TRUE(mFrames.fUntil([&] { return mActionsChanged.mCalls == 1; }));
        // The two actions are the starting point of the tests that call this, and the signal count
        // stands at 1 from here on.
        ASSERT_EQ(mRewards->mActions.size(), 2u);
    }

    tOrviaRewardsPtr mRewards;
    tCounted<tOrviaRewards*> mActionsChanged;
    tCounted<tOrviaRewards*> mRewardsChanged;
    tCounted<const tOrviaActionCompleted*> mCompleted;
    std::vector<std::string> mCompletedIds;
};

TEST_F(OrviaRewards, ACompletionMarksTheKnownActionsAndRefreshesThePlatform)
{
    fReceiveActions();
    // The unknown zz comes before a2 in the answer, which shows that an id without a match does
    // not end the walk.
    ServicesFake::get().setReply(
        "PUT", fCompletionPath(),
        {200, R"({"actions":[)" + fAction("zz", true) + "," + fAction("a2", true) + "]}"});
    const Ekr::tStringPtr ids[] = {Ekr::tStringPtr("a2"), Ekr::tStringPtr("zz")};
    ASSERT_EQ(mRewards->fCompleteActions(ids, 2), 1);
    // The count goes from 1 to 2: one signal for the received list and one for the completion as a
    // whole.
    ASSERT_TRUE(mFrames.fUntil([&] { return mActionsChanged.mCalls == 2; }));
    EXPECT_EQ(mCompletedIds, std::vector<std::string>{"a2"});
    EXPECT_FALSE(mRewards->mActions.front().isCompleted);
    EXPECT_TRUE(mRewards->mActions.back().isCompleted);
    EXPECT_EQ(Platform::Orvia::Test::fCalls().mRefreshes, 1u);
    // The call passes an empty space id, yet the body names the configured space, which the
    // library has filled in. Both ids are sent in the caller's order, known or not.
    EXPECT_EQ(ServicesFake::get().records("PUT", fCompletionPath()).back().body,
              std::string(R"({"spaceId":")") + kSpaceId + R"(","ids":["a2","zz"]})");

    // Only unknown ids: nothing fires and the platform is not asked.
    ServicesFake::get().setReply("PUT", fCompletionPath(),
                                 {200, R"({"actions":[)" + fAction("zz", true) + "]}"});
    ASSERT_EQ(mRewards->fCompleteAction(Ekr::tStringPtr("zz")), 1);
    ASSERT_TRUE(
        mFrames.fUntil([&] { return ServicesFake::get().records("PUT", fCompletionPath()).size() == 2; }));
    // The recorded request shows that it arrived, not that its answer was handled, so more frames
    // give a wrong signal time to appear.
    for (int frame = 0; frame < 20; ++frame)
    {
        mFrames.fFrame();
    }
    EXPECT_EQ(mActionsChanged.mCalls, 2u);
    EXPECT_EQ(mCompletedIds.size(), 1u);
    EXPECT_EQ(Platform::Orvia::Test::fCalls().mRefreshes, 1u);
}

TEST_F(OrviaRewards, EveryReceivedListFiresEvenWhenItIsEqual)
{
    fReceiveActions();
    // The same reply is still set, so an identical list arrives. It replaces the old one instead
    // of being appended, and the size stays 2.
    ASSERT_EQ(mRewards->fRequestActions(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return mActionsChanged.mCalls == 2; }));
    EXPECT_EQ(mRewards->mActions.size(), 2u);

    ServicesFake::get().setReplies(
        "GET", fListPath("rewards"),
        {{200, R"({"rewards":[{"id":"r1","name":"Hat","description":"d","value":50,"isOwned":true}]})"},
         {500, errorAnswer(1, 500)}});
    ASSERT_EQ(mRewards->fRequestRewards(), 1);
    ASSERT_TRUE(mFrames.fUntil([&] { return mRewardsChanged.mCalls == 1; }));
    ASSERT_EQ(mRewards->mRewards.size(), 1u);
    EXPECT_EQ(mRewards->mRewards.front().value, 50);
    // A failed request leaves the list and fires nothing.
    ASSERT_EQ(mRewards->fRequestRewards(), 1);
    // A failure gives no signal to wait for, so the second recorded request marks the progress.
    ASSERT_TRUE(
        mFrames.fUntil([&] { return ServicesFake::get().records("GET", fListPath("rewards")).size() == 2; }));
    for (int frame = 0; frame < 20; ++frame)
    {
        mFrames.fFrame();
    }
    EXPECT_EQ(mRewardsChanged.mCalls, 1u);
    EXPECT_EQ(mRewards->mRewards.size(), 1u);
}

TEST_F(OrviaRewards, WithoutASessionNothingIsAsked)
{
    EXPECT_EQ(mRewards->fRequestActions(), 0);
    EXPECT_EQ(mRewards->fRequestRewards(), 0);
    EXPECT_EQ(mRewards->fCompleteAction(Ekr::tStringPtr("a1")), 0);
    mFrames.fFrame();
    // The counts are unsigned and cannot cancel out, so a sum of 0 means that none of the three
    // signals fired.
    EXPECT_EQ(mActionsChanged.mCalls + mRewardsChanged.mCalls + mCompleted.mCalls, 0u);

    // One object per services object, while a handle holds it.
    EXPECT_EQ(tOrviaRewards::fFindOrCreate(mServices.fGetRawPtr()).fGetRawPtr(), mRewards.fGetRawPtr());
    mRewards.fRelease();
    const tOrviaRewardsPtr fresh = tOrviaRewards::fFindOrCreate(mServices.fGetRawPtr());
    EXPECT_TRUE(fresh->mActions.empty());
}
} // namespace
} // namespace Gav::Online
