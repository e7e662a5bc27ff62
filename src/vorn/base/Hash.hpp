#pragma once

// Checksums of names, files and byte blocks: the CRC-32 of ISO-HDLC (reflected polynomial
// 0xEDB88320, equal to zlib's crc32), Bob Jenkins' lookup2 hash for string-keyed tables, and small
// bit utilities. Every CRC takes the previous value (0 to start) so that a long input can be
// checksummed in pieces. The tables are built at compile time; any thread may call these.

#include "vorn/base/Types.hpp"

namespace Vorn
{
namespace Hash
{
U32 ComputeCRC(const char* text, U32 previous = 0) noexcept;
// The string's bytes in little-endian order, low byte of each character first.
U32 ComputeCRC(const WChar* text, U32 previous = 0) noexcept;
U32 ComputeCRC(const U8* bytes, size_t length, U32 previous = 0) noexcept;
// The same reflected CRC with a 256-entry table supplied by the caller.
U32 ComputeCRC(const U8* bytes, size_t length, const U32* table, U32 previous = 0) noexcept;

// The slicing tables: table 0 is the standard CRC-32 table.
const U32* CrcTable(U32 index) noexcept;
} // namespace Hash

// Bob Jenkins' 1996 lookup2 hash.
U32 Lookup2(const U8* bytes, U32 length, U32 initial) noexcept;
// The hash of string-keyed tables: lookup2 of the characters with initial value 0.
U32 StringHash(const char* text) noexcept;

U32 PopulationCount(U32 value) noexcept;
// -1 when the word is all ones or its lowest clear bit lies above bit 7; else that bit's index.
S32 LowestClearBitOfByte(U32 word) noexcept;
// The value ANDed with the k highest (or lowest) bits of a byte, k from 1 to 8.
U8 HighMask(U8 value, U32 k) noexcept;
U8 LowMask(U8 value, U32 k) noexcept;
} // namespace Vorn
