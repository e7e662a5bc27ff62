/*
 * Runs the socket classes against real descriptors on the loopback interface, and the address and
 * host classes against fixed texts. Ports are chosen by the system and read back through
 * GetLocalAddress, so parallel runs do not compete for a number. Everything happens on one thread,
 * which makes the order of send and receive, and of connect and accept, matter.
 */
#include "vorn/net/Socket.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Vorn
{
namespace
{
using SocketTest = Testing::LeakChecked;

TEST_F(SocketTest, SocketsCloseOnlyWhatTheyOpened)
{
    {
        StreamSocket never;
        EXPECT_FALSE(never.IsOpen());
        EXPECT_EQ(never.GetHandle(), -1);
    }
    int pair[2];
    // A pipe end serves as the descriptor, since Adopt takes any open number.
    ASSERT_EQ(pipe(pair), 0);
    {
        DatagramSocket socket;
        socket.SetUserValue(7);
        socket.Adopt(pair[0]);
        EXPECT_TRUE(socket.IsOpen());
    }
    // fcntl fails on a closed descriptor, which shows that the scope's end closed the adopted one.
    // The other end still belongs to the test.
    EXPECT_EQ(fcntl(pair[0], F_GETFD), -1) << "closed by the destructor";
    close(pair[1]);
}

TEST_F(SocketTest, AddressTextsAreKeptPerAddress)
{
    IpAddress first(inet_addr("10.1.2.3")), second(inet_addr("255.255.255.255"));
    // Both texts are fetched before either is compared; one shared buffer would make them equal.
    const char* a = first.ToText();
    const char* b = second.ToText();
    EXPECT_STREQ(a, "10.1.2.3");
    EXPECT_STREQ(b, "255.255.255.255");
}

TEST_F(SocketTest, HostTextsAreReadOrLookedUp)
{
    HostEntry entry;
    EXPECT_TRUE(entry.FromText("127.0.0.5"));
    EXPECT_STREQ(entry.GetAddressText(), "127.0.0.5");
    EXPECT_EQ(entry.GetAddress(), inet_addr("127.0.0.5"));
    // None of these has a letter, so no name lookup takes place: the empty text returns early, the
    // broadcast address is refused, and three parts do not make a dotted address.
    for (const char* bad : {"", "255.255.255.255", "1.2.3"})
    {
        EXPECT_FALSE(entry.FromText(bad)) << bad;
        EXPECT_TRUE(entry.HasFailed());
    }
    EXPECT_FALSE(entry.FromText(nullptr));
    // "localhost" resolves from the hosts file, without a name server.
    EXPECT_TRUE(entry.FromText("localhost"));
    // Only the prefix is checked, as a hosts file may map the name to another 127.x address.
    EXPECT_EQ(std::string(entry.GetAddressText()).rfind("127.", 0), 0u);
    // The top-level name "invalid" is reserved never to resolve.
    EXPECT_FALSE(entry.FromText("no-such-host.invalid"));
    EXPECT_NE(entry.GetLookupError(), 0);
}
TEST_F(SocketTest, LoopbackDatagramsAndStreams)
{
    const U32 loopback = inet_addr("127.0.0.1");
    DatagramSocket a, b;
    ASSERT_TRUE(a.Open() && b.Open());
    ASSERT_TRUE(a.Bind(loopback, 0) && b.Bind(loopback, 0));
    U16 portB = 0;
    ASSERT_TRUE(b.GetLocalAddress(nullptr, &portB));
    EXPECT_EQ(a.SendTo("ping", 4, loopback, portB), 4);
    char buffer[8] = {};
    U32 from = 0;
    U16 fromPort = 0;
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof(buffer), &from, &fromPort), 4);
    // Four bytes arrive in a zeroed buffer of eight, so the text is terminated.
    EXPECT_STREQ(buffer, "ping");
    EXPECT_EQ(from, loopback);
    U16 portA = 0;
    a.GetLocalAddress(nullptr, &portA);
    EXPECT_EQ(fromPort, portA);
    // Nothing waiting on a non-blocking socket: -1 with the system's reason kept.
    ASSERT_TRUE(b.SetNonBlocking(true));
    // The single datagram was taken above, so the queue is empty.
    EXPECT_EQ(b.Receive(buffer, sizeof(buffer)), -1);
    EXPECT_EQ(b.GetLastSystemError(), EAGAIN);

    StreamSocket listener, client, server;
    ASSERT_TRUE(listener.Open());
    ASSERT_TRUE(listener.SetOption(SOL_SOCKET, SO_REUSEADDR, 1));
    int reuse = 0;
    ASSERT_TRUE(listener.GetOption(SOL_SOCKET, SO_REUSEADDR, &reuse));
    EXPECT_NE(reuse, 0);
    ASSERT_TRUE(listener.Bind(loopback, 0) && listener.Listen(1));
    U16 port = 0;
    listener.GetLocalAddress(nullptr, &port);
    // The system completes the connection from the listen queue, so connecting before Accept does
    // not block this thread.
    ASSERT_TRUE(client.Open() && client.Connect(loopback, port));
    ASSERT_TRUE(listener.Accept(server));
    EXPECT_EQ(client.Send("hello", 5), 5);
    EXPECT_EQ(server.Receive(buffer, 5), 5);
    // The length is given because the five bytes received carry no terminator.
    EXPECT_EQ(std::string(buffer, 5), "hello");
    listener.Close();
    EXPECT_FALSE(listener.IsOpen());
    // A port held by a socket that does not listen refuses connections; a freed port would not
    // do, as another program (a test run beside this one) may listen on it at once.
    StreamSocket held, refused;
    ASSERT_TRUE(held.Open() && held.Bind(loopback, 0));
    U16 heldPort = 0;
    ASSERT_TRUE(held.GetLocalAddress(nullptr, &heldPort));
    ASSERT_TRUE(refused.Open());
    EXPECT_FALSE(refused.Connect(loopback, heldPort));
    EXPECT_EQ(refused.GetLastSystemError(), ECONNREFUSED);
}
} // namespace
} // namespace Vorn
