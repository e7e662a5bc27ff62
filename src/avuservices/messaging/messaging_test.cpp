#include "avuservices/testSupport/connectionFixture.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace avuservices::messagingTest
{
namespace
{

using testing::FakeReply;
using testing::FakeRequest;
using testing::ServicesFake;
using testing::text;
using testing::textList;

const char kNoTypeMessage[] = "No connection info supports the message type chat";
const char kUnsupported[] = "Unsupported protocol set for sending a message.";

InstantMessageOutgoing chat(const char* content = "hi")
{
    return InstantMessageOutgoing{String("chat"), String(content)};
}

class Messaging : public testing::LoggedInConnectionTest
{
protected:
    // A friend's connection read from a registry entry.
    static ConnectionInfo friendConnection(int tag, const std::string& contactUrl,
                                           const std::string& types = "[\"chat\"]",
                                           const std::string& protocol = "HTTP Post")
    {
        ConnectionInfo connection;
        EXPECT_TRUE(connection.parseJson(JsonReader(
            String(registryEntry(kFriendProfile, connectionId(tag), contactUrl, types, protocol).c_str()))));
        return connection;
    }

    static std::vector<FakeRequest> posts()
    {
        std::vector<FakeRequest> found;
        for (const FakeRequest& request : ServicesFake::get().records())
            if (request.method == "POST" && request.path.rfind("/v1/messages/", 0) == 0)
                found.push_back(request);
        return found;
    }
    static size_t searches()
    {
        size_t count = 0;
        for (const FakeRequest& request : ServicesFake::get().records())
            count += request.path.rfind("/v1/all_connections", 0) == 0 ? 1 : 0;
        return count;
    }
    static std::string friendSearch()
    {
        return std::string("/v1/all_connections?limit=24&offset=0&profileIds=") + kFriendProfile +
               "&messageTypes=chat";
    }

    // The outcome of the send to the connection of that tag (code -2 when there is none).
    static ErrorDetails sendTo(const MessageSends& sends, int tag)
    {
        for (const auto& [connection, send] : sends)
            if (text(connection.connectionId) == connectionId(tag))
                return send.getError();
        return ErrorDetails(-2, String("no send"));
    }
};

TEST_F(Messaging, PostsOnlyToConnectionsThatAcceptTheType)
{
    ServicesFake::get().setReply("POST", "/v1/messages/2", {200, "{}"});
    const List<ConnectionInfo> recipients = {
        friendConnection(1, serviceAddress("/v1/messages/1"), "[\"other\"]"),
        friendConnection(2, serviceAddress("/v1/messages/2"), "[\"CHAT\"]")};
    const AsyncResult<MessageSends> result = waited(messaging().sendInstantMessage(recipients, chat()));
    ASSERT_TRUE(result.hasSucceeded()) << text(result.getError().toString());
    const MessageSends& sends = result.getResult();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sendTo(sends, 1).code, 2310);
    EXPECT_EQ(text(sendTo(sends, 1).message), kNoTypeMessage);
    EXPECT_EQ(sendTo(sends, 2).code, 0);
    const std::vector<FakeRequest> sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/v1/messages/2");
    EXPECT_EQ(sent[0].body, R"({"messageType":"chat","message":"hi"})");
    EXPECT_EQ(sent[0].header("Authorization"), "Avu_v1 t=" + ticket());
}

TEST_F(Messaging, OnlyHttpsAddressesOfTheServicesReceiveTheTicket)
{
    const std::string plain = "http://" + ServicesFake::get().host() + "/v1/messages/1";
    const std::string foreign = testing::HttpTestServers::get().url("/fake/v1/messages/2", true);
    ServicesFake::get().setReply("POST", "/v1/messages/4", {200, "{}"});
    const List<ConnectionInfo> refused = {
        friendConnection(1, plain), friendConnection(2, foreign),
        friendConnection(3, serviceAddress("/v1/messages/3"), "[\"chat\"]", "WebSocket")};
    const AsyncResult<MessageSends> result = waited(messaging().sendInstantMessage(refused, chat()));
    EXPECT_EQ(result.getError().code, 2307);
    EXPECT_EQ(text(result.getError().message), "Message send failed. All message posts failed.");
    for (int tag : {1, 2, 3})
    {
        EXPECT_EQ(sendTo(result.getResult(), tag).code, 2308) << tag;
        EXPECT_EQ(text(sendTo(result.getResult(), tag).message), kUnsupported);
    }
    EXPECT_TRUE(posts().empty());
    EXPECT_TRUE(ServicesFake::get().records("POST", "/v1/messages/2").empty()) << "nothing reached 127.0.0.2";

    // The protocol's letter case does not matter.
    const AsyncResult<MessageSends> anyCase = waited(messaging().sendInstantMessage(
        {friendConnection(4, serviceAddress("/v1/messages/4"), "[\"chat\"]", "http post")}, chat()));
    EXPECT_TRUE(anyCase.hasSucceeded()) << text(anyCase.getError().toString());
}

TEST_F(Messaging, ProfilesAreAskedForOnceAndForgottenWhenTheirChannelIsGone)
{
    ServicesFake::get().setReply(
        "GET", friendSearch(),
        {200, page({registryEntry(kFriendProfile, connectionId(1), serviceAddress("/v1/messages/1"))})});
    ServicesFake::get().setReplies("POST", "/v1/messages/1", {{200, "{}"}, {404, errorAnswer(1001, 404)}});
    const List<String> friends = textList({kFriendProfile});

    const AsyncResult<MessageSends> first = waited(messaging().sendInstantMessage(friends, chat()));
    ASSERT_TRUE(first.hasSucceeded()) << text(first.getError().toString());
    EXPECT_EQ(searches(), 1u);
    EXPECT_TRUE(m_library->lines().contains(std::string("Profile ") + kFriendProfile +
                                            " was not in cache, requesting connection."));

    const AsyncResult<MessageSends> gone = waited(messaging().sendInstantMessage(friends, chat()));
    EXPECT_EQ(searches(), 1u) << "the cached connection is used";
    EXPECT_TRUE(m_library->lines().contains(std::string("Profile ") + kFriendProfile +
                                            "is in cache. Using cached connectionInfos."));
    EXPECT_EQ(gone.getError().code, 2307);
    EXPECT_EQ(sendTo(gone.getResult(), 1).code, 2309);
    EXPECT_EQ(
        text(sendTo(gone.getResult(), 1).message),
        "JobSendSingleMessage/Messaging Error Handler: Failed because the channel does not exist (probable "
        "cause is zombie connection)");
    EXPECT_TRUE(m_library->lines().contains("Channel does not exist. Removing connection " + connectionId(1) +
                                            " from the connection cache."));

    waited(messaging().sendInstantMessage(friends, chat()));
    EXPECT_EQ(searches(), 2u) << "the connection was forgotten";
}

TEST_F(Messaging, RequestsThatFindNobodyFailAndCompleteThePlaceholders)
{
    struct Case
    {
        const char* what;
        FakeReply search;
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"no connection", {200, page({})}, 2305, "Message send failed. No user present."},
        {"the search fails",
         {500, errorAnswer(1, 500)},
         2304,
         "Message send failed. Could not fetch connection."},
    };
    for (const Case& c : cases)
    {
        ServicesFake::get().setReply("GET", friendSearch(), c.search);
        const AsyncResult<MessageSends> result =
            waited(messaging().sendInstantMessage(textList({kFriendProfile}), chat()));
        EXPECT_EQ(result.getError().code, c.code) << c.what;
        EXPECT_EQ(text(result.getError().message), c.message) << c.what;
    }
    for (const AsyncResult<MessageSends>& empty :
         {waited(messaging().sendInstantMessage(List<String>(), chat())),
          waited(messaging().sendInstantMessage(List<ConnectionInfo>(), chat()))})
    {
        EXPECT_EQ(empty.getError().code, 2306);
        EXPECT_EQ(text(empty.getError().message), "Message send failed. No recipients specified.");
    }

    // Three slow sends take every slot: the fourth fails at once, and so do its placeholders.
    ServicesFake::get().setReply("POST", "/v1/messages/1", {200, "{}", "", 1500});
    const List<ConnectionInfo> one = {friendConnection(1, serviceAddress("/v1/messages/1"))};
    std::vector<AsyncResult<MessageSends>> busy;
    for (int i = 0; i < 3; ++i)
        busy.push_back(messaging().sendInstantMessage(one, chat()));
    const AsyncResult<MessageSends> fourth = messaging().sendInstantMessage(one, chat());
    EXPECT_EQ(fourth.getError().code, 7);
    ASSERT_EQ(fourth.getResult().size(), 1u);
    EXPECT_EQ(fourth.getResult().begin()->second.getError().code, 7);
    for (AsyncResult<MessageSends>& send : busy)
        EXPECT_TRUE(waited(send).hasSucceeded());

    // Logged out, both placeholders carry 258.
    ASSERT_TRUE(waited(m_facade->logout()).hasSucceeded());
    const AsyncResult<MessageSends> loggedOut =
        messaging().sendInstantMessage({friendConnection(1, serviceAddress("/v1/messages/1")),
                                        friendConnection(2, serviceAddress("/v1/messages/2"))},
                                       chat());
    EXPECT_EQ(loggedOut.getError().code, 258);
    ASSERT_EQ(loggedOut.getResult().size(), 2u);
    for (const auto& [connection, send] : loggedOut.getResult())
        EXPECT_EQ(send.getError().code, 258);
}

