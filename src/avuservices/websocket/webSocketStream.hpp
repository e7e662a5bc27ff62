#pragma once

// The byte stream under one websocket connection: a non-blocking TCP socket, the buffer the read
// worker appends to, and the output and closing flags the write and close jobs share.

#include "avuservices/http/urlInfo.hpp"
#include "avuservices/http/httpCertificateValidator.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/websocket/tcpSocket.hpp"
#include "avuservices/websocket/webSocketBuffer.hpp"
#include "avuservices/websocket/webSocketConnection.hpp"
#include "avuservices/websocket/webSocketReadProcessor.hpp"

#include <atomic>
#include <mutex>
#include <cstddef>
#include <cstdint>

typedef struct ssl_st SSL;

namespace avuservices
{

// Status of a read or a write: done, nothing to do yet, the peer ended its byte stream (no more
// bytes will come), or a failure that ended the connection.
constexpr int32_t kWebSocketStreamDone = 0;
constexpr int32_t kWebSocketStreamPending = -1;
constexpr int32_t kWebSocketStreamEnded = -2;
constexpr int32_t kWebSocketWriteError = 3076;
constexpr int32_t kWebSocketReadError = 3077;

class WebSocketStream : public RefCountedObject
{
public:
    // Bytes read from the socket per call at most.
    static constexpr int kReadChunk = 16384;

    // A new connection for `url` and a non-blocking socket without Nagle's delay.
    explicit WebSocketStream(const URLInfo& url);
    ~WebSocketStream() override;

    // Drops the TLS session and the socket and starts over on a fresh socket set up as the
    // constructor does (a redirect never reuses the old host's connection).
    void resetSocket();
    // Closes the socket (the TLS session goes with it).
    void closeSocket();

    const SmartPointer<WebSocketConnection>& getConnection() const { return m_connection; }
    TcpSocket& getSocket() { return m_socket; }
    // The URL's scheme is exactly "wss".
    bool isSecure() const;

    const SmartPointer<WebSocketBuffer>& getReadBuffer() const { return m_readBuffer; }
    void resetReadBuffer();

    // Appends what the socket holds (one chunk at most) to `target`: 0 when bytes came, -1 when
    // none were there, -2 once the peer has shut its side down (TCP end of stream, or the TLS
    // close alert), 3077 when the socket failed, which also marks the connection disconnected.
    // The caller ends the connection after -2, once it has handled the bytes it holds. Never
    // blocks.
    int32_t readStream(WebSocketBuffer& target);
    // Sends what the socket takes of `frame` and drops the sent bytes from it: 0 once it is empty,
    // -1 while bytes remain, 3076 when the socket failed (the connection is then disconnected).
    int32_t writeStream(WebSocketBuffer& frame);

    // The output belongs to one write at a time: true when this call took it.
    bool takeOutput() { return !m_writeInProgress.exchange(true, std::memory_order_acq_rel); }
    void releaseOutput() { m_writeInProgress.store(false, std::memory_order_release); }
    // Starts this side's closing handshake once: true for the call that started it.
    bool startClosing() { return !m_closingStarted.exchange(true, std::memory_order_acq_rel); }
    bool isClosingStarted() const { return m_closingStarted.load(std::memory_order_acquire); }

    void setStreamValue(int32_t value) { m_streamValue = value; }
    int32_t getStreamValue() const { return m_streamValue; }
    void setMaxMessageSize(size_t bytes) { m_maxMessageSize = bytes; }
    size_t getMaxMessageSize() const { return m_maxMessageSize; }

    // Pongs owed to the peer and not sent yet, at most `setMaxPendingPongs`: `takePongSlot` is
    // false when all are taken; a pong's write gives its slot back when it ends.
    void setMaxPendingPongs(uint32_t count) { m_maxPendingPongs.store(count, std::memory_order_relaxed); }
    bool takePongSlot();
    void releasePongSlot() { m_pendingPongs.fetch_sub(1, std::memory_order_acq_rel); }
    uint32_t getPendingPongs() const { return m_pendingPongs.load(std::memory_order_acquire); }

    // TLS over the connected socket: `secureHandshake` makes the session (0, or 3074 when it
    // cannot), each `connectSecure` runs one round of the client handshake (0 done, -1 again,
    // 3074 failed). The server must present a chain the trusted authorities sign, for the URL's
    // host, that the certificate validator accepts.
    int32_t secureHandshake();
    int32_t connectSecure();
    bool usesTls() const { return m_ssl != nullptr; }
    HttpCertificateValidator& getCertificateValidator() { return m_certificateValidator; }

private:
    void disconnect(const char* method, const char* what);
    int32_t readSecure(WebSocketBuffer& target);
    void setUpSocket();
    void freeTls();

    SmartPointer<WebSocketConnection> m_connection;
    std::atomic<bool> m_closingStarted{false};
    std::atomic<bool> m_writeInProgress{false};
    int32_t m_streamValue = 0;
    size_t m_maxMessageSize = WebSocketReadProcessor::kDefaultMaxMessageSize;
    std::atomic<uint32_t> m_pendingPongs{0};
    std::atomic<uint32_t> m_maxPendingPongs{WebSocketReadProcessor::kDefaultMaxPendingPongs};
    TcpSocket m_socket;
    SmartPointer<WebSocketBuffer> m_readBuffer;
    HttpCertificateValidator m_certificateValidator;
    SSL* m_ssl = nullptr;
    // A TLS session is read by the reader thread and written by job threads: one call at a time.
    std::mutex m_tlsLock;
};

// 0 for a finished TLS call, -1 when it wants more input or output, else `code` (logged).
int32_t reportWebSocketSslError(SSL* ssl, int value, int32_t code);

// The body of a close frame: the code in network order, then its name.
SmartPointer<WebSocketBuffer> buildClosePayload(int16_t code);

// "YYYY-MM-DD hh:mm:ss GMT" for a certificate's two-digit-year time text.
String certificateTimeText(const char* time);

} // namespace avuservices
