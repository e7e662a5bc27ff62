/*
 * Computes MD5 over data that may arrive in pieces. Whole 64-byte blocks are mixed into four state
 * words as they come, and a remainder waits in the buffer for the next piece. Final pads the
 * message through the same Update path, writes the digest and closes the context, after which
 * Update does nothing until Init starts it anew. The digest can be copied out as bytes or hex text
 * in arrays from the library's allocator, which FreeMd5Text takes back.
 */
#include "nimbral/base/Md5.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral
{
using Vorn::U32;
using Vorn::U8;

namespace
{
// n must be 1 to 31, because a shift by 32 is undefined for a 32-bit value; the steps use 4 to 23.
inline U32 Rotate(U32 x, U32 n) noexcept
{
    return (x << n) | (x >> (32 - n));
}

// Round functions F, H and I, in forms that leave fewer operations after b is known.
inline U32 F(U32 b, U32 c, U32 d) noexcept
{
    return d ^ (b & (c ^ d));
}
inline U32 H(U32 b, U32 c, U32 d) noexcept
{
    return b ^ c ^ d;
}
inline U32 I(U32 b, U32 c, U32 d) noexcept
{
    return c ^ (b | ~d);
}

// The round function is a template argument, so each step is compiled with its own function and
// needs no call through a pointer. A step changes only its first argument, and the callers move
// the four variables round by one place from step to step.
template <U32 (*Round)(U32, U32, U32)>
inline void Step(U32& a, U32 b, U32 c, U32 d, U32 word, U32 sine, U32 shift) noexcept
{
    a = b + Rotate(a + Round(b, c, d) + word + sine, shift);
}

// G's two halves have no bit in common, so they may be added, and the half without b (the value
// the previous step just made) is ready early.
inline void StepG(U32& a, U32 b, U32 c, U32 d, U32 word, U32 sine, U32 shift) noexcept
{
    a = b + Rotate(a + (c & ~d) + word + sine + (b & d), shift);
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
    // Words are put together from bytes, lowest first, so the result does not depend on the
    // machine's byte order or the block's alignment: 01 02 03 04 gives 0x04030201. The casts come
    // before the shifts so that a high byte is not shifted into the sign of an int.
    for (int i = 0; i < 16; ++i)
        x[i] = U32(block[4 * i]) | U32(block[4 * i + 1]) << 8 | U32(block[4 * i + 2]) << 16 |
               U32(block[4 * i + 3]) << 24;
    U32 a = mState[0], b = mState[1], c = mState[2], d = mState[3];
    // The 64 steps written out: each names its word, sine constant and shift, so that nothing is
    // chosen at run time.
    Step<F>(a, b, c, d, x[0], 0xd76aa478, 7);
    Step<F>(d, a, b, c, x[1], 0xe8c7b756, 12);
    Step<F>(c, d, a, b, x[2], 0x242070db, 17);
    Step<F>(b, c, d, a, x[3], 0xc1bdceee, 22);
    Step<F>(a, b, c, d, x[4], 0xf57c0faf, 7);
    Step<F>(d, a, b, c, x[5], 0x4787c62a, 12);
    Step<F>(c, d, a, b, x[6], 0xa8304613, 17);
    Step<F>(b, c, d, a, x[7], 0xfd469501, 22);
    Step<F>(a, b, c, d, x[8], 0x698098d8, 7);
    Step<F>(d, a, b, c, x[9], 0x8b44f7af, 12);
    Step<F>(c, d, a, b, x[10], 0xffff5bb1, 17);
    Step<F>(b, c, d, a, x[11], 0x895cd7be, 22);
    Step<F>(a, b, c, d, x[12], 0x6b901122, 7);
    Step<F>(d, a, b, c, x[13], 0xfd987193, 12);
    Step<F>(c, d, a, b, x[14], 0xa679438e, 17);
    Step<F>(b, c, d, a, x[15], 0x49b40821, 22);
    StepG(a, b, c, d, x[1], 0xf61e2562, 5);
    StepG(d, a, b, c, x[6], 0xc040b340, 9);
    StepG(c, d, a, b, x[11], 0x265e5a51, 14);
    StepG(b, c, d, a, x[0], 0xe9b6c7aa, 20);
    StepG(a, b, c, d, x[5], 0xd62f105d, 5);
    StepG(d, a, b, c, x[10], 0x02441453, 9);
    StepG(c, d, a, b, x[15], 0xd8a1e681, 14);
    StepG(b, c, d, a, x[4], 0xe7d3fbc8, 20);
    StepG(a, b, c, d, x[9], 0x21e1cde6, 5);
    StepG(d, a, b, c, x[14], 0xc33707d6, 9);
    StepG(c, d, a, b, x[3], 0xf4d50d87, 14);
    StepG(b, c, d, a, x[8], 0x455a14ed, 20);
    StepG(a, b, c, d, x[13], 0xa9e3e905, 5);
    StepG(d, a, b, c, x[2], 0xfcefa3f8, 9);
    StepG(c, d, a, b, x[7], 0x676f02d9, 14);
    StepG(b, c, d, a, x[12], 0x8d2a4c8a, 20);
    Step<H>(a, b, c, d, x[5], 0xfffa3942, 4);
    Step<H>(d, a, b, c, x[8], 0x8771f681, 11);
    Step<H>(c, d, a, b, x[11], 0x6d9d6122, 16);
    Step<H>(b, c, d, a, x[14], 0xfde5380c, 23);
    Step<H>(a, b, c, d, x[1], 0xa4beea44, 4);
    Step<H>(d, a, b, c, x[4], 0x4bdecfa9, 11);
    Step<H>(c, d, a, b, x[7], 0xf6bb4b60, 16);
    Step<H>(b, c, d, a, x[10], 0xbebfbc70, 23);
    Step<H>(a, b, c, d, x[13], 0x289b7ec6, 4);
    Step<H>(d, a, b, c, x[0], 0xeaa127fa, 11);
    Step<H>(c, d, a, b, x[3], 0xd4ef3085, 16);
    Step<H>(b, c, d, a, x[6], 0x04881d05, 23);
    Step<H>(a, b, c, d, x[9], 0xd9d4d039, 4);
    Step<H>(d, a, b, c, x[12], 0xe6db99e5, 11);
    Step<H>(c, d, a, b, x[15], 0x1fa27cf8, 16);
    Step<H>(b, c, d, a, x[2], 0xc4ac5665, 23);
    Step<I>(a, b, c, d, x[0], 0xf4292244, 6);
    Step<I>(d, a, b, c, x[7], 0x432aff97, 10);
    Step<I>(c, d, a, b, x[14], 0xab9423a7, 15);
    Step<I>(b, c, d, a, x[5], 0xfc93a039, 21);
    Step<I>(a, b, c, d, x[12], 0x655b59c3, 6);
    Step<I>(d, a, b, c, x[3], 0x8f0ccc92, 10);
    Step<I>(c, d, a, b, x[10], 0xffeff47d, 15);
    Step<I>(b, c, d, a, x[1], 0x85845dd1, 21);
    Step<I>(a, b, c, d, x[8], 0x6fa87e4f, 6);
    Step<I>(d, a, b, c, x[15], 0xfe2ce6e0, 10);
    Step<I>(c, d, a, b, x[6], 0xa3014314, 15);
    Step<I>(b, c, d, a, x[13], 0x4e0811a1, 21);
    Step<I>(a, b, c, d, x[4], 0xf7537e82, 6);
    Step<I>(d, a, b, c, x[11], 0xbd3af235, 10);
    Step<I>(c, d, a, b, x[2], 0x2ad7d2bb, 15);
    Step<I>(b, c, d, a, x[9], 0xeb86d391, 21);
    // The block's result is added to the state from before it, which chains the blocks together.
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
    // Taken before the count grows, since it tells how many bytes already wait in the buffer: a
    // count of 24 bits means 3.
    U32 used = (mBits[0] >> 3) & 63;
    const U32 oldLow = mBits[0];
    // The length in bits needs up to 35 bits. The low word takes what fits, a sum smaller than
    // before means a carry, and the top three bits go to the high word: 0x20000001 bytes add 8 to
    // the low word and 1 to the high one.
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
        // Fills the waiting block first: with 60 bytes used and 10 given, 4 complete it and the
        // other 6 end up at the start of the buffer.
        std::memcpy(mBuffer + used, in, room);
        Transform(mBuffer);
        in += room;
        length -= room;
    }
    // Whole blocks are read straight from the input without passing through the buffer.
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
    // The message length is saved before padding, because the Update calls below count their own
    // bytes too.
    U8 lengthBytes[8];
    for (int i = 0; i < 4; ++i)
    {
        lengthBytes[i] = U8(mBits[0] >> (8 * i));
        lengthBytes[4 + i] = U8(mBits[1] >> (8 * i));
    }
    static const U8 kPadding[64] = {0x80};
    const U32 used = (mBits[0] >> 3) & 63;
    // Pads with 0x80 and zeros until 8 bytes are left in a block. With 3 bytes used that is 53
    // bytes; with 60 used the length no longer fits, so 60 bytes run on to the end of the next
    // block's first 56. The longest padding is 64 bytes, at 56 used, which is all of kPadding.
    Update(kPadding, used < 56 ? 56 - used : 120 - used);
    Update(lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            mDigest[4 * i + j] = U8(mState[i] >> (8 * j));
    // Set last, because Update ignores its input once the flag is set and the padding would be
    // lost.
    mFinal = true;
}

// The caller owns the array. Only after Final does it hold 16 bytes; before that it has a single
// element. Null means the allocation failed.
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
        // The high half of a byte comes first: 0xD4 is written as "d4".
        out[2 * i] = kDigits[mDigest[i] >> 4];
        out[2 * i + 1] = kDigits[mDigest[i] & 15];
    }
    out[32] = 0;
    return out;
}

// Takes arrays from both GetDigest and GetHexDigest; null is ignored.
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
