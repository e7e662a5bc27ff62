#include "avuservices/httpEngine/httpBufferQueue.hpp"

#include "avuservices/log/logMacros.hpp"

#include <algorithm>
#include <cstring>

namespace avuservices
{

void HttpBufferQueue::push(const HttpBuffer& buffer)
{
    ScopedCS lock(m_lock);
    m_entries.push_back(buffer);
}

HttpBuffer HttpBufferQueue::pop()
{
    ScopedCS lock(m_lock);
    if (m_entries.empty())
        return HttpBuffer();
    const HttpBuffer front = m_entries.front();
    m_entries.pop_front();
    return front;
}

size_t HttpBufferQueue::size()
{
    ScopedCS lock(m_lock);
    return m_entries.size();
}

bool HttpBufferQueue::isEmpty()
{
    return size() == 0;
}

bool HttpBufferQueue::isFull()
{
    ScopedCS lock(m_lock);
    return std::none_of(m_entries.begin(), m_entries.end(),
                        [](const HttpBuffer& buffer) { return buffer.processed < buffer.size; });
}

size_t HttpBufferQueue::getCompletedCount()
{
    ScopedCS lock(m_lock);
    size_t completed = 0;
    while (completed < m_entries.size() && m_entries[completed].processed >= m_entries[completed].size)
        ++completed;
    return completed;
}

size_t HttpBufferQueue::write(const char* source, size_t count)
{
    return copy(const_cast<char*>(source), count, true);
}

size_t HttpBufferQueue::read(char* destination, size_t count)
{
    return copy(destination, count, false);
}

size_t HttpBufferQueue::copy(char* outside, size_t count, bool intoBuffers)
{
    ScopedCS lock(m_lock);
    size_t done = 0;
    for (HttpBuffer& buffer : m_entries)
    {
        if (done == count)
            break;
        const size_t n = std::min(static_cast<size_t>(buffer.size - buffer.processed), count - done);
        if (n == 0)
            continue;
        if (intoBuffers)
            std::memcpy(buffer.data + buffer.processed, outside + done, n);
        else
            std::memcpy(outside + done, buffer.data + buffer.processed, n);
        buffer.processed += static_cast<int32_t>(n);
        done += n;
    }
    return done;
}

bool HttpBufferQueue::seek(size_t position)
{
    ScopedCS lock(m_lock);
    if (m_entries.empty())
    {
        AVU_LOG(Warning, HttpInternal, "HttpBufferQueue cannot seek : The queue is empty!");
        return false;
    }
    size_t total = 0;
    for (const HttpBuffer& buffer : m_entries)
        total += static_cast<size_t>(buffer.size);
    if (total < position)
    {
        AVU_LOG(Warning, HttpInternal, "HttpBufferQueue cannot seek past the current size of the stream");
        return false;
    }
    size_t passed = 0;
    for (HttpBuffer& buffer : m_entries)
    {
        const size_t size = static_cast<size_t>(buffer.size);
        const size_t at = position > passed ? std::min(size, position - passed) : 0;
        buffer.processed = static_cast<int32_t>(at);
        passed += size;
    }
    return true;
}

} // namespace avuservices
