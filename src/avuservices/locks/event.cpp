#include "avuservices/locks/event.hpp"

#include <chrono>

namespace avuservices
{

void Event::signal()
{
    {
        std::lock_guard guard(m_mutex);
        m_signalled = true;
    }
    m_condition.notify_one();
}

void Event::reset()
{
    std::lock_guard guard(m_mutex);
    m_signalled = false;
}

bool Event::wait(uint64_t timeoutMs)
{
    std::unique_lock guard(m_mutex);
    if (timeoutMs == kInfinite)
    {
        m_condition.wait(guard, [this] { return m_signalled; });
    }
    else
    {
        // Waits are capped at about 30 years so that the clock arithmetic cannot overflow.
        const uint64_t capped = timeoutMs < 1000000000000ull ? timeoutMs : 1000000000000ull;
        if (!m_condition.wait_for(guard, std::chrono::milliseconds(capped), [this] { return m_signalled; }))
            return false;
    }
    m_signalled = false;
    return true;
}

} // namespace avuservices
