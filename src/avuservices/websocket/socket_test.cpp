/*
 * Checks the socket layer from the bottom up: errno mapping, the handle set, time-outs and address
 * lookup first, then `TcpSocket` over real loopback connections. `SocketTestPair` gives the
 * connection tests a listener, a client and the accepted server end, all driven from one thread.
 * Several checks rest on the last error as well as the return value, because a call can fail and
 * still leave `SocketNoError`.
 */
#include "avuservices/platform/socketPrimitives.hpp"
#include "avuservices/websocket/tcpSocket.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>

namespace avuservices
{
namespace
{

using testing::text;

TEST(SocketErrors, MapErrnoAndTexts)
{
    struct Case
    {
        int osError;
        int32_t error;
        const char* text;
    };
    // ECONNRESET and EPIPE share code 19, so a write to a vanished peer reads the same whichever
    // errno the system picks. EACCES falls to the general code 28.
    const Case cases[] = {
        {0, 0, "No error."},
        {EAGAIN, 1, "Resource temporarily unavailable."},
        {EINVAL, 5, "Invalid operation or argument."},
        {ECONNRESET, 19, "Connection reset by peer."},
        {EPIPE, 19, "Connection reset by peer."},
        {ETIMEDOUT, 23, "Connection timed out."},
        {ECONNREFUSED, 24, "Connection refused."},
        {EMFILE, 27, "Too many files are open in the system."},
        {EACCES, 28, "Unknown error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.osError);
        EXPECT_EQ(mapSocketError(c.osError), c.error);
        EXPECT_EQ(text(socketErrorText(mapSocketError(c.osError))), c.text);
    }
    // 29 and -1 lie just outside the codes tested above, 0 to 28, and get a text of their own,
    // different from that of code 28.
    EXPECT_EQ(text(socketErrorText(29)), "Unknown error code");
    EXPECT_EQ(text(socketErrorText(-1)), "Unknown error code");
}

TEST(SocketSetAndTimeouts, Limits)
{
    SocketSet set;
    set.add(7);
    // Adding a handle twice keeps one entry.
    set.add(7);
    EXPECT_EQ(set.size(), 1u);
    // The set stops at 64 entries: 7 and the handles 100 to 162 fill it, so 163 is the first one
    // dropped.
    for (int handle = 100; handle < 200; ++handle)
        set.add(handle);
    EXPECT_EQ(set.size(), 64u);
    EXPECT_FALSE(set.contains(163));

    SocketSet three;
    three.add(1);
    three.add(2);
    three.add(3);
    // Removing an entry closes the gap and keeps the order, so 2 and 3 move to positions 0 and 1.
    three.remove(1);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three.at(0), 2);
    EXPECT_EQ(three.at(1), 3);
    three.remove(9);
    EXPECT_EQ(three.size(), 2u);

    EXPECT_EQ(selectTimeout(1500), 1500);
    EXPECT_EQ(selectTimeout(0), 0);
    // `TcpSocket::Select` casts its time-out to unsigned, so -1 (no limit) arrives as 0xFFFFFFFF
    // and has to come back as -1.
    EXPECT_EQ(selectTimeout(0xFFFFFFFFu), -1);

    SocketError err = SocketNoError;
    // With no condition asked for, the call reports a time-out even though the handle is invalid.
    EXPECT_FALSE(socketSelectOne(nullptr, nullptr, nullptr, kInvalidSocket, 0, err));
    EXPECT_EQ(err, SocketTimedOut);
}

TEST(HostAddressLookup, NumericNamedAndRefused)
{
    HostAddress numeric("10.0.0.1");
    EXPECT_EQ(numeric.lookupError, 0);
    // The address is held in network byte order.
    EXPECT_EQ(numeric.address, htonl(0x0A000001));
    EXPECT_STREQ(numeric.getAddressText(), "10.0.0.1");

    HostAddress local("localhost");
    EXPECT_EQ(local.lookupError, 0);
    // Only the first byte is compared, since the whole 127.x.x.x range is loopback.
    EXPECT_EQ(ntohl(local.address) >> 24, 127u);
    EXPECT_STRNE(local.getName(), "");

    EXPECT_EQ(HostAddress(nullptr).lookupError, 1);
    EXPECT_EQ(HostAddress("300.1.1.1").lookupError, 1);
    // The all-ones address is refused just like text that is no address.
    EXPECT_EQ(HostAddress("255.255.255.255").lookupError, 1);

    EXPECT_TRUE(isNumericHost("192.168.0.1"));
    EXPECT_TRUE(isNumericHost(""));
    EXPECT_FALSE(isNumericHost("a.b"));

    const SocketAddress any("0.0.0.0", 80);
    EXPECT_EQ(any.address.sin_family, AF_INET);
    EXPECT_TRUE(any.isEmpty());
    SocketAddress peer;
    SocketError err = SocketNoError;
    // An empty target is refused before the invalid handle matters: the result is false while the
    // error stays `SocketNoError`.
    EXPECT_FALSE(socketConnect(any, peer, kInvalidSocket, err));
    EXPECT_EQ(err, SocketNoError);
}

// A listening socket on a free port and one connected client with its accepted peer.
struct SocketTestPair
{
    SocketTestPair()
    {
        // Port 0 lets the system choose a free port, which `GetPort` then reports for the client.
        // Listening must come before connecting; the system completes the connection from the
        // backlog, so the client need not wait for `Accept`.
        EXPECT_TRUE(listener.Bind(0));
        EXPECT_TRUE(listener.Listen(4));
        EXPECT_TRUE(client.Connect("127.0.0.1", listener.GetPort()));
        server.reset(listener.Accept());
        EXPECT_TRUE(server);
    }
    TcpSocket listener;
    TcpSocket client;
    std::unique_ptr<TcpSocket> server;
};

TEST(TcpSocketTest, ConnectSendReceiveAndPeerAddress)
{
    SocketTestPair pair;
    // A failed EXPECT in the constructor does not stop the test, so this check guards the
    // dereferences below.
    ASSERT_TRUE(pair.server);
    EXPECT_STREQ(pair.client.GetAddressText(), "127.0.0.1");
    EXPECT_STREQ(pair.server->GetHostText(), "127.0.0.1");

    bool writable = false;
    EXPECT_TRUE(pair.client.Select(nullptr, &writable, nullptr));
    EXPECT_TRUE(writable);

    EXPECT_EQ(pair.client.Send("abcd", 4), 4);
    pair.client.Close();
    char buffer[10] = {};
    // The peer sent four bytes and closed: everything that arrived, then the shutdown.
    EXPECT_EQ(pair.server->ReceiveAll(buffer, 10), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
}

TEST(TcpSocketTest, ModesOptionsAndClosedSocket)
{
    SocketTestPair pair;
    ASSERT_TRUE(pair.server);
    TcpSocket& socket = *pair.server;

    EXPECT_TRUE(socket.SetNonBlocking());
    EXPECT_FALSE(socket.IsBlocking());
    EXPECT_EQ(socket.getTimeout(), 0);
    char byte = 0;
    // -1 with `SocketWouldBlock` means nothing has arrived yet; 0 would mean that the peer shut
    // down.
    EXPECT_EQ(socket.Receive(&byte, 1), -1);
    EXPECT_EQ(socket.getLastError(), SocketWouldBlock);
    EXPECT_TRUE(socket.SetBlocking(100));
    EXPECT_EQ(socket.getTimeout(), 100);
    EXPECT_EQ(socket.GetBytesAvailable(), 0);

    EXPECT_TRUE(socket.SetDelay(false));
    EXPECT_FALSE(socket.GetDelay());
    EXPECT_TRUE(socket.SetDelay(true));
    EXPECT_TRUE(socket.GetDelay());
    // Linux keeps a linger time only while linger is on.
    EXPECT_TRUE(socket.SetLinger(true));
    EXPECT_TRUE(socket.SetLingerTime(5));
    EXPECT_TRUE(socket.GetLinger());
    EXPECT_EQ(socket.GetLingerTime(), 5);

    TcpSocket closed;
    closed.Close();
    EXPECT_FALSE(closed.IsValid());
    // `GetDelay` leaves the last error alone on a closed socket, whereas `Send` records
    // `SocketNotSocket`.
    EXPECT_FALSE(closed.GetDelay());
    EXPECT_EQ(closed.getLastError(), SocketNoError);
    EXPECT_EQ(closed.Send("x", 1), -1);
    EXPECT_EQ(closed.getLastError(), SocketNotSocket);
    EXPECT_EQ(closed.GetBytesAvailable(), -1);
    EXPECT_FALSE(closed.SetNonBlocking());
    EXPECT_EQ(closed.getLastError(), SocketNotSocket);

    SocketBase base;
    int error = 0;
    EXPECT_FALSE(base.GetSocketError(&error));
    EXPECT_EQ(error, SocketUnknownError);
}

TEST(TcpSocketTest, UnresolvedHostAndResetPeer)
{
    TcpSocket socket;
    EXPECT_FALSE(socket.Connect("0.0.0.0", 80));
    EXPECT_EQ(socket.getLastError(), SocketNoError);
    // The `.invalid` domain is reserved and never resolves. A failed lookup, like an empty
    // address, leaves no socket error behind.
    EXPECT_FALSE(socket.Connect("no-such-host.invalid", 80));
    EXPECT_EQ(socket.getLastError(), SocketNoError);

    // Writing to a peer that reset the connection fails; the process gets no signal.
    SocketTestPair pair;
    ASSERT_TRUE(pair.server);
    // Lingering for zero seconds makes `Close` reset the connection instead of shutting it down in
    // order.
    EXPECT_TRUE(pair.server->SetLinger(true));
    EXPECT_TRUE(pair.server->SetLingerTime(0));
    pair.server->Close();
    const std::string chunk(4096, 'x');
    int result = 0;
    // The first sends may still succeed before the reset is noticed, so up to 64 chunks are tried,
    // stopping at the first failure.
    for (int i = 0; i < 64 && result >= 0; ++i)
        result = pair.client.Send(chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pair.client.getLastError(), SocketConnectionReset);
}

} // namespace
} // namespace avuservices
