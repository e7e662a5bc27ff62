#include "engine/base/json/tJsonWriter.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "platform/kernel/CodePage.hpp"

#include <algorithm>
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
} // namespace

void tJsonWriter::fAppendString(std::string_view text)
{
    static const char cHex[] = "0123456789abcdef";
    static const char cReplacement[] = "\xEF\xBF\xBD";
    fAppend('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\')
        {
            continue;
        }
        if (c >= 0x80)
        {
            // A well-formed sequence stays as it is; an ill-formed part becomes U+FFFD.
            std::size_t used = 0;
            const char32_t code = Platform::fDecodeUtf8(text.data() + i, text.size() - i, used);
            if (code != 0xFFFD)
            {
                i += used - 1;
                continue;
            }
            fAppend(text.data() + run, static_cast<u32>(i - run));
            fAppend(cReplacement, 3);
            run = i + used;
            i += used - 1;
            continue;
        }
        fAppend(text.data() + run, static_cast<u32>(i - run));
        run = i + 1;
        if (c == 0)
        {
            // JSON readers here refuse a zero character, which would end the text early.
            fAppend(cReplacement, 3);
        }
        else if (const char* escape = fShortEscape(c))
        {
            fAppend(escape, 2);
        }
        else
        {
            const char unicode[6] = {'\\', 'u', '0', '0', cHex[c >> 4], cHex[c & 15]};
            fAppend(unicode, 6);
        }
    }
    fAppend(text.data() + run, static_cast<u32>(text.size() - run));
    fAppend('"');
}

bool tJsonWriter::fMakeRoom(u32 more)
{
    const u64 needed = u64(mLength) + more;
    const u64 room = std::max<u64>({needed, 2 * u64(mText.fCount()), 256});
    if (needed > 0xFFFFFFFFu)
    {
        return false;
    }
    mText.fSetCount(static_cast<u32>(std::min<u64>(room, 0xFFFFFFFFu)));
    return mText.fCount() >= needed;
}

void tJsonWriter::fRemoveTrailingCommas() noexcept
{
    while (mLength != 0 && mText[mLength - 1] == ',')
    {
        --mLength;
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
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 6);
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

std::string_view tJsonWriter::fFinished() const noexcept
{
    u32 count = mLength;
    if (count != 0 && mText[count - 1] == ',')
    {
        --count;
    }
    return {mText.fBegin(), count};
}

u32 tJsonWriter::fTextLength() const noexcept
{
    return static_cast<u32>(fFinished().size()) + 1;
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
    const std::string_view text = fFinished();
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

bool tJsonWriter::fGetTextWide(char16_t* buffer, u32* size) const
{
    if (size == nullptr)
    {
        return false;
    }
    const std::u16string wide = StringUtil::fUtf8ToWide(fFinished());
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
