#include "nimbral/punch/TraversalLoginStateMachine.hpp"
#include "nimbral/punch/TraversalMessage.hpp"
#include "nimbral/testing/PunchTestHost.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::punch
{
namespace
{
constexpr S32 RESULTS = 0x77;

// Keeps every command the machine hands over, with the clock when it did.
class RecordingLoginSender : public TraversalLoginSender
{
public:
    explicit RecordingLoginSender(Testing::PunchTestHost& host) : mHost(host) {}
    void SendLoginCommand(const TraversalHeader& body) noexcept override
    {
        sent.push_back({body.command, body.signature, mHost.clock.now});
    }
    struct Sent
    {
        U16 command;
        U32 signature;
        U32 at;
    };
    std::vector<Sent> sent;

private:
    Testing::PunchTestHost& mHost;
};

class LoginMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        machine.SetResultTarget(RESULTS, MakeCookie(1, 0));
        traversalLogin::EventInitialize init;
        init.timeout = 1000;
        init.loginRetries = 3;
        init.challengeRetries = 3;
        machine.ProcessEvent(init);
        traversalLogin::EventRepeatOnTimeout repeat;
        machine.ProcessEvent(repeat);
    }
    // A server message: the header, and for a challenge the address 203.0.113.5:50000.
    EResult Receive(U16 command, U16 result, U32 signature, U32 size)
    {
        TraversalHeader header;
        header.length = U16(size);
        header.command = command;
        header.result = result;
        header.signature = signature;
        U8 bytes[30] = {};
        header.Write(bytes);
        TraversalMessage::WriteAddress(bytes + 24, IpAddress("203.0.113.5", 50000));
        return machine.ReceiveMessage(header, bytes, size);
    }
    std::vector<std::string> Texts()
    {
        host.Pump();
        std::vector<std::string> texts;
        for (const auto* result : host.Results<traversalLogin::TraversalLoginResult>(RESULTS))
            texts.push_back(std::string(result->GetResult().GetCode() > 0 ? "ok " : "failed ") +
                            result->GetResult().GetErrorFeed().CStr());
        return texts;
    }

    Testing::PunchTestHost host;
    RecordingLoginSender sender{host};
    TraversalLoginStateMachine machine{host, sender};
};

// No answer: "LoginRequest" four times 1000 ms apart, then "Request has timed out." 1000 ms after
// the fourth. The timer actor fires in the first millisecond after an expiry, so each wait here
// lasts 1001 ms of the test clock.
TEST_F(LoginMachineTest, SilentServerTimesOutAfterFourRequests)
{
    host.Advance(4003);
    EXPECT_TRUE(Texts().empty());
    host.Advance(1);
    ASSERT_EQ(sender.sent.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sender.sent[i].command, TraversalHeader::LoginRequest);
        EXPECT_EQ(sender.sent[i].signature, 0u);
        EXPECT_EQ(sender.sent[i].at, 1000 + 1001 * i);
    }
    EXPECT_EQ(Texts(), (std::vector<std::string>{"failed Request has timed out."}));
    EXPECT_STREQ(machine.GetCurrentStateName(), "Terminated");
}

// The full exchange: the challenge's signature goes back in "ChallengeRespond" and the GUID takes
// the address; "OK" with that signature succeeds and reports it.
TEST_F(LoginMachineTest, ChallengeThenResultSucceeds)
{
    EXPECT_EQ(Receive(TraversalHeader::ChallengeRequest, 0, 0xABCD, 30).GetCode(), EResult::Ok);
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[1].command, TraversalHeader::ChallengeRespond);
    EXPECT_EQ(sender.sent[1].signature, 0xABCDu);
    EXPECT_EQ(std::string(machine.GetPunchGuid().ToString().CStr()).substr(20), "057100CB:C350");
    Receive(TraversalHeader::ChallengeResult, 0, 0xABCD, 24);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ok Challenge successful."}));
    host.Pump();
    const auto results = host.Results<traversalLogin::TraversalLoginResult>(RESULTS);
    EXPECT_EQ(results[0]->signature, 0xABCDu);
    EXPECT_EQ(std::string(results[0]->publicAddress.ToString().CStr()), "203.0.113.5:50000");
    EXPECT_EQ(results[0]->GetCookie(), MakeCookie(1, 0));
}

