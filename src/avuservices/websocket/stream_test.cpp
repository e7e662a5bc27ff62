/*
 * Covers what lies between the socket and the reader of messages: the connection's queue of unread
 * messages, the stream's reads, writes, pong slots and output ownership, and one pass of the read
 * worker at a time. The queue tests run on an injected clock, so messages expire without sleeping.
 * The stream tests talk to a real loopback peer set up by `StreamTestPeer`, which marks the
 * connection as connected by hand because no websocket handshake takes place.
 */
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/websocket/webSocketConnection.hpp"
#include "avuservices/websocket/webSocketReadWorker.hpp"
#include "avuservices/websocket/webSocketStream.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace avuservices
{
namespace
{

using testing::LibraryScope;
using testing::text;

// The clock starts at a fixed value, and the tests move it with `advanceMs`.
class WebSocketConnectionQueue : public testing::InjectedSteadyClock
{
protected:
    WebSocketConnectionQueue() : InjectedSteadyClock(1000000000ull) {}
};

// The length comes from `strlen`, so a test message cannot contain a zero byte.
SmartPointer<WebSocketBuffer> streamTestMessage(const char* bytes)
{
    return SmartPointer<WebSocketBuffer>(AVU_NEW WebSocketBuffer(bytes, std::strlen(bytes)));
}

std::string streamTestBytes(const WebSocketBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

TEST_F(WebSocketConnectionQueue, PendingCountFollowsTheQueue)
{
    LibraryScope scope;
    SmartPointer<WebSocketConnection> connection(AVU_NEW WebSocketConnection(URLInfo(String("ws://h/"))));
    EXPECT_FALSE(connection->isConnected());
    // The queue accepts messages although the connection was never marked as connected.
    connection->pushData(streamTestMessage("one"));
    connection->pushData(streamTestMessage("two"));
    EXPECT_EQ(connection->getPendingCount(), 2);
    EXPECT_EQ(streamTestBytes(*connection->popData()), "one");
    EXPECT_EQ(connection->getPendingCount(), 1);

    // Past the lifetime the message is gone, and the count with it.
    advanceMs(WebSocketConnection::kMessageLifetimeMs + 1);
    // The count drops before anything is popped, so expiry does not wait for a reader.
    EXPECT_EQ(connection->getPendingCount(), 0);
    EXPECT_FALSE(connection->popData());
    EXPECT_EQ(connection->getPendingCount(), 0);
}

TEST_F(WebSocketConnectionQueue, UnreadMessagesAreBoundedByBytes)
{
    LibraryScope scope;
    SmartPointer<WebSocketConnection> connection(AVU_NEW WebSocketConnection(URLInfo(String("ws://h/"))));
    // The log text below fixes the numbers: 492 bytes for three messages is 164 each, 100 of
    // payload and 64 of overhead.
    const uint64_t each = 100 + WebSocketConnection::kQueuedMessageOverhead;
    connection->setMaxQueuedBytes(3 * each);
    const std::string hundred(100, 'm');
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(connection->pushData(streamTestMessage(hundred.c_str())));
    EXPECT_EQ(connection->getQueuedBytes(), 3 * each);
    // Full: even an empty message costs its overhead.
    EXPECT_FALSE(connection->pushData(streamTestMessage(hundred.c_str())));
    EXPECT_FALSE(connection->pushData(streamTestMessage("")));
    // Refused messages leave the queue as it was.
    EXPECT_EQ(connection->getPendingCount(), 3);
    EXPECT_TRUE(scope.lines().contains("Unread messages would exceed 492 bytes."));

    // Reading makes room again, and so does expiry.
    EXPECT_TRUE(connection->popData());
    EXPECT_EQ(connection->getQueuedBytes(), 2 * each);
    // Two messages hold 328 bytes; an empty one adds 64, and 392 fits within 492.
    EXPECT_TRUE(connection->pushData(streamTestMessage("")));
    advanceMs(WebSocketConnection::kMessageLifetimeMs + 1);
    EXPECT_EQ(connection->getQueuedBytes(), 0u);
    // A message larger than the whole bound never fits.
    connection->setMaxQueuedBytes(50);
    // Even an empty message costs its 64 bytes of overhead, more than the bound of 50.
    EXPECT_FALSE(connection->pushData(streamTestMessage("")));
}

TEST(WebSocketStreamTest, PongSlotsAreBounded)
{
    LibraryScope scope;
    SmartPointer<WebSocketStream> stream(AVU_NEW WebSocketStream(URLInfo(String("ws://127.0.0.1/"))));
    stream->setMaxPendingPongs(2);
    EXPECT_TRUE(stream->takePongSlot());
    EXPECT_TRUE(stream->takePongSlot());
    EXPECT_FALSE(stream->takePongSlot());
    // The refused third request is not counted, so one release is enough to make a slot free
    // again.
    EXPECT_EQ(stream->getPendingPongs(), 2u);
    stream->releasePongSlot();
    EXPECT_TRUE(stream->takePongSlot());
}

// A stream whose socket is connected to a listener of the test, and the accepted peer.
struct StreamTestPeer
{
    explicit StreamTestPeer(WebSocketStream& stream)
    {
        EXPECT_TRUE(listener.Bind(0));
        EXPECT_TRUE(listener.Listen(1));
        TcpSocket& socket = stream.getSocket();
        // The stream's socket is non-blocking, so `Connect` may return before the connection
        // stands; "in progress" is then the only acceptable error.
        if (!socket.Connect("127.0.0.1", listener.GetPort()))
        {
            EXPECT_EQ(socket.getLastError(), SocketInProgress);
        }
        peer.reset(listener.Accept());
        // `SetTimeout` changes only how long `Select` waits and leaves the descriptor
        // non-blocking. The socket turning writable shows that the connect has finished; the limit
        // then goes back to 0 so that later calls do not wait.
        socket.SetTimeout(2000);
        bool writable = false;
        EXPECT_TRUE(socket.Select(nullptr, &writable, nullptr));
        EXPECT_TRUE(writable);
        socket.SetTimeout(0);
        stream.getConnection()->setConnected(true);
    }
    // Waits (two seconds at most) until the stream has something to read.
    static void waitReadable(WebSocketStream& stream)
    {
        stream.getSocket().SetTimeout(2000);
        bool readable = false;
        // The result is not checked: if nothing arrives in time, the read that follows shows it.
        stream.getSocket().Select(&readable, nullptr, nullptr);
        stream.getSocket().SetTimeout(0);
    }
    static int32_t read(WebSocketStream& stream, WebSocketBuffer& target)
    {
        waitReadable(stream);
        return stream.readStream(target);
    }
    TcpSocket listener;
    std::unique_ptr<TcpSocket> peer;
};

TEST(WebSocketStreamTest, ReadsWritesAndPeerShutdown)
{
    LibraryScope scope;
    SmartPointer<WebSocketStream> stream(AVU_NEW WebSocketStream(URLInfo(String("ws://127.0.0.1/"))));
    EXPECT_FALSE(stream->isSecure());
    EXPECT_FALSE(stream->getSocket().IsBlocking());
    EXPECT_FALSE(stream->getSocket().GetDelay());
    StreamTestPeer peer(*stream);
    ASSERT_TRUE(peer.peer);

    WebSocketBuffer target;
    // Nothing has been sent yet, which is reported as pending and not as an error or the end.
    EXPECT_EQ(stream->readStream(target), kWebSocketStreamPending);
    EXPECT_EQ(peer.peer->Send("hello", 5), 5);
    EXPECT_EQ(StreamTestPeer::read(*stream, target), kWebSocketStreamDone);
    EXPECT_EQ(streamTestBytes(target), "hello");

    // A complete frame by hand: 0x81 is a final text frame, 0x02 the payload length. `writeStream`
    // passes the bytes on unchanged.
    WebSocketBuffer frame("\x81\x02hi", 4);
    EXPECT_EQ(stream->writeStream(frame), kWebSocketStreamDone);
    // Sent bytes leave the buffer, so a write job can hand over the same buffer again after a
    // pending result.
    EXPECT_EQ(frame.getSize(), 0u);
    char received[4] = {};
    EXPECT_EQ(peer.peer->ReceiveAll(received, 4), 4);
    EXPECT_EQ(std::string(received, 4), "\x81\x02hi");

    // An orderly shutdown is the end of the byte stream, and stays so; the reader ends the
    // connection once it has handled what it holds.
    peer.peer->Close();
    EXPECT_EQ(StreamTestPeer::read(*stream, target), kWebSocketStreamEnded);
    EXPECT_EQ(StreamTestPeer::read(*stream, target), kWebSocketStreamEnded);
    // Reading at the end adds nothing to the target.
    EXPECT_EQ(streamTestBytes(target), "hello");
    EXPECT_TRUE(stream->getConnection()->isConnected());

    // The output has one holder at a time and becomes free only through `releaseOutput`.
    EXPECT_TRUE(stream->takeOutput());
    EXPECT_FALSE(stream->takeOutput());
    stream->releaseOutput();
    EXPECT_TRUE(stream->takeOutput());
    EXPECT_TRUE(stream->startClosing());
    // Only the first call gets true, so the closing can be started once.
    EXPECT_FALSE(stream->startClosing());
}

TEST(WebSocketStreamTest, ResetPeerDisconnects)
{
    LibraryScope scope;
    SmartPointer<WebSocketStream> stream(AVU_NEW WebSocketStream(URLInfo(String("wss://127.0.0.1/"))));
    EXPECT_TRUE(stream->isSecure());
    StreamTestPeer peer(*stream);
    ASSERT_TRUE(peer.peer);
    // Zero linger turns the close into a reset, which the stream must treat as an error, unlike
    // the orderly shutdown in the test above.
    EXPECT_TRUE(peer.peer->SetLinger(true));
    EXPECT_TRUE(peer.peer->SetLingerTime(0));
    peer.peer->Close();

    WebSocketBuffer target;
    EXPECT_EQ(StreamTestPeer::read(*stream, target), kWebSocketReadError);
    EXPECT_FALSE(stream->getConnection()->isConnected());
    EXPECT_TRUE(scope.lines().contains("Disconnecting connection."));
    // The logged state still says connected, so it is written before the flag is cleared.
    EXPECT_TRUE(scope.lines().contains("---- WEBSOCKET [BEGIN] ----\nHost: 127.0.0.1\nConnected: true"));

    WebSocketBuffer frame("\x81\x02hi", 4);
    EXPECT_EQ(stream->writeStream(frame), kWebSocketWriteError);
}

TEST(WebSocketStreamTest, AFastPeerWaitsInItsSocketNotInTheReceiveBuffer)
{
    LibraryScope scope;
    SmartPointer<WebSocketStream> stream(AVU_NEW WebSocketStream(URLInfo(String("ws://127.0.0.1/"))));
    StreamTestPeer peer(*stream);
    ASSERT_TRUE(peer.peer);
    // Three-byte text frames, as many as the sockets take at once.
    std::string frames;
    for (int i = 0; i < 30000; ++i)
        frames += "\x81\x01x";
    // One thread both sends and reads, so a blocking send would hang as soon as the socket buffers
    // are full. Non-blocking, the loop below ends there or after all 90000 bytes.
    ASSERT_TRUE(peer.peer->SetNonBlocking());
    size_t sent = 0;
    for (int count;
         sent < frames.size() &&
         (count = peer.peer->Send(frames.data() + sent, static_cast<int>(frames.size() - sent))) > 0;)
        sent += static_cast<size_t>(count);
    // The test proves something only if more data is waiting than one read can take.
    ASSERT_GT(sent, 2u * WebSocketStream::kReadChunk);

    WebSocketReadWorker worker; // not started: the test runs its passes
    worker.registerStream(stream);
    StreamTestPeer::waitReadable(*stream);
    for (int pass = 0; pass < 40; ++pass)
    {
        worker.run();
        // At most one read and the start of a frame.
        EXPECT_LE(stream->getReadBuffer()->getSize(), WebSocketStream::kReadChunk + 2u) << pass;
    }
    // Forty passes queue forty messages although far more frames have arrived: a pass does not
    // hand on everything it could read.
    EXPECT_EQ(stream->getConnection()->getPendingCount(), 40);
}

TEST(WebSocketStreamTest, ClosePayloadAndCertificateTimes)
{
    // The status code comes first, high byte first (1002 is 0x03EA, 1000 is 0x03E8), followed by
    // its name as the reason.
    const SmartPointer<WebSocketBuffer> close = buildClosePayload(1002);
    EXPECT_EQ(streamTestBytes(*close), std::string("\x03\xEA") + "PROTOCOL_ERROR");
    EXPECT_EQ(streamTestBytes(*buildClosePayload(1000)), std::string("\x03\xE8") + "NORMAL");

    struct Case
    {
        const char* time;
        const char* text;
    };
    // Two-digit years split as in X.509 UTCTime: 99 is 1999, 49 is 2049. Missing seconds count as
    // 00; a text that is too short or has month 13 gives the error text.
    const Case cases[] = {
        {"991231235959Z", "1999-12-31 23:59:59 GMT"},
        {"491231235959Z", "2049-12-31 23:59:59 GMT"},
        {"0001021304Z", "2000-01-02 13:04:00 GMT"},
        {"9913", "Invalid Time Received from certificate."},
        {"991331235959Z", "Invalid Time Received from certificate."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(certificateTimeText(c.time)), c.text) << c.time;
}

} // namespace
} // namespace avuservices
