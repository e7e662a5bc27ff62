/*
 * Searches, compares, changes, splits, converts and parses texts, both null-terminated and
 * counted. Many narrow and wide overloads forward to one template in the unnamed namespace, so a
 * change there affects both widths. Case-insensitive work rests on fLowerAscii; replacing and
 * splitting both run on fForEachPiece, which repeats fFindNoCaseImpl over what is left of the
 * text. The file-name functions that look for the last separator share fFileNameStart. No state is
 * kept between calls.
 */
#include "engine/base/text/StringUtil.hpp"

#include "platform/kernel/CodePage.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace Ekr::StringUtil
{
namespace
{
// Bytes of multi-byte UTF-8 sequences lie outside A to Z and pass unchanged, so folding never
// alters the length of a text or damages a sequence.
template <typename tChar>
constexpr tChar fLowerAscii(tChar c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<tChar>(c - 'A' + 'a') : c;
}

template <typename tChar>
constexpr tChar fUpperAscii(tChar c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<tChar>(c - 'a' + 'A') : c;
}

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
template <typename tChar>
constexpr bool fIsSpace(tChar c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool fIsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Folding first lets a single range test serve both cases.
constexpr bool fIsLetter(char c) noexcept
{
    return fLowerAscii(c) >= 'a' && fLowerAscii(c) <= 'z';
}

constexpr bool fIsSeparator(char c) noexcept
{
    return c == '/' || c == '\\';
}

// Characters compared as unsigned values, as the C library does.
template <typename tChar>
int fDifference(tChar a, tChar b) noexcept
{
    using tUnsigned = std::make_unsigned_t<tChar>;
    // Where char is signed, a byte such as 0xE9 would otherwise be negative and sort before ASCII.
    // As unsigned values, 0xE9 against 'z' gives 233 - 122 = 111.
    return static_cast<int>(static_cast<tUnsigned>(a)) - static_cast<int>(static_cast<tUnsigned>(b));
}

// The text must not be null, and its length has to fit 32 bits.
template <typename tChar>
u32 fLength(const tChar* text) noexcept
{
    return static_cast<u32>(std::char_traits<tChar>::length(text));
}

// Compares at most n characters after folding, so the result is the difference of the lower-case
// forms: "abC" against "ABD" gives 'c' - 'd' = -1.
template <typename tChar>
int fCompareNoCaseImpl(const tChar* a, const tChar* b, u32 n) noexcept
{
    for (u32 i = 0; i < n; ++i)
    {
        const tChar ca = fLowerAscii(a[i]);
        const tChar cb = fLowerAscii(b[i]);
        // Testing only ca for the terminator is enough: if cb alone is 0 the two differ, and if
        // both are 0 the texts are equal. Either way neither text is read past its end.
        if (ca != cb || ca == 0)
        {
            return fDifference(ca, cb);
        }
    }
    return 0;
}

template <typename tChar>
int fCompareNImpl(const tChar* a, const tChar* b, u32 n) noexcept
{
    for (u32 i = 0; i < n; ++i)
    {
        if (a[i] != b[i] || a[i] == 0)
        {
            return fDifference(a[i], b[i]);
        }
    }
    return 0;
}

// The character is tested before the terminator, so a search for 0 finds the terminator instead of
// failing. fIsCharInSetImpl has to allow for that.
template <typename tChar>
const tChar* fFindCharImpl(const tChar* text, tChar c) noexcept
{
    for (;; ++text)
    {
        if (*text == c)
        {
            return text;
        }
        if (*text == 0)
        {
            return nullptr;
        }
    }
}

// The limit bounds the end of a match, not only its start. In "abcdef" the pattern "cd" is missed
// with limit 3, where k stops at 1, and found with limit 4, where k reaches 2.
template <typename tChar>
const tChar* fFindNoCaseImpl(const tChar* text, const tChar* pattern, u32 limit) noexcept
{
    if (text == nullptr || pattern == nullptr)
    {
        return nullptr;
    }
    const u32 length = fLength(pattern);
    if (limit < length)
    {
        return nullptr;
    }
    // The check above keeps limit - length from wrapping. An empty text gives null even for an
    // empty pattern, while an empty pattern matches at the first character of any other text.
    for (u32 k = 0; k <= limit - length && text[k] != 0; ++k)
    {
        // When fewer than `length` characters remain, the comparison stops at the text's
        // terminator.
        if (fCompareNoCaseImpl(text + k, pattern, length) == 0)
        {
            return text + k;
        }
    }
    return nullptr;
}

// A line feed at the very end gives a pointer to the terminator, not null. The next call on that
// pointer gives null, which ends a loop over lines.
template <typename tChar>
const tChar* fNextLineImpl(const tChar* text) noexcept
{
    if (text == nullptr || *text == 0)
    {
        return nullptr;
    }
    const tChar* feed = fFindCharImpl(text, tChar('\n'));
    return feed != nullptr ? feed + 1 : nullptr;
}

template <typename tChar>
const tChar* fFindLineEndOrCharImpl(const tChar* text, tChar c) noexcept
{
    if (text == nullptr)
    {
        return nullptr;
    }
    while (*text != 0 && *text != '\n' && *text != c)
    {
        ++text;
    }
    return text;
}

template <typename tChar>
bool fIsCharInSetImpl(const tChar* set, tChar c) noexcept
{
    // Without the test for 0, the terminator would count as a member of every set, and loops such
    // as the one in fTrimChars would run past the end of the text.
    return c != 0 && fFindCharImpl(set, c) != nullptr;
}

template <typename tChar>
bool fEqualNoCase(std::basic_string_view<tChar> a, std::basic_string_view<tChar> b) noexcept
{
    // The sizes are compared first because std::equal takes no end for the second range and would
    // read beyond a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](tChar x, tChar y) { return fLowerAscii(x) == fLowerAscii(y); });
}

// The text is only measured and then copied once. In a text of nothing but white space the two
// positions meet, and the result is empty.
template <typename tChar>
std::basic_string<tChar> fTrimImpl(std::basic_string_view<tChar> text, bool trimEnd, bool trimStart)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (trimStart && first < last && fIsSpace(text[first]))
    {
        ++first;
    }
    while (trimEnd && last > first && fIsSpace(text[last - 1]))
    {
        --last;
    }
    return std::basic_string<tChar>(text.substr(first, last - first));
}

template <typename tChar>
void fStripQuotesImpl(std::basic_string<tChar>& text)
{
    // A lone quote is both front and back, so at least two characters are required. Only one pair
    // goes: a text in doubled quotes keeps the inner pair.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    {
        text = text.substr(1, text.size() - 2);
    }
}

// Calls `piece` for each part of the text between case-insensitive occurrences of the
// pattern, with a flag that marks the rest after the last occurrence.
template <typename tChar, typename tPiece>
void fForEachPiece(const tChar* text, const tChar* pattern, tPiece&& piece)
{
    // The pattern needs at least one character: an empty one would match at `rest` without moving
    // it, and the loop would not end on a text that is not empty.
    const u32 length = fLength(pattern);
    const tChar* rest = text;
    while (const tChar* found = fFindNoCaseImpl(rest, pattern, cNoLimit))
    {
        // The views point into the caller's text and are empty when two occurrences touch or one
        // stands at the start.
        piece(std::basic_string_view<tChar>(rest, static_cast<std::size_t>(found - rest)), false);
        rest = found + length;
    }
    // This call is made even when nothing is left or nothing was found, so `piece` runs at least
    // once.
    piece(std::basic_string_view<tChar>(rest), true);
}

// Builds a new text piece by piece. Replacing "a" by "aa" in "banana" gives "baanaanaa" and ends,
// because the inserted characters never come up for searching.
template <typename tChar>
std::basic_string<tChar> fReplaceAllImpl(const std::basic_string<tChar>& text, const tChar* pattern,
                                         const tChar* replacement)
{
    if (text.empty())
    {
        return text;
    }
    std::basic_string<tChar> result;
    fForEachPiece(text.c_str(), pattern,
                  [&](std::basic_string_view<tChar> piece, bool last)
                  {
                      result.append(piece);
                      // No occurrence follows the last piece, so nothing is inserted after it.
                      if (!last && replacement != nullptr)
                      {
                          result.append(replacement);
                      }
                  });
    return result;
}

template <typename tChar>
void fSplitImpl(tGrowableArray<std::basic_string<tChar>>& pieces, const tChar* text, const tChar* delimiter,
                bool keepEmpty, bool trim)
{
    fForEachPiece(text, delimiter,
                  [&](std::basic_string_view<tChar> piece, bool last)
                  {
                      std::basic_string<tChar> kept =
                          trim ? fTrimImpl(piece, true, true) : std::basic_string<tChar>(piece);
                      // Trimming comes before this test, so a piece of blanks counts as empty when
                      // `trim` is set. Split at ",", the text "a,,b," gives "a", "" and "b" with
                      // keepEmpty, and "a" and "b" without.
                      if (!kept.empty() || (keepEmpty && !last))
                      {
                          pieces.fPushBack(kept);
                      }
                  });
}

// The index just after the last separator, or 0 without one. For a path that ends in a separator
// it equals the size, which stands for an empty name.
std::size_t fFileNameStart(std::string_view path) noexcept
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

template <typename tInt>
std::string fToChars(tInt value)
{
    // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run
    // out of room and its error code is not looked at.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    return std::string(text, end);
}
} // namespace

