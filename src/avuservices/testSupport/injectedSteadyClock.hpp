#pragma once

// Test fixture: the library's steady clock reads a value the test sets and advances.

#include "avuservices/chrono/clockSteady.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace avuservices::testing
{

class InjectedSteadyClock : public ::testing::Test
{
protected:
    // Without `install` the fixture leaves the monotonic clock in place.
    explicit InjectedSteadyClock(uint64_t startNs, bool install = true)
        : m_startNs(startNs), m_install(install)
    {
    }

    void SetUp() override
    {
        now() = m_startNs;
        if (m_install)
            ClockSteady::setSource(&read);
    }
    void TearDown() override
    {
        if (m_install)
            ClockSteady::setSource(nullptr);
    }

    // The injected time in nanoseconds.
    static std::atomic<uint64_t>& now()
    {
        static std::atomic<uint64_t> value{0};
        return value;
    }
    static void advanceMs(uint64_t ms) { now() += ms * kNanosecondsPerMillisecond; }

private:
    static uint64_t read() { return now().load(); }

    uint64_t m_startNs;
    bool m_install;
};

} // namespace avuservices::testing
