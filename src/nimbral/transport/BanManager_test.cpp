#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/BanEvents.hpp"
#include "nimbral/transport/BanManager_Network.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace nimbral::sonvel
{
namespace
{
using Testing::ManualClock;
using Testing::PeerManagerHost;

constexpr U64 kBanKey = 0xBA11ull;
constexpr U32 kBanGroup = 3;

// A descriptor filled in place (descriptors are not copied).
struct BanTestPeer : PeerDescriptor
{
    BanTestPeer(const char* text, U16 port, U8 guid)
    {
        address.Set(IpAddress(text, port));
        peerGuid.Set(&guid, 1);
    }
};

class BanTestOwner : public ModuleOwner
{
public:
    bool IsModuleStarted() const noexcept override { return started; }
    bool started = false;
};

using BanManagerTest = Vorn::Testing::LeakChecked;

TEST_F(BanManagerTest, BansLastTheirTimeOnTheEngineClockUntilTheSweep)
{
    // The clock starts just before it wraps: every end below lies across the wrap.
    ManualClock clock(0xFFFFFF00u);
    auto bans = std::make_unique<BanManager_Network>(nullptr, &clock);
    const BanTestPeer peer("10.0.0.5", 3074, 1);
    const BanTestPeer twin("10.0.0.5", 3074, 2); // same address, another GUID

    bans->AddPeerBan(peer, BanManager_Network::INDEFINITELY);
    clock.now += 2000000000u;
    bans->SweepExpired();
    EXPECT_TRUE(bans->IsPeerBanned(peer));
    EXPECT_FALSE(bans->IsPeerBanned(twin));

    // Duration 0: banned until the clock has moved past the moment of the ban.
    bans->AddPeerBan(peer, 0);
    bans->SweepExpired();
    EXPECT_TRUE(bans->IsPeerBanned(peer));
    clock.now += 1;
    EXPECT_TRUE(bans->IsPeerBanned(peer)); // run out, but still counted until the sweep
    bans->SweepExpired();
    EXPECT_FALSE(bans->IsPeerBanned(peer));

    // A shorter ban replaces a longer one; across the wrap the end still lies ahead.
    clock.now = 0xFFFFFF00u;
    bans->AddPeerBan(peer, 100000);
    bans->AddPeerBan(peer, 1000);
    clock.now += 1000;
    bans->SweepExpired();
    EXPECT_TRUE(bans->IsPeerBanned(peer));
    clock.now += 1;
    bans->SweepExpired();
    EXPECT_FALSE(bans->IsPeerBanned(peer));

    // Ends that land on 0 and on all ones move by one: neither reads as "no ban" or "indefinite".
    clock.now = 0xFFFFFF00u;
    bans->AddPeerBan(peer, 0x100);
    EXPECT_TRUE(bans->IsPeerBanned(peer));
    clock.now = 0xFFFFFE00u;
    bans->AddPeerBan(twin, 0x1FF);
    clock.now = 0xFFFFFFFFu;
    bans->SweepExpired();
    EXPECT_FALSE(bans->IsPeerBanned(twin));
    EXPECT_TRUE(bans->IsPeerBanned(peer));
    clock.now = 2;
    bans->SweepExpired();
    EXPECT_FALSE(bans->IsPeerBanned(peer));
    EXPECT_EQ(bans->GetPeerBanCount(), 0u);
}

TEST_F(BanManagerTest, AnAddressBanCoversEveryPortAndIsRemovedOnlyWithPortZero)
{
    ManualClock clock(500);
    BanManager_Network bans(nullptr, &clock);
    bans.AddAddressBan(IpAddress("10.0.0.5", 80), 1000);
    EXPECT_TRUE(bans.IsAddressBanned(IpAddress("10.0.0.5", 80)));
    EXPECT_TRUE(bans.IsAddressBanned(IpAddress("10.0.0.5", 40000)));
    EXPECT_FALSE(bans.IsAddressBanned(IpAddress("10.0.0.6", 80)));
    EXPECT_FALSE(bans.IsPeerBanned(BanTestPeer("10.0.0.5", 80, 1)));
    bans.RemoveAddressBan(IpAddress("10.0.0.5", 80));
    EXPECT_TRUE(bans.IsAddressBanned(IpAddress("10.0.0.5", 1)));
    bans.RemoveAddressBan(IpAddress("10.0.0.5", 0));
    EXPECT_FALSE(bans.IsAddressBanned(IpAddress("10.0.0.5", 1)));
    EXPECT_EQ(bans.RemoveAddressBan(IpAddress("10.0.0.5", 0)).GetCode(), EResult::Ok); // nothing left
}

TEST_F(BanManagerTest, EventsActOnlyWhileTheOwnerRuns)
{
    BanTestOwner owner;
    ManualClock clock(500);
    BanManager_Network bans(nullptr, &clock);
    bans.SetOwner(&owner);
    ban::inEvent::AddPeer add;
    add.peerDescriptor.AssignFrom(BanTestPeer("10.0.0.5", 3074, 1));
    add.duration = -1;
    EXPECT_EQ(bans.NetInvoke(add).GetCode(), EResult::Ok);
    EXPECT_EQ(bans.GetPeerBanCount(), 0u);
    owner.started = true;
    EXPECT_EQ(bans.NetInvoke(add).GetCode(), EResult::Ok);
    EXPECT_TRUE(bans.IsPeerBanned(add.peerDescriptor));
    ban::inEvent::AddIPAddress address;
    address.address = IpAddress("10.0.0.9", 1);
    address.duration = 10;
    bans.NetInvoke(address);
    EXPECT_TRUE(bans.IsAddressBanned(IpAddress("10.0.0.9", 2)));
    ban::inEvent::RemovePeer remove;
    remove.peerDescriptor.AssignFrom(add.peerDescriptor);
    bans.NetInvoke(remove);
    EXPECT_FALSE(bans.IsPeerBanned(add.peerDescriptor));
    ban::inEvent::RemoveIPAddress removeAddress;
    removeAddress.address = IpAddress("10.0.0.9", 0);
    bans.NetInvoke(removeAddress);
    EXPECT_EQ(bans.GetAddressBanCount(), 0u);
    ResultEvent other;
    EXPECT_EQ(bans.NetInvoke(other).GetCode(), EResult::NotImplemented);
}

// Takes delivered packets and keeps their first number.
class BanTestSink : public PeerPacketHandler
{
public:
    explicit BanTestSink(PeerManager_Network& manager) : manager(manager) {}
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

TEST_F(BanManagerTest, ABannedFlooderDoesNotStarveThePeers)
{
    Testing::CapturedLog log;
    ManualClock clock(1000);
    PeerManagerHost a(PeerManagerHost::Parameters("127.0.0.2", 0xA1), clock, 0x0102030405060708ull,
                      log.output, 3);
    PeerManagerHost b(PeerManagerHost::Parameters("127.0.0.3", 0xB2), clock);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    const auto pump = [&](U32 ms)
    {
        for (U32 i = 0; i < ms; ++i)
        {
            clock.now += 1;
            a.Pump();
            b.Pump();
        }
    };
    ASSERT_TRUE(a.Network().ReachPeer(b.Descriptor(), kBanKey, kBanGroup, false).HasSucceeded());
    ASSERT_TRUE(b.Network().ReachPeer(a.Descriptor(), kBanKey, kBanGroup, false).HasSucceeded());
    for (int i = 0; i < 3000 && a.Network().GetConnectionCount() == 0; ++i)
        pump(1);
    pump(50);
    PeerProxy* toB = a.Network().FindPeerProxy(b.Descriptor(), kBanKey);
    ASSERT_TRUE(toB && toB->state == PeerProxyState_Connected);

    Socket flooder(nullptr, Socket::UDP);
    ASSERT_TRUE(flooder.Open());
    ASSERT_TRUE(flooder.Bind(IpAddress("127.0.0.4", 0)));
    PeerDescriptor stranger;
    stranger.address.Set(flooder.GetIpAddress());
    a.Bans().AddAddressBan(IpAddress("127.0.0.4", 0), BanManager_Network::INDEFINITELY);
    const std::vector<U8> contact = Testing::BuildContact(stranger, kBanKey, 0x0102030405060708ull);
    ASSERT_FALSE(contact.empty());

    BanTestSink sink(a.Network());
    a.Network().AddPacketHandler(EPacketType_SessionMessage, &sink);
    const U16 connection = b.Network().GetConnectionId(a.Descriptor(), kBanKey);
    U32 sent = 0;
    // The flooder sends 100 datagrams before every read of A (what A's socket buffer holds), while
    // B sends 20 packets.
    for (int round = 0; round < 100 && sink.numbers.size() < 20; ++round)
    {
        for (int i = 0; i < 100; ++i)
            flooder.SendTo(a.Descriptor().address.Get(), contact.data(), S32(contact.size()));
        PeerPacket* packet = nullptr;
        if (sent < 20 && b.Network().GetPacket(EPacketType_SessionMessage, connection, kBanGroup, packet))
        {
            packet->stream.WriteU32(sent++);
            ASSERT_TRUE(b.Network().SendPacket(nullptr, packet, kBanGroup).HasSucceeded());
        }
        pump(1);
    }
    EXPECT_EQ(sink.numbers.size(), 20u) << sent;
    EXPECT_GT(log.CountContaining("ReceivePacket : IP <127.0.0.4> is banned."), 1000u);
    EXPECT_EQ(a.Network().GetConnectionCount(), 1u); // no proxy for the flooder
    a.Network().RemovePacketHandler(EPacketType_SessionMessage);

    // Banned as a peer, B's packets are refused too.
    a.Bans().AddPeerBan(b.Descriptor(), BanManager_Network::INDEFINITELY);
    PeerPacket* packet = nullptr;
    ASSERT_TRUE(b.Network().GetPacket(EPacketType_SessionMessage, connection, kBanGroup, packet));
    packet->stream.WriteU32(99);
    b.Network().SendPacket(nullptr, packet, kBanGroup);
    pump(2);
    EXPECT_TRUE(log.Contains(") is banned."));
}
} // namespace
} // namespace nimbral::sonvel
