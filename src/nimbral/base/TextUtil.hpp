#pragma once

// The append operators log statements chain to build their lines, and small text helpers.
//
// They work on the caller's strings and buffers and keep no state; a joined block belongs to the
// caller, who frees it with FreeBytes.

#include "nimbral/base/Types.hpp"

#include "vorn/containers/Vector.hpp"
#include "vorn/text/String.hpp"

namespace nimbral
{
using ByteVector = Vorn::Vector<Vorn::U8>;

// A 32-bit value appended as lower-case hexadecimal digits without prefix.
struct Hex
{
    Vorn::U32 value;
};

inline Vorn::String& operator<<(Vorn::String& s, const char* text) noexcept
{
    if (text)
        s.Append(text);
    return s;
}
inline Vorn::String& operator<<(Vorn::String& s, const Vorn::String& text) noexcept
{
    s.Append(text);
    return s;
}
// Integers print as numbers, 8-bit ones included (never as characters).
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) Vorn::String&
operator<<(Vorn::String& s, T value) noexcept
{
    if constexpr (std::is_signed_v<T>)
        s.AppendInt(static_cast<Vorn::S64>(value));
    else
        s.AppendInt(static_cast<Vorn::U64>(value));
    return s;
}
inline Vorn::String& operator<<(Vorn::String& s, char value) noexcept
{
    s.AppendInt(static_cast<Vorn::S8>(value));
    return s;
}
// Fixed point with 4 fraction digits, trailing zeros dropped.
inline Vorn::String& operator<<(Vorn::String& s, float value) noexcept
{
    s.AppendFloat(value);
    return s;
}
inline Vorn::String& operator<<(Vorn::String& s, double value) noexcept
{
    s.AppendFloat(value);
    return s;
}
Vorn::String& operator<<(Vorn::String& s, Hex value) noexcept;

// One block (kind 1, from the library's allocator) holding the texts one after another; the caller
// frees it with FreeBytes. Null texts count as empty.
char* ConcatTexts(const char* a, const char* b, const char* c = nullptr, const char* d = nullptr,
                  const char* e = nullptr, const char* f = nullptr) noexcept;

// Two upper-case hexadecimal digits per byte, no separators. Inputs longer than 255 bytes are cut
// to their first 255 bytes, the most a 512-character line holds.
Vorn::String FormatHexBytes(const ByteVector& bytes) noexcept;
} // namespace nimbral
