#pragma once
// Request and response bodies. An entity tells its size and hands out views (`HttpEntityBuffer`) of
// its bytes at a position. `HttpBinaryEntity` holds the body in one block of the library allocator;
// a write view past the end grows the block to exactly that end.
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/log/string.hpp"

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

// Shared through `SmartPointer`; the kind tells the engine which entity it holds.
class HttpEntity : public RefCountedObject
{
public:
    enum Kind : int32_t
    {
        Binary = 0,
        Stream = 1,
    };

    explicit HttpEntity(int32_t kind) noexcept : m_kind(kind) {}

    int32_t getKind() const noexcept { return m_kind; }
    virtual int32_t getSize() const noexcept = 0;
    virtual HttpEntityBuffer& getBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length) = 0;
    virtual HttpEntityBuffer& getWriteBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length) = 0;

private:
    int32_t m_kind;
};

class HttpBinaryEntity : public HttpEntity
{
public:
    HttpBinaryEntity() noexcept : HttpEntity(Binary) {}
    // A copy of the text's bytes.
    explicit HttpBinaryEntity(const String& text);
    ~HttpBinaryEntity() override { releaseBuffer(); }

    int32_t getSize() const noexcept override { return static_cast<int32_t>(m_size); }
    // A view of `length` bytes at `offset`; a range past the end is reported and gives the empty view.
    HttpEntityBuffer& getBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length) override;
    // A view of `length` bytes at `offset`, the block grown to the end of that range first. A range
    // ending past 4 GiB is reported and gives the empty view.
    HttpEntityBuffer& getWriteBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length) override;

    // A block of exactly the new size holding the old bytes up to the smaller size; 0 frees it.
    void resize(uint32_t newSize);
    void releaseBuffer();

private:
    char* m_data = nullptr;
    uint32_t m_size = 0;
};

} // namespace avuservices