u32 fStrLen(const char* text) noexcept
{
    return fLength(text);
}

u32 fStrLen(const char16_t* text) noexcept
{
    return fLength(text);
}

const char* fFindChar(const char* text, char c) noexcept
{
    return fFindCharImpl(text, c);
}

const char16_t* fFindChar(const char16_t* text, char16_t c) noexcept
{
    return fFindCharImpl(text, c);
}

// The character is tested before the terminator here too, so looking for 0 gives the end of the
// text.
const char* fFindLastChar(const char* text, char c) noexcept
{
    const char* last = nullptr;
    for (const char* at = text;; ++at)
    {
        if (*at == c)
        {
            last = at;
        }
        if (*at == 0)
        {
            return last;
        }
    }
}

int fCompareNoCase(const char* a, const char* b) noexcept
{
    return fCompareNoCaseImpl(a, b, cNoLimit);
}

int fCompareNoCase(const char16_t* a, const char16_t* b) noexcept
{
    return fCompareNoCaseImpl(a, b, cNoLimit);
}

int fCompareNoCaseN(const char* a, const char* b, u32 n) noexcept
{
    return fCompareNoCaseImpl(a, b, n);
}

int fCompareNoCaseN(const char16_t* a, const char16_t* b, u32 n) noexcept
{
    return fCompareNoCaseImpl(a, b, n);
}

