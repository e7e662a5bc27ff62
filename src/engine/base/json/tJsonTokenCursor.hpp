#pragma once

// The token window between the JSON lexer and the readers, and the cursors that walk it.
// Several cursors may share one stream (a reader copies its cursor to look ahead); the stream
// keeps only the tokens from its rearmost cursor onward, so a long text is read through a
// small window. While one cursor walks at the front, the window is the lexer's current token
// itself, stored nowhere, and is stored only once a second cursor needs it. Streams and
// cursors belong to one thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/json/tJsonTokenizer.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
class tJsonTokenCursor;

class tJsonTokenStream : public tRefCounter
{
public:
    // Marks a token without text (brackets and separators).
    static constexpr u32 cNoText = 0xFFFFFFFF;

    struct tToken
    {
        s32 mKind;
        // The token's bytes in the caller's text.
        u32 mLength;
        const char* mStart;
        // The text: for strings and field names the decoded characters between the quotes,
        // for numbers and literals the raw characters. It lies in the token's own bytes, or in
        // the stream's pool when escapes were decoded.
        u32 mTextOffset;
        u32 mTextLength;
        bool mTextInPool;
    };

    tJsonTokenStream(const char* text, u32 length) : mTokenizer(text, length) {}
    // Over a text the stream keeps.
    explicit tJsonTokenStream(std::string&& text)
        : mOwnedText(std::move(text)), mTokenizer(mOwnedText.data(), static_cast<u32>(mOwnedText.size()))
    {
    }

    // Appends the lexer's next token; false at the end of the text or for malformed text.
    bool fFill();
    // Appends the lexer's current token.
    bool fPushCurrent();
    // Drops the tokens before the rearmost cursor (one before its first token counts as 0).
    void fTrim();
    // Empties the window and starts it anew with the lexer's current token at that index.
    void fRestartAt(u32 index);

    // The buffered token of an absolute index, or null outside the window and for the lexer's
    // current token while it is the window.
    const tToken* fToken(s32 index) const noexcept;
    // A token's text; false for a token without text.
    bool fText(const tToken& token, std::string_view& text) const noexcept;

    u32 fFirstIndex() const noexcept { return mFirstIndex; }
    u32 fWindowCount() const noexcept { return mTokens.fCount() - mHead + (mDirect ? 1 : 0); }
    u32 fCursorCount() const noexcept { return mCursors.fCount(); }

private:
    friend class tJsonTokenCursor;

    // Stores the lexer's current token when it is the window.
    bool fStoreDirect();

    // A text handed over to the stream (empty when the lexer reads the caller's).
    std::string mOwnedText;
    tJsonTokenizer mTokenizer;
    // The window is the lexer's current token alone, at mFirstIndex (mTokens is empty); its
    // decoded text goes to mScratch.
    bool mDirect = false;
    mutable tGrowableArray<char> mScratch;
    tGrowableArray<tJsonTokenCursor*> mCursors;
    u32 mFirstIndex = 0;
    // The window is mTokens[mHead, count); the slots before it are reused by compaction.
    u32 mHead = 0;
    tGrowableArray<tToken> mTokens;
    tGrowableArray<char> mPool;
};

class tJsonTokenCursor
{
public:
    tJsonTokenCursor() noexcept = default;
    // A new stream over the text, read in place: the text must stay unchanged while the stream
    // (this cursor or a copy of it) lives. The cursor stands before the first token.
    tJsonTokenCursor(const char* text, u32 length);
    // The same over a text handed over, which the stream keeps.
    explicit tJsonTokenCursor(std::string&& text);
    tJsonTokenCursor(const tJsonTokenCursor& other);
    tJsonTokenCursor& operator=(const tJsonTokenCursor& other);
    ~tJsonTokenCursor();

    // Moves to the next token, reading one more from the lexer when the window ends there;
    // false (the cursor stays) when no token is left. The outputs may be null.
    bool fNext(s32* kind = nullptr, u32* length = nullptr, const char** start = nullptr)
    {
        tJsonTokenStream* stream = mStream.fGetRawPtr();
        if (stream == nullptr || !stream->mDirect || stream->mCursors.fCount() != 1)
        {
            return fNextStored(kind, length, start);
        }
        // The stream's one cursor walking at the front: the next token becomes the window, left
        // in the lexer. Should the scan fail, the lexer gives back the token the cursor stays on.
        tJsonTokenizer& lexer = stream->mTokenizer;
        const tJsonTokenizer::tCurrent current = lexer.fCurrent();
        s32 next;
        if (!lexer.fNextKind(next))
        {
            lexer.fRestore(current);
            return false;
        }
        stream->mFirstIndex = static_cast<u32>(++mPosition);
        if (kind != nullptr)
        {
            *kind = next;
        }
        if (length != nullptr)
        {
            *length = lexer.fLength();
        }
        if (start != nullptr)
        {
            *start = lexer.fStart();
        }
        return true;
    }
    // The current token's text cut to size - 1 bytes and terminated; false (the buffer
    // untouched) before the first token, outside the window or for a token without text.
    bool fCopyText(char* buffer, u32 size) const noexcept;
    // The current number token's value, converted as the document reads convert numbers;
    // false for any other token and for a number out of range.
    bool fNumber(f64& value) const noexcept
    {
        const tJsonTokenStream* stream = mStream.fGetRawPtr();
        if (stream != nullptr && stream->mDirect && mPosition == static_cast<s32>(stream->mFirstIndex) &&
            stream->mTokenizer.fScannedNumber(value))
        {
            return true;
        }
        return fConvertNumber(value);
    }
    // The current token's whole text; false as for fCopyText.
    bool fText(std::string_view& text) const noexcept
    {
        const tJsonTokenStream* stream = mStream.fGetRawPtr();
        if (stream != nullptr && stream->mDirect && mPosition == static_cast<s32>(stream->mFirstIndex))
        {
            return stream->mTokenizer.fText(text, stream->mScratch);
        }
        return fStoredText(text);
    }

    // Bulk reading straight from the lexer, for readers that walk many tokens in one go. Only
    // a cursor that is its stream's one cursor and stands on the newest token may read
    // directly; fBeginDirect hands out the lexer then, else null. fEndDirect moves the cursor
    // past the `taken` tokens read from it, onto the last of them.
    tJsonTokenizer* fBeginDirect() noexcept;
    void fEndDirect(u32 taken);

    s32 fPosition() const noexcept { return mPosition; }
    // The position relative to the first token of the window.
    s32 fWindowIndex() const noexcept;
    const tJsonTokenStream* fStream() const noexcept { return mStream.fGetRawPtr(); }

private:
    friend class tJsonTokenStream;

    void fEnter();
    void fLeave() noexcept;
    // fNext and fText for a window of stored tokens.
    bool fNextStored(s32* kind, u32* length, const char** start);
    bool fStoredText(std::string_view& text) const noexcept;
    // fNumber for a number whose text must be converted.
    bool fConvertNumber(f64& value) const noexcept;

    tRefCounterPtr<tJsonTokenStream> mStream;
    s32 mPosition = -1;
};
} // namespace Ekr
