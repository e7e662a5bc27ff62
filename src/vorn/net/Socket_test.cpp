#include "vorn/net/Socket.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <arpa/inet.h>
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
    ASSERT_EQ(pipe(pair), 0);
    {
        DatagramSocket socket;
        socket.SetUserValue(7);
        socket.Adopt(pair[0]);
        EXPECT_TRUE(socket.IsOpen());
    }
    EXPECT_EQ(fcntl(pair[0], F_GETFD), -1) << "closed by the destructor";
    close(pair[1]);
}

TEST_F(SocketTest, AddressTextsAreKeptPerAddress)
{
    IpAddress first(inet_addr("10.1.2.3")), second(inet_addr("255.255.255.255"));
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
    for (const char* bad : {"", "255.255.255.255", "1.2.3"})
    {
        EXPECT_FALSE(entry.FromText(bad)) << bad;
        EXPECT_TRUE(entry.HasFailed());
    }
    EXPECT_FALSE(entry.FromText(nullptr));
    // "localhost" resolves from the hosts file, without a name server.
    EXPECT_TRUE(entry.FromText("localhost"));
    EXPECT_EQ(std::string(entry.GetAddressText()).rfind("127.", 0), 0u);
    EXPECT_FALSE(entry.FromText("no-such-host.invalid"));
    EXPECT_NE(entry.GetLookupError(), 0);
}
} // namespace
} // namespace Vorn
