/*
 * Runs two complete peer managers, A and B, against each other and checks what pinging makes them
 * send, report and forget. Time stands still until Step moves the shared manual clock and pumps
 * the hosts, so a test calls or posts something, steps, and then reads the events its recording
 * handlers caught and the lines A logged. While B is frozen it is not pumped, which is how late
 * and missing answers are produced. Two tests put a raw socket in B's place and build the packets
 * by hand.
 */
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/PingStranger.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace nimbral::sonvel
{
namespace
{
using Testing::CapturedLog;
using Testing::ManualClock;
using Testing::PeerManagerHost;
using Testing::RecordingHandler;

constexpr U64 kPingKey = 0x9166ull;
constexpr U64 kPingApplication = 0x0102030405060708ull;

// The sessions a peer offers in its replies.
class PingTestSessions : public HostedSessionSource
{
public:
    // Appends to the list and leaves what is already in it; the order here is the order the test
    // expects in the reply.
    void GetHostedSessionIds(Vorn::Vector<ByteVector>& ids) const noexcept override
    {
        for (const ByteVector& id : sessions)
            ids.PushBack(id);
    }
    std::vector<ByteVector> sessions;
};

// What a peer's ping replies may carry: some bytes.
class PingTestUserData : public DataContainerOf<PingTestUserData>
{
public:
    NIMBRAL_DYNAMIC_TYPE(PingTestUserData, "nimbral::sonvel::PingTestUserData", DataContainer)
    auto Members() noexcept { return std::tie(bytes); }
    ByteVectorMember bytes{this};
};

// Two hosts on one clock near the 32-bit wrap, each with a QOS handler; A logs at level 3.
class PingTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        // Only A writes to a captured log, so every log check in these tests is about A's side.
        a = std::make_unique<PeerManagerHost>(PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock,
                                              kPingApplication, logA.output, 3);
        b = std::make_unique<PeerManagerHost>(PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock,
                                              kPingApplication);
        for (PeerManagerHost* host : {a.get(), b.get()})
        {
            // Each host has its own recorder, so a reply that turned up on the wrong side would
            // not be counted for A.
            RecordingHandler& qos = host == a.get() ? qosA : qosB;
            host->GetCore().AddHandler(&qos, __FILE__, __LINE__);
            ASSERT_TRUE(host->Start());
            QOS::inEvent::SetQOSHandler set;
            set.handlerRefId = qos.GetRefId();
            host->PostToNetwork(set);
        }
        // One pump lets both network halves take the posted handler event before a test sends its
        // first ping.
        Step(1);
    }
    // The order matters: the hosts stop first, then the handlers leave the cores and their
    // recorded events are freed while the hosts still exist. The base class comes last, once
    // everything the test held is gone.
    void TearDown() override
    {
        a->Stop();
        b->Stop();
        a->GetCore().RemoveHandler(&qosA);
        b->GetCore().RemoveHandler(&qosB);
        qosA.Clear();
        qosB.Clear();
        a.reset();
        b.reset();
        LeakChecked::TearDown();
    }
    // Moves the clock before pumping, so each pump sees the new time. Step(4990, 10) pumps 499
    // times; a length that is no multiple of the step is rounded up.
    void Step(U32 ms, U32 stepMs = 1)
    {
        for (U32 done = 0; done < ms; done += stepMs)
        {
            clock.now += stepMs;
            a->Pump();
            if (!frozenB)
                b->Pump();
        }
    }
    // Tests the condition before each millisecond and once more at the end, so a condition that
    // already holds costs no time and one met by the last step still counts.
    template <class Condition>
    bool StepUntil(U32 ms, Condition condition)
    {
        for (U32 done = 0; done < ms && !condition(); ++done)
            Step(1);
        return condition();
    }
    // The pointers refer to events the recorder holds and are good only until it is cleared.
    // Replies stand in the order they were recorded.
    std::vector<const QOS::outEvent::PingReply*> Replies(RecordingHandler& qos)
    {
        std::vector<const QOS::outEvent::PingReply*> replies;
        for (const Event* event : qos.events)
            if (IsA<QOS::outEvent::PingReply>(*event))
                replies.push_back(static_cast<const QOS::outEvent::PingReply*>(event));
        return replies;
    }
    // Calls the network half directly, without posting an event, so the request exists as soon as
    // this returns. The cookie comes back in the reply and tells requests apart.
    EResult Ping(const PeerDescriptor& peer, U32 timeout = 0, U64 cookie = 0x1111222233334444ull)
    {
        return a->Network().OnPing(peer, kPingKey, timeout, -1, cookie);
    }

    // 4096 ms before the wrap: a test that runs for 5 seconds crosses zero and so exercises the
    // time comparisons on both sides of it.
    ManualClock clock{0xFFFFF000u};
    CapturedLog logA;
    RecordingHandler qosA;
    RecordingHandler qosB;
    std::unique_ptr<PeerManagerHost> a;
    std::unique_ptr<PeerManagerHost> b;
    bool frozenB = false;
};

