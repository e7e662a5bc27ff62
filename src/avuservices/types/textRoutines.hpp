#pragma once

// Small text and byte routines shared by several parts of the library.

#include "avuservices/memory/containers.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

// The unreserved characters of RFC 3986: letters, digits, "-", ".", "_" and "~".
bool isUrlUnreserved(char c) noexcept;
// Letters, digits, "+" and "/" (the Base64 alphabet without "=").
bool isBase64Char(char c) noexcept;
bool isAlphanumeric(unsigned char c) noexcept;

// Linear congruential step: state = state * 1664525 + 1013904223; the low 28 bits come back.
int32_t nextRandom(uint32_t& state) noexcept;

// True when from <= to, and for the moves (2, 1), (3, 1) and (3, 2).
bool isLevelReachable(int32_t from, int32_t to) noexcept;

// Removes leading white space in place.
NarrowString& trimLeft(NarrowString& text);
// Splits at any character of `delimiters`, appending the tokens to `out`.
bool splitText(const NarrowString& text, List<NarrowString>& out, const NarrowString& delimiters,
               bool skipEmpty);

String formatUnsignedLong(unsigned long value);
String formatUnsignedLongLong(unsigned long long value);
// Two lower-case digits of the value's low byte.
String formatHexByte(uint32_t value);

// Sequential reads out of a caller-owned block.
struct MemoryReader
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;

    // Copies at most `count` bytes; 0 at the end of the data.
    uint32_t read(void* destination, uint32_t count) noexcept;
};

} // namespace avuservices
