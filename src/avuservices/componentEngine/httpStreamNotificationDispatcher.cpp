/*
 * Keeps one state per lent buffer, keyed by the address of its memory, and turns state changes
 * into notifications on a queue. addBuffer enters a buffer as InUse, update moves it on to
 * WaitingPop as the transfer advances, and popBuffer removes it. The waiting flag links update,
 * which sets it, with addBuffer, which clears it. No lock is taken here, so callers have to
 * serialize their calls.
 */
#include "avuservices/componentEngine/httpStreamNotificationDispatcher.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{
namespace
{

String bufferAddressText(uintptr_t address)
{
    return String::formatText("0x%llx", static_cast<unsigned long long>(address));
}

} // namespace

const char* HttpStreamNotificationDispatcher::getBufferStateName(int32_t state) noexcept
{
    switch (state)
    {
        case InUse:
            return "In use";
        case Available:
            return "Available";
        case WaitingPop:
            return "Waiting pop";
        default:
            return "Unknown";
    }
}

HttpStreamNotificationDispatcher::HttpStreamNotificationDispatcher(
    const SmartPointer<HttpStreamEntity>& entity)
    : m_entity(entity), m_notifications(AVU_NEW HttpStreamNotificationQueue(kNotificationExpiryMs))
{
}

void HttpStreamNotificationDispatcher::addBuffer(const HttpEntityBuffer& buffer)
{
    // emplace leaves an existing entry alone, so lending a known address again does not put a
    // WaitingPop buffer back to InUse.
    const bool inserted = m_bufferStates.emplace(key(buffer.data), InUse).second;
    AVU_ASSERT(inserted, "Buffer info already present : " << bufferAddressText(key(buffer.data)));
    m_waitingNotified = false;
}

void HttpStreamNotificationDispatcher::popBuffer(const char* data)
{
    const auto found = m_bufferStates.find(key(data));
    if (found == m_bufferStates.end())
    {
        AVU_ASSERT(false, "No buffer info for buffer : " << bufferAddressText(key(data)));
        return;
    }
    // A wrong state is only logged: the entry is erased anyway, because the caller takes the
    // memory back in either case.
    if (found->second != WaitingPop)
        AVU_LOG(Error, Http,
                "Poping a buffer that is not waiting to be popped, state is : "
                    << getBufferStateName(found->second));
    m_bufferStates.erase(found);
}

void HttpStreamNotificationDispatcher::update(uint32_t position)
{
    for (const HttpEntityBuffer& buffer : m_entity->getCompletedBuffers(position))
    {
        const auto found = m_bufferStates.find(key(buffer.data));
        if (found == m_bufferStates.end())
        {
            AVU_ASSERT(false, "No buffer info for buffer : " << bufferAddressText(key(buffer.data)));
            continue;
        }
        // A buffer already in WaitingPop is left as it is, so it is not announced a second time.
        if (found->second == InUse)
            found->second = Available;
    }
    for (auto& [address, state] : m_bufferStates)
        if (state == Available)
        {
            state = WaitingPop;
            pushNotification(HttpStreamNotification::BufferReady);
        }
    const int32_t size = m_entity->getSize();
    // A size of 0 or less never counts as the end. With size 100, position 100 is the end and no
    // further buffer is requested.
    const bool atEnd = size > 0 && position >= uint32_t(size);
    // The range is half open: with buffers covering 0 to 50, position 49 is covered and position
    // 50 needs a new buffer.
    const bool covered = m_entity->hasBuffers() && position >= m_entity->getFirstPosition() &&
                         uint64_t(position) < m_entity->getEndPosition();
    const bool needBuffer = !(atEnd || covered);
    // While the flag is set, no second WaitingForBuffer goes out; the flag falls here once the
    // position is covered or at the end.
    if (m_waitingNotified)
    {
        if (!needBuffer)
            m_waitingNotified = false;
        return;
    }
    if (needBuffer)
    {
        pushNotification(HttpStreamNotification::WaitingForBuffer);
        m_waitingNotified = true;
    }
}

void HttpStreamNotificationDispatcher::finalize()
{
    // Buffers already announced are skipped, so finalize adds at most one BufferReady for a
    // buffer.
    for (auto& [address, state] : m_bufferStates)
        if (state != WaitingPop)
        {
            state = WaitingPop;
            pushNotification(HttpStreamNotification::BufferReady);
        }
}

void HttpStreamNotificationDispatcher::pushNotification(int32_t type)
{
    m_notifications->pushNotification(HttpStreamNotification(type));
}

int32_t HttpStreamNotificationDispatcher::getBufferState(const char* data) const
{
    const auto found = m_bufferStates.find(key(data));
    return found == m_bufferStates.end() ? -1 : found->second;
}

} // namespace avuservices
