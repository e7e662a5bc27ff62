#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace nimbral::sonvel
{
namespace
{
using Testing::ManualClock;
using Testing::PeerManagerHost;

constexpr U64 kTransportKey = 0x5E551011u;
constexpr U32 kTransportGroup = 7;

// Takes delivered packets of one type and gives them back, keeping what the test reads of them.
class TransportTestSink : public PeerPacketHandler
{
public:
    explicit TransportTestSink(PeerManager_Network& manager) : manager(manager) {}
    EResult OnPacket(BasePacket* packet) noexcept override
    {
        auto* peer = static_cast<PeerPacket*>(packet);
        U32 number = 0;
        if (peer->stream.ReadU32(number))
            numbers.push_back(number);
        orders.push_back(peer->orderNumber);
        manager.ReleasePacket(packet);
        return EResult::Ok;
    }
    PeerManager_Network& manager;
    std::vector<U32> numbers;
    std::vector<U16> orders;
};

// Counts what each packet's listener hears, by packet id.
class TransportTestResults : public TransmissionResultListener
{
public:
    EResult OnTransmissionResult(U32 status, U32 packetId) noexcept override
    {
        ++heard[packetId];
        ++byStatus[status];
        return EResult::Ok;
    }
    std::map<U32, U32> heard;
    std::map<U32, U32> byStatus;
};

// Hosts that share one clock; a step moves the clock and pumps every host once.
struct TransportTestNet
{
    template <class... Hosts>
    void Step(U32 milliseconds, Hosts&... hosts)
    {
        clock.now += milliseconds;
        (hosts.Pump(), ...);
    }
    template <class Condition, class... Hosts>
    bool RunUntil(U32 limitMs, Condition condition, Hosts&... hosts)
    {
        for (U32 elapsed = 0; elapsed < limitMs; ++elapsed)
        {
            if (condition())
                return true;
            Step(1, hosts...);
        }
        return condition();
    }
    ManualClock clock{0xFFFFF000u};
};

bool SendNumbered(PeerManager_Network& manager, U16 connection, U32 group, U32 number,
                  TransmissionResultListener* listener)
{
    PeerPacket* packet = nullptr;
    if (!manager.GetPacket(EPacketType_SessionMessage, connection, group, packet))
        return false;
    packet->stream.WriteU32(number);
    return manager.SendPacket(listener, packet, group).HasSucceeded();
}

TEST(PeerTransport, TwoManagersReachEachOtherAndExchangeOrderedPackets)
{
    TransportTestNet net;
    PeerManagerHost a(PeerManagerHost::Parameters("127.0.0.2", 0xA1), net.clock);
    PeerManagerHost b(PeerManagerHost::Parameters("127.0.0.3", 0xB2), net.clock);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    ASSERT_EQ(a.Network().ReachPeer(b.Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    ASSERT_EQ(b.Network().ReachPeer(a.Descriptor(), kTransportKey, kTransportGroup, false).GetCode(),
              EResult::Ok);
    const U16 toB = a.Network().GetConnectionId(b.Descriptor(), kTransportKey);
    const U16 toA = b.Network().GetConnectionId(a.Descriptor(), kTransportKey);
    const auto connected = [&]
    {
        PeerProxy* ab = a.Network().FindPeerProxyByConnectionId(toB);
        PeerProxy* ba = b.Network().FindPeerProxyByConnectionId(toA);
        return ab && ba && ab->state == PeerProxyState_Connected && ba->state == PeerProxyState_Connected;
    };
    ASSERT_TRUE(net.RunUntil(2000, connected, a, b));

    TransportTestSink sinkA(a.Network());
    TransportTestSink sinkB(b.Network());
    a.Network().AddPacketHandler(EPacketType_SessionMessage, &sinkA);
    b.Network().AddPacketHandler(EPacketType_SessionMessage, &sinkB);
    TransportTestResults results;
    for (U32 i = 0; i < 100; ++i)
    {
        ASSERT_TRUE(SendNumbered(a.Network(), toB, kTransportGroup, i, &results));
        ASSERT_TRUE(SendNumbered(b.Network(), toA, kTransportGroup, i, &results));
    }
    ASSERT_TRUE(net.RunUntil(
        5000, [&] { return sinkA.numbers.size() == 100 && sinkB.numbers.size() == 100; }, a, b));
    for (U32 i = 0; i < 100; ++i)
    {
        EXPECT_EQ(sinkA.numbers[i], i);
        EXPECT_EQ(sinkB.numbers[i], i);
    }
}
} // namespace
} // namespace nimbral::sonvel
