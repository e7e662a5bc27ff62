#pragma once

// The bit mask of the members of a container that are selected or touched, up to 128. A plain
// value; one thread at a time uses it.

#include "nimbral/base/EResult.hpp"

#include "vorn/text/String.hpp"

namespace nimbral
{
// Which members of a data container are selected or touched: bit i (least significant first within
// byte i / 8) stands for member i. The size is the number of member bits in use, 1 to 128.
class TouchedMask
{
public:
    static constexpr U32 CAPACITY = 128;

    // Inline with IsFull: every container's serialisation makes and tests a full mask.
    explicit TouchedMask(U32 size = CAPACITY, bool allSet = true) noexcept : mSize(size)
    {
        __builtin_memset(mBits, allSet ? 0xFF : 0x00, sizeof(mBits));
    }

    // Sizes 1 to 128 reset the bits to all ones or all zeros; any other size fails and changes nothing.
    EResult SetSize(U32 size, bool allSet) noexcept;
    // Takes a non-zero size not above the current one; other values are ignored.
    void Shrink(U32 size) noexcept;
    // Bits 0 to 127; a bit at or beyond the size grows the size to bit + 1.
    void Set(U32 bit, bool value) noexcept;
    bool Test(U32 bit) const noexcept;
    // All 128 bits in use and set: the mask of whole-container walks.
    bool IsFull() const noexcept
    {
        U64 halves[2];
        __builtin_memcpy(halves, mBits, sizeof(halves));
        return mSize == CAPACITY && (halves[0] & halves[1]) == ~U64(0);
    }
    // Whether the first size bits differ (masks of different sizes always differ).
    bool Differs(const TouchedMask& other, U32 size) const noexcept;

    U32 GetSize() const noexcept { return mSize; }
    void SetSizeOnly(U32 size) noexcept { mSize = size; }
    static constexpr U32 GetCapacity() noexcept { return CAPACITY; }
    const U8* GetBytes() const noexcept { return mBits; }

    TouchedMask& operator&=(const TouchedMask& other) noexcept;
    TouchedMask& operator|=(const TouchedMask& other) noexcept;

    // The set operations of touched-bit sets, which act only between sets of one size: each takes
    // all 128 bits of the other set and answers false, changing nothing, when the sizes differ.
    bool Unite(const TouchedMask& other) noexcept;
    bool Intersect(const TouchedMask& other) noexcept;
    // Keeps the bits the other set does not have.
    bool Subtract(const TouchedMask& other) noexcept;
    // Sets or clears all 128 bits; the size stays.
    void SetAll(bool value) noexcept;
    // No bit below the size is set.
    bool IsAllClear() const noexcept;
    // The bits below the size as '0' and '1', bit 0 first, for log lines.
    Vorn::String ToString() const noexcept;

private:
    U32 mSize;
    U8 mBits[CAPACITY / 8];
};
} // namespace nimbral