TEST_F(PingTest, APingIsAnsweredWithItsRoundTripAndTheSessionsThePeerHosts)
{
    PingTestSessions sessions;
    // Ids of one, two and three bytes, so that a lost length or a changed order would show in the
    // reply.
    sessions.sessions = {ByteVector(), ByteVector(), ByteVector()};
    sessions.sessions[0].PushBack(0x01);
    sessions.sessions[1].PushBack(0x02);
    sessions.sessions[1].PushBack(0x03);
    for (U8 byte : {4, 5, 6})
        sessions.sessions[2].PushBack(byte);
    b->Network().SetHostedSessionSource(&sessions);

    ASSERT_EQ(Ping(b->Descriptor()).GetCode(), EResult::Ok);
    // Nothing has been pumped yet, so the request is still outstanding and its agent must exist.
    PingAgent* agent = a->Network().GetPingPeerManager().FindAgent(b->Descriptor(), kPingKey);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->GetRequest(0).id, 1); // the first request of an agent
    ASSERT_TRUE(StepUntil(5000, [&] { return !Replies(qosA).empty(); }));
    const QOS::outEvent::PingReply& reply = *Replies(qosA)[0];
    EXPECT_GE(reply.roundTripTime, 0);
    EXPECT_LE(reply.roundTripTime, 5000);
    EXPECT_TRUE(reply.peer.IsSamePeer(b->Descriptor()));
    EXPECT_EQ(reply.GetCookie(), 0x1111222233334444ull);
    ASSERT_EQ(reply.sessionCount, 3u);
    EXPECT_EQ(FormatHexBytes(reply.sessionIds[0]), Vorn::String("01"));
    EXPECT_EQ(FormatHexBytes(reply.sessionIds[1]), Vorn::String("0203"));
    EXPECT_EQ(FormatHexBytes(reply.sessionIds[2]), Vorn::String("040506"));
    // The answered agent is gone; B made no proxy for A.
    EXPECT_EQ(a->Network().GetPingPeerManager().FindAgent(b->Descriptor(), kPingKey), nullptr);
    EXPECT_EQ(b->Network().GetConnectionCount(), 0u);
    // The source is a local of this test while B lives until TearDown, so B must let go of it
    // first.
    b->Network().SetHostedSessionSource(nullptr);
}

TEST_F(PingTest, AnUnansweredRequestGoesOutOncePerResendIntervalAndTimesOut)
{
    frozenB = true;
    ASSERT_EQ(Ping(b->Descriptor(), 0, 7).GetCode(), EResult::Ok);
    // Just short of the engine's time-out, which the next 20 ms pass. The 10 ms step saves pumps.
    Step(4990, 10);
    EXPECT_TRUE(Replies(qosA).empty());
    const size_t sends = logA.CountContaining("Send PingRequest to ");
    // The band fits a resend interval of about 100 ms: one send at once and some 49 more in 4990
    // ms. It leaves room for sends that slip to the next 10 ms step.
    EXPECT_GE(sends, 45u);
    EXPECT_LE(sends, 50u);
    Step(20, 10);
    const auto replies = Replies(qosA);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->roundTripTime, QOS::outEvent::PingReply::TIMED_OUT);
    EXPECT_EQ(replies[0]->GetCookie(), 7u);
    // The pump that times the request out must not send it once more.
    EXPECT_EQ(logA.CountContaining("Send PingRequest to "), sends);
}

