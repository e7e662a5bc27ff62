/*
 * Drives the bridge against a test platform client, whose counters and queued events show what
 * reached it, with a recording application side in place of the primary player. The fixture starts
 * the client before each of its tests and stops it afterwards, so the first update of a test pumps
 * at once. From there a test feeds in frame time or events, then compares the client's counts and
 * the recorded hooks with what it expects. The last test installs no hooks, to cover the bridge on
 * its own.
 */
#include "game/online/Orvia.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "game/online/tOnlineFixture_test.hpp"
#include "platform/orvia/Orvia.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav::Online
{
namespace
{
using Platform::Orvia::Test::fCalls;

// The application's side as the bridge sees it: a primary player with a profile.
struct tApplicationSide final : tOrviaServices
{
    unsigned mRewardRequests = 0;
    std::vector<std::string> mDialogs;
    bool mHasProfile = true;
    std::string mProfileAccount;

    void fRequestPrimaryRewards() override { ++mRewardRequests; }
    void fQueueFailureDialog(const char* header, const char* message, std::uint32_t kind) override
    {
        // Joins both keys and the kind in one string, so a single comparison checks which texts
        // were asked for, their order and the dialog kind.
        mDialogs.push_back(std::string(header) + "|" + message + "|" + std::to_string(kind));
    }
    // Fills in the account even when it answers false. With mHasProfile off the stored "account-2"
    // is still handed over, so the bridge has to go by the return value and not by the text.
    bool fProfileAccountId(std::string& account) override
    {
        account = mProfileAccount;
        return mHasProfile;
    }
    void fBindProfileAccountId(std::string_view account) override { mProfileAccount = account; }
};

class OrviaBridge : public ::testing::Test
{
protected:
    void SetUp() override { fRunPlatformClient("account-1", "ticket-1"); }
    void TearDown() override { fStopPlatformClient(); }

    tApplicationSide mSide;
    // Declared after mSide and so destroyed before it: the installed hooks never outlast the
    // object they refer to.
    tOrviaServices::tScoped mSideAnswers{mSide};
};

TEST_F(OrviaBridge, PumpsAtOnceThenEveryPeriodOfFrameTime)
{
    ASSERT_TRUE(fOrviaIsRunning());
    fUpdateOrviaEvents(0.016f);
    EXPECT_EQ(fCalls().mUpdates, 1u) << "the first call pumps at once";
    // With the period at its expected 5 s, four steps of 1.0 stay below it and the fifth reaches
    // it. Whole seconds are exact in a float, so no rounding shifts the pump by a frame.
    for (int i = 0; i < 4; ++i)
    {
        fUpdateOrviaEvents(1.0f);
    }
    EXPECT_EQ(fCalls().mUpdates, 1u) << "4 s since the pump";
    fUpdateOrviaEvents(1.0f);
    EXPECT_EQ(fCalls().mUpdates, 2u) << "5 s since the pump";
    {
        // The previous pump restarted the count, so two steps of 1 s reach the shortened period of
        // 2 s and bring the total from 2 to 3.
        Ekr::tScopedDevVar period("Orvia_Operation_UpdateFrequency", "2");
        fUpdateOrviaEvents(1.0f);
        fUpdateOrviaEvents(1.0f);
        EXPECT_EQ(fCalls().mUpdates, 3u);
    }
}

TEST_F(OrviaBridge, RewardEventsAskThePrimaryPlayerForItsRewards)
{
    Platform::Orvia::Test::fQueueEvent(cOrviaRewardsChangedEvent);
    // An event of another type between the two announcements must cause no request, and the two
    // announcements are not merged: 2 requests, not 1 or 3.
    Platform::Orvia::Test::fQueueEvent(12);
    Platform::Orvia::Test::fQueueEvent(cOrviaRewardsChangedEvent);
    fUpdateOrviaEvents(0.0f);
    EXPECT_EQ(mSide.mRewardRequests, 2u);
    EXPECT_TRUE(mSide.mDialogs.empty());
}

TEST_F(OrviaBridge, AFailedPumpEndsThePlatformClientWithOneDialog)
{
    Platform::Orvia::Test::fFailUpdates(1);
    // Queued before the pump that fails, to show that the failure does not discard events already
    // waiting.
    Platform::Orvia::Test::fQueueEvent(cOrviaRewardsChangedEvent);
    fUpdateOrviaEvents(0.0f);
    EXPECT_FALSE(fOrviaIsRunning());
    EXPECT_EQ(mSide.mDialogs, std::vector<std::string>{"Orvia_OpenFailure_Header|Orvia_UpdateFailure_Msg|1"});
    EXPECT_EQ(mSide.mRewardRequests, 1u) << "the waiting events are still drained";
    // 20 s of frame time would be four more pumps at a period of 5 s; the count stays at the
    // failed one.
    for (int i = 0; i < 20; ++i)
    {
        fUpdateOrviaEvents(1.0f);
    }
    EXPECT_EQ(fCalls().mUpdates, 1u);
    EXPECT_EQ(mSide.mDialogs.size(), 1u);
    EXPECT_EQ(fShowOrviaOverlay(), cOrviaOverlayFailed);
    EXPECT_EQ(fOrviaAccountId(), "");
    EXPECT_EQ(fOrviaTicket(), "");
    EXPECT_EQ(fRefreshOrviaActions(), 0);
    fOrviaQuit();
    EXPECT_EQ(fCalls().mQuits, 0u) << "nothing left to quit";
}

TEST_F(OrviaBridge, AccountsMatchExactlyUnlessMatchFailIsOn)
{
    EXPECT_EQ(fOrviaAccountId(), "account-1");
    EXPECT_TRUE(fOrviaAccountMatches("account-1"));
    EXPECT_FALSE(fOrviaAccountMatches("Account-1"));
    EXPECT_FALSE(fOrviaAccountMatches(""));

    // An unbound profile takes the signed-in account, even with the switch on.
    Ekr::tScopedDevVar matchFail("Orvia_MatchFail", "true");
    EXPECT_FALSE(fOrviaAccountMatches("account-1"));
    // The profile is still empty, so this call binds it and answers true without comparing. The
    // next call finds it bound and has to compare, which the switch makes fail.
    EXPECT_TRUE(fBindProfileOrviaAccount());
    EXPECT_EQ(mSide.mProfileAccount, "account-1");
    EXPECT_FALSE(fBindProfileOrviaAccount()) << "both comparisons mismatch";
    matchFail.fRestore();
    EXPECT_TRUE(fBindProfileOrviaAccount());
    mSide.mProfileAccount = "account-2";
    EXPECT_FALSE(fBindProfileOrviaAccount());
    EXPECT_EQ(mSide.mProfileAccount, "account-2") << "a bound profile keeps its account";
    mSide.mHasProfile = false;
    EXPECT_TRUE(fBindProfileOrviaAccount()) << "no profile";

    // The first quit ends the running state, so the second one does not reach the client.
    fOrviaQuit();
    fOrviaQuit();
    EXPECT_EQ(fCalls().mQuits, 1u);
    EXPECT_TRUE(fOrviaAccountMatches("anything")) << "not running";
    EXPECT_TRUE(fBindProfileOrviaAccount());
}

TEST_F(OrviaBridge, TheOverlayAnswersItsOperationsResult)
{
    // The last two rows keep the result at 0, so their failure can only come from the refusal or
    // from the unreadable result, not from the number itself.
    const struct
    {
        std::uint32_t mResult;
        bool mRefused;
        bool mUnavailable;
        std::uint32_t mAnswer;
    } cases[] = {{0, false, false, cOrviaOverlaySucceeded},
                 {5, false, false, cOrviaOverlayFailed},
                 {0, true, false, cOrviaOverlayFailed},
                 {0, false, true, cOrviaOverlayFailed}};
    for (const auto& c : cases)
    {
        Platform::Orvia::Test::tSettings settings;
        settings.mRunning = true;
        settings.mOverlayPumps = 3;
        settings.mOverlayResult = c.mResult;
        settings.mOverlayRefused = c.mRefused;
        settings.mOverlayResultUnavailable = c.mUnavailable;
        Platform::Orvia::Test::fConfigure(settings);
        fStartOrvia();
        EXPECT_EQ(fShowOrviaOverlay(Ekr::tStringPtr("reward-7")), c.mAnswer)
            << c.mResult << c.mRefused << c.mUnavailable;
        EXPECT_EQ(fCalls().mOverlaySections, std::vector<std::uint32_t>{7});
        // A refused overlay starts no operation, so there is nothing to pump for. An unavailable
        // result is only noticed after the operation has ended, hence the full 3 pumps.
        EXPECT_EQ(fCalls().mUpdates, c.mRefused ? 0u : 3u) << "the overlay is pumped until it ends";
    }
    // The settings of the last row still apply, so this overlay fails too; the call is made for
    // its section.
    EXPECT_EQ(fShowOrviaOverlay(), cOrviaOverlayFailed);
    EXPECT_EQ(fCalls().mOverlaySections, (std::vector<std::uint32_t>{7, 0})) << "no item: section 0";
    fOrviaQuit();
    EXPECT_EQ(fShowOrviaOverlay(Ekr::tStringPtr("reward-7")), cOrviaOverlayFailed);
}

TEST(OrviaBridgeAlone, WithoutAPrimaryPlayerNothingIsAsked)
{
    fRunPlatformClient("account-1", "ticket-1");
    Platform::Orvia::Test::fFailUpdates(1);
    Platform::Orvia::Test::fQueueEvent(cOrviaRewardsChangedEvent);
    fUpdateOrviaEvents(0.0f);
    EXPECT_FALSE(fOrviaIsRunning());
    // Starts the client again so that the true below comes from the missing profile and not from a
    // client that is not running.
    fRunPlatformClient("account-1", "ticket-1");
    EXPECT_TRUE(fBindProfileOrviaAccount());
    fStopPlatformClient();
}
} // namespace
} // namespace Gav::Online
