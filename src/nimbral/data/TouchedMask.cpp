/*
 * Keeps a set of up to 128 member bits in a fixed byte array, with the size held beside it. Bulk
 * operations work on the whole array, while Test, IsAllClear and ToString look only below the
 * size. Bits above the size therefore still matter: they come into view when Set grows the mask.
 */
#include "nimbral/data/TouchedMask.hpp"

#include <cstring>

namespace nimbral
{
EResult TouchedMask::SetSize(U32 size, bool allSet) noexcept
{
    if (size == 0 || size > CAPACITY)
        return EResult::Failed;
    mSize = size;
    std::memset(mBits, allSet ? 0xFF : 0x00, sizeof(mBits));
    return EResult::Ok;
}

void TouchedMask::Shrink(U32 size) noexcept
{
    if (size != 0 && size <= CAPACITY && size <= mSize)
        mSize = size;
}

void TouchedMask::Set(U32 bit, bool value) noexcept
{
    if (bit >= CAPACITY)
        return;
    // Clearing a bit beyond the size grows the mask too; the bits in between keep whatever the
    // array already held.
    if (bit >= mSize)
        mSize = bit + 1;
    // Bit 10 is flag 1 << 2 in byte 1.
    const U8 flag = U8(1u << (bit % 8));
    if (value)
        mBits[bit / 8] |= flag;
    else
        mBits[bit / 8] &= U8(~flag);
}

bool TouchedMask::Test(U32 bit) const noexcept
{
    // The capacity check is needed beside the size check, because SetSizeOnly stores a size
    // unchecked.
    return bit < mSize && bit < CAPACITY && (mBits[bit / 8] >> (bit % 8)) & 1;
}

bool TouchedMask::Differs(const TouchedMask& other, U32 size) const noexcept
{
    if (mSize != other.mSize)
        return true;
    size = size > CAPACITY ? CAPACITY : size;
    const U32 whole = size / 8;
    if (std::memcmp(mBits, other.mBits, whole) != 0)
        return true;
    const U32 rest = size % 8;
    // Size 128 must stop here: whole is then 16, one past the last byte.
    if (rest == 0)
        return false;
    // For size 13, byte 0 was compared whole and low is 0x1F, so bits 8 to 12 decide.
    const U8 low = U8((1u << rest) - 1);
    return (mBits[whole] & low) != (other.mBits[whole] & low);
}

TouchedMask& TouchedMask::operator&=(const TouchedMask& other) noexcept
{
    for (U32 i = 0; i < sizeof(mBits); ++i)
        mBits[i] &= other.mBits[i];
    return *this;
}

TouchedMask& TouchedMask::operator|=(const TouchedMask& other) noexcept
{
    for (U32 i = 0; i < sizeof(mBits); ++i)
        mBits[i] |= other.mBits[i];
    return *this;
}

bool TouchedMask::Unite(const TouchedMask& other) noexcept
{
    if (mSize != other.mSize)
        return false;
    *this |= other;
    return true;
}

bool TouchedMask::Intersect(const TouchedMask& other) noexcept
{
    if (mSize != other.mSize)
        return false;
    *this &= other;
    return true;
}

bool TouchedMask::Subtract(const TouchedMask& other) noexcept
{
    if (mSize != other.mSize)
        return false;
    for (U32 i = 0; i < sizeof(mBits); ++i)
        mBits[i] &= U8(~other.mBits[i]);
    return true;
}

void TouchedMask::SetAll(bool value) noexcept
{
    std::memset(mBits, value ? 0xFF : 0x00, sizeof(mBits));
}

bool TouchedMask::IsAllClear() const noexcept
{
    for (U32 bit = 0; bit < mSize && bit < CAPACITY; ++bit)
        if (Test(bit))
            return false;
    return true;
}

Vorn::String TouchedMask::ToString() const noexcept
{
    char text[CAPACITY + 1];
    U32 length = 0;
    for (; length < mSize && length < CAPACITY; ++length)
        text[length] = Test(length) ? '1' : '0';
    text[length] = 0;
    return Vorn::String(text);
}
} // namespace nimbral
