/*
 * Holds received messages between the code that reads the socket and the caller that consumes
 * them. Messages go into a notification queue and come out through the one listener the
 * constructor creates, which also supplies the counts and weights. Without a queue a push fails;
 * without a listener a pop yields null and the counts are zero.
 */
#include "avuservices/websocket/webSocketConnection.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

// The queue calls this to weigh an entry: a 100-byte message weighs 164, one without a buffer 64.
// Under the default limit of 33554432 bytes, at most 524288 empty messages can wait.
uint64_t weighMessage(const WebSocketMessageNotification& message)
{
    return WebSocketConnection::kQueuedMessageOverhead + (message.buffer ? message.buffer->getSize() : 0);
}

} // namespace

WebSocketConnection::WebSocketConnection(const URLInfo& url)
    : m_url(url),
      m_queue(AVU_NEW NotificationQueue<WebSocketMessageNotification>(kMessageLifetimeMs, &weighMessage))
{
    if (m_queue)
        m_listener = m_queue->createListener();
}

WebSocketConnection::~WebSocketConnection()
{
    if (m_queue && m_listener)
        m_queue->removeListener(*m_listener);
}

bool WebSocketConnection::pushData(const SmartPointer<WebSocketBuffer>& message)
{
    AVU_LOG(Debug, Websocket, "avuservices::WebSocketConnection::pushData Pushing WebsocketBuffer.");
    if (!m_queue)
        return false;
    // Relaxed order is enough, since the limit is a lone number that publishes no other data. It
    // is read once, so the warning names the limit that was applied.
    const uint64_t limit = m_maxQueuedBytes.load(std::memory_order_relaxed);
    if (m_queue->pushNotificationWithin(WebSocketMessageNotification(message), limit))
        return true;
    AVU_LOG(Warning, Websocket,
            "avuservices::WebSocketConnection::pushData Unread messages would exceed " << limit << " bytes.");
    return false;
}

uint64_t WebSocketConnection::getQueuedBytes()
{
    return m_listener ? m_listener->weighPending() : 0;
}

SmartPointer<WebSocketBuffer> WebSocketConnection::popData()
{
    if (!m_listener)
        return SmartPointer<WebSocketBuffer>();
    const SmartPointer<WebSocketMessageNotification> popped = m_listener->popNotification();
    if (!popped)
        return SmartPointer<WebSocketBuffer>();
    AVU_LOG(Debug, Websocket, "avuservices::WebSocketConnection::popData Popping a WebsocketBuffer.");
    return popped->buffer;
}

int32_t WebSocketConnection::getPendingCount()
{
    return m_listener ? static_cast<int32_t>(m_listener->countPending()) : 0;
}

String WebSocketConnection::dump()
{
    StringStream out;
    out << "\n---- WEBSOCKET [BEGIN] ----\n"
        << "Host: " << m_url.host << "\n"
        << "Connected: " << (isConnected() ? "true" : "false") << "\n"
        << "Data available: " << (getPendingCount() != 0 ? "true" : "false") << "\n"
        << "\n---- WEBSOCKET [END] ----\n";
    return out.getString();
}

} // namespace avuservices
