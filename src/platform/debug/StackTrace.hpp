#pragma once

// Call stacks of the calling thread, and what is known of a code address.

#include <cstddef>
#include <cstdint>

namespace Platform
{
// Captures at most `capacity` return addresses of the calling thread, innermost first (the
// first being inside this capture); returns how many were written.
std::size_t fCaptureStackBackTrace(std::uintptr_t* frames, std::size_t capacity) noexcept;

struct tAddressSymbol
{
    // The function's name, demangled where possible; cut to the buffer.
    char mName[2000];
};

// Describes a code address from the dynamic symbol tables; false when no symbol covers it.
bool fSymbolFromAddress(std::uintptr_t address, tAddressSymbol& symbol) noexcept;
} // namespace Platform
