#pragma once

// The log object: one output (where finished lines go) and one formatter (the prefix in front of
// every line). The event log of the instances manager derives from it.

#include "avuservices/log/logTypes.hpp"
#include "avuservices/log/stringStream.hpp"

#include <atomic>
#include <mutex>
#include <cstdio>

namespace avuservices
{

class LogOutput : public RootObject
{
public:
    virtual ~LogOutput() = default;
    virtual void output(const String& text, LogLevel level, const String& file, int line) = 0;
};

// Default output: the platform layer's raw log sink, with the platform level
// (Debug and Info 1, Warning 2, Error and Always 4, anything else 0).
class EalLogOutput final : public LogOutput
{
public:
    static int getPlatformLevel(LogLevel level) noexcept;
    void output(const String& text, LogLevel level, const String& file, int line) override;
};

// Writes each line followed by a line feed to a C stream and flushes it (standard output when null).
class FileLogOutput final : public LogOutput
{
public:
    explicit FileLogOutput(std::FILE* stream = nullptr) : m_stream(stream) {}
    void output(const String& text, LogLevel level, const String& file, int line) override;

private:
    std::FILE* m_stream;
};

// Option bits: 0 line counter, 1 thread id, 2 local time of day.
class LogFormatter : public RootObject
{
public:
    enum : uint32_t
    {
        LineCounter = 1u << 0,
        ThreadId = 1u << 1,
        LocalTime = 1u << 2,
    };

    virtual ~LogFormatter() = default;
    virtual void writePrefix(StringStream& stream);
    virtual void writeIndentation(StringStream& stream);
    virtual void writeText(StringStream& stream, const String& text);

    uint32_t getFlags() const noexcept { return m_flags.load(std::memory_order_relaxed); }
    void setFlags(uint32_t flags) noexcept { m_flags.store(flags, std::memory_order_relaxed); }
    void setIndentation(uint32_t indentation) noexcept { m_indentation = indentation; }

private:
    std::atomic<uint32_t> m_flags{0};
    uint32_t m_indentation = 0;
    // Lines logged from several threads each take their own number.
    std::atomic<int32_t> m_lineCounter{0};
};

class Log
{
public:
    Log();
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Replaces (and deletes) the current output or formatter; null leaves the log without one.
    void setOutput(LogOutput* output);
    void setFormatter(LogFormatter* formatter);
    LogFormatter* getFormatter() const noexcept { return m_formatter; }

protected:
    // Prefix, indentation and text into one stream, then one call of the output.
    void write(LogLevel level, const String& text, const String& file, int line);

private:
    // Library threads write while the application may replace the output or the formatter.
    std::recursive_mutex m_writeLock;
    LogOutput* m_output = nullptr;
    LogFormatter* m_formatter = nullptr;
};

} // namespace avuservices
