#pragma once

// The text forms of typed values that the text and XML serializers share: numbers, booleans and
// floats that read back exactly, and the 6-bit encoding of wide strings. Functions over the
// caller's buffers and strings; they keep no state, so any thread may call them.

#include "vorn/serial/Serializer.hpp"

namespace Vorn
{
// Room for any value text: the longest float text the writers form and its exact suffix.
constexpr U32 VALUE_TEXT_SIZE = 160;

// The text a writer puts down for one value: decimal integers, "TRUE"/"FALSE", floats with 6 (F32)
// or 8 (F64) fraction digits, followed by " (BIN=" pattern ")" whenever the digits do not read back
// to the same value (the pattern is that of the value as a 64-bit float). Answers the length.
template <class Char, class T>
U32 FormatValueText(T value, Char* buffer) noexcept;

// Text to value: integers as decimal, floats from an exact "(BIN=" pattern when there is one and
// from their digits otherwise, Bool true exactly for "TRUE" in any case.
#define VORN_DECLARE_FROM_TEXT(Name, T)                                                                      \
    void ValueFromText(const char* text, T& value) noexcept;                                                 \
    void ValueFromText(const WChar* text, T& value) noexcept;
VORN_SERIALIZER_KINDS(VORN_DECLARE_FROM_TEXT)
#undef VORN_DECLARE_FROM_TEXT

// Wide strings in text and XML files: each 16-bit character as bits, high bit first, cut into 6-bit
// groups written as printable characters (0-9, A-Z, a-z, "+", "/"); the last group is padded with
// zero bits. EncodedWideLength tells how many characters count wide characters take; it is 64-bit,
// as more than 1,610,612,735 characters take more than 32 bits count.
U64 EncodedWideLength(U32 count) noexcept;
// Writes EncodedWideLength(count) characters; false when memory runs out or the count's bytes
// do not fit 32 bits.
template <class Char>
bool EncodeWideText(const WChar* text, U32 count, Char* out, Allocator* allocator) noexcept;
// Reads count wide characters back from EncodedWideLength(count) characters, which the caller has
// checked are there; false on a character outside the set.
template <class Char>
bool DecodeWideText(const Char* encoded, U32 count, WChar* out, Allocator* allocator) noexcept;
} // namespace Vorn
