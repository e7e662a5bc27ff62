#pragma once

// Binary keys: byte vectors built from integers, each written most significant byte first, and
// read back the same way. Peers compare and hash them as plain bytes.
//
// Plain values and functions over the caller's bytes; any thread may use them on data it owns.

#include "nimbral/base/TextUtil.hpp"

namespace nimbral
{
ByteVector MakeKey(U32 a) noexcept;
ByteVector MakeKey(U32 a, U32 b) noexcept;
ByteVector MakeKey(U32 a, U32 b, U32 c) noexcept;
ByteVector MakeKey64(U64 a) noexcept;
ByteVector MakeKey64(U64 a, U64 b) noexcept;
// The other key's bytes followed by the values.
ByteVector MakeKey(const ByteVector& prefix, U32 a) noexcept;
ByteVector MakeKey(const ByteVector& prefix, U32 a, U32 b) noexcept;

// Read a key of exactly 4, 8, 12 or 16 bytes; false (outputs untouched) for any other length.
bool ReadKey32(const ByteVector& key, U32& a) noexcept;
bool ReadKey64(const ByteVector& key, U64& a) noexcept;
bool ReadKey96(const ByteVector& key, U32& a, U32& b, U32& c) noexcept;
bool ReadKey128(const ByteVector& key, U64& a, U64& b) noexcept;
// The trailing value and the leading bytes as a new key (left untouched when nothing remains);
// false for a key shorter than the value.
bool PopKey32(const ByteVector& key, U32& value, ByteVector& rest) noexcept;
bool PopKey64(const ByteVector& key, U64& value, ByteVector& rest) noexcept;

// Write at the position, most significant byte first, and advance; nothing when the value does not
// fit before the end.
void WriteBigEndian32(U8* buffer, const U8* end, U8*& position, U32 value) noexcept;
void WriteBigEndian64(U8* buffer, const U8* end, U8*& position, U64 value) noexcept;
// Copies the bytes at the position when they fit and are not empty; answers the position the copy
// needs or reached.
U32 AppendBytes(U8* buffer, U32 bufferSize, U32 position, const ByteVector& bytes) noexcept;

// 1 for 0, else the index of the highest set bit plus 1.
U32 BitLength32(U32 value) noexcept;
U32 BitLength64(U32 low, U32 high) noexcept;

// An angle kept in radians in single precision.
class Angle
{
public:
    Angle(bool degrees, float value) noexcept : mRadians(degrees ? value * 3.1415927f * 0.0055555557f : value)
    {
    }
    float GetRadians() const noexcept { return mRadians; }

private:
    float mRadians;
};
} // namespace nimbral
