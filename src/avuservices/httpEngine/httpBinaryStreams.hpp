#pragma once
// The body streams of streamed transfers, over the caller's buffers: the writer fills them with
// the download and asks for a pause when none has room; the reader sends from them and asks for a
// pause when they are drained. Both are told the transfer's record, whose state says whether the
// transfer is paused.
#include "avuservices/httpEngine/httpBufferQueue.hpp"
#include "avuservices/httpEngine/httpStream.hpp"

namespace avuservices
{

// What the reader and the writer share: the record, the buffers and the waiting flag (waiting for
// data or for room), under the stream's own lock (taken before the queue's).
template <class Base>
class HttpBinaryStream : public Base
{
public:
    void setRequestData(HTTPClientRequestData* data) override
    {
        ScopedCS lock(m_lock);
        m_requestData = data;
    }
    HTTPClientRequestData* getRequestData() const override
    {
        ScopedCS lock(m_lock);
        return m_requestData;
    }
    bool isPaused() const override;
    bool isWaiting() const override
    {
        ScopedCS lock(m_lock);
        return m_waiting;
    }
    // A caller's buffer, its processed count reset.
    void pushBuffer(const HttpBuffer& buffer);
    HttpBuffer popBuffer();
    HttpBufferQueue& getQueue() noexcept { return m_queue; }

protected:
    explicit HttpBinaryStream(const char* lockName) : m_lock(String(lockName), 0x20000000) {}

    HTTPClientRequestData* m_requestData = nullptr;
    HttpBufferQueue m_queue;
    bool m_waiting = true;
    bool m_popped = false;
    mutable CriticalSection m_lock;
};

class HTTPBinaryReader final : public HttpBinaryStream<HTTPReader>
{
public:
    explicit HTTPBinaryReader(int32_t expectedSize);

    int32_t read(char* destination, size_t requested, size_t& copied) override;
    bool seek(int64_t offset, int32_t origin) override;
    uint64_t getSize() const override { return static_cast<uint64_t>(m_expectedSize); }
    int32_t getContentLength() const noexcept { return m_expectedSize; }
    bool isReadComplete();

private:
    int64_t m_position = 0;
    int32_t m_totalRead = 0;
    int32_t m_expectedSize;
};

class HTTPBinaryWriter final : public HttpBinaryStream<HTTPWriter>
{
public:
    HTTPBinaryWriter() : HttpBinaryStream<HTTPWriter>("HTTPBinaryWriter write lock") {}

    int32_t write(const char* source, size_t count) override;

private:
    // Bytes of the chunk libcurl delivers again after a pause that were already stored.
    size_t m_skip = 0;
    uint64_t m_totalWritten = 0;
};

} // namespace avuservices
