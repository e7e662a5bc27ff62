#pragma once

// Opens one websocket: connects the stream's socket (to the server, or to an HTTP proxy that
// then tunnels with CONNECT), runs TLS for "wss", sends the upgrade request and checks the reply,
// following up to five redirects, each on a new socket. On success the connection is marked
// connected and its stream goes to the read worker. Every step is non-blocking: a step that
// cannot go on yet runs again 10 ms later, until the configured handshake time-out has passed
// since the job was made; a peer that closes the connection before the reply is whole fails the
// open at once.

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/websocket/webSocketConnection.hpp"
#include "avuservices/websocket/webSocketHandshake.hpp"
#include "avuservices/websocket/webSocketReadWorker.hpp"
#include "avuservices/websocket/webSocketStream.hpp"

#include <cstdint>

namespace avuservices
{

class JobWebSocketOpenConnection final : public JobSequence<SmartPointer<WebSocketConnection>>
{
public:
    // Milliseconds between two tries of a step that could not go on.
    static constexpr uint64_t kRetryDelayMs = 10;
    // A reply header block larger than this is refused instead of being collected without end.
    static constexpr size_t kMaxReplyBytes = 64u * 1024u;

    JobWebSocketOpenConnection(const SmartPointer<WebSocketStream>& stream, const HttpHeader& extraHeaders,
                               const WebSocketConfig& config, const ProxyInfo& proxy,
                               const AsyncResult<SmartPointer<WebSocketConnection>>& result,
                               WebSocketReadWorkerSource readWorker);

private:
    using StepRoutine = void (JobWebSocketOpenConnection::*)();

    void connect();
    void waitConnection();
    void reportConnection();
    void startProxyRequest();
    void writeProxyRequest();
    void waitProxyConnection();
    void secureConnect();
    void waitSecureConnection();
    void startHandshakeRequest();
    void writeHandshakeRequest();
    void receiveHandshakeResponse();
    void reportOutcome();

    void waitFor(StepRoutine step, const char* description);
    void next(StepRoutine step, const char* description);
    // Logs `message` at Error, closes the socket and ends the job with 3074 (or `code`).
    void fail(const String& message, int32_t code = kWebSocketOpenError);
    const char* targetHost() const;
    uint16_t targetPort() const;

    SmartPointer<WebSocketStream> m_stream;
    WebSocketReadWorkerSource m_readWorker;
    WebSocketHandshakeRequest m_request;
    // Steady-clock time (nanoseconds) after which the open fails, and the time-out for the log.
    uint64_t m_deadline;
    uint64_t m_timeoutMs;
    SmartPointer<WebSocketBuffer> m_ioBuffer;
    bool m_useProxy;
    ProxyInfo m_proxy;
    int32_t m_redirects = 0;
};

} // namespace avuservices
