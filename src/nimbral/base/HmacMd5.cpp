/*
 * Computes HMAC-MD5 in two halves. Setting a key turns it into an inner and an outer pad block;
 * computing then hashes the inner pad with the message, and the outer pad with that digest.
 * Compute reads only the pads and changes nothing, so one accepted key serves many messages, but
 * SetKey must come first.
 */
#include "nimbral/base/HmacMd5.hpp"

#include "nimbral/base/Md5.hpp"

#include <cstring>

namespace nimbral
{
KeyBuffer::KeyBuffer(const Vorn::U8* bytes, Vorn::U32 length) noexcept
{
    // Null bytes, length 0 or a failed Reserve leave the key empty.
    if (bytes && length && mBytes.Reserve(length, true))
        for (Vorn::U32 i = 0; i < length; ++i)
            mBytes.PushBack(bytes[i]);
}

HmacMd5::HmacMd5(Vorn::U32 smallestKey, Vorn::U32 largestKey) noexcept
    : mSmallestKey(smallestKey), mLargestKey(largestKey)
{
}

bool HmacMd5::SetKey(const KeyBuffer& key) noexcept
{
    if (key.Length() < mSmallestKey || key.Length() > mLargestKey)
        return false;
    mKey = key;
    Vorn::U8 digest[16];
    const Vorn::U8* bytes = key.Data();
    Vorn::U32 length = key.Length();
    // A pad block is 64 bytes, so a key of 65 bytes or more is replaced by its 16-byte digest;
    // mKey still keeps the key as given.
    if (length > 64)
    {
        ComputeMd5(bytes, length, digest);
        bytes = digest;
        length = 16;
    }
    std::memset(mInnerPad, 0, sizeof(mInnerPad));
    std::memset(mOuterPad, 0, sizeof(mOuterPad));
    // An empty key may have no data pointer, which memcpy must not get even for 0 bytes.
    if (length)
    {
        std::memcpy(mInnerPad, bytes, length);
        std::memcpy(mOuterPad, bytes, length);
    }
    for (int i = 0; i < 64; ++i)
    {
        mInnerPad[i] ^= 0x36;
        mOuterPad[i] ^= 0x5C;
    }
    return true;
}

bool HmacMd5::Compute(const void* bytes, Vorn::U32 length, Vorn::U8 out[16]) const noexcept
{
    Md5Context inner;
    inner.Update(mInnerPad, 64);
    inner.Update(bytes, length);
    inner.Final();
    Md5Context outer;
    outer.Update(mOuterPad, 64);
    outer.Update(inner.Digest(), 16);
    outer.Final();
    std::memcpy(out, outer.Digest(), 16);
    return true;
}
} // namespace nimbral
