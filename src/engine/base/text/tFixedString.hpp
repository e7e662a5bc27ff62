#pragma once

// Text builders over storage of a size fixed at the point of use (usually on the stack or
// inside an object): text, characters and numbers are appended without allocating. A builder
// either cuts what does not fit, or, when asked to at construction, moves its text to a
// larger block of the global heap and goes on. `tFixedString` builds narrow text,
// `tFixedWString` UTF-16 text.

#include "engine/base/core/Types.hpp"

#include <string_view>
#include <type_traits>

namespace Ekr
{
enum eAlign : u32
{
    cAlignRight = 0,
    cAlignLeft = 1,
    cAlignCentre = 2,
};

// An integer (signed or unsigned, 32 or 64 bits) in a base from 2 to 16.
struct tFormatInt
{
    template <typename tInt>
    requires std::is_integral_v<tInt> tFormatInt(tInt value, u32 base = 10)
    noexcept
        : mNegative(value < 0),
          mMagnitude(value < 0 ? u64(0) - static_cast<u64>(value) : static_cast<u64>(value)), mBase(base)
    {
    }

    bool mNegative;
    u64 mMagnitude;
    u32 mBase;
};

// A float in fixed-point notation with a given separator and number of decimals.
struct tFormatFixed
{
    f32 mValue;
    char mSeparator;
    u32 mDecimals;
};

// A number filled to a width with a fill character.
struct tFormatPadded
{
    tFormatPadded(tFormatInt value, char fill, u32 width, u32 align) noexcept
        : mIsFixed(false), mInt(value), mFixed{}, mFill(fill), mWidth(width), mAlign(align)
    {
    }
    tFormatPadded(u32 value, char fill, u32 width, u32 align) noexcept
        : tFormatPadded(tFormatInt(value), fill, width, align)
    {
    }
    tFormatPadded(tFormatFixed value, char fill, u32 width, u32 align) noexcept
        : mIsFixed(true), mInt(0u), mFixed(value), mFill(fill), mWidth(width), mAlign(align)
    {
    }

    bool mIsFixed;
    tFormatInt mInt;
    tFormatFixed mFixed;
    char mFill;
    u32 mWidth;
    u32 mAlign;
};

template <typename tChar>
class tFixedStringOf
{
public:
    // Builds over `capacity` characters of storage (the terminating zero included). A
    // growing builder moves to the heap when the storage is full; otherwise appends are cut.
    tFixedStringOf(tChar* storage, u32 capacity, bool grow) noexcept;
    ~tFixedStringOf();
    tFixedStringOf(const tFixedStringOf&) = delete;
    tFixedStringOf& operator=(const tFixedStringOf&) = delete;

    const tChar* fCStr() const noexcept { return mItems; }
    std::basic_string_view<tChar> fView() const noexcept { return {mItems, mCount}; }
    u32 fCount() const noexcept { return mCount; }
    u32 fCapacity() const noexcept { return mCapacity; }
    bool fOwnsHeapBlock() const noexcept { return (mFlags & cOwnsBlock) != 0; }

    void fClear() noexcept;

    // How many of `count` characters may be written now; a growing builder may move its text
    // to a bigger heap block first.
    u32 fReserveAppend(u32 count) noexcept;
    void fTerminate() noexcept { mItems[mCount] = 0; }
    // Stores one character when room for it and a terminator is granted; does not terminate.
    bool fPushChar(tChar c) noexcept;
    void fAppendChar(tChar c) noexcept;
    // Counts `count` characters that the caller wrote straight into the free storage.
    void fCommit(u32 count) noexcept { mCount += count; }
    tChar* fFreeStorage() noexcept { return mItems + mCount; }

    void fAppend(const tChar* text, u32 length) noexcept;
    // A null C string appends nothing.
    void fAppend(const tChar* text) noexcept;
    void fAppend(std::basic_string_view<tChar> text) noexcept
    {
        fAppend(text.data(), static_cast<u32>(text.size()));
    }
    // Narrow text into a wide builder: each byte becomes one unit, widened as a signed byte.
    void fAppendNarrow(std::string_view text) noexcept requires(!std::is_same_v<tChar, char>);

    void fAppendInt(tFormatInt value) noexcept;
    // Printed with the C library's "%f".
    void fAppendFloat(f64 value) noexcept;
    void fAppendFixed(const tFormatFixed& value) noexcept;
    void fAppendPadded(const tFormatPadded& value) noexcept;

    // A label followed by a number right-aligned in four places: integers as they are,
    // floats with three decimals after a ".".
    void fAppendLabelInt(std::basic_string_view<tChar> label, s32 value) noexcept;
    void fAppendLabelFixed(std::basic_string_view<tChar> label, f32 value) noexcept;
    // The two lines of one colour channel: its value as a fraction, then as a whole number.
    void fAppendChannelText(std::basic_string_view<tChar> label, f32 fraction, s32 value) noexcept;

private:
    static constexpr u32 cOwnsBlock = 1;
    static constexpr u32 cMayGrow = 2;
    static constexpr u32 cClips = 4;

    void fAppendDigits(u64 magnitude, u32 base, u32 minDigits) noexcept;

    tChar* mItems;
    u32 mCapacity;
    u32 mCount;
    u32 mFlags;
};

using tFixedString = tFixedStringOf<char>;
using tFixedWString = tFixedStringOf<char16_t>;

// A builder with its storage of N characters inside it.
template <u32 N, typename tChar = char>
struct tFixedStringStorage
{
    tChar mStorage[N];
};

template <u32 N, typename tChar = char>
class tFixedStringN : private tFixedStringStorage<N, tChar>, public tFixedStringOf<tChar>
{
public:
    explicit tFixedStringN(bool grow = false) noexcept : tFixedStringOf<tChar>(this->mStorage, N, grow) {}
};
} // namespace Ekr
