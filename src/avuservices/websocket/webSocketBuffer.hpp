#pragma once

// The bytes of one websocket message, one frame being built, or the raw reads of a stream.

#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/log/string.hpp"

#include <cstddef>
#include <cstdint>

namespace avuservices
{

// Message types; a data frame's opcode is the type of the buffer it carries.
enum WebSocketFrameType : int32_t
{
    WebSocketText = 1,
    WebSocketBinary = 2,
};

class WebSocketBuffer : public RefCountedObject
{
public:
    // The largest buffer: sizes are 32-bit.
    static constexpr size_t kMaxSize = 0xFFFFFFFFu;

    WebSocketBuffer() = default;
    WebSocketBuffer(const void* data, size_t size) { append(data, size); }

    const uint8_t* getData() const noexcept { return m_bytes.data(); }
    uint8_t* getData() noexcept { return m_bytes.data(); }
    size_t getSize() const noexcept { return m_bytes.size(); }
    int32_t getType() const noexcept { return m_type; }
    void setType(int32_t type) noexcept { m_type = type; }

    // False (and nothing appended) when the result would pass kMaxSize.
    bool append(const void* data, size_t size);
    // Grows to `size` bytes, the new ones zero; false as append.
    bool resize(size_t size);
    // Removes `count` bytes (at most all) from the front.
    void trimFront(size_t count);

private:
    Vector<uint8_t> m_bytes;
    int32_t m_type = WebSocketBinary;
};

// A text message: the text's UTF-8 bytes without a terminator.
class TextBuffer : public WebSocketBuffer
{
public:
    explicit TextBuffer(const String& text);
};

} // namespace avuservices
