#pragma once

// The engine's text for display: a counted array of UTF-16 units that the localisation tables
// hold and the UI draws, assembled by game code and scripts (joined, token-replaced, sliced),
// and the display texts of numbers, money, times and byte sizes in the current locale's
// separators.
//
// A text is null (no block, count 0), empty (count 1: the terminator alone) or n characters
// (count n + 1, the last unit the terminator). Every operation leaves it null or terminated;
// each text owns its block, copies copy the characters, and every change allocates exactly
// the size needed.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tDynamicArray.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
using lchar = char16_t;

class tLocalizedString : private tDynamicArray<lchar>
{
public:
    tLocalizedString() noexcept = default;
    tLocalizedString(const tLocalizedString& other) = default;
    tLocalizedString(tLocalizedString&& other) noexcept = default;
    tLocalizedString& operator=(const tLocalizedString& other) = default;
    tLocalizedString& operator=(tLocalizedString&& other) noexcept = default;

    // The empty text (count 1) and the marker "(null) loc string", for the whole process.
    static const tLocalizedString& fEmptyString();
    static const tLocalizedString& fNullLocString();

    void fCopy(const tLocalizedString& other) { *this = other; }
    tLocalizedString fClone() const { return *this; }

    // The first `count` units of the text; -1 takes it up to its terminator (a null text then
    // gives the empty text).
    void fSet(const lchar* text, s32 count = -1);
    // The same for narrow text, each byte widened as a signed 8-bit value.
    void fSetCString(const char* text, s32 count = -1);
    static tLocalizedString fFromCString(const char* text);

    // Joins append to the text in place; joining a null or empty text changes nothing.
    tLocalizedString& fJoinWithLocString(const tLocalizedString& other);
    tLocalizedString& fJoinWithCString(const char* text, s32 count = -1);
    tLocalizedString& fJoinWithWString(const lchar* text, s32 count = -1);

    // Replaces every "{name}" (the name matched without regard to case) by the value.
    tLocalizedString& fReplace(const char* name, const tLocalizedString& value);
    tLocalizedString& fReplaceCString(const char* name, const char* value);
    tLocalizedString& fReplaceCString(const char* name, const std::string& value);
    // Plain decimal, no separators.
    tLocalizedString& fReplaceCString(const char* name, s32 value);
    tLocalizedString& fReplaceCString(const char* name, u32 value);
    // Two decimals and a full stop ("2.50").
    tLocalizedString& fReplaceCString(const char* name, f32 value);
    // The value is the text of a localisation id.
    tLocalizedString& fReplaceLocId(const char* name, const char* id);

    // The units from `first` to `last` (the terminator excluded): null when `first` is at or
    // past the count or `last` is below `first`; empty when `first` is the terminator's index.
    // A negative `first` counts from 0.
    tLocalizedString fSlice(s32 first, s32 last) const;
    // True at or past the count, or for a tab, line feed or space.
    bool fIsWhiteSpace(u32 index) const noexcept;
    // Line feeds become spaces, carriage returns go.
    void fStripNewlines();
    // Same count and the same units; two null texts are equal, a null and an empty one not.
    bool fCompare(const tLocalizedString& other) const noexcept;
    // Each unit narrowed to its low byte.
    std::string fToCString() const;

    // Whole numbers with the locale's digit groups: "-1,234,567".
    static tLocalizedString fFromInt64(s64 value);
    static tLocalizedString fFromInt(s32 value);
    // At most two decimals, truncated in single precision: 1234.5 gives "1,234.5", 3.05 gives
    // "3.04", 0.001 gives "0".
    static tLocalizedString fFromFloat(f32 value);
    // "$" and the grouped digits of a whole amount.
    static tLocalizedString fConstructMoneyString(const char* digits);
    // "m:ss", with ".hh" when asked for (at most 13 characters).
    static tLocalizedString fConstructTimeString(f32 seconds, bool showHundredths);
    // "hh:mm:ss", each at least two digits.
    static tLocalizedString fConstructTimeString(s64 seconds);
    // "500 B", "2 KB", "3 MB" (rounded up).
    static tLocalizedString fFromByteSize(u32 bytes);

    // The units and the terminator; 0 for a null text.
    u32 fCount() const noexcept { return tDynamicArray::fCount(); }
    u32 fLength() const noexcept { return fCount() == 0 ? 0 : fCount() - 1; }
    bool fIsNull() const noexcept { return fCount() == 0; }
    // The text, the empty text for a null one.
    const lchar* fCStr() const noexcept { return fCount() == 0 ? u"" : begin(); }
    std::u16string_view fView() const noexcept { return {fCStr(), fLength()}; }
    lchar operator[](u32 index) const noexcept { return tDynamicArray::operator[](index); }

private:
    void fSetView(std::u16string_view text);
};
} // namespace Ekr
