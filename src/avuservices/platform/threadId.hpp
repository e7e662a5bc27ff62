#pragma once

#include <cstdint>

namespace avuservices
{

// The calling thread's operating-system id (never 0).
uint32_t getCurrentThreadId() noexcept;

// Suspends the calling thread; 0 yields the processor.
void sleepMilliseconds(uint32_t milliseconds) noexcept;

} // namespace avuservices
