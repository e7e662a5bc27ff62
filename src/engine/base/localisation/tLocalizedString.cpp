/*
 * Builds, edits and formats texts for display. The setters, slices, replacements and newline
 * stripping end in fSetView, which makes a fresh terminated block and moves it in; a join does
 * too, unless the target is null and takes a plain copy. The formatters assemble narrow characters
 * first and widen them through fFromCString. Separators are read from tLocMgr during formatting,
 * so a finished text keeps its separators when the locale changes later.
 */
#include "engine/base/localisation/tLocalizedString.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ekr
{
namespace
{
// The digits grouped by the locale's thousands separator.
std::string fGroupedDigits(u64 magnitude)
{
    // Only the unsigned magnitude is grouped; fFromInt64 puts the minus in front afterwards.
    return StringUtil::fAddSeparatorEvery3Digits(StringUtil::fIntToString(magnitude), nullptr, nullptr,
                                                 tLocMgr::fInstance().fThousandsSeparator());
}

// A whole number of at least two digits.
void fAppendTwoDigits(tFixedString& text, s64 value)
{
    text.fAppendPadded(tFormatPadded(tFormatInt(value), '0', 2, cAlignRight));
}

// Any negative count means "measure up to the terminator"; other counts are taken as given, so the
// caller must supply that many characters. Null gives 0 even with a positive count, which matches
// the empty literal the setters put in its place.
u32 fNarrowLength(const char* text, s32 count)
{
    if (text == nullptr)
    {
        return 0;
    }
    return count < 0 ? StringUtil::fStrLen(text) : static_cast<u32>(count);
}

u32 fWideLength(const lchar* text, s32 count)
{
    if (text == nullptr)
    {
        return 0;
    }
    return count < 0 ? StringUtil::fStrLen(text) : static_cast<u32>(count);
}
} // namespace

const tLocalizedString& tLocalizedString::fEmptyString()
{
    // Built on the first call and shared by reference afterwards. It has count 1, so it does not
    // compare equal to a default-constructed text.
    static tNeverDestroyed<tLocalizedString> empty(fFromCString(""));
    return empty.fGet();
}

const tLocalizedString& tLocalizedString::fNullLocString()
{
    static tNeverDestroyed<tLocalizedString> marker(fFromCString("(null) loc string"));
    return marker.fGet();
}

// The new block is filled before the old one is replaced, so the view may point into this text's
// own characters. An empty view still gives a block of one unit, so a null text becomes empty
// here; callers that must keep null return before this call.
void tLocalizedString::fSetView(std::u16string_view text)
{
    // The block holds the units and the terminator.
    tDynamicArray block;
    block.fResize(static_cast<u32>(text.size()) + 1);
    // The copy writes no terminator: the last unit is the zero left by fResize.
    text.copy(block.begin(), text.size());
    static_cast<tDynamicArray&>(*this) = std::move(block);
}

void tLocalizedString::fSet(const lchar* text, s32 count)
{
    fSetView({text != nullptr ? text : u"", fWideLength(text, count)});
}

void tLocalizedString::fSetCString(const char* text, s32 count)
{
    fSetView(StringUtil::fToWString({text != nullptr ? text : "", fNarrowLength(text, count)}));
}

tLocalizedString tLocalizedString::fFromCString(const char* text)
{
    tLocalizedString result;
    result.fSetCString(text);
    return result;
}

tLocalizedString& tLocalizedString::fJoinWithLocString(const tLocalizedString& other)
{
    // Count 1 is the terminator alone. Returning here also keeps a null text null when an empty
    // one is joined to it.
    if (other.fCount() <= 1)
    {
        return *this;
    }
    if (fIsNull())
    {
        return *this = other;
    }
    // Joining into a separate string lets a text be joined to itself: "ab" joined to itself gives
    // "abab".
    std::u16string joined(fView());
    joined += other.fView();
    fSetView(joined);
    return *this;
}

tLocalizedString& tLocalizedString::fJoinWithCString(const char* text, s32 count)
{
    tLocalizedString other;
    other.fSetCString(text, count);
    return fJoinWithLocString(other);
}

tLocalizedString& tLocalizedString::fJoinWithWString(const lchar* text, s32 count)
{
    tLocalizedString other;
    other.fSet(text, count);
    return fJoinWithLocString(other);
}

tLocalizedString& tLocalizedString::fReplace(const char* name, const tLocalizedString& value)
{
    // The braces and the name are put together in this local buffer of 64 units.
    lchar storage[64];
    tFixedWString token(storage, 64, true);
    token.fAppendChar(u'{');
    token.fAppendNarrow(name != nullptr ? name : "");
    token.fAppendChar(u'}');

    std::u16string text(fView());
    // The work is done on a copy, so the value may be this same text. A null value reads as empty
    // and simply removes the token.
    StringUtil::fReplaceAll(text, token.fCStr(), value.fCStr());
    // Without a match the block stays as it is. This also keeps a null text null, since its view
    // is empty before and after.
    if (text != fView())
    {
        fSetView(text);
    }
    return *this;
}

tLocalizedString& tLocalizedString::fReplaceCString(const char* name, const char* value)
{
    return fReplace(name, fFromCString(value));
}

tLocalizedString& tLocalizedString::fReplaceCString(const char* name, const std::string& value)
{
    return fReplaceCString(name, value.c_str());
}

tLocalizedString& tLocalizedString::fReplaceCString(const char* name, s32 value)
{
    return fReplaceCString(name, StringUtil::fIntToString(value));
}

tLocalizedString& tLocalizedString::fReplaceCString(const char* name, u32 value)
{
    return fReplaceCString(name, StringUtil::fIntToString(value));
}

tLocalizedString& tLocalizedString::fReplaceCString(const char* name, f32 value)
{
    return fReplaceCString(name, StringUtil::fFloatToString(value, 2));
}

tLocalizedString& tLocalizedString::fReplaceLocId(const char* name, const char* id)
{
    return fReplace(name, tLocMgr::fInstance().fLocString(tStringPtr(id)));
}

tLocalizedString tLocalizedString::fSlice(s32 first, s32 last) const
{
    tLocalizedString result;
    // The bounds are 64-bit and signed because the count is unsigned: for an empty text, count 1
    // minus 2 must give -1 rather than wrap.
    const s64 start = first < 0 ? 0 : first;
    if (start >= fCount() || last < start)
    {
        return result;
    }
    // The last character sits at count - 2. For "Hello" (count 6), a slice from 5 to 9 gets end 4,
    // below start, so the length is 0 and the result is empty rather than null.
    const s64 end = std::min<s64>(last, s64(fCount()) - 2);
    result.fSetView(fView().substr(static_cast<std::size_t>(start),
                                   end < start ? 0 : static_cast<std::size_t>(end - start + 1)));
    return result;
}

bool tLocalizedString::fIsWhiteSpace(u32 index) const noexcept
{
    if (index >= fCount())
    {
        return true;
    }
    const lchar c = (*this)[index];
    return c == u'\t' || c == u'\n' || c == u' ';
}

void tLocalizedString::fStripNewlines()
{
    // fSetView would turn a null text into an empty one.
    if (fIsNull())
    {
        return;
    }
    std::u16string text;
    text.reserve(fLength());
    for (const lchar c : fView())
    {
        // Dropping the carriage return makes "\r\n" a single space.
        if (c != u'\r')
        {
            text += c == u'\n' ? u' ' : c;
        }
    }
    fSetView(text);
}

bool tLocalizedString::fCompare(const tLocalizedString& other) const noexcept
{
    // The views of a null and an empty text are equal; the count tells them apart.
    return fCount() == other.fCount() && fView() == other.fView();
}

std::string tLocalizedString::fToCString() const
{
    return fCount() < 2 ? std::string() : StringUtil::fToString(fView());
}

tLocalizedString tLocalizedString::fFromInt64(s64 value)
{
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude 9223372036854775808
    // does not fit in s64.
    const u64 magnitude = value < 0 ? u64(0) - static_cast<u64>(value) : static_cast<u64>(value);
    const std::string text = (value < 0 ? "-" : "") + fGroupedDigits(magnitude);
    return fFromCString(text.c_str());
}

tLocalizedString tLocalizedString::fFromInt(s32 value)
{
    return fFromInt64(value);
}

tLocalizedString tLocalizedString::fFromFloat(f32 value)
{
    // The sign is written first and the positive value formatted by one further call, so floor
    // below works towards zero for negative input as well: -2.5 gives "-2.5", not a result based
    // on -3.
    if (value < 0.0f)
    {
        tLocalizedString result = fFromCString("-");
        return result.fJoinWithLocString(fFromFloat(-value));
    }
    // Single precision throughout, so that 3.05f (3.0499999...) shows 3.04.
    const f32 whole = std::floor(value);
    // 9.2e18 lies just below 2^63, so the cast gets only values that s64 can hold; larger ones
    // show the s64 maximum.
    const s64 integral = whole < 9.2e18f ? static_cast<s64>(whole) : std::numeric_limits<s64>::max();
    tLocalizedString result = fFromInt64(integral);
    const f32 fraction = value - whole;
    const f32 scaled = fraction * 100.0f;
    const s32 hundredths = fTruncateSaturated<s32>(std::floor(scaled));
    // With no hundredths the separator is left out too: 1234.001 gives "1,234".
    if (hundredths <= 0 || hundredths >= 100)
    {
        return result;
    }
    // The remaining elements start as zero, so the text is terminated after one digit or two. 50
    // hundredths gives ".5", 4 gives ".04".
    char text[4] = {tLocMgr::fInstance().fDecimalSeparator()};
    text[1] = static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0)
    {
        text[2] = static_cast<char>('0' + hundredths % 10);
    }
    return result.fJoinWithCString(text);
}

