#include "avuservices/componentEngine/httpConnectionManager.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

// A platform that hands out handles 0x1a, 0x1b, ... and can fail to close one of them.
class ConnectionManagerFakePlatform : public HttpConnectionManager
{
public:
    ~ConnectionManagerFakePlatform() override { closeAllConnections(); }

    uint32_t failingClose = 0;
    int closes = 0;

protected:
    uint32_t createConnectionHandle(int32_t, const URLInfo&) override { return m_next++; }
    bool isConnectionHandleValid(uint32_t handle) override { return handle != 0; }
    void destroyConnectionHandle(uint32_t) override {}
    bool closeConnectionHandle(uint32_t handle) override
    {
        ++closes;
        return handle != failingClose;
    }

private:
    uint32_t m_next = 0x1a;
};

class ConnectionManagerTest : public testing::InjectedSteadyClock
{
protected:
    ConnectionManagerTest() : InjectedSteadyClock(1000 * kNanosecondsPerSecond) {}
};

TEST_F(ConnectionManagerTest, ReusesOnlyReleasedConnectionsOfTheSameSchemeHostAndPort)
{
    LibraryScope library;
    ConnectionManagerFakePlatform pool;
    const URLInfo https(String("https://api.example:8443/a"));
    const URLInfo http(String("http://api.example:8443/b"));

    const uint32_t first = pool.acquireConnection(0, https);
    const uint32_t second = pool.acquireConnection(0, https);
    EXPECT_EQ(first, 0x1au);
    EXPECT_EQ(second, 0x1bu);
    EXPECT_TRUE(library.lines().contains("Connection for: api.example already in use (0x1a)"));
    EXPECT_EQ(pool.acquireConnection(0, http), 0x1cu);

    pool.releaseConnection(second);
    EXPECT_EQ(pool.acquireConnection(0, https), second);
    EXPECT_TRUE(library.lines().contains("Reusing connection (0x1b) for: api.example"));
    ASSERT_NE(pool.findConnection(second), nullptr);
    EXPECT_TRUE(pool.findConnection(second)->inUse);
    EXPECT_EQ(pool.findConnection(0x99), nullptr);
}

TEST_F(ConnectionManagerTest, IdleSweepClosesOnlyConnectionsIdleForMoreThanFiveSeconds)
{
    LibraryScope library;
    ConnectionManagerFakePlatform pool;
    const URLInfo url(String("https://api.example/"));
    const uint32_t released = pool.acquireConnection(0, url);
    const uint32_t busy = pool.acquireConnection(0, url);
    pool.releaseConnection(released);

    advanceMs(5000);
    pool.closeIdleConnections();
    EXPECT_NE(pool.findConnection(released), nullptr);

    advanceMs(1);
    pool.closeIdleConnections();
    EXPECT_EQ(pool.findConnection(released), nullptr);
    EXPECT_NE(pool.findConnection(busy), nullptr);
    EXPECT_TRUE(library.lines().contains("Connection timed out for: api.example"));
}

TEST_F(ConnectionManagerTest, CloseAllReportsOnlyHandlesThePlatformFailedToClose)
{
    LibraryScope library;
    ConnectionManagerFakePlatform pool;
    const URLInfo url(String("https://api.example/"));
    pool.acquireConnection(0, url);
    pool.failingClose = pool.acquireConnection(0, url);
    pool.closeAllConnections();
    EXPECT_EQ(pool.closes, 2);
    EXPECT_EQ(library.lines().countContaining("Failed to close connection handle: "), 1u);
    EXPECT_TRUE(library.lines().contains("Failed to close connection handle: 0x1b"));
    EXPECT_EQ(pool.findConnection(0x1a), nullptr);
}

TEST(HttpConnectionManager, WithoutPlatformSupportAcquireFailsWithThreeChecksAndKeepsNothing)
{
    LibraryScope library;
    AssertRecorder asserts;
    {
        HttpConnectionManager pool;
        EXPECT_EQ(pool.acquireConnection(7, URLInfo(String("https://api.example/"))), 0u);
        EXPECT_EQ(asserts.count(), 3u);
        EXPECT_EQ(pool.findConnection(0), nullptr);
        EXPECT_EQ(library.lines().countContaining("Current platform is not supported"), 3u);
        // The returned handle has no record: releasing it is reported.
        pool.releaseConnection(0);
        EXPECT_EQ(asserts.count(), 4u);
        EXPECT_TRUE(library.lines().contains("Connection handle is invalid"));
    }
    // An empty pool closes nothing on destruction.
    EXPECT_EQ(asserts.count(), 4u);
}

} // namespace
} // namespace avuservices