int fCompareN(const char* a, const char* b, u32 n) noexcept
{
    return fCompareNImpl(a, b, n);
}

int fCompareN(const char16_t* a, const char16_t* b, u32 n) noexcept
{
    return fCompareNImpl(a, b, n);
}

const char* fFindNoCase(const char* text, const char* pattern, u32 limit) noexcept
{
    return fFindNoCaseImpl(text, pattern, limit);
}

const char16_t* fFindNoCase(const char16_t* text, const char16_t* pattern, u32 limit) noexcept
{
    return fFindNoCaseImpl(text, pattern, limit);
}

const char* fFindAfter(const char* text, const char* pattern) noexcept
{
    const std::string_view view(text);
    const std::size_t found = view.find(pattern);
    // An empty pattern is found at once and gives `text` itself.
    return found == std::string_view::npos ? nullptr : text + found + fLength(pattern);
}

const char* fNextLine(const char* text) noexcept
{
    return fNextLineImpl(text);
}

const char16_t* fNextLine(const char16_t* text) noexcept
{
    return fNextLineImpl(text);
}

// A text of blanks only gives a pointer to its terminator; null is kept for a text that was null
// or empty to begin with.
const char* fSkipBlanks(const char* text) noexcept
{
    if (text == nullptr || *text == 0)
    {
        return nullptr;
    }
    while (*text == ' ' || *text == '\t')
    {
        ++text;
    }
    return text;
}

// Unlike fFindChar, a missing character gives the end of the text, so the result can close a range
// without another check.
const char* fFindCharOrEnd(const char* text, char c) noexcept
{
    if (text == nullptr)
    {
        return nullptr;
    }
    while (*text != 0 && *text != c)
    {
        ++text;
    }
    return text;
}

