#pragma once

// Reads JSON text, either into documents (fReadObject, fReadArray) or value by value without
// building one (fReadMember and the single-value reads). It walks the tokens through its own
// cursor and tracks the nesting depth of the position. Reads and seeks consume the tokens
// they look at, also when they fail, except fPeekKind and the single-value reads; a caller
// that wants to look ahead copies the reader first.
//
// The reader reads the caller's text in place: the text must stay unchanged while the reader
// (or a copy of it) lives.
//
// Malformed or truncated text fails the read; what was read before the failure stays in the
// document. So does text nested deeper than cMaxDepth containers: a document read builds one
// level of the call stack per level of nesting, and text from outside must not be able to
// exhaust it.

#include "engine/base/core/Types.hpp"
#include "engine/base/json/tJsonObject.hpp"
#include "engine/base/json/tJsonTokenCursor.hpp"

#include <string>
#include <string_view>

namespace Ekr
{
template <typename tSource>
class tJsonTreeReader;

class tJsonReader
{
public:
    // The deepest nesting of containers a document read accepts.
    static constexpr s32 cMaxDepth = 512;

    tJsonReader(const char* text, u32 length) : mCursor(text, length) {}
    explicit tJsonReader(std::string_view text) : mCursor(text.data(), static_cast<u32>(text.size())) {}
    explicit tJsonReader(const char* text) : tJsonReader(std::string_view(text)) {}
    // A text handed over (a temporary string), which the reader keeps.
    explicit tJsonReader(std::string&& text) : mCursor(std::move(text)) {}
    virtual ~tJsonReader() = default;

    // Moves to the next object (or array) one level below the position and reads its members
    // (elements) into the given container; objects met inside get its case flag.
    bool fReadObject(tJsonObject& object);
    bool fReadArray(tJsonArray& array, u32 caseSensitive);

    // Moves to the next token of the kind at the depth, relative to the current depth; false
    // when the tokens run out or the position leaves the current level first.
    bool fSeek(s32 kind, s32 depth);
    bool fSeekBeginObject() { return fSeek(cTokenBeginObject, mDepth + 1); }
    bool fSeekEndObject() { return fSeek(cTokenEndObject, mDepth - 1); }
    bool fSeekBeginArray() { return fSeek(cTokenBeginArray, mDepth + 1); }
    bool fSeekEndArray() { return fSeek(cTokenEndArray, mDepth - 1); }

    // Whether a member of that name (compared byte by byte) follows at the current depth.
    bool fHasMember(std::string_view name);
    // The scalar value of the next member of that name at the current depth; members whose
    // value is an object or array are passed over. The integer forms fail on text that does
    // not begin with a number in their range.
    bool fReadMember(std::string_view name, std::string& out);
    bool fReadMember(std::string_view name, std::u16string& out);
    bool fReadMember(std::string_view name, tStringPtr& out);
    bool fReadMember(std::string_view name, s32& out);
    bool fReadMember(std::string_view name, u32& out);
    bool fReadMember(std::string_view name, s8& out);
    bool fReadMember(std::string_view name, u8& out);

    // The kind of the next value token (a separator before it is passed over), without
    // moving; cTokenInvalid when none is left.
    s32 fPeekKind() const;
    // Each reads the next value when it has the wanted kind and moves past it; otherwise the
    // reader stays where it was. They leave the depth as it is.
    bool fReadString(std::string& out);
    bool fReadString(tStringPtr& out);
    bool fReadNumber(f64& out);
    bool fReadBool(bool& out);
    bool fReadNull();

    s32 fDepth() const noexcept { return mDepth; }

private:
    template <typename tSource>
    friend class tJsonTreeReader;

    enum class eSeek
    {
        cFound,
        cLeft,
        cExhausted,
    };

    // Takes the next token and follows the depth; false when none is left.
    bool fTake(s32& kind);
    // Seeks a token of the kind at `depth`; gives up once the depth falls below `floor`.
    eSeek fSeekTo(s32 kind, s32 depth, s32 floor);
    // Reads the members (elements) of the container the position just entered.
    bool fReadContainer(tJsonObject* object, tJsonArray* array, u32 caseSensitive);
    // The scalar text of the next member of that name.
    bool fFindMemberText(std::string_view name, std::string_view& text);
    // The kind and text of the next value token (a separator before it passed over), read
    // through a copy of the cursor that stays in `after`; cTokenInvalid when none is left.
    s32 fPeekNext(std::string_view& text, tJsonTokenCursor& after) const;

    s32 mDepth = 0;
    tJsonTokenCursor mCursor;
};
} // namespace Ekr
