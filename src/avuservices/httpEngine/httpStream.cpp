/*
 * Feeds an upload from a string and gathers an answer into another. The reader copies from its
 * position and moves on by what it copied; a seek may put that position outside the text, and read
 * copes with it. The writer only appends, and refuses a whole write rather than keep part of it.
 */
#include "avuservices/httpEngine/httpStream.hpp"

#include "avuservices/log/logMacros.hpp"

#include <algorithm>
#include <cstring>

namespace avuservices
{

int32_t HTTPStringReader::read(char* destination, size_t requested, size_t& copied)
{
    const int64_t length = static_cast<int64_t>(m_text.size());
    // A position before the start or past the end leaves nothing to read. With 10 bytes and
    // position 8, a request for 5 yields 2 and the next one yields 0, still with HttpStreamDone.
    const int64_t left = m_position < length && m_position >= 0 ? length - m_position : 0;
    const size_t n = std::min<size_t>(requested, static_cast<size_t>(left));
    AVU_LOG(Debug, HttpInternal,
            "StringData Request Sending " << requested << " bytes"
                                          << ". Reading " << n << " at " << m_position);
    if (n)
        std::memcpy(destination, m_text.data() + m_position, n);
    m_position += static_cast<int64_t>(n);
    AVU_LOG(Debug, HttpInternal, "StringData New Read position: " << m_position);
    copied = n;
    return HttpStreamDone;
}

bool HTTPStringReader::seek(int64_t offset, int32_t origin)
{
    // From the end, only offsets of 0 or less are accepted: -4 on a 10-byte text gives position 6.
    if (origin == 2 && offset > 0)
    {
        AVU_LOG(Error, HttpInternal, "HTTPStringReader cannot seek past the end of the string.");
        AVU_ASSERT(false, "Offset must be negative with SEEK_END!");
        return false;
    }
    if (origin == 0)
        m_position = offset;
    else if (origin == 1)
        m_position += offset;
    else if (origin == 2)
        m_position = static_cast<int64_t>(m_text.size()) + offset;
    return true;
}

int32_t HTTPStringWriter::write(const char* source, size_t count)
{
    if (count > m_limit - m_text.size())
    {
        AVU_LOG(Error, HttpInternal, "Http response larger than " << m_limit << " bytes.");
        return HttpStreamFailure;
    }
    m_text.append(source, count);
    return HttpStreamDone;
}

} // namespace avuservices
