#pragma once
// A body that streams through buffers the caller lends: a moving window over a queue of buffers in
// stream order. What the queue covers is kept as its total size, so the covered range is
// [first position, first position + covered - 1]; ranges are computed in 64 bits and a buffer that
// would take the stream past 4 GiB is refused, as is an empty buffer.
#include "avuservices/http/httpBinaryEntity.hpp"
#include "avuservices/memory/containers.hpp"

#include <cstdint>

namespace avuservices
{

class HttpStreamEntity : public HttpEntity
{
public:
    // Download bodies: size unknown (0) until `setSize`.
    HttpStreamEntity() noexcept : HttpEntity(Stream) {}
    // Upload bodies: the size the request declares.
    explicit HttpStreamEntity(int32_t declaredSize) noexcept
        : HttpEntity(Stream), m_declaredSize(declaredSize)
    {
    }

    int32_t getSize() const noexcept override { return m_declaredSize; }
    // Reported when the size was already set; the new value is kept.
    void setSize(int32_t size);

    // False (and reported) for an empty buffer or one that would pass 4 GiB of stream.
    bool pushBuffer(const HttpEntityBuffer& buffer);
    // The front buffer, removed; the empty view when none is queued.
    HttpEntityBuffer popBuffer();
    // The queued buffers the transfer is done with at `position`, front first (not removed).
    Vector<HttpEntityBuffer> getCompletedBuffers(uint32_t position) const;

    // The rest of the buffer holding `offset`, capped at `length`; empty when nothing covers it.
    HttpEntityBuffer& getBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length) override;
    HttpEntityBuffer& getWriteBuffer(HttpEntityBuffer& out, uint32_t offset, uint32_t length) override;

    uint32_t getFirstPosition() const noexcept { return m_firstPosition; }
    // One past the last byte the queue covers.
    uint64_t getEndPosition() const noexcept { return uint64_t(m_firstPosition) + m_covered; }
    bool hasBuffers() const noexcept { return !m_buffers.empty(); }

private:
    bool covers(uint64_t position) const noexcept
    {
        return position >= m_firstPosition && position < getEndPosition();
    }

    Deque<HttpEntityBuffer> m_buffers;
    uint32_t m_firstPosition = 0;
    uint64_t m_covered = 0;
    int32_t m_declaredSize = 0;
};

} // namespace avuservices
