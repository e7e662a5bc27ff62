#include "vorn/system/XteaCipher.hpp"

#include <cstring>

namespace Vorn
{
namespace
{
constexpr U32 DELTA = 0x9E3779B9u;
constexpr U32 CYCLES = 32;

U32 LoadLittle(const U8* bytes)
{
    return U32(bytes[0]) | (U32(bytes[1]) << 8) | (U32(bytes[2]) << 16) | (U32(bytes[3]) << 24);
}

void StoreLittle(U8* bytes, U32 value)
{
    bytes[0] = U8(value);
    bytes[1] = U8(value >> 8);
    bytes[2] = U8(value >> 16);
    bytes[3] = U8(value >> 24);
}
} // namespace

void XteaCipher::EncipherBlock(U32 block[2], const U32 key[4]) noexcept
{
    U32 v0 = block[0], v1 = block[1], sum = 0;
    for (U32 i = 0; i < CYCLES; ++i)
    {
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        sum += DELTA;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    }
    block[0] = v0;
    block[1] = v1;
}

void XteaCipher::DecipherBlock(U32 block[2], const U32 key[4]) noexcept
{
    U32 v0 = block[0], v1 = block[1], sum = DELTA * CYCLES;
    for (U32 i = 0; i < CYCLES; ++i)
    {
        v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        sum -= DELTA;
        v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
    }
    block[0] = v0;
    block[1] = v1;
}

U32 XteaCipher::Encipher(const void* source, void* destination, U32 length) noexcept
{
    U8* out = static_cast<U8*>(destination);
    const U32 padded = (length + 7) & ~7u;
    if (length)
        std::memmove(out, source, length);
    std::memset(out + length, 0, padded - length);
    for (U32 at = 0; at < padded; at += 8)
    {
        U32 block[2] = {LoadLittle(out + at), LoadLittle(out + at + 4)};
        EncipherBlock(block, mKey);
        StoreLittle(out + at, block[0]);
        StoreLittle(out + at + 4, block[1]);
    }
    return padded;
}

U32 XteaCipher::Decipher(const void* source, void* destination, U32 length) noexcept
{
    U8* out = static_cast<U8*>(destination);
    if (length)
        std::memmove(out, source, length);
    for (U32 at = 0; at + 8 <= length; at += 8)
    {
        U32 block[2] = {LoadLittle(out + at), LoadLittle(out + at + 4)};
        DecipherBlock(block, mKey);
        StoreLittle(out + at, block[0]);
        StoreLittle(out + at + 4, block[1]);
    }
    return length;
}

bool XteaCipher::SetKey(const char* text) noexcept
{
    return text && SetKey(text, U32(std::strlen(text)));
}

bool XteaCipher::SetKey(const void* bytes, U32 length) noexcept
{
    if (!bytes || length != 16)
        return false;
    const auto* text = static_cast<const char*>(bytes);
    for (U32 word = 0; word < 4; ++word)
    {
        U32 value = 0;
        // Each character is added as a signed value at its byte position, so a character at or
        // above 0x80 also sets every higher bit of its word.
        for (U32 byte = 0; byte < 4; ++byte)
            value |= U32(S32(S8(text[word * 4 + byte]))) << (8 * byte);
        mKey[word] = value;
    }
    return true;
}

void XteaCipher::SetKeyWords(const U32 key[4]) noexcept
{
    for (U32 i = 0; i < 4; ++i)
        mKey[i] = key[i];
}
} // namespace Vorn
