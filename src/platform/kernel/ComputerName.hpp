#pragma once

// The name of this computer, as the network knows it.

#include <cstddef>

namespace Platform
{
// Writes the zero-terminated name into the buffer; false when it cannot be read or does
// not fit.
bool fComputerName(char* buffer, std::size_t size) noexcept;
} // namespace Platform
