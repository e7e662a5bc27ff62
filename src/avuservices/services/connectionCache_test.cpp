#include "avuservices/services/connectionClient.hpp"
#include "avuservices/services/messagingClient.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace avuservices::connectionCacheTest
{
namespace
{

using testing::LibraryScope;
using testing::text;

const char kFriend[] = "f0f0f0f0-1111-2222-3333-444444444444";
const char kOther[] = "e0e0e0e0-1111-2222-3333-444444444444";

ConnectionInfo connection(const char* profileId, const char* connectionId, List<String> types = {"chat"})
{
    ConnectionInfo info;
    info.profileId = profileId;
    info.connectionId = connectionId;
    info.applicationId = "a0a0a0a0-1111-2222-3333-444444444444";
    info.contactUrl = "https://services.example/v1/messages";
    info.contactProtocol = "HTTP Post";
    info.messageTypes = types;
    return info;
}

std::vector<std::string> cachedIds(ConnectionCache& cache)
{
    std::vector<std::string> ids;
    for (const ConnectionInfo& cached : cache.getAllConnections())
        ids.push_back(text(cached.connectionId));
    return ids;
}

TEST(ConnectionCaches, KeepsConnectionsSortedByIdWithoutDuplicates)
{
    LibraryScope library;
    const SmartPointer<ConnectionCache> cache(AVU_NEW ConnectionCache);
    cache->addConnections({connection(kFriend, "cccc0000-1111-2222-3333-444444444444"),
                           connection(kFriend, "aaaa0000-1111-2222-3333-444444444444"),
                           connection(kOther, "AAAA0000-1111-2222-3333-444444444444"),
                           connection(kFriend, "bbbb0000-1111-2222-3333-444444444444")});
    // The two "aaaa" entries differ in profile: both stay, in the order they came (stable sort).
    EXPECT_EQ(cachedIds(*cache), (std::vector<std::string>{"aaaa0000-1111-2222-3333-444444444444",
                                                           "AAAA0000-1111-2222-3333-444444444444",
                                                           "bbbb0000-1111-2222-3333-444444444444",
                                                           "cccc0000-1111-2222-3333-444444444444"}));
    // The same connection with its id in other letter case is one.
    cache->addConnections({connection(kFriend, "BBBB0000-1111-2222-3333-444444444444")});
    EXPECT_EQ(cache->getAllConnections().size(), 4u);

    List<ConnectionInfo> found = {connection(kOther, "dddd0000-1111-2222-3333-444444444444")};
    EXPECT_TRUE(cache->getConnections(String(kFriend).toUpper(), found));
    EXPECT_EQ(found.size(), 4u) << "appended to what the list held";
    List<ConnectionInfo> none;
    EXPECT_FALSE(cache->getConnections("99999999-1111-2222-3333-444444444444", none));
}

TEST(ConnectionCaches, RemovalComparesTheMessageTypesOneWay)
{
    LibraryScope library;
    const SmartPointer<ConnectionCache> cache(AVU_NEW ConnectionCache);
    const ConnectionInfo narrow = connection(kFriend, "aaaa0000-1111-2222-3333-444444444444", {"chat"});
    const ConnectionInfo wide = connection(kFriend, "bbbb0000-1111-2222-3333-444444444444", {"chat", "gift"});
    cache->addConnections({narrow, wide});
    // A cached entry goes when each of its types is among the given one's.
    ConnectionInfo widerNarrow = narrow;
    widerNarrow.messageTypes.push_back("gift");
    cache->removeConnection(widerNarrow);
    ConnectionInfo narrowerWide = wide;
    narrowerWide.messageTypes.pop_back();
    cache->removeConnection(narrowerWide);
    EXPECT_EQ(cachedIds(*cache), (std::vector<std::string>{"bbbb0000-1111-2222-3333-444444444444"}));
    // The last modified date is not compared; the contact address is.
    ConnectionInfo touched = wide;
    touched.lastModifiedDate = "later";
    touched.contactUrl = "https://services.example/v1/other";
    cache->removeConnection(touched);
    EXPECT_EQ(cache->getAllConnections().size(), 1u);
    touched.contactUrl = wide.contactUrl;
    cache->removeConnection(touched);
    EXPECT_TRUE(cache->getAllConnections().empty());
}

// Senders share the cache, and jobs the link, with no more than each operation's own lock.
TEST(ConnectionCaches, CacheAndLinkStateServeManyThreads)
{
    LibraryScope library(LogLevel::Error);
    const SmartPointer<ConnectionCache> cache(AVU_NEW ConnectionCache);
    const SmartPointer<ConnectionState> state(AVU_NEW ConnectionState);
    const char* ids[] = {"aaaa0000-1111-2222-3333-444444444444", "bbbb0000-1111-2222-3333-444444444444",
                         "cccc0000-1111-2222-3333-444444444444"};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 300; ++i)
                {
                    const ConnectionInfo entry = connection(kFriend, ids[(i + t) % 3]);
                    cache->addConnections({entry});
                    List<ConnectionInfo> found;
                    cache->getConnections(kFriend, found);
                    if (i % 7 == 0)
                        cache->invalidateAll();
                    cache->removeConnection(entry);

                    const SmartPointer<WebSocketConnection> link(AVU_NEW WebSocketConnection(URLInfo()));
                    if (t % 2 == 0)
                        state->replaceConnection(link);
                    OwnConnectionInfo own;
                    own.connectionId = ids[t % 3];
                    state->setOwnConnectionInfo(own);
                    const SmartPointer<WebSocketConnection> seen = state->getConnection();
                    const String id = state->getOwnConnectionId();
                    if (!id.isEmpty() && id != ids[0] && id != ids[1] && id != ids[2])
                        ++bad;
                    if (seen && seen->isConnected())
                        ++bad;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_LE(cache->getAllConnections().size(), 3u);
}

TEST(ConnectionCaches, ANewLinkForgetsTheOwnInfoOfTheOldOne)
{
    LibraryScope library;
    const SmartPointer<ConnectionState> state(AVU_NEW ConnectionState);
    const SmartPointer<WebSocketConnection> first(AVU_NEW WebSocketConnection(URLInfo()));
    state->replaceConnection(first);
    OwnConnectionInfo own;
    own.connectionId = "aaaa0000-1111-2222-3333-444444444444";
    state->setOwnConnectionInfo(own);
    state->replaceConnection(first);
    EXPECT_EQ(text(state->getOwnConnectionId()), "aaaa0000-1111-2222-3333-444444444444") << "the same link";
    state->replaceConnection(SmartPointer<WebSocketConnection>(AVU_NEW WebSocketConnection(URLInfo())));
    EXPECT_TRUE(state->getOwnConnectionId().isEmpty());
    EXPECT_EQ(text(state->getOwnConnectionInfo().contactUrl.toString()), kLocalMachineUrl);
}

} // namespace
} // namespace avuservices::connectionCacheTest
