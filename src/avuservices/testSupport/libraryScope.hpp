#pragma once

// Test helpers: a scope that initialises the library and captures its log lines, and a recorder
// of failed checks (installed as the assertion callback).

#include "avuservices/core/avuservices.hpp"
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/log/assertion.hpp"
#include "avuservices/log/log.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/tasks/scheduler.hpp"

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace avuservices::testing
{

struct RecordedAssert
{
    std::string expression;
    std::string file;
    int line;
};

// Records every failed check while it lives.
class AssertRecorder
{
public:
    AssertRecorder()
    {
        records().clear();
        setAssertCallback(&AssertRecorder::callback);
    }
    ~AssertRecorder() { clearAssertCallback(); }

    static std::vector<RecordedAssert>& records()
    {
        static std::vector<RecordedAssert> all;
        return all;
    }
    static size_t count()
    {
        std::lock_guard guard(mutex());
        return records().size();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex lock;
        return lock;
    }
    static int callback(const char* expression, const char* file, int line)
    {
        std::lock_guard guard(mutex());
        records().push_back({expression ? expression : "", file ? file : "", line});
        return 0;
    }
};

// Lines written by the event log, in order.
class LogLines
{
public:
    void add(const std::string& line)
    {
        std::lock_guard guard(m_lock);
        m_lines.push_back(line);
    }
    std::vector<std::string> get()
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_lines.clear();
    }
    // Number of lines holding the text.
    size_t countContaining(const std::string& text)
    {
        size_t found = 0;
        for (const std::string& line : get())
            if (line.find(text) != std::string::npos)
                ++found;
        return found;
    }
    bool contains(const std::string& text) { return countContaining(text) != 0; }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

class RecordingOutput final : public LogOutput
{
public:
    explicit RecordingOutput(LogLines& lines) : m_lines(lines) {}
    void output(const String& text, LogLevel, const String&, int) override { m_lines.add(text.getUtf8()); }

private:
    LogLines& m_lines;
};

// The bytes of a library text, for comparisons in tests.
inline std::string text(const String& value)
{
    return std::string(value.getUtf8(), value.getLength());
}

// A library list of texts.
inline List<String> textList(std::initializer_list<const char*> texts)
{
    List<String> list;
    for (const char* value : texts)
        list.push_back(value);
    return list;
}

inline ApplicationSettings testApplicationSettings()
{
    return ApplicationSettings("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "", "{}", 2, "Full");
}

// Initialises the library and captures its log: minimum level Debug, raw output, no prefix.
class LibraryScope
{
public:
    // Without `dispatcherThread` no library thread runs jobs: the test dispatches itself, so that
    // injected clocks and thread counts stay its own.
    explicit LibraryScope(LogLevel minimumLevel = LogLevel::Debug, bool dispatcherThread = false,
                          const ApplicationSettings& application = testApplicationSettings(),
                          const SystemSettings& system = SystemSettings())
    {
        initialize(application, system);
        // Switched before the capture begins: the dispatcher thread's own lines stay out of it.
        if (!dispatcherThread)
            InstancesManager::getInstancePointer()->getScheduler()->useExternalDispatch();
        EventLog& log = InstancesManager::getInstancePointer()->getEventLog();
        log.setOutput(AVU_NEW RecordingOutput(m_lines));
        log.getFormatter()->setFlags(0);
        log.enableRawOutput(true);
        log.setMinimumLevel(minimumLevel);
    }
    ~LibraryScope()
    {
        uninitializeStart();
        // Tests that dispatch themselves must also drain the queues here.
        while (!uninitializeComplete())
            dispatchWhenExternal(10);
    }
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;

    EventLog& log() { return InstancesManager::getInstancePointer()->getEventLog(); }
    LogLines& lines() { return m_lines; }

private:
    LogLines m_lines;
};

} // namespace avuservices::testing
