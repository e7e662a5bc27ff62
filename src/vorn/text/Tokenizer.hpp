#pragma once

// Splits a text into tokens at delimiters that are whole strings, with quoted tokens. Tokens are
// answered in place, so the tokenizer owns a copy of the text (from its allocator) unless told to
// cut the caller's own text, which the caller then keeps alive. One thread uses a tokenizer at a
// time.

#include "vorn/containers/Vector.hpp"
#include "vorn/memory/Allocation.hpp"
#include "vorn/text/String.hpp"

namespace Vorn
{
// Splits a text at delimiters that are whole strings. Tokens are answered in place: a terminator
// is written where each token ends, so the tokenizer works on its own copy unless told otherwise.
// Consecutive delimiters collapse into one separation; with a quote index set, delimiters from that
// index on open and close quoted tokens, which end only at a quote delimiter.
template <class Char>
class BasicTokenizer
{
public:
    // Delimiters as a null-terminated array of strings; empty ones are ignored (they would match
    // everywhere).
    BasicTokenizer(Char* text, const Char* const* delimiters, bool copyText = true, bool skipSpaces = false,
                   Allocator* allocator = nullptr) noexcept
        : mAllocator(allocator ? allocator : GetDefaultAllocator()), mDelimiters(mAllocator),
          mCopyText(copyText), mSkipSpaces(skipSpaces)
    {
        for (; delimiters && *delimiters; ++delimiters)
            if (**delimiters)
                mDelimiters.PushBack(BasicString<Char>(*delimiters));
        SetText(text);
    }
    // Each character of the text is a one-character delimiter.
    BasicTokenizer(Char* text, const Char* delimiterChars, bool copyText = true, bool skipSpaces = false,
                   Allocator* allocator = nullptr) noexcept
        : mAllocator(allocator ? allocator : GetDefaultAllocator()), mDelimiters(mAllocator),
          mCopyText(copyText), mSkipSpaces(skipSpaces)
    {
        for (; delimiterChars && *delimiterChars; ++delimiterChars)
            mDelimiters.PushBack(BasicString<Char>(delimiterChars, 1));
        SetText(text);
    }
    ~BasicTokenizer() { FreeCopy(); }
    BasicTokenizer(const BasicTokenizer&) = delete;
    BasicTokenizer& operator=(const BasicTokenizer&) = delete;

    // Length -1 measures the text.
    void SetText(Char* text, S32 length = -1) noexcept
    {
        FreeCopy();
        mInQuote = false;
        if (!text)
        {
            mText = mPosition = nullptr;
            return;
        }
        if (length < 0)
        {
            length = 0;
            while (text[length])
                ++length;
        }
        if (mCopyText)
        {
            mCopy = NewArray<Char>(size_t(length) + 1, mAllocator);
            if (mCopy)
            {
                for (S32 i = 0; i < length && text[i]; ++i)
                    mCopy[i] = text[i];
                mCopy[length] = 0;
            }
            text = mCopy;
        }
        mText = mPosition = text;
    }

    void SetSkipDelimiters(bool skip) noexcept { mSkipDelimiters = skip; }
    // -1 for none.
    void SetQuoteIndex(S32 index) noexcept { mQuoteIndex = index; }

    // The next token, or null at the end of the text.
    Char* NextToken() noexcept
    {
        if (!mPosition || *mPosition == 0 || mDelimiters.Count() == 0)
            return mPosition && *mPosition && mDelimiters.Count() == 0 ? TakeRest() : nullptr;
        Char* token = mPosition;
        Char* at = SkipSeparators(mPosition);
        const S32 first = mInQuote ? mQuoteIndex : 0;
        const S32 last = S32(mDelimiters.Count());
        U32 length = 0;
        S32 found = -1;
        for (; *at; ++at)
            if ((found = Match(at, first, last, &length)) >= 0)
                break;
        if (found < 0)
        {
            mPosition = at;
            return token;
        }
        bool quote = IsQuote(found);
        if (quote)
            mInQuote = !mInQuote;
        *at = 0;
        at = SkipAfter(at + length);
        while (*at && !quote)
        {
            found = Match(at, first, last, &length);
            if (found < 0)
                break;
            at = SkipAfter(at + length);
            if (IsQuote(found))
            {
                mInQuote = true;
                quote = true;
            }
        }
        mPosition = at;
        return token;
    }

    // The position after the spaces and delimiters that the settings skip.
    Char* SkipSeparators(Char* at) noexcept
    {
        bool changed = true;
        while (changed)
        {
            changed = false;
            if (mSkipSpaces)
                while (*at == ' ' || *at == '\t')
                {
                    ++at;
                    changed = true;
                }
            if (mSkipDelimiters)
            {
                U32 length = 0;
                while (*at && Match(at, 0, PlainEnd(), &length) >= 0)
                {
                    at += length;
                    changed = true;
                }
            }
        }
        return at;
    }

private:
    S32 PlainEnd() const noexcept { return mQuoteIndex >= 0 ? mQuoteIndex : S32(mDelimiters.Count()); }
    bool IsQuote(S32 index) const noexcept { return mQuoteIndex >= 0 && index >= mQuoteIndex; }

    S32 Match(const Char* at, S32 first, S32 last, U32* length) const noexcept
    {
        if (last > S32(mDelimiters.Count()))
            last = S32(mDelimiters.Count());
        for (S32 i = first < 0 ? 0 : first; i < last; ++i)
        {
            const Char* delimiter = mDelimiters[U32(i)].CStr();
            U32 n = 0;
            while (delimiter[n] && at[n] == delimiter[n])
                ++n;
            if (delimiter[n] == 0 && n > 0)
            {
                *length = n;
                return i;
            }
        }
        return -1;
    }

    Char* SkipAfter(Char* at) noexcept { return SkipSeparators(at); }

    Char* TakeRest() noexcept
    {
        Char* token = mPosition;
        while (*mPosition)
            ++mPosition;
        return token;
    }

    void FreeCopy() noexcept
    {
        if (mCopy)
            DeleteArray(mCopy, mAllocator);
        mCopy = nullptr;
    }

    Allocator* mAllocator;
    Vector<BasicString<Char>> mDelimiters;
    Char* mCopy = nullptr;
    Char* mText = nullptr;
    Char* mPosition = nullptr;
    bool mCopyText;
    bool mSkipSpaces;
    bool mSkipDelimiters = false;
    S32 mQuoteIndex = -1;
    bool mInQuote = false;
};

using Tokenizer = BasicTokenizer<char>;
using WTokenizer = BasicTokenizer<WChar>;
} // namespace Vorn
