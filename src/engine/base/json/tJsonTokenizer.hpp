#pragma once

// The JSON lexer under the engine's JSON reader. It reads the caller's text in place, which
// must stay unchanged while the lexer (and any token it gave) is in use, and makes one token
// per call, checks the bracket structure as it goes with a stack of open containers
// and decodes a token's text into a caller's buffer on request. It builds no tree and converts
// no numbers. Once a scan fails the text counts as malformed and no further token comes.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"

#include <string_view>

namespace Ekr
{
enum eJsonToken : s32
{
    cTokenBeginArray = 0,
    cTokenEndArray = 1,
    cTokenBeginObject = 2,
    cTokenEndObject = 3,
    cTokenString = 4,
    cTokenNumber = 5,
    cTokenTrue = 6,
    cTokenFalse = 7,
    cTokenNull = 8,
    cTokenFieldName = 9,
    cTokenNameSeparator = 10,
    cTokenObjectSeparator = 11,
    cTokenValueSeparator = 12,
    cTokenInvalid = 13,
};

class tJsonTokenizer
{
public:
    tJsonTokenizer(const char* text, u32 length);
    ~tJsonTokenizer() = default;
    tJsonTokenizer(const tJsonTokenizer&) = delete;
    tJsonTokenizer& operator=(const tJsonTokenizer&) = delete;

    // Scans one token; a name separator is passed over, so callers never receive one. False
    // at the end of the text and for malformed text (the kind is then cTokenInvalid).
    bool fNext(s32* kind = nullptr, u32* length = nullptr, const char** start = nullptr) noexcept;
    // The same giving only the kind, for readers that walk many tokens.
    bool fNextKind(s32& kind) noexcept
    {
        if (!fScan() || (mKind == cTokenNameSeparator && !fScan()))
        {
            return false;
        }
        kind = mKind;
        return true;
    }

    // The current token's text into `destination`, at most capacity - 1 bytes and a
    // terminator: for strings and field names the characters between the quotes with their
    // escapes decoded (a \u escape becomes UTF-8, a surrogate pair one character; \u0000 is
    // refused), for numbers and literals the raw characters. A long text is cut, at a
    // character boundary, without failing.
    bool fCopyValue(char* destination, u32 capacity) const noexcept;
    // The same, giving the length of the copied text.
    bool fCopyValue(char* destination, u32 capacity, u32& length) const noexcept;

    // The current token's text as the readers take it: strings and field names between their
    // quotes with escapes decoded (into `scratch` when there are any), numbers and literals
    // raw; false for a token without text and for a refused escape.
    bool fText(std::string_view& text, tGrowableArray<char>& scratch) const noexcept
    {
        if (mKind == cTokenString || mKind == cTokenFieldName)
        {
            if (mHasEscapes)
            {
                return fDecodedText(text, scratch);
            }
            text = std::string_view(mStart + 1, mLength - 2);
            return true;
        }
        if (mKind >= cTokenNumber && mKind <= cTokenNull)
        {
            text = std::string_view(mStart, mLength);
            return true;
        }
        return false;
    }

    // The current token, kept aside and put back, for a reader that must still give the token
    // it stands on after a scan past it failed (a failed scan leaves no current token).
    struct tCurrent
    {
        s32 mKind;
        u32 mLength;
        const char* mStart;
        bool mHasEscapes;
    };
    tCurrent fCurrent() const noexcept { return {mKind, mLength, mStart, mHasEscapes}; }
    void fRestore(const tCurrent& current) noexcept
    {
        mKind = current.mKind;
        mLength = current.mLength;
        mStart = current.mStart;
        mHasEscapes = current.mHasEscapes;
    }

    // Whether the current string token holds a backslash (its text differs from its bytes).
    bool fHasEscapes() const noexcept { return mHasEscapes; }
    bool fAtEnd() const noexcept { return mPos >= mSize; }
    s32 fKind() const noexcept { return mKind; }
    const char* fStart() const noexcept { return mStart; }
    u32 fLength() const noexcept { return mLength; }
    // The marker on top of the container stack, or cTokenInvalid when it is empty.
    s32 fOpenContainer() const noexcept { return mTop; }