tLocalizedString tLocalizedString::fConstructMoneyString(const char* digits)
{
    const std::string text = StringUtil::fAddSeparatorEvery3Digits(
        digits != nullptr ? digits : "", "$", nullptr, tLocMgr::fInstance().fThousandsSeparator());
    return fFromCString(text.c_str());
}

// Each part is floored, not rounded: 59.999 gives "0:59.99" and does not carry into the next
// minute. 75.5 splits into 1 minute, 15 seconds and 50 hundredths.
tLocalizedString tLocalizedString::fConstructTimeString(f32 seconds, bool showHundredths)
{
    const f32 minutes = std::floor(seconds / 60.0f);
    const f32 wholeSeconds = std::floor(seconds - minutes * 60.0f);
    // Room for 13 characters and the terminator; a longer time is cut there.
    tFixedStringN<14> text;
    text.fAppendInt(tFormatInt(fTruncateSaturated<s64>(minutes)));
    text.fAppendChar(':');
    fAppendTwoDigits(text, fTruncateSaturated<s64>(wholeSeconds));
    if (showHundredths)
    {
        const f32 fraction = seconds - std::floor(seconds);
        const f32 scaled = fraction * 100.0f;
        text.fAppendChar('.');
        fAppendTwoDigits(text, fTruncateSaturated<s64>(std::floor(scaled)));
    }
    return fFromCString(text.fCStr());
}

