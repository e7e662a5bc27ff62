#include "engine/base/json/tJsonReader.hpp"

#include "engine/base/text/StringUtil.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace Ekr
{
namespace
{
// Numbers read as the longest number at the start of the text; 0 when there is none.
f64 fNumberPrefix(std::string_view text) noexcept
{
    f64 value = 0.0;
    if (tJsonTokenizer::fNumberValue(text, value))
    {
        return value;
    }
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
    {
        value = 0.0;
    }
    return value;
}

// An integer at the start of the text (white space and a plus sign allowed before it);
// false when none is there or it does not fit.
template <typename tInt>
bool fIntegerPrefix(std::string_view text, tInt& out) noexcept
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
    {
        ++at;
    }
    if (at < text.size() && text[at] == '+')
    {
        ++at;
    }
    return std::from_chars(text.data() + at, text.data() + text.size(), out).ec == std::errc();
}

template <typename tSmall>
bool fReadSmall(tJsonReader& reader, std::string_view name, tSmall& out, s32 minimum, s32 maximum)
{
    s32 value;
    if (!reader.fReadMember(name, value) || value < minimum || value > maximum)
    {
        return false;
    }
    out = static_cast<tSmall>(value);
    return true;
}
} // namespace

// The document reads walk their tokens through a source: the reader's cursor, or the lexer
// itself when the cursor allows it (no copy of it is alive and nothing was read ahead), which
// spares the token window's bookkeeping on every token of a large document.
namespace
{
class tCursorSource
{
public:
    explicit tCursorSource(tJsonTokenCursor& cursor) noexcept : mCursor(cursor) {}
    bool fNext(s32& kind) { return mCursor.fNext(&kind); }
    bool fText(std::string_view& text) const noexcept { return mCursor.fText(text); }
    // The current number token's value, as fNumberPrefix gives it.
    bool fNumber(f64& value) const noexcept
    {
        std::string_view text;
        if (!mCursor.fText(text))
        {
            return false;
        }
        value = fNumberPrefix(text);
        return true;
    }

private:
    tJsonTokenCursor& mCursor;
};

class tDirectSource
{
public:
    explicit tDirectSource(tJsonTokenizer& lexer) noexcept : mLexer(lexer) {}

    bool fNext(s32& kind) noexcept
    {
        if (!mLexer.fNextKind(kind))
        {
            return false;
        }
        ++mTaken;
        return true;
    }

    // The current token's text as the token window gives it.
    bool fText(std::string_view& text) noexcept { return mLexer.fText(text, mScratch); }
    // The current number token's value, as fNumberPrefix gives it: the short forms as the lexer
    // gathered them.
    bool fNumber(f64& value) noexcept
    {
        if (mLexer.fScannedNumber(value))
        {
            return true;
        }
        std::string_view text;
        if (!mLexer.fText(text, mScratch))
        {
            return false;
        }
        value = fNumberPrefix(text);
        return true;
    }

    u32 fTaken() const noexcept { return mTaken; }

private:
    tJsonTokenizer& mLexer;
    u32 mTaken = 0;
    tGrowableArray<char> mScratch;
};
} // namespace

template <typename tSource>
class tJsonTreeReader
{
public:
    using eSeek = tJsonReader::eSeek;

    tJsonTreeReader(tSource& source, s32& depth) noexcept : mSource(source), mDepth(depth) {}

    bool fTake(s32& kind)
    {
        if (!mSource.fNext(kind))
        {
            return false;
        }
        mDepth += tJsonTokenizer::fDepthChange(kind);
        return true;
    }

    eSeek fSeekTo(s32 kind, s32 depth, s32 floor)
    {
        for (;;)
        {
            s32 taken;
            if (!fTake(taken))
            {
                return eSeek::cExhausted;
            }
            if (taken == kind && mDepth == depth)
            {
                return eSeek::cFound;
            }
            if (mDepth < floor)
            {
                return eSeek::cLeft;
            }
        }
    }