// Result handling by state: "OK" while still in Login succeeds; "AlreadyLogin" in Challenged
// reports that message's signature; "InvalidSignature" in a result changes nothing until the
// time-out resends; a challenge "OK" without a signature fails; a mismatched result signature fails;
// a challenge shorter than its address is refused; cancel ends with its text.
TEST_F(LoginMachineTest, ServerAnswersByState)
{
    EXPECT_EQ(Receive(TraversalHeader::ChallengeResult, 0, 5, 24).GetCode(), EResult::Ok);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ok Challenge successful."}));

    host.ClearResults();
    SetUp();
    Receive(TraversalHeader::ChallengeRequest, 0, 0xABCD, 30);
    EXPECT_EQ(Receive(TraversalHeader::ChallengeResult, 3, 0, 24).GetCode(), EResult::Ok);
    EXPECT_STREQ(machine.GetCurrentStateName(), "Challenged");
    host.Advance(1001);
    EXPECT_EQ(sender.sent.back().command, TraversalHeader::ChallengeRespond);
    Receive(TraversalHeader::ChallengeResult, 1, 0x5555, 24);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ok Challenge successful."}));
    EXPECT_EQ(host.Results<traversalLogin::TraversalLoginResult>(RESULTS)[0]->signature, 0x5555u);

    host.ClearResults();
    SetUp();
    EXPECT_EQ(Receive(TraversalHeader::ChallengeRequest, 0, 0xABCD, 29).GetCode(), EResult::Failed);
    EXPECT_STREQ(machine.GetCurrentStateName(), "Login");
    EXPECT_EQ(Receive(TraversalHeader::ChallengeRequest, 0, 0, 30).GetCode(), EResult::Failed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"failed Challenge failed."}));

    host.ClearResults();
    SetUp();
    Receive(TraversalHeader::ChallengeRequest, 0, 0xABCD, 30);
    Receive(TraversalHeader::ChallengeResult, 0, 0xABCE, 24);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"failed Challenge failed."}));

    host.ClearResults();
    SetUp();
    EXPECT_EQ(Receive(TraversalHeader::Echo, 0, 0, 24).GetCode(), EResult::Failed);
    traversalLogin::EventCancel cancel;
    machine.ProcessEvent(cancel);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"failed Request was canceled."}));
}

// A dropped challenge answer is retried: after the challenge the respond goes out four times at
// most, an "InvalidPunchGUID" result restarts from "LoginRequest" (signature cleared), and an
// initialisation in Login finds no row.
TEST_F(LoginMachineTest, DroppedChallengeIsRetriedAndRestartClearsTheSignature)
{
    Receive(TraversalHeader::ChallengeRequest, 0, 0xABCD, 30);
    host.Advance(1001);
    ASSERT_EQ(sender.sent.size(), 3u);
    EXPECT_EQ(sender.sent[2].command, TraversalHeader::ChallengeRespond);
    Receive(TraversalHeader::ChallengeResult, 4, 0, 24);
    EXPECT_EQ(sender.sent.back().command, TraversalHeader::LoginRequest);
    EXPECT_EQ(machine.GetSignature(), 0u);
    traversalLogin::EventInitialize again;
    again.timeout = 50;
    machine.ProcessEvent(again);
    EXPECT_EQ(machine.GetTimeout(), 1000u);
    EXPECT_STREQ(machine.GetCurrentStateName(), "Login");
    // With the reference -1 nobody hears of the end.
    machine.SetResultTarget(-1, 0);
    host.Advance(20000);
    EXPECT_TRUE(Texts().empty());
    EXPECT_STREQ(machine.GetCurrentStateName(), "Terminated");
}
} // namespace
} // namespace nimbral::punch
