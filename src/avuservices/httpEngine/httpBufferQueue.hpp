#pragma once
// The caller's buffers under a streamed transfer, oldest first. A download fills them in order, an
// upload drains them in order; each buffer's processed count says how far. Every operation holds
// the queue's lock.
#include "avuservices/http/httpStreamContext.hpp"
#include "avuservices/locks/criticalSection.hpp"

#include <cstddef>

namespace avuservices
{

class HttpBufferQueue
{
public:
    HttpBufferQueue() : m_lock(String("HttpBufferQueue queue"), 0x40000000) {}

    void push(const HttpBuffer& buffer);
    // The front buffer, or the all-zero buffer.
    HttpBuffer pop();
    size_t size();
    bool isEmpty();
    // No buffer with room left (true for an empty queue).
    bool isFull();
    // Buffers at the front the transfer has finished with (filled or drained).
    size_t getCompletedCount();
    // Copies into the buffers with room, in order; returns the bytes stored.
    size_t write(const char* source, size_t count);
    // Copies out of the buffers not yet drained, in order; returns the bytes copied.
    size_t read(char* destination, size_t count);
    // Moves the drain position to an absolute byte of the queued data.
    bool seek(size_t position);

private:
    // Fills the buffers from `outside`, or drains them into it.
    size_t copy(char* outside, size_t count, bool intoBuffers);

    CriticalSection m_lock;
    Deque<HttpBuffer> m_entries;
};

} // namespace avuservices
