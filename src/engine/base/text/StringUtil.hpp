#pragma once

// The engine's toolbox of free functions over texts. Narrow texts hold ASCII or UTF-8, wide
// texts UTF-16. Unless a function says otherwise, widening takes each byte as a signed 8-bit
// value (0x80 to 0xFF become 0xFF80 to 0xFFFF) and narrowing keeps the low byte.
// Case-insensitive functions follow the "C" locale: only A to Z and a to z differ in case.
// File-name functions take both the slash and the backslash as separators.
// Functions that build texts do not throw: when memory runs out they report it through the
// fatal-error handler and give an empty result (a text changed in place keeps its old value;
// an array being filled keeps the pieces added so far).

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/alloc/tHeapAllocator.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace Ekr
{
// The engine's wide string, over the global heap.
using tWString = std::basic_string<char16_t, std::char_traits<char16_t>, tHeapAllocator<char16_t>>;
using tStringArray = tGrowableArray<std::string>;
using tWideStringArray = tGrowableArray<std::u16string>;
} // namespace Ekr

namespace Ekr::StringUtil
{
constexpr u32 cNoLimit = 0xFFFFFFFF;

// ---- Lengths, characters and comparisons ----
u32 fStrLen(const char* text) noexcept;
u32 fStrLen(const char16_t* text) noexcept;
// The first occurrence of a character (the terminator itself when looking for 0), or null.
const char* fFindChar(const char* text, char c) noexcept;
const char16_t* fFindChar(const char16_t* text, char16_t c) noexcept;
const char* fFindLastChar(const char* text, char c) noexcept;
int fCompareNoCase(const char* a, const char* b) noexcept;
int fCompareNoCase(const char16_t* a, const char16_t* b) noexcept;
int fCompareNoCaseN(const char* a, const char* b, u32 n) noexcept;
int fCompareNoCaseN(const char16_t* a, const char16_t* b, u32 n) noexcept;
// Case-sensitive over at most n characters: the difference of the first characters that
// differ (or of those at a terminator of the first text); 0 for n = 0.
int fCompareN(const char* a, const char* b, u32 n) noexcept;
int fCompareN(const char16_t* a, const char16_t* b, u32 n) noexcept;

// ---- Searching ----
// The first case-insensitive occurrence of the pattern starting within the first `limit`
// characters and ending by them; null for a null text or pattern.
const char* fFindNoCase(const char* text, const char* pattern, u32 limit = cNoLimit) noexcept;
const char16_t* fFindNoCase(const char16_t* text, const char16_t* pattern, u32 limit = cNoLimit) noexcept;
// Just after the first (case-sensitive) occurrence, or null.
const char* fFindAfter(const char* text, const char* pattern) noexcept;
// Just after the first line feed; null for a null or empty text or when there is none.
const char* fNextLine(const char* text) noexcept;
const char16_t* fNextLine(const char16_t* text) noexcept;
// The first character that is neither space nor tab; null for a null or empty text.
const char* fSkipBlanks(const char* text) noexcept;
// The first c or the terminator; null for a null text.
const char* fFindCharOrEnd(const char* text, char c) noexcept;
// The first line feed, c or terminator; null for a null text.
const char* fFindLineEndOrChar(const char* text, char c) noexcept;
const char16_t* fFindLineEndOrChar(const char16_t* text, char16_t c) noexcept;
// Whether c is one of the set's characters (the terminator is not).
bool fIsCharInSet(const char* set, char c) noexcept;
bool fIsCharInSet(const char16_t* set, char16_t c) noexcept;
// The last character of the text that is in the set, or null.
const char* fFindLastOfSet(const char* text, const char* set) noexcept;
// Whether every (no) pattern of the list occurs, case-insensitively; true for an empty list.
bool fContainsAll(const char* text, const tStringArray& patterns) noexcept;
bool fContainsNone(const char* text, const tStringArray& patterns) noexcept;
bool fStartsWith(std::string_view text, std::string_view prefix) noexcept;
bool fStartsWith(std::u16string_view text, std::u16string_view prefix) noexcept;
bool fStartsWithNoCase(std::string_view text, std::string_view prefix) noexcept;
bool fStartsWithNoCase(std::u16string_view text, std::u16string_view prefix) noexcept;
bool fEndsWith(std::string_view text, std::string_view suffix) noexcept;
bool fEndsWith(std::u16string_view text, std::u16string_view suffix) noexcept;
bool fEndsWithNoCase(std::string_view text, std::string_view suffix) noexcept;
bool fEndsWithNoCase(std::u16string_view text, std::u16string_view suffix) noexcept;
// Whether each of the first n characters (those the text has) is a letter, a digit, or either.
bool fIsAlpha(const char* text, u32 n) noexcept;
bool fIsDigits(const char* text, u32 n) noexcept;
bool fIsAlnum(const char* text, u32 n) noexcept;

// ---- Changing texts ----
std::string fToLower(std::string_view text) noexcept;
std::string fToUpper(std::string_view text) noexcept;
// Lower case, then the first character upper case.
std::string fCapitalize(std::string_view text) noexcept;
// Removes white space from the requested ends.
std::string fTrim(std::string_view text, bool trimEnd = true, bool trimStart = true) noexcept;
std::u16string fTrim(std::u16string_view text, bool trimEnd = true, bool trimStart = true) noexcept;
// Removes characters of the set from the requested ends.
std::string fTrimChars(const char* text, const char* set, bool trimStart, bool trimEnd) noexcept;
// Removes a pair of enclosing double quotes.
void fStripQuotes(std::string& text) noexcept;
void fStripQuotes(std::u16string& text) noexcept;
// Every character other than space and tab becomes a space.
std::string fBlankOut(std::string_view text) noexcept;
// Replaces every case-insensitive occurrence (never overlapping, never searching what the
// replacement brought in); a null replacement removes them. The pattern is not empty.
void fReplaceAll(std::string& text, const char* pattern, const char* replacement) noexcept;
void fReplaceAll(std::u16string& text, const char16_t* pattern, const char16_t* replacement) noexcept;
std::string fReplaceAllCopy(std::string_view text, const char* pattern, const char* replacement) noexcept;
std::u16string fReplaceAllCopy(std::u16string_view text, const char16_t* pattern,
                               const char16_t* replacement) noexcept;
// Replaces line `line` (counted from 1) and its line feed; the replacement brings its own.
std::string fReplaceLine(std::string_view text, std::string_view replacement, u32 line) noexcept;
// Appends the pieces between case-insensitive occurrences of the delimiter; a trailing empty
// piece is never appended.
void fSplit(tStringArray& pieces, const char* text, const char* delimiter, bool keepEmpty,
            bool trim) noexcept;
void fSplit(tWideStringArray& pieces, const char16_t* text, const char16_t* delimiter, bool keepEmpty,
            bool trim) noexcept;
// Splits at spaces; words that begin with "-" move (without it) to the options, the last word
// taking each one's place.
void fSplitOptions(tStringArray& words, tStringArray& options, const char* text) noexcept;
std::string fConcat(std::string_view a, std::string_view b) noexcept;
// Copies the text to the cursor while the cursor is before the buffer's last byte, advances the
// cursor and terminates there.
void fAppendBounded(char* buffer, std::size_t size, char*& cursor, const char* text) noexcept;
// The last size - 1 characters of the text and a terminator.
void fCopyTail(char* destination, const char* text, std::size_t size) noexcept;
// "(...)" and the last `maximum` characters when the text is longer; `length` 0 means its
// C-string length.
std::string fTruncateFront(const char* text, u32 maximum, u32 length) noexcept;

// ---- Numbers ----
std::string fIntToString(s32 value) noexcept;
std::string fIntToString(u32 value) noexcept;
std::string fIntToString(s64 value) noexcept;
std::string fIntToString(u64 value) noexcept;
// Fixed notation with exactly that many decimals and a full stop, whatever the locale.
std::string fFloatToString(f32 value, u32 decimals) noexcept;
std::string fTextWithInt(std::string_view text, u32 value) noexcept;
// The prefix, the digits with the separator before every group of three from the right, the
// suffix; a null prefix or suffix is left out.
std::string fAddSeparatorEvery3Digits(std::string_view digits, const char* prefix, const char* suffix,
                                      char separator) noexcept;
std::string fAddCommas(u32 value) noexcept;
// A strict decimal parse: an optional sign ("-" only for signed types), at least one digit,
// exactly `length` characters, and a value that fits. The result is untouched on failure.
template <typename tInt>
bool fParseInt(tInt* result, const char* text, u32 length) noexcept;

// ---- Conversions ----
// Resizes a wide text; false, reported as every failed text function is, when it cannot grow.
bool fResize(std::u16string& text, std::size_t size, const char* function) noexcept;
bool fResize(tWString& text, std::size_t size, const char* function) noexcept;
// Widening byte by byte; narrowing to the low byte.
template <typename tResult = std::u16string>
tResult fToWString(std::string_view text) noexcept
{
    tResult wide;
    if (!fResize(wide, text.size(), "fToWString"))
    {
        return wide;
    }
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        wide[i] = static_cast<char16_t>(static_cast<signed char>(text[i]));
    }
    return wide;
}
std::string fToString(std::u16string_view text) noexcept;
// UTF-8 decoding and encoding; malformed parts become U+FFFD.
template <typename tResult = std::u16string>
tResult fUtf8ToWide(std::string_view text) noexcept;
std::string fWideToUtf8(std::u16string_view text) noexcept;

// ---- File names ----
// Whether any dot-suffix of the name equals the extension (given with or without its full
// stop), case-insensitively.
bool fHasExtension(std::string_view name, std::string_view extension) noexcept;
std::string fStripExtension(std::string_view path) noexcept;
// The file name's part from its last full stop; a name without one comes back whole.
std::string fGetExtension(std::string_view path, bool withDot) noexcept;
std::string fGetFileName(std::string_view path, bool withoutExtension) noexcept;
// Up to and including the last separator; a text without one comes back unchanged.
std::string fGetDirectory(std::string_view path) noexcept;
std::string fStripTrailingSeparators(std::string_view path) noexcept;
} // namespace Ekr::StringUtil
