#include "avuservices/services/webSocketClient.hpp"

#include "avuservices/services/serviceHub.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/websocket/jobWebSocketCloseConnection.hpp"
#include "avuservices/websocket/jobWebSocketOpenConnection.hpp"
#include "avuservices/websocket/jobWebSocketWriteStream.hpp"

#include <cstring>

namespace avuservices
{

WebSocketClient::WebSocketClient(ServiceHub& facade, WebSocketReadWorkerSource readWorker)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(kMaxJobs)), m_readWorker(readWorker)
{
}

WebSocketClient::~WebSocketClient()
{
    AVU_DELETE(m_jobManager);
    m_presetStream.reset();
    m_connections.clear();
}

void WebSocketClient::cleanupConnections()
{
    for (auto it = m_connections.begin(); it != m_connections.end();)
    {
        const Entry& entry = it->second;
        if (entry.connection->isConnected() || entry.open.isProcessing())
        {
            ++it;
            continue;
        }
        AVU_LOG(Debug, Websocket,
                "avuservices::WebsocketClient_BF::cleanupConnections Removing disconnected websocket to "
                    << entry.connection->getURL().toDisplayString());
        it = m_connections.erase(it);
    }
}

size_t WebSocketClient::getConnectionCount()
{
    std::lock_guard guard(m_lock);
    cleanupConnections();
    return m_connections.size();
}

bool WebSocketClient::validateConnection(const SmartPointer<WebSocketConnection>& connection,
                                         AsyncResultBase& result, SmartPointer<WebSocketStream>* stream)
{
    cleanupConnections();
    if (!connection)
    {
        result.setToComplete(ErrorDetails(kWebSocketInvalidConnection,
                                          String("Websocket connnection is invalid. You should only pass "
                                                 "connection coming from websockeClient::openConnection")));
        return false;
    }
    if (!connection->isConnected())
    {
        AVU_LOG(Error, Websocket,
                "avuservices::WebsocketClient_BF::validateConnection Websocket connection is disconnected.");
        result.setToComplete(
            ErrorDetails(kWebSocketDisconnected, String("Websocket connection is disconnected.")));
        return false;
    }
    const auto found = m_connections.find(connection.get());
    if (found == m_connections.end())
    {
        result.setToComplete(ErrorDetails(kWebSocketInvalidConnection,
                                          String("Websocket connnection is invalid. You should only pass "
                                                 "connection coming from websockeClient::openConnection")));
        return false;
    }
    if (stream)
        *stream = found->second.stream;
    return !result.hasFailed() && !result.isCanceled();
}

AsyncResult<SmartPointer<WebSocketConnection>> WebSocketClient::openConnection(const URLInfo& url,
                                                                               const HttpHeader& extraHeaders,
                                                                               const WebSocketConfig& config,
                                                                               const ProxyInfo& proxy)
{
    std::lock_guard guard(m_lock);
    cleanupConnections();
    AsyncResult<SmartPointer<WebSocketConnection>> result(
        String("avuservices::WebSocketClient::openConnection"));
    if (std::strcmp(url.scheme.getUtf8(), "ws") != 0 && std::strcmp(url.scheme.getUtf8(), "wss") != 0)
        AVU_LOG(Error, Websocket,
                "avuservices::WebsocketClient_BF::validateURL Scheme "
                    << url.scheme
                    << ":// is unexpected. URL should begin explicitly with either ws:// or wss://");
    const ErrorDetails valid = validateWebSocketURL(url);
    if (valid.code != 0)
    {
        result.setToComplete(valid);
        return result;
    }
    SmartPointer<WebSocketStream> stream = m_presetStream;
    if (!stream)
        stream = SmartPointer<WebSocketStream>(AVU_NEW WebSocketStream(url));
    Entry& entry = m_connections[stream->getConnection().get()];
    entry.connection = stream->getConnection();
    entry.stream = stream;
    entry.open = result;
    launchAsyncJob(
        *m_jobManager, result,
        AVU_NEW JobWebSocketOpenConnection(stream, extraHeaders, config, proxy, result, m_readWorker));
    return result;
}

AsyncResult<void> WebSocketClient::closeConnection(const SmartPointer<WebSocketConnection>& connection)
{
    std::lock_guard guard(m_lock);
    AsyncResult<void> result(String("avuservices::WebSocketClient::closeConnection"));
    if (connection && !connection->isConnected())
    {
        AVU_LOG(Warning, Websocket,
                "avuservices::WebSocketClient::closeConnection Connection already disconnected.");
        result.setToComplete(ErrorDetails(0, String("Connection already disconnected.")));
        return result;
    }
    SmartPointer<WebSocketStream> stream;
    if (validateConnection(connection, result, &stream))
        launchAsyncJob(*m_jobManager, result, AVU_NEW JobWebSocketCloseConnection(stream, result));
    return result;
}

SmartPointer<WebSocketBuffer> WebSocketClient::readStream(const SmartPointer<WebSocketConnection>& connection)
{
    std::lock_guard guard(m_lock);
    AsyncResult<void> check(String("avuservices::WebSocketClient::readStream"));
    if (!validateConnection(connection, check, nullptr))
    {
        AVU_LOG(Error, Websocket, "avuservices::WebSocketClient::readStream Error" << check.getError());
        return SmartPointer<WebSocketBuffer>();
    }
    if (connection->getPendingCount() == 0)
    {
        AVU_LOG(Debug, Websocket,
                "avuservices::WebSocketClient::readStream No data available. Returning empty pointer.");
        return SmartPointer<WebSocketBuffer>();
    }
    return connection->popData();
}

AsyncResult<void> WebSocketClient::writeStream(const SmartPointer<WebSocketConnection>& connection,
                                               const SmartPointer<WebSocketBuffer>& buffer)
{
    std::lock_guard guard(m_lock);
    AsyncResult<void> result(String("avuservices::WebSocketClient::writeStream"));
    if (!buffer)
    {
        result.setToComplete(ErrorDetails(
            kWebSocketWriteError, String("avuservices::WebsocketClient_BF::validateWriteBuffer: Trying to "
                                         "send an invalid websocketBuffer.")));
        return result;
    }
    SmartPointer<WebSocketStream> stream;
    if (validateConnection(connection, result, &stream))
        launchAsyncJob(*m_jobManager, result, AVU_NEW JobWebSocketWriteStream(stream, buffer, result));
    return result;
}

void WebSocketClient::setPresetStream(const SmartPointer<WebSocketStream>& stream)
{
    std::lock_guard guard(m_lock);
    m_presetStream = stream;
    if (!stream)
        return;
    Entry& entry = m_connections[stream->getConnection().get()];
    entry.connection = stream->getConnection();
    entry.stream = stream;
}

void WebSocketClient::setWebSocketStream(ServiceHub& facade, const SmartPointer<WebSocketStream>& stream)
{
    if (WebSocketClient* client = facade.getWebSocketClient())
        client->setPresetStream(stream);
}

} // namespace avuservices
