#include "avuservices/log/log.hpp"

#include "avuservices/platform/eal.hpp"
#include "avuservices/platform/threadId.hpp"

#include <cstdio>
#include <ctime>

namespace avuservices
{

int EalLogOutput::getPlatformLevel(LogLevel level) noexcept
{
    switch (level)
    {
        case LogLevel::Debug:
        case LogLevel::Info:
            return 1;
        case LogLevel::Warning:
            return 2;
        case LogLevel::Error:
        case LogLevel::Always:
            return 4;
        default:
            return 0;
    }
}

void EalLogOutput::output(const String& text, LogLevel level, const String& file, int line)
{
    ealLogOutput(kModuleWord, getPlatformLevel(level), text.getAnsi(), file.getAnsi(), line);
}

void FileLogOutput::output(const String& text, LogLevel, const String&, int)
{
    std::FILE* stream = m_stream ? m_stream : stdout;
    std::fprintf(stream, "%s\n", text.getUtf8());
    std::fflush(stream);
}

void LogFormatter::writePrefix(StringStream& stream)
{
    const uint32_t flags = getFlags();
    NarrowString prefix("(");
    char piece[48];
    if (flags & ThreadId)
    {
        std::snprintf(piece, sizeof(piece), "%x|", getCurrentThreadId());
        prefix += piece;
    }
    if (flags & LineCounter)
    {
        std::snprintf(piece, sizeof(piece), "#%d|", m_lineCounter.fetch_add(1, std::memory_order_relaxed));
        prefix += piece;
    }
    if (flags & LocalTime)
    {
        const int64_t now = ealTime(nullptr);
        std::tm local{};
        ealLocaltimeS(&local, &now);
        std::snprintf(piece, sizeof(piece), "%02dh%02dm%02ds|", local.tm_hour, local.tm_min, local.tm_sec);
        prefix += piece;
    }
    if (prefix.size() > 1)
    {
        prefix.pop_back();
        stream << prefix.c_str() << ") ";
    }
}

void LogFormatter::writeIndentation(StringStream& stream)
{
    if (m_indentation != 0)
        stream << "                        ";
}

void LogFormatter::writeText(StringStream& stream, const String& text)
{
    stream << text;
}

Log::Log()
{
    m_output = AVU_NEW EalLogOutput();
    m_formatter = AVU_NEW LogFormatter();
}

Log::~Log()
{
    AVU_DELETE(m_output);
    AVU_DELETE(m_formatter);
}

void Log::setOutput(LogOutput* output)
{
    std::lock_guard guard(m_writeLock);
    AVU_DELETE(m_output);
    m_output = output;
}

void Log::setFormatter(LogFormatter* formatter)
{
    std::lock_guard guard(m_writeLock);
    AVU_DELETE(m_formatter);
    m_formatter = formatter;
}

void Log::write(LogLevel level, const String& text, const String& file, int line)
{
    std::lock_guard guard(m_writeLock);
    if (!m_output)
        return;
    StringStream stream;
    if (m_formatter)
    {
        m_formatter->writePrefix(stream);
        m_formatter->writeIndentation(stream);
        m_formatter->writeText(stream, text);
    }
    else
    {
        stream << text;
    }
    m_output->output(stream.getString(), level, file, line);
}

} // namespace avuservices
