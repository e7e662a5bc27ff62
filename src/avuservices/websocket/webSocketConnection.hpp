#pragma once

// The object callers hold for one websocket: whether it is usable, and the whole messages that
// arrived and wait to be read.

#include "avuservices/http/urlInfo.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/notifications/notificationQueue.hpp"
#include "avuservices/websocket/webSocketBuffer.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

// One received message in the connection's queue.
class WebSocketMessageNotification : public RefCountedObject
{
public:
    explicit WebSocketMessageNotification(SmartPointer<WebSocketBuffer> message) : buffer(std::move(message))
    {
    }
    WebSocketMessageNotification(const WebSocketMessageNotification& other)
        : RefCountedObject(), buffer(other.buffer)
    {
    }

    SmartPointer<WebSocketBuffer> buffer;
};

class WebSocketConnection : public RefCountedObject
{
public:
    // Messages not read within this time are dropped.
    static constexpr uint64_t kMessageLifetimeMs = 60000;

    explicit WebSocketConnection(const URLInfo& url);
    ~WebSocketConnection() override;

    bool isConnected() const { return m_connected.load(std::memory_order_acquire); }
    void setConnected(bool connected) { m_connected.store(connected, std::memory_order_release); }
    const URLInfo& getURL() const { return m_url; }
    // Only while the connection is being opened (a redirect moves it).
    void setURL(const URLInfo& url) { m_url = url; }

    void pushData(const SmartPointer<WebSocketBuffer>& message);
    // The oldest message still waiting, or null.
    SmartPointer<WebSocketBuffer> popData();
    // Messages waiting: always the queue's own count, so expired messages are not counted.
    int32_t getPendingCount();

    // The block the logs show when the connection goes down.
    String dump();

private:
    std::atomic<bool> m_connected{false};
    URLInfo m_url;
    SmartPointer<NotificationQueue<WebSocketMessageNotification>> m_queue;
    SmartPointer<NotificationListener<WebSocketMessageNotification>> m_listener;
};

} // namespace avuservices
