#include "engine/base/json/tJsonTokenizer.hpp"

#include "platform/kernel/CodePage.hpp"

#include <bit>
#include <charconv>
#include <cstring>

namespace Ekr
{
namespace
{
bool fIsSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool fIsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool fIsAlnum(char c) noexcept
{
    return fIsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of four hexadecimal digits, or -1.
s32 fHex4(const char* text) noexcept
{
    s32 value = 0;
    for (u32 i = 0; i < 4; ++i)
    {
        const char c = text[i];
        const s32 digit = fIsDigit(c)              ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0)
        {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

bool fIsControl(char c) noexcept
{
    return static_cast<unsigned char>(c) < 0x20;
}

// The position of the first quote, backslash or control character at or after `pos`, or
// `size`. Eight bytes are tested at a time: a byte equal to the one looked for becomes zero
// after the exclusive or, and the classic test for a byte below a bound (here 1, then 0x20)
// finds it. The lowest byte found is exact; only bytes above it may be false finds.
u32 fFindStringStop(const char* text, u32 pos, u32 size) noexcept
{
    constexpr u64 cOnes = 0x0101010101010101ull;
    constexpr u64 cHighs = 0x8080808080808080ull;
    while (size - pos >= 8)
    {
        u64 word;
        std::memcpy(&word, text + pos, 8);
        const u64 quotes = word ^ (cOnes * '"');
        const u64 backslashes = word ^ (cOnes * '\\');
        const u64 found = (((quotes - cOnes) & ~quotes) | ((backslashes - cOnes) & ~backslashes) |
                           ((word - cOnes * 0x20) & ~word)) &
                          cHighs;
        if (found != 0)
        {
            return pos + static_cast<u32>(std::countr_zero(found)) / 8;
        }
        pos += 8;
    }
    while (pos < size && text[pos] != '"' && text[pos] != '\\' && !fIsControl(text[pos]))
    {
        ++pos;
    }
    return pos;
}

// Decodes the escape after a backslash at `source` (which points at the letter) into UTF-8.
// Returns the bytes written, 0 for a malformed or refused escape; advances `source`.
u32 fDecodeEscape(const char*& source, const char* end, char* out) noexcept
{
    const char letter = *source++;
    switch (letter)
    {
        case '"':
        case '/':
        case '\\':
            out[0] = letter;
            return 1;
        case 'b':
            out[0] = '\b';
            return 1;
        case 'f':
            out[0] = '\f';
            return 1;
        case 'n':
            out[0] = '\n';
            return 1;
        case 'r':
            out[0] = '\r';
            return 1;
        case 't':
            out[0] = '\t';
            return 1;
        case 'u':
            break;
        default:
            return 0;
    }
    if (end - source < 4)
    {
        return 0;
    }
    s32 code = fHex4(source);
    source += 4;
    if (code <= 0)
    {
        // Malformed digits, or a zero that would end the text early.
        return 0;
    }
    // The escape names UTF-16 units: a high surrogate takes the low one that follows it. Unpaired
    // surrogates become U+FFFD in the conversion.
    char16_t units[2] = {static_cast<char16_t>(code), 0};
    std::size_t unitCount = 1;
    if (code >= 0xD800 && code <= 0xDBFF)
    {
        const s32 low = end - source >= 6 && source[0] == '\\' && source[1] == 'u' ? fHex4(source + 2) : -1;
        if (low >= 0xDC00 && low <= 0xDFFF)
        {
            units[1] = static_cast<char16_t>(low);
            unitCount = 2;
            source += 6;
        }
    }
    return static_cast<u32>(Platform::fUtf16ToUtf8(units, unitCount, out, 4));
}
} // namespace

tJsonTokenizer::tJsonTokenizer(const char* text, u32 length)
    : mText(text), mSize(text != nullptr ? length : 0)
{
}

bool tJsonTokenizer::fPush(s32 marker) noexcept
{
    if (mStack.fEmplaceBack(marker) == nullptr)
    {
        return false;
    }
    mTop = marker;
    return true;
}

void tJsonTokenizer::fPop() noexcept
{
    const u32 count = mStack.fCount() - 1;
    mStack.fSetCount(count);
    mTop = count != 0 ? mStack[count - 1] : cTokenInvalid;
}

void tJsonTokenizer::fMarkTop(s32 marker) noexcept
{
    mStack[mStack.fCount() - 1] = marker;
    mTop = marker;
}

namespace
{
// A decimal fraction without exponent of at most 15 digits: its digits as a whole number and
// the count after the point are exact doubles (below 2^53 and at most 10^15), so one division
// gives the correctly rounded value, the one from_chars gives. False for any other form.
bool fShortDecimal(std::string_view text, f64& value) noexcept
{
    constexpr const f64* cPowersOfTen = tJsonTokenizer::cPowersOfTen;
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    if (end - at > 16 || end - at < 3)
    {
        return false;
    }
    u64 digits = 0;
    const char* point = nullptr;
    for (const char* next = at; next != end; ++next)
    {
        const u32 digit = static_cast<u32>(static_cast<unsigned char>(*next)) - '0';
        if (digit <= 9)
        {
            digits = digits * 10 + digit;
        }
        else if (*next == '.' && point == nullptr && next != at && next + 1 != end)
        {
            point = next;
        }
        else
        {
            return false;
        }
    }
    if (point == nullptr)
    {
        return false;
    }
    const f64 magnitude = static_cast<f64>(digits) / cPowersOfTen[end - point - 1];
    value = negative ? -magnitude : magnitude;
    return true;
}
} // namespace

bool tJsonTokenizer::fNumberValue(std::string_view text, f64& value) noexcept
{
    if (fWholeNumber(text, value) || fShortDecimal(text, value))
    {
        return true;
    }
    f64 converted;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), converted);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
    {
        return false;
    }
    value = converted;
    return true;
}

const char* tJsonTokenizer::fKindName(s32 kind) noexcept
{
    static const char* const names[] = {
        "cTokenBeginArray",     "cTokenEndArray",  "cTokenBeginObject",   "cTokenEndObject",
        "cTokenString",         "cTokenNumber",    "cTokenTrue",          "cTokenFalse",
        "cTokenNull",           "cTokenFieldName", "cTokenNameSeparator", "cTokenObjectSeparator",
        "cTokenValueSeparator", "cTokenInvalid",
    };
    return kind >= 0 && kind <= cTokenInvalid ? names[kind] : "cToken?????";
}

bool tJsonTokenizer::fNext(s32* kind, u32* length, const char** start) noexcept
{
    bool produced = fScan();
    if (produced && mKind == cTokenNameSeparator)
    {
        produced = fScan();
    }
    if (produced)
    {
        if (kind != nullptr)
        {
            *kind = mKind;
        }
        if (length != nullptr)
        {
            *length = mLength;
        }
        if (start != nullptr)
        {
            *start = mStart;
        }
    }
    return produced;
}

bool tJsonTokenizer::fNoToken() noexcept
{
    mKind = cTokenInvalid;
    mStart = nullptr;
    mLength = 0;
    mHasEscapes = false;
    return false;
}

bool tJsonTokenizer::fScan() noexcept
{
    // Each way out sets the current token; the failures through fNoToken.
    mHasEscapes = false;
    if (mFailed)
    {
        return fNoToken();
    }
    while (mPos < mSize && fIsSpace(mText[mPos]))
    {
        ++mPos;
    }
    if (mPos >= mSize)
    {
        return fNoToken();
    }

    const s32 top = fOpenContainer();
    s32 kind = cTokenInvalid;
    bool ok = true;
    switch (mText[mPos])
    {
        case '"':
            return fScanString() || (mFailed = true, fNoToken());
        case ',':
            if (top == cTokenBeginArray)
            {
                kind = cTokenValueSeparator;
            }
            else if (top == cTokenNameSeparator)
            {
                fMarkTop(cTokenBeginObject);
                kind = cTokenObjectSeparator;
            }
            else
            {
                ok = false;
            }
            break;
        case ':':
            ok = top == cTokenBeginObject;
            if (ok)
            {
                fMarkTop(cTokenNameSeparator);
            }
            kind = cTokenNameSeparator;
            break;
        case '[':
            ok = top != cTokenBeginObject && fPush(cTokenBeginArray);
            kind = cTokenBeginArray;
            break;
        case ']':
            ok = top == cTokenBeginArray;
            kind = cTokenEndArray;
            break;
        case '{':
            ok = top != cTokenBeginObject && fPush(cTokenBeginObject);
            kind = cTokenBeginObject;
            break;
        case '}':
            ok = top == cTokenBeginObject || top == cTokenNameSeparator;
            kind = cTokenEndObject;
            break;
        default:
            ok = mText[mPos] == '-' || fIsDigit(mText[mPos]) ? fScanNumber() : fScanLiteral();
            if (!ok)
            {
                mFailed = true;
                return fNoToken();
            }
            return true;
    }
    if (!ok)
    {
        mFailed = true;
        return fNoToken();
    }
    if (kind == cTokenEndArray || kind == cTokenEndObject)
    {
        fPop();
    }
    mKind = kind;
    mStart = mText + mPos;
    mLength = 1;
    ++mPos;
    return true;
}

bool tJsonTokenizer::fScanString() noexcept
{
    if (mStack.fCount() == 0)
    {
        return false;
    }
    u32 pos = mPos + 1;
    bool escapes = false;
    for (;;)
    {
        pos = fFindStringStop(mText, pos, mSize);
        // A control character stands in a string only escaped, as JSON has it: a raw one (a
        // zero byte among them) is refused.
        if (pos >= mSize || fIsControl(mText[pos]))
        {
            return false;
        }
        if (mText[pos] == '"')
        {
            break;
        }
        escapes = true;
        const char letter = pos + 1 < mSize ? mText[pos + 1] : '\0';
        switch (letter)
        {
            case 'u':
                if (mSize - pos < 6 || fHex4(mText + pos + 2) < 0)
                {
                    return false;
                }
                pos += 6;
                break;
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                pos += 2;
                break;
            default:
                return false;
        }
    }
    mKind = fOpenContainer() == cTokenBeginObject ? cTokenFieldName : cTokenString;
    mStart = mText + mPos;
    mLength = pos + 1 - mPos;
    mHasEscapes = escapes;
    mPos = pos + 1;
    if (mKind == cTokenFieldName)
    {
        // The name separator that follows a name is passed over here rather than scanned as a
        // token of its own (fNext never returns one); anything else is left to the next scan.
        u32 next = mPos;
        while (next < mSize && fIsSpace(mText[next]))
        {
            ++next;
        }
        if (next < mSize && mText[next] == ':')
        {
            fMarkTop(cTokenNameSeparator);
            mPos = next + 1;
        }
    }
    return true;
}

bool tJsonTokenizer::fScanNumber() noexcept
{
    // The digits are gathered on the way, so that the short forms need no second pass (the
    // value is wrong past 19 digits, but those are no short form).
    const bool negative = mText[mPos] == '-';
    const u32 first = mPos + (negative ? 1 : 0);
    u32 pos = first;
    u64 whole = 0;
    const auto digits = [&]
    {
        const u32 start = pos;
        for (; pos < mSize; ++pos)
        {
            const u32 digit = static_cast<u32>(static_cast<unsigned char>(mText[pos])) - '0';
            if (digit > 9)
            {
                break;
            }
            whole = whole * 10 + digit;
        }
        return pos - start;
    };
    const u32 integerDigits = digits();
    u32 fractionDigits = 0;
    if (pos < mSize && mText[pos] == '.')
    {
        ++pos;
        fractionDigits = digits();
        if (fractionDigits == 0)
        {
            return false;
        }
    }
    bool exponent = false;
    if (pos < mSize && (mText[pos] == 'e' || mText[pos] == 'E'))
    {
        exponent = true;
        ++pos;
        if (pos < mSize && (mText[pos] == '+' || mText[pos] == '-'))
        {
            ++pos;
        }
        if (digits() == 0)
        {
            return false;
        }
    }
    if (pos < mSize && fIsAlnum(mText[pos]))
    {
        return false;
    }
    // The forms of fWholeNumber (1 to 15 digits) and of fShortDecimal (3 to 16 characters, a
    // digit on each side of the point).
    const u32 length = pos - first;
    const bool shortWhole = fractionDigits == 0 && !exponent && integerDigits != 0 && length <= 15;
    const bool shortDecimal =
        fractionDigits != 0 && !exponent && integerDigits != 0 && length >= 3 && length <= 16;
    mKind = cTokenNumber;
    mStart = mText + mPos;
    mLength = pos - mPos;
    mPos = pos;
    mNumberNegative = negative;
    mNumberScale = shortWhole ? 0 : shortDecimal ? static_cast<s8>(fractionDigits) : -1;
    mNumberDigits = whole;
    return true;
}

bool tJsonTokenizer::fScanLiteral() noexcept
{
    static const struct
    {
        const char* mText;
        u32 mLength;
        s32 mKind;
    } literals[] = {{"true", 4, cTokenTrue}, {"false", 5, cTokenFalse}, {"null", 4, cTokenNull}};
    for (const auto& literal : literals)
    {
        if (mSize - mPos > literal.mLength &&
            std::memcmp(mText + mPos, literal.mText, literal.mLength) == 0 &&
            !fIsAlnum(mText[mPos + literal.mLength]))
        {
            mKind = literal.mKind;
            mStart = mText + mPos;
            mLength = literal.mLength;
            mPos += literal.mLength;
            return true;
        }
    }
    return false;
}

bool tJsonTokenizer::fDecodedText(std::string_view& text, tGrowableArray<char>& scratch) const noexcept
{
    // The decoded text is never longer than the bytes between the quotes.
    scratch.fSetCount(mLength - 1);
    u32 decoded;
    if (scratch.fCount() != mLength - 1 || !fCopyValue(scratch.fBegin(), mLength - 1, decoded))
    {
        return false;
    }
    text = std::string_view(scratch.fBegin(), decoded);
    return true;
}

bool tJsonTokenizer::fCopyValue(char* destination, u32 capacity) const noexcept
{
    u32 length;
    return fCopyValue(destination, capacity, length);
}

bool tJsonTokenizer::fCopyValue(char* destination, u32 capacity, u32& length) const noexcept
{
    if (capacity == 0 || mStart == nullptr)
    {
        return false;
    }
    const u32 room = capacity - 1;
    if (mKind == cTokenString || mKind == cTokenFieldName)
    {
        if (mLength < 2 || mStart[0] != '"' || mStart[mLength - 1] != '"')
        {
            return false;
        }
        const char* source = mStart + 1;
        const char* const end = mStart + mLength - 1;
        u32 out = 0;
        while (source < end)
        {
            if (*source != '\\')
            {
                // The run of plain bytes up to the next escape, cut at the room left.
                const char* escape = static_cast<const char*>(std::memchr(source, '\\', end - source));
                const u32 run = static_cast<u32>((escape != nullptr ? escape : end) - source);
                const u32 copied = run < room - out ? run : room - out;
                std::memcpy(destination + out, source, copied);
                out += copied;
                source += copied;
                if (copied < run)
                {
                    break;
                }
                continue;
            }
            if (++source >= end)
            {
                return false;
            }
            char decoded[4];
            const u32 bytes = fDecodeEscape(source, end, decoded);
            if (bytes == 0)
            {
                return false;
            }
            if (out + bytes > room)
            {
                break;
            }
            std::memcpy(destination + out, decoded, bytes);
            out += bytes;
        }
        destination[out] = '\0';
        length = out;
        return true;
    }
    if (mKind >= cTokenNumber && mKind <= cTokenNull)
    {
        if (mLength == 0 || mStart[0] == '"' || mStart[mLength - 1] == '"')
        {
            return false;
        }
        const u32 bytes = mLength < room ? mLength : room;
        std::memcpy(destination, mStart, bytes);
        destination[bytes] = '\0';
        length = bytes;
        return true;
    }
    return false;
}
} // namespace Ekr
