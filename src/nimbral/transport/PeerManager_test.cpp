#include "nimbral/cipher/XteaPacketCipher.hpp"
#include "nimbral/punch/PunchTraversal.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace nimbral::sonvel
{
namespace
{
using Testing::CapturedLog;
using Testing::ManualClock;
using Testing::PeerManagerHost;
using Testing::RecordingHandler;

constexpr U64 kProxyKey = 0x1234ABCDull;
constexpr U32 kProxyGroup = 7;

// What the listener hears, with the clock at each call.
class ProxyTestListener : public PeerManagerListener
{
public:
    explicit ProxyTestListener(const ManualClock& clock) : clock(clock) {}
    void OnPeerDiscovered(U16, const PeerDescriptor&) noexcept override { Note("discovered"); }
    void OnPeerGone(U16, const NameId& reason, const char*) noexcept override
    {
        Note(std::string("gone ") + (reason.GetText() ? reason.GetText() : "?"));
    }
    void OnPeerReached(U16 connection, const PeerDescriptor& peer) noexcept override
    {
        Note("reached");
        // A listener cannot change the connection table under the update.
        if (manager)
            refusedInside = manager->ReachPeer(peer, 1, 1, false).GetCode() == EResult::Failed &&
                            manager->DropPeer(connection).GetCode() == EResult::Failed;
    }
    void OnPeerUnreachable(U16) noexcept override { Note("unreachable"); }
    void OnPeerInactivityRaised(U16) noexcept override { Note("inactive"); }
    void OnPeerInactivityCleared(U16) noexcept override { Note("active"); }
    void OnNetworkStarted(const PeerDescriptor&) noexcept override { Note("started"); }

    void Note(const std::string& what)
    {
        calls.push_back(what);
        times.push_back(clock.now);
    }
    void Clear()
    {
        calls.clear();
        times.clear();
    }
    U32 TimeOf(const std::string& what) const
    {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == what)
                return times[i];
        return 0;
    }
    const ManualClock& clock;
    std::vector<std::string> calls;
    std::vector<U32> times;
    PeerManager_Network* manager = nullptr;
    bool refusedInside = false;
};

// Takes delivered packets and keeps their first number and order number.
class ProxyTestSink : public PeerPacketHandler
{
public:
    explicit ProxyTestSink(PeerManager_Network& manager) : manager(manager) {}
    EResult OnPacket(BasePacket* packet) noexcept override
    {
        auto* peer = static_cast<PeerPacket*>(packet);
        U32 number = 0;
        peer->stream.ReadU32(number);
        numbers.push_back(number);
        orders.push_back(peer->orderNumber);
        manager.ReleasePacket(packet);
        return EResult::Ok;
    }
    PeerManager_Network& manager;
    std::vector<U32> numbers;
    std::vector<U16> orders;
};

// Two hosts on one clock that starts close to the 32-bit wrap, so that every time-out in these
// tests runs across it; both log at level 3.
class PeerManagerTest : public Vorn::Testing::LeakChecked
{
protected:
    PeerManagerTest() : listenerA(clock), listenerB(clock) {}
    PeerManagerHost& A() { return *hostA; }
    PeerManagerHost& B() { return *hostB; }

    // The hosts live inside the leak check: every block they take is back when they go.
    void SetUp() override
    {
        LeakChecked::SetUp();
        hostA = std::make_unique<PeerManagerHost>(PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock,
                                                  0x0102030405060708ull, logA.output, 3);
        hostB = std::make_unique<PeerManagerHost>(PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock,
                                                  0x0102030405060708ull, logB.output, 3);
    }

    void StartBoth()
    {
        for (PeerManagerHost* host : {&A(), &B()})
        {
            host->GetCore().AddHandler(host == &A() ? &qosA : &qosB, __FILE__, __LINE__);
            host->Settings().windowEventHandler = (host == &A() ? qosA : qosB).GetRefId();
            ASSERT_TRUE(host->Start());
            QOS::inEvent::SetQOSHandler set;
            set.handlerRefId = (host == &A() ? qosA : qosB).GetRefId();
            host->PostToNetwork(set);
        }
        A().Network().SetListener(&listenerA);
        B().Network().SetListener(&listenerB);
        Step(1);
    }
    void TearDown() override
    {
        A().Network().SetListener(nullptr);
        B().Network().SetListener(nullptr);
        A().Stop();
        B().Stop();
        A().GetCore().RemoveHandler(&qosA);
        B().GetCore().RemoveHandler(&qosB);
        qosA.Clear();
        qosB.Clear();
        hostA.reset();
        hostB.reset();
        LeakChecked::TearDown();
    }

    // Moves the clock and pumps the hosts that are not frozen.
    void Step(U32 milliseconds)
    {
        clock.now += milliseconds;
        if (!frozenA)
            A().Pump();
        if (!frozenB)
            B().Pump();
    }
    // Steps at most 10 ms at a time until the clock reads the time (on the wrapping clock).
    void StepTo(U32 time)
    {
        while (S32(clock.now - time) < 0)
            Step(std::min(10u, time - clock.now));
    }
    // Steps until the clock is no more than the given time before its wrap.
    void StepToBeforeTheWrap(U32 milliseconds) { StepTo(0u - milliseconds); }
    // Both started and connected, B held still with what it had waiting read away; A's connection
    // to B.
    U16 ConnectAndHoldB()
    {
        StartBoth();
        Connect();
        frozenB = true;
        DrainTypes(B());
        return A().Network().GetConnectionId(B().Descriptor(), kProxyKey);
    }
    // The number of datagrams of one type among those waiting at a socket (all read away).
    size_t DrainCount(Socket& socket, U32 type)
    {
        const std::vector<U32> types = DrainTypes(socket);
        return size_t(std::count(types.begin(), types.end(), type));
    }
    size_t DrainCount(PeerManagerHost& host, U32 type)
    {
        return DrainCount(*host.Network().GetSocketHolder()->GetRealSocket(), type);
    }
    // Connects A and B, steps to the given time before the clock's wrap and holds B still; after
    // what B had waiting is read away, runs the action (when there is one) and counts the
    // datagrams of the type that A sends B in the following time.
    size_t SentToAStillBAcrossTheWrap(U32 beforeTheWrap, U32 runMs, U32 type,
                                      const std::function<void()>& action)
    {
        StartBoth();
        Connect();
        StepToBeforeTheWrap(beforeTheWrap);
        frozenB = true;
        Step(1);
        DrainTypes(B());
        if (action)
            action();
        for (U32 t = 0; t < runMs; t += 10)
            Step(10);
        return DrainCount(B(), type);
    }
    // A peer that never answers: the socket, opened here, that nobody reads, and its descriptor.
    static void MakeSilentPeer(Socket& socket, PeerDescriptor& peer)
    {
        ASSERT_TRUE(socket.Open());
        ASSERT_TRUE(socket.Bind(IpAddress("127.0.0.9", 0)));
        peer.address.Set(socket.GetIpAddress());
        const U8 guid[] = {0x99};
        peer.peerGuid.Set(guid, 1);
    }
    // Both started and connected, A's network emulator on, B's session messages delivered to
    // the sink returned; `toB` is A's connection to B.
    std::unique_ptr<ProxyTestSink> ConnectWithASink(U16& toB)
    {
        A().Settings().emulatorEnabled = true;
        StartBoth();
        Connect();
        auto sink = std::make_unique<ProxyTestSink>(B().Network());
        B().Network().AddPacketHandler(EPacketType_SessionMessage, sink.get());
        toB = A().Network().GetConnectionId(B().Descriptor(), kProxyKey);
        return sink;
    }
    // Sends A's session messages 0 to count - 1 to B, numbered, the one numbered `lost` dropped
    // on its way (A's network emulator, which the test switched on).
    void SendNumberedLosing(U16 toB, U32 count, U32 lost)
    {
        UDPEmulator_Network* emulator = A().Network().GetSocketHolder()->GetEmulator();
        ASSERT_NE(emulator, nullptr);
        emulator::inEvent::DropSendPacket drop;
        for (U32 number = 0; number < count; ++number)
        {
            drop.probability = number == lost ? 1.0f : 0.0f;
            emulator->NetInvoke(drop);
            PeerPacket* packet = nullptr;
            ASSERT_TRUE(A().Network().GetPacket(EPacketType_SessionMessage, toB, kProxyGroup, packet));
            packet->stream.WriteU32(number);
            ASSERT_TRUE(A().Network().SendPacket(nullptr, packet, kProxyGroup).HasSucceeded());
        }
        drop.probability = 0.0f;
        emulator->NetInvoke(drop);
    }
    bool RunUntil(U32 limitMs, U32 stepMs, const std::function<bool()>& condition)
    {
        for (U32 elapsed = 0; elapsed <= limitMs; elapsed += stepMs)
        {
            if (condition())
                return true;
            Step(stepMs);
        }
        return false;
    }
    PeerProxy* ProxyOf(PeerManagerHost& host, PeerManagerHost& peer)
    {
        return host.Network().FindPeerProxy(peer.Descriptor(), kProxyKey);
    }
    bool Connected()
    {
        PeerProxy* ab = ProxyOf(A(), B());
        PeerProxy* ba = ProxyOf(B(), A());
        return ab && ba && ab->state == PeerProxyState_Connected && ba->state == PeerProxyState_Connected;
    }
    void Connect()
    {
        ASSERT_EQ(A().Network().ReachPeer(B().Descriptor(), kProxyKey, kProxyGroup, false).GetCode(),
                  EResult::Ok);
        ASSERT_EQ(B().Network().ReachPeer(A().Descriptor(), kProxyKey, kProxyGroup, false).GetCode(),
                  EResult::Ok);
        ASSERT_TRUE(RunUntil(3000, 1, [&] { return Connected(); }));
    }
    // The types of the datagrams waiting at a socket, which is read here and emptied.
    static std::vector<U32> DrainTypes(Socket& socket)
    {
        std::vector<U32> types;
        U8 buffer[3000];
        for (;;)
        {
            // A run read at once (receive offload) waits in the socket, where no select sees it.
            bool readable = socket.HoldsDatagrams();
            if (!readable && (!socket.Select(&readable, nullptr, nullptr, 0) || !readable))
                return types;
            IpAddress from;
            if (socket.ReceiveFrom(from, buffer, sizeof(buffer)) > 0)
                types.push_back(buffer[0] >> 4);
        }
    }
    std::vector<U32> DrainTypes(PeerManagerHost& host)
    {
        return DrainTypes(*host.Network().GetSocketHolder()->GetRealSocket());
    }

    ManualClock clock{0xFFFFFFFFu - 6000};
    CapturedLog logA;
    CapturedLog logB;
    std::unique_ptr<PeerManagerHost> hostA;
    std::unique_ptr<PeerManagerHost> hostB;
    RecordingHandler qosA;
    RecordingHandler qosB;
    ProxyTestListener listenerA;
    ProxyTestListener listenerB;
    bool frozenA = false;
    bool frozenB = false;
};

TEST_F(PeerManagerTest, SimultaneousReachGivesReachedOnBothSides)
{
    StartBoth();
    listenerA.manager = &A().Network();
    EXPECT_EQ(A().Network().ReachPeer(A().Descriptor(), kProxyKey, kProxyGroup, false).GetCode(),
              EResult::Failed);
    Connect();
    EXPECT_EQ(listenerA.calls, std::vector<std::string>({"reached"}));
    EXPECT_EQ(listenerB.calls, std::vector<std::string>({"reached"}));
    EXPECT_TRUE(listenerA.refusedInside);
    EXPECT_NE(ProxyOf(A(), B())->activationId, 0);
    EXPECT_EQ(ProxyOf(A(), B())->activationId, ProxyOf(B(), A())->remoteActivationId);
}

TEST_F(PeerManagerTest, AContactFromAnUnknownPeerGivesDiscoveredUnlessItIsReachedToo)
{
    StartBoth();
    ASSERT_EQ(A().Network().ReachPeer(B().Descriptor(), kProxyKey, kProxyGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_TRUE(RunUntil(3000, 1, [&] { return Connected(); }));
    EXPECT_EQ(listenerA.calls, std::vector<std::string>({"reached"}));
    EXPECT_EQ(listenerB.calls, std::vector<std::string>({"discovered"}));

    // A second pair: the contacted side asks to reach while its proxy still waits.
    A().Network().DropPeer(B().Descriptor(), kProxyKey);
    B().Network().DropPeer(A().Descriptor(), kProxyKey);
    ASSERT_TRUE(RunUntil(3000, 10, [&] { return !ProxyOf(A(), B()) && !ProxyOf(B(), A()); }));
    listenerA.Clear();
    listenerB.Clear();
    ASSERT_EQ(A().Network().ReachPeer(B().Descriptor(), kProxyKey, kProxyGroup, false).GetCode(),
              EResult::Ok);
    A().Pump(); // A's contact leaves
    B().Pump(); // B makes a proxy from it
    ASSERT_NE(ProxyOf(B(), A()), nullptr);
    ASSERT_EQ(ProxyOf(B(), A())->state, PeerProxyState_Reaching);
    EXPECT_EQ(B().Network().ReachPeer(A().Descriptor(), kProxyKey, kProxyGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_TRUE(RunUntil(3000, 1, [&] { return Connected(); }));
    EXPECT_EQ(listenerB.calls, std::vector<std::string>({"reached"}));
}

TEST_F(PeerManagerTest, ASilentPeerIsTriedDirectlyThenThroughGroupsThenDropped)
{
    StartBoth();
    Socket silent(nullptr, Socket::UDP);
    PeerDescriptor peer;
    ASSERT_NO_FATAL_FAILURE(MakeSilentPeer(silent, peer));
    // Reached a second before the clock's wrap: the direct try's 5000 ms and its 300 ms contact
    // period run across it.
    StepToBeforeTheWrap(1000);
    const U32 start = clock.now;
    ASSERT_EQ(A().Network().ReachPeer(peer, kProxyKey, kProxyGroup, false).GetCode(), EResult::Ok);
    const std::string routing = "Peer unreachable directly, trying routing through groups(7).";
    U32 routedAt = 0;
    U32 removedAt = 0;
    size_t contacts = 0;
    for (U32 t = 0; t < 13000 && !removedAt; t += 10)
    {
        Step(10);
        const size_t sent = DrainCount(silent, EPacketType_Contact);
        if (!routedAt)
            contacts += sent;
        if (!routedAt && logA.Contains(routing))
            routedAt = clock.now;
        if (!removedAt && !A().Network().FindPeerProxy(peer, kProxyKey))
            removedAt = clock.now;
    }
    // The clock passes 2^32 on the way: every deadline holds across it.
    EXPECT_EQ(routedAt - start, 5010u);
    // One contact every 300 ms of the direct try: at 0, 300, ... 4800 ms.
    EXPECT_EQ(contacts, 17u);
    EXPECT_EQ(listenerA.calls, std::vector<std::string>({"unreachable"}));
    EXPECT_EQ(listenerA.TimeOf("unreachable") - start, 10020u);
    EXPECT_EQ(removedAt - start, 11030u);
    EXPECT_LT(clock.now, start); // wrapped
}

// NAT traversal on A for the length of a test (taken away before the traversal goes).
class NatTraversalOn
{
public:
    explicit NatTraversalOn(PeerManager_Network& manager) : manager(manager)
    {
        manager.SetNatTraversal(&traversal);
    }
    ~NatTraversalOn() { manager.SetNatTraversal(nullptr); }
    PeerManager_Network& manager;
    punch::PunchTraversal traversal{nullptr};
};

// With NAT traversal a reached peer waits, sending nothing, until its probe has an answer; then it
// is reached at the address the probe found.
TEST_F(PeerManagerTest, AProbedPeerIsReachedOnlyOnceItsProbeHasTheAddress)
{
    StartBoth();
    NatTraversalOn nat(A().Network());
    ASSERT_EQ(A().Network().ReachPeer(B().Descriptor(), kProxyKey, kProxyGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_NE(ProxyOf(A(), B()), nullptr);
    for (int i = 0; i < 5; ++i)
        Step(100);
    EXPECT_EQ(ProxyOf(A(), B())->state, PeerProxyState_ResolvingAddress);
    EXPECT_EQ(ProxyOf(B(), A()), nullptr);
    EXPECT_TRUE(DrainTypes(B()).empty());

    ASSERT_EQ(nat.traversal.CompleteProbe(B().Descriptor(), B().Descriptor().address.Get()).GetCode(),
              EResult::Ok);
    Step(1);
    EXPECT_EQ(ProxyOf(A(), B())->state, PeerProxyState_Reaching);
    EXPECT_TRUE(logA.Contains("Reached state"));
    ASSERT_EQ(B().Network().ReachPeer(A().Descriptor(), kProxyKey, kProxyGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_TRUE(RunUntil(3000, 1, [&] { return Connected(); }));
    EXPECT_EQ(listenerA.calls, std::vector<std::string>({"reached"}));
}

// A probe that found no address, or a peer the traversal does not know: routing when the peer's
// connection has a routing group, else the proxy idles.
TEST_F(PeerManagerTest, AFailedProbeRoutesThroughAGroupOrIdles)
{
    StartBoth();
    NatTraversalOn nat(A().Network());
    const struct
    {
        U8 guid;
        U32 group;
        bool probeKnown;
        S32 state;
        bool routing;
        const char* line;
    } rows[] = {
        {0x91, PeerManager_Network::NO_GROUP, true, PeerProxyState_Idle, false,
         "NAT Traversal failed and no route is set"},
        {0x92, kProxyGroup, true, PeerProxyState_Reaching, true,
         "NAT Traversal failed, use routing to reach"},
        {0x93, kProxyGroup, false, PeerProxyState_Reaching, true,
         "NAT Traversal failed, use routing to reach"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(int(row.guid));
        logA.lines.clear();
        PeerDescriptor peer;
        peer.address.Set(IpAddress("127.0.0.9", 7000));
        peer.peerGuid.Set(&row.guid, 1);
        ASSERT_EQ(A().Network().ReachPeer(peer, kProxyKey, row.group, false).GetCode(), EResult::Ok);
        if (row.probeKnown)
            ASSERT_EQ(nat.traversal.CompleteProbe(peer, IpAddress()).GetCode(), EResult::Ok);
        else
            nat.traversal.StopProbePeer(peer);
        Step(1);
        PeerProxy* proxy = A().Network().FindPeerProxy(peer, kProxyKey);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->state, row.state);
        EXPECT_EQ(proxy->routing, row.routing);
        EXPECT_TRUE(logA.Contains(row.line));
        EXPECT_EQ(logA.Contains("Reached state"), row.state == PeerProxyState_Reaching);
    }
}

// B falls silent a second before the clock's wrap: A's inactivity and time-out run across it.
TEST_F(PeerManagerTest, ASilentConnectedPeerTurnsInactiveThenGoes)
{
    StartBoth();
    Connect();
    StepToBeforeTheWrap(1000);
    listenerA.Clear();
    qosA.Clear();
    frozenB = true;
    Step(10); // A reads what B sent last
    ASSERT_NE(ProxyOf(A(), B()), nullptr);
    const U32 lastHeard = ProxyOf(A(), B())->agent.GetLastReceiveTime();
    ASSERT_TRUE(RunUntil(6000, 10,
                         [&]
                         {
                             const PeerProxy* proxy = ProxyOf(A(), B());
                             return !proxy || proxy->state != PeerProxyState_Connected;
                         }));
    EXPECT_EQ(listenerA.calls, std::vector<std::string>({"inactive", "gone CONNECTION_TIMED_OUT", "active"}));
    const U32 inactiveAfter = listenerA.TimeOf("inactive") - lastHeard;
    const U32 goneAfter = listenerA.TimeOf("gone CONNECTION_TIMED_OUT") - lastHeard;
    EXPECT_GT(inactiveAfter, 2500u);
    EXPECT_LE(inactiveAfter, 2510u);
    EXPECT_GT(goneAfter, 5000u);
    EXPECT_LE(goneAfter, 5010u);
    Step(1);
    EXPECT_EQ(qosA.Count<QOS::outEvent::PeerNetworkInactivityRaised>(), 1u);
    EXPECT_EQ(qosA.Count<QOS::outEvent::NetworkInactivityRaised>(), 1u);
    ASSERT_EQ(qosA.Count<QOS::outEvent::PeerNetworkInactivityCleared>(), 1u);
    for (Event* event : qosA.events)
    {
        if (IsA<QOS::outEvent::PeerNetworkInactivityCleared>(*event))
        {
            EXPECT_EQ(static_cast<QOS::outEvent::PeerNetworkInactivityCleared*>(event)->dropped, 1);
        }
    }
    EXPECT_EQ(qosA.Count<QOS::outEvent::NetworkInactivityCleared>(), 1u);
}

TEST_F(PeerManagerTest, DropNoticesCarryTheirReasonAndAtMost400Bytes)
{
    for (U32 length : {399u, 400u})
    {
        StartBoth();
        Connect();
        listenerA.Clear();
        // The descriptor form sends no notice at once: the message can be set first.
        ASSERT_EQ(B().Network().DropPeer(A().Descriptor(), kProxyKey).GetCode(), EResult::Ok);
        PeerProxy* dropped = ProxyOf(B(), A());
        std::memset(dropped->dropMessage, 'x', length);
        dropped->dropMessage[length] = 0;
        ASSERT_TRUE(RunUntil(200, 1, [&] { return ProxyOf(A(), B())->state != PeerProxyState_Connected; }));
        EXPECT_EQ(listenerA.calls, std::vector<std::string>({"gone DROP"}));
        // 399 characters and the terminator fit the 400 bytes; 400 do not.
        EXPECT_EQ(std::string(ProxyOf(A(), B())->dropMessage),
                  length == 399 ? std::string(399, 'x') : std::string("Error in sonvel packet stream."));
        A().Stop();
        B().Stop();
        A().GetCore().RemoveHandler(&qosA);
        B().GetCore().RemoveHandler(&qosB);
    }
}

// The window fills 700 ms before the clock's wrap: its requests' period runs across it.
TEST_F(PeerManagerTest, AFullWindowSendsOnlyAConfirmationRequestEvery300Ms)
{
    StartBoth();
    Connect();
    StepToBeforeTheWrap(700);
    frozenB = true;
    Step(1);
    DrainTypes(B());
    qosA.Clear();
    const U16 toB = A().Network().GetConnectionId(B().Descriptor(), kProxyKey);
    U32 sent = 0;
    for (PeerPacket* packet = nullptr; A().Network().GetPacket(EPacketType_Stream, toB, kProxyGroup, packet);
         ++sent)
        ASSERT_TRUE(A().Network().SendPacket(nullptr, packet, kProxyGroup).HasSucceeded());
    EXPECT_LE(sent, 32u);
    ASSERT_NE(ProxyOf(A(), B()), nullptr);
    EXPECT_FALSE(ProxyOf(A(), B())->agent.HasRoom());
    // The packets sent between passes leave in A's next one.
    Step(0);
    DrainTypes(B());
    for (U32 t = 0; t < 1500; t += 10)
        Step(10);
    const std::vector<U32> types = DrainTypes(B());
    EXPECT_EQ(types, std::vector<U32>(5, EPacketType_ConfirmationRequest));
    EXPECT_EQ(qosA.Count<engine::outEvent::PeerManagerTransmissionWindowFullRaise>(), 1u);
    EXPECT_EQ(qosA.Count<engine::outEvent::PeerManagerTransmissionWindowFullClear>(), 0u);
    // B wakes up, answers the requests and the window clears.
    frozenB = false;
    ASSERT_TRUE(RunUntil(1000, 10, [&] { return ProxyOf(A(), B()) && ProxyOf(A(), B())->agent.HasRoom(); }));
    Step(1);
    EXPECT_EQ(qosA.Count<engine::outEvent::PeerManagerTransmissionWindowFullClear>(), 1u);
}

TEST_F(PeerManagerTest, ALostOrderedPacketIsResentWithItsOrderNumber)
{
    U16 toB = 0;
    const std::unique_ptr<ProxyTestSink> delivered = ConnectWithASink(toB);
    ProxyTestSink& sink = *delivered;
    ASSERT_NO_FATAL_FAILURE(SendNumberedLosing(toB, 3, 1));
    ASSERT_TRUE(RunUntil(1000, 1, [&] { return sink.numbers.size() == 3; }));
    EXPECT_EQ(sink.numbers, std::vector<U32>({0, 1, 2}));
    EXPECT_EQ(sink.orders, std::vector<U16>({0, 1, 2}));
    EXPECT_GE(A().Network().GetLossCount(), 1u);
    EXPECT_TRUE(logA.Contains(": Nack Packet ReSend (Id:"));
    B().Network().RemovePacketHandler(EPacketType_SessionMessage);
}

// The last packet of a burst lost: nothing after it tells the peer it is missing, so a
// confirmation request goes 100 ms after it (the peer answers at once) and the packet is resent
// then, well before the keep-alive of 300 ms would have shown the gap.
TEST_F(PeerManagerTest, ALostLastPacketIsAskedAboutAndResentBeforeTheKeepAlive)
{
    U16 toB = 0;
    const std::unique_ptr<ProxyTestSink> delivered = ConnectWithASink(toB);
    ProxyTestSink& sink = *delivered;
    // Settled first: nothing of the reach is outstanding.
    for (U32 t = 0; t < 400; t += 10)
        Step(10);
    DrainTypes(B());
    ASSERT_NO_FATAL_FAILURE(SendNumberedLosing(toB, 2, 1));
    ASSERT_TRUE(RunUntil(200, 1, [&] { return sink.numbers.size() == 2; })) << "resent within 200 ms";
    EXPECT_EQ(sink.numbers, std::vector<U32>({0, 1}));
    EXPECT_TRUE(logA.Contains(": Nack Packet ReSend (Id:"));
    B().Network().RemovePacketHandler(EPacketType_SessionMessage);
}

// An idle connection sends a keep-alive every 300 ms, and a dropped peer is sent a drop notice
// every 100 ms, also where the last one went out just before the clock's wrap.
TEST_F(PeerManagerTest, KeepAlivesKeepTheirPeriodAcrossTheClocksWrap)
{
    const size_t keepAlives = SentToAStillBAcrossTheWrap(500, 1000, EPacketType_KeepAlive, {});
    EXPECT_GE(keepAlives, 3u);
    EXPECT_LE(keepAlives, 4u);
}

TEST_F(PeerManagerTest, DropNoticesKeepTheirPeriodAcrossTheClocksWrap)
{
    const size_t notices = SentToAStillBAcrossTheWrap(
        150, 400, EPacketType_Drop,
        [&] { ASSERT_EQ(A().Network().DropPeer(B().Descriptor(), kProxyKey).GetCode(), EResult::Ok); });
    EXPECT_GE(notices, 3u);
    EXPECT_LE(notices, 4u);
}

// A relation that has sent nothing yet contacts its peer at once, also when it starts just after
// the clock's wrap, where the time of a send that never happened (0) looks a moment old.
TEST_F(PeerManagerTest, APeerReachedJustAfterTheWrapIsContactedAtOnce)
{
    StartBoth();
    Socket silent(nullptr, Socket::UDP);
    PeerDescriptor peer;
    ASSERT_NO_FATAL_FAILURE(MakeSilentPeer(silent, peer));
    StepTo(20);
    ASSERT_EQ(clock.now, 20u);
    ASSERT_EQ(A().Network().ReachPeer(peer, kProxyKey, kProxyGroup, false).GetCode(), EResult::Ok);
    Step(1);
    EXPECT_EQ(DrainCount(silent, EPacketType_Contact), 1u);
}

// Every datagram waiting at a pump is read in that pump (the clock stands still within it), also
// just before the clock's wrap.
TEST_F(PeerManagerTest, APumpReadsEveryWaitingDatagramJustBeforeTheWrap)
{
    StartBoth();
    Connect();
    StepToBeforeTheWrap(3);
    ASSERT_EQ(clock.now, 0u - 3) << "the pump's 5 ms of reading run across the wrap";
    frozenA = true;
    const U16 toA = B().Network().GetConnectionId(A().Descriptor(), kProxyKey);
    for (U32 i = 0; i < 5; ++i)
    {
        PeerPacket* packet = nullptr;
        ASSERT_TRUE(B().Network().GetPacket(EPacketType_Stream, toA, kProxyGroup, packet));
        ASSERT_TRUE(B().Network().SendPacket(nullptr, packet, kProxyGroup).HasSucceeded());
    }
    A().Pump();
    EXPECT_TRUE(DrainTypes(A()).empty());
}

TEST_F(PeerManagerTest, TheEncipheredRegionLiesBetweenTheClearPrefixAndTheRegionEnd)
{
    const char key[] = "sixteen key text";
    for (PeerManagerHost* host : {&A(), &B()})
    {
        host->Settings().packetCipherId = PacketCipherXtea().GetId();
        std::memcpy(host->Settings().packetCipherKey, key, 16);
        host->Settings().packetCipherKeyLength = 16;
    }
    const U16 toB = ConnectAndHoldB();
    PeerPacket* packet = nullptr;
    ASSERT_TRUE(A().Network().GetPacket(EPacketType_SessionMessage, toB, kProxyGroup, packet));
    // The pooled buffer holds ones past the header, as one that carried a longer packet would.
    const U32 headerEnd = packet->stream.GetWritePosition();
    packet->buffer->bytes[headerEnd / 8] |= U8(0xFF >> (headerEnd % 8));
    std::memset(packet->buffer->bytes + headerEnd / 8 + 1, 0xFF, PACKET_BUFFER_BYTES - headerEnd / 8 - 1);
    packet->stream.WriteU32(0x600DF00D);
    // 269 bits of header and 32 of content: a region end that is not a whole byte.
    ASSERT_TRUE(A().Network().SendPacket(nullptr, packet, kProxyGroup).HasSucceeded());
    Step(0);

    // What B's socket holds, read raw and deciphered with a cipher of its own.
    Socket* socket = B().Network().GetSocketHolder()->GetRealSocket();
    U8 wire[3000];
    IpAddress from;
    const S32 size = socket->ReceiveFrom(from, wire, sizeof(wire));
    ASSERT_GT(size, 8);
    PacketBuffer plain{};
    std::memcpy(plain.bytes, wire, size_t(size));
    BasePacket base;
    base.AttachBuffer(&plain);
    base.stream.SetWritePosition(8 * U32(size));
    ASSERT_TRUE(base.Read(U32(size), 0));
    const U32 end = base.regionEnd;
    ASSERT_NE(end % 8, 0u);
    ASSERT_EQ((end + 7) / 8, U32(size));
    XteaPacketCipher cipher;
    ASSERT_TRUE(cipher.SetKey(reinterpret_cast<const U8*>(key), 16).HasSucceeded());
    ASSERT_TRUE(cipher.DecryptRegion(plain.bytes, 8, end).HasSucceeded());
    // Bytes 8 up to the region end's byte were enciphered; the byte it ends in went in the clear.
    EXPECT_NE(std::memcmp(wire + 8, plain.bytes + 8, end / 8 - 8), 0);
    EXPECT_EQ(wire[end / 8], plain.bytes[end / 8]);
    // Its bits after the packet's end are zero, whatever the buffer held.
    EXPECT_EQ(wire[end / 8] & (0xFF >> (end % 8)), 0);
    PeerPacket read;
    read.AttachBuffer(&plain);
    read.stream.SetWritePosition(8 * U32(size));
    ASSERT_TRUE(read.Read(U32(size), 0));
    U32 content = 0;
    ASSERT_TRUE(read.stream.ReadU32(content));
    EXPECT_EQ(content, 0x600DF00Du);
}

TEST_F(PeerManagerTest, NestedSendBatchesHoldTheirPacketsUntilTheOutermostEnds)
{
    const U16 toB = ConnectAndHoldB();
    Socket* socket = B().Network().GetSocketHolder()->GetRealSocket();
    const auto waiting = [&](S32 timeoutMs)
    {
        bool readable = false;
        bool error = false;
        return socket->Select(&readable, nullptr, &error, timeoutMs) && readable && !error;
    };
    // A pass (the outer batch) runs a part that batches its own packets (the inner one).
    A().Network().BeginSendBatch();
    A().Network().BeginSendBatch();
    for (U32 number : {1u, 2u})
    {
        PeerPacket* packet = nullptr;
        ASSERT_TRUE(A().Network().GetPacket(EPacketType_SessionMessage, toB, kProxyGroup, packet));
        packet->stream.WriteU32(number);
        ASSERT_GE(A().Network().SendPacket(nullptr, packet, kProxyGroup).GetCode(), EResult::Ok);
    }
    A().Network().EndSendBatch();
    EXPECT_FALSE(waiting(0)) << "the inner batch's end sent the packets";
    A().Network().EndSendBatch();
    ASSERT_TRUE(waiting(5000)) << "the outer batch's end did not send the packets";
    EXPECT_EQ(DrainCount(B(), EPacketType_SessionMessage), 2u);
    // Ending more batches than were begun sends nothing and holds the count at none: a packet
    // sent now waits for the next pass alone, and a batch begun and ended sends it.
    A().Network().EndSendBatch();
    PeerPacket* packet = nullptr;
    ASSERT_TRUE(A().Network().GetPacket(EPacketType_SessionMessage, toB, kProxyGroup, packet));
    ASSERT_GE(A().Network().SendPacket(nullptr, packet, kProxyGroup).GetCode(), EResult::Ok);
    EXPECT_FALSE(waiting(0));
    A().Network().BeginSendBatch();
    A().Network().EndSendBatch();
    EXPECT_TRUE(waiting(5000));
}

// Packets a program sends between passes wait together for the first of: the next pass (the end of
// its receive loop), a drop of a peer.
TEST_F(PeerManagerTest, PacketsSentBetweenPassesLeaveAtTheNextPassOrADrop)
{
    enum class Then
    {
        Pass,
        Drop
    };
    for (const Then then : {Then::Pass, Then::Drop})
    {
        SCOPED_TRACE(int(then));
        const U16 toB = ConnectAndHoldB();
        Socket* socket = B().Network().GetSocketHolder()->GetRealSocket();
        for (U32 number : {1u, 2u, 3u})
        {
            PeerPacket* packet = nullptr;
            ASSERT_TRUE(A().Network().GetPacket(EPacketType_SessionMessage, toB, kProxyGroup, packet));
            packet->stream.WriteU32(number);
            ASSERT_GE(A().Network().SendPacket(nullptr, packet, kProxyGroup).GetCode(), EResult::Ok);
        }
        EXPECT_EQ(DrainCount(*socket, EPacketType_SessionMessage), 0u);
        if (then == Then::Pass)
            A().Pump();
        else
            ASSERT_EQ(A().Network().DropPeer(toB).GetCode(), EResult::Ok);
        bool readable = false;
        EXPECT_TRUE(socket->Select(&readable, nullptr, nullptr, 5000) && readable);
        // The messages in their order, then the drop's notice.
        std::vector<U32> types;
        for (U32 type : DrainTypes(*socket))
            if (type == EPacketType_SessionMessage || type == EPacketType_Drop)
                types.push_back(type);
        std::vector<U32> expected(3, EPacketType_SessionMessage);
        if (then == Then::Drop)
            expected.push_back(EPacketType_Drop);
        EXPECT_EQ(types, expected);
        frozenB = false;
        A().Stop();
        B().Stop();
        A().GetCore().RemoveHandler(&qosA);
        B().GetCore().RemoveHandler(&qosB);
    }
}

TEST_F(PeerManagerTest, TheMainHalfForwardsAndTheNetworkHalfAnswersWhatItDoesNotServe)
{
    StartBoth();
    peerManager::internal::AddPeerToFeed feed;
    feed.SetReplyTo(qosA.GetRefId());
    A().GetCore().GetHolder().Invoke(&feed, A().Main().GetRefId());
    Step(1);
    Step(1);
    bool notImplemented = false;
    for (Event* event : qosA.events)
        if (IsA<ResultEvent>(*event))
            notImplemented |=
                static_cast<ResultEvent*>(event)->GetResult().GetCode() == EResult::NotImplemented;
    EXPECT_TRUE(notImplemented);
}

TEST_F(PeerManagerTest, EmulatorStatisticsGoOutEveryUpdateAndStartOver)
{
    A().Settings().emulatorEnabled = true;
    StartBoth();
    emulator::inEvent::Enable enable;
    enable.enableValue = qosA.GetRefId();
    A().PostToNetwork(enable);
    Step(1); // the setting arrives
    qosA.Clear();
    Step(7);
    Step(7);
    std::vector<const emulator::outEvent::Stats*> stats;
    for (Event* event : qosA.events)
        if (IsA<emulator::outEvent::Stats>(*event))
            stats.push_back(static_cast<emulator::outEvent::Stats*>(event));
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0]->values[8], 7u);
    EXPECT_EQ(stats[1]->values[8], 7u);
    for (const auto* report : stats)
        for (U32 i = 0; i < 8; ++i)
            EXPECT_EQ(report->values[i], 0u) << i; // no traffic: nothing counted since the last report
}

TEST_F(PeerManagerTest, WithoutNetworkTheStartupCompletesWithoutASocket)
{
    A().Settings().internetMode = 2;
    ASSERT_TRUE(A().Start());
    EXPECT_EQ(A().Network().GetSocketHolder(), nullptr);
    EXPECT_EQ(A().Descriptor().address.Get().GetIPv4(), 0u);
    EXPECT_EQ(A().Main().GetState(), PeerManager_Main::STARTED);
    PeerPacket* packet = nullptr;
    EXPECT_FALSE(A().Network().GetPacket(EPacketType_SessionMessage, 1, kProxyGroup, packet));
}

// Packets as B sends them to A, with B's ids, written here and sent from B's own socket.
class PeerManagerCraftTest : public PeerManagerTest
{
protected:
    template <class Content>
    void SendAsB(U8 type, U32 sendId, U16 order, Content content)
    {
        PeerProxy* ba = ProxyOf(B(), A());
        PacketBuffer buffer{};
        PeerPacket packet;
        packet.AttachBuffer(&buffer);
        packet.ResetHeader(type, 0x0102030405060708ull);
        packet.ResetPeer();
        packet.sourceActivationId = ba->activationId;
        packet.destinationActivationId = ba->remoteActivationId;
        packet.connectionId = ba->remoteConnectionId;
        packet.sourceDescriptor.AssignFrom(B().Descriptor());
        packet.secureKey = kProxyKey;
        packet.sendId = sendId;
        packet.confirmId = ProxyOf(A(), B())->agent.GetNextConfirmId() - 1;
        packet.orderNumber = order;
        ASSERT_TRUE(packet.RewriteHeader());
        content(packet.stream);
        ASSERT_TRUE(packet.RewriteHeader());
        Socket* socket = B().Network().GetSocketHolder()->GetRealSocket();
        ASSERT_GT(socket->SendTo(A().Descriptor().address.Get(), buffer.bytes, S32(packet.GetByteCount())),
                  0);
        Step(1);
    }
    U32 NextSendId() { return ProxyOf(A(), B())->agent.GetHighestReceivedId() + 1; }
};

TEST_F(PeerManagerCraftTest, OrderNumbersBehindAreReleasedAndFarAheadDropThePeer)
{
    StartBoth();
    Connect();
    frozenB = true;
    Step(1);
    ProxyTestSink sink(A().Network());
    A().Network().AddPacketHandler(EPacketType_SessionMessage, &sink);
    const U16 expected = ProxyOf(A(), B())->orderWindow.GetNextExpected();
    const auto number = [](U32 value) { return [value](BitStream& stream) { stream.WriteU32(value); }; };
    SendAsB(EPacketType_SessionMessage, NextSendId(), U16(expected - 1), number(1));    // behind: a copy
    SendAsB(EPacketType_SessionMessage, NextSendId(), U16(expected + 1024), number(2)); // the most kept
    EXPECT_TRUE(sink.numbers.empty());
    EXPECT_EQ(ProxyOf(A(), B())->orderWindow.GetOverflowCount(), 1u);
    EXPECT_EQ(ProxyOf(A(), B())->state, PeerProxyState_Connected);
    SendAsB(EPacketType_SessionMessage, NextSendId(), U16(expected + 1025), number(3));
    EXPECT_TRUE(sink.numbers.empty());
    EXPECT_EQ(ProxyOf(A(), B())->state, PeerProxyState_Dropped);
    EXPECT_EQ(listenerA.calls.back(), "gone INVALID");
    A().Network().RemovePacketHandler(EPacketType_SessionMessage);
}

TEST_F(PeerManagerCraftTest, ADropReasonNobodyRegisteredReadsUnknown)
{
    StartBoth();
    Connect();
    frozenB = true;
    Step(1);
    SendAsB(EPacketType_Drop, 1000, 0,
            [](BitStream& stream)
            {
                stream.WriteU32(0x12345678);
                stream.WriteString("bye");
            });
    ASSERT_EQ(ProxyOf(A(), B())->state, PeerProxyState_Dropped);
    EXPECT_EQ(listenerA.calls.back(), "gone UNKNOWN");
    EXPECT_STREQ(ProxyOf(A(), B())->dropMessage, "bye");
}

TEST_F(PeerManagerTest, ConnectionIdsPassOverTheInvalidIdAndLiveOnes)
{
    StartBoth();
    Connect();
    ASSERT_EQ(A().Network().GetConnectionId(B().Descriptor(), kProxyKey), 1);
    A().Network().SetConnectionCounter(0xFFFD);
    Socket stranger(nullptr, Socket::UDP);
    ASSERT_TRUE(stranger.Open());
    ASSERT_TRUE(stranger.Bind(IpAddress("127.0.0.5", 0)));
    std::vector<U16> ids;
    for (U8 guid = 1; guid <= 3; ++guid)
    {
        PeerDescriptor peer;
        peer.address.Set(stranger.GetIpAddress());
        peer.peerGuid.Set(&guid, 1);
        const std::vector<U8> contact = Testing::BuildContact(peer, kProxyKey, 0x0102030405060708ull);
        stranger.SendTo(A().Descriptor().address.Get(), contact.data(), S32(contact.size()));
        Step(1);
        ids.push_back(A().Network().GetConnectionId(peer, kProxyKey));
    }
    EXPECT_EQ(ids, std::vector<U16>({0xFFFE, 0, 2}));
    // Activation ids are never 0 and never shared by live proxies.
    std::vector<U16> activations;
    for (const auto& entry : A().Network().GetConnections())
        activations.push_back(entry.second->proxy->activationId);
    std::sort(activations.begin(), activations.end());
    EXPECT_EQ(std::adjacent_find(activations.begin(), activations.end()), activations.end());
    EXPECT_NE(activations.front(), 0);
}
} // namespace
} // namespace nimbral::sonvel