const char* fFindLineEndOrChar(const char* text, char c) noexcept
{
    return fFindLineEndOrCharImpl(text, c);
}

const char16_t* fFindLineEndOrChar(const char16_t* text, char16_t c) noexcept
{
    return fFindLineEndOrCharImpl(text, c);
}

bool fIsCharInSet(const char* set, char c) noexcept
{
    return fIsCharInSetImpl(set, c);
}

bool fIsCharInSet(const char16_t* set, char16_t c) noexcept
{
    return fIsCharInSetImpl(set, c);
}

const char* fFindLastOfSet(const char* text, const char* set) noexcept
{
    const char* last = nullptr;
    for (const char* at = text; *at != 0; ++at)
    {
        if (fIsCharInSet(set, *at))
        {
            last = at;
        }
    }
    return last;
}

// A null text contains nothing: this is then false for a list that is not empty, and fContainsNone
// is true.
bool fContainsAll(const char* text, const tStringArray& patterns) noexcept
{
    return std::all_of(patterns.begin(), patterns.end(),
                       [text](const std::string& pattern)
                       { return fFindNoCase(text, pattern.c_str()) != nullptr; });
}

bool fContainsNone(const char* text, const tStringArray& patterns) noexcept
{
    return std::none_of(patterns.begin(), patterns.end(),
                        [text](const std::string& pattern)
                        { return fFindNoCase(text, pattern.c_str()) != nullptr; });
}

bool fStartsWith(std::string_view text, std::string_view prefix) noexcept
{
    return text.starts_with(prefix);
}

bool fStartsWith(std::u16string_view text, std::u16string_view prefix) noexcept
{
    return text.starts_with(prefix);
}

