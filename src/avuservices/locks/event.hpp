#pragma once

// Auto-reset event over a condition variable: a signal wakes one wait (or the next one to come).

#include "avuservices/memory/rootObject.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace avuservices
{

class Event : public RootObject
{
public:
    // Waits of this many milliseconds never time out.
    static constexpr uint64_t kInfinite = UINT64_MAX;

    void signal();
    void reset();
    // True when signalled before the time-out; the signal is consumed.
    bool wait(uint64_t timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

} // namespace avuservices
