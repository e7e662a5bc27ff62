/*
 * Keeps a byte vector under a fixed size cap: appending grows it through resize and then copies,
 * and a text buffer is an append plus a type mark.
 */
#include "avuservices/websocket/webSocketBuffer.hpp"

#include <cstring>

namespace avuservices
{

bool WebSocketBuffer::append(const void* data, size_t size)
{
    if (size == 0)
        return true;
    // Compares with the room left instead of adding first, because a sum of two sizes could wrap
    // around and slip under the cap.
    if (!data || size > kMaxSize - m_bytes.size())
        return false;
    const size_t old = m_bytes.size();
    if (!resize(old + size))
        return false;
    std::memcpy(m_bytes.data() + old, data, size);
    return true;
}

bool WebSocketBuffer::resize(size_t size)
{
    if (size > kMaxSize)
        return false;
    m_bytes.resize(size);
    return true;
}

void WebSocketBuffer::trimFront(size_t count)
{
    if (count >= m_bytes.size())
        m_bytes.clear();
    else
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

TextBuffer::TextBuffer(const String& text)
{
    append(text.getUtf8(), text.getLength());
    setType(WebSocketText);
}

} // namespace avuservices
