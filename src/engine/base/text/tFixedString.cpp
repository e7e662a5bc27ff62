/*
 * Appends text and numbers behind what a builder already holds and keeps a terminator after the
 * last character. The append methods ask fReserveAppend for their length plus one and write one
 * unit less than it grants, so cutting and growing are decided in one place. Numbers are first
 * turned into digits or a temporary text, then copied. fPushChar leaves the text unterminated, so
 * its callers terminate afterwards.
 */
#include "engine/base/text/tFixedString.hpp"

#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/core/NumberConversion.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Ekr
{
namespace
{
constexpr char cDigits[] = "0123456789ABCDEF";
} // namespace

// The capacity must be at least 1, as the terminator is written at once.
template <typename tChar>
tFixedStringOf<tChar>::tFixedStringOf(tChar* storage, u32 capacity, bool grow) noexcept
    : mItems(storage), mCapacity(capacity), mCount(0), mFlags(grow ? cMayGrow : cClips)
{
    fTerminate();
}

// Only a block taken from the heap is freed; the storage given at construction stays with its
// owner.
template <typename tChar>
tFixedStringOf<tChar>::~tFixedStringOf()
{
    if ((mFlags & cOwnsBlock) != 0 && mItems != nullptr)
    {
        tHeap::fInstance()->fFree(mItems);
    }
    mItems = nullptr;
}

template <typename tChar>
void tFixedStringOf<tChar>::fClear() noexcept
{
    mCount = 0;
    fTerminate();
}

// A cutting builder grants what is left: with capacity 6 and 3 characters held, a request for 5
// gets 3, enough for two characters and the terminator. A growing one moves to a block of 64 and
// grants all 5.
template <typename tChar>
u32 tFixedStringOf<tChar>::fReserveAppend(u32 count) noexcept
{
    if (count == 0)
    {
        return 0;
    }
    const u64 wanted = u64(mCount) + count;
    if (wanted <= mCapacity)
    {
        return count;
    }
    const u32 clipped = (mFlags & (cMayGrow | cClips)) != 0 ? std::min(count, mCapacity - mCount) : 0;
    if ((mFlags & cMayGrow) == 0)
    {
        return clipped;
    }
    // Growing by at least half keeps many small appends from each moving the text: a full 64 goes
    // to 96. The sizes are worked out in 64 bits so that they cannot wrap before the check against
    // the 32-bit size passed to the heap.
    const u64 newCapacity = std::max<u64>({wanted, 64, (u64(mCapacity) * 3) >> 1});
    const u64 bytes = std::min<u64>(newCapacity * sizeof(tChar), 0xFFFFFFFFu);
    auto* block = static_cast<tChar*>(
        newCapacity * sizeof(tChar) <= 0xFFFFFFFFu
            ? tHeap::fInstance()->fAlloc(static_cast<u32>(bytes), tAllocStamp::fNoContext())
            : nullptr);
    if (block == nullptr)
    {
        // Without a bigger block the builder goes on cutting.
        return clipped;
    }
    // The terminator is not copied, so the caller must write it. Pointers taken earlier from fCStr
    // or fFreeStorage no longer lead to the builder's text.
    std::memcpy(block, mItems, mCount * sizeof(tChar));
    if ((mFlags & cOwnsBlock) != 0)
    {
        tHeap::fInstance()->fFree(mItems);
    }
    mFlags |= cOwnsBlock;
    mItems = block;
    mCapacity = static_cast<u32>(newCapacity);
    return count;
}

template <typename tChar>
bool tFixedStringOf<tChar>::fPushChar(tChar c) noexcept
{
    // Asking for two keeps the last free place for the terminator.
    if (fReserveAppend(2) != 2)
    {
        return false;
    }
    mItems[mCount++] = c;
    return true;
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendChar(tChar c) noexcept
{
    fPushChar(c);
    fTerminate();
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppend(const tChar* text, u32 length) noexcept
{
    const u32 granted = fReserveAppend(length + 1);
    if (granted > 1)
    {
        std::copy_n(text, granted - 1, mItems + mCount);
        mCount += granted - 1;
    }
    fTerminate();
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppend(const tChar* text) noexcept
{
    fAppend(text != nullptr ? std::basic_string_view<tChar>(text) : std::basic_string_view<tChar>());
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendNarrow(std::string_view text) noexcept
    requires(!std::is_same_v<tChar, char>)
{
    const u32 granted = fReserveAppend(static_cast<u32>(text.size()) + 1);
    for (u32 i = 1; i < granted; ++i)
    {
        mItems[mCount++] = static_cast<tChar>(static_cast<signed char>(text[i - 1]));
    }
    fTerminate();
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendDigits(u64 magnitude, u32 base, u32 minDigits) noexcept
{
    // Produced from the least significant digit, so a value of 0 still gives one digit.
    char digits[72];
    u32 count = 0;
    do
    {
        digits[count++] = cDigits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    // The digits are stored backwards, so these zeros end up in front: 63 with three digits is
    // held as 3, 6, 0 and written as 063.
    while (count < minDigits && count < sizeof(digits))
    {
        digits[count++] = '0';
    }
    const u32 granted = fReserveAppend(count + 1);
    for (u32 i = 1; i < granted; ++i)
    {
        mItems[mCount++] = static_cast<tChar>(digits[count - i]);
    }
    fTerminate();
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendInt(tFormatInt value) noexcept
{
    if (value.mNegative)
    {
        fPushChar('-');
    }
    fAppendDigits(value.mMagnitude, value.mBase, 1);
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendFloat(f64 value) noexcept
{
    char text[64] = {};
    std::snprintf(text, sizeof(text), "%f", value);
    // A long number is cut to 63 characters, and snprintf would return its uncut length, so the
    // kept text is measured instead.
    const u32 length = static_cast<u32>(std::strlen(text));
    const u32 granted = fReserveAppend(length + 1);
    for (u32 i = 1; i < granted; ++i)
    {
        mItems[mCount++] = static_cast<tChar>(text[i - 1]);
    }
    fTerminate();
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendFixed(const tFormatFixed& value) noexcept
{
    u64 scale = 1;
    for (u32 i = 0; i < value.mDecimals; ++i)
    {
        scale *= 10;
    }
    // Rounds halves away from zero: 2.0625 with three decimals becomes 2062.5, then 2063, written
    // as 2 and 063. The fraction is given its full number of digits below, or the 063 would shrink
    // to 63.
    const f32 scaled = std::fabs(value.mValue * static_cast<f32>(scale));
    const u64 magnitude = fTruncateSaturated<u64>(std::floor(scaled + 0.5f));
    // The sign is written apart, because the whole part of -0.5 is 0 and cannot carry it.
    if (value.mValue < 0.0f)
    {
        fPushChar('-');
    }
    fAppendDigits(magnitude / scale, 10, 1);
    fPushChar(static_cast<tChar>(value.mSeparator));
    fTerminate();
    fAppendDigits(magnitude % scale, 10, value.mDecimals);
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendLabelInt(std::basic_string_view<tChar> label, s32 value) noexcept
{
    fAppend(label);
    fAppendPadded(tFormatPadded(tFormatInt(value), ' ', 4, cAlignRight));
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendLabelFixed(std::basic_string_view<tChar> label, f32 value) noexcept
{
    fAppend(label);
    // Three decimals make at least five characters, as in "0.500", so the width of four adds no
    // fill here.
    fAppendPadded(tFormatPadded(tFormatFixed{value, '.', 3}, ' ', 4, cAlignRight));
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendChannelText(std::basic_string_view<tChar> label, f32 fraction,
                                               s32 value) noexcept
{
    // The label "R:" with 0.5 and 128 gives "R:0.500", a line break and "R: 128".
    fAppendLabelFixed(label, fraction);
    fAppendChar(static_cast<tChar>('\n'));
    fAppendLabelInt(label, value);
}

template <typename tChar>
void tFixedStringOf<tChar>::fAppendPadded(const tFormatPadded& value) noexcept
{
    // The value's own text first, to know its length.
    tFixedStringN<96, tChar> text;
    if (value.mIsFixed)
    {
        text.fAppendFixed(value.mFixed);
    }
    else
    {
        text.fAppendInt(value.mInt);
    }
    const u32 length = text.fCount();
    // A number longer than the width is written whole, with no fill.
    const u32 width = std::max(value.mWidth, length);
    const u32 pad = width - length;
    u32 before = 0;
    u32 after = 0;
    switch (value.mAlign)
    {
        case cAlignRight:
            before = pad;
            break;
        case cAlignLeft:
            after = pad;
            break;
        case cAlignCentre:
            // An odd fill puts the extra character in front: 5 splits into 3 before and 2 after.
            after = pad / 2;
            before = pad - after;
            break;
        default:
            break;
    }
    // Reserving the full width now lets a growing builder move once at most. The result can be
    // ignored, as each append below checks its own room.
    fReserveAppend(width + 1);
    for (u32 i = 0; i < before && fPushChar(static_cast<tChar>(value.mFill)); ++i)
    {
    }
    fAppend(text.fView());
    for (u32 i = 0; i < after && fPushChar(static_cast<tChar>(value.mFill)); ++i)
    {
    }
    fTerminate();
}

// The member definitions are in this source file, so other files can link only against these two
// character types. The constraint on fAppendNarrow leaves it out of the narrow one.
template class tFixedStringOf<char>;
template class tFixedStringOf<char16_t>;
} // namespace Ekr
