#pragma once

// A fixture for tests over ENet on the loopback address: a server on a free port, clients that
// connect to it, and loops that service the hosts until an event arrives (until shortly before
// the test's own limit).

#include "engine/web/tENetHost.hpp"
#include "platform/net/Udp.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <thread>

namespace Ekr
{
class tENetLoopbackTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(Platform::fUdpStartup()); }

    static u32 fLoopback()
    {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        return address.host;
    }

    // Services the hosts in turn until an event of the kind reaches `at`, or the test's waits
    // give up; the other hosts' events are dropped (their connects and disconnects still happen).
    static bool fServiceUntil(tENetHost& at, ENetEventType kind, ENetEvent& event,
                              std::initializer_list<tENetHost*> others)
    {
        const auto deadline = TestSupport::fTestDeadline();
        while (TestSupport::tTestClock::now() < deadline)
        {
            for (tENetHost* other : others)
            {
                ENetEvent dropped{};
                while (other->fService(dropped) > 0)
                {
                    if (dropped.type == ENET_EVENT_TYPE_RECEIVE)
                    {
                        enet_packet_destroy(dropped.packet);
                    }
                }
            }
            while (at.fService(event) > 0)
            {
                if (event.type == kind)
                {
                    return true;
                }
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    enet_packet_destroy(event.packet);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Services every host, dropping their events, until the condition holds or the test's waits
    // give up.
    template <typename tCondition>
    static bool fPumpUntil(std::initializer_list<tENetHost*> hosts, tCondition&& condition)
    {
        const auto deadline = TestSupport::fTestDeadline();
        while (!condition() && TestSupport::tTestClock::now() < deadline)
        {
            ENetEvent event{};
            for (tENetHost* host : hosts)
            {
                while (host->fService(event) > 0)
                {
                    if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    {
                        enet_packet_destroy(event.packet);
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    // A server on a free loopback port with two channels.
    void fStartServer()
    {
        ASSERT_TRUE(mServer.fCreateServer(4, 2, fLoopback(), 0, 0, 0));
        mPort = mServer.fHost()->address.port;
        ASSERT_NE(mPort, 0);
    }

    // Connects a client; the peer once both sides saw the connection.
    tENetPeer fConnect(tENetHost& client)
    {
        EXPECT_TRUE(client.fCreateClient(2, 0, 0));
        tENetPeer peer = client.fConnect(fLoopback(), mPort, 0, 77);
        EXPECT_FALSE(peer.fIsNull());
        ENetEvent event{};
        EXPECT_TRUE(fServiceUntil(mServer, ENET_EVENT_TYPE_CONNECT, event, {&client}));
        EXPECT_EQ(event.data, 77u) << "the connect value reaches the server";
        EXPECT_TRUE(fPumpUntil({&client, &mServer},
                               [&] { return peer.fPeer()->state == ENET_PEER_STATE_CONNECTED; }));
        return peer;
    }

    tENetHost mServer;
    u16 mPort = 0;
};
} // namespace Ekr
