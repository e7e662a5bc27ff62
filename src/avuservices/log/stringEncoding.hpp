#pragma once

// Conversions between the library's text forms: UTF-8 (the stored form), UTF-16 (each 16-bit unit
// is one character, no surrogate pairing, so at most three UTF-8 bytes per character) and Latin-1.
// Every routine stops at the end of its input: a sequence cut short never reads past it.

#include "avuservices/memory/containers.hpp"

#include <cstdint>

namespace avuservices
{

// Length of the sequence a lead byte starts (1 to 6), by single bits of the byte.
uint32_t utf8SequenceLength(unsigned char lead) noexcept;

// Decodes one sequence at `cursor` and leaves the cursor on its last byte. Following bytes are
// taken as they come (not checked); a sequence that would run past `end` stops at the last byte
// before `end` and yields 0xFFFFFFFF.
uint32_t utf8NextCodePoint(const char*& cursor, const char* end) noexcept;

// Each unit on its own: below 0x80 one byte, below 0x800 two, otherwise three. Always succeeds.
bool convertUtf16ToUtf8(const char16_t* text, size_t length, NarrowString& out);
NarrowString convertUtf16ToUtf8(const char16_t* text, size_t length);

// One- to three-byte characters (leads 0xC2-0xDF, 0xE0-0xEF). At any other lead byte a Warning is
// logged and decoding stops with false; the units decoded so far stay in `out`. A character cut
// short by the end of the text ends the decoding with false as well (no warning).
bool convertUtf8ToUtf16(const char* text, size_t length, WideString& out);

// The Warning for a lead byte the UTF-8 decoders refuse: its class, `separator`, then the byte in
// hexadecimal ("... (Unexplained) = 0x80").
void logRefusedUtf8Lead(unsigned char lead, const char* separator);

// Code points below 256 as one byte, every other as "#".
NarrowString convertUtf8ToLatin1(const char* text, size_t length);
NarrowString convertLatin1ToUtf8(const char* text, size_t length);

} // namespace avuservices
