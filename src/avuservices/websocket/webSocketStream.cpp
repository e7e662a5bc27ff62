#include "avuservices/websocket/webSocketStream.hpp"

#include "avuservices/http/websocketFrames.hpp"
#include "avuservices/log/logMacros.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace avuservices
{

WebSocketStream::WebSocketStream(const URLInfo& url) : m_connection(AVU_NEW WebSocketConnection(url))
{
    resetReadBuffer();
    setUpSocket();
    m_certificateValidator.prepare(url);
}

WebSocketStream::~WebSocketStream()
{
    AVU_LOG(Debug, Websocket, "avuservices::WebSocketStream::~WebSocketStream Releasing Connection.");
    freeTls();
}

void WebSocketStream::setUpSocket()
{
    AVU_VERIFY(m_socket.SetNonBlocking());
    AVU_VERIFY(m_socket.SetDelay(false));
    AVU_VERIFY(m_socket.SetReceiveBufferSize(kReadChunk));
}

void WebSocketStream::resetSocket()
{
    closeSocket();
    if (m_socket.Create())
        setUpSocket();
}

void WebSocketStream::closeSocket()
{
    freeTls();
    m_socket.Close();
}

bool WebSocketStream::isSecure() const
{
    return m_connection && std::strcmp(m_connection->getURL().scheme.getUtf8(), "wss") == 0;
}

void WebSocketStream::resetReadBuffer()
{
    m_readBuffer = SmartPointer<WebSocketBuffer>(AVU_NEW WebSocketBuffer());
}

void WebSocketStream::disconnect(const char* method, const char* what)
{
    if (!m_connection)
        return;
    AVU_LOG(Debug, Websocket, method << " " << what << m_connection->dump() << "\n");
    m_connection->setConnected(false);
}

int32_t WebSocketStream::readStream(WebSocketBuffer& target)
{
    if (m_ssl)
        return readSecure(target);
    // The reader thread and the writing jobs share the socket: each call keeps its own error.
    SocketError error = SocketNoError;
    bool readable = false;
    if (!socketSelectOne(&readable, nullptr, nullptr, m_socket.GetHandle(), 0, error))
    {
        AVU_LOG(Debug, Websocket,
                "avuservices::WebSocketStream::readStream error while processing TcpSocket::Select(): "
                    << socketErrorText(error));
        disconnect("avuservices::WebSocketStream::readStream", "Disconnecting connection.");
        return kWebSocketReadError;
    }
    if (!readable)
        return kWebSocketStreamPending;
    char chunk[kReadChunk];
    const int count = socketReceive(chunk, kReadChunk, m_socket.GetHandle(), error);
    if (count < 0)
    {
        if (error == SocketWouldBlock)
            return kWebSocketStreamPending;
        AVU_LOG(Debug, Websocket,
                "avuservices::WebSocketStream::readStream Socket error. " << socketErrorText(error));
        disconnect("avuservices::WebSocketStream::readStream", "Disconnecting connection.");
        return kWebSocketReadError;
    }
    if (count == 0)
    {
        AVU_LOG(Debug, Websocket, "avuservices::WebSocketStream::readStream The peer closed the connection.");
        return kWebSocketStreamEnded;
    }
    AVU_LOG(Debug, Websocket, "avuservices::WebSocketStream::readStream Receiving " << count << " bytes.");
    if (!target.append(chunk, static_cast<size_t>(count)))
    {
        disconnect("avuservices::WebSocketStream::readStream", "Read buffer full. Disconnecting connection.");
        return kWebSocketReadError;
    }
    return kWebSocketStreamDone;
}

int32_t WebSocketStream::writeStream(WebSocketBuffer& frame)
{
    if (frame.getSize() == 0)
        return kWebSocketStreamDone;
    const size_t size = frame.getSize();
    const int length = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    int count = 0;
    if (m_ssl)
    {
        int32_t status = kWebSocketStreamDone;
        {
            std::lock_guard guard(m_tlsLock);
            ERR_clear_error();
            count = SSL_write(m_ssl, frame.getData(), length);
            if (count <= 0)
                status = reportWebSocketSslError(m_ssl, count, kWebSocketWriteError);
        }
        if (status == kWebSocketStreamPending)
            return status;
        if (status != kWebSocketStreamDone)
        {
            disconnect("avuservices::WebSocketStream::writeStream", "Disconnecting connection: ");
            return kWebSocketWriteError;
        }
    }
    else
    {
        SocketError error = SocketNoError;
        count =
            socketSend(reinterpret_cast<const char*>(frame.getData()), length, m_socket.GetHandle(), error);
        if (count < 0)
        {
            if (error == SocketWouldBlock)
                return kWebSocketStreamPending;
            disconnect("avuservices::WebSocketStream::writeStream", "Disconnecting connection: ");
            return kWebSocketWriteError;
        }
    }
    frame.trimFront(static_cast<size_t>(count));
    AVU_LOG(Debug, Websocket,
            "avuservices::WebSocketStream::writeStream Sent " << count << " bytes. " << frame.getSize()
                                                              << " bytes remaining in the buffer.");
    return frame.getSize() == 0 ? kWebSocketStreamDone : kWebSocketStreamPending;
}

int32_t WebSocketStream::readSecure(WebSocketBuffer& target)
{
    std::unique_lock guard(m_tlsLock);
    // Bytes the session already decrypted do not show on the socket.
    if (SSL_pending(m_ssl) == 0)
    {
        SocketError error = SocketNoError;
        bool readable = false;
        if (!socketSelectOne(&readable, nullptr, nullptr, m_socket.GetHandle(), 0, error))
        {
            disconnect("avuservices::WebSocketStream::readStream", "Disconnecting connection.");
            return kWebSocketReadError;
        }
        if (!readable)
            return kWebSocketStreamPending;
    }
    char chunk[kReadChunk];
    ERR_clear_error();
    const int count = SSL_read(m_ssl, chunk, kReadChunk);
    if (count <= 0 && SSL_get_error(m_ssl, count) == SSL_ERROR_ZERO_RETURN)
    {
        AVU_LOG(Debug, Websocket,
                "avuservices::WebSocketStream::readStream The peer closed the TLS session.");
        return kWebSocketStreamEnded;
    }
    if (count <= 0)
    {
        const int32_t status = reportWebSocketSslError(m_ssl, count, kWebSocketReadError);
        guard.unlock();
        if (status == kWebSocketReadError)
            disconnect("avuservices::WebSocketStream::readStream", "Disconnecting connection.");
        return status == kWebSocketStreamDone ? kWebSocketStreamPending : status;
    }
    guard.unlock();
    AVU_LOG(Debug, Websocket, "avuservices::WebSocketStream::readStream Receiving " << count << " bytes.");
    if (!target.append(chunk, static_cast<size_t>(count)))
    {
        disconnect("avuservices::WebSocketStream::readStream", "Read buffer full. Disconnecting connection.");
        return kWebSocketReadError;
    }
    return kWebSocketStreamDone;
}

bool WebSocketStream::takePongSlot()
{
    const uint32_t limit = m_maxPendingPongs.load(std::memory_order_relaxed);
    uint32_t pending = m_pendingPongs.load(std::memory_order_acquire);
    do
    {
        if (pending >= limit)
            return false;
    } while (!m_pendingPongs.compare_exchange_weak(pending, pending + 1, std::memory_order_acq_rel));
    return true;
}

SmartPointer<WebSocketBuffer> buildClosePayload(int16_t code)
{
    const char* reason = getWebsocketCloseStatusName(code);
    const size_t length = std::strlen(reason);
    AVU_VERIFY(length <= 125);
    SmartPointer<WebSocketBuffer> payload(AVU_NEW WebSocketBuffer());
    const uint8_t bytes[2] = {static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8),
                              static_cast<uint8_t>(code)};
    payload->append(bytes, 2);
    payload->append(reason, length);
    return payload;
}

String certificateTimeText(const char* time)
{
    const size_t length = time ? std::strlen(time) : 0;
    bool digits = length >= 10;
    for (size_t i = 0; digits && i < 10; ++i)
        digits = std::isdigit(static_cast<unsigned char>(time[i])) != 0;
    auto pair = [time](size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
    if (!digits || pair(2) < 1 || pair(2) > 12)
        return "Invalid Time Received from certificate.";
    int year = pair(0);
    if (year < 50)
        year += 100;
    year += 1900;
    int seconds = 0;
    if (length >= 12 && std::isdigit(static_cast<unsigned char>(time[10])) &&
        std::isdigit(static_cast<unsigned char>(time[11])))
        seconds = pair(10);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %s", year, pair(2), pair(4), pair(6),
                  pair(8), seconds, time[length - 1] == 'Z' ? "GMT" : "");
    return String(text);
}

} // namespace avuservices