    // Makes the value a token starts (containers read whole); an empty slot for null. False
    // when the value is malformed.
    bool fReadValue(s32 kind, u32 caseSensitive, tJsonValuePtr& value)
    {
        std::string_view text;
        if ((kind == cTokenBeginArray || kind == cTokenBeginObject) && mDepth > tJsonReader::cMaxDepth)
        {
            return false;
        }
        switch (kind)
        {
            case cTokenBeginArray:
            {
                auto* array = tJsonValueOf<tJsonArray>::fCreateIn(mSlabs);
                value.fReset(array);
                return array != nullptr ? fReadElements(array->mPayload, caseSensitive)
                                        : fSeekTo(cTokenEndArray, mDepth - 1, mDepth) == eSeek::cFound;
            }
            case cTokenBeginObject:
            {
                auto* object = tJsonValueOf<tJsonObject>::fCreateIn(mSlabs, caseSensitive);
                value.fReset(object);
                return object != nullptr ? fReadMembers(object->mPayload)
                                         : fSeekTo(cTokenEndObject, mDepth - 1, mDepth) == eSeek::cFound;
            }
            case cTokenString:
                if (!mSource.fText(text))
                {
                    return false;
                }
                value.fReset(tJsonValueOf<std::string>::fCreateIn(mSlabs, text));
                return true;
            case cTokenNumber:
            {
                f64 number;
                if (!mSource.fNumber(number))
                {
                    return false;
                }
                value.fReset(tJsonValueOf<f64>::fCreateIn(mSlabs, number));
                return true;
            }
            case cTokenTrue:
            case cTokenFalse:
                value.fReset(tJsonValueOf<u32>::fCreateIn(mSlabs, kind == cTokenTrue ? 1u : 0u));
                return true;
            default:
                // Null and stray tokens make no value.
                return true;
        }
    }

    bool fReadMembers(tJsonObject& object)
    {
        const u32 first = mMembers.fCount();
        const bool read = fReadMembersOnStack(object.mCaseSensitive);
        // What was read stays in the object, also when the read failed.
        const u32 count = mMembers.fCount() - first;
        if (count != 0)
        {
            if (object.mMembers.fCount() == 0)
            {
                // A fresh object (the rule) takes its members in one block of their size.
                object.mMembers.fReserve(count);
            }
            for (u32 i = first; i < first + count; ++i)
            {
                object.fAdd(std::move(mMembers[i].mName), std::move(mMembers[i].mValue));
            }
            mMembers.fSetCount(first);
        }
        return read;
    }

    bool fReadElements(tJsonArray& array, u32 caseSensitive)
    {
        const u32 first = mElements.fCount();
        const bool read = fReadElementsOnStack(caseSensitive);
        const u32 count = mElements.fCount() - first;
        if (count != 0)
        {
            array.fReserve(array.fCount() + count);
            for (u32 i = first; i < first + count; ++i)
            {
                array.fEmplaceBack(std::move(mElements[i]));
            }
            mElements.fSetCount(first);
        }
        return read;
    }

private:
    // The members (elements) of the containers being read are gathered on stacks of the read's
    // own, each container's above those of the containers around it, and moved into the
    // container in one block of their number when it ends: no container grows member by member.
    bool fReadMembersOnStack(u32 caseSensitive)
    {
        const s32 depth = mDepth;
        for (;;)
        {
            const eSeek found = fSeekTo(cTokenFieldName, depth, depth);
            if (found != eSeek::cFound)
            {
                // Only the object's closing brace completes it; running out of tokens does not.
                return found == eSeek::cLeft;
            }
            std::string_view text;
            s32 kind;
            if (!mSource.fText(text))
            {
                return false;
            }
            tStringPtr name = fName(text);
            if (!fTake(kind))
            {
                return false;
            }
            tJsonValuePtr value;
            const bool read = fReadValue(kind, caseSensitive, value);
            // Null makes no member.
            if (value)
            {
                mMembers.fEmplaceBack(std::move(name), std::move(value));
            }
            if (!read)
            {
                return false;
            }
        }
    }

    bool fReadElementsOnStack(u32 caseSensitive)
    {
        const s32 depth = mDepth;
        for (;;)
        {
            const s32 before = mDepth;
            s32 kind;
            if (!fTake(kind))
            {
                return false;
            }
            if (before == depth)
            {
                if (kind == cTokenEndArray)
                {
                    return true;
                }
                tJsonValuePtr value;
                const bool read = fReadValue(kind, caseSensitive, value);
                if (value)
                {
                    mElements.fEmplaceBack(std::move(value));
                }
                if (!read)
                {
                    return false;
                }
            }
            const eSeek found = fSeekTo(cTokenValueSeparator, depth, depth);
            if (found != eSeek::cFound)
            {
                return found == eSeek::cLeft;
            }
        }
    }