TEST_F(PingTest, PingMultipleReportsTheTargetThatCannotBePinged)
{
    QOS::inEvent::PingMultiple request;
    request.targets.Add(b->Descriptor(), kPingKey);
    // The refused target comes second, yet the first one must still be pinged: one failure sets
    // the result of the whole call but does not stop the others.
    request.targets.Add(a->Descriptor(), kPingKey); // the local peer
    request.SetCookie(42);
    EXPECT_EQ(a->Network().OnPingMultiple(request).GetCode(), EResult::Failed);
    EXPECT_TRUE(logA.Contains("Ping failed."));
    ASSERT_TRUE(StepUntil(5000, [&] { return Replies(qosA).size() == 2; }));
    const auto replies = Replies(qosA);
    // The refusal is reported without waiting for the network, so it precedes B's answer although
    // B was listed first.
    EXPECT_TRUE(replies[0]->peer.IsSamePeer(a->Descriptor()));
    EXPECT_EQ(replies[0]->roundTripTime, QOS::outEvent::PingReply::NOT_ISSUED);
    EXPECT_EQ(replies[0]->GetCookie(), 42u);
    EXPECT_TRUE(replies[1]->peer.IsSamePeer(b->Descriptor()));
    EXPECT_GE(replies[1]->roundTripTime, 0);
    // A request without targets fails as well.
    QOS::inEvent::PingMultiple empty;
    EXPECT_EQ(a->Network().OnPingMultiple(empty).GetCode(), EResult::Failed);
}

TEST_F(PingTest, ARepeatedReplyFindsNoRequestAndIdsWrap)
{
    // A's request goes twice while B does not read; a second request follows. B then answers all
    // three: the copy of the first answer finds its request gone.
    frozenB = true;
    ASSERT_EQ(Ping(b->Descriptor()).GetCode(), EResult::Ok);
    // Long enough for the first request to be sent a second time, so two packets with id 1 wait
    // for B.
    Step(110);
    ASSERT_EQ(Ping(b->Descriptor()).GetCode(), EResult::Ok);
    Step(2);
    frozenB = false;
    ASSERT_TRUE(StepUntil(1000, [&] { return Replies(qosA).size() == 2; }));
    EXPECT_TRUE(logA.Contains("PingAgent::HandlePingReply: Ping request 1 not found."));
    // Time for any late copy to arrive; the count must stay at two.
    Step(200);
    EXPECT_EQ(Replies(qosA).size(), 2u);

    // Ids are 16 bits: after 65535 comes 0.
    ASSERT_EQ(Ping(b->Descriptor()).GetCode(), EResult::Ok);
    PingAgent* agent = a->Network().GetPingPeerManager().FindAgent(b->Descriptor(), kPingKey);
    ASSERT_NE(agent, nullptr);
    // The counter holds the last id given, so 65534 makes the next two 65535 and 0. The request
    // already at index 0 keeps its id, which is why the checks look at indexes 1 and 2.
    agent->SetRequestCounter(65534);
    ASSERT_EQ(Ping(b->Descriptor()).GetCode(), EResult::Ok);
    ASSERT_EQ(Ping(b->Descriptor()).GetCode(), EResult::Ok);
    EXPECT_EQ(agent->GetRequest(1).id, 65535);
    EXPECT_EQ(agent->GetRequest(2).id, 0);
    // Two replies from before and three now: requests are still matched to their answers across
    // the wrap.
    ASSERT_TRUE(StepUntil(1000, [&] { return Replies(qosA).size() == 5; }));
}