    // The value of a number's text when it is a whole number of at most 15 digits (a minus
    // sign allowed), converted directly: exactly what a correctly rounded conversion gives, at
    // a fraction of its cost. False for any other text, which then needs the full conversion.
    static bool fWholeNumber(std::string_view text, f64& value) noexcept
    {
        const char* at = text.data();
        const char* const end = at + text.size();
        const bool negative = at != end && *at == '-';
        at += negative ? 1 : 0;
        if (at == end || end - at > 15)
        {
            return false;
        }
        u64 whole = 0;
        for (; at != end; ++at)
        {
            const u32 digit = static_cast<u32>(static_cast<unsigned char>(*at)) - '0';
            if (digit > 9)
            {
                return false;
            }
            whole = whole * 10 + digit;
        }
        // Below 2^53, so exact; a minus zero stays one.
        value = negative ? -static_cast<f64>(whole) : static_cast<f64>(whole);
        return true;
    }

    // The value of a number's whole text (whole numbers through fWholeNumber); false, the
    // value untouched, when the text is not one number or it is out of range.
    static bool fNumberValue(std::string_view text, f64& value) noexcept;

    // The current number token's value when the scan already gathered it: a whole number or a
    // decimal fraction without exponent of the short forms fNumberValue converts directly, with
    // the value it gives. False for other tokens and other numbers (convert their text then).
    bool fScannedNumber(f64& value) const noexcept
    {
        if (mKind != cTokenNumber || mNumberScale < 0)
        {
            return false;
        }
        const f64 magnitude = mNumberScale == 0
                                  ? static_cast<f64>(mNumberDigits)
                                  : static_cast<f64>(mNumberDigits) / cPowersOfTen[mNumberScale];
        value = mNumberNegative ? -magnitude : magnitude;
        return true;
    }

    // The powers of ten that are exact doubles, up to the most digits a short form has.
    static constexpr f64 cPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

    static const char* fKindName(s32 kind) noexcept;
    static s32 fDepthChange(s32 kind) noexcept
    {
        return kind == cTokenBeginArray || kind == cTokenBeginObject ? 1
               : kind == cTokenEndArray || kind == cTokenEndObject   ? -1
                                                                     : 0;
    }
    static bool fIsValueKind(s32 kind) noexcept { return kind >= cTokenString && kind <= cTokenFieldName; }

private:
    bool fScan() noexcept;
    // Clears the current token; false.
    bool fNoToken() noexcept;
    // The current string's text with its escapes decoded into `scratch`.
    bool fDecodedText(std::string_view& text, tGrowableArray<char>& scratch) const noexcept;
    bool fScanString() noexcept;
    bool fScanNumber() noexcept;
    bool fScanLiteral() noexcept;
    bool fPush(s32 marker) noexcept;
    void fPop() noexcept;
    // Marks the innermost object as past a name's separator (cTokenNameSeparator) or back
    // before a name (cTokenBeginObject).
    void fMarkTop(s32 marker) noexcept;

    const char* mText = nullptr;
    u32 mSize = 0;
    u32 mPos = 0;
    s32 mKind = cTokenInvalid;
    const char* mStart = nullptr;
    u32 mLength = 0;
    bool mHasEscapes = false;
    bool mFailed = false;
    // What the scan of the last number token gathered: its digits as one whole number, the
    // count of them after the point (-1 when the number has no short form) and its sign.
    bool mNumberNegative = false;
    s8 mNumberScale = -1;
    u64 mNumberDigits = 0;
    // The open containers, an object marked cTokenNameSeparator from a name's separator up to
    // the comma or brace after its value; mTop mirrors the last.
    tGrowableArray<s32> mStack;
    s32 mTop = cTokenInvalid;
};
} // namespace Ekr
