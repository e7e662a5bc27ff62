#include "nimbral/base/BinaryKey.hpp"

namespace nimbral
{
namespace
{
void Push32(ByteVector& key, U32 v) noexcept
{
    for (int shift = 24; shift >= 0; shift -= 8)
        key.PushBack(U8(v >> shift));
}
void Push64(ByteVector& key, U64 v) noexcept
{
    Push32(key, U32(v >> 32));
    Push32(key, U32(v));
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

ByteVector MakeKey(U32 a) noexcept
{
    ByteVector key;
    Push32(key, a);
    return key;
}
ByteVector MakeKey(U32 a, U32 b) noexcept
{
    ByteVector key;
    Push32(key, a);
    Push32(key, b);
    return key;
}
ByteVector MakeKey(U32 a, U32 b, U32 c) noexcept
{
    ByteVector key;
    Push32(key, a);
    Push32(key, b);
    Push32(key, c);
    return key;
}
ByteVector MakeKey64(U64 a) noexcept
{
    ByteVector key;
    Push64(key, a);
    return key;
}
ByteVector MakeKey64(U64 a, U64 b) noexcept
{
    ByteVector key;
    Push64(key, a);
    Push64(key, b);
    return key;
}
ByteVector MakeKey(const ByteVector& prefix, U32 a) noexcept
{
    ByteVector key(prefix);
    Push32(key, a);
    return key;
}
ByteVector MakeKey(const ByteVector& prefix, U32 a, U32 b) noexcept
{
    ByteVector key(prefix);
    Push32(key, a);
    Push32(key, b);
    return key;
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
