#pragma once
// A request or response body held in one block of the library allocator. Views of its bytes are
// `HttpEntityBuffer` values; a write view past the end grows the block to exactly that end.
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/types/string.hpp"

#include <cstdint>

namespace avuservices
{

struct HttpEntityBuffer
{
    HttpEntityBuffer() = default;
    // A null pointer with a non-zero size is reported (and kept as given).
    HttpEntityBuffer(char* pointer, uint32_t length);

    char* data = nullptr;
    uint32_t size = 0;
};

class HttpBinaryEntity : public RootObject
{
public:
    HttpBinaryEntity() = default;
    // A copy of the text's bytes.
    explicit HttpBinaryEntity(const String& text);
    virtual ~HttpBinaryEntity() { releaseBuffer(); }
    HttpBinaryEntity(const HttpBinaryEntity&) = delete;
    HttpBinaryEntity& operator=(const HttpBinaryEntity&) = delete;

    virtual int32_t getSize() const noexcept { return static_cast<int32_t>(m_size); }
    // A view of up to `length` bytes at `offset` (empty past the end).
    virtual HttpEntityBuffer& getBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length);
    // A view of `length` bytes at `offset`, the block grown to the end of that range first.
    virtual HttpEntityBuffer& getWriteBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length);

    // A block of exactly the new size holding the old bytes up to the smaller size; 0 frees it.
    void resize(uint32_t newSize);
    void releaseBuffer();

private:
    char* m_data = nullptr;
    uint32_t m_size = 0;
};

} // namespace avuservices
