#include "nimbral/punch/Client.hpp"
#include "nimbral/punch/DetectNatTypeStateMachine.hpp"
#include "nimbral/punch/NATDetectImplNetwork.hpp"
#include "nimbral/testing/PunchTestHost.hpp"

#include "support/PunchServers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::punch
{
namespace
{
constexpr S32 DETECT_REQUESTER = 0x66;
using Servers = TestSupport::tDetectionServers;

class DetectMachineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(servers.fOpen("127.0.0.6", "127.0.0.7")); }
    // Starts a detection from 127.0.0.5 as the product does (1000 ms per packet, 20000 ms in all).
    void Start()
    {
        detectNatType::EventInitialize init;
        init.localAddress = IpAddress("127.0.0.5", 0);
        init.server1 = IpAddress(servers.fIp(Servers::cServer1).c_str(), servers.fPort(Servers::cServer1));
        init.server2 = IpAddress(servers.fIp(Servers::cServer2).c_str(), servers.fPort(Servers::cServer2));
        init.packetTimeout = 1000;
        init.globalTimeout = 20000;
        machine.ProcessEvent(init);
        detectNatType::EventStart start;
        machine.ProcessEvent(start);
        machine.SetReplyTarget(DETECT_REQUESTER, MakeCookie(8, 9));
    }
    std::vector<const Detect::DetermineNATTypeResult*> Results()
    {
        host.Pump();
        return host.Results<Detect::DetermineNATTypeResult>(DETECT_REQUESTER);
    }
    // Runs until a result arrives, at most the cap; answers with the time it took.
    bool RunUntilResult(U32 cap)
    {
        for (U32 i = 0; i < cap && Results().empty(); ++i)
        {
            servers.fPoll();
            host.Advance(1);
        }
        return !Results().empty();
    }
    std::string Outcome()
    {
        const auto results = Results();
        if (results.empty())
            return "none";
        return std::string(results.back()->GetResult().GetCode() > 0 ? "ok " : "failed ") +
               std::to_string(results.back()->natType) + " " + results.back()->detail.CStr();
    }
    // A NAT in front of the client: every server sees it at 81.2.3.4:5000.
    static Servers::tAnswer Translated(const Servers::tRequest&, Servers::tAnswer answer)
    {
        answer.reportedIp = "81.2.3.4";
        answer.reportedPort = 5000;
        return answer;
    }

    Testing::PunchTestHost host;
    Servers servers;
    DetectNatTypeStateMachine machine{host};
};

// The first reply names the very address the socket is bound to: no translation, Open after one
// exchange.
TEST_F(DetectMachineTest, NoTranslationIsOpen)
{
    Start();
    ASSERT_TRUE(RunUntilResult(5000));
    EXPECT_EQ(Outcome(), "ok 3 v(0)wk(o)ft(ei)mt(ei)");
    EXPECT_EQ(Results()[0]->GetCookie(), MakeCookie(8, 9));
    EXPECT_EQ(servers.mRequests.size(), 1u);
    EXPECT_TRUE(machine.IsTerminated());
}

// Server 1 silent: three "Reply" requests 1000 ms apart with consecutive counters, then a failure
// with "v(0)wk(-)"; a later request gets the stored result again, with Ok and no traffic. (The
// timer actor fires in the millisecond after an expiry: the requests are 1001 ms apart here.)
TEST_F(DetectMachineTest, SilentServerOneFails)
{
    std::vector<U32> arrivals;
    servers.mScript = [&](const Servers::tRequest&, Servers::tAnswer answer)
    {
        arrivals.push_back(host.clock.now);
        answer.send = false;
        return answer;
    };
    Start();
    ASSERT_TRUE(RunUntilResult(10000));
    EXPECT_EQ(Outcome(), "failed 0 v(0)wk(-)");
    ASSERT_EQ(servers.mRequests.size(), 3u);
    for (U32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(servers.mRequests[i].kind, 1);
        EXPECT_EQ(servers.mRequests[i].counter, i);
        EXPECT_EQ(servers.mRequests[i].socket, Servers::cServer1);
    }
    EXPECT_EQ(arrivals[1] - arrivals[0], 1001u);
    EXPECT_EQ(arrivals[2] - arrivals[1], 1001u);
    machine.SetReplyTarget(DETECT_REQUESTER, 0);
    EXPECT_EQ(Results().size(), 2u);
    EXPECT_EQ(Outcome(), "ok 0 v(0)wk(-)");
    EXPECT_EQ(servers.mRequests.size(), 3u);
}

