#pragma once

// The library's event log: filters each line by level and category and writes it.

#include "avuservices/log/log.hpp"

#include <atomic>

namespace avuservices
{

class EventLog final : public Log
{
public:
    EventLog();

    // The library's event log, registered by its owner for as long as the library is initialised.
    // Every log line of the library goes to it; while none is registered lines are dropped.
    static void setLibraryLog(EventLog* log) noexcept;
    static EventLog* findLibraryLog() noexcept;

    void output(LogLevel level, LogCategory category, const String& text, const String& file, int line);

    bool isCategoryEnabled(LogCategory category) const noexcept;
    // Mode 1: only this category; any other mode adds it.
    void enableCategory(LogCategory category, int32_t mode) noexcept;
    // Exclusive 1: every category but this one; otherwise this one is removed.
    void removeCategory(LogCategory category, int32_t exclusive) noexcept;
    void setCategory(LogCategory category, bool enabled) noexcept;
    void enableRawOutput(bool enabled) noexcept { m_rawOutput.store(enabled, std::memory_order_relaxed); }
    void setMinimumLevel(LogLevel level) noexcept { m_minimumLevel.store(level, std::memory_order_relaxed); }
    LogLevel getMinimumLevel() const noexcept { return m_minimumLevel.load(std::memory_order_relaxed); }
    uint32_t getCategoryMask() const noexcept { return m_categoryMask.load(std::memory_order_relaxed); }
    void setCategoryMask(uint32_t mask) noexcept { m_categoryMask.store(mask, std::memory_order_relaxed); }

private:
    // The switches are set by the application while other threads log: plain atomics, no lock.
    std::atomic<uint32_t> m_categoryMask{0xFFFFFFFFu};
    std::atomic<LogLevel> m_minimumLevel{LogLevel::Warning};
    std::atomic<bool> m_rawOutput{false};
};

} // namespace avuservices
