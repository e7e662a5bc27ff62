/*
 * Moves body bytes between an entity's buffers and the transfer. Reader and writer each ask the
 * entity for a window at their position, copy what fits and advance by that count, so a short
 * count is normal. The curl wrapper sits on the writer and remembers how much of the current chunk
 * is stored, so the same chunk must be offered until its write returns true.
 */
#include "avuservices/componentEngine/httpEntityReader.hpp"

#include "avuservices/log/logMacros.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace avuservices
{

uint32_t HttpEntityReader::read(char* destination, uint32_t capacity)
{
    const uint32_t wanted = std::min(capacity, getRemaining());
    if (!destination || wanted == 0)
        return 0;
    HttpEntityBuffer window;
    m_entity->getBuffer(window, m_position, wanted);
    if (!window.data || window.size == 0)
        return 0;
    // The window may be smaller or larger than asked for; the lesser size keeps the copy inside
    // both buffers.
    const uint32_t count = std::min(window.size, wanted);
    std::memcpy(destination, window.data, count);
    m_position += count;
    if (m_progress)
        m_progress->bytesSent += count;
    return count;
}

bool HttpEntityReader::seek(int64_t offset, int origin)
{
    AVU_ASSERT(origin == SEEK_SET, "Only SEEK_SET is currently supported");
    if (offset < 0)
        return false;
    const int64_t size = m_entity->getSize();
    // An empty body has no byte to stand on: its position stays at the start.
    const int64_t last = size > 0 ? size - 1 : 0;
    m_position = static_cast<uint32_t>(std::min(offset, last));
    return true;
}

uint32_t HttpEntityReader::getRemaining() const noexcept
{
    const int64_t size = m_entity->getSize();
    // Comparing first matters because the result is unsigned: a size below the position would wrap
    // to a huge count.
    return size > int64_t(m_position) ? static_cast<uint32_t>(size - m_position) : 0;
}

uint32_t HttpEntityWriter::write(const char* source, uint32_t length)
{
    AVU_ASSERT(source != nullptr, "Buffer is NULL");
    if (!source || length == 0)
        return 0;
    HttpEntityBuffer window;
    m_entity->getWriteBuffer(window, m_position, length);
    if (!window.data || window.size == 0)
        return 0;
    const uint32_t count = std::min(window.size, length);
    std::memcpy(window.data, source, count);
    m_position += count;
    if (m_progress)
        m_progress->bytesReceived += count;
    return count;
}

bool HttpWriterWrapperCurl::write(const char* chunk, uint32_t length)
{
    const String prefix = m_context->getLogPrefix();
    AVU_LOG(Debug, Http, prefix << "Writer received '" << length << "' bytes");
    uint32_t written = 0;
    if (m_skip > 0)
    {
        AVU_LOG(Debug, Http, prefix << "Skipping '" << m_skip << "' bytes");
        // The whole chunk is offered again, so with 60 of 100 bytes stored the copy starts at byte
        // 60 and passes 40.
        written = m_skip < length ? m_writer.write(chunk + m_skip, length - m_skip) : 0;
    }
    else
        written = m_writer.write(chunk, length);
    AVU_LOG(Debug, Http, prefix << "Wrote '" << written << "' bytes of the '" << length << "' available");
    // Done in one go, or completed by this part: 40 written plus 60 skipped is 100.
    if (written == length || uint64_t(written) + m_skip == length)
    {
        m_skip = 0;
        return true;
    }
    if (written == 0)
        return false;
    // Skips add up over several pauses: 60, then 20 more, makes 80.
    m_skip += written;
    AVU_LOG(Debug, Http,
            prefix << "Not enough space to write everything, next write will skip '" << m_skip << "' bytes");
    return false;
}

} // namespace avuservices
