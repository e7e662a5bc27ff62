#include "avuservices/log/eventLog.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

static std::atomic<EventLog*> s_libraryLog{nullptr};

static uint32_t categoryBit(LogCategory category) noexcept
{
    return 1u << (static_cast<uint32_t>(category) % 32u);
}

void EventLog::setLibraryLog(EventLog* log) noexcept
{
    s_libraryLog.store(log, std::memory_order_release);
}

EventLog* EventLog::findLibraryLog() noexcept
{
    return s_libraryLog.load(std::memory_order_acquire);
}

EventLog::EventLog()
{
    if (LogFormatter* formatter = getFormatter())
        formatter->setFlags(formatter->getFlags() | LogFormatter::LocalTime);
}

void EventLog::output(LogLevel level, LogCategory category, const String& text, const String& file, int line)
{
    if (level < getMinimumLevel())
        return;
    if (level < LogLevel::Warning && !isCategoryEnabled(category))
        return;
    if (static_cast<uint32_t>(category) > 23u)
    {
        raiseAssertFailure("static_cast<int32>(category) >= LogCategory::LogCategory_Begin && "
                           "static_cast<int32>(category) < LogCategory::LogCategory_End",
                           __FILE__, __LINE__);
    }
    if (m_rawOutput.load(std::memory_order_relaxed))
        write(level, text, file, line);
    else
        write(level, text.replaceAll("\n", " ") + "\n", file, line);
}

bool EventLog::isCategoryEnabled(LogCategory category) const noexcept
{
    return (getCategoryMask() & categoryBit(category)) != 0;
}

void EventLog::enableCategory(LogCategory category, int32_t mode) noexcept
{
    setCategoryMask(mode == 1 ? categoryBit(category) : getCategoryMask() | categoryBit(category));
}

void EventLog::removeCategory(LogCategory category, int32_t exclusive) noexcept
{
    setCategoryMask(exclusive == 1 ? ~categoryBit(category) : getCategoryMask() & ~categoryBit(category));
}

void EventLog::setCategory(LogCategory category, bool enabled) noexcept
{
    setCategoryMask(enabled ? getCategoryMask() | categoryBit(category)
                            : getCategoryMask() & ~categoryBit(category));
}

void output(LogLevel level, LogCategory category, const String& text, const String& file, int line)
{
    if (EventLog* log = EventLog::findLibraryLog())
        log->output(level, category, text, file, line);
}

} // namespace avuservices
