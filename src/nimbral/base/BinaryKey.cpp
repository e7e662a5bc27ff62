#include "nimbral/base/BinaryKey.hpp"

namespace nimbral
{
namespace
{
template <class T>
void PushValue(ByteVector& key, T v) noexcept
{
    for (int shift = 8 * int(sizeof(T)) - 8; shift >= 0; shift -= 8)
        key.PushBack(U8(v >> shift));
}
U32 Read32(const U8* p) noexcept
{
    return U32(p[0]) << 24 | U32(p[1]) << 16 | U32(p[2]) << 8 | p[3];
}
U64 Read64(const U8* p) noexcept
{
    return U64(Read32(p)) << 32 | Read32(p + 4);
}
void CopyFront(const ByteVector& key, U32 count, ByteVector& rest) noexcept
{
    if (count == 0)
        return;
    rest.Clear();
    for (U32 i = 0; i < count; ++i)
        rest.PushBack(key[i]);
}
} // namespace

namespace
{
// The prefix's bytes (none without one), then each value most significant byte first.
template <class... Values>
ByteVector BuildKey(const ByteVector* prefix, Values... values) noexcept
{
    ByteVector key = prefix ? *prefix : ByteVector();
    (PushValue(key, values), ...);
    return key;
}
} // namespace

ByteVector MakeKey(U32 a) noexcept
{
    return BuildKey(nullptr, a);
}
ByteVector MakeKey(U32 a, U32 b) noexcept
{
    return BuildKey(nullptr, a, b);
}
ByteVector MakeKey(U32 a, U32 b, U32 c) noexcept
{
    return BuildKey(nullptr, a, b, c);
}
ByteVector MakeKey64(U64 a) noexcept
{
    return BuildKey(nullptr, a);
}
ByteVector MakeKey64(U64 a, U64 b) noexcept
{
    return BuildKey(nullptr, a, b);
}
ByteVector MakeKey(const ByteVector& prefix, U32 a) noexcept
{
    return BuildKey(&prefix, a);
}
ByteVector MakeKey(const ByteVector& prefix, U32 a, U32 b) noexcept
{
    return BuildKey(&prefix, a, b);
}

bool ReadKey32(const ByteVector& key, U32& a) noexcept
{
    if (key.Count() != 4)
        return false;
    a = Read32(key.Data());
    return true;
}
bool ReadKey64(const ByteVector& key, U64& a) noexcept
{
    if (key.Count() != 8)
        return false;
    a = Read64(key.Data());
    return true;
}
bool ReadKey96(const ByteVector& key, U32& a, U32& b, U32& c) noexcept
{
    if (key.Count() != 12)
        return false;
    a = Read32(key.Data());
    b = Read32(key.Data() + 4);
    c = Read32(key.Data() + 8);
    return true;
}
bool ReadKey128(const ByteVector& key, U64& a, U64& b) noexcept
{
    if (key.Count() != 16)
        return false;
    a = Read64(key.Data());
    b = Read64(key.Data() + 8);
    return true;
}
bool PopKey32(const ByteVector& key, U32& value, ByteVector& rest) noexcept
{
    if (key.Count() < 4)
        return false;
    value = Read32(key.Data() + key.Count() - 4);
    CopyFront(key, key.Count() - 4, rest);
    return true;
}
bool PopKey64(const ByteVector& key, U64& value, ByteVector& rest) noexcept
{
    if (key.Count() < 8)
        return false;
    value = Read64(key.Data() + key.Count() - 8);
    CopyFront(key, key.Count() - 8, rest);
    return true;
}

void WriteBigEndian32(U8* buffer, const U8* end, U8*& position, U32 value) noexcept
{
    if (!buffer || end - position < 4)
        return;
    for (int shift = 24; shift >= 0; shift -= 8)
        *position++ = U8(value >> shift);
}
void WriteBigEndian64(U8* buffer, const U8* end, U8*& position, U64 value) noexcept
{
    if (!buffer || end - position < 8)
        return;
    WriteBigEndian32(buffer, end, position, U32(value >> 32));
    WriteBigEndian32(buffer, end, position, U32(value));
}
U32 AppendBytes(U8* buffer, U32 bufferSize, U32 position, const ByteVector& bytes) noexcept
{
    const U32 needed = position + bytes.Count();
    if (bytes.IsEmpty() || needed > bufferSize)
        return needed;
    Vorn::MemCopy(buffer + position, bytes.Data(), bytes.Count());
    return needed;
}

U32 BitLength32(U32 value) noexcept
{
    return value ? 32 - U32(__builtin_clz(value)) : 1;
}
U32 BitLength64(U32 low, U32 high) noexcept
{
    return high ? 32 + BitLength32(high) : BitLength32(low);
}
} // namespace nimbral
