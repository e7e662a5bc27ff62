/*
 * Asserts that a bracketed group of calls stays on one thread and within a nesting limit; it
 * reports a breach and does not block. The outermost enter records the calling thread and the
 * matching leave clears it.
 */
#include "avuservices/threads/singleThreadCallPolicy.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/platform/threadId.hpp"

namespace avuservices
{

#define AVU_POLICY_TEXT                                                                                      \
    "Single thread call policy is not respected (method has been called from different thread)"

void SingleThreadCallPolicy::enter()
{
    const uint32_t self = getCurrentThreadId();
    if (m_recursion.load() == 0)
    {
        AVU_ASSERT(m_currentThread.load() == 0, "invalid state");
        const uint32_t assigned = m_assignedThread.load();
        AVU_ASSERT(assigned == 0 || assigned == self, AVU_POLICY_TEXT);
        m_currentThread.store(self);
    }
    else
    {
        AVU_ASSERT(m_currentThread.load() == self, AVU_POLICY_TEXT);
    }
    // A maximum of 0 means no limit. With the default of 1, a nested call reaches depth 2 and
    // asserts.
    const uint32_t depth = m_recursion.fetch_add(1) + 1;
    AVU_ASSERT(m_maximumRecursion == 0 || depth <= m_maximumRecursion, "Maximum recursion level is reached");
}

void SingleThreadCallPolicy::leave()
{
    const uint32_t depth = m_recursion.load();
    AVU_ASSERT(depth != 0, "Invalid state");
    AVU_ASSERT(m_currentThread.load() == getCurrentThreadId(), AVU_POLICY_TEXT);
    if (depth == 0)
        return;
    // Cleared before the depth falls to 0, because an enter that sees depth 0 asserts that no
    // current thread is recorded.
    if (depth == 1)
        m_currentThread.store(0);
    m_recursion.fetch_sub(1);
}

void SingleThreadCallPolicy::setThread(uint32_t threadId)
{
    AVU_ASSERT(m_currentThread.load() == 0, "Current thread is already set");
    m_assignedThread.store(threadId);
}

void SingleThreadCallPolicy::resetThread()
{
    AVU_ASSERT(m_currentThread.load() == 0, "Current thread is already set");
    // With 0, any thread may make the next outermost call.
    m_assignedThread.store(0);
}

} // namespace avuservices