    // Member names repeat from object to object: a small cache of the handles made during
    // this read, with a copy of their short texts, spares most look-ups in the process's
    // intern table. Each cached name also holds a bank of references taken in one step, so
    // that handing the name to a member costs no atomic operation; what is left of a bank goes
    // back when the name leaves the cache or the read ends. Banks double with use.
    static constexpr u32 cNameCacheSize = 64;
    static constexpr u32 cCachedNameLength = 23;
    static constexpr s32 cLargestBank = 1024;

    struct tCachedName
    {
        tStringPtr mName;
        s32 mBank = 0;
        s32 mRefill = 1;
        u8 mLength = 0;
        char mText[cCachedNameLength];

        void fReturnBank() noexcept
        {
            if (mBank != 0)
            {
                tStringPtr::fInternTable().fRelease(mName.fId(), mBank);
                mBank = 0;
            }
        }
    };

public:
    ~tJsonTreeReader()
    {
        for (tCachedName& cached : mNames)
        {
            cached.fReturnBank();
        }
    }

private:
    // Whether the cached text (of the same length, at most cCachedNameLength bytes) is `text`;
    // short names are compared without a call to the C library.
    static bool fSameText(const char* cached, std::string_view text) noexcept
    {
        const char* bytes = text.data();
        std::size_t size = text.size();
        for (; size >= 8; size -= 8, cached += 8, bytes += 8)
        {
            u64 left;
            u64 right;
            std::memcpy(&left, cached, 8);
            std::memcpy(&right, bytes, 8);
            if (left != right)
            {
                return false;
            }
        }
        for (; size != 0; --size)
        {
            if (*cached++ != *bytes++)
            {
                return false;
            }
        }
        return true;
    }

    tStringPtr fName(std::string_view text)
    {
        if (text.size() > cCachedNameLength)
        {
            return tStringPtr(text);
        }
        // The length and three of the bytes tell most names apart; a collision only costs a
        // look-up in the intern table.
        u32 hash = static_cast<u32>(text.size());
        if (!text.empty())
        {
            hash =
                ((hash * 31 + static_cast<u8>(text.front())) * 31 + static_cast<u8>(text[text.size() / 2])) *
                    31 +
                static_cast<u8>(text.back());
        }
        tCachedName& cached = mNames[hash % cNameCacheSize];
        if (cached.mName.fNull() || cached.mLength != text.size() || !fSameText(cached.mText, text))
        {
            cached.fReturnBank();
            cached.mName = tStringPtr(text);
            cached.mRefill = 1;
            cached.mLength = static_cast<u8>(text.size());
            std::memcpy(cached.mText, text.data(), text.size());
        }
        if (cached.mBank == 0)
        {
            tStringPtr::fInternTable().fAddRef(cached.mName.fId(), cached.mRefill);
            cached.mBank = cached.mRefill;
            cached.mRefill = std::min(cached.mRefill * 2, cLargestBank);
        }
        --cached.mBank;
        return tStringPtr::fAdoptId(cached.mName.fId());
    }

    tSource& mSource;
    s32& mDepth;
    tGrowableArray<tJsonMember> mMembers;
    tGrowableArray<tJsonValuePtr> mElements;
    tCachedName mNames[cNameCacheSize];
    // Where the values of this read are made.
    tJsonValueSlabs mSlabs;
};

bool tJsonReader::fTake(s32& kind)
{
    tCursorSource source(mCursor);
    return tJsonTreeReader<tCursorSource>(source, mDepth).fTake(kind);
}

tJsonReader::eSeek tJsonReader::fSeekTo(s32 kind, s32 depth, s32 floor)
{
    tCursorSource source(mCursor);
    return tJsonTreeReader<tCursorSource>(source, mDepth).fSeekTo(kind, depth, floor);
}

bool tJsonReader::fSeek(s32 kind, s32 depth)
{
    return fSeekTo(kind, depth, mDepth) == eSeek::cFound;
}

bool tJsonReader::fReadObject(tJsonObject& object)
{
    return fSeekBeginObject() && fReadContainer(&object, nullptr, object.mCaseSensitive);
}

bool tJsonReader::fReadArray(tJsonArray& array, u32 caseSensitive)
{
    return fSeekBeginArray() && fReadContainer(nullptr, &array, caseSensitive);
}

bool tJsonReader::fReadContainer(tJsonObject* object, tJsonArray* array, u32 caseSensitive)
{
    if (tJsonTokenizer* lexer = mCursor.fBeginDirect())
    {
        tDirectSource source(*lexer);
        tJsonTreeReader<tDirectSource> reader(source, mDepth);
        const bool read =
            object != nullptr ? reader.fReadMembers(*object) : reader.fReadElements(*array, caseSensitive);
        mCursor.fEndDirect(source.fTaken());
        return read;
    }
    tCursorSource source(mCursor);
    tJsonTreeReader<tCursorSource> reader(source, mDepth);
    return object != nullptr ? reader.fReadMembers(*object) : reader.fReadElements(*array, caseSensitive);
}

