/*
 * Drives the websocket client end to end, over real sockets, against local test servers. The
 * fixture starts the library afresh for a test and puts it on a clock the test controls; `round`
 * moves that clock and dispatches the jobs, and the waiting helpers are mostly loops around it.
 * Tests look at the outcome from three sides: the result handle, the library's own log lines, and
 * the lines the server logged, fetched over a separate log port. The client must not be used
 * before SetUp has created the library and the facade, in that order.
 */
#include "avuservices/core/facade.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/testSupport/webSocketTestServer.hpp"
#include "avuservices/websocket/jobWebSocketCloseConnection.hpp"
#include "avuservices/services/webSocketClient.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace avuservices
{
namespace
{

using testing::LibraryScope;
using testing::LogLines;
using testing::WebSocketTestServers;

// The library runs its jobs when the test dispatches, on a clock the test moves: every wait is
// passed by moving the clock, only the sockets and the reader thread take real time.
class WebSocketClientTest : public testing::InjectedSteadyClock
{
protected:
    WebSocketClientTest() : InjectedSteadyClock(1000000000ull) {}

    // The injected clock is set up first and torn down last, so the library's whole life falls
    // inside it.
    void SetUp() override
    {
        InjectedSteadyClock::SetUp();
        // The skip leaves SetUp at once and the test body does not run, but TearDown still does;
        // both unique_ptrs are null then and resetting them does nothing.
        if (!WebSocketTestServers::get().ready())
            GTEST_SKIP() << "no openssl or python3 to run the websocket test servers";
        // Counted before the library starts, so whatever this test causes on the server is found
        // at this index or later.
        m_serverLinesBefore = allServerLines().size();
        m_library = std::make_unique<LibraryScope>(LogLevel::Debug, false);
        // The file is set on the current HTTP module, so the library has to be up already. It has
        // to be in place before the first wss connection.
        HTTPModule::getCurrent()->setCertificateAuthorityFile(
            String(WebSocketTestServers::get().authorityFile().c_str()));
        m_facade = std::make_unique<Facade>();
        m_client = m_facade->getWebSocketClient();
    }
    // Undoes SetUp backwards: the facade goes before the library it was created in, and the clock
    // goes last.
    void TearDown() override
    {
        // The certificate table is set through a static call and does not belong to the facade, so
        // a pinned host left in it could reach the next test.
        HttpCertificateValidator::setCertificateTable(String());
        m_facade.reset();
        m_library.reset();
        InjectedSteadyClock::TearDown();
    }

    // One round: the clock moves 10 ms and the ready jobs run.
    static void round()
    {
        // The clock moves before the dispatch, so a wait that ends within these 10 ms is noticed
        // in the same round.
        advanceMs(10);
        dispatchWhenExternal(1000);
        // Real time for the reader thread and the server. As the clock gains 10 ms for at least 2
        // real ms, it runs at most about five times faster than real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Gives up after 3000 rounds, which is 30 seconds of the clock and at least 6 real seconds,
    // and then returns false. A result that is already final costs no round.
    static bool pump(const AsyncResultBase& result)
    {
        for (int i = 0; i < 3000 && !result.isFinal(); ++i)
            round();
        return result.isFinal();
    }

    static URLInfo url(WebSocketTestServers::Port port, const std::string& path, const char* scheme = "ws",
                       const char* host = "127.0.0.1")
    {
        const std::string text = std::string(scheme) + "://" + host + ":" +
                                 std::to_string(WebSocketTestServers::get().port(port)) + path;
        return URLInfo(String(text.c_str()));
    }

    // Opens a connection and waits for the outcome, whichever it is, so the tests of refused
    // openings can use it too. A result that never becomes final is recorded as a failure, but the
    // test goes on.
    AsyncResult<SmartPointer<WebSocketConnection>> start(const URLInfo& target,
                                                         const WebSocketConfig& config = WebSocketConfig(),
                                                         const ProxyInfo& proxy = ProxyInfo(),
                                                         const HttpHeader& headers = HttpHeader())
    {
        AsyncResult<SmartPointer<WebSocketConnection>> result =
            m_client->openConnection(target, headers, config, proxy);
        EXPECT_TRUE(pump(result));
        return result;
    }
    // For openings that must succeed: a failure is recorded with its error text and null comes
    // back, so callers assert on the pointer before using it.
    SmartPointer<WebSocketConnection> open(const URLInfo& target,
                                           const WebSocketConfig& config = WebSocketConfig(),
                                           const ProxyInfo& proxy = ProxyInfo())
    {
        AsyncResult<SmartPointer<WebSocketConnection>> result = start(target, config, proxy);
        EXPECT_TRUE(result.hasSucceeded()) << testing::text(result.getError().toString());
        return result.hasSucceeded() ? result.getResult() : SmartPointer<WebSocketConnection>();
    }
    // Waits for the write to end but does not judge it, because one test expects it to fail. The
    // type decides the opcode the server sees: text arrives as op=1, binary as op=2.
    AsyncResultBase send(const SmartPointer<WebSocketConnection>& connection, const std::string& bytes,
                         int32_t type = WebSocketText)
    {
        SmartPointer<WebSocketBuffer> buffer(AVU_NEW WebSocketBuffer(bytes.data(), bytes.size()));
        buffer->setType(type);
        AsyncResult<void> result = m_client->writeStream(connection, buffer);
        EXPECT_TRUE(pump(result));
        return result;
    }
    // The next message, or null after a few seconds.
    SmartPointer<WebSocketBuffer> receive(const SmartPointer<WebSocketConnection>& connection)
    {
        // At most 1500 rounds, 15 seconds of the clock. The queue is polled before each round, so
        // a message already waiting is returned without moving the clock.
        for (int i = 0; i < 1500; ++i)
        {
            if (SmartPointer<WebSocketBuffer> message = m_client->readStream(connection))
                return message;
            round();
        }
        return SmartPointer<WebSocketBuffer>();
    }
    static std::string bytes(const SmartPointer<WebSocketBuffer>& buffer)
    {
        return buffer ? std::string(reinterpret_cast<const char*>(buffer->getData()), buffer->getSize())
                      : std::string("<none>");
    }

    // Every line the server logged so far, oldest first.
    static std::vector<std::string> allServerLines()
    {
        // Each call makes a new connection to the log port and reads until Receive returns zero or
        // less. A failed connection gives an empty list, not an error.
        TcpSocket socket;
        std::string all;
        if (socket.Connect("127.0.0.1", static_cast<uint16_t>(
                                            WebSocketTestServers::get().port(WebSocketTestServers::Log))))
        {
            // A chunk may end in the middle of a line, so the text is gathered whole before it is
            // split.
            char chunk[4096];
            for (int count; (count = socket.Receive(chunk, sizeof chunk)) > 0;)
                all.append(chunk, static_cast<size_t>(count));
        }
        std::vector<std::string> found;
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);)
            found.push_back(line);
        return found;
    }
    // The server's lines that begin with `prefix`, among those logged since this test began: the
    // server lives as long as the program, and a run of the same test before this one logged
    // under the same paths.
    std::vector<std::string> serverLines(const std::string& prefix) const
    {
        const std::vector<std::string> all = allServerLines();
        std::vector<std::string> found;
        // `rfind(prefix, 0) == 0` means "starts with". Callers end the prefix with a space, so
        // "/echo?close " cannot match a longer path, and the prefix is cut off what is returned.
        // If the log could not be read, the list is empty and the loop does not run.
        for (size_t index = m_serverLinesBefore; index < all.size(); ++index)
            if (all[index].rfind(prefix, 0) == 0)
                found.push_back(all[index].substr(prefix.size()));
        return found;
    }
    // Waits until the server logged `line` under `prefix`, with the library running meanwhile.
    bool serverSaw(const std::string& prefix, const std::string& line) const
    {
        // Looks up to 100 times with 10 rounds after each miss, so a line that never comes costs
        // 10 seconds of the clock. A test that measures a wait has to allow for that. The line
        // must match in full, not in part.
        for (int i = 0; i < 100; ++i)
        {
            for (const std::string& seen : serverLines(prefix))
                if (seen == line)
                    return true;
            for (int j = 0; j < 10; ++j)
                round();
        }
        return false;
    }

    // Runs rounds until `done` holds, at most `rounds` of them (10 ms of the clock each).
    template <class Condition>
    static bool roundsUntil(Condition done, int rounds)
    {
        // The condition is tested before each round and once more at the end, so one that comes
        // true in the last round still counts.
        for (int i = 0; i < rounds && !done(); ++i)
            round();
        return done();
    }
    // Waits in real time, the library's jobs not running, until `done` holds (a few seconds at
    // most): only the reader thread works meanwhile.
    template <class Condition>
    static bool readerUntil(Condition done)
    {
        // The clock stands still here, so no time-out of the library can be what makes the
        // condition true. The limit is 1000 sleeps of 5 ms, about 5 seconds.
        for (int i = 0; i < 1000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }

    LogLines& lines() { return m_library->lines(); }

    // Declared before the facade because members are destroyed in reverse order: even without
    // TearDown the facade would go first.
    std::unique_ptr<LibraryScope> m_library;
    std::unique_ptr<Facade> m_facade;
    // Obtained from the facade and not deleted here; it must not be used once m_facade has been
    // reset.
    WebSocketClient* m_client = nullptr;
    size_t m_serverLinesBefore = 0;
};

// The authorization value must reach the server unchanged while the log shows it masked, so both
// sides are checked on the same request.
TEST_F(WebSocketClientTest, UpgradeRequestOnTheWireAndInTheLog)
{
    WebSocketConfig config;
    config.protocols = {String("a"), String("b")};
    HttpHeader headers;
    headers.setValue("Authorization", "Avu_v1 t=secret-ticket");
    AsyncResult<SmartPointer<WebSocketConnection>> opened =
        start(url(WebSocketTestServers::Plain, "/request?q"), config, ProxyInfo(), headers);
    ASSERT_TRUE(opened.hasSucceeded()) << testing::text(opened.getError().toString());
    // This path answers with the request it received as its first message, which lets the test
    // inspect the bytes that really went over the wire.
    const std::string request = bytes(receive(opened.getResult()));
    const std::string port = std::to_string(WebSocketTestServers::get().port(WebSocketTestServers::Plain));
    // The line ends are part of the search, so a value with something extra behind it does not
    // pass. The two protocols are expected in one header, joined as "a,b".
    for (const std::string& line : std::vector<std::string>{
             "GET /request?q HTTP/1.1\r\n", "Host: 127.0.0.1:" + port + "\r\n", "Upgrade: websocket\r\n",
             "Connection: Upgrade\r\n", "Sec-WebSocket-Version: 13\r\n", "Sec-WebSocket-Protocol: a,b\r\n",
             "Authorization: Avu_v1 t=secret-ticket\r\n"})
        EXPECT_NE(request.find(line), std::string::npos) << line << " in " << request;
    // Proves the request was logged at all; otherwise the check that the ticket is absent would
    // also pass on an empty log.
    EXPECT_TRUE(lines().contains("Sending request: "));
    EXPECT_TRUE(lines().contains("Authorization: ***"));
    EXPECT_FALSE(lines().contains("secret-ticket"));
}

// The accept value is Base64, where upper and lower case are different characters, so it cannot be
// compared without regard to case as header names are.
TEST_F(WebSocketClientTest, AcceptValueMustMatchExactly)
{
    for (const char* path : {"/badaccept", "/noaccept", "/caseaccept"})
    {
        AsyncResult<SmartPointer<WebSocketConnection>> result = start(url(WebSocketTestServers::Plain, path));
        EXPECT_TRUE(result.hasFailed()) << path;
        EXPECT_EQ(result.getError().code, 3074) << path;
        EXPECT_NE(testing::text(result.getError().message)
                      .find("Cannot validate Serial Key received from the server."),
                  std::string::npos)
            << path;
        // A failed open still carries a connection object, and that object must not claim to be
        // connected.
        EXPECT_FALSE(result.getResult()->isConnected()) << path;
    }
}

TEST_F(WebSocketClientTest, OnlyASwitchOfProtocolsOpens)
{
    // The right accept value, but "200 OK": no websocket.
    AsyncResult<SmartPointer<WebSocketConnection>> result = start(url(WebSocketTestServers::Plain, "/ok200"));
    EXPECT_TRUE(result.hasFailed());
    EXPECT_EQ(result.getError().code, 3074);
    EXPECT_NE(testing::text(result.getError().message).find("The server did not switch protocols."),
              std::string::npos)
        << testing::text(result.getError().message);
    EXPECT_FALSE(result.getResult()->isConnected());
    // A refused opening must leave no entry behind in the client.
    EXPECT_EQ(m_client->getConnectionCount(), 0u);
}

TEST_F(WebSocketClientTest, AServerThatClosesIsNoticedAtOnce)
{
    // During the opening: the open fails at once, long before its time-out.
    for (const char* path : {"/closeonopen", "/halfreply"})
    {
        // Opened directly because `start` would allow 3000 rounds. The 500 rounds here are 5
        // seconds of the clock, which is what makes "at once" testable.
        AsyncResult<SmartPointer<WebSocketConnection>> result = m_client->openConnection(
            url(WebSocketTestServers::Plain, path), HttpHeader(), WebSocketConfig(), ProxyInfo());
        ASSERT_TRUE(roundsUntil([&] { return result.isFinal(); }, 500)) << path;
        // Several different opening failures share 3074, so the message has to be checked as well
        // to tell this cause from the others.
        EXPECT_EQ(result.getError().code, 3074) << path;
        EXPECT_NE(testing::text(result.getError().message).find("the server closed the connection."),
                  std::string::npos)
            << testing::text(result.getError().message);
    }

    // An open connection whose server goes away without a close frame ends.
    SmartPointer<WebSocketConnection> dropped = open(url(WebSocketTestServers::Plain, "/echo?drop"));
    ASSERT_TRUE(dropped);
    // A text message beginning with "cmd:" makes the echo server act. The query in the path gives
    // this connection its own prefix in the server's log.
    send(dropped, "cmd:drop");
    EXPECT_TRUE(roundsUntil([&] { return !dropped->isConnected(); }, 500));
    // 1006 is reserved for local reporting and is not sent in a close frame, so it can be found in
    // the client's log but not in the server's.
    EXPECT_TRUE(lines().contains("without a closing handshake (1006 ABNORMAL_CLOSE)."));

    // A server that hangs up on this side's close frame instead of answering it: the close ends
    // then, not 30 seconds later.
    SmartPointer<WebSocketConnection> hungUp = open(url(WebSocketTestServers::Plain, "/echo?hangup"));
    ASSERT_TRUE(hungUp);
    send(hungUp, "cmd:hangup");
    // Makes sure the server has read the command before the close begins. "cmd:hangup" is 10
    // bytes, and the header is 2 bytes plus the 4-byte masking key, hence 6.
    ASSERT_TRUE(serverSaw("/echo?hangup ", "FRAME op=1 fin=1 masked=1 len=10 header=6"));
    AsyncResult<void> closed = m_client->closeConnection(hungUp);
    // 500 rounds are 5 seconds of the clock, so a close that sat out the full 30-second wait would
    // fail here.
    ASSERT_TRUE(roundsUntil([&] { return closed.isFinal(); }, 500));
    EXPECT_TRUE(closed.hasSucceeded());
    EXPECT_FALSE(hungUp->isConnected());
    EXPECT_TRUE(serverSaw("/echo?hangup ", "CLOSE code=1000 reason=NORMAL"));
    // This is the line logged when the wait for the peer's close frame runs out, so its absence
    // shows that the close ended for another reason.
    EXPECT_FALSE(lines().contains("Closing handshake was not received."));
}

TEST_F(WebSocketClientTest, AHandshakeTrickledByteByByteTimesOut)
{
    WebSocketConfig config;
    // The limit covers the handshake as a whole. If each arriving byte restarted it, the trickled
    // reply would keep the open going past the 400 rounds, or 4 seconds, allowed below.
    config.handshakeTimeoutMs = 2000;
    AsyncResult<SmartPointer<WebSocketConnection>> result = m_client->openConnection(
        url(WebSocketTestServers::Plain, "/trickle"), HttpHeader(), config, ProxyInfo());
    // 10 ms of the clock per round: the time-out passes after 200 rounds, the reply needs a minute.
    ASSERT_TRUE(roundsUntil([&] { return result.isFinal(); }, 400));
    EXPECT_EQ(result.getError().code, 3074);
    EXPECT_NE(testing::text(result.getError().message).find("Timed out after 2000 ms"), std::string::npos)
        << testing::text(result.getError().message);
    EXPECT_FALSE(result.getResult()->isConnected());
}

TEST_F(WebSocketClientTest, FloodsEndTheConnection)
{
    struct Flood
    {
        const char* command;
        const char* close;
    };
    const Flood floods[] = {
        // More pings than pongs may be owed: the jobs that send pongs do not run meanwhile.
        {"pingflood:200", "CLOSE code=1008 reason=POLICY_VIOLATION"},
        // 50 messages of 1000 bytes for a caller who reads none, against a 5000-byte bound.
        {"flood:50:1000", "CLOSE code=1009 reason=MESSAGE_TOO_BIG"},
    };
    WebSocketConfig config;
    // Both bounds are far below what the server sends: 200 pings against 4 owed pongs, and 50
    // times 1000 bytes against 5000.
    config.maxPendingPongs = 4;
    config.maxQueuedBytes = 5000;
    for (const Flood& flood : floods)
    {
        SCOPED_TRACE(flood.command);
        const std::string path = std::string("/echo?") + flood.command;
        SmartPointer<WebSocketConnection> connection = open(url(WebSocketTestServers::Plain, path), config);
        ASSERT_TRUE(connection);
        // Rounds run only until this write is final; from then on the test stops dispatching.
        send(connection, std::string("cmd:") + flood.command);
        // With no jobs running, the reader thread has to enforce the bounds by itself. A limit
        // checked only inside a job would leave the connection open here.
        EXPECT_TRUE(readerUntil([&] { return !connection->isConnected(); }));
        // serverSaw runs the jobs again, so this shows that the close frame was sent, not which
        // thread wrote it.
        EXPECT_TRUE(serverSaw(path + " ", flood.close));
    }
}

TEST_F(WebSocketClientTest, SplitReplyAndAFrameRightBehindIt)
{
    SmartPointer<WebSocketConnection> connection = open(url(WebSocketTestServers::Plain, "/split"));
    ASSERT_TRUE(connection);
    // Bytes behind the blank line of the reply already belong to the first frame. An opening that
    // dropped what it had read past that line would lose this message.
    const SmartPointer<WebSocketBuffer> early = receive(connection);
    EXPECT_EQ(bytes(early), "early");
    EXPECT_EQ(early->getType(), WebSocketText);
}

TEST_F(WebSocketClientTest, Redirects)
{
    SmartPointer<WebSocketConnection> moved = open(url(WebSocketTestServers::Plain, "/redirect301"));
    ASSERT_TRUE(moved);
    // The connection reports the address it ended up at, not the one the caller asked for.
    EXPECT_EQ(testing::text(moved->getURL().host), "127.0.0.2");
    send(moved, "there");
    EXPECT_EQ(bytes(receive(moved)), "there");

    struct Refused
    {
        URLInfo target;
        int32_t code;
        const char* message;
    };
    const Refused refused[] = {
        {url(WebSocketTestServers::Plain, "/loop"), 3074, "Too many redirects"},
        {url(WebSocketTestServers::Secure, "/downgrade", "wss"), 3074,
         "secure websocket connection to a plain"},
        // 308 is no redirect: the status itself fails the open.
        {url(WebSocketTestServers::Plain, "/redirect308"), 105, "HTTP failure"},
    };
    for (const Refused& row : refused)
    {
        // Leaves the log with the lines of the current row alone.
        lines().clear();
        AsyncResult<SmartPointer<WebSocketConnection>> result = start(row.target);
        EXPECT_TRUE(result.hasFailed()) << row.message;
        EXPECT_EQ(result.getError().code, row.code) << row.message;
        EXPECT_NE(testing::text(result.getError().message).find(row.message), std::string::npos)
            << testing::text(result.getError().message);
    }
    // The log was last cleared before the 308 row, so this count speaks for that row and not for
    // the two before it.
    EXPECT_EQ(lines().countContaining("Redirecting handshake to "), 0u);
}

TEST_F(WebSocketClientTest, FramesTheServerReceives)
{
    SmartPointer<WebSocketConnection> connection = open(url(WebSocketTestServers::Plain, "/echo?sizes"));
    ASSERT_TRUE(connection);
    // Header sizes of RFC 6455 base framing: 2 bytes up to 125, 4 up to 65535, then 10; +4 for the key.
    const struct
    {
        size_t size;
        int header;
    } sizes[] = {{125, 6}, {126, 8}, {65535, 8}, {65536, 14}};
    // The sizes sit on both sides of each change in the length field. 125 fits the first two
    // bytes: 2 + 4 = 6. 126 adds a 16-bit length: 2 + 2 + 4 = 8. 65536 needs a 64-bit one: 2 + 8 +
    // 4 = 14.
    for (const auto& row : sizes)
    {
        const std::string payload(row.size, 'z');
        EXPECT_TRUE(send(connection, payload, WebSocketBinary).hasSucceeded());
        const std::string line = "FRAME op=2 fin=1 masked=1 len=" + std::to_string(row.size) +
                                 " header=" + std::to_string(row.header);
        EXPECT_TRUE(serverSaw("/echo?sizes ", line)) << line;
        // The echo brings the same size back, so the client's reading of the length forms is
        // tested along with its writing.
        EXPECT_EQ(bytes(receive(connection)), payload);
    }

    // Two writes launched together: the second waits for the output, frames stay whole and in order.
    SmartPointer<WebSocketBuffer> first(AVU_NEW TextBuffer(String(std::string(70000, '1').c_str())));
    SmartPointer<WebSocketBuffer> second(AVU_NEW TextBuffer(String("second")));
    // Both writes are requested before a round runs, so they are pending together. Bytes of the
    // second slipped into the 70000 of the first would spoil the framing.
    AsyncResult<void> firstWrite = m_client->writeStream(connection, first);
    AsyncResult<void> secondWrite = m_client->writeStream(connection, second);
    // The second result is pumped only if the first became final, because && stops at the first
    // false.
    EXPECT_TRUE(pump(firstWrite) && pump(secondWrite));
    EXPECT_TRUE(firstWrite.hasSucceeded() && secondWrite.hasSucceeded());
    EXPECT_EQ(bytes(receive(connection)), std::string(70000, '1'));
    EXPECT_EQ(bytes(receive(connection)), "second");
}

TEST_F(WebSocketClientTest, FragmentsArriveWholeAndPingsAreAnswered)
{
    SmartPointer<WebSocketConnection> connection = open(url(WebSocketTestServers::Plain, "/echo?fragments"));
    ASSERT_TRUE(connection);
    send(connection, "cmd:fragments");
    const SmartPointer<WebSocketBuffer> message = receive(connection);
    // The fragments arrive as one message. Its type comes from the first frame, since continuation
    // frames have an opcode of their own that says neither text nor binary.
    EXPECT_EQ(bytes(message), "Hello world");
    EXPECT_EQ(message->getType(), WebSocketText);
    // A pong has to repeat the body of its ping, here the two bytes "pb", which is why the frame
    // below has len=2. Pongs are sent by jobs, and serverSaw keeps those running.
    EXPECT_TRUE(serverSaw("/echo?fragments ", "PONG body=pb"));
    EXPECT_TRUE(serverSaw("/echo?fragments ", "FRAME op=10 fin=1 masked=1 len=2 header=6"));
}

TEST_F(WebSocketClientTest, ViolationsCloseWithTheirCode)
{
    const struct
    {
        const char* command;
        const char* close;
    } rows[] = {
        {"masked", "code=1002 reason=PROTOCOL_ERROR"},    {"rsv", "code=1002 reason=PROTOCOL_ERROR"},
        {"op3", "code=1002 reason=PROTOCOL_ERROR"},       {"cont", "code=1002 reason=PROTOCOL_ERROR"},
        {"bigping", "code=1002 reason=PROTOCOL_ERROR"},   {"badtext", "code=1007 reason=INVALID_PAYLOAD"},
        {"big:2000", "code=1009 reason=MESSAGE_TOO_BIG"},
    };
    WebSocketConfig config;
    // Set for the "big:2000" row, whose message is twice this limit; the other rows must fail for
    // their own reasons.
    config.maxMessageSize = 1000;
    // A new connection for each row, because each violation ends the one it happens on. 1002
    // stands for broken framing, 1007 for text that is not UTF-8 and 1009 for a message over the
    // limit.
    for (const auto& row : rows)
    {
        const std::string path = std::string("/echo?") + row.command;
        SmartPointer<WebSocketConnection> connection = open(url(WebSocketTestServers::Plain, path), config);
        ASSERT_TRUE(connection) << row.command;
        send(connection, std::string("cmd:") + row.command);
        EXPECT_TRUE(serverSaw(path + " ", std::string("CLOSE ") + row.close)) << row.command;
        for (int i = 0; i < 500 && connection->isConnected(); ++i)
            round();
        EXPECT_FALSE(connection->isConnected()) << row.command;
        // The offending data must not reach the caller, even though the connection had already
        // received it.
        EXPECT_FALSE(m_client->readStream(connection)) << row.command;
    }

    // The same bytes as a binary message are no text: delivered.
    SmartPointer<WebSocketConnection> binary = open(url(WebSocketTestServers::Plain, "/echo?badbinary"));
    ASSERT_TRUE(binary);
    send(binary, "cmd:badbinary");
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so as text this
    // would be refused with 1007.
    EXPECT_EQ(bytes(receive(binary)), "\xc3\x28");
}

TEST_F(WebSocketClientTest, ClosingAndHandlesTheClientRefuses)
{
    SmartPointer<WebSocketConnection> connection = open(url(WebSocketTestServers::Plain, "/echo?close"));
    ASSERT_TRUE(connection);
    AsyncResult<void> closed = m_client->closeConnection(connection);
    ASSERT_TRUE(pump(closed));
    EXPECT_TRUE(closed.hasSucceeded());
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(lines().contains("Close handshake confirmed."));
    EXPECT_TRUE(serverSaw("/echo?close ", "CLOSE code=1000 reason=NORMAL"));

    // Closing twice is no failure: the second result is final without a round, has code 0, and
    // puts its explanation in the error's message.
    AsyncResult<void> again = m_client->closeConnection(connection);
    EXPECT_TRUE(again.hasSucceeded());
    EXPECT_EQ(again.getError().code, 0);
    EXPECT_EQ(testing::text(again.getError().message), "Connection already disconnected.");

    SmartPointer<WebSocketConnection> stranger(
        AVU_NEW WebSocketConnection(url(WebSocketTestServers::Plain, "/")));
    // Marked connected so that the refusal must come from the client not knowing the connection,
    // 3073, and not from its being disconnected, 3075.
    stranger->setConnected(true);
    const struct
    {
        SmartPointer<WebSocketConnection> connection;
        bool buffer;
        int32_t code;
    } writes[] = {
        {connection, true, 3075},
        {SmartPointer<WebSocketConnection>(), true, 3073},
        {stranger, true, 3073},
        {stranger, false, 3076},
    };
    // The last row has two faults, a connection the client does not know and a null buffer. It
    // gives 3076, so the buffer is judged before the connection is looked up.
    for (const auto& row : writes)
    {
        SmartPointer<WebSocketBuffer> buffer;
        if (row.buffer)
            buffer.reset(AVU_NEW TextBuffer(String("x")));
        // No round follows, so these refusals have to be final when the call returns.
        AsyncResult<void> written = m_client->writeStream(row.connection, buffer);
        EXPECT_TRUE(written.hasFailed()) << row.code;
        EXPECT_EQ(written.getError().code, row.code);
    }
    EXPECT_EQ(m_client->closeConnection(SmartPointer<WebSocketConnection>()).getError().code, 3073);
    EXPECT_FALSE(m_client->readStream(connection));

    AsyncResult<SmartPointer<WebSocketConnection>> badScheme = m_client->openConnection(
        URLInfo(String("http://127.0.0.1/")), HttpHeader(), WebSocketConfig(), ProxyInfo());
    EXPECT_EQ(badScheme.getError().code, 3074);
    EXPECT_EQ(testing::text(badScheme.getError().message),
              "URL passed to the client upon connection is malformed.");
    EXPECT_TRUE(lines().contains("Scheme http:// is unexpected."));

    // The top-level domain .invalid is reserved and does not resolve, so the open fails at the
    // name lookup wherever the test runs.
    AsyncResult<SmartPointer<WebSocketConnection>> unknown =
        start(URLInfo(String("ws://no-such-host.invalid/")));
    EXPECT_EQ(unknown.getError().code, 3074);
    EXPECT_NE(testing::text(unknown.getError().message)
                  .find("Couldn't open socket to no-such-host.invalid. No error."),
              std::string::npos)
        << testing::text(unknown.getError().message);

    // A close frame that cannot be written: 3072 with the write's error, disconnected. The preset
    // stream's socket never connected.
    SmartPointer<WebSocketStream> unconnected(
        AVU_NEW WebSocketStream(url(WebSocketTestServers::Plain, "/never")));
    // Without this the close would end early as already disconnected and never try to write its
    // frame.
    unconnected->getConnection()->setConnected(true);
    // Makes the client accept a stream it did not open itself; otherwise the close would be
    // refused with 3073 like the stranger above.
    m_client->setPresetStream(unconnected);
    AsyncResult<void> failedClose = m_client->closeConnection(unconnected->getConnection());
    ASSERT_TRUE(pump(failedClose));
    EXPECT_EQ(failedClose.getError().code, 3072);
    EXPECT_NE(testing::text(failedClose.getError().message).find("Cannot write to websocket stream."),
              std::string::npos);
    EXPECT_FALSE(unconnected->getConnection()->isConnected());
}

TEST_F(WebSocketClientTest, SilentPeerIsLetGoAfterThirtySeconds)
{
    SmartPointer<WebSocketConnection> connection = open(url(WebSocketTestServers::Plain, "/echo?silent"));
    ASSERT_TRUE(connection);
    send(connection, "cmd:silent");
    ASSERT_TRUE(serverSaw("/echo?silent ", "FRAME op=1 fin=1 masked=1 len=10 header=6"));
    AsyncResult<void> closed = m_client->closeConnection(connection);
    // Waits until the close frame has gone out, so that the checks below look at the wait for the
    // answer and not at the sending.
    for (int i = 0; i < 1000 && !lines().contains("Closing handshake sent succesfully."); ++i)
        round();
    ASSERT_TRUE(serverSaw("/echo?silent ", "CLOSE code=1000 reason=NORMAL"));
    // 20 rounds are 200 ms, far short of the 30 seconds, so the close must still be pending and
    // the connection still open.
    for (int i = 0; i < 20; ++i)
        round();
    EXPECT_FALSE(closed.isFinal());
    EXPECT_TRUE(connection->isConnected());

    // Passes the whole wait in one step, converted from nanoseconds to the milliseconds advanceMs
    // takes. Moving the clock runs no job, so the close notices it in the first round of the pump
    // below.
    advanceMs(JobWebSocketCloseConnection::kClosureWaitNs / kNanosecondsPerMillisecond);
    ASSERT_TRUE(pump(closed));
    EXPECT_TRUE(closed.hasSucceeded());
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(lines().contains("Closing handshake was not received. Disconnecting manually."));
}

TEST_F(WebSocketClientTest, PeerResetDuringAWriteFailsItAndNothingElse)
{
    SmartPointer<WebSocketConnection> connection = open(url(WebSocketTestServers::Plain, "/echo?reset"));
    ASSERT_TRUE(connection);
    SmartPointer<WebSocketBuffer> command(AVU_NEW TextBuffer(String("cmd:resetsoon")));
    // Not waited for: the big write has to be queued right behind the command, so that it is under
    // way when the server carries the command out.
    m_client->writeStream(connection, command);
    // Far more than the socket buffers hold: the write is still going when the peer resets.
    const std::string big(32u * 1024u * 1024u, 'r');
    // `send` checks that the write ends, not that it succeeds, so the expected failure can be
    // examined here. The payload is 32 MiB, or 33,554,432 bytes.
    AsyncResultBase written = send(connection, big, WebSocketBinary);
    EXPECT_TRUE(written.hasFailed());
    EXPECT_EQ(written.getError().code, 3076);
    EXPECT_FALSE(connection->isConnected());
    // The server's own line ties the failed write to its reset and not to some other error.
    EXPECT_TRUE(serverSaw("/echo?reset ", "RESET"));
}

TEST_F(WebSocketClientTest, SecureConnections)
{
    SmartPointer<WebSocketConnection> connection =
        open(url(WebSocketTestServers::Secure, "/echo?tls", "wss"));
    ASSERT_TRUE(connection);
    send(connection, "over tls");
    EXPECT_EQ(bytes(receive(connection)), "over tls");
    AsyncResult<void> closed = m_client->closeConnection(connection);
    ASSERT_TRUE(pump(closed));
    EXPECT_TRUE(closed.hasSucceeded());

    // A host name travels in the TLS hello; the certificate also names localhost.
    SmartPointer<WebSocketConnection> named =
        open(url(WebSocketTestServers::Secure, "/echo?sni", "wss", "localhost"));
    ASSERT_TRUE(named);
    // The TLS server name may hold a host name but not an IP address, so this needs "localhost"
    // where the other secure connections use numbers.
    EXPECT_TRUE(serverSaw("SNI ", "localhost"));

    // A pinned host whose certificate has another issuer: refused in the TLS handshake, so the
    // upgrade request never leaves.
    HttpCertificateValidator::setCertificateTable(String(
        R"({"Certificates":[{"HostTarget":"127.0.0.1","CN":"localhost","Issuer":"Other Authority"}]})"));
    AsyncResult<SmartPointer<WebSocketConnection>> pinned =
        start(url(WebSocketTestServers::Secure, "/echo?pinned", "wss"));
    // Cleared before the checks, so the next opening in this test is not judged by the pinned
    // issuer.
    HttpCertificateValidator::setCertificateTable(String());
    EXPECT_EQ(pinned.getError().code, 3074);
    EXPECT_TRUE(lines().contains("SSlCallback validation failure."));
    // Read once, without waiting: the opening has already failed, and serverSaw can wait for a
    // line but cannot show that one is absent.
    EXPECT_TRUE(serverLines("/echo?pinned ").empty());

    // The certificate names 127.0.0.1 only.
    AsyncResult<SmartPointer<WebSocketConnection>> otherName =
        start(url(WebSocketTestServers::SecureSecond, "/echo", "wss", "127.0.0.2"));
    // No host is pinned any more, so this refusal comes from the ordinary comparison of the
    // certificate's names with the address.
    EXPECT_TRUE(otherName.hasFailed());
    EXPECT_EQ(otherName.getError().code, 3074);
}

TEST_F(WebSocketClientTest, ThroughTheProxy)
{
    // The proxy has an address of its own, different from both target hosts, so a connection made
    // to the wrong one would not get through.
    const ProxyInfo proxy(String("127.0.0.3"), WebSocketTestServers::get().port(WebSocketTestServers::Proxy),
                          String("user"), String("pass"));
    SmartPointer<WebSocketConnection> connection =
        open(url(WebSocketTestServers::Secure, "/echo?proxy", "wss"), WebSocketConfig(), proxy);
    ASSERT_TRUE(connection);
    send(connection, "tunnelled");
    EXPECT_EQ(bytes(receive(connection)), "tunnelled");
    const std::string port = std::to_string(WebSocketTestServers::get().port(WebSocketTestServers::Secure));
    // The CONNECT line must name the final server and its port, not the proxy's.
    EXPECT_TRUE(serverSaw("PROXY ", "CONNECT 127.0.0.1:" + port + " HTTP/1.1"));
    // Base64 of "user:pass".
    EXPECT_TRUE(serverSaw("PROXY ", "Proxy-Authorization: Basic dXNlcjpwYXNz"));
    // Base64 is readable by anyone who decodes it, so the log must mask the encoded credentials
    // just as it masks a plain ticket.
    EXPECT_TRUE(lines().contains("Proxy-Authorization: ***"));
    EXPECT_FALSE(lines().contains("dXNlcjpwYXNz"));

    // A redirect opens a new tunnel to the new host.
    SmartPointer<WebSocketConnection> moved =
        open(url(WebSocketTestServers::Plain, "/redirect301"), WebSocketConfig(), proxy);
    ASSERT_TRUE(moved);
    const std::string second =
        std::to_string(WebSocketTestServers::get().port(WebSocketTestServers::PlainSecond));
    // The target is plain ws, so this also shows that unencrypted connections go through a CONNECT
    // tunnel, not just the secure ones.
    EXPECT_TRUE(serverSaw("PROXY ", "CONNECT 127.0.0.2:" + second + " HTTP/1.1"));
}

} // namespace
} // namespace avuservices
