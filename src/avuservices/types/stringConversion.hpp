#pragma once

// Conversions over caller-owned, NUL-terminated buffers. Sizes count the terminator; a conversion
// writes at most size - 1 elements and then the terminator, and never reads past the terminator of
// its source (a character cut short by it is refused).

#include <cstddef>
#include <cstdint>

namespace avuservices
{

int32_t getNeededUtf8BufferSizeFromLatin1(const char* text);
int32_t getNeededUtf8BufferSize(const char16_t* text);
// Bytes written plus one; stops before a character that does not fit.
int32_t unicodeToUtf8(const char16_t* source, char* destination, int32_t size);
// 0 when the text holds a lead byte the decoder refuses (logged).
int32_t getNeededWideCharBufferSize(const char* text);
// Units written plus one, or -1 (destination emptied) at a refused lead byte (logged).
int32_t utf8ToUnicode(const char* source, char16_t* destination, int32_t size);
// Latin-1 to UTF-8; a character whose two bytes do not fit ends the copy.
void latin1ToUtf8(const char* source, char* destination, int32_t size);
// UTF-8 to Latin-1 for one- and two-byte characters (a two-byte character keeps the low eight bits
// of its code point). Any other lead byte is logged and leaves the empty text, as does a character
// cut short by the terminator (without a warning).
void utf8ToLatin1(const char* source, char* destination, int32_t size);
// Text encodings of the length probes: the system narrow form (Latin-1) and UTF-8.
enum TextEncoding : uint32_t
{
    TextEncodingSystem = 0,
    TextEncodingUtf8 = 1,
};
// Units (or bytes) a conversion needs, terminator included; 0 for a text that cannot be converted.
int32_t getWideLength(TextEncoding encoding, const char* text);
int32_t getNarrowLength(TextEncoding encoding, const char16_t* text);
// The whole wide text, terminator included, in the system narrow form (Latin-1, "#" for any
// other character) or in UTF-8 (surrogate pairs as four bytes, a lone surrogate as U+FFFD).
// Returns the bytes written; 0 when they do not fit (the destination is then the empty text), for
// an unknown encoding or a null pointer. A size of 0 asks for the bytes needed and writes nothing.
int32_t wideToMultiByte(TextEncoding encoding, const char16_t* source, char* destination, int32_t size);

// Reports null pointers and a source that does not fit; copies only when it fits (else empties).
int32_t copyText(const char* source, char* destination, size_t size);

} // namespace avuservices