tLocalizedString tLocalizedString::fConstructTimeString(s64 seconds)
{
    const s64 hours = seconds / 3600;
    const s64 rest = seconds - hours * 3600;
    const s64 minutes = rest / 60;
    // The hours of the largest s64 take 16 digits, so the buffer has room to spare. 3723 splits
    // into 1 hour with 123 left, then 2 minutes and 3 seconds.
    tFixedStringN<64> text;
    fAppendTwoDigits(text, hours);
    text.fAppendChar(':');
    fAppendTwoDigits(text, minutes);
    text.fAppendChar(':');
    fAppendTwoDigits(text, rest - minutes * 60);
    return fFromCString(text.fCStr());
}

tLocalizedString tLocalizedString::fFromByteSize(u32 bytes)
{
    const char* unit = " B";
    u64 amount = bytes;
    // The unit is chosen from the raw byte count, before rounding up, so 1048575 gives "1,024 KB"
    // and 1048576 gives "1 MB".
    if (bytes >= 1048576u)
    {
        unit = " MB";
        // The factor is a power of two, so scaling adds no rounding error that ceil could lift to
        // the next unit.
        const f32 scaled = static_cast<f32>(bytes) * (1.0f / 1048576.0f);
        amount = static_cast<u64>(std::ceil(scaled));
    }
    else if (bytes >= 1024u)
    {
        unit = " KB";
        const f32 scaled = static_cast<f32>(bytes) * (1.0f / 1024.0f);
        amount = static_cast<u64>(std::ceil(scaled));
    }
    tLocalizedString result = fFromInt64(static_cast<s64>(amount));
    return result.fJoinWithCString(unit);
}
} // namespace Ekr
