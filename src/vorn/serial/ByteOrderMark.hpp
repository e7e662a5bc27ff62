#pragma once

// Text encodings told by a file's byte-order mark, and the conversion of raw bytes, chunk by chunk,
// into the library's narrow or wide strings, which the caller owns. Stateless between calls (an
// unfinished character is left for the next chunk): any thread may call them.

#include "vorn/text/String.hpp"

namespace Vorn
{
enum class TextEncoding : U32
{
    None,
    Utf8,
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
};

// Tells the encoding from the first bytes of a file and the length of its mark (0 without one).
TextEncoding DetectByteOrderMark(const U8* bytes, U32 length, U32* markLength) noexcept;

// Appends the complete characters at the start of the bytes, converted to the target width, and
// answers how many bytes were used: an incomplete character at the end is left for the next chunk.
// Characters the target cannot hold become "?". Big-endian units are swapped before conversion.
U32 ConvertChunk(TextEncoding encoding, const U8* bytes, U32 length, String& out) noexcept;
U32 ConvertChunk(TextEncoding encoding, const U8* bytes, U32 length, WString& out) noexcept;
} // namespace Vorn
