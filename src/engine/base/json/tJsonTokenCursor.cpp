#include "engine/base/json/tJsonTokenCursor.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr
{
namespace
{
// Compaction moves the window to the front of its array once this many slots lie unused
// before it and they are at least half of the array.
constexpr u32 cCompactAfter = 64;
} // namespace

bool tJsonTokenStream::fFill()
{
    // The lexer's token may be the window: stored first, it stays for the cursors on it.
    return fStoreDirect() && mTokenizer.fNext() && fPushCurrent();
}

bool tJsonTokenStream::fStoreDirect()
{
    if (!mDirect)
    {
        return true;
    }
    mDirect = false;
    if (!fPushCurrent())
    {
        // No room for the token: the window starts after it, so its text reads as missing.
        ++mFirstIndex;
        return false;
    }
    return true;
}

bool tJsonTokenStream::fPushCurrent()
{
    // The token is filled in its slot field by field: one built apart and copied in whole
    // stalls on reading back the stores just made.
    tToken* token = mTokens.fEmplaceBack();
    if (token == nullptr)
    {
        return false;
    }
    const s32 kind = mTokenizer.fKind();
    const u32 length = mTokenizer.fLength();
    token->mKind = kind;
    token->mLength = length;
    token->mStart = mTokenizer.fStart();
    token->mTextOffset = 0;
    token->mTextLength = cNoText;
    token->mTextInPool = false;
    if (kind == cTokenString || kind == cTokenFieldName)
    {
        if (!mTokenizer.fHasEscapes())
        {
            token->mTextOffset = 1;
            token->mTextLength = length - 2;
        }
        else
        {
            // The decoded text is never longer than the bytes between the quotes.
            const u32 offset = mPool.fCount();
            mPool.fSetCount(offset + length - 1);
            u32 decoded;
            if (mPool.fCount() == offset + length - 1 &&
                mTokenizer.fCopyValue(mPool.fBegin() + offset, length - 1, decoded))
            {
                token->mTextOffset = offset;
                token->mTextLength = decoded;
                token->mTextInPool = true;
                mPool.fSetCount(offset + decoded);
            }
            else
            {
                // A refused escape: the token stays without text and readers fail on it.
                mPool.fSetCount(offset);
            }
        }
    }
    else if (kind >= cTokenNumber && kind <= cTokenNull)
    {
        token->mTextLength = length;
    }
    return true;
}

void tJsonTokenStream::fRestartAt(u32 index)
{
    if (mTokens.fCount() != 0)
    {
        mTokens.fSetCount(0);
    }
    if (mPool.fCount() != 0)
    {
        mPool.fSetCount(0);
    }
    mHead = 0;
    mFirstIndex = index;
    mDirect = true;
}

void tJsonTokenStream::fTrim()
{
    s32 lowest = 0x7FFFFFFF;
    for (const tJsonTokenCursor* cursor : mCursors)
    {
        lowest = std::min(lowest, std::max(cursor->mPosition, 0));
    }
    while (static_cast<s32>(mFirstIndex) < lowest && mHead < mTokens.fCount())
    {
        ++mHead;
        ++mFirstIndex;
    }
    if (mHead == mTokens.fCount())
    {
        mTokens.fSetCount(0);
        mPool.fSetCount(0);
        mHead = 0;
    }
    else if (mHead >= cCompactAfter && mHead * 2 >= mTokens.fCount())
    {
        mTokens.fEraseOrdered(0, mHead);
        mHead = 0;
        const tToken* pooled = std::find_if(mTokens.begin(), mTokens.end(),
                                            [](const tToken& token) { return token.mTextInPool; });
        const u32 dropped = pooled != mTokens.end() ? pooled->mTextOffset : mPool.fCount();
        if (dropped != 0)
        {
            mPool.fEraseOrdered(0, dropped);
            for (tToken& token : mTokens)
            {
                token.mTextOffset -= token.mTextInPool ? dropped : 0;
            }
        }
    }
}

const tJsonTokenStream::tToken* tJsonTokenStream::fToken(s32 index) const noexcept
{
    if (index < static_cast<s32>(mFirstIndex) ||
        index - static_cast<s32>(mFirstIndex) >= static_cast<s32>(mTokens.fCount() - mHead))
    {
        return nullptr;
    }
    return &mTokens[mHead + static_cast<u32>(index) - mFirstIndex];
}

bool tJsonTokenStream::fText(const tToken& token, std::string_view& text) const noexcept
{
    if (token.mTextLength == cNoText)
    {
        return false;
    }
    const char* base = token.mTextInPool ? mPool.fBegin() : token.mStart;
    text = std::string_view(base + token.mTextOffset, token.mTextLength);
    return true;
}

tJsonTokenCursor::tJsonTokenCursor(const char* text, u32 length) : mStream(new tJsonTokenStream(text, length))
{
    fEnter();
}

tJsonTokenCursor::tJsonTokenCursor(std::string&& text) : mStream(new tJsonTokenStream(std::move(text)))
{
    fEnter();
}

tJsonTokenCursor::tJsonTokenCursor(const tJsonTokenCursor& other)
    : mStream(other.mStream), mPosition(other.mPosition)
{
    fEnter();
}

tJsonTokenCursor& tJsonTokenCursor::operator=(const tJsonTokenCursor& other)
{
    if (this != &other)
    {
        fLeave();
        mStream = other.mStream;
        mPosition = other.mPosition;
        fEnter();
    }
    return *this;
}

tJsonTokenCursor::~tJsonTokenCursor()
{
    fLeave();
}

void tJsonTokenCursor::fEnter()
{
    if (mStream)
    {
        mStream->mCursors.fPushBack(this);
    }
}

void tJsonTokenCursor::fLeave() noexcept
{
    if (mStream)
    {
        mStream->mCursors.fFindAndErase(this);
    }
}

bool tJsonTokenCursor::fNextStored(s32* kind, u32* length, const char** start)
{
    tJsonTokenStream* stream = mStream.fGetRawPtr();
    if (stream == nullptr)
    {
        return false;
    }
    const s32 next = mPosition + 1;
    const tJsonTokenStream::tToken* token;
    if (next - static_cast<s32>(stream->mFirstIndex) < static_cast<s32>(stream->fWindowCount()))
    {
        // The token was read ahead already.
        const s32 previous = mPosition;
        mPosition = next;
        if (previous == static_cast<s32>(stream->mFirstIndex))
        {
            stream->fTrim();
        }
        token = stream->fToken(mPosition);
    }
    else if (stream->mCursors.fCount() == 1)
    {
        // The stream's one cursor at its newest stored token: from the next token on, the window
        // is the lexer's current token (see fNext).
        tJsonTokenizer& lexer = stream->mTokenizer;
        if (!lexer.fNext(kind, length, start))
        {
            return false;
        }
        mPosition = next;
        stream->fRestartAt(static_cast<u32>(next));
        return true;
    }
    else
    {
        if (!stream->fFill())
        {
            return false;
        }
        const s32 previous = mPosition;
        mPosition = next;
        if (previous == static_cast<s32>(stream->mFirstIndex))
        {
            stream->fTrim();
        }
        token = stream->fToken(mPosition);
    }
    if (kind != nullptr)
    {
        *kind = token->mKind;
    }
    if (length != nullptr)
    {
        *length = token->mLength;
    }
    if (start != nullptr)
    {
        *start = token->mStart;
    }
    return true;
}

bool tJsonTokenCursor::fStoredText(std::string_view& text) const noexcept
{
    const tJsonTokenStream::tToken* token = mStream ? mStream->fToken(mPosition) : nullptr;
    return token != nullptr && mStream->fText(*token, text);
}

bool tJsonTokenCursor::fConvertNumber(f64& value) const noexcept
{
    std::string_view text;
    const tJsonTokenStream* stream = mStream.fGetRawPtr();
    const bool direct =
        stream != nullptr && stream->mDirect && mPosition == static_cast<s32>(stream->mFirstIndex);
    const tJsonTokenStream::tToken* token =
        stream != nullptr && !direct ? stream->fToken(mPosition) : nullptr;
    const s32 kind = direct ? stream->mTokenizer.fKind() : token != nullptr ? token->mKind : cTokenInvalid;
    return kind == cTokenNumber && fText(text) && tJsonTokenizer::fNumberValue(text, value);
}

bool tJsonTokenCursor::fCopyText(char* buffer, u32 size) const noexcept
{
    std::string_view text;
    if (size == 0 || !fText(text))
    {
        return false;
    }
    const std::size_t bytes = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), bytes);
    buffer[bytes] = '\0';
    return true;
}

tJsonTokenizer* tJsonTokenCursor::fBeginDirect() noexcept
{
    tJsonTokenStream* stream = mStream.fGetRawPtr();
    if (stream == nullptr || stream->mCursors.fCount() != 1 ||
        mPosition + 1 != static_cast<s32>(stream->mFirstIndex + stream->fWindowCount()))
    {
        return nullptr;
    }
    return &stream->mTokenizer;
}

void tJsonTokenCursor::fEndDirect(u32 taken)
{
    if (taken == 0)
    {
        return;
    }
    // The window keeps only the last token taken, the one the cursor now stands on.
    mPosition += static_cast<s32>(taken);
    mStream->fRestartAt(static_cast<u32>(mPosition));
}

s32 tJsonTokenCursor::fWindowIndex() const noexcept
{
    return mStream ? mPosition - static_cast<s32>(mStream->mFirstIndex) : mPosition;
}
} // namespace Ekr
