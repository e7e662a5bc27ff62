#pragma once

// The text of a system error code (an errno value of this system).

#include <cstddef>

namespace Platform
{
// Writes the text into the buffer, cut to fit and always terminated; "Unknown error N" for a
// code the system has no text for.
void fSystemErrorText(int code, char* buffer, std::size_t size) noexcept;
} // namespace Platform
