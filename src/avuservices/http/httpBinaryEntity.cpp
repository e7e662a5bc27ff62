#include "avuservices/http/httpBinaryEntity.hpp"

#include "avuservices/log/logMacros.hpp"

#include <algorithm>
#include <cstring>

namespace avuservices
{

HttpEntityBuffer::HttpEntityBuffer(char* pointer, uint32_t length) : data(pointer), size(length)
{
    AVU_ASSERT(pointer != nullptr || length == 0, "Size is not 0 and pointer is NULL");
}

HttpBinaryEntity::HttpBinaryEntity(const String& text) : HttpEntity(Binary)
{
    resize(static_cast<uint32_t>(text.getLength()));
    if (m_size)
        std::memcpy(m_data, text.getUtf8(), m_size);
}

HttpEntityBuffer& HttpBinaryEntity::getBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length)
{
    if (uint64_t(offset) + length > m_size)
    {
        AVU_ASSERT(false,
                   "HttpBinaryEntity cannot get buffer of size " << length << " at position " << offset);
        out = HttpEntityBuffer();
        return out;
    }
    out = HttpEntityBuffer(m_data ? m_data + offset : nullptr, length);
    return out;
}

HttpEntityBuffer& HttpBinaryEntity::getWriteBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length)
{
    const uint64_t end = uint64_t(offset) + length;
    if (end > UINT32_MAX)
    {
        AVU_ASSERT(false, "HttpBinaryEntity cannot grow to " << end << " bytes");
        out = HttpEntityBuffer();
        return out;
    }
    if (end > m_size)
        resize(static_cast<uint32_t>(end));
    if (m_size < end)
    {
        out = HttpEntityBuffer();
        return out;
    }
    out = HttpEntityBuffer(m_data + offset, length);
    return out;
}

void HttpBinaryEntity::resize(uint32_t newSize)
{
    if (newSize == m_size)
        return;
    char* block = newSize ? allocateArray<char>(newSize, 1, __FILE__, __LINE__) : nullptr;
    if (newSize && !block)
        return;
    if (block && m_data)
        std::memcpy(block, m_data, std::min(newSize, m_size));
    releaseBuffer();
    m_data = block;
    m_size = newSize;
}

void HttpBinaryEntity::releaseBuffer()
{
    if (m_data)
        deleteArray(m_data, __FILE__, __LINE__);
    m_data = nullptr;
    m_size = 0;
}

} // namespace avuservices
