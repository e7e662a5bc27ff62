#pragma once

// Builds JSON text into a growing buffer, for request bodies and other small documents. The
// caller opens and closes objects and arrays in the right order; the writer checks no
// structure. Every value and closed container is followed by a comma, which the next closing
// bracket or the read-out removes. Strings are written as valid JSON in valid UTF-8: well-formed
// UTF-8 is kept, wide texts are encoded to UTF-8, quotes, backslashes and control characters
// are escaped, and each ill-formed part of the UTF-8 and each zero character (which the reader
// refuses, as it would end a text early) becomes U+FFFD. What the writer writes, the reader
// reads.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/text/tStringPtr.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace Ekr
{
class tJsonWriter
{
public:
    tJsonWriter() = default;
    tJsonWriter(const tJsonWriter& other);
    tJsonWriter& operator=(const tJsonWriter& other);
    virtual ~tJsonWriter();

    bool fBeginObject();
    bool fEndObject();
    bool fBeginArray();
    bool fEndArray();
    bool fComma();
    // The name as a string, then ":".
    bool fKey(const char* name, s32 length = -1);

    // A length of -1 means up to the terminator.
    bool fString(const char* text, s32 length = -1);
    bool fString(const std::string& text) { return fString(text.data(), static_cast<s32>(text.size())); }
    bool fString(const tStringPtr& text) { return fString(text.fCStr(), static_cast<s32>(text.fLength())); }
    bool fString(const tFilePathPtr& text) { return fString(text.fCStr(), static_cast<s32>(text.fLength())); }
    bool fString(const char16_t* text, s32 length = -1);
    // The shortest text that reads back as the same double (a full stop whatever the locale):
    // whole numbers up to 2^53 as their digits, other values in fixed or exponent notation,
    // whichever is shorter. Values that JSON cannot hold (infinities, NaN) are written as null.
    bool fNumber(f64 value);
    // The amount times 100, rounded half up to a whole number.
    bool fCents(f64 amount);
    static f64 fAmountFromCents(f64 cents) noexcept { return cents / 100.0; }
    bool fBool(bool value);
    bool fNull();

    // A key and a value; true when both were written.
    bool fMember(const char* name, const char* value, s32 length = -1);
    bool fMember(const char* name, const std::string& value);
    bool fMember(const char* name, const tStringPtr& value);
    bool fMember(const char* name, const tFilePathPtr& value);
    bool fMember(const char16_t* name, const char16_t* value, s32 length = -1);
    bool fMember(const char* name, f64 value);
    bool fMember(const char* name, bool value);
    bool fMember(const char* name, std::nullptr_t);

    // The size of the finished text with its terminator.
    u32 fTextLength() const noexcept;
    // Stores the needed size in `size`; copies the finished text and its terminator when the
    // buffer is there and large enough. False for a null size.
    bool fGetText(char* buffer, u32* size) const noexcept;
    // The same as UTF-16, the size counted in 16-bit units.
    bool fGetTextWide(char16_t* buffer, u32* size) const;

private:
    // The text is the concatenation of its chunks, each written once and never moved: an append
    // that does not fit the last chunk's room opens a new chunk at least twice its size, so
    // growing never copies what is written. Appends write at the cursor, in the last chunk up to
    // its end; a chunk's length is kept when the next chunk opens. No chunk is empty.
    struct tChunk
    {
        char* mText = nullptr;
        u32 mLength = 0;
        u32 mRoom = 0;
    };

    void fAppend(const char* text, u32 length)
    {
        if (length > static_cast<std::size_t>(mEnd - mCursor))
        {
            fAppendToNewChunk(text, length);
            return;
        }
        if (length != 0)
        {
            std::memcpy(mCursor, text, length);
            mCursor += length;
        }
    }
    void fAppend(char c)
    {
        if (mCursor == mEnd)
        {
            fAppendToNewChunk(&c, 1);
            return;
        }
        *mCursor++ = c;
    }
    // Opens a new last chunk and appends there; the text stays unchanged when it would pass
    // 32 bits or the heap gives no block.
    void fAppendToNewChunk(const char* text, u32 length);
    // Opens a new last chunk with room for `length` more characters at the cursor; false, the
    // text unchanged, when it cannot.
    bool fOpenChunk(u64 length);
    // Stores the last chunk's length from the cursor.
    void fCloseLastChunk() noexcept;
    void fFreeChunks() noexcept;
    void fAppendString(std::string_view text);
    void fRemoveTrailingCommas() noexcept;
    // The whole text's length, and the finished text's: without its final comma.
    u32 fLength() const noexcept;
    u32 fFinishedLength() const noexcept;
    // Copies the first `length` characters of the text to `out`.
    void fCopyText(char* out, u32 length) const noexcept;

    tGrowableArray<tChunk> mChunks;
    // The length of every chunk but the last.
    u32 mClosedLength = 0;
    char* mCursor = nullptr;
    char* mEnd = nullptr;
};
} // namespace Ekr
