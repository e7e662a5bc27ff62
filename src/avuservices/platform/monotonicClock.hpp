#pragma once

// The system's monotonic clock behind the library's steady clock (which lets tests put a source of
// their own in its place). Any thread may read it; it keeps nothing.

#include <cstdint>

namespace avuservices
{

// Nanoseconds since an unspecified start; never goes back.
uint64_t readMonotonicNanoseconds() noexcept;

} // namespace avuservices
