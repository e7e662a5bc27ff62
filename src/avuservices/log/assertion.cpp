#include "avuservices/log/assertion.hpp"

#include "avuservices/log/logMacros.hpp"

#include <atomic>

namespace avuservices
{
namespace
{

std::atomic<AssertCallback> s_assertCallback{nullptr};
std::atomic<CrashDumpWriter> s_crashDumpWriter{nullptr};
std::atomic<BadEvents*> s_badEvents{nullptr};

} // namespace

void setAssertCallback(AssertCallback callback) noexcept
{
    s_assertCallback.store(callback);
}

void clearAssertCallback() noexcept
{
    s_assertCallback.store(nullptr);
}

AssertCallback getAssertCallback() noexcept
{
    return s_assertCallback.load();
}

void setCrashDumpWriter(CrashDumpWriter writer) noexcept
{
    s_crashDumpWriter.store(writer);
}

CrashDumpWriter getCrashDumpWriter() noexcept
{
    return s_crashDumpWriter.load();
}

void clearCrashDumpWriter() noexcept
{
    s_crashDumpWriter.store(nullptr);
}

int raiseAssertFailure(const char* expression, const char* file, int line) noexcept
{
    DefaultAssertionHandler handler(getAssertCallback(), expression, file, line);
    return handler.report();
}

namespace
{
std::atomic<bool> s_exitRequested{false};
} // namespace

bool wasProcessExitRequested() noexcept
{
    return s_exitRequested.load();
}

void reportProcessExit(int32_t code) noexcept
{
    if (code > 0)
        s_exitRequested.store(true);
}

int DefaultAssertionHandler::report()
{
    if (BadEvents* badEvents = BadEvents::getInstance())
    {
        badEvents->increment(0);
        if ((badEvents->getFlags() & 1) != 0)
            return m_callback ? m_callback(m_expression, m_file, m_line) : 0;
    }
    if (m_callback)
        return m_callback(m_expression, m_file, m_line);
    if (const CrashDumpWriter writer = s_crashDumpWriter.load())
        writer(m_expression);
    return 0;
}

BadEvents::BadEvents()
{
    m_counts[0] = 0;
}

BadEvents* BadEvents::createInstance()
{
    AVU_ASSERT(s_badEvents.load() == nullptr, "Called DeleteInstance first?");
    BadEvents* created = AVU_NEW BadEvents();
    BadEvents* old = s_badEvents.exchange(created);
    AVU_DELETE(old);
    return created;
}

void BadEvents::deleteInstance()
{
    BadEvents* old = s_badEvents.exchange(nullptr);
    AVU_DELETE(old);
}

BadEvents* BadEvents::getInstance() noexcept
{
    return s_badEvents.load();
}

void BadEvents::increment(int32_t kind)
{
    std::lock_guard guard(m_lock);
    ++m_counts[kind];
}

void BadEvents::reset()
{
    std::lock_guard guard(m_lock);
    m_counts[0] = 0;
    m_flags = 0;
}

uint32_t BadEvents::getCount(int32_t kind)
{
    std::lock_guard guard(m_lock);
    return m_counts[kind];
}

} // namespace avuservices
