#include "platform/steam/SteamCallbacks.hpp"

#include "platform/steam/SteamClient.hpp"
#include "platform/steam/SteamUser.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Steam
{
namespace
{
// The stand-in's test interface (`Test` alone names the fixture's base inside a test).
namespace StandIn = Platform::Steam::Test;

// Records what it receives under a name; may act on other receivers from its handler.
struct tReceiver
{
    explicit tReceiver(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}

    void fOnOverlay(const tGameOverlayActivated& overlay)
    {
        mLog.push_back(mName + (overlay.mActive != 0 ? " open" : " closed"));
        if (mUnregisterOther != nullptr)
        {
            mUnregisterOther->mCallback.fUnregister();
        }
        if (mDestroyOther != nullptr)
        {
            mDestroyOther->reset();
        }
        if (mPostAnother)
        {
            mPostAnother = false;
            StandIn::fPostCallback(tGameOverlayActivated{1});
        }
    }

    std::vector<std::string>& mLog;
    std::string mName;
    tCallback<tGameOverlayActivated, tReceiver> mCallback;
    tReceiver* mUnregisterOther = nullptr;
    std::unique_ptr<tReceiver>* mDestroyOther = nullptr;
    bool mPostAnother = false;
};

class SteamCallbacks : public ::testing::Test
{
protected:
    SteamCallbacks()
    {
        ::unsetenv(cUnavailableVariable);
        StandIn::fReset();
        StandIn::fResetUser();
        EXPECT_TRUE(fInit());
    }
    ~SteamCallbacks() override
    {
        StandIn::fReset();
        StandIn::fResetUser();
    }

    std::vector<std::string> mLog;
};

TEST_F(SteamCallbacks, NoticesReachTheirIdInRegistrationOrderAtTheNextPump)
{
    tReceiver first(mLog, "first");
    tReceiver second(mLog, "second");
    second.mCallback.fRegister(&second, &tReceiver::fOnOverlay);
    first.mCallback.fRegister(&first, &tReceiver::fOnOverlay);
    EXPECT_TRUE(first.mCallback.fIsRegistered());
    EXPECT_EQ(first.mCallback.fCallbackId(), 331);

    StandIn::fPostCallback(tGameOverlayActivated{1});
    StandIn::fPostCallback(tDlcInstalled{7});
    // A notice whose size is not the id's payload reaches nobody.
    const std::uint32_t wrongSize = 0;
    StandIn::fPostCallback(tGameOverlayActivated::cCallbackId, &wrongSize, sizeof(wrongSize));
    StandIn::fPostCallback(tGameOverlayActivated{0});
    EXPECT_TRUE(mLog.empty()) << "nothing before the pump";
    EXPECT_EQ(StandIn::fPostedCallbackCount(), 4u);

    fRunCallbacks();
    EXPECT_EQ(mLog, (std::vector<std::string>{"second open", "first open", "second closed", "first closed"}));
    EXPECT_EQ(StandIn::fPostedCallbackCount(), 0u);

    // Registering again moves a receiver behind the others.
    mLog.clear();
    second.mCallback.fRegister(&second, &tReceiver::fOnOverlay);
    StandIn::fPostCallback(tGameOverlayActivated{1});
    fRunCallbacks();
    EXPECT_EQ(mLog, (std::vector<std::string>{"first open", "second open"}));
}

TEST_F(SteamCallbacks, HandlersMayUnregisterDestroyAndPost)
{
    tReceiver first(mLog, "first");
    tReceiver second(mLog, "second");
    auto third = std::make_unique<tReceiver>(mLog, "third");
    first.mCallback.fRegister(&first, &tReceiver::fOnOverlay);
    second.mCallback.fRegister(&second, &tReceiver::fOnOverlay);
    third->mCallback.fRegister(third.get(), &tReceiver::fOnOverlay);
    first.mUnregisterOther = &second;
    first.mDestroyOther = &third;
    first.mPostAnother = true;

    StandIn::fPostCallback(tGameOverlayActivated{0});
    fRunCallbacks();
    EXPECT_EQ(mLog, std::vector<std::string>{"first closed"}) << "the others were gone before their turn";
    EXPECT_FALSE(second.mCallback.fIsRegistered());
    EXPECT_EQ(StandIn::fPostedCallbackCount(), 1u) << "posted during the pump: for the next one";

    first.mUnregisterOther = nullptr;
    first.mDestroyOther = nullptr;
    fRunCallbacks();
    EXPECT_EQ(mLog, (std::vector<std::string>{"first closed", "first open"}));
}

TEST_F(SteamCallbacks, ResetUnregistersEveryReceiver)
{
    tReceiver receiver(mLog, "receiver");
    receiver.mCallback.fRegister(&receiver, &tReceiver::fOnOverlay);
    StandIn::fPostCallback(tGameOverlayActivated{1});
    StandIn::fReset();
    EXPECT_FALSE(receiver.mCallback.fIsRegistered());
    EXPECT_EQ(StandIn::fPostedCallbackCount(), 0u);
    EXPECT_TRUE(fInit());
    StandIn::fPostCallback(tGameOverlayActivated{1});
    fRunCallbacks();
    EXPECT_TRUE(mLog.empty());
}

struct tTicketAnswers
{
    void fOnAnswer(const tGetAuthSessionTicketResponse& answer) { mAnswers.push_back(answer); }
    std::vector<tGetAuthSessionTicketResponse> mAnswers;
    tCallback<tGetAuthSessionTicketResponse, tTicketAnswers> mCallback;
};

TEST_F(SteamCallbacks, TicketsAndTheirAnswersAsScripted)
{
    tTicketAnswers answers;
    answers.mCallback.fRegister(&answers, &tTicketAnswers::fOnAnswer);
    std::uint8_t buffer[2048] = {};
    std::uint32_t length = 99;
    const tAuthTicket first = fGetAuthSessionTicket(buffer, sizeof(buffer), &length);
    EXPECT_NE(first, cInvalidAuthTicket);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(buffer[4], 0xC3);
    EXPECT_TRUE(answers.mAnswers.empty()) << "the answer comes with the pump";
    fRunCallbacks();
    ASSERT_EQ(answers.mAnswers.size(), 1u);
    EXPECT_EQ(answers.mAnswers[0].mAuthTicket, first);
    EXPECT_EQ(answers.mAnswers[0].mResult, 1);

    const struct
    {
        const char* mName;
        StandIn::tAuthTicketScript mScript;
        std::int32_t mCapacity;
        bool mIssued;
        std::size_t mAnswers;
        std::uint32_t mLength;
    } cases[] = {
        {"refused", {{1, 2, 3}, true, true, 5}, 2048, true, 1, 3},
        {"no answer", {{1, 2, 3}, true, false, 1}, 2048, true, 0, 3},
        {"no handle", {{1, 2, 3}, false, true, 1}, 2048, false, 0, 0},
        {"too small a buffer", {{1, 2, 3}, true, true, 1}, 2, false, 0, 0},
        {"an empty ticket", {{}, true, true, 1}, 2048, true, 1, 0},
    };
    for (const auto& test : cases)
    {
        answers.mAnswers.clear();
        StandIn::fSetAuthTicketScript(test.mScript);
        length = 99;
        const tAuthTicket ticket = fGetAuthSessionTicket(buffer, test.mCapacity, &length);
        EXPECT_EQ(ticket != cInvalidAuthTicket, test.mIssued) << test.mName;
        EXPECT_EQ(length, test.mLength) << test.mName;
        fRunCallbacks();
        ASSERT_EQ(answers.mAnswers.size(), test.mAnswers) << test.mName;
        if (test.mAnswers != 0)
        {
            EXPECT_EQ(answers.mAnswers[0].mAuthTicket, ticket) << test.mName;
            EXPECT_EQ(answers.mAnswers[0].mResult, test.mScript.mResult) << test.mName;
        }
    }
    EXPECT_EQ(StandIn::fIssuedAuthTickets().size(), 4u);
}

TEST_F(SteamCallbacks, OverlayIsEnabledOnlyWhileTheClientRuns)
{
    EXPECT_TRUE(fIsOverlayEnabled());
    StandIn::fSetOverlayEnabled(false);
    EXPECT_FALSE(fIsOverlayEnabled());
    StandIn::fSetOverlayEnabled(true);
    StandIn::fReset();
    EXPECT_FALSE(fIsOverlayEnabled()) << "not started";
    EXPECT_TRUE(fInit());

    fActivateGameOverlayToStore(7, 2);
    const std::vector<StandIn::tStoreOverlayCall> calls = StandIn::fStoreOverlayCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mAppId, 7u);
    EXPECT_EQ(calls[0].mFlag, 2);
}
} // namespace
} // namespace Platform::Steam
