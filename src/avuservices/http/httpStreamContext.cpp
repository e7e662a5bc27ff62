#include "avuservices/http/httpStreamContext.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

HttpStreamContext::HttpStreamContext() : m_state(AVU_NEW State()) {}

HttpStreamContext::HttpStreamContext(const HttpBuffer& buffer) : HttpStreamContext()
{
    m_state->pending.push_back(buffer);
}

HttpStreamContext& HttpStreamContext::operator=(const HttpStreamContext& other)
{
    if (m_state.get() != other.m_state.get())
        m_state = other.m_state;
    return *this;
}

void HttpStreamContext::pushBuffer(const HttpBuffer& buffer)
{
    State& state = *m_state;
    const bool complete = state.complete.load();
    const bool canceled = state.canceled.load();
    AVU_ASSERT(!complete, "Request is complete, can't push buffer");
    AVU_ASSERT(!canceled, "Request is canceled, can't push buffer");
    if (complete || canceled)
        return;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.listener)
        state.listener->pushBuffer(buffer);
    else
        state.pending.push_back(buffer);
}

HttpBuffer HttpStreamContext::popBuffer()
{
    State& state = *m_state;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.canceled.load())
    {
        if (state.pending.empty())
            return HttpBuffer();
        const HttpBuffer front = state.pending.front();
        state.pending.pop_front();
        return front;
    }
    if (state.complete.load())
    {
        AVU_ASSERT(false, "Request is complete, can't pop buffer");
        return HttpBuffer();
    }
    // Nothing is transferring yet: there is no finished buffer to give back.
    return state.listener ? state.listener->popBuffer() : HttpBuffer();
}

int32_t HttpStreamContext::getNotification()
{
    SmartPointer<HttpStreamNotificationListener> listener;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        listener = m_state->notificationListener;
    }
    if (!listener)
        return HttpStreamNotification::None;
    const SmartPointer<HttpStreamNotification> notification = listener->popNotification();
    if (!notification)
        return HttpStreamNotification::None;
    const int32_t type = notification->type;
    return type >= HttpStreamNotification::SizeKnown && type <= HttpStreamNotification::WaitingForBuffer
               ? type
               : HttpStreamNotification::None;
}

void HttpStreamContext::setNotificationListener(const SmartPointer<HttpStreamNotificationListener>& listener)
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (m_state->notificationListener.get() != listener.get())
        m_state->notificationListener = listener;
}

} // namespace avuservices