bool fStartsWithNoCase(std::string_view text, std::string_view prefix) noexcept
{
    return text.size() >= prefix.size() && fEqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool fStartsWithNoCase(std::u16string_view text, std::u16string_view prefix) noexcept
{
    return text.size() >= prefix.size() && fEqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool fEndsWith(std::string_view text, std::string_view suffix) noexcept
{
    return text.ends_with(suffix);
}

bool fEndsWith(std::u16string_view text, std::u16string_view suffix) noexcept
{
    return text.ends_with(suffix);
}

bool fEndsWithNoCase(std::string_view text, std::string_view suffix) noexcept
{
    // The size test must come first. With a suffix longer than the text the subtraction would
    // wrap, and substr would throw out of a noexcept function.
    return text.size() >= suffix.size() && fEqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool fEndsWithNoCase(std::u16string_view text, std::u16string_view suffix) noexcept
{
    return text.size() >= suffix.size() && fEqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

namespace
{
// Stops at n or at the terminator, whichever comes first. An empty text or n = 0 passes, so
// callers that need at least one character must test for it themselves.
template <typename tTest>
bool fAllOfFirst(const char* text, u32 n, tTest&& test) noexcept
{
    for (u32 i = 0; i < n && text[i] != 0; ++i)
    {
        if (!test(text[i]))
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool fIsAlpha(const char* text, u32 n) noexcept
{
    return fAllOfFirst(text, n, fIsLetter);
}

// With "12px", n = 2 passes and n = 3 fails.
bool fIsDigits(const char* text, u32 n) noexcept
{
    return fAllOfFirst(text, n, fIsDigit);
}

bool fIsAlnum(const char* text, u32 n) noexcept
{
    return fAllOfFirst(text, n, [](char c) { return fIsLetter(c) || fIsDigit(c); });
}

std::string fToLower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), fLowerAscii<char>);
    return result;
}

std::string fToUpper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), fUpperAscii<char>);
    return result;
}

// Only the first character of the whole text is raised, not that of each word: "hELLO wORLD"
// becomes "Hello world".
std::string fCapitalize(std::string_view text)
{
    std::string result = fToLower(text);
    if (!result.empty())
    {
        result[0] = fUpperAscii(result[0]);
    }
    return result;
}

std::string fTrim(std::string_view text, bool trimEnd, bool trimStart)
{
    return fTrimImpl(text, trimEnd, trimStart);
}

std::u16string fTrim(std::u16string_view text, bool trimEnd, bool trimStart)
{
    return fTrimImpl(text, trimEnd, trimStart);
}

std::string fTrimChars(const char* text, const char* set, bool trimStart, bool trimEnd)
{
    const char* first = text;
    while (trimStart && fIsCharInSet(set, *first))
    {
        ++first;
    }
    // When everything was trimmed, or the text was empty, the function ends here; the loop below
    // forms end - 1 and needs at least one character.
    if (*first == 0)
    {
        return std::string();
    }
    const char* end = first + fLength(first);
    // The first remaining character always stays.
    while (trimEnd && end - 1 > first && fIsCharInSet(set, end[-1]))
    {
        --end;
    }
    return std::string(first, end);
}

void fStripQuotes(std::string& text)
{
    fStripQuotesImpl(text);
}

void fStripQuotes(std::u16string& text)
{
    fStripQuotesImpl(text);
}

// The length stays the same and tabs remain, so byte offsets still match the source text. Line
// feeds become spaces too, and a two-byte UTF-8 character becomes two spaces.
std::string fBlankOut(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
    {
        if (c != ' ' && c != '\t')
        {
            c = ' ';
        }
    }
    return result;
}

void fReplaceAll(std::string& text, const char* pattern, const char* replacement)
{
    // The result is complete before `text` is assigned, so the pattern or the replacement may
    // point into `text` itself.
    text = fReplaceAllImpl(text, pattern, replacement);
}

void fReplaceAll(std::u16string& text, const char16_t* pattern, const char16_t* replacement)
{
    text = fReplaceAllImpl(text, pattern, replacement);
}

std::string fReplaceAllCopy(std::string_view text, const char* pattern, const char* replacement)
{
    return fReplaceAllImpl(std::string(text), pattern, replacement);
}

std::u16string fReplaceAllCopy(std::u16string_view text, const char16_t* pattern, const char16_t* replacement)
{
    return fReplaceAllImpl(std::u16string(text), pattern, replacement);
}

std::string fReplaceLine(std::string_view text, std::string_view replacement, u32 line)
{
    if (text.empty())
    {
        return std::string(text);
    }
    std::size_t start = 0;
    for (u32 i = 1; i < line; ++i)
    {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos)
        {
            // No such line: nothing to replace.
            return std::string(text);
        }
        // After a final line feed this equals the size of the text. That empty line counts as
        // existing, and the replacement is then appended.
        start = feed + 1;
    }
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    std::string result(text.substr(0, start));
    result.append(replacement).append(text.substr(end));
    return result;
}

void fSplit(tStringArray& pieces, const char* text, const char* delimiter, bool keepEmpty, bool trim)
{
    fSplitImpl(pieces, text, delimiter, keepEmpty, trim);
}

void fSplit(tWideStringArray& pieces, const char16_t* text, const char16_t* delimiter, bool keepEmpty,
            bool trim)
{
    fSplitImpl(pieces, text, delimiter, keepEmpty, trim);
}

// The scan starts at index 0, so words already in the array before the call are examined as well.
// A lone "-" is dropped from both lists.
void fSplitOptions(tStringArray& words, tStringArray& options, const char* text)
{
    fSplit(words, text, " ", false, false);
    for (u32 i = 0; i < words.fCount();)
    {
        if (words[i].empty() || words[i][0] != '-')
        {
            ++i;
            continue;
        }
        if (words[i].size() > 1)
        {
            options.fPushBack(words[i].substr(1));
        }
        // The index stays, because another word now stands at it and has to be tested too. From "a
        // -x b c" the words come out as "a", "c", "b".
        words.fErase(i);
    }
}

std::string fConcat(std::string_view a, std::string_view b)
{
    std::string result(a);
    result.append(b);
    return result;
}

// The cursor is passed by reference, so successive calls continue where the last one stopped. It
// must point into the buffer. With size 4, appending "ab" and then "cd" leaves "abc" and the
// cursor on the last byte; further calls add nothing.
void fAppendBounded(char* buffer, std::size_t size, char*& cursor, const char* text) noexcept
{
    if (cursor == nullptr || size == 0)
    {
        return;
    }
    // The last byte is reserved for the terminator.
    char* const last = buffer + size - 1;
    while (*text != 0 && cursor < last)
    {
        *cursor++ = *text++;
    }
    *cursor = 0;
}