bool tJsonReader::fHasMember(std::string_view name)
{
    const s32 depth = mDepth;
    while (fSeekTo(cTokenFieldName, depth, depth) == eSeek::cFound)
    {
        std::string_view text;
        if (mCursor.fText(text) && text == name)
        {
            return true;
        }
    }
    return false;
}

bool tJsonReader::fFindMemberText(std::string_view name, std::string_view& text)
{
    const s32 depth = mDepth;
    while (fSeekTo(cTokenFieldName, depth, depth) == eSeek::cFound)
    {
        std::string_view found;
        s32 kind;
        if (!mCursor.fText(found) || found != name || !fTake(kind) || mDepth != depth)
        {
            // Another name, or a value that opened a container: the next seek passes over it.
            continue;
        }
        return mCursor.fText(text);
    }
    return false;
}

bool tJsonReader::fReadMember(std::string_view name, std::string& out)
{
    std::string_view text;
    if (!fFindMemberText(name, text))
    {
        return false;
    }
    out.assign(text);
    return true;
}

bool tJsonReader::fReadMember(std::string_view name, std::u16string& out)
{
    std::string_view text;
    if (!fFindMemberText(name, text))
    {
        return false;
    }
    out = StringUtil::fUtf8ToWide(text);
    return true;
}

bool tJsonReader::fReadMember(std::string_view name, tStringPtr& out)
{
    std::string_view text;
    if (!fFindMemberText(name, text))
    {
        return false;
    }
    out = tStringPtr(text);
    return true;
}

bool tJsonReader::fReadMember(std::string_view name, s32& out)
{
    std::string_view text;
    return fFindMemberText(name, text) && fIntegerPrefix(text, out);
}

bool tJsonReader::fReadMember(std::string_view name, u32& out)
{
    std::string_view text;
    return fFindMemberText(name, text) && fIntegerPrefix(text, out);
}

bool tJsonReader::fReadMember(std::string_view name, s8& out)
{
    return fReadSmall(*this, name, out, -128, 127);
}

bool tJsonReader::fReadMember(std::string_view name, u8& out)
{
    return fReadSmall(*this, name, out, 0, 255);
}

s32 tJsonReader::fPeekNext(std::string_view& text, tJsonTokenCursor& after) const
{
    after = mCursor;
    s32 kind;
    if (!after.fNext(&kind))
    {
        return cTokenInvalid;
    }
    if ((kind == cTokenNameSeparator || kind == cTokenObjectSeparator || kind == cTokenValueSeparator) &&
        !after.fNext(&kind))
    {
        return cTokenInvalid;
    }
    text = {};
    after.fText(text);
    return kind;
}

s32 tJsonReader::fPeekKind() const
{
    tJsonTokenCursor after;
    std::string_view text;
    return fPeekNext(text, after);
}

bool tJsonReader::fReadString(std::string& out)
{
    tJsonTokenCursor after;
    std::string_view text;
    if (fPeekNext(text, after) != cTokenString)
    {
        return false;
    }
    out.assign(text);
    mCursor = after;
    return true;
}

bool tJsonReader::fReadString(tStringPtr& out)
{
    std::string text;
    if (!fReadString(text))
    {
        return false;
    }
    out = tStringPtr(text);
    return true;
}

bool tJsonReader::fReadNumber(f64& out)
{
    tJsonTokenCursor after;
    std::string_view text;
    if (fPeekNext(text, after) != cTokenNumber)
    {
        return false;
    }
    if (!tJsonTokenizer::fNumberValue(text.substr(0, 1000), out))
    {
        return false;
    }
    mCursor = after;
    return true;
}

bool tJsonReader::fReadBool(bool& out)
{
    tJsonTokenCursor after;
    std::string_view text;
    const s32 kind = fPeekNext(text, after);
    if (kind != cTokenTrue && kind != cTokenFalse)
    {
        return false;
    }
    out = kind == cTokenTrue;
    mCursor = after;
    return true;
}

bool tJsonReader::fReadNull()
{
    tJsonTokenCursor after;
    std::string_view text;
    if (fPeekNext(text, after) != cTokenNull)
    {
        return false;
    }
    mCursor = after;
    return true;
}
} // namespace Ekr
