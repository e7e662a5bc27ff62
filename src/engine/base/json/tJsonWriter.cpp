#include "engine/base/json/tJsonWriter.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "platform/kernel/CodePage.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Ekr
{
namespace
{
std::string_view fCounted(const char* text, s32 length) noexcept
{
    if (text == nullptr)
    {
        return {};
    }
    return {text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length)};
}

std::u16string_view fCounted(const char16_t* text, s32 length) noexcept
{
    if (text == nullptr)
    {
        return {};
    }
    return length < 0 ? std::u16string_view(text)
                      : std::u16string_view(text, static_cast<std::size_t>(length));
}

// What a string byte asks of the writer: nothing (printable ASCII but the quote and the
// backslash), or a look.
constexpr unsigned char cPlain = 0;
constexpr unsigned char cLook = 1;
constexpr auto cCharacterKinds = []
{
    std::array<unsigned char, 256> kinds{};
    for (std::size_t c = 0; c < kinds.size(); ++c)
    {
        kinds[c] = c >= 0x20 && c < 0x80 && c != '"' && c != '\\' ? cPlain : cLook;
    }
    return kinds;
}();

// The escape of a character that JSON does not take as itself, or null.
const char* fShortEscape(unsigned char c) noexcept
{
    switch (c)
    {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

// Writes the text as the inside of a JSON string to `out` (when kWrite), giving the characters
// it takes. A well-formed UTF-8 sequence stays as it is; an ill-formed part and a zero
// character (which the readers here refuse, as it would end the text early) become U+FFFD.
template <bool kWrite>
std::size_t fEscape(std::string_view text, char* out) noexcept
{
    static const char cHex[] = "0123456789abcdef";
    static const char cReplacement[] = "\xEF\xBF\xBD";
    // The characters taken so far, kept in a local of its own so that the byte stores through
    // `out` cannot alias it.
    std::size_t taken = 0;
    const std::size_t size = text.size();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < size;)
    {
        // The run of characters that stand as themselves, copied at once.
        const std::size_t run = i;
        while (i < size && cCharacterKinds[bytes[i]] == cPlain)
        {
            ++i;
        }
        if constexpr (kWrite)
        {
            std::memcpy(out + taken, text.data() + run, i - run);
        }
        taken += i - run;
        if (i == size)
        {
            break;
        }
        const unsigned char c = bytes[i];
        const char* part = nullptr;
        std::size_t length = 0;
        char unicode[6];
        if (c >= 0x80)
        {
            const char32_t code = Platform::fDecodeUtf8(text.data() + i, size - i, length);
            part = code != 0xFFFD ? text.data() + i : cReplacement;
            i += length;
            length = code != 0xFFFD ? length : 3;
        }
        else if (c == 0)
        {
            ++i;
            part = cReplacement;
            length = 3;
        }
        else if (const char* escape = fShortEscape(c))
        {
            ++i;
            part = escape;
            length = 2;
        }
        else
        {
            ++i;
            unicode[0] = '\\';
            unicode[1] = 'u';
            unicode[2] = '0';
            unicode[3] = '0';
            unicode[4] = cHex[c >> 4];
            unicode[5] = cHex[c & 15];
            part = unicode;
            length = 6;
        }
        if constexpr (kWrite)
        {
            std::memcpy(out + taken, part, length);
        }
        taken += length;
    }
    return taken;
}
} // namespace

void tJsonWriter::fAppendString(std::string_view text)
{
    // Each character becomes at most six ("\u00XX" for a control character); where that much
    // room cannot be had, the escaped text is counted first and exactly its room opened.
    u64 room = 6 * u64(text.size()) + 2;
    if (room > static_cast<std::size_t>(mEnd - mCursor))
    {
        if (!fOpenChunk(room))
        {
            room = fEscape<false>(text, nullptr) + 2;
            if (room > static_cast<std::size_t>(mEnd - mCursor) && !fOpenChunk(room))
            {
                return;
            }
        }
    }
    *mCursor++ = '"';
    mCursor += fEscape<true>(text, mCursor);
    *mCursor++ = '"';
}

tJsonWriter::tJsonWriter(const tJsonWriter& other)
{
    *this = other;
}

tJsonWriter& tJsonWriter::operator=(const tJsonWriter& other)
{
    if (this == &other)
    {
        return *this;
    }
    fFreeChunks();
    // The copy holds the other's text in one chunk.
    const u32 length = other.fLength();
    if (length != 0)
    {
        std::string text(length, '\0');
        other.fCopyText(text.data(), length);
        fAppend(text.data(), length);
    }
    return *this;
}

tJsonWriter::~tJsonWriter()
{
    fFreeChunks();
}

void tJsonWriter::fFreeChunks() noexcept
{
    for (const tChunk& chunk : mChunks)
    {
        tHeap::fInstance()->fFree(chunk.mText);
    }
    mChunks.fSetCount(0);
    mClosedLength = 0;
    mCursor = nullptr;
    mEnd = nullptr;
}

void tJsonWriter::fCloseLastChunk() noexcept
{
    if (mChunks.fCount() != 0)
    {
        tChunk& last = mChunks.fBack();
        last.mLength = static_cast<u32>(mCursor - last.mText);
    }
}

u32 tJsonWriter::fLength() const noexcept
{
    return mChunks.fCount() == 0
               ? 0
               : mClosedLength + static_cast<u32>(mCursor - mChunks[mChunks.fCount() - 1].mText);
}

void tJsonWriter::fAppendToNewChunk(const char* text, u32 length)
{
    if (fOpenChunk(length))
    {
        std::memcpy(mCursor, text, length);
        mCursor += length;
    }
}

bool tJsonWriter::fOpenChunk(u64 length)
{
    const u32 written = fLength();
    // One more for the terminator the read-out adds, so that the text's size fits 32 bits; the
    // chunk's room never passes that either.
    if (length == 0 || written + length + 1 > 0xFFFFFFFFu)
    {
        return false;
    }
    const u64 previous = mChunks.fCount() != 0 ? mChunks.fBack().mRoom : 0;
    const u64 room = std::min<u64>(std::max<u64>({length, 2 * previous, 256}), 0xFFFFFFFFu - 1 - written);
    const tAllocStamp stamp("", __FILE__, __LINE__, "tJsonWriter", 0);
    char* block = static_cast<char*>(tHeap::fInstance()->fAlloc(static_cast<u32>(room), stamp));
    if (block == nullptr)
    {
        return false;
    }
    fCloseLastChunk();
    if (mChunks.fPushBack(tChunk{block, 0, static_cast<u32>(room)}) == nullptr)
    {
        tHeap::fInstance()->fFree(block);
        return false;
    }
    mClosedLength = written;
    mCursor = block;
    mEnd = block + room;
    return true;
}

void tJsonWriter::fRemoveTrailingCommas() noexcept
{
    while (mChunks.fCount() != 0 && mCursor[-1] == ',')
    {
        --mCursor;
        tChunk& last = mChunks.fBack();
        if (mCursor != last.mText)
        {
            continue;
        }
        // The emptied last chunk goes; writing resumes at the end of the one before.
        tHeap::fInstance()->fFree(last.mText);
        mChunks.fSetCount(mChunks.fCount() - 1);
        if (mChunks.fCount() == 0)
        {
            mCursor = nullptr;
            mEnd = nullptr;
            return;
        }
        tChunk& previous = mChunks.fBack();
        mClosedLength -= previous.mLength;
        mCursor = previous.mText + previous.mLength;
        mEnd = previous.mText + previous.mRoom;
    }
}

u32 tJsonWriter::fFinishedLength() const noexcept
{
    const u32 length = fLength();
    return length != 0 && mCursor[-1] == ',' ? length - 1 : length;
}

void tJsonWriter::fCopyText(char* out, u32 length) const noexcept
{
    const u32 chunks = mChunks.fCount();
    for (u32 i = 0; i < chunks && length != 0; ++i)
    {
        const tChunk& chunk = mChunks[i];
        const u32 chunkLength = i + 1 == chunks ? static_cast<u32>(mCursor - chunk.mText) : chunk.mLength;
        const u32 part = std::min(length, chunkLength);
        std::memcpy(out, chunk.mText, part);
        out += part;
        length -= part;
    }
}

bool tJsonWriter::fBeginObject()
{
    fAppend('{');
    return true;
}

bool tJsonWriter::fEndObject()
{
    fRemoveTrailingCommas();
    fAppend("},", 2);
    return true;
}

bool tJsonWriter::fBeginArray()
{
    fAppend('[');
    return true;
}

bool tJsonWriter::fEndArray()
{
    fRemoveTrailingCommas();
    fAppend("],", 2);
    return true;
}

bool tJsonWriter::fComma()
{
    fAppend(',');
    return true;
}

bool tJsonWriter::fKey(const char* name, s32 length)
{
    fAppendString(fCounted(name, length));
    fAppend(':');
    return true;
}

bool tJsonWriter::fString(const char* text, s32 length)
{
    fAppendString(fCounted(text, length));
    fAppend(',');
    return true;
}

bool tJsonWriter::fString(const char16_t* text, s32 length)
{
    return fString(StringUtil::fWideToUtf8(fCounted(text, length)));
}

bool tJsonWriter::fNumber(f64 value)
{
    if (!std::isfinite(value))
    {
        return fNull();
    }
    // Every whole number up to 2^53 is a double exactly, and its digits are its shortest form
    // that reads back the same; counts and cents stay integers for the servers that read them.
    constexpr f64 cExactWholeNumbers = 9007199254740992.0;
    char digits[32];
    std::to_chars_result written{};
    if (std::trunc(value) == value && std::fabs(value) <= cExactWholeNumbers &&
        !(value == 0.0 && std::signbit(value)))
    {
        written = std::to_chars(digits, digits + sizeof(digits), static_cast<s64>(value));
    }
    else
    {
        // The shortest text that reads back as the same double.
        written = std::to_chars(digits, digits + sizeof(digits), value);
    }
    fAppend(digits, static_cast<u32>(written.ptr - digits));
    fAppend(',');
    return true;
}

bool tJsonWriter::fCents(f64 amount)
{
    return fNumber(std::floor(amount * 100.0 + 0.5));
}

bool tJsonWriter::fBool(bool value)
{
    fAppend(value ? "true," : "false,", value ? 5 : 6);
    return true;
}

bool tJsonWriter::fNull()
{
    fAppend("null,", 5);
    return true;
}

bool tJsonWriter::fMember(const char* name, const char* value, s32 length)
{
    return fKey(name) && fString(value, length);
}

bool tJsonWriter::fMember(const char* name, const std::string& value)
{
    return fKey(name) && fString(value);
}

bool tJsonWriter::fMember(const char* name, const tStringPtr& value)
{
    return fKey(name) && fString(value);
}

bool tJsonWriter::fMember(const char* name, const tFilePathPtr& value)
{
    return fKey(name) && fString(value);
}

bool tJsonWriter::fMember(const char16_t* name, const char16_t* value, s32 length)
{
    const std::string narrowName = StringUtil::fWideToUtf8(fCounted(name, -1));
    return fKey(narrowName.c_str(), static_cast<s32>(narrowName.size())) && fString(value, length);
}

bool tJsonWriter::fMember(const char* name, f64 value)
{
    return fKey(name) && fNumber(value);
}

bool tJsonWriter::fMember(const char* name, bool value)
{
    return fKey(name) && fBool(value);
}

bool tJsonWriter::fMember(const char* name, std::nullptr_t)
{
    return fKey(name) && fNull();
}

u32 tJsonWriter::fTextLength() const noexcept
{
    return fFinishedLength() + 1;
}

bool tJsonWriter::fGetText(char* buffer, u32* size) const noexcept
{
    if (size == nullptr)
    {
        return false;
    }
    const u32 needed = fTextLength();
    const u32 given = *size;
    *size = needed;
    if (buffer == nullptr || given < needed)
    {
        return false;
    }
    fCopyText(buffer, needed - 1);
    buffer[needed - 1] = '\0';
    return true;
}

bool tJsonWriter::fGetTextWide(char16_t* buffer, u32* size) const
{
    if (size == nullptr)
    {
        return false;
    }
    std::string narrow(fFinishedLength(), '\0');
    fCopyText(narrow.data(), static_cast<u32>(narrow.size()));
    const std::u16string wide = StringUtil::fUtf8ToWide(narrow);
    const u32 needed = static_cast<u32>(wide.size()) + 1;
    const u32 given = *size;
    *size = needed;
    if (buffer == nullptr || given < needed)
    {
        return false;
    }
    std::memcpy(buffer, wide.data(), wide.size() * sizeof(char16_t));
    buffer[wide.size()] = u'\0';
    return true;
}
} // namespace Ekr
