#include "avuservices/componentEngine/httpStreamEntity.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

void HttpStreamEntity::setSize(int32_t size)
{
    AVU_ASSERT(m_declaredSize == 0, "HttpStreamEntity size already set");
    m_declaredSize = size;
}

bool HttpStreamEntity::pushBuffer(const HttpEntityBuffer& buffer)
{
    if (buffer.size == 0 || getEndPosition() + buffer.size > uint64_t(UINT32_MAX) + 1)
    {
        AVU_ASSERT(false, "HttpStreamEntity cannot queue a buffer of size " << buffer.size << " at position "
                                                                            << getEndPosition());
        return false;
    }
    m_buffers.push_back(buffer);
    m_covered += buffer.size;
    return true;
}

HttpEntityBuffer HttpStreamEntity::popBuffer()
{
    if (m_buffers.empty())
        return HttpEntityBuffer();
    const HttpEntityBuffer front = m_buffers.front();
    m_buffers.pop_front();
    m_firstPosition += front.size;
    m_covered -= front.size;
    return front;
}

Vector<HttpEntityBuffer> HttpStreamEntity::getCompletedBuffers(uint32_t position) const
{
    Vector<HttpEntityBuffer> completed;
    if (position < m_firstPosition)
        return completed;
    const bool pastDeclaredEnd = m_declaredSize > 0 && position >= uint32_t(m_declaredSize);
    uint64_t start = m_firstPosition;
    for (const HttpEntityBuffer& buffer : m_buffers)
    {
        if (!pastDeclaredEnd && position < start + buffer.size)
            break;
        completed.push_back(buffer);
        start += buffer.size;
    }
    return completed;
}

HttpEntityBuffer& HttpStreamEntity::getBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length)
{
    out = HttpEntityBuffer();
    const bool withinDeclared = m_declaredSize == 0 || offset < uint32_t(m_declaredSize);
    if (withinDeclared && !covers(offset))
        return out;
    uint64_t start = m_firstPosition;
    for (const HttpEntityBuffer& buffer : m_buffers)
    {
        if (offset >= start && offset < start + buffer.size)
        {
            const uint32_t skip = static_cast<uint32_t>(offset - start);
            const uint32_t rest = buffer.size - skip;
            out = HttpEntityBuffer(buffer.data + skip, length < rest ? length : rest);
            return out;
        }
        start += buffer.size;
    }
    AVU_ASSERT(false, "HttpStreamEntity failed to find at position : " << offset);
    return out;
}

HttpEntityBuffer& HttpStreamEntity::getWriteBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length)
{
    return getBuffer(out, offset, length);
}

} // namespace avuservices
