#pragma once
// The body streams of streamed transfers, over the caller's buffers: the writer fills them with
// the download and asks for a pause when none has room; the reader sends from them and asks for a
// pause when they are drained. Both are told the transfer's record, whose state says whether the
// transfer is paused.
#include "avuservices/httpEngine/httpBufferQueue.hpp"
#include "avuservices/httpEngine/httpStream.hpp"

namespace avuservices
{

class HTTPBinaryReader final : public HTTPReader
{
public:
    explicit HTTPBinaryReader(int32_t expectedSize);

    void setRequestData(HTTPClientRequestData* data) override;
    HTTPClientRequestData* getRequestData() const override;
    bool isPaused() const override;
    bool isWaiting() const override;
    int32_t read(char* destination, size_t requested, size_t& copied) override;
    bool seek(int64_t offset, int32_t origin) override;
    uint64_t getSize() const override { return static_cast<uint64_t>(m_expectedSize); }
    int32_t getContentLength() const noexcept { return m_expectedSize; }

    void pushBuffer(const HttpBuffer& buffer);
    HttpBuffer popBuffer();
    bool isReadComplete();
    HttpBufferQueue& getQueue() noexcept { return m_queue; }

private:
    HTTPClientRequestData* m_requestData = nullptr;
    HttpBufferQueue m_queue;
    bool m_waitingForData = true;
    bool m_popped = false;
    int64_t m_position = 0;
    int32_t m_totalRead = 0;
    int32_t m_expectedSize;
    mutable CriticalSection m_lock;
};

class HTTPBinaryWriter final : public HTTPWriter
{
public:
    HTTPBinaryWriter();

    void setRequestData(HTTPClientRequestData* data) override;
    HTTPClientRequestData* getRequestData() const override;
    bool isPaused() const override;
    bool isWaiting() const override;
    int32_t write(const char* source, size_t count) override;

    void pushBuffer(const HttpBuffer& buffer);
    HttpBuffer popBuffer();
    HttpBufferQueue& getQueue() noexcept { return m_queue; }

private:
    HTTPClientRequestData* m_requestData = nullptr;
    HttpBufferQueue m_queue;
    // Bytes of the chunk libcurl delivers again after a pause that were already stored.
    size_t m_skip = 0;
    bool m_waitingForBuffer = true;
    uint64_t m_totalWritten = 0;
    mutable CriticalSection m_lock;
};

} // namespace avuservices
