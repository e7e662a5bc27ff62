#pragma once
// Walk an entity for a transfer: the reader hands the request body out from its position, the
// writer stores the response body at its position. Both count what they move into the request's
// progress record when given one.
#include "avuservices/componentEngine/httpEngineComponent.hpp"

#include <cstdint>

namespace avuservices
{

class HttpEntityReader : public RootObject
{
public:
    explicit HttpEntityReader(const SmartPointer<HttpEntity>& entity, HttpProgress* progress = nullptr)
        : m_entity(entity), m_progress(progress)
    {
    }

    // Copies at most `capacity` bytes from the position, stops at the entity's end; 0 when no byte
    // is available there yet.
    uint32_t read(char* destination, uint32_t capacity);
    // Only offsets from the start are supported; the position never passes the last byte.
    bool seek(int64_t offset, int origin);
    // What is left to send: size - position, 0 once the position reached the size.
    uint32_t getRemaining() const noexcept;
    uint32_t getPosition() const noexcept { return m_position; }

private:
    uint32_t m_position = 0;
    SmartPointer<HttpEntity> m_entity;
    HttpProgress* m_progress;
};

class HttpEntityWriter : public RootObject
{
public:
    explicit HttpEntityWriter(const SmartPointer<HttpEntity>& entity, HttpProgress* progress = nullptr)
        : m_entity(entity), m_progress(progress)
    {
    }

    // Stores what the entity has room for at the position (0 when it has none yet).
    uint32_t write(const char* source, uint32_t length);
    uint32_t getPosition() const noexcept { return m_position; }

private:
    uint32_t m_position = 0;
    SmartPointer<HttpEntity> m_entity;
    HttpProgress* m_progress;
};

// The writer behind libcurl's write callback. libcurl hands a chunk it could not deliver whole
// again after a pause; the skip count keeps its first part from being stored twice.
class HttpWriterWrapperCurl : public RootObject
{
public:
    HttpWriterWrapperCurl(const HttpRequestContextPtr& context, const SmartPointer<HttpEntity>& entity,
                          HttpProgress* progress)
        : m_context(context), m_writer(entity, progress)
    {
    }

    // True when the chunk is consumed; false when libcurl must pause and offer it again.
    bool write(const char* chunk, uint32_t length);
    uint32_t getSkip() const noexcept { return m_skip; }

private:
    HttpRequestContextPtr m_context;
    HttpEntityWriter m_writer;
    uint32_t m_skip = 0;
};

} // namespace avuservices
