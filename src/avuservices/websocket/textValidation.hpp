#pragma once

// Checks on received text.

#include <cstddef>
#include <cstdint>

namespace avuservices
{

// True for well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// character cut at the end. The empty sequence is valid.
bool isValidUtf8(const uint8_t* bytes, size_t length) noexcept;

} // namespace avuservices
