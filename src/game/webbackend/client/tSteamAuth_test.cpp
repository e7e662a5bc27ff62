/*
 * Drives the Steam ticket request and the session request that depends on its ticket. With mAnswer
 * off, a test posts the ticket response by hand and delivers it with fRunCallbacks, so it decides
 * when an answer arrives and for which handle. The first two tests send a ticket request directly
 * on the client's context, the third queues an ordinary request and reads the backend's records,
 * and the last sends a session request while the context holds no ticket.
 */
#include "game/webbackend/client/tSteamAuth.hpp"

#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include <gtest/gtest.h>

namespace Gav::Client
{
namespace
{
namespace StandIn = Platform::Steam::Test;

using tSteamTicketRequest = tWebBackendTest;

// The stand-in issues handles from 1 after a reset.
constexpr Platform::Steam::tAuthTicket cFirstHandle = 1;

TEST_F(tSteamTicketRequest, AnswerForAnotherHandleLeavesItWaiting)
{
    StandIn::tAuthTicketScript script;
    script.mAnswer = false;
    StandIn::fSetAuthTicketScript(script);
    const Ekr::tRefCounterPtr<tSteamAuthTicketRequest> request = mClient->fMakeTicketRequest();
    EXPECT_EQ(request->fPoll(), cPollIdle);
    ASSERT_TRUE(request->fTrySend(mClient->fContext()));
    // Sending already yields the handle and the ticket's length, yet the status stays at waiting
    // until a response for that handle is delivered.
    EXPECT_EQ(request->fHttpStatus(), tSteamAuthTicketRequest::cStatusWaiting);
    EXPECT_EQ(request->fTicket().mHandle, cFirstHandle);
    EXPECT_EQ(request->fTicket().mLength, 10u);

    // Handle 2 belongs to no request here, so the poll must still report running; the response for
    // handle 1 further down completes it.
    StandIn::fPostCallback(Platform::Steam::tGetAuthSessionTicketResponse{cFirstHandle + 1, 1});
    Platform::Steam::fRunCallbacks();
    EXPECT_EQ(request->fHttpStatus(), tSteamAuthTicketRequest::cStatusWaiting);
    EXPECT_EQ(request->fPoll(), cPollRunning);

    StandIn::fPostCallback(Platform::Steam::tGetAuthSessionTicketResponse{cFirstHandle, 1});
    Platform::Steam::fRunCallbacks();
    EXPECT_EQ(request->fPoll(), cPollDone);
    EXPECT_EQ(mClient->fContext().mTicket.mHandle, cFirstHandle) << "the ticket listener copied it";
    EXPECT_EQ(mClient->fContext().mTicket.mBytes[4], 0xC3);
}

TEST_F(tSteamTicketRequest, ReleasedRequestIgnoresALateAnswer)
{
    StandIn::tAuthTicketScript script;
    script.mAnswer = false;
    StandIn::fSetAuthTicketScript(script);
    const Ekr::tRefCounterPtr<tSteamAuthTicketRequest> request = mClient->fMakeTicketRequest();
    ASSERT_TRUE(request->fTrySend(mClient->fContext()));
    // Releasing sets the handle to 0, so the response for handle 1 must neither change the status
    // nor put a ticket into the context.
    request->fReleaseTransfer();
    EXPECT_EQ(request->fTicket().mHandle, 0u);
    StandIn::fPostCallback(Platform::Steam::tGetAuthSessionTicketResponse{cFirstHandle, 1});
    Platform::Steam::fRunCallbacks();
    EXPECT_EQ(request->fHttpStatus(), tSteamAuthTicketRequest::cStatusNone);
    EXPECT_EQ(request->fPoll(), cPollIdle);
    EXPECT_FALSE(mClient->fContext().mTicket.fHeld());
}

TEST_F(tSteamTicketRequest, EmptyTicketGivesAnEmptyToken)
{
    StandIn::tAuthTicketScript script;
    script.mTicket.clear();
    StandIn::fSetAuthTicketScript(script);
    const tHttpRequestPtr request = fMakeRequest("GET", "/p");
    mClient->fQueueRequest(request.fGetRawPtr(), 0);
    ASSERT_TRUE(fFramesUntilIdle());
    const Ekr::tJsonArray records = fRecords();
    // Guards the reads of record 1, since fRecord dereferences the entry unchecked.
    ASSERT_GE(records.fCount(), 2u);
    EXPECT_EQ(fText(fRecord(records, 1), "path"), "/v1/game/auth/steam");
    EXPECT_EQ(fText(fRecord(records, 1), "body"), R"({"token":""})");
    EXPECT_EQ(fHeader(fRecord(records, 1), "Content-Type"), "application/json");
}

TEST_F(tSteamTicketRequest, SessionRequestNeedsATicket)
{
    const Ekr::tRefCounterPtr<tSteamAuthRequest> session = mClient->fMakeSessionRequest();
    ASSERT_TRUE(session);
    tCompletionLog completions;
    completions.fListen(*session);
    // The refused send still fires the completion once, with status 0, and nothing reaches the
    // backend.
    EXPECT_FALSE(session->fTrySend(mClient->fContext()));
    EXPECT_EQ(completions.mStatuses, std::vector<Ekr::s32>{0});
    EXPECT_TRUE(fRecords().fCount() == 0);
    EXPECT_TRUE(session->fCast<tRequest>() != nullptr);
    EXPECT_TRUE(session->fCast<tSteamAuthTicketRequest>() == nullptr);
}
} // namespace
} // namespace Gav::Client
