#pragma once

// A bounded polling wait: the caller repeats while its condition is false and `test` returns true.

#include <cstdint>

namespace avuservices
{

struct SpinTest
{
    enum TimeoutConsequence : uint32_t
    {
        Assert = 0,
        Return = 1,
    };

    static constexpr uint64_t kNoTimeout = UINT64_MAX;

    TimeoutConsequence consequence = Assert;
    uint64_t timeoutMs = kNoTimeout;
    uint64_t sleepMs = 10;
    uint64_t beginMs = 0;
    uint32_t logPeriodMs = 0;
    uint64_t elapsedMs = 0;
    bool timedOut = false;

    // One iteration: progress line, sleep, time-out handling.
    bool test(const char* file, int line, const char* condition);
    void updateElapsed();
    uint64_t getRemainingTime();
};

} // namespace avuservices
