#pragma once

// The object callers hold for one websocket: whether it is usable, and the whole messages that
// arrived and wait to be read. The waiting messages are bounded by bytes, so that a peer cannot
// fill the memory of a caller that reads slowly or not at all.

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
    // What one waiting message costs beside its bytes (its buffer and queue entry), so that a
    // flood of empty messages is bounded too.
    static constexpr uint64_t kQueuedMessageOverhead = 64;
    // Bytes of waiting messages (each with the overhead above) unless a configuration says more.
    static constexpr uint64_t kDefaultMaxQueuedBytes = 32u * 1024u * 1024u;

    explicit WebSocketConnection(const URLInfo& url);
    ~WebSocketConnection() override;

    bool isConnected() const { return m_connected.load(std::memory_order_acquire); }
    void setConnected(bool connected) { m_connected.store(connected, std::memory_order_release); }
    const URLInfo& getURL() const { return m_url; }
    // Only while the connection is being opened (a redirect moves it).
    void setURL(const URLInfo& url) { m_url = url; }

    // Queues one message; false (nothing queued) when the waiting messages would then weigh more
    // than the limit.
    bool pushData(const SmartPointer<WebSocketBuffer>& message);
    void setMaxQueuedBytes(uint64_t bytes) { m_maxQueuedBytes.store(bytes, std::memory_order_relaxed); }
    // What the waiting messages weigh: their bytes plus the overhead of each.
    uint64_t getQueuedBytes();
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
    std::atomic<uint64_t> m_maxQueuedBytes{kDefaultMaxQueuedBytes};
};

} // namespace avuservices
