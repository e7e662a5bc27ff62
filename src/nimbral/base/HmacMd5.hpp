#pragma once

// HMAC-MD5 with a key set at run time, and the byte-vector key it keeps. An object owns its key and
// digest state and is used by one thread at a time.

#include "nimbral/base/TextUtil.hpp"

namespace nimbral
{
// A key held as a byte vector; equal when lengths and bytes are equal.
class KeyBuffer
{
public:
    KeyBuffer() noexcept = default;
    KeyBuffer(const Vorn::U8* bytes, Vorn::U32 length) noexcept;
    virtual ~KeyBuffer() = default;
    KeyBuffer(const KeyBuffer& other) noexcept = default;
    KeyBuffer& operator=(const KeyBuffer& other) noexcept = default;

    const Vorn::U8* Data() const noexcept { return mBytes.Data(); }
    Vorn::U32 Length() const noexcept { return mBytes.Count(); }
    bool operator==(const KeyBuffer& other) const noexcept { return mBytes == other.mBytes; }

private:
    ByteVector mBytes;
};

// HMAC-MD5 (RFC 2104) with a key set at run time, whose length must lie within the given bounds.
class HmacMd5
{
public:
    HmacMd5(Vorn::U32 smallestKey, Vorn::U32 largestKey) noexcept;
    virtual ~HmacMd5() = default;

    // False (the old key and pads kept) for a key outside the bounds.
    bool SetKey(const KeyBuffer& key) noexcept;
    virtual bool Compute(const void* bytes, Vorn::U32 length, Vorn::U8 out[16]) const noexcept;
    const KeyBuffer& GetKey() const noexcept { return mKey; }

private:
    Vorn::U8 mInnerPad[65] = {};
    Vorn::U8 mOuterPad[65] = {};
    KeyBuffer mKey;
    Vorn::U32 mSmallestKey;
    Vorn::U32 mLargestKey;
};
} // namespace nimbral
