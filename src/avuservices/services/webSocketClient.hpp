#pragma once

// The facade's websocket client: opens connections, writes messages, hands out what arrived and
// closes connections. Every operation checks its arguments, then runs as a job of the client's
// own job manager; a connection is known to the client from its open until it is found
// disconnected.

#include "avuservices/http/proxyInfo.hpp"
#include "avuservices/http/httpHeader.hpp"
#include "avuservices/http/urlInfo.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/websocket/webSocketBuffer.hpp"
#include "avuservices/websocket/webSocketConnection.hpp"
#include "avuservices/websocket/webSocketHandshake.hpp"
#include "avuservices/websocket/webSocketReadWorker.hpp"
#include "avuservices/websocket/webSocketStream.hpp"

#include <cstdint>
#include <mutex>

namespace avuservices
{

class JobManager;

// A connection handle that is null or not one of this client's.
constexpr int32_t kWebSocketInvalidConnection = 3073;
// A connection that is not, or no longer, connected.
constexpr int32_t kWebSocketDisconnected = 3075;

class WebSocketClient final : public ServiceClient
{
public:
    // Jobs of one client processing at once at most.
    static constexpr uint16_t kMaxJobs = 10;

    // Its opened connections go to the read worker that `readWorker` finds when the handshake ends.
    WebSocketClient(ServiceHub& facade, WebSocketReadWorkerSource readWorker);
    ~WebSocketClient() override;

    AsyncResult<SmartPointer<WebSocketConnection>> openConnection(const URLInfo& url,
                                                                  const HttpHeader& extraHeaders,
                                                                  const WebSocketConfig& config,
                                                                  const ProxyInfo& proxy);
    AsyncResult<void> closeConnection(const SmartPointer<WebSocketConnection>& connection);
    // The oldest message that arrived on the connection, or null; never waits.
    SmartPointer<WebSocketBuffer> readStream(const SmartPointer<WebSocketConnection>& connection);
    AsyncResult<void> writeStream(const SmartPointer<WebSocketConnection>& connection,
                                  const SmartPointer<WebSocketBuffer>& buffer);

    // Makes every later open use `stream` and its connection (a test seam).
    void setPresetStream(const SmartPointer<WebSocketStream>& stream);
    static void setWebSocketStream(ServiceHub& facade, const SmartPointer<WebSocketStream>& stream);

    // Connections the client knows.
    size_t getConnectionCount();

private:
    struct Entry
    {
        SmartPointer<WebSocketConnection> connection;
        SmartPointer<WebSocketStream> stream;
        // The open in progress keeps its entry although the connection is not connected yet.
        AsyncResultBase open{String()};
    };

    void cleanupConnections();
    // True when `connection` is connected and this client's; otherwise the result is completed.
    bool validateConnection(const SmartPointer<WebSocketConnection>& connection, AsyncResultBase& result,
                            SmartPointer<WebSocketStream>* stream);

    std::mutex m_lock;
    Map<WebSocketConnection*, Entry> m_connections;
    JobManager* m_jobManager;
    WebSocketReadWorkerSource m_readWorker;
    SmartPointer<WebSocketStream> m_presetStream;
};

} // namespace avuservices