// The incoming queue on its own, with a clock the test moves.
class IncomingMessages : public testing::InjectedSteadyClock
{
protected:
    IncomingMessages() : InjectedSteadyClock(1000 * kNanosecondsPerMillisecond) {}

    static InstantMessage received(const char* content,
                                   const char* source = testing::ConnectionFakeTest::kFriendProfile)
    {
        InstantMessage message;
        message.sourceProfileId = source;
        message.sourceApplicationId = testing::ConnectionFakeTest::kFriendApplication;
        message.datePosted = "2026-05-01T00:00:00";
        message.messageType = "chat";
        message.message = content;
        return message;
    }

    testing::LibraryScope m_library;
    Facade m_facade;
};

TEST_F(IncomingMessages, EachPushPopsOnceInOrderWhileFresh)
{
    MessagingClient& client = *m_facade.getMessagingClient();
    client.pushIncomingMessage(received("one"));
    client.pushIncomingMessage(received("invalid", ""));
    client.pushIncomingMessage(received("two"));
    EXPECT_EQ(text(client.popIncomingMessage().getData().message), "one");
    EXPECT_FALSE(client.popIncomingMessage().isDataAvailable()) << "an invalid message is dropped at the pop";
    EXPECT_EQ(text(client.popIncomingMessage().getData().message), "two");
    EXPECT_FALSE(client.popIncomingMessage().isDataAvailable());

    client.pushIncomingMessage(received("kept"));
    client.pushIncomingMessage(received("late"));
    advanceMs(60000);
    EXPECT_TRUE(client.popIncomingMessage().isDataAvailable()) << "60000 ms old: still fresh";
    advanceMs(1);
    EXPECT_FALSE(client.popIncomingMessage().isDataAvailable());
    EXPECT_TRUE(m_library.lines().contains("Removing 1 expired notification(s) from the queue."));
}

} // namespace
} // namespace avuservices::messagingTest
