#pragma once

// Detects (does not serialise) calls of a group of methods from more than one thread, and
// re-entry beyond a maximum depth.

#include "avuservices/memory/rootObject.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

class SingleThreadCallPolicy : public RootObject
{
public:
    void enter();
    void leave();
    // Only while no call is in progress.
    void setThread(uint32_t threadId);
    void resetThread();

    uint32_t getRecursion() const noexcept { return m_recursion.load(); }
    void setMaximumRecursion(uint32_t maximum) noexcept { m_maximumRecursion = maximum; }

private:
    std::atomic<uint32_t> m_recursion{0};
    std::atomic<uint32_t> m_currentThread{0};
    uint32_t m_maximumRecursion = 1;
    std::atomic<uint32_t> m_assignedThread{0};
};

// Brackets one guarded call.
class CallPolicyScope
{
public:
    explicit CallPolicyScope(SingleThreadCallPolicy& policy) : m_policy(policy) { m_policy.enter(); }
    ~CallPolicyScope() { m_policy.leave(); }

private:
    SingleThreadCallPolicy& m_policy;
};

} // namespace avuservices
