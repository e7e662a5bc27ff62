#pragma once

// Elements of 1 to 32 bits packed back to back in 32-bit words. It owns its words; one thread at a
// time uses an array.

#include "nimbral/base/Types.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral
{
// Elements of 1 to 32 bits back to back in 32-bit words: element i starts at bit i * width, bit b
// of the array being bit b mod 32 (least significant first) of word b / 32, so an element may
// straddle two words.
class PackedBitFieldArray
{
public:
    // Width outside 1 to 32 is taken as 32. All elements start at 0.
    PackedBitFieldArray(U32 width, U32 count) noexcept;

    U32 GetWidth() const noexcept { return mWidth; }
    U32 GetCount() const noexcept { return mCount; }
    const Vorn::Vector<U32>& GetWords() const noexcept { return mWords; }

    // Writes the value's low bits into count elements from the first; false, changing nothing,
    // when they run past the array.
    bool Set(U32 first, U32 value, U32 count = 1) noexcept;
    // 0 past the array.
    U32 Get(U32 index) const noexcept;

private:
    U32 mWidth;
    U32 mCount;
    Vorn::Vector<U32> mWords;
};
} // namespace nimbral