TEST_F(PingTest, AReachMeasuresTheRoundTripWhenAHandlerListens)
{
    RecordingHandler rtt;
    a->GetCore().AddHandler(&rtt, __FILE__, __LINE__);
    peer::inEvent::SetRttHandler set;
    set.handlerRefId = rtt.GetRefId();
    a->PostToNetwork(set);
    Step(1);
    // Both sides reach for each other, so that a connection can form.
    ASSERT_EQ(a->Network().ReachPeer(b->Descriptor(), kPingKey, 1, false).GetCode(), EResult::Ok);
    ASSERT_EQ(b->Network().ReachPeer(a->Descriptor(), kPingKey, 1, false).GetCode(), EResult::Ok);
    ASSERT_TRUE(StepUntil(3000, [&] { return rtt.Count<peer::outEvent::RttEvent>() == 1; }));
    ASSERT_TRUE(StepUntil(3000,
                          [&]
                          {
                              PeerProxy* proxy = a->Network().FindPeerProxy(b->Descriptor(), kPingKey);
                              return proxy && proxy->state == PeerProxyState_Connected;
                          }));
    // Reaching a connected peer fails, and still measures.
    EXPECT_EQ(a->Network().ReachPeer(b->Descriptor(), kPingKey, 1, false).GetCode(), EResult::Failed);
    EXPECT_TRUE(logA.Contains("Peer already exists "));
    // The refused reach still left a request behind, marked as a round-trip measurement.
    PingAgent* agent = a->Network().GetPingPeerManager().FindAgent(b->Descriptor(), kPingKey);
    ASSERT_NE(agent, nullptr);
    ASSERT_EQ(agent->GetRequestCount(), 1u);
    EXPECT_TRUE(agent->GetRequest(0).rtt);
    ASSERT_TRUE(StepUntil(3000, [&] { return rtt.Count<peer::outEvent::RttEvent>() == 2; }));
    const auto& event = static_cast<const peer::outEvent::RttEvent&>(*rtt.events.back());
    EXPECT_TRUE(event.source.IsSamePeer(a->Descriptor()));
    EXPECT_TRUE(event.destination.IsSamePeer(b->Descriptor()));
    EXPECT_GE(event.roundTripTime, 0);
    EXPECT_TRUE(Replies(qosA).empty()); // round trips are not QOS replies
    // The recorder is a local, so it leaves the core before it goes out of scope.
    a->GetCore().RemoveHandler(&rtt);
    rtt.Clear();

    // Without a handler no round trip is asked for.
    peer::inEvent::SetRttHandler clear;
    a->PostToNetwork(clear);
    Step(1);
    // Dropping the peer first makes the next reach a fresh one, not a refusal for an existing
    // peer.
    a->Network().DropPeer(b->Descriptor(), kPingKey);
    Step(10);
    a->Network().ReachPeer(b->Descriptor(), kPingKey, 1, false);
    EXPECT_EQ(a->Network().GetPingPeerManager().FindAgent(b->Descriptor(), kPingKey), nullptr);
}

TEST_F(PingTest, RepliesCarryUserDataOfAtMost100Bytes)
{
    // A has to build the received object, so its factory must know the type.
    RegisterDefaultFactoryEntry<PingTestUserData>(a->Factory());
    OwnedDataContainer::FileClass<PingTestUserData>();
    // The sizes at which the data takes 100 and 101 bytes once written.
    U8 bytes[255] = {};
    // Serializing adds bytes of its own, so the payload size that fills the limit is searched for,
    // not assumed. Bits are rounded up: 793 to 800 bits make 100 bytes.
    U32 fits = 0;
    for (U32 count = 1; count < 255 && !fits; ++count)
    {
        PingTestUserData data;
        data.bytes.Set(bytes, count);
        BitStream written(1000);
        ASSERT_TRUE(SerializeDataContainer(data, written).HasSucceeded());
        if ((written.GetWritePosition() + 7) / 8 == 100)
            fits = count;
    }
    ASSERT_NE(fits, 0u);
    PingTestUserData data;
    data.bytes.Set(bytes, fits + 1);
    EXPECT_EQ(b->Network().ValidatePingReplyUserData(&data).GetCode(), EResult::Failed);
    // The search ran on zeros; distinct values let the comparison below notice shifted or missing
    // bytes.
    for (U32 i = 0; i < fits; ++i)
        bytes[i] = U8(i);
    data.bytes.Set(bytes, fits);
    EXPECT_EQ(b->Network().ValidatePingReplyUserData(&data).GetCode(), EResult::Ok);

    QOS::inEvent::SetPingReplyUserData set;
    ASSERT_TRUE(set.userData.Set(data));
    b->PostToNetwork(set);
    ASSERT_EQ(Ping(b->Descriptor()).GetCode(), EResult::Ok);
    ASSERT_TRUE(StepUntil(1000, [&] { return !Replies(qosA).empty(); }));
    // Belongs to the recorded reply, so it is read before the recorder is cleared.
    const DataContainer* carried = Replies(qosA)[0]->userData.Get();
    ASSERT_NE(carried, nullptr);
    ASSERT_TRUE(IsA<PingTestUserData>(*carried));
    const auto& received = static_cast<const PingTestUserData&>(*carried);
    ASSERT_EQ(received.bytes.GetCount(), fits);
    EXPECT_EQ(std::memcmp(received.bytes.GetData(), bytes, fits), 0);
    // The recorded reply holds an object of the test type, so it goes before the type is
    // unregistered.
    qosA.Clear();
    a->Factory().Unregister(GetFactoryTypeId<PingTestUserData>());
}

