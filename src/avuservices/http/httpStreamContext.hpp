#pragma once
// The caller's handle on one streamed request. The caller pushes its buffers, reads the stream's
// notifications and pops the buffers the transfer is done with; every copy of a context shares one
// state, so the request's copy, the transfer side's copy and the caller's copy see the same
// buffers, flags and notifications. The transfer side plugs in as a `HttpStreamListener`.
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/notifications/notificationQueue.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace avuservices
{

class HTTPEngine;

// A caller's buffer: its memory (owned by the caller), capacity and the bytes the transfer wrote
// into it (download) or took from it (upload). All zero: no buffer.
struct HttpBuffer
{
    char* data = nullptr;
    int32_t size = 0;
    int32_t processed = 0;

    bool isNone() const noexcept { return data == nullptr && size == 0 && processed == 0; }
};

class HttpStreamNotification final : public RefCountedObject
{
public:
    enum Type : int32_t
    {
        None = 0,
        SizeKnown = 1,
        BufferReady = 2,
        WaitingForBuffer = 3,
    };

    explicit HttpStreamNotification(int32_t notificationType) : type(notificationType) {}
    HttpStreamNotification(const HttpStreamNotification& other) : RefCountedObject(), type(other.type) {}

    int32_t type;
};

using HttpStreamNotificationQueue = NotificationQueue<HttpStreamNotification>;
using HttpStreamNotificationListener = NotificationListener<HttpStreamNotification>;

class HttpStreamListener
{
public:
    virtual ~HttpStreamListener() = default;
    virtual void pushBuffer(const HttpBuffer& buffer) = 0;
    virtual HttpBuffer popBuffer() = 0;
    virtual void setHttpEngine(HTTPEngine* engine) = 0;
    virtual void setHttpHandle(int32_t handle) = 0;
};

class HttpStreamContext
{
public:
    // The shared state. Its lock guards the pending buffers and the listener: a listener is never
    // called after it detached itself.
    class State final : public RefCountedObject
    {
    public:
        std::mutex lock;
        SmartPointer<HttpStreamNotificationListener> notificationListener;
        std::atomic<bool> complete{false};
        std::atomic<bool> canceled{false};
        std::atomic<int32_t> totalSize{0};
        Deque<HttpBuffer> pending;
        HttpStreamListener* listener = nullptr;
        // Set once a transfer took the context: a context serves one request.
        bool used = false;
    };

    HttpStreamContext();
    explicit HttpStreamContext(const HttpBuffer& buffer);
    HttpStreamContext(const HttpStreamContext& other) = default;
    HttpStreamContext& operator=(const HttpStreamContext& other);
    virtual ~HttpStreamContext() = default;

    void pushBuffer(const HttpBuffer& buffer);
    HttpBuffer popBuffer();
    // The oldest unread notification's type (removed), or 0.
    int32_t getNotification();
    void setNotificationListener(const SmartPointer<HttpStreamNotificationListener>& listener);
    int32_t getTotalSize() const noexcept { return m_state->totalSize.load(); }
    int32_t getContentLength() const noexcept { return getTotalSize(); }
    bool isComplete() const noexcept { return m_state->complete.load(); }
    bool isCanceled() const noexcept { return m_state->canceled.load(); }
    State& getState() const noexcept { return *m_state; }

private:
    SmartPointer<State> m_state;
};

} // namespace avuservices
