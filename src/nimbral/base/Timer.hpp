#pragma once

// Millisecond clocks: the interface of the core's clock (which tests replace) and a timer on the
// base library's counter. A timer keeps only its start; any thread may read one.

#include "vorn/base/Types.hpp"

namespace nimbral
{
// Anything that answers a time in milliseconds: the core's clock, an injected test clock.
class MillisecondClock
{
public:
    virtual ~MillisecondClock() = default;
    virtual Vorn::U32 GetElapsedMilliseconds() const noexcept = 0;
};

// Milliseconds since construction on the base library's high-resolution counter.
class Timer : public MillisecondClock
{
public:
    Timer() noexcept;
    Vorn::U32 GetElapsedMilliseconds() const noexcept override;
    Vorn::U64 GetElapsedTicks() const noexcept;

private:
    Vorn::U64 mStart;
    double mTickSeconds;
};
} // namespace nimbral
