#pragma once

// A moment on the 32-bit millisecond tick count that stays right across the count's wrap. A plain
// value that its owner keeps; it reads no clock itself.

#include "vorn/base/Types.hpp"

namespace nimbral
{
// A moment on the 32-bit millisecond tick count. It has expired once the count has reached it;
// the comparison runs modulo 2^32, so that a deadline set shortly before the count wraps still
// holds across the wrap (any deadline less than 2^31 ms away).
class Deadline
{
public:
    Deadline() noexcept = default;
    explicit Deadline(Vorn::U32 atMs) noexcept : mAtMs(atMs) {}
    static Deadline After(Vorn::U32 nowMs, Vorn::U32 delayMs) noexcept { return Deadline(nowMs + delayMs); }

    Vorn::U32 GetMilliseconds() const noexcept { return mAtMs; }
    bool IsExpired(Vorn::U32 nowMs) const noexcept { return Vorn::S32(nowMs - mAtMs) >= 0; }

private:
    Vorn::U32 mAtMs = 0;
};
} // namespace nimbral
