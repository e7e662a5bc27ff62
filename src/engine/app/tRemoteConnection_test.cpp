#include "engine/app/tRemoteConnection.hpp"

#include "engine/base/files/tBinaryStream.hpp"
#include "engine/web/tENetLoopback_test.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
class RemoteConnection : public tENetLoopbackTest
{
};

TEST_F(RemoteConnection, SendsTheStreamAndDisconnectsLaterOrNow)
{
    fStartServer();
    tENetHost client;
    tRemoteConnection connection(fConnect(client));

    tBinaryStream stream;
    const u8 bytes[] = {1, 2, 3, 250};
    for (u8 b : bytes)
    {
        stream.fBuffer().fPushBack(b);
    }
    connection.fSend(stream, client, 1, ENET_PACKET_FLAG_RELIABLE);
    ENetEvent event{};
    ASSERT_TRUE(fServiceUntil(mServer, ENET_EVENT_TYPE_RECEIVE, event, {&client}));
    EXPECT_EQ(event.channelID, 1);
    ASSERT_EQ(event.packet->dataLength, sizeof(bytes));
    EXPECT_EQ(std::memcmp(event.packet->data, bytes, sizeof(bytes)), 0);
    enet_packet_destroy(event.packet);

    // Later: the peer is kept until the remote side has acknowledged.
    connection.fDisconnect(false);
    EXPECT_FALSE(connection.fPeer().fIsNull());
    ASSERT_TRUE(fServiceUntil(mServer, ENET_EVENT_TYPE_DISCONNECT, event, {&client}));
    EXPECT_EQ(event.data, 0u);

    // Now: the wrapper forgets the peer at once and the remote side is still told.
    tENetHost second;
    tRemoteConnection now(fConnect(second));
    now.fDisconnect(true);
    EXPECT_TRUE(now.fPeer().fIsNull());
    ASSERT_TRUE(fServiceUntil(mServer, ENET_EVENT_TYPE_DISCONNECT, event, {&second}));
    EXPECT_EQ(event.data, 0u);

    // Without a peer there is nothing to do.
    now.fDisconnect(true);
    now.fDisconnect(false);
    now.fSend(stream, second, 0, 0);
}
} // namespace
} // namespace Ekr
