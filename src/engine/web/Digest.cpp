/*
 * Computes MD5 digests and SipHash-2-4 values over raw bytes. fMd5 and fMd5File drive a local
 * tMd5: fUpdate takes input in portions of any size and hands full 64-byte blocks to fTransform,
 * then fFinish pads the message and writes out the state. fSipHash keeps its four state words in
 * locals and mixes them through fSipRound. Both algorithms load their words through the
 * little-endian helpers, so results do not depend on the machine's byte order.
 */
#include "engine/web/Digest.hpp"

#include "engine/base/files/tFileReader.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
// n must lie in 1 to 31: at 0 the right shift would be by 32, which is undefined for a 32-bit
// value. The amounts in cShift run from 4 to 23.
u32 fRotl32(u32 x, u32 n) noexcept
{
    return (x << n) | (x >> (32 - n));
}

u64 fRotl64(u64 x, u32 n) noexcept
{
    return (x << n) | (x >> (64 - n));
}

// Builds the word from single bytes, so p needs no alignment: bytes 01 02 03 04 give 0x04030201.
u32 fLoad32(const u8* p) noexcept
{
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

u64 fLoad64(const u8* p) noexcept
{
    return u64(fLoad32(p)) | u64(fLoad32(p + 4)) << 32;
}

class tMd5
{
public:
    void fUpdate(const u8* data, std::size_t length) noexcept
    {
        // mLength counts the bytes taken so far, so its remainder by 64 is also the number waiting
        // in mBlock. It must be read before length is added.
        std::size_t used = static_cast<std::size_t>(mLength % 64);
        mLength += length;
        if (used != 0)
        {
            const std::size_t take = length < 64 - used ? length : 64 - used;
            std::memcpy(mBlock + used, data, take);
            data += take;
            length -= take;
            used += take;
            if (used < 64)
            {
                return;
            }
            fTransform(mBlock);
        }
        for (; length >= 64; data += 64, length -= 64)
        {
            fTransform(data);
        }
        std::memcpy(mBlock, data, length);
    }

    tMd5Digest fFinish() noexcept
    {
        // Taken before padding, because the fUpdate calls below advance mLength too.
        const u64 bits = mLength * 8;
        static const u8 padding[64] = {0x80};
        const std::size_t used = static_cast<std::size_t>(mLength % 64);
        // Pads to 56 bytes past a block boundary, which leaves room for the 8-byte length. With 3
        // bytes waiting it adds 53; with 60 there is no room, so it adds 60 and the length closes
        // a second block.
        fUpdate(padding, used < 56 ? 56 - used : 120 - used);
        u8 tail[8];
        for (u32 i = 0; i < 8; ++i)
        {
            tail[i] = static_cast<u8>(bits >> (8 * i));
        }
        fUpdate(tail, 8);
        tMd5Digest digest;
        for (u32 i = 0; i < 4; ++i)
        {
            for (u32 b = 0; b < 4; ++b)
            {
                digest.mBytes[4 * i + b] = static_cast<u8>(mState[i] >> (8 * b));
            }
        }
        return digest;
    }

private:
    void fTransform(const u8* block) noexcept
    {
        static const u32 cSine[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
        };
        static const u32 cShift[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
        u32 words[16];
        for (u32 i = 0; i < 16; ++i)
        {
            words[i] = fLoad32(block + 4 * i);
        }
        u32 a = mState[0], b = mState[1], c = mState[2], d = mState[3];
        for (u32 i = 0; i < 64; ++i)
        {
            const u32 round = i / 16;
            u32 f;
            u32 g;
            switch (round)
            {
                case 0:
                    f = (b & c) | (~b & d);
                    g = i;
                    break;
                case 1:
                    f = (d & b) | (~d & c);
                    // Later rounds read the same 16 words in another order: here i = 16, 17, 18
                    // pick words 1, 6, 11.
                    g = (5 * i + 1) % 16;
                    break;
                case 2:
                    f = b ^ c ^ d;
                    g = (3 * i + 5) % 16;
                    break;
                default:
                    f = c ^ (b | ~d);
                    g = (7 * i) % 16;
                    break;
            }
            // cShift holds four amounts per round, used in turn: step 21 is in round 1 and takes
            // entry 4 + 1, a shift of 9.
            const u32 rotated = fRotl32(a + f + cSine[i] + words[g], cShift[round * 4 + i % 4]);
            a = d;
            d = c;
            c = b;
            b += rotated;
        }
        mState[0] += a;
        mState[1] += b;
        mState[2] += c;
        mState[3] += d;
    }

    u32 mState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    u64 mLength = 0;
    u8 mBlock[64] = {};
};

void fSipRound(u64& v0, u64& v1, u64& v2, u64& v3) noexcept
{
    v0 += v1;
    v1 = fRotl64(v1, 13);
    v1 ^= v0;
    v0 = fRotl64(v0, 32);
    v2 += v3;
    v3 = fRotl64(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = fRotl64(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = fRotl64(v1, 17);
    v1 ^= v2;
    v2 = fRotl64(v2, 32);
}
} // namespace

tMd5Digest fMd5(const void* data, u32 length) noexcept
{
    tMd5 md5;
    md5.fUpdate(static_cast<const u8*>(data), length);
    return md5.fFinish();
}

void fMd5File(const tFilePathPtr& path, tMd5Digest& out)
{
    tFileReader reader;
    if (!reader.fOpen(path))
    {
        return;
    }
    tMd5 md5;
    u8 piece[4096];
    // Hashes the count that fRead returned, not the buffer size, so a short piece brings in no
    // stale bytes.
    for (u32 read; (read = reader.fRead(piece, sizeof(piece))) != 0;)
    {
        md5.fUpdate(piece, read);
    }
    out = md5.fFinish();
}

u64 fSipHash(const void* data, u32 length, u64 k0, u64 k1) noexcept
{
    const u8* bytes = static_cast<const u8*>(data);
    u64 v0 = k0 ^ 0x736f6d6570736575ull;
    u64 v1 = k1 ^ 0x646f72616e646f6dull;
    u64 v2 = k0 ^ 0x6c7967656e657261ull;
    u64 v3 = k1 ^ 0x7465646279746573ull;
    const u32 whole = length & ~7u;
    for (u32 i = 0; i < whole; i += 8)
    {
        const u64 m = fLoad64(bytes + i);
        v3 ^= m;
        fSipRound(v0, v1, v2, v3);
        fSipRound(v0, v1, v2, v3);
        v0 ^= m;
    }
    // The closing word has the low byte of the length on top and up to 7 leftover bytes below. For
    // length 15, bytes 8 to 14 fill bits 0 to 55 and 0x0F sits above them; for a multiple of 8 it
    // holds just the length.
    u64 last = u64(length & 0xFF) << 56;
    for (u32 i = whole; i < length; ++i)
    {
        last |= u64(bytes[i]) << (8 * (i - whole));
    }
    v3 ^= last;
    fSipRound(v0, v1, v2, v3);
    fSipRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xFF;
    for (u32 i = 0; i < 4; ++i)
    {
        fSipRound(v0, v1, v2, v3);
    }
    return v0 ^ v1 ^ v2 ^ v3;
}
} // namespace Ekr
