#pragma once

// Where failed checks go. A failure is counted by the bad-events counter when one exists, handed
// to the host's assertion callback when one is installed, and otherwise to the crash-dump writer
// when one is registered; in every case the failing code then goes on. Failed checks never end the
// process: some of them are reachable by data from players and servers.

#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/rootObject.hpp"

#include <cstdint>
#include <atomic>
#include <mutex>

namespace avuservices
{

using AssertCallback = int (*)(const char* expression, const char* file, int line);
// Writes diagnostics for a failed check (the call stack); must return to its caller.
using CrashDumpWriter = void (*)(const char* label);

void setAssertCallback(AssertCallback callback) noexcept;
void clearAssertCallback() noexcept;
AssertCallback getAssertCallback() noexcept;
void setCrashDumpWriter(CrashDumpWriter writer) noexcept;
void clearCrashDumpWriter() noexcept;
CrashDumpWriter getCrashDumpWriter() noexcept;

// The exit flag: set once a reporting routine is given an exit code above 0, never cleared. The
// library itself never ends the process; the flag tells the host that a fatal condition was met.
bool wasProcessExitRequested() noexcept;
void reportProcessExit(int32_t code) noexcept;

// Builds the handler from the current callback and reports; returns the callback's result or 0.
int raiseAssertFailure(const char* expression, const char* file, int line) noexcept;

// The record a failed check hands to the handler.
class AssertionHandler
{
public:
    virtual int report() = 0;
    virtual ~AssertionHandler() = default;
};

class DefaultAssertionHandler final : public AssertionHandler
{
public:
    DefaultAssertionHandler(AssertCallback callback, const char* expression, const char* file,
                            int line) noexcept
        : m_callback(callback), m_expression(expression), m_file(file), m_line(line)
    {
    }
    int report() override;

private:
    AssertCallback m_callback;
    const char* m_expression;
    const char* m_file;
    int m_line;
};

// Counters of bad events (kind 0 counts failed checks) and an options word; bit 0 makes the
// handler stop after counting (calling only the callback, if any).
class BadEvents : public RootObject
{
public:
    static BadEvents* createInstance();
    static void deleteInstance();
    static BadEvents* getInstance() noexcept;

    void increment(int32_t kind);
    void reset();
    uint32_t getCount(int32_t kind);
    uint32_t getFlags() const noexcept { return m_flags; }
    void setFlags(uint32_t flags) noexcept { m_flags = flags; }

private:
    BadEvents();
    std::mutex m_lock;
    Map<int32_t, uint32_t> m_counts;
    std::atomic<uint32_t> m_flags{0};
};

} // namespace avuservices
