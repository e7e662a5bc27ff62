/*
 * Runs complete peer managers against one another over UDP on loopback addresses, with time taken
 * from one manual clock. RunUntil drives it all: it tests a condition, moves the clock by a
 * millisecond and pumps the hosts it was given, so a host left out of the call stands still. The
 * usual path is ReachPeer from both ends, a wait until both report the connection, then numbered
 * packets whose arrival a sink records and whose outcome a listener counts.
 */
#include "nimbral/cipher/PacketCipher.hpp"
#include "nimbral/platform/Sockets.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace nimbral::sonvel
{
namespace
{
using Testing::ManualClock;
using Testing::PeerManagerHost;

constexpr U64 kTransportKey = 0x5E551011u;
constexpr U32 kTransportGroup = 7;
constexpr U64 kTransportApplication = 0x0102030405060708ull;

// Takes delivered packets of one type and gives them back, keeping the number each starts with.
class TransportTestSink : public PeerPacketHandler
{
public:
    explicit TransportTestSink(PeerManager_Network& manager) : manager(manager) {}
    // The number is read before the packet goes back, as the packet is not to be touched after
    // ReleasePacket. A packet too short to hold a number is released unrecorded, which leaves the
    // count short and makes the waiting test fail at its limit.
    EResult OnPacket(BasePacket* packet) noexcept override
    {
        U32 number = 0;
        if (static_cast<PeerPacket*>(packet)->stream.ReadU32(number))
            numbers.push_back(number);
        manager.ReleasePacket(packet);
        return EResult::Ok;
    }
    PeerManager_Network& manager;
    std::vector<U32> numbers;
};

// Counts what each packet's listener hears, by packet id and by outcome.
class TransportTestResults : public TransmissionResultListener
{
public:
    // A packet id reported twice shows as 2 in heard even when the two outcomes differ, so a loss
    // reported before a confirmation cannot hide. The tests read status 0 as confirmed and 1 as
    // lost.
    EResult OnTransmissionResult(U32 status, U32 packetId) noexcept override
    {
        ++heard[packetId];
        ++byStatus[status];
        return EResult::Ok;
    }
    std::map<U32, U32> heard;
    std::map<U32, U32> byStatus;
};

// Hosts on one clock that the test moves a millisecond at a time; the shared generator is seeded,
// so every run draws the same losses.
class PeerTransportTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        Vorn::CoreSystem::GetRandom()->Seed(95);
    }
    // The adjust function runs after the settings here, so it can override them. A failed start is
    // recorded with EXPECT, because ASSERT cannot return from a function that has a result.
    std::unique_ptr<PeerManagerHost>
    MakeHost(const char* address, U8 guid, bool emulator, bool routeByTable = false,
             const std::function<void(engine::SEngineParamStartUp&)>& adjust = {})
    {
        auto parameters = PeerManagerHost::Parameters(address, guid);
        parameters.emulatorEnabled = emulator;
        parameters.emulatorPacketLimit = 512; // the application's record sets it
        parameters.alwaysRouteByTable = routeByTable;
        if (adjust)
            adjust(parameters);
        auto host = std::make_unique<PeerManagerHost>(parameters, clock, kTransportApplication);
        EXPECT_TRUE(host->Start());
        return host;
    }
    // The condition is tested before each step and once more after the last, so a limit of 1 means
    // two tests with one millisecond and one pump of each host between them. It may do work of its
    // own: ExchangeThroughABadNetwork sends from inside it.
    template <class Condition, class... Hosts>
    bool RunUntil(U32 limitMs, Condition condition, Hosts&... hosts)
    {
        for (U32 elapsed = 0; elapsed < limitMs; ++elapsed)
        {
            if (condition())
                return true;
            clock.now += 1;
            (hosts.Pump(), ...);
        }
        return condition();
    }
    // Tells only how the host sees the peer. The other end may still be connecting, so tests that
    // send both ways ask in both directions.
    static bool IsConnected(PeerManagerHost& host, PeerManagerHost& peer)
    {
        PeerProxy* proxy = host.Network().FindPeerProxy(peer.Descriptor(), kTransportKey);
        return proxy && proxy->state == PeerProxyState_Connected;
    }
    static U16 ConnectionTo(PeerManagerHost& host, PeerManagerHost& peer)
    {
        return host.Network().GetConnectionId(peer.Descriptor(), kTransportKey);
    }
    // False means that no packet was to be had or that the send failed, so the caller can offer
    // the same number again. The listener may be null, as in the relay test, where only arrival
    // counts.
    static bool SendNumbered(PeerManagerHost& host, U16 connection, U32 group, U32 number,
                             TransmissionResultListener* listener)
    {
        PeerPacket* packet = nullptr;
        if (!host.Network().GetPacket(EPacketType_SessionMessage, connection, group, packet))
            return false;
        packet->stream.WriteU32(number);
        return host.Network().SendPacket(listener, packet, group).HasSucceeded();
    }

    // Two peers reach each other through a network that drops 10%, reorders 10% by 10 to 50 ms,
    // sends 5% twice and delays every packet by 0 to 50 ms, then send `count` ordered packets each
    // way, keeping up to 2000 waiting beyond the window as a bursty producer would (a lost packet
    // sent again must not wait behind them all); each arrives once, in order, and is confirmed.
    void ExchangeThroughABadNetwork(PeerManagerHost& a, PeerManagerHost& b, U32 count)
    {
        // Both hosts get the events, so both directions suffer, and they get them before
        // ReachPeer, so the connection itself must be made through the bad network.
        for (PeerManagerHost* host : {&a, &b})
        {
            emulator::inEvent::DropSendPacket drop;
            drop.probability = 0.1f;
            emulator::inEvent::ReorderSendPacket reorder;
            reorder.probability = 0.1f;
            reorder.minDelay = 10;
            reorder.maxDelay = 50;
            emulator::inEvent::DuplicateSendPacket duplicate;
            duplicate.probability = 0.05f;
            duplicate.minCount = duplicate.maxCount = 1;
            emulator::inEvent::DelaySendPacket delay;
            delay.probability = 1.0f;
            delay.maxDelay = 50;
            for (Event* event : std::initializer_list<Event*>{&drop, &reorder, &duplicate, &delay})
                ASSERT_TRUE(host->PostToNetwork(*event).HasSucceeded());
        }
        ASSERT_EQ(a.Network().ReachPeer(b.Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
                  EResult::Ok);
        ASSERT_EQ(b.Network().ReachPeer(a.Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
                  EResult::Ok);
        ASSERT_TRUE(RunUntil(
            20000, [&] { return IsConnected(a, b) && IsConnected(b, a); }, a, b));

        TransportTestSink sinkA(a.Network());
        TransportTestSink sinkB(b.Network());
        a.Network().AddPacketHandler(EPacketType_SessionMessage, &sinkA);
        b.Network().AddPacketHandler(EPacketType_SessionMessage, &sinkB);
        TransportTestResults resultsA;
        TransportTestResults resultsB;
        const U16 toB = ConnectionTo(a, b);
        const U16 toA = ConnectionTo(b, a);
        U32 sentA = 0;
        U32 sentB = 0;
        // Sends from one side until all are sent, 2000 wait in the proxy or a send fails. The
        // count rises only after a successful send, so a refused number is offered again a
        // millisecond later and the numbers leave without a gap.
        const auto feed = [&](PeerManagerHost& host, PeerManagerHost& peer, U16 connection, U32& sent,
                              TransportTestResults& results)
        {
            PeerProxy* proxy = host.Network().FindPeerProxy(peer.Descriptor(), kTransportKey);
            while (proxy && sent < count && proxy->pending.Count() < 2000 &&
                   SendNumbered(host, connection, kTransportGroup, sent, &results))
                ++sent;
        };
        // The limit is ten minutes of the manual clock, not of real time. Arrival alone does not
        // end the wait: confirmations travel back through the same bad network, so each side must
        // also have heard about count different packet ids.
        const bool done = RunUntil(
            600000,
            [&]
            {
                feed(a, b, toB, sentA, resultsA);
                feed(b, a, toA, sentB, resultsB);
                return sinkA.numbers.size() == count && sinkB.numbers.size() == count &&
                       resultsA.heard.size() == count && resultsB.heard.size() == count;
            },
            a, b);
        // The handlers point to sinks on this stack, so they are taken off before the assertions
        // below, which may return early.
        a.Network().RemovePacketHandler(EPacketType_SessionMessage);
        b.Network().RemovePacketHandler(EPacketType_SessionMessage);
        ASSERT_TRUE(done) << sinkA.numbers.size() << " " << sinkB.numbers.size();
        for (U32 i = 0; i < count; ++i)
        {
            ASSERT_EQ(sinkA.numbers[i], i);
            ASSERT_EQ(sinkB.numbers[i], i);
        }
        // A datagram lost and sent again must not reach the listener as a loss. For 1000 packets,
        // 1000 ids heard once each and 1000 reports of status 0 leave no room for another status.
        for (TransportTestResults* results : {&resultsA, &resultsB})
        {
            for (const auto& entry : results->heard)
                ASSERT_EQ(entry.second, 1u) << "packet " << entry.first;
            EXPECT_EQ(results->byStatus[0], count); // all confirmed in the end
        }
        EXPECT_GT(a.Network().GetLossCount(), count / 10); // the network did lose packets
    }

    Vorn::StartUp vorn;
    // Starts 65536 ms before the 32-bit clock wraps, so a test that runs longer takes its timers
    // across 0. Each test gets a new fixture and with it this start again.
    ManualClock clock{0xFFFF0000u};
};

TEST_F(PeerTransportTest, TenThousandOrderedPacketsEachWayThroughABadNetwork)
{
    auto a = MakeHost("127.0.0.2", 0xA1, true);
    auto b = MakeHost("127.0.0.3", 0xB2, true);
    ExchangeThroughABadNetwork(*a, *b, 10000);
}

// A firewall whose output rule drops datagrams makes the send fail with EPERM: that datagram is
// lost, as one lost on the wire is, and the socket stays in use. A third of the datagrams either
// peer sends, drawn by a seeded generator, are refused so: the two still connect and carry ordered
// packets each way, each arriving once, in order, and confirmed. (Other send errors still mark
// the socket as failed.)
TEST_F(PeerTransportTest, DatagramsALocalFilterRefusesAreLostAndTheSocketGoesOn)
{
    // Static, because the function given to SetSendToFault captures nothing. Both are set again
    // below so that a repeated run in the same process draws the same refusals.
    static std::atomic<U32> draw{0x9E3779B9u};
    static std::atomic<U32> refused{0};
    draw = 0x9E3779B9u;
    refused = 0;
    platform::SetSendToFault(
        [](const void*, size_t) noexcept
        {
            // xorshift32: the same refusals in every run, with no pattern a resend could follow.
            U32 value = draw.load();
            // From a start other than 0 these shifts never yield 0. That matters: 0 would stay 0,
            // and as 0 % 3 is 0, every datagram would be refused.
            value ^= value << 13;
            value ^= value >> 17;
            value ^= value << 5;
            draw = value;
            if (value % 3 != 0)
                return 0;
            ++refused;
            return EPERM;
        });
    // Takes the fault function out even when an assertion returns early, so later tests send
    // normally. Being declared before the hosts, it is destroyed after them, so they also shut
    // down with the function in place.
    struct Restore
    {
        ~Restore() { platform::SetSendToFault(nullptr); }
    } restore;
    auto a = MakeHost("127.0.0.2", 0xA1, false);
    auto b = MakeHost("127.0.0.3", 0xB2, false);
    ASSERT_EQ(a->Network().ReachPeer(b->Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_EQ(b->Network().ReachPeer(a->Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_TRUE(RunUntil(
        20000, [&] { return IsConnected(*a, *b) && IsConnected(*b, *a); }, *a, *b));
    TransportTestSink sinkA(a->Network());
    TransportTestSink sinkB(b->Network());
    a->Network().AddPacketHandler(EPacketType_SessionMessage, &sinkA);
    b->Network().AddPacketHandler(EPacketType_SessionMessage, &sinkB);
    TransportTestResults resultsA;
    TransportTestResults resultsB;
    constexpr U32 count = 300;
    // All 300 are handed over on each side before the clock moves again, far more than a window of
    // 32, so a send must also succeed for packets that have to wait their turn.
    for (U32 i = 0; i < count; ++i)
    {
        ASSERT_TRUE(SendNumbered(*a, ConnectionTo(*a, *b), kTransportGroup, i, &resultsA));
        ASSERT_TRUE(SendNumbered(*b, ConnectionTo(*b, *a), kTransportGroup, i, &resultsB));
    }
    const bool done = RunUntil(
        120000,
        [&]
        {
            return sinkA.numbers.size() == count && sinkB.numbers.size() == count &&
                   resultsA.byStatus[0] == count && resultsB.byStatus[0] == count;
        },
        *a, *b);
    a->Network().RemovePacketHandler(EPacketType_SessionMessage);
    b->Network().RemovePacketHandler(EPacketType_SessionMessage);
    ASSERT_TRUE(done) << sinkA.numbers.size() << " " << sinkB.numbers.size() << " confirmed "
                      << resultsA.byStatus[0] << " " << resultsB.byStatus[0] << " lost "
                      << resultsA.byStatus[1] << " " << resultsB.byStatus[1];
    for (U32 i = 0; i < count; ++i)
    {
        ASSERT_EQ(sinkA.numbers[i], i);
        ASSERT_EQ(sinkB.numbers[i], i);
    }
    EXPECT_EQ(resultsA.byStatus[1] + resultsB.byStatus[1], 0u) << "nothing given up";
    EXPECT_GT(refused.load(), count / 3) << "the filter did refuse datagrams";
}

TEST_F(PeerTransportTest, EncipheredPacketsTravelUnderEitherCipherAndNotUnderAnotherKey)
{
    const char key[] = "0123456789ABCDEF";
    // Writes the 16 key bytes, without the string's terminating zero, then replaces the last. 'F'
    // gives the key as written above and 'G' one that differs in that byte alone.
    const auto encipher = [&](engine::SEngineParamStartUp& parameters, const NameId& cipher, char last)
    {
        parameters.packetCipherId = cipher.GetId();
        std::memcpy(parameters.packetCipherKey, key, 16);
        parameters.packetCipherKey[15] = U8(last);
        parameters.packetCipherKeyLength = 16;
    };
    for (const NameId* cipher : {&PacketCipherXtea(), &PacketCipherBlowfish()})
    {
        auto a = MakeHost("127.0.0.2", 0xA1, true, false, [&](auto& p) { encipher(p, *cipher, 'F'); });
        auto b = MakeHost("127.0.0.3", 0xB2, true, false, [&](auto& p) { encipher(p, *cipher, 'F'); });
        // Without this check, two hosts that both ignored the cipher would pass the exchange in
        // the clear.
        ASSERT_NE(a->Network().GetPacketCipher(), nullptr);
        ExchangeThroughABadNetwork(*a, *b, 1000);
    }
    // Under different keys no packet is understood: the peers never meet.
    auto a =
        MakeHost("127.0.0.2", 0xA1, false, false, [&](auto& p) { encipher(p, PacketCipherXtea(), 'F'); });
    auto b =
        MakeHost("127.0.0.3", 0xB2, false, false, [&](auto& p) { encipher(p, PacketCipherXtea(), 'G'); });
    ASSERT_EQ(a->Network().ReachPeer(b->Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_EQ(b->Network().ReachPeer(a->Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    EXPECT_FALSE(RunUntil(
        2000, [&] { return IsConnected(*a, *b) || IsConnected(*b, *a); }, *a, *b));

    // A cipher whose key is refused stops the start-up.
    auto parameters = PeerManagerHost::Parameters("127.0.0.4", 0xC3);
    encipher(parameters, PacketCipherXtea(), 'F');
    // Set after encipher, which writes 16. XTEA takes a 128-bit key, so 15 bytes are one too few.
    // The host is then built directly, since MakeHost expects the start to succeed.
    parameters.packetCipherKeyLength = 15;
    PeerManagerHost refused(parameters, clock, kTransportApplication);
    EXPECT_FALSE(refused.Start());
}

TEST_F(PeerTransportTest, ARelayCarriesPacketsWhenEveryPacketIsRoutedByTable)
{
    // Enciphered: the relay deciphers what it reads and enciphers what it forwards.
    const auto blowfish = [](engine::SEngineParamStartUp& parameters)
    {
        parameters.packetCipherId = PacketCipherBlowfish().GetId();
        parameters.packetCipherKey[0] = 0x5A;
        parameters.packetCipherKeyLength = 7;
    };
    auto a = MakeHost("127.0.0.2", 0xA1, false, true, blowfish);
    auto c = MakeHost("127.0.0.3", 0xC3, false, true, blowfish);
    auto relay = MakeHost("127.0.0.4", 0xD4, false, true, blowfish);
    for (PeerManagerHost* host : {a.get(), c.get()})
        ASSERT_EQ(host->Network()
                      .ReachPeer(relay->Descriptor(), kTransportKey, PeerManager_Network::NO_GROUP, false)
                      .GetCode(),
                  EResult::Ok);
    ASSERT_TRUE(RunUntil(
        5000, [&] { return IsConnected(*a, *relay) && IsConnected(*c, *relay) && IsConnected(*relay, *a); },
        *a, *c, *relay));
    // A route names a connection id, so it can be set only once the relay is connected. It is set
    // before a and c look for each other, so that their first contact already goes by the relay.
    a->Network().SetRoutingConnection(kTransportGroup, ConnectionTo(*a, *relay));
    c->Network().SetRoutingConnection(kTransportGroup, ConnectionTo(*c, *relay));
    ASSERT_EQ(a->Network().ReachPeer(c->Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_EQ(c->Network().ReachPeer(a->Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_TRUE(RunUntil(
        5000, [&] { return IsConnected(*a, *c) && IsConnected(*c, *a); }, *a, *c, *relay));

    TransportTestSink sinkA(a->Network());
    TransportTestSink sinkC(c->Network());
    a->Network().AddPacketHandler(EPacketType_SessionMessage, &sinkA);
    c->Network().AddPacketHandler(EPacketType_SessionMessage, &sinkC);
    for (U32 i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(SendNumbered(*a, ConnectionTo(*a, *c), kTransportGroup, i, nullptr));
        ASSERT_TRUE(SendNumbered(*c, ConnectionTo(*c, *a), kTransportGroup, i, nullptr));
    }
    ASSERT_TRUE(RunUntil(
        5000, [&] { return sinkA.numbers.size() == 200 && sinkC.numbers.size() == 200; }, *a, *c, *relay));
    for (U32 i = 0; i < 200; ++i)
    {
        EXPECT_EQ(sinkA.numbers[i], i);
        EXPECT_EQ(sinkC.numbers[i], i);
    }
    // Everything between the two went through the relay.
    EXPECT_TRUE(a->Network().FindPeerProxy(c->Descriptor(), kTransportKey)->routing);
    // This asks for more than 6000 bytes on each of the relay's proxies, the one for a and the one
    // for c.
    EXPECT_GT(relay->Network().FindPeerProxy(a->Descriptor(), kTransportKey)->forwardedBytes, 200u * 30);
    EXPECT_GT(relay->Network().FindPeerProxy(c->Descriptor(), kTransportKey)->forwardedBytes, 200u * 30);
    a->Network().RemovePacketHandler(EPacketType_SessionMessage);
    c->Network().RemovePacketHandler(EPacketType_SessionMessage);
}

TEST_F(PeerTransportTest, AClosedPeerIsGoneAfterFiveSecondsOfSilence)
{
    auto a = MakeHost("127.0.0.2", 0xA1, false);
    auto b = MakeHost("127.0.0.3", 0xB2, false);
    ASSERT_EQ(a->Network().ReachPeer(b->Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_TRUE(RunUntil(
        3000, [&] { return IsConnected(*a, *b); }, *a, *b));
    PeerDescriptor gone;
    gone.AssignFrom(b->Descriptor());
    b->Stop(); // its socket closes: nothing answers any more
    RunUntil(
        1, [] { return false; }, *a); // A reads what B sent last
    // The pointer is used while the proxy is only marked as dropped. The last wait looks the peer
    // up anew instead, because it waits for the manager to remove that proxy.
    PeerProxy* proxy = a->Network().FindPeerProxy(gone, kTransportKey);
    const U32 lastHeard = proxy->agent.GetLastReceiveTime();
    ASSERT_TRUE(RunUntil(
        6000, [&] { return proxy->state != PeerProxyState_Connected; }, *a));
    EXPECT_EQ(proxy->state, PeerProxyState_Dropped);
    // Silence of 5000 ms is still allowed and 5001 is the first value beyond it. The clock moves
    // by single milliseconds, so the change is seen in the very step in which it happens.
    EXPECT_EQ(clock.now - lastHeard, 5001u);
    EXPECT_STREQ(proxy->goneReason.GetText(), "CONNECTION_TIMED_OUT");
    ASSERT_TRUE(RunUntil(
        2000, [&] { return !a->Network().FindPeerProxy(gone, kTransportKey); }, *a));
}

TEST_F(PeerTransportTest, DatagramsFrom127001AreFiltered)
{
    auto a = MakeHost("127.0.0.2", 0xA1, false);
    PeerDescriptor stranger;
    const U8 guid[] = {0xEE};
    stranger.peerGuid.Set(guid, 1);
    for (const char* address : {"127.0.0.1", "127.0.0.5"})
    {
        Socket raw(nullptr, Socket::UDP);
        ASSERT_TRUE(raw.Open());
        // Port 0 lets the system pick a free port, so the address put in the contact is read back
        // from the socket after the bind.
        ASSERT_TRUE(raw.Bind(IpAddress(address, 0)));
        stranger.address.Set(raw.GetIpAddress());
        const std::vector<U8> contact = Testing::BuildContact(stranger, kTransportKey, kTransportApplication);
        ASSERT_FALSE(contact.empty());
        ASSERT_EQ(raw.SendTo(a->Descriptor().address.Get(), contact.data(), S32(contact.size())),
                  S32(contact.size()));
        RunUntil(
            10, [] { return false; }, *a);
        // The same contact makes a proxy only from an address other than 127.0.0.1.
        EXPECT_EQ(a->Network().GetConnectionCount(), std::string(address) == "127.0.0.1" ? 0u : 1u)
            << address;
    }
}
} // namespace
} // namespace nimbral::sonvel
