#pragma once

// Conversion between UTF-8 and UTF-16, as the operating system's code-page conversion does
// it with no flags: malformed input is never refused, each ill-formed part (the longest
// start of a valid sequence, or one byte) becomes U+FFFD, and so does an unpaired surrogate.

#include <cstddef>

namespace Platform
{
// Decodes `length` bytes of UTF-8. With a null target, only counts the UTF-16 units the
// result needs; otherwise writes at most `capacity` units. Returns the units of the whole
// result.
std::size_t fUtf8ToUtf16(const char* text, std::size_t length, char16_t* target,
                         std::size_t capacity) noexcept;

// Decodes the UTF-8 sequence at the start of `length` (at least 1) bytes: its code point, or
// U+FFFD for an ill-formed part. `used` receives the bytes taken: the whole sequence, or the
// ill-formed part (the longest start of a valid sequence, or one byte).
char32_t fDecodeUtf8(const char* text, std::size_t length, std::size_t& used) noexcept;

// Encodes `length` UTF-16 units as UTF-8, counting or writing in the same way.
std::size_t fUtf16ToUtf8(const char16_t* text, std::size_t length, char* target,
                         std::size_t capacity) noexcept;
} // namespace Platform
