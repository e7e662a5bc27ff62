#include "nimbral/punch/PunchClient.hpp"
#include "nimbral/punch/SeekEndpointStateMachine.hpp"
#include "nimbral/testing/PunchTestHost.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::punch
{
namespace
{
constexpr S32 FIRST = 0x71;
constexpr S32 SECOND = 0x72;
const char* const TARGET = "0000.0000.0001.0C02-057100CB:C350";

// Keeps "probe <address> <time>", "keepalive <address>" and "relay" in the order they were asked.
class RecordingSeekSender : public SeekEndpointSender
{
public:
    void SendProbeRequest(const PunchGuid&, const IpAddress& address, U32 time) noexcept override
    {
        sent.push_back("probe " + std::string(address.ToString().CStr()) + " " + std::to_string(time));
    }
    void SendClientKeepAlive(const PunchGuid&, const IpAddress& address) noexcept override
    {
        sent.push_back("keepalive " + std::string(address.ToString().CStr()));
    }
    void SendRelayHolePunchRequest(const PunchGuid&) noexcept override { sent.push_back("relay"); }
    size_t Count(const std::string& prefix) const
    {
        size_t count = 0;
        for (const std::string& line : sent)
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
    std::vector<std::string> sent;
};

class SeekMachineTest : public ::testing::Test
{
protected:
    TraversalEndpoint Endpoint(const char* local)
    {
        TraversalEndpoint endpoint;
        endpoint.punchGuid = TARGET;
        endpoint.publicAddress = IpAddress("81.2.3.4", 3074);
        endpoint.localAddress = IpAddress(local, 3074);
        return endpoint;
    }
    void Start(const TraversalEndpoint& endpoint, U32 globalTimeout, bool relay)
    {
        traversalProbe::EventInitialize init;
        init.endpoint = endpoint;
        init.handler = FIRST;
        init.cookie = MakeCookie(5, 6);
        init.probeInterval = 500;
        init.globalTimeout = globalTimeout;
        init.keepAlivePeriod = 8000;
        init.relay = relay ? 1 : 0;
        machine.ProcessEvent(init);
        traversalProbe::EventStart start;
        machine.ProcessEvent(start);
    }
    void Reply(const char* address, U16 port, U32 sendTime)
    {
        traversalProbe::EventCommandProbeReply reply;
        reply.sender = IpAddress(address, port);
        reply.sendTime = sendTime;
        machine.ProcessEvent(reply);
    }
    std::vector<const Traversal::EndpointConnectedEvent*> Connected(S32 ref)
    {
        host.Pump();
        return host.Results<Traversal::EndpointConnectedEvent>(ref);
    }

    Testing::PunchTestHost host;
    RecordingSeekSender sender;
    SeekEndpointStateMachine machine{host, sender};
};

// Without a local address only the public one is probed; ten sweeps 500 ms apart, the failure
// (Timeout) 500 ms after the tenth; with global time-out 0 the machine ends after the eleventh
// interval (5500 ms). Relay: one request at the start and one with each of the first three resends.
// The timer actor fires in the first millisecond after an expiry: the sweeps are 501 ms apart on
// the test clock (1000, 1501, ... 5509), the failure comes at 6010 and the end at 6501.
TEST_F(SeekMachineTest, UnansweredSeekFailsAfterTenSweeps)
{
    TraversalEndpoint endpoint = Endpoint("0.0.0.0");
    Start(endpoint, 0, true);
    EXPECT_EQ(machine.GetCandidates().Count(), 1u);
    host.Advance(5009);
    EXPECT_EQ(sender.Count("probe 81.2.3.4:3074 "), 10u);
    EXPECT_TRUE(Connected(FIRST).empty());
    host.Advance(1);
    ASSERT_EQ(Connected(FIRST).size(), 1u);
    EXPECT_LT(Connected(FIRST)[0]->GetResult().GetCode(), 0);
    EXPECT_EQ(Connected(FIRST)[0]->GetCookie(), MakeCookie(5, 6));
    EXPECT_TRUE(host.Logged("Traversal::EndpointConnectedEvent PunchGuid(" + std::string(TARGET) +
                            ") Result(Timeout)"));
    EXPECT_STREQ(machine.GetCurrentStateName(), "Failed");
    EXPECT_EQ(sender.Count("relay"), 4u);
    host.Advance(490);
    EXPECT_FALSE(machine.IsTerminated());
    host.Advance(1);
    EXPECT_TRUE(machine.IsTerminated());
    EXPECT_EQ(sender.Count("probe"), 10u);
}

// A probe request from the remote client adds its source, probed from the next sweep on; the first
// reply connects with the round trip (unsigned) and the resolved address; keep-alives then go to the
// answering address only; a cancel reports Cancelled.
TEST_F(SeekMachineTest, ProbeRequestAddsACandidateAndReplyConnects)
{
    Start(Endpoint("192.168.1.5"), 60000, false);
    EXPECT_EQ(sender.sent,
              (std::vector<std::string>{"probe 192.168.1.5:3074 1000", "probe 81.2.3.4:3074 1000"}));
    traversalProbe::EventCommandProbeRequest request;
    request.sender = IpAddress("81.2.3.4", 40000);
    machine.ProcessEvent(request);
    machine.ProcessEvent(request);
    EXPECT_EQ(machine.GetCandidates().Count(), 3u);
    host.Advance(501);
    EXPECT_EQ(sender.sent.back(), "probe 81.2.3.4:40000 1501");
    host.Advance(20);
    // Sent at 1501 by our clock, answered at 1521: 20 ms; a later, slower answer keeps the smaller.
    Reply("81.2.3.4", 40000, 1501);
    ASSERT_EQ(Connected(FIRST).size(), 1u);
    EXPECT_GT(Connected(FIRST)[0]->GetResult().GetCode(), 0);
    EXPECT_EQ(std::string(Connected(FIRST)[0]->connectedAddress.ToString().CStr()), "81.2.3.4:40000");
    EXPECT_EQ(machine.GetRoundTrip(), 20u);
    Reply("81.2.3.4", 40000, 1491);
    EXPECT_EQ(machine.GetCandidates()[2].smallestRoundTrip, 20u);
    sender.sent.clear();
    host.Advance(8001);
    EXPECT_EQ(sender.sent, (std::vector<std::string>{"keepalive 81.2.3.4:40000"}));
    traversalProbe::EventCancel cancel;
    machine.ProcessEvent(cancel);
    EXPECT_EQ(Connected(FIRST).size(), 2u);
    EXPECT_TRUE(host.Logged("Result(Cancelled)"));
    EXPECT_TRUE(machine.IsTerminated());
}

// A new requester for a connected seek: the old one hears EndpointHandlerReplacedEvent, probing
// starts again, and the new one gets a connected report at the next reply. In Probe, extending
// reports at once only with an address already resolved. Global time-out 0 ends 1 ms after a reply.
TEST_F(SeekMachineTest, HandlerReplacedAndLifetimeExtended)
{
    Start(Endpoint("192.168.1.5"), 0, false);
    Reply("192.168.1.5", 3074, 1000);
    ASSERT_EQ(Connected(FIRST).size(), 1u);
    traversalProbe::EventExtendLifetime extend;
    extend.handler = SECOND;
    extend.cookie = MakeCookie(7, 8);
    extend.globalTimeout = 30000;
    machine.ProcessEvent(extend);
    host.Pump();
    ASSERT_EQ(host.Results<Traversal::EndpointHandlerReplacedEvent>(FIRST).size(), 1u);
    EXPECT_EQ(host.Results<Traversal::EndpointHandlerReplacedEvent>(FIRST)[0]->GetCookie(), MakeCookie(5, 6));
    EXPECT_STREQ(machine.GetCurrentStateName(), "Probe");
    EXPECT_TRUE(Connected(SECOND).empty());
    // Extending in Probe with a resolved address reports at once (to the same, kept handler).
    traversalProbe::EventExtendLifetime keep;
    machine.ProcessEvent(keep);
    EXPECT_EQ(Connected(SECOND).size(), 1u);
    Reply("192.168.1.5", 3074, 1000);
    EXPECT_EQ(Connected(SECOND).size(), 2u);
    EXPECT_EQ(Connected(SECOND)[1]->GetCookie(), MakeCookie(7, 8));

    SeekEndpointStateMachine quick(host, sender);
    traversalProbe::EventInitialize init;
    init.endpoint = Endpoint("192.168.1.9");
    init.handler = FIRST;
    init.probeInterval = 500;
    init.globalTimeout = 0;
    quick.ProcessEvent(init);
    traversalProbe::EventStart start;
    quick.ProcessEvent(start);
    traversalProbe::EventCommandProbeReply reply;
    reply.sender = IpAddress("192.168.1.9", 3074);
    quick.ProcessEvent(reply);
    EXPECT_STREQ(quick.GetCurrentStateName(), "Done");
    host.Advance(1);
    EXPECT_FALSE(quick.IsTerminated());
    host.Advance(1);
    EXPECT_TRUE(quick.IsTerminated());
}
} // namespace
} // namespace nimbral::punch
