#include "engine/web/tENetHost.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/web/tENetLoopback_test.hpp"
#include "platform/net/Udp.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace Ekr
{
namespace
{
class ENetHost : public tENetLoopbackTest
{
};

TEST_F(ENetHost, ASecondServerReplacesTheFirst)
{
    fStartServer();
    tENetHost other;
    EXPECT_FALSE(other.fCreateServer(4, 2, fLoopback(), mPort, 0, 0))
        << "the port is taken while a host holds it";
    // So the same port binds again only once the first host has let it go.
    EXPECT_TRUE(mServer.fCreateServer(4, 2, fLoopback(), mPort, 0, 0));
    EXPECT_NE(mServer.fHost(), nullptr);
    mServer.fDestroy();
    EXPECT_EQ(mServer.fHost(), nullptr);

    ENetEvent event{};
    EXPECT_LT(mServer.fService(event), 0) << "no host";
    EXPECT_TRUE(mServer.fConnect(fLoopback(), 9, 0, 0).fIsNull());
}

TEST_F(ENetHost, AReliablePacketArrivesWholeOnItsChannel)
{
    fStartServer();
    tENetHost client;
    tENetPeer peer = fConnect(client);
    EXPECT_EQ(peer.fPeer()->state, ENET_PEER_STATE_CONNECTED);
    EXPECT_EQ(peer.fHost(), fLoopback());
    EXPECT_EQ(peer.fPort(), mPort);
    EXPECT_EQ(peer.fIndex(0), -1);

    const std::string payload(3000, 'x');
    ASSERT_EQ(
        peer.fSend(payload.data(), static_cast<u32>(payload.size()), 1, ENET_PACKET_FLAG_RELIABLE, true), 0);
    ENetEvent event{};
    ASSERT_TRUE(fServiceUntil(mServer, ENET_EVENT_TYPE_RECEIVE, event, {&client}));
    EXPECT_EQ(event.channelID, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength),
              payload);
    enet_packet_destroy(event.packet);
    EXPECT_GT(client.fTotalSentData(), payload.size());
    EXPECT_GT(mServer.fTotalReceivedPackets(), 0u);
    mServer.fResetTotals();
    EXPECT_EQ(mServer.fTotalReceivedPackets(), 0u);

    // A channel the connection does not have refuses the packet.
    EXPECT_LT(peer.fSend("x", 1, 5, ENET_PACKET_FLAG_RELIABLE, false), 0);

    // A disconnect that waits for queued packets still ends the connection.
    peer.fDisconnect(true, 3);
    ASSERT_TRUE(fServiceUntil(mServer, ENET_EVENT_TYPE_DISCONNECT, event, {&client}));
    EXPECT_EQ(event.data, 3u);
}

TEST_F(ENetHost, ABroadcastReachesEveryClient)
{
    fStartServer();
    tENetHost first;
    tENetHost second;
    fConnect(first);
    fConnect(second);
    EXPECT_LT(mServer.fAveragePacketLoss(), 1.0f);
    mServer.fBroadcast("all", 3, 0, ENET_PACKET_FLAG_RELIABLE, true);
    for (tENetHost* client : {&first, &second})
    {
        ENetEvent event{};
        ASSERT_TRUE(fServiceUntil(*client, ENET_EVENT_TYPE_RECEIVE, event, {&mServer}));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength),
                  "all");
        enet_packet_destroy(event.packet);
    }
}

TEST_F(ENetHost, WithoutConnectedPeersTheFiguresAreEmpty)
{
    tENetHost none;
    EXPECT_EQ(none.fAverageRoundTrip(), 0u);
    EXPECT_EQ(none.fAveragePacketLoss(), 1.0f);
    fStartServer();
    EXPECT_EQ(mServer.fAverageRoundTrip(), 0u);
    EXPECT_EQ(mServer.fAveragePacketLoss(), 1.0f);
    // Broadcasting to nobody frees the packet (asan would report it).
    mServer.fBroadcast("lost", 4, 0, ENET_PACKET_FLAG_RELIABLE, true);

    // A peer still connecting counts as not connected.
    tENetHost client;
    ASSERT_TRUE(client.fCreateClient(1, 0, 0));
    tENetPeer peer = client.fConnect(fLoopback(), mPort, 0, 0);
    EXPECT_EQ(client.fAveragePacketLoss(), 1.0f);
    EXPECT_LT(peer.fSend("x", 1, 0, 0, false), 0) << "not connected yet";
}

TEST_F(ENetHost, DisconnectNowAndResetClearTheWrapper)
{
    fStartServer();
    tENetHost first;
    tENetHost second;
    tENetPeer now = fConnect(first);
    now = tENetPeer(now.fPeer(), 5, 6);
    EXPECT_EQ(now.fWord(1), 6u);
    now.fDisconnectNow(9);
    EXPECT_TRUE(now.fIsNull());
    EXPECT_EQ(now.fWord(0), 0u);
    EXPECT_EQ(now.fWord(1), 0u);
    ENetEvent event{};
    ASSERT_TRUE(fServiceUntil(mServer, ENET_EVENT_TYPE_DISCONNECT, event, {&first}));
    EXPECT_EQ(event.data, 9u);

    tENetPeer reset = fConnect(second);
    reset = tENetPeer(reset.fPeer(), 5, 6);
    reset.fReset();
    EXPECT_TRUE(reset.fIsNull());
    EXPECT_EQ(reset.fWord(0), 0u);
    EXPECT_EQ(reset.fIndex(0), -1);
    EXPECT_EQ(reset.fPeer(), nullptr);
    reset.fDisconnectNow(0);
    reset.fReset();
}

TEST(ENetNatType, ZeroMeansOne)
{
    EXPECT_EQ(fNatTypeOverride(), 1);
    tScopedDevVar nat("Network_NatTypeOverride", "2");
    EXPECT_EQ(fNatTypeOverride(), 2);
}
} // namespace
} // namespace Ekr
