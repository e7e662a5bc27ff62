#pragma once
// The body streams an engine transfer reads its upload from and writes its answer to. A stream
// answers 0 (done), 1 (failure) or 2 (not now: the transfer pauses until it is resumed).
#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/log/string.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace avuservices
{

struct HTTPClientRequestData;

enum HttpStreamStatus : int32_t
{
    HttpStreamDone = 0,
    HttpStreamFailure = 1,
    HttpStreamNotNow = 2,
};

class HttpStream : public RootObject
{
public:
    virtual ~HttpStream() = default;
    virtual void setRequestData(HTTPClientRequestData* data) = 0;
    virtual HTTPClientRequestData* getRequestData() const = 0;
    virtual bool isPaused() const = 0;
    virtual bool isWaiting() const = 0;
};

class HTTPReader : public HttpStream
{
public:
    void setRequestData(HTTPClientRequestData*) override {}
    HTTPClientRequestData* getRequestData() const override { return nullptr; }
    bool isPaused() const override { return false; }
    bool isWaiting() const override { return false; }

    virtual int32_t read(char* destination, size_t requested, size_t& copied) = 0;
    // Origins 0 start, 1 current position, 2 end.
    virtual bool seek(int64_t offset, int32_t origin) = 0;
    virtual uint64_t getSize() const = 0;
};

class HTTPWriter : public HttpStream
{
public:
    void setRequestData(HTTPClientRequestData*) override {}
    HTTPClientRequestData* getRequestData() const override { return nullptr; }
    bool isPaused() const override { return false; }
    bool isWaiting() const override { return false; }

    virtual int32_t write(const char* source, size_t count) = 0;
    // Bytes a writer that keeps the answer in memory holds at most; streams into the caller's
    // buffers ignore it.
    virtual void setMemoryLimit(uint64_t) {}
    virtual uint64_t getMemoryLimit() const { return UINT64_MAX; }
};

// Sends a text.
class HTTPStringReader final : public HTTPReader
{
public:
    explicit HTTPStringReader(const String& text) : m_text(text.getUtf8(), text.getLength()) {}

    int32_t read(char* destination, size_t requested, size_t& copied) override;
    bool seek(int64_t offset, int32_t origin) override;
    uint64_t getSize() const override { return m_text.size(); }
    int32_t getContentLength() const noexcept { return static_cast<int32_t>(m_text.size()); }

private:
    std::string m_text;
    int64_t m_position = 0;
};

// Collects the answer as a text; every byte is kept, NUL bytes included. A write that would take
// the text past the memory limit fails, and so ends the transfer.
class HTTPStringWriter final : public HTTPWriter
{
public:
    int32_t write(const char* source, size_t count) override;
    void setMemoryLimit(uint64_t bytes) override { m_limit = bytes; }
    uint64_t getMemoryLimit() const override { return m_limit; }
    String getText() const { return String(m_text.data(), m_text.size()); }
    size_t getLength() const noexcept { return m_text.size(); }

private:
    std::string m_text;
    uint64_t m_limit = UINT64_MAX;
};

} // namespace avuservices
