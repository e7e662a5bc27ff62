#include "engine/web/tJsonReader.hpp"

#include "engine/base/text/StringUtil.hpp"

#include <charconv>

namespace Ekr
{
namespace
{
// Numbers read as the longest number at the start of the text; 0 when there is none.
f64 fNumberPrefix(std::string_view text) noexcept
{
    f64 value = 0.0;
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

bool tJsonReader::fTake(s32& kind)
{
    if (!mCursor.fNext(&kind))
    {
        return false;
    }
    mDepth += tJsonTokenizer::fDepthChange(kind);
    return true;
}

tJsonReader::eSeek tJsonReader::fSeekTo(s32 kind, s32 depth, s32 floor)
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

bool tJsonReader::fSeek(s32 kind, s32 depth)
{
    return fSeekTo(kind, depth, mDepth) == eSeek::cFound;
}

bool tJsonReader::fReadObject(tJsonObject& object)
{
    return fSeekBeginObject() && fReadMembers(object);
}

bool tJsonReader::fReadArray(tJsonArray& array, u32 caseSensitive)
{
    return fSeekBeginArray() && fReadElements(array, caseSensitive);
}

bool tJsonReader::fReadValue(s32 kind, u32 caseSensitive, tJsonValuePtr& value)
{
    std::string_view text;
    switch (kind)
    {
        case cTokenBeginArray:
        {
            auto* array = tJsonValueOf<tJsonArray>::fCreate();
            value.fReset(array);
            return array != nullptr ? fReadElements(array->mPayload, caseSensitive)
                                    : fSeekTo(cTokenEndArray, mDepth - 1, mDepth) == eSeek::cFound;
        }
        case cTokenBeginObject:
        {
            auto* object = tJsonValueOf<tJsonObject>::fCreate(caseSensitive);
            value.fReset(object);
            return object != nullptr ? fReadMembers(object->mPayload)
                                     : fSeekTo(cTokenEndObject, mDepth - 1, mDepth) == eSeek::cFound;
        }
        case cTokenString:
            if (!mCursor.fText(text))
            {
                return false;
            }
            value.fReset(tJsonValueOf<std::string>::fCreate(text));
            return true;
        case cTokenNumber:
            if (!mCursor.fText(text))
            {
                return false;
            }
            value.fReset(tJsonValueOf<f64>::fCreate(fNumberPrefix(text)));
            return true;
        case cTokenTrue:
        case cTokenFalse:
            value.fReset(tJsonValueOf<u32>::fCreate(kind == cTokenTrue ? 1u : 0u));
            return true;
        default:
            // Null and stray tokens make no value.
            return true;
    }
}

bool tJsonReader::fReadMembers(tJsonObject& object)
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
        if (!mCursor.fText(text))
        {
            return false;
        }
        const tStringPtr name(text);
        if (!fTake(kind))
        {
            return false;
        }
        tJsonValuePtr value;
        const bool read = fReadValue(kind, object.mCaseSensitive, value);
        object.fAdd(name, std::move(value));
        if (!read)
        {
            return false;
        }
    }
}

bool tJsonReader::fReadElements(tJsonArray& array, u32 caseSensitive)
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
            tJsonValuePtr* slot = value ? array.fPushBack(tJsonValuePtr()) : nullptr;
            if (slot != nullptr)
            {
                *slot = std::move(value);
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
    text = text.substr(0, 1000);
    f64 value = 0.0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
    {
        return false;
    }
    out = value;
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