// With "abcdef" and size 4, three characters are kept, copied from offset 3: "def". A shorter text
// is copied whole.
void fCopyTail(char* destination, const char* text, std::size_t size) noexcept
{
    if (size == 0)
    {
        return;
    }
    const std::size_t length = fLength(text);
    const std::size_t kept = std::min(length, size - 1);
    std::copy_n(text + length - kept, kept, destination);
    destination[kept] = 0;
}

// The marker comes on top of the maximum, so a cut result has maximum + 5 characters: "abcdefgh"
// with maximum 3 gives "(...)fgh". With a nonzero length the text need not be terminated.
std::string fTruncateFront(const char* text, u32 maximum, u32 length)
{
    const std::string_view view(text, length != 0 ? length : fLength(text));
    if (view.size() <= maximum)
    {
        return std::string(view);
    }
    return fConcat("(...)", view.substr(view.size() - maximum));
}

std::string fIntToString(s32 value)
{
    return fToChars(value);
}

std::string fIntToString(u32 value)
{
    return fToChars(value);
}

std::string fIntToString(s64 value)
{
    return fToChars(value);
}

std::string fIntToString(u64 value)
{
    return fToChars(value);
}

// A result that does not fit 128 characters comes back empty, not cut: 1.0 with 127 decimals would
// need 129.
std::string fFloatToString(f32 value, u32 decimals)
{
    char text[128];
    const auto result =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, static_cast<int>(decimals));
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

std::string fTextWithInt(std::string_view text, u32 value)
{
    return fConcat(text, fIntToString(value));
}

std::string fAddSeparatorEvery3Digits(std::string_view digits, const char* prefix, const char* suffix,
                                      char separator)
{
    std::string result = prefix != nullptr ? prefix : "";
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        // The number of digits still to come decides. In "1234567" six remain at index 1 and three
        // at index 4, giving "1,234,567". The test i > 0 keeps "123" from starting with a
        // separator.
        if (i > 0 && (digits.size() - i) % 3 == 0)
        {
            result += separator;
        }
        result += digits[i];
    }
    if (suffix != nullptr)
    {
        result += suffix;
    }
    return result;
}

std::string fAddCommas(u32 value)
{
    return fAddSeparatorEvery3Digits(fIntToString(value), nullptr, nullptr, ',');
}

// Reads the sign, then gathers digits in the target type itself, so that the range check is exact
// for each width. The value goes out only after every check has passed.
template <typename tInt>
bool fParseInt(tInt* result, const char* text, u32 length) noexcept
{
    u32 i = 0;
    bool negative = false;
    if (i < length && text[i] == '+')
    {
        ++i;
    }
    else if (i < length && text[i] == '-')
    {
        // An unsigned type refuses the sign itself, so even "-0" fails.
        if (!std::is_signed_v<tInt>)
        {
            return false;
        }
        negative = true;
        ++i;
    }
    if (i >= length || !fIsDigit(text[i]))
    {
        return false;
    }
    tInt value = 0;
    for (; i < length && fIsDigit(text[i]); ++i)
    {
        const tInt digit = static_cast<tInt>(text[i] - '0');
        // Negative numbers are built downwards, because the lowest value has no positive
        // counterpart: for s8, "-128" runs through -1, -12 and -128, while 128 would overflow. For
        // u8, "256" fails when 6 is added to 250.
        const bool overflow = __builtin_mul_overflow(value, tInt(10), &value) ||
                              (negative ? __builtin_sub_overflow(value, digit, &value)
                                        : __builtin_add_overflow(value, digit, &value));
        if (overflow)
        {
            return false;
        }
    }
    // The loop also ends at a character that is not a digit; "12a" stops at index 2 of 3 and is
    // refused.
    if (i != length)
    {
        return false;
    }
    // With a null result the call only checks whether the text is a valid number.
    if (result != nullptr)
    {
        *result = value;
    }
    return true;
}

