#pragma once
// Follows every buffer lent to a streamed request (in use, available once the transfer passed it,
// waiting to be popped once the caller was told) and tells the caller through its notification
// queue when a buffer can be popped and when the transfer needs another one.
#include "avuservices/componentEngine/httpStreamEntity.hpp"
#include "avuservices/http/httpStreamContext.hpp"

namespace avuservices
{

class HttpStreamNotificationDispatcher : public RootObject
{
public:
    enum BufferState : int32_t
    {
        InUse = 0,
        Available = 1,
        WaitingPop = 2,
    };
    static constexpr uint64_t kNotificationExpiryMs = 60000;

    static const char* getBufferStateName(int32_t state) noexcept;

    explicit HttpStreamNotificationDispatcher(const SmartPointer<HttpStreamEntity>& entity);

    // A buffer lent again is reported and keeps its entry; a push ends a wait for a buffer.
    void addBuffer(const HttpEntityBuffer& buffer);
    // Forgets the buffer (reported when the caller was not told it may pop it).
    void popBuffer(const char* data);
    // The transfer reached `position`: passed buffers are announced, and a transfer standing where
    // no buffer covers it asks for one, once until the next push.
    void update(uint32_t position);
    // Every buffer still held is announced as ready to pop.
    void finalize();
    void pushNotification(int32_t type);

    const SmartPointer<HttpStreamNotificationQueue>& getQueue() const noexcept { return m_notifications; }
    bool isWaitingNotified() const noexcept { return m_waitingNotified; }
    // -1 when the buffer is unknown.
    int32_t getBufferState(const char* data) const;

private:
    static uintptr_t key(const char* data) noexcept { return reinterpret_cast<uintptr_t>(data); }

    Map<uintptr_t, int32_t> m_bufferStates;
    bool m_waitingNotified = false;
    SmartPointer<HttpStreamEntity> m_entity;
    SmartPointer<HttpStreamNotificationQueue> m_notifications;
};

} // namespace avuservices
