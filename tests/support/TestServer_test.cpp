#include "support/TestServer.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport
{
namespace
{
// A TCP connection to 127.0.0.1:<port>, or -1 when none is accepted.
int fConnect(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        ::close(socket);
        return -1;
    }
    return socket;
}

// True when the far end closes the connection (an end of file or a reset) before the test's
// deadline. Only the server that took the connection can close it, whereas a port it freed may
// be taken at once by the listener of another program (tests run side by side).
bool fClosedByFarEnd(int socket)
{
    pollfd readable{socket, POLLIN, 0};
    char byte = 0;
    while (::poll(&readable, 1, fMsLeftInTest()) == 1)
    {
        if (::recv(socket, &byte, 1, 0) <= 0)
        {
            return true;
        }
    }
    return false;
}

int fVerify(const std::string& authority)
{
    tChildRun run;
    run.mProgram = "openssl";
    run.mArguments = {"verify", "-CAfile", authority,
                      TestSupport::tTestCertificates::fGet().fServerCertificateFile()};
    return fRunChild(run).fExitCode();
}

TEST(TestCertificates, TheServerCertificateChainsToTheAuthorityOnly)
{
    const tTestCertificates& certificates = tTestCertificates::fGet();
    ASSERT_TRUE(certificates.fReady());
    EXPECT_EQ(fVerify(certificates.fAuthorityFile()), 0);
    EXPECT_NE(fVerify(certificates.fOtherAuthorityFile()), 0);
}

TEST(TestServer, ReportsEveryListenerAndEndsWithItsObject)
{
    std::vector<int> connections;
    {
        const tTestServer server({.mHttpsHosts = {"127.0.0.1", "127.0.0.2"},
                                  .mHttpHosts = {"127.0.0.1"},
                                  .mControl = true,
                                  .mWebSockets = true});
        ASSERT_TRUE(server.fRunning());
        for (const char* listener : {"https:127.0.0.1", "https:127.0.0.2", "http:127.0.0.1", "control", "ws1",
                                     "ws2", "wss1", "wss2", "proxy", "log"})
        {
            EXPECT_GT(server.fPort(listener), 0) << listener;
        }
        EXPECT_EQ(server.fPort("http:127.0.0.2"), 0);
        EXPECT_EQ(server.fUrl("https", "127.0.0.2", "/echo"),
                  "https://127.0.0.2:" + std::to_string(server.fPort("https:127.0.0.2")) + "/echo");
        for (const char* listener : {"http:127.0.0.1", "control", "log"})
        {
            connections.push_back(fConnect(server.fPort(listener)));
            EXPECT_GE(connections.back(), 0) << listener;
        }
    }
    for (const int connection : connections)
    {
        if (connection >= 0)
        {
            EXPECT_TRUE(fClosedByFarEnd(connection)) << "a connection outlived the server's object";
            ::close(connection);
        }
    }
}
} // namespace
} // namespace TestSupport