// A raw socket playing a peer the manager does not know.
class PingTestStranger : public Testing::PingStranger
{
public:
    // Uses the application and key of the other tests, so its packets count as coming from a
    // matching peer.
    PingTestStranger() : PingStranger(kPingApplication, kPingKey) {}
};

TEST_F(PingTest, AStrangerIsAnsweredWhereItIsWithoutAProxy)
{
    PingTestStranger stranger;
    // A ping request whose body is just the 16-bit request id, here 77, stamped with time 1234.
    const std::vector<U8> request =
        stranger.Build(EPacketType_PingRequest, 1234, [](BitStream& stream) { stream.WriteU16(77); });
    ASSERT_EQ(stranger.socket.SendTo(a->Descriptor().address.Get(), request.data(), S32(request.size())),
              S32(request.size()));
    Step(2);
    EXPECT_EQ(a->Network().GetConnectionCount(), 0u);
    PacketBuffer buffer{};
    PingPacket reply;
    ASSERT_TRUE(stranger.Receive(buffer, reply));
    EXPECT_EQ(reply.type, EPacketType_PingReply);
    EXPECT_EQ(reply.time, 1234u); // the requester's clock, returned
    EXPECT_TRUE(reply.sourceDescriptor.IsSamePeer(a->Descriptor()));
    U16 id = 0;
    // Starts at a wrong value, so the zero checked below must have been read from the packet.
    U32 sessions = 9;
    ASSERT_TRUE(reply.stream.ReadU16(id) && reply.stream.ReadU32(sessions));
    EXPECT_EQ(id, 77);
    EXPECT_EQ(sessions, 0u);
}

TEST_F(PingTest, AReplyListingMoreThan32SessionsIsRefused)
{
    PingTestStranger stranger;
    ASSERT_EQ(Ping(stranger.descriptor, 300, 5).GetCode(), EResult::Ok);
    Step(2);
    PacketBuffer buffer{};
    PingPacket request;
    ASSERT_TRUE(stranger.Receive(buffer, request));
    U16 id = 0;
    ASSERT_TRUE(request.stream.ReadU16(id));
    // One more than the limit, and the largest count the field can hold, far beyond what the
    // packet carries.
    for (U32 count : {33u, 0xFFFFFFFFu})
    {
        const std::vector<U8> reply = stranger.Build(EPacketType_PingReply, request.time,
                                                     [&](BitStream& stream)
                                                     {
                                                         // The id and time are those of the real request,
                                                         // which leaves the session count as the ground for
                                                         // refusal.
                                                         stream.WriteU16(id);
                                                         stream.WriteU32(count);
                                                         for (U32 i = 0; i < 33; ++i)
                                                             stream.WriteU8(0);
                                                     });
        stranger.socket.SendTo(a->Descriptor().address.Get(), reply.data(), S32(reply.size()));
    }
    Step(2);
    EXPECT_TRUE(Replies(qosA).empty());
    // The request stays outstanding and times out.
    Step(400);
    const auto replies = Replies(qosA);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->roundTripTime, QOS::outEvent::PingReply::TIMED_OUT);
}
} // namespace
} // namespace nimbral::sonvel
