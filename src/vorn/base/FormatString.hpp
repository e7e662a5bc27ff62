#pragma once

// The library's printf-style formatters, narrow and wide. They write at most size - 1 characters
// and a terminator (nothing when size is 0, so a null buffer measures) and answer the length of the
// whole text. Floating-point conversions go through the library's own float writer: with a
// precision the trailing zeros stay; without one 6 digits (8 for "l" and "L" values) with trailing
// zeros dropped. In the narrow formatter "%s" takes a narrow text and "%S" a wide one; the wide
// formatter swaps them. They write only the caller's buffer and keep no state: any thread may
// format.

#include "vorn/base/Types.hpp"

#include <cstdarg>

namespace Vorn
{
S32 FormatString(char* buffer, U32 size, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));
S32 FormatStringV(char* buffer, U32 size, const char* format, va_list args) noexcept;
S32 FormatStringW(WChar* buffer, U32 size, const WChar* format, ...) noexcept;
S32 FormatStringWV(WChar* buffer, U32 size, const WChar* format, va_list args) noexcept;
} // namespace Vorn
