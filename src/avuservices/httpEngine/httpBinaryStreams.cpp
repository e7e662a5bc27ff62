#include "avuservices/httpEngine/httpBinaryStreams.hpp"

#include "avuservices/httpEngine/httpClientRequestData.hpp"
#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

template <class Base>
bool HttpBinaryStream<Base>::isPaused() const
{
    HTTPClientRequestData* record = getRequestData();
    return record && record->isPaused();
}

template <class Base>
void HttpBinaryStream<Base>::pushBuffer(const HttpBuffer& buffer)
{
    ScopedCS lock(m_lock);
    AVU_LOG(Debug, HttpInternal, "Pushing one buffer");
    m_queue.push(HttpBuffer{buffer.data, buffer.size, 0});
    m_waiting = false;
}

template <class Base>
HttpBuffer HttpBinaryStream<Base>::popBuffer()
{
    ScopedCS lock(m_lock);
    AVU_LOG(Debug, HttpInternal, "Popping one buffer");
    m_popped = true;
    return m_queue.pop();
}

template class HttpBinaryStream<HTTPReader>;
template class HttpBinaryStream<HTTPWriter>;

HTTPBinaryReader::HTTPBinaryReader(int32_t expectedSize)
    : HttpBinaryStream<HTTPReader>("HTTPBinaryReader read lock"), m_expectedSize(expectedSize)
{
}

bool HTTPBinaryReader::isReadComplete()
{
    ScopedCS lock(m_lock);
    AVU_ASSERT(m_totalRead <= m_expectedSize, "Read more byte then expected");
    return m_totalRead == m_expectedSize;
}

int32_t HTTPBinaryReader::read(char* destination, size_t requested, size_t& copied)
{
    ScopedCS lock(m_lock);
    m_waiting = false;
    copied = 0;
    if (requested == 0)
    {
        AVU_LOG(Debug, HttpInternal, "Requested 0 bytes to read");
        return HttpStreamDone;
    }
    if (isReadComplete())
    {
        AVU_LOG(Debug, HttpInternal,
                "Read is complete '" << m_totalRead << "' on '" << m_expectedSize << "'");
        return HttpStreamDone;
    }
    // Only what the declared size still allows is sent.
    const size_t allowed = std::min<size_t>(requested, static_cast<size_t>(m_expectedSize - m_totalRead));
    const size_t n = m_queue.read(destination, allowed);
    if (n == 0)
    {
        AVU_LOG(Debug, HttpInternal,
                "Requested '" << requested << "' bytes to read, but the buffer is empty");
        m_waiting = true;
        return HttpStreamNotNow;
    }
    m_totalRead += static_cast<int32_t>(n);
    m_position += static_cast<int64_t>(n);
    AVU_LOG(Debug, HttpInternal, "Read '" << n << "' bytes of the '" << requested << "' requested");
    AVU_LOG(Debug, HttpInternal, "Total read bytes is '" << m_totalRead << "' on '" << m_expectedSize << "'");
    copied = n;
    return HttpStreamDone;
}

bool HTTPBinaryReader::seek(int64_t offset, int32_t origin)
{
    ScopedCS lock(m_lock);
    if (m_popped)
    {
        AVU_LOG(Error, HttpInternal, "HTTPBinaryReader cannot seek since previous buffer have been popped!");
        return false;
    }
    int64_t target = 0;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = m_position + offset;
    else if (origin == 2)
    {
        AVU_ASSERT(offset <= 0, "Offset must be negative with SEEK_END!");
        target = m_expectedSize + offset;
    }
    if (target < 0)
    {
        AVU_LOG(Error, HttpInternal, "HTTPBinaryReader cannot seek since past the start of the data!");
        return false;
    }
    if (!m_queue.seek(static_cast<size_t>(target)))
        return false;
    m_position = target;
    m_totalRead = static_cast<int32_t>(target);
    return true;
}

int32_t HTTPBinaryWriter::write(const char* source, size_t count)
{
    ScopedCS lock(m_lock);
    m_waiting = false;
    if (count == 0)
    {
        AVU_LOG(Debug, HttpInternal, "Received 0 bytes");
        return HttpStreamDone;
    }
    if (m_queue.isFull())
    {
        AVU_LOG(Debug, HttpInternal, "Received '" << count << "', but the buffer is already full");
        m_waiting = true;
        return HttpStreamNotNow;
    }
    const size_t skip = std::min(m_skip, count);
    if (skip)
        AVU_LOG(Debug, HttpInternal, "Skipping '" << skip << "' bytes");
    const size_t written = m_queue.write(source + skip, count - skip);
    m_totalWritten += written;
    AVU_LOG(Debug, HttpInternal, "Wrote '" << written << "' bytes of the '" << count << "' available");
    AVU_LOG(Debug, HttpInternal, "Total written bytes is '" << m_totalWritten << "'");
    if (written + skip == count)
    {
        AVU_LOG(Debug, HttpInternal, "Wrote every received byte '" << written << "' on '" << count << "'");
        m_skip = 0;
        return HttpStreamDone;
    }
    if (written == 0)
        return HttpStreamFailure;
    m_skip += written;
    AVU_LOG(Debug, HttpInternal, "Buffer is full, next write will skip '" << m_skip << "' bytes");
    m_waiting = true;
    return HttpStreamNotNow;
}

} // namespace avuservices