// Behind a NAT: Filter2 unanswered and Filter3 answered gives address-dependent filtering, the
// same address from both mapping tests endpoint-independent mapping: Moderate.
TEST_F(DetectMachineTest, FilterTwoSilentFilterThreeAnsweredIsAddressDependent)
{
    servers.mScript = [](const Servers::tRequest& request, Servers::tAnswer answer)
    {
        answer = Translated(request, answer);
        answer.send = request.kind != 3;
        return answer;
    };
    Start();
    ASSERT_TRUE(RunUntilResult(20000));
    EXPECT_EQ(Outcome(), "ok 2 v(0)wk(m)ft(ead)mt(ei)");
    EXPECT_EQ(machine.GetFiltering(), 2);
}

// Map1 (server 1's next port) sees another address: Strict with mapping EAPD, Map2 never sent.
TEST_F(DetectMachineTest, MapOneWithAnotherAddressIsStrict)
{
    servers.mScript = [](const Servers::tRequest& request, Servers::tAnswer answer)
    {
        answer = Translated(request, answer);
        if (request.socket == Servers::cServer1Next && request.kind == 1)
            answer.reportedPort = 5001;
        return answer;
    };
    Start();
    ASSERT_TRUE(RunUntilResult(20000));
    EXPECT_EQ(Outcome(), "ok 1 v(0)wk(s)ft(ei)mt(eapd)");
    for (const Servers::tRequest& request : servers.mRequests)
        EXPECT_NE(request.socket, Servers::cServer2);
}

// Hostile answers: a reply from a stranger and a reply cut to 13 bytes change nothing (Filter1
// keeps waiting and resends); a flood of junk from a stranger is read and dropped.
TEST_F(DetectMachineTest, StrangersAndShortRepliesAreIgnored)
{
    TestSupport::tUdpSocket stranger;
    ASSERT_TRUE(stranger.fOpen("127.0.0.8", 0));
    servers.mScript = [](const Servers::tRequest& request, Servers::tAnswer answer)
    {
        answer = Translated(request, answer);
        answer.size = 13;
        return answer;
    };
    Start();
    for (int i = 0; i < 200; ++i)
    {
        std::vector<U8> junk(size_t(1 + i % 40), U8(i));
        if (i % 2 == 0)
            junk = {0, 19, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 0, 0, 5, 0, 1};
        stranger.fSend("127.0.0.5", machine.GetLocalAddress().GetPort(), junk);
    }
    for (int i = 0; i < 1500; ++i)
    {
        servers.fPoll();
        host.Advance(1);
    }
    EXPECT_STREQ(machine.GetCurrentStateName(), "Filter1");
    EXPECT_EQ(servers.mRequests.size(), 2u);
    EXPECT_TRUE(Results().empty());
}
} // namespace
} // namespace nimbral::punch

namespace nimbral::punch
{
namespace
{
// The detection actor: a socket that cannot be bound answers the request with that failure at
// once (instead of leaving it unanswered); a stop during a detection cancels it with Failed.
TEST(DetectActorTest, FailedInitialisationAndStopAnswerTheRequester)
{
    Testing::PunchTestHost host;
    TestSupport::tUdpSocket taken;
    ASSERT_TRUE(taken.fOpen("0.0.0.0", 0));
    ClientParams parameters;
    parameters.detectionLocalPort = taken.fPort();
    parameters.detectionServer1 = IpAddress("127.0.0.6", 9);
    parameters.detectionServer2 = IpAddress("127.0.0.7", 9);
    NATDetectImplNetwork actor(host);
    ASSERT_EQ(actor.OnLocalInit(parameters, nullptr).GetCode(), EResult::Ok);
    ASSERT_EQ(actor.OnStartup().GetCode(), EResult::Ok);
    inEvent::DetermineNATType request;
    request.SetReplyTo(DETECT_REQUESTER);
    EXPECT_EQ(actor.NetInvoke(request).GetCode(), EResult::OkAsync);
    host.Pump();
    auto results = host.Results<Detect::DetermineNATTypeResult>(DETECT_REQUESTER);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->GetResult().GetCode(), EResult::BindFailure);

    taken.fClose();
    EXPECT_EQ(actor.NetInvoke(request).GetCode(), EResult::OkAsync);
    EXPECT_STREQ(actor.GetMachine()->GetCurrentStateName(), "Filter1");
    actor.OnShutdown();
    host.Pump();
    results = host.Results<Detect::DetermineNATTypeResult>(DETECT_REQUESTER);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]->GetResult().GetCode(), EResult::Failed);
    EXPECT_STREQ(results[1]->detail.CStr(), "v(0)wk(-)");
    EXPECT_EQ(actor.GetRefId(), -1);
}
} // namespace
} // namespace nimbral::punch
