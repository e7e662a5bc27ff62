#include "nimbral/base/Md5.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral
{
using Vorn::U32;
using Vorn::U8;

namespace
{
constexpr U32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr U32 kShift[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

inline U32 Rotate(U32 x, U32 n) noexcept
{
    return (x << n) | (x >> (32 - n));
}
} // namespace

void Md5Context::Init() noexcept
{
    mState[0] = 0x67452301;
    mState[1] = 0xEFCDAB89;
    mState[2] = 0x98BADCFE;
    mState[3] = 0x10325476;
    mBits[0] = mBits[1] = 0;
    std::memset(mBuffer, 0, sizeof(mBuffer));
    std::memset(mDigest, 0, sizeof(mDigest));
    mFinal = false;
}

void Md5Context::Transform(const U8* block) noexcept
{
    U32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = U32(block[4 * i]) | U32(block[4 * i + 1]) << 8 | U32(block[4 * i + 2]) << 16 |
               U32(block[4 * i + 3]) << 24;
    U32 a = mState[0], b = mState[1], c = mState[2], d = mState[3];
    for (U32 i = 0; i < 64; ++i)
    {
        U32 f;
        U32 g;
        const U32 round = i / 16;
        if (round == 0)
        {
            f = (b & c) | (~b & d); // F
            g = i;
        }
        else if (round == 1)
        {
            f = (b & d) | (c & ~d); // G
            g = (5 * i + 1) & 15;
        }
        else if (round == 2)
        {
            f = b ^ c ^ d; // H
            g = (3 * i + 5) & 15;
        }
        else
        {
            f = c ^ (b | ~d); // I
            g = (7 * i) & 15;
        }
        const U32 next = b + Rotate(a + f + kSine[i] + x[g], kShift[round * 4 + (i & 3)]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    mState[0] += a;
    mState[1] += b;
    mState[2] += c;
    mState[3] += d;
}

void Md5Context::Update(const void* bytes, U32 length) noexcept
{
    if (mFinal || length == 0)
        return;
    const U8* in = static_cast<const U8*>(bytes);
    U32 used = (mBits[0] >> 3) & 63;
    const U32 oldLow = mBits[0];
    mBits[0] += length << 3;
    if (mBits[0] < oldLow)
        ++mBits[1];
    mBits[1] += length >> 29;

    if (used)
    {
        const U32 room = 64 - used;
        if (length < room)
        {
            std::memcpy(mBuffer + used, in, length);
            return;
        }
        std::memcpy(mBuffer + used, in, room);
        Transform(mBuffer);
        in += room;
        length -= room;
    }
    while (length >= 64)
    {
        Transform(in);
        in += 64;
        length -= 64;
    }
    std::memcpy(mBuffer, in, length);
}

void Md5Context::Final() noexcept
{
    if (mFinal)
        return;
    U8 lengthBytes[8];
    for (int i = 0; i < 4; ++i)
    {
        lengthBytes[i] = U8(mBits[0] >> (8 * i));
        lengthBytes[4 + i] = U8(mBits[1] >> (8 * i));
    }
    static const U8 kPadding[64] = {0x80};
    const U32 used = (mBits[0] >> 3) & 63;
    Update(kPadding, used < 56 ? 56 - used : 120 - used);
    Update(lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            mDigest[4 * i + j] = U8(mState[i] >> (8 * j));
    mFinal = true;
}

U8* Md5Context::GetDigest() const noexcept
{
    U8* out = Vorn::NewArray<U8>(mFinal ? 16 : 1, GetAllocator());
    if (out && mFinal)
        std::memcpy(out, mDigest, 16);
    return out;
}

char* Md5Context::GetHexDigest() const noexcept
{
    static const char kDigits[] = "0123456789abcdef";
    char* out = Vorn::NewArray<char>(mFinal ? 33 : 1, GetAllocator());
    if (!out)
        return nullptr;
    if (!mFinal)
        return out;
    for (int i = 0; i < 16; ++i)
    {
        out[2 * i] = kDigits[mDigest[i] >> 4];
        out[2 * i + 1] = kDigits[mDigest[i] & 15];
    }
    out[32] = 0;
    return out;
}

void FreeMd5Text(void* text) noexcept
{
    if (text)
        Vorn::DeleteArray(static_cast<U8*>(text), GetAllocator());
}

bool ComputeMd5(const void* bytes, U32 length, U8 out[16]) noexcept
{
    Md5Context context;
    context.Update(bytes, length);
    context.Final();
    std::memcpy(out, context.Digest(), 16);
    return true;
}
} // namespace nimbral