// The header only declares the template, so each type used elsewhere needs its instantiation here;
// another type would fail to link.
template bool fParseInt<s8>(s8*, const char*, u32) noexcept;
template bool fParseInt<u8>(u8*, const char*, u32) noexcept;
template bool fParseInt<s16>(s16*, const char*, u32) noexcept;
template bool fParseInt<u16>(u16*, const char*, u32) noexcept;
template bool fParseInt<s32>(s32*, const char*, u32) noexcept;
template bool fParseInt<u32>(u32*, const char*, u32) noexcept;
template bool fParseInt<s64>(s64*, const char*, u32) noexcept;
template bool fParseInt<u64>(u64*, const char*, u32) noexcept;

// Undoes the byte-wise widening of fToWString: 0xE9 widened to 0xFFE9 comes back as 0xE9. Other
// characters lose their high byte, so 0x20AC becomes 0xAC.
std::string fToString(std::u16string_view text)
{
    std::string narrow(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        narrow[i] = static_cast<char>(text[i] & 0xFF);
    }
    return narrow;
}

// Works in two passes: the call without a buffer gives the length, the second fills a text of that
// size. Both must receive the same input. fWideToUtf8 follows the same pattern.
template <typename tResult>
tResult fUtf8ToWide(std::string_view text)
{
    const std::size_t length = Platform::fUtf8ToUtf16(text.data(), text.size(), nullptr, 0);
    tResult wide(length, u'\0');
    Platform::fUtf8ToUtf16(text.data(), text.size(), wide.data(), length);
    return wide;
}

// These are the two result types that can be linked, since the body is not in the header.
template std::u16string fUtf8ToWide<std::u16string>(std::string_view);
template tWString fUtf8ToWide<tWString>(std::string_view);

std::string fWideToUtf8(std::u16string_view text)
{
    const std::size_t length = Platform::fUtf16ToUtf8(text.data(), text.size(), nullptr, 0);
    std::string narrow(length, '\0');
    Platform::fUtf16ToUtf8(text.data(), text.size(), narrow.data(), length);
    return narrow;
}

// Compares everything after each dot, going from the last dot to the first. "a.tar.gz" has the
// extensions "gz" and "tar.gz", but not "tar".
bool fHasExtension(std::string_view name, std::string_view extension) noexcept
{
    if (extension.starts_with('.'))
    {
        extension.remove_prefix(1);
    }
    // At a dot in position 0 the search must stop: dot - 1 would wrap to npos, rfind would start
    // again from the end, and the loop would not finish.
    for (std::size_t dot = name.rfind('.'); dot != std::string_view::npos;
         dot = dot > 0 ? name.rfind('.', dot - 1) : std::string_view::npos)
    {
        // A dot at the end has nothing after it and is skipped, so an empty extension never
        // matches.
        if (dot + 1 < name.size() && fEqualNoCase(name.substr(dot + 1), extension))
        {
            return true;
        }
    }
    return false;
}

std::string fStripExtension(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // A dot before the file name belongs to a directory, so "a.b/c" stays whole. A leading dot
    // does count: ".cfg" becomes empty.
    if (dot != std::string_view::npos && dot >= fFileNameStart(path))
    {
        return std::string(path.substr(0, dot));
    }
    return std::string(path);
}

std::string fGetExtension(std::string_view path, bool withDot)
{
    // The directory is cut off first, so "a.b/c" gives "c" and not "b/c".
    const std::string_view name = path.substr(fFileNameStart(path));
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
    {
        return std::string(name);
    }
    return std::string(name.substr(withDot ? dot : dot + 1));
}

std::string fGetFileName(std::string_view path, bool withoutExtension)
{
    const std::string_view name = path.substr(fFileNameStart(path));
    return withoutExtension ? fStripExtension(name) : std::string(name);
}

std::string fGetDirectory(std::string_view path)
{
    const std::size_t start = fFileNameStart(path);
    // A start of 0 means that there is no separator: "dir/file" gives "dir/", but "file" gives
    // "file".
    return std::string(start == 0 ? path : path.substr(0, start));
}

// Removes every trailing separator, so a path made only of separators becomes empty.
std::string fStripTrailingSeparators(std::string_view path)
{
    while (!path.empty() && fIsSeparator(path.back()))
    {
        path.remove_suffix(1);
    }
    return std::string(path);
}
} // namespace Ekr::StringUtil
