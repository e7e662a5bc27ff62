#include "nimbral/session/PeerManagerSessionLink.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/session/SessionTimeManager_Main.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/session/SessionTimeEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerProxy.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nimbral::sonvel::session
{
namespace
{
using Testing::ManualClock;
using Testing::PeerManagerHost;

TEST(SessionClockTest, SetsStepsAndNeverGoesBack)
{
    SessionClock clock(3);
    EXPECT_EQ(clock.GetTimeInMs(500), 0u);
    // The first set applies at once.
    clock.SetTime(1000, 5000);
    EXPECT_EQ(clock.GetTimeInMs(1000), 5000u);
    // 100 ms ahead: one step per read at least 31 ms after the last step, none within 30 ms.
    clock.SetTime(1000, 5100);
    U32 now = 1000;
    for (U32 step = 1; step <= 100; ++step)
    {
        now += 31;
        EXPECT_EQ(clock.GetTimeInMs(now), now + 4000 + step);
        EXPECT_EQ(clock.GetTimeInMs(now + 30), now + 30 + 4000 + step);
    }
    now += 31;
    EXPECT_EQ(clock.GetTimeInMs(now), now + 4100);

    // A set behind: reads hold until the system time catches up, never less than before.
    clock.SetTime(now, now + 4000);
    U32 last = clock.GetTimeInMs(now);
    for (U32 i = 0; i < 200; ++i)
    {
        now += 7;
        const U32 read = clock.GetTimeInMs(now);
        EXPECT_GE(read, last);
        last = read;
    }
    EXPECT_LT(clock.GetOffset(), 4100);
}

TEST(SessionClockTest, RunsOnAcrossTheWrap)
{
    SessionClock clock(0);
    clock.SetTime(0xFFFFFF00u, 0xFFFFFFF0u);
    U32 last = clock.GetTimeInMs(0xFFFFFF00u);
    for (U32 now = 0xFFFFFF01u; now != 0x100u; ++now)
    {
        const U32 read = clock.GetTimeInMs(now);
        EXPECT_EQ(read, now + 0xF0u);
        last = read;
    }
    EXPECT_EQ(last, 0x1EFu);
}

TEST(SessionTimeWireTest, RequestBits)
{
    // Host's reference id 3, send time 70000: 1111 0011, the flag, then 1, 0 and 0x01 0x11 0x70.
    U8 buffer[16] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_TRUE(SessionTimeManager_Network::WriteRequest(stream, 3, 70000));
    ASSERT_EQ(stream.GetWritePosition(), 35u);
    const std::string expected = "11110011"
                                 "1"
                                 "10"
                                 "00000001"
                                 "00010001"
                                 "01110000";
    std::string bits;
    for (U32 i = 0; i < 35; ++i)
        bits += (buffer[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    EXPECT_EQ(bits, expected);
}

TEST(SessionTimeManagerTest, TablesAndTheMainThreadsCopies)
{
    ManualClock clock(5000);
    SessionTimeManager_Network network(nullptr, clock);
    SessionTimeManager_Main main(nullptr, clock);
    network.SetMainHalf(nullptr, -1, &main);
    EXPECT_EQ(network.GetSessionTimeInMs(3), 0u);
    EXPECT_EQ(network.RemoveSessionTime(128).GetCode(), EResult::Failed);
    EXPECT_EQ(network.RemoveSessionTime(0xFFFFFFFFu).GetCode(), EResult::Failed);
    EXPECT_EQ(network.RemoveSessionTime(3).GetCode(), EResult::Ok);
    network.AddSessionTime(4, true);
    EXPECT_EQ(network.GetRequester(4), nullptr);
    network.AddSessionTime(3);
    EXPECT_NE(network.GetRequester(3), nullptr);

    // Both copies take the same stamp and value.
    network.SetSessionTimeInMs(3, 70000);
    clock.now += 1000;
    EXPECT_EQ(network.GetSessionTimeInMs(3), 71000u);
    EXPECT_EQ(main.GetSessionTimeInMs(3), 71000u);
    network.RemoveSessionTime(3);
    EXPECT_EQ(main.GetSessionTime(3), nullptr);
}

// An engine half that has or has not started.
struct Owner : EngineHalf
{
    bool started = false;
    bool IsStarted() const noexcept override { return started; }
};

// The event and function entries of both halves: nothing is taken before the owner starts but the
// functions; a public set on the main thread reaches the network half, and through it both tables
// with the set's own system time; other kinds are not implemented.
TEST(SessionTimeManagerTest, EventAndFunctionEntries)
{
    ManualClock clock(5000);
    SessionTimeManager_Network network(nullptr, clock);
    SessionTimeManager_Main main(nullptr, clock);
    Owner owner;
    network.SetMainHalf(nullptr, -1, &main);
    main.SetNetworkHalf(nullptr, -1, &network);
    main.SetOwner(&owner);
    network.SetOwner(&owner);

    time::inEvent::SetSessionTimeInMs set;
    set.sessionRefId = 5;
    set.systemTimeMs = 4000;
    set.sessionTimeMs = 20000;
    EXPECT_EQ(main.OnEvent(set).GetCode(), EResult::Ok);
    EXPECT_EQ(network.GetSessionTime(5), nullptr);

    owner.started = true;
    EXPECT_EQ(main.OnEvent(set).GetCode(), EResult::Ok);
    // Measured 1000 ms before now: both read 21000.
    EXPECT_EQ(network.GetSessionTimeInMs(5), 21000u);
    EXPECT_EQ(main.GetSessionTimeInMs(5), 21000u);

    time::inFunc::GetSessionTimeInMsFunction session;
    session.sessionRefId = 5;
    time::inFunc::GetSystemTimeInMsFunction system;
    const CallRecord record;
    for (Handler* half : {static_cast<Handler*>(&main), static_cast<Handler*>(&network)})
    {
        owner.started = false;
        session.value = 0;
        system.value = 0;
        EXPECT_EQ(half->OnSyncEvent(record, &session).GetCode(), EResult::Ok);
        EXPECT_EQ(session.value, 21000u);
        EXPECT_EQ(half->OnSyncEvent(record, &system).GetCode(), EResult::Ok);
        EXPECT_EQ(system.value, 5000u);
        owner.started = true;
        EXPECT_EQ(half->OnSyncEvent(record, &set).GetCode(), EResult::NotImplemented);
        session_time::internal::inEvent::RemoveSessionTime other;
        EXPECT_EQ(half->OnSyncEvent(record, &other).GetCode(), EResult::NotImplemented);
    }
    // The network half does not take the internal set from outside; the main half takes no
    // function as an event.
    session_time::internal::inEvent::SetSessionTimeInMs internal;
    EXPECT_EQ(network.OnEvent(internal).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(main.OnEvent(session).GetCode(), EResult::NotImplemented);

    // A remove on the network half's entry leaves the main copy; on the main half, its own.
    session_time::internal::inEvent::RemoveSessionTime remove;
    remove.sessionRefId = 5;
    EXPECT_EQ(network.OnEvent(remove).GetCode(), EResult::Ok);
    EXPECT_EQ(network.GetSessionTime(5), nullptr);
    EXPECT_NE(main.GetSessionTime(5), nullptr);
    EXPECT_EQ(main.OnEvent(remove).GetCode(), EResult::Ok);
    EXPECT_EQ(main.GetSessionTime(5), nullptr);
    remove.sessionRefId = 128;
    EXPECT_EQ(main.OnEvent(remove).GetCode(), EResult::Failed);
}

constexpr U64 kKey = 0x71AE0001u;

// One engine's side: a peer manager over real UDP, its session manager and its session clocks.
struct Side
{
    Side(const char* address, U8 guid, ManualClock& clock)
        : host(Parameters(address, guid), clock), link(host.Network()), sessions(&log, clock, link),
          times(&log, clock)
    {
        log.mLogger.SetGlobalLevel(3);
    }
    static engine::SEngineParamStartUp Parameters(const char* address, U8 guid)
    {
        auto parameters = PeerManagerHost::Parameters(address, guid);
        parameters.emulatorEnabled = true;
        parameters.emulatorPacketLimit = 512;
        return parameters;
    }
    Session* MakeSession(S32 sessionRefId, S32 localPeer, S32 remotePeer, S32 remoteSessionRefId, Side& other)
    {
        SessionDescriptor descriptor;
        descriptor.secureKey.Get().value.Set(kKey);
        Session* session = sessions.CreateSession(sessionRefId, descriptor);
        session->info.localPeerId = localPeer;
        session->info.hostPeerId = 1;
        SessionPeer* local = session->AddSessionPeer(localPeer, host.Descriptor());
        session->AttachPeerInfo(*local, LocalConnectionId);
        local->peerSessionRefId = sessionRefId;
        SessionPeer* remote = session->AddSessionPeer(remotePeer, other.host.Descriptor());
        remote->peerSessionRefId = remoteSessionRefId;
        session->AttachPeerInfo(*remote, host.Network().GetConnectionId(other.host.Descriptor(), kKey));
        times.AddSessionTime(U32(sessionRefId));
        return session;
    }

    Testing::CapturingLogContext log;
    PeerManagerHost host;
    PeerManagerSessionLink link;
    SessionManager_Network sessions;
    SessionTimeManager_Network times;
};

bool Logged(const Testing::CapturingLogContext& log, const std::string& text)
{
    for (const auto& line : log.mLines)
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

// A network the emulator makes on both sides: a share of the datagrams dropped, copied or held
// back apart from the others (reordered), every one held back between the two delays.
struct Network
{
    const char* name;
    F32 drop;
    F32 reorder;
    F32 duplicate;
    U32 minDelay;
    U32 maxDelay;
};

// How far the peer's clock may stand from the host's through such a network, from its first
// answer on. Each leg of a time exchange takes minDelay to maxDelay ms: the emulator holds every
// datagram back that long (a reordered one as well; one queued behind a datagram released later
// goes with it, no later than that one's release, which was sent before it), and a datagram
// released in one side's pump is read in the other side's next one, 1 ms more at most. An answer
// puts the host's time at its arrival at S + rtt / 2 (rounded down), S being the host's time when
// it answered, so it is off by rtt / 2 minus the way back: at most half the difference of the two
// legs, whatever the loss. An average of answers, and the clock's one-millisecond steps from one
// average toward the next, lie between the answers; the rounding down of rtt / 2 and of the
// average add 1 ms each.
U32 ClockBound(const Network& network)
{
    const U32 legSpread = network.maxDelay + 1 - network.minDelay;
    return legSpread / 2 + 2;
}

// What a batch of answers makes of the peer's clock, the answers handed to B's requester one by
// one (no datagram goes out): each came back `roundTrip` ms after its request, half of it on the
// way back, from a host whose session time is its system time + `hostOffset`. The peer's clock is
// to take the host's offset, however far apart in time the batch's answers came.
TEST(SessionTimeRequesterTest, ABatchOfAnswersSaysWhereTheHostsClockStandsNow)
{
    struct Answer
    {
        U32 arrival;
        U32 roundTrip;
        U32 hostOffset;
    };
    struct Case
    {
        const char* what;
        std::vector<Answer> answers;
        S32 offset;
    };
    const std::vector<Answer> tenthOfASecondApart = {{1000, 20, 4000}, {1100, 20, 4100}, {1200, 30, 4100},
                                                     {1300, 40, 4100}, {1400, 20, 4100}, {1500, 20, 4100},
                                                     {1600, 20, 4100}};
    const Case cases[] = {
        {"the first answer, at once", {{1000, 20, 4000}}, 4000},
        {"a batch of answers a tenth of a second apart, closed by the one after 500 ms", tenthOfASecondApart,
         4100},
        {"a copy of an answer, averaged with the next answer two seconds later",
         {{1000, 20, 4000}, {1000, 20, 4000}, {3000, 20, 4000}},
         4000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorn::StartUp vorn;
        ManualClock clock(c.answers.front().arrival);
        Side a("127.0.0.2", 0xA1, clock);
        Side b("127.0.0.3", 0xB2, clock);
        ASSERT_TRUE(a.host.Start() && b.host.Start());
        ASSERT_EQ(b.times.Startup(b.host.Network(), b.sessions).GetCode(), EResult::Ok);
        b.MakeSession(5, 2, 1, 0, a);
        SessionTimeRequester* requester = b.times.GetRequester(5);
        ASSERT_NE(requester, nullptr);
        for (const Answer& answer : c.answers)
        {
            clock.now = answer.arrival;
            const U32 sent = answer.arrival - answer.roundTrip;
            const U32 answered = sent + answer.roundTrip - answer.roundTrip / 2;
            U8 bytes[32] = {};
            BitStream stream(sizeof(bytes), bytes);
            stream.WriteBit(false);
            stream.WriteCompressedU32(answered + answer.hostOffset);
            stream.WriteCompressedU32(sent);
            ASSERT_EQ(requester->HandleTimePacket(a.host.Descriptor(), stream).GetCode(), EResult::Ok);
        }
        SessionClock* clockB = b.times.GetSessionTime(5);
        ASSERT_TRUE(clockB && clockB->IsValid());
        EXPECT_EQ(clockB->GetTargetOffset(), c.offset);
        EXPECT_EQ(requester->GetAnswers(), U32(c.answers.size()));
        b.times.Shutdown();
    }
}

// Two engines on real UDP sockets through the network, pumped one millisecond of a manual clock at
// a time: A hosts its session 0 (peer 1), B knows the same session as 5 (peer 2).
struct Exchange
{
    Exchange(const Network& network, U32 seed) : clock(0xFFFF0000u)
    {
        Vorn::CoreSystem::GetRandom()->Seed(seed);
        a = std::make_unique<Side>("127.0.0.2", 0xA1, clock);
        b = std::make_unique<Side>("127.0.0.3", 0xB2, clock);
        for (Side* side : {a.get(), b.get()})
        {
            if (!side->host.Start())
                return;
            emulator::inEvent::DropSendPacket drop;
            drop.probability = network.drop;
            emulator::inEvent::ReorderSendPacket reorder;
            reorder.probability = network.reorder;
            reorder.minDelay = network.minDelay;
            reorder.maxDelay = network.maxDelay;
            emulator::inEvent::DuplicateSendPacket duplicate;
            duplicate.probability = network.duplicate;
            duplicate.minCount = duplicate.maxCount = 1;
            emulator::inEvent::DelaySendPacket delay;
            delay.probability = 1.0f;
            delay.minDelay = network.minDelay;
            delay.maxDelay = network.maxDelay;
            for (Event* event : std::initializer_list<Event*>{&drop, &reorder, &duplicate, &delay})
                if (!side->host.PostToNetwork(*event).HasSucceeded())
                    return;
        }
        if (a->host.Network().ReachPeer(b->host.Descriptor(), kKey, 1, false).GetCode() != EResult::Ok ||
            b->host.Network().ReachPeer(a->host.Descriptor(), kKey, 2, false).GetCode() != EResult::Ok)
            return;
        for (U32 i = 0; i < 20000 && !(Connected(*a, *b) && Connected(*b, *a)); ++i)
            Tick();
        if (!(Connected(*a, *b) && Connected(*b, *a)) ||
            a->times.Startup(a->host.Network(), a->sessions).GetCode() != EResult::Ok ||
            b->times.Startup(b->host.Network(), b->sessions).GetCode() != EResult::Ok)
            return;
        a->MakeSession(0, 1, 2, 5, *b);
        b->MakeSession(5, 2, 1, 0, *a);
        requester = b->times.GetRequester(5);
    }
    ~Exchange()
    {
        if (a && b)
        {
            a->times.Shutdown();
            b->times.Shutdown();
        }
        b.reset();
        a.reset();
    }
    static bool Connected(Side& side, Side& other)
    {
        PeerProxy* proxy = side.host.Network().FindPeerProxy(other.host.Descriptor(), kKey);
        return proxy && proxy->state == PeerProxyState_Connected;
    }
    void Tick()
    {
        clock.now += 1;
        a->host.Pump();
        b->host.Pump();
        a->times.Update();
        b->times.Update();
    }

    // Runs until B's clock is synchronised and then for `after` ms more, checking at every tick
    // from B's first answer on that B's clock never goes back and stands within `bound` of A's.
    void Follow(U32 bound, U32 after)
    {
        SessionClock* clockA = a->times.GetSessionTime(0);
        SessionClock* clockB = b->times.GetSessionTime(5);
        ASSERT_TRUE(clockA && clockB);
        U32 lastB = 0, answersBefore = 0;
        bool started = false;
        const auto check = [&]
        {
            if (!clockB->IsValid())
                return;
            const U32 readA = a->times.GetSessionTimeInMs(0);
            const U32 readB = b->times.GetSessionTimeInMs(5);
            EXPECT_FALSE(started && S32(readB - lastB) < 0) << "B's clock went back at " << clock.now;
            lastB = readB;
            started = true;
            const S32 gap = S32(readA - readB);
            worstGap = std::max(worstGap, U32(gap < 0 ? -gap : gap));
        };
        for (U32 i = 0; i < 60000 && !requester->IsSynchronised(); ++i)
        {
            answersBefore = requester->GetAnswers();
            Tick();
            check();
        }
        ASSERT_TRUE(requester->IsSynchronised());
        // Set at the tenth answer (two may come in one millisecond: a copy of a datagram).
        EXPECT_LT(answersBefore, SessionTimeRequester::ANSWERS_TO_SYNCHRONISE);
        EXPECT_GE(requester->GetAnswers(), SessionTimeRequester::ANSWERS_TO_SYNCHRONISE);
        for (U32 i = 0; i < after; ++i)
        {
            Tick();
            check();
        }
        EXPECT_LE(worstGap, bound);
    }

    ManualClock clock;
    std::unique_ptr<Side> a, b;
    SessionTimeRequester* requester = nullptr;
    U32 worstGap = 0;
};

// The emulator's bad network of these tests, and one that loses 30 % of its datagrams, as the
// co-op join's benchmark does.
constexpr Network kBadNetwork = {"bad", 0.1f, 0.1f, 0.05f, 20, 80};
constexpr Network kLossyNetwork = {"lossy", 0.3f, 0.0f, 0.0f, 5, 40};

// Through each network, for every seed of its random draws (losses, copies, delays), the peer's
// clock stands within the bound the network allows from its first answer on, and still after two
// answers of the two-second period, and never goes back.
TEST(SessionTimeExchangeTest, PeerFollowsTheHostsClockWithinHalfTheSpreadOfTheDelays)
{
    struct Runs
    {
        const Network& network;
        U32 firstSeed;
        U32 lastSeed;
    };
    Vorn::StartUp vorn;
    for (const Runs& runs : {Runs{kBadNetwork, 90, 129}, Runs{kLossyNetwork, 90, 109}})
        for (U32 seed = runs.firstSeed; seed <= runs.lastSeed; ++seed)
        {
            SCOPED_TRACE(std::string(runs.network.name) + " network, seed " + std::to_string(seed));
            Exchange exchange(runs.network, seed);
            ASSERT_NE(exchange.requester, nullptr);
            exchange.Follow(ClockBound(runs.network), 2 * SessionTimeRequester::SYNCHRONISED_PERIOD_MS + 500);
            EXPECT_EQ(exchange.requester->GetPeriod(), SessionTimeRequester::SYNCHRONISED_PERIOD_MS);
        }
}

TEST(SessionTimeExchangeTest, PeerFollowsTheHostsClockThroughABadNetwork)
{
    Vorn::StartUp vorn;
    Exchange exchange(kBadNetwork, 98);
    ASSERT_NE(exchange.requester, nullptr);
    exchange.Follow(ClockBound(kBadNetwork), 10000);
    std::unique_ptr<Side>& a = exchange.a;
    std::unique_ptr<Side>& b = exchange.b;
    ManualClock& clock = exchange.clock;
    SessionTimeRequester* requester = exchange.requester;
    const auto tick = [&] { exchange.Tick(); };
    EXPECT_TRUE(Logged(b->log, "Time request respond received and new estimate"));
    EXPECT_EQ(requester->GetPeriod(), SessionTimeRequester::SYNCHRONISED_PERIOD_MS);

    // A time packet naming a session the receiver does not have is dropped with its line (time
    // packets are unreliable: sent again while the emulator loses them).
    const std::string notFound = "SessionTime not found for (SessionIdRef 200)";
    const U16 connection = b->host.Network().GetConnectionId(a->host.Descriptor(), kKey);
    for (int attempt = 0; attempt < 5 && !Logged(a->log, notFound); ++attempt)
    {
        PeerPacket* packet = nullptr;
        ASSERT_TRUE(b->host.Network().GetPacket(EPacketType_SessionTime, connection, 5, packet) && packet);
        ASSERT_TRUE(SessionTimeManager_Network::WriteRequest(packet->stream, 200, clock.now));
        b->host.Network().SendPacket(nullptr, packet, 5);
        for (U32 i = 0; i < 300; ++i)
            tick();
    }
    EXPECT_TRUE(Logged(a->log, notFound));

    // B's requester on its own across the clock's wrap (its clock jumps there; nothing is pumped).
    ASSERT_LT(S32(clock.now - 0xFFFFF000u), 0) << "the exchange above ends well before the wrap";
    // A request goes out when its period (2000 ms, synchronised) has passed since the last one:
    // not 16 ms after one sent 256 ms before the wrap, at the period itself again.
    const std::string requestLine = "] - Time request (PeerDescriptorId ";
    const size_t requests = b->log.Count(requestLine);
    requester->Update(0xFFFFFF00u);
    EXPECT_EQ(b->log.Count(requestLine), requests + 1);
    requester->Update(0xFFFFFF10u);
    requester->Update(0x10u);
    EXPECT_EQ(b->log.Count(requestLine), requests + 1);
    requester->Update(0xFFFFFF00u + 2000u);
    EXPECT_EQ(b->log.Count(requestLine), requests + 2);
    // Answers: one to a request sent 32 ms before the wrap, read 16 ms after it, is taken with its
    // round trip; one to a request sent after now is refused. A new estimate comes at most every
    // 500 ms: the first answer here starts a batch, one 16 ms later (still before the wrap, the
    // batch's end past it) does not, one 501 ms later does.
    const auto answer = [&](U32 now, U32 sendTime)
    {
        clock.now = now;
        U8 bytes[32] = {};
        BitStream stream(sizeof(bytes), bytes);
        stream.WriteBit(false);
        stream.WriteCompressedU32(1000);
        stream.WriteCompressedU32(sendTime);
        return requester->HandleTimePacket(a->host.Descriptor(), stream).GetCode();
    };
    const std::string estimateLine = "Time request respond received and new estimate";
    const U32 answers = requester->GetAnswers();
    const size_t estimates = b->log.Count(estimateLine);
    EXPECT_EQ(answer(0xFFFFFF00u, 0xFFFFFEF0u), EResult::Ok);
    EXPECT_EQ(b->log.Count(estimateLine), estimates + 1);
    EXPECT_EQ(answer(0xFFFFFF10u, 0xFFFFFF00u), EResult::Ok);
    EXPECT_EQ(b->log.Count(estimateLine), estimates + 1);
    EXPECT_EQ(answer(0x10u, 0xFFFFFFF0u), EResult::Ok);
    EXPECT_EQ(requester->GetLastRoundTrip(), 32u);
    EXPECT_EQ(b->log.Count(estimateLine), estimates + 1);
    EXPECT_EQ(answer(0xFFFFFF00u + 501u, 0xFFFFFF00u + 490u), EResult::Ok);
    EXPECT_EQ(b->log.Count(estimateLine), estimates + 2);
    EXPECT_EQ(requester->GetAnswers(), answers + 4);
    EXPECT_EQ(answer(0x10u, 0x11u), EResult::Failed);
    EXPECT_EQ(requester->GetAnswers(), answers + 4);
}
} // namespace
} // namespace nimbral::sonvel::session
