#include "vorn/serial/TextSerializer.hpp"

#include "vorn/base/CString.hpp"
#include "vorn/base/NumberText.hpp"
#include "vorn/files/File.hpp"
#include "vorn/memory/Allocation.hpp"
#include "vorn/serial/ValueText.hpp"
#include "vorn/system/Error.hpp"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace Vorn
{
namespace
{
template <class Char>
bool IsNumberChar(Char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e';
}

template <class Char>
bool IsLetter(Char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <class Char>
Char Upper(Char c)
{
    return c >= 'a' && c <= 'z' ? Char(c - 'a' + 'A') : c;
}

// How an array element is found: the next number, the next letter (Bool), or the next character
// that is no separator (floats, whose texts may be words such as "nan").
enum class ElementStart
{
    Number,
    Letter,
    Any,
};

template <class T>
constexpr ElementStart StartOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return ElementStart::Letter;
    else if constexpr (std::is_floating_point_v<T>)
        return ElementStart::Any;
    else
        return ElementStart::Number;
}
} // namespace

// ---- Writer ----

template <class Char>
BasicTextSerializerWriter<Char>::BasicTextSerializerWriter(FileManager* manager,
                                                           Allocator* allocator) noexcept
    : Serializer(true), mStream(manager, allocator), mAllocator(allocator ? allocator : GetDefaultAllocator())
{
    mMajorVersion = SERIALIZER_MAJOR_VERSION;
    mMinorVersion = GetDefaultMinorVersion(SerializerFamily::Text);
}

template <class Char>
BasicTextSerializerWriter<Char>::~BasicTextSerializerWriter()
{
    Close();
}

template <class Char>
bool BasicTextSerializerWriter<Char>::Open(const char* path, U32 flags) noexcept
{
    if (!(flags & FILE_OPEN_EXISTING))
        flags |= FILE_CREATE;
    if (path)
        flags |= FILE_WRITE | FILE_CREATE;
    if (!mStream.Open(path, flags))
        return false;
    mLevel = -1;
    mColumn = 0;
    mHasPendingName = false;
    return WriteHeader();
}

template <class Char>
void BasicTextSerializerWriter<Char>::Close() noexcept
{
    if (!mStream.IsOpen())
        return;
    WriteFooter();
    mStream.Close();
}

template <class Char>
bool BasicTextSerializerWriter<Char>::WriteHeader() noexcept
{
    char version[64];
    std::snprintf(version, sizeof(version), "%s%u.%u\n", "// Version ", mMajorVersion, mMinorVersion);
    const char* banner = "// This file has been generated with the VORN Text Serializer\n";
    const U32 expected = U32(std::strlen(banner) + std::strlen(version));
    return WriteAscii(banner) + WriteAscii(version) == expected;
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::WriteChars(const Char* text, U32 count) noexcept
{
    return mStream.Write(text, U32(count * sizeof(Char))) / U32(sizeof(Char));
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::WriteAscii(const char* text) noexcept
{
    if constexpr (sizeof(Char) == 1)
        return WriteChars(text, U32(StrLen(text)));
    else
    {
        Char chunk[64];
        U32 written = 0;
        while (*text)
        {
            U32 n = 0;
            for (; n < 64 && text[n]; ++n)
                chunk[n] = Char(U8(text[n]));
            written += WriteChars(chunk, n);
            text += n;
        }
        return written;
    }
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::WriteSpaces(U32 count) noexcept
{
    Char spaces[32];
    for (Char& c : spaces)
        c = ' ';
    U32 written = 0;
    while (count > 0)
    {
        const U32 n = count < 32 ? count : 32;
        written += WriteChars(spaces, n);
        count -= n;
    }
    return written;
}

template <class Char>
const char* BasicTextSerializerWriter<Char>::TakeName(const char* typeName) noexcept
{
    if (!mHasPendingName)
        return typeName;
    mHasPendingName = false;
    return mPendingName;
}

template <class Char>
template <class NameChar>
void BasicTextSerializerWriter<Char>::KeepName(const NameChar* name) noexcept
{
    // A wide name gives the low byte of each character.
    mHasPendingName = name != nullptr;
    U32 n = 0;
    for (; name && name[n] && n < MAX_NAME; ++n)
        mPendingName[n] = char(U8(name[n]));
    mPendingName[n] = 0;
}

template <class Char>
void BasicTextSerializerWriter<Char>::SetNextName(const char* name) noexcept
{
    KeepName(name);
}

template <class Char>
void BasicTextSerializerWriter<Char>::SetNextNameW(const WChar* name) noexcept
{
    KeepName(name);
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::BeginValue(const char* typeName) noexcept
{
    const char* name = TakeName(typeName);
    const U32 indentation = Indentation();
    const U32 written = WriteSpaces(indentation) + WriteAscii(name) + WriteAscii(" = ");
    mColumn = indentation + U32(StrLen(name)) + 3;
    return written;
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::EndValue() noexcept
{
    return WriteAscii("\n");
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::BeginArray(const char* typeName) noexcept
{
    const U32 written = BeginValue(typeName) + WriteAscii("{");
    ++mColumn;
    return written;
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::EndArray() noexcept
{
    return WriteAscii("}") + EndValue();
}

template <class Char>
void BasicTextSerializerWriter<Char>::BeginSubObject() noexcept
{
    const char* name = TakeName("SubObject");
    if (mLevel >= 0)
    {
        WriteSpaces(U32(mLevel) * 2);
        WriteAscii("[");
        WriteAscii(name);
        WriteAscii("]\n");
    }
    ++mLevel;
}

template <class Char>
void BasicTextSerializerWriter<Char>::EndSubObject() noexcept
{
    --mLevel;
}

template <class Char>
template <class T>
U32 BasicTextSerializerWriter<Char>::WriteValue(const char* typeName, T value) noexcept
{
    Char text[VALUE_TEXT_SIZE];
    const U32 length = FormatValueText<Char>(value, text);
    const U32 written = BeginValue(typeName);
    return written + WriteChars(text, length) + EndValue();
}

template <class Char>
template <class T>
U32 BasicTextSerializerWriter<Char>::WriteArray(const char* typeName, const T* values, U32 count) noexcept
{
    U32 written = BeginArray(typeName);
    const U32 start = mColumn;
    for (U32 i = 0; values && i < count; ++i)
    {
        Char text[VALUE_TEXT_SIZE];
        const U32 length = FormatValueText<Char>(values[i], text);
        written += WriteChars(text, length);
        if (i + 1 == count)
            break;
        written += WriteAscii(", ");
        mColumn += length + 2;
        if (mColumn >= WRAP_COLUMN)
        {
            written += WriteAscii("\n") + WriteSpaces(start);
            mColumn = start;
        }
    }
    return written + EndArray();
}

#define VORN_DEFINE_WRITE(Name, T)                                                                           \
    template <class Char>                                                                                    \
    U32 BasicTextSerializerWriter<Char>::Serialize##Name(T& value) noexcept                                  \
    {                                                                                                        \
        return WriteValue(#Name, value);                                                                     \
    }                                                                                                        \
    template <class Char>                                                                                    \
    U32 BasicTextSerializerWriter<Char>::Serialize##Name##Array(T* values, U32 count) noexcept               \
    {                                                                                                        \
        return WriteArray(#Name "_Array", values, count);                                                    \
    }
VORN_SERIALIZER_KINDS(VORN_DEFINE_WRITE)
#undef VORN_DEFINE_WRITE

template <class Char>
U32 BasicTextSerializerWriter<Char>::SerializeBytes(void* data, U32 count) noexcept
{
    return WriteArray("Array", static_cast<const U8*>(data), count);
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::WriteNarrowString(const char* text, U32 count) noexcept
{
    U32 written = BeginValue("Value");
    // The count's 4 bytes in memory order, then the characters, each as one character of the file.
    U8 raw[4];
    std::memcpy(raw, &count, 4);
    if constexpr (sizeof(Char) == 1)
    {
        written += WriteChars(reinterpret_cast<const Char*>(raw), 4);
        written += WriteChars(text, count);
    }
    else
    {
        for (U8 byte : raw)
        {
            const Char c = byte;
            written += WriteChars(&c, 1);
        }
        for (U32 i = 0; i < count; ++i)
        {
            const Char c = U8(text[i]);
            written += WriteChars(&c, 1);
        }
    }
    return written + EndValue();
}

template <class Char>
U32 BasicTextSerializerWriter<Char>::WriteWideString(const WChar* text, U32 count) noexcept
{
    U32 written = BeginValue("WideString");
    char digits[16];
    ToString(count, digits, sizeof(digits));
    written += WriteAscii(digits) + WriteAscii(":");
    // A text whose characters take more than 32 bits to count is left out, as when memory runs out.
    const U64 length = EncodedWideLength(count);
    const bool fits = length * sizeof(Char) <= ~U32(0);
    Char* encoded = length && fits ? Allocate<Char>(KIND_ALLOC, length, mAllocator) : nullptr;
    if (encoded && EncodeWideText(text, count, encoded, mAllocator))
        written += WriteChars(encoded, U32(length));
    if (encoded)
        Free(KIND_FREE, encoded, mAllocator);
    return written + EndValue();
}

template <class Char>
const WChar* BasicTextSerializerWriter<Char>::SerializeWideCString(const WChar* text) noexcept
{
    WriteWideString(text, U32(StrLen(text)));
    return text;
}

template <class Char>
WChar* BasicTextSerializerWriter<Char>::SerializeWideString(WChar* text, U32 count) noexcept
{
    WriteWideString(text, count == ANY_LENGTH ? U32(StrLen(text)) : count);
    return text;
}

template <class Char>
const char* BasicTextSerializerWriter<Char>::SerializeCString(const char* text) noexcept
{
    WriteNarrowString(text, U32(StrLen(text)));
    return text;
}

template <class Char>
char* BasicTextSerializerWriter<Char>::SerializeString(char* text, U32 count) noexcept
{
    WriteNarrowString(text, count == ANY_LENGTH ? U32(StrLen(text)) : count);
    return text;
}

// ---- Reader ----

template <class Char>
BasicTextSerializerReader<Char>::BasicTextSerializerReader(FileManager* manager,
                                                           Allocator* allocator) noexcept
    : Serializer(false), mStream(manager, allocator),
      mAllocator(allocator ? allocator : GetDefaultAllocator())
{
}

template <class Char>
bool BasicTextSerializerReader<Char>::Open(const char* path, U32 flags) noexcept
{
    if (!mStream.Open(path, flags))
        return false;
    mLevel = -1;
    ReadLine();
    const char* prefix = "// Version ";
    bool ok = ReadLine();
    U32 i = 0;
    for (; ok && prefix[i]; ++i)
        ok = mLine[i] == Char(prefix[i]);
    U32 major = 0;
    U32 minor = 0;
    if (ok)
    {
        const Char* at = ParseUInt(mLine + i, major);
        ok = at != mLine + i && *at == '.';
        if (ok)
            ParseUInt(at + 1, minor);
    }
    if (!ok || major > SERIALIZER_MAJOR_VERSION)
    {
        mStream.Close();
        SetError(ok ? ERROR_WRONG_VERSION : ERROR_CORRUPTED);
        return false;
    }
    mMajorVersion = major;
    mMinorVersion = minor;
    mLine[0] = 0;
    mPosition = 0;
    return true;
}

template <class Char>
void BasicTextSerializerReader<Char>::Close() noexcept
{
    mStream.Close();
}

template <class Char>
bool BasicTextSerializerReader<Char>::ReadChar(Char& c) noexcept
{
    return mStream.Read(&c, sizeof(Char)) == sizeof(Char);
}

template <class Char>
bool BasicTextSerializerReader<Char>::ReadLine() noexcept
{
    mPosition = 0;
    mLine[0] = 0;
    Char c = 0;
    bool got = ReadChar(c);
    // Line ends left over from the line before (a carriage return before its line feed) are passed.
    while (got && (c == '\n' || c == '\r'))
        got = ReadChar(c);
    if (!got)
        return false;
    U32 n = 0;
    while (got && c != '\n' && c != '\r')
    {
        mLine[n++] = c;
        if (n == MAX_LINE)
            break;
        got = ReadChar(c);
    }
    mLine[n] = 0;
    return true;
}

template <class Char>
bool BasicTextSerializerReader<Char>::BeginValue() noexcept
{
    if (!ReadLine())
        return false;
    U32 at = 0;
    while (mLine[at] >= 32 && mLine[at] != '=')
        ++at;
    while (mLine[at] == '=' || mLine[at] == ' ')
        ++at;
    mPosition = at;
    return true;
}

template <class Char>
void BasicTextSerializerReader<Char>::BeginSubObject() noexcept
{
    // The writer puts a marker line before every sub-object but the outermost.
    if (mLevel >= 0)
        ReadLine();
    ++mLevel;
}

template <class Char>
void BasicTextSerializerReader<Char>::SkipNumber() noexcept
{
    while (IsNumberChar(mLine[mPosition]))
        ++mPosition;
}

template <class Char>
template <class T>
void BasicTextSerializerReader<Char>::ReadElement(T& value) noexcept
{
    const Char* at = mLine + mPosition;
    if constexpr (std::is_same_v<T, bool>)
    {
        const char* word = "FALSE";
        U32 i = 0;
        while (word[i] && Upper(at[i]) == Char(word[i]))
            ++i;
        value = word[i] != 0;
        // Past the word, never past the end of the line.
        U32 step = value ? 4 : 5;
        for (; step > 0 && mLine[mPosition]; --step)
            ++mPosition;
        while (mLine[mPosition] == ' ')
            ++mPosition;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        // The value's whole text, digits and any exact suffix, up to the next separator.
        Char text[VALUE_TEXT_SIZE];
        U32 n = 0;
        while (at[n] >= 32 && at[n] != ',' && at[n] != '}')
        {
            if (n + 1 < VALUE_TEXT_SIZE)
                text[n] = at[n];
            ++n;
        }
        text[n + 1 < VALUE_TEXT_SIZE ? n : VALUE_TEXT_SIZE - 1] = 0;
        ValueFromText(text, value);
        mPosition += n;
    }
    else if constexpr (std::is_same_v<T, U8>)
    {
        U8 result = 0;
        for (; *at >= '0' && *at <= '9'; ++at)
            result = U8(result * 10 + (*at - '0'));
        value = result;
        SkipNumber();
    }
    else
    {
        const Char* end;
        if constexpr (std::is_signed_v<T>)
            end = ParseInt(at, value);
        else
            end = ParseUInt(at, value);
        mPosition = U32(end - mLine);
        SkipNumber();
    }
}

template <class Char>
template <class T>
U32 BasicTextSerializerReader<Char>::ReadValue(T& value) noexcept
{
    if (!BeginValue())
        return 0;
    ReadElement(value);
    return 1;
}

template <class Char>
template <class T>
U32 BasicTextSerializerReader<Char>::ReadArray(T* values, U32 count) noexcept
{
    if (!values || !BeginValue())
        return 0;
    constexpr ElementStart start = StartOf<T>();
    U32 got = 0;
    while (got < count)
    {
        // To the next element: over "{", "," and spaces, onto continuation lines; "}" ends the
        // array, leaving elements the file does not hold as they were.
        const Char c = mLine[mPosition];
        if (c == '}')
            break;
        if (c < 32)
        {
            if (!ReadLine())
                break;
            continue;
        }
        const bool found = start == ElementStart::Number   ? IsNumberChar(c)
                           : start == ElementStart::Letter ? IsLetter(c)
                                                           : c != ' ' && c != ',' && c != '{';
        if (!found)
        {
            ++mPosition;
            continue;
        }
        ReadElement(values[got++]);
    }
    return got;
}

#define VORN_DEFINE_READ(Name, T)                                                                            \
    template <class Char>                                                                                    \
    U32 BasicTextSerializerReader<Char>::Serialize##Name(T& value) noexcept                                  \
    {                                                                                                        \
        return ReadValue(value);                                                                             \
    }                                                                                                        \
    template <class Char>                                                                                    \
    U32 BasicTextSerializerReader<Char>::Serialize##Name##Array(T* values, U32 count) noexcept               \
    {                                                                                                        \
        return ReadArray(values, count);                                                                     \
    }
VORN_SERIALIZER_KINDS(VORN_DEFINE_READ)
#undef VORN_DEFINE_READ

template <class Char>
U32 BasicTextSerializerReader<Char>::SerializeBytes(void* data, U32 count) noexcept
{
    return ReadArray(static_cast<U8*>(data), count);
}

template <class Char>
bool BasicTextSerializerReader<Char>::BeginStringValue() noexcept
{
    Char c = 0;
    bool got = ReadChar(c);
    while (got && (c == '\n' || c == '\r'))
        got = ReadChar(c);
    for (U32 n = 0; got && c != '='; ++n)
    {
        if (n == MAX_LINE || c == '\n')
            return false;
        got = ReadChar(c);
    }
    // The single space the writer puts after "=".
    return got && ReadChar(c);
}

template <class Char>
template <class StoredChar>
StoredChar* BasicTextSerializerReader<Char>::ReadRawString(StoredChar* text, U32 capacity) noexcept
{
    if (!BeginStringValue())
        return nullptr;
    U8 raw[4];
    for (U8& byte : raw)
    {
        Char c = 0;
        if (!ReadChar(c))
            return nullptr;
        byte = U8(c);
    }
    U32 stored = 0;
    std::memcpy(&stored, raw, 4);
    if (!mStream.Holds(U64(stored) * sizeof(Char)))
    {
        // A count the file cannot hold: the string takes the rest of the file and nothing is
        // allocated for it.
        mStream.Skip(U64(stored) * sizeof(Char));
        return nullptr;
    }
    const U32 count = stored < capacity ? stored : capacity;
    if (!text)
    {
        text = Allocate<StoredChar>(KIND_ALLOC, size_t(count) + 1, mAllocator);
        if (!text)
            return nullptr;
    }
    U32 i = 0;
    Char c = 0;
    for (; i < count && ReadChar(c); ++i)
        text[i] = StoredChar(c);
    text[i] = 0;
    // The rest of a string longer than the buffer, then the line end.
    mStream.Skip(U64(stored - count) * sizeof(Char));
    ReadChar(c);
    return text;
}

template <class Char>
WChar* BasicTextSerializerReader<Char>::ReadWideString(WChar* text, U32 capacity) noexcept
{
    if (!BeginStringValue())
        return nullptr;
    U64 digitsValue = 0;
    Char c = 0;
    U32 digits = 0;
    while (ReadChar(c) && c >= '0' && c <= '9' && digits < 10)
    {
        digitsValue = digitsValue * 10 + U32(c - '0');
        ++digits;
    }
    if (c != ':' || digits == 0 || digitsValue > ~U32(0))
        return nullptr;
    const U32 stored = U32(digitsValue);
    const U64 length = EncodedWideLength(stored);
    if (!mStream.Holds(length * sizeof(Char)))
    {
        // A count the file cannot hold: the string takes the rest of the file and nothing is
        // allocated for it.
        mStream.Skip(length * sizeof(Char));
        return nullptr;
    }
    Char* encoded = length ? Allocate<Char>(KIND_ALLOC, length, mAllocator) : nullptr;
    WChar* decoded = stored ? Allocate<WChar>(KIND_ALLOC, stored, mAllocator) : nullptr;
    bool ok = length == 0 || (encoded && decoded);
    U64 got = 0;
    while (ok && got < length && ReadChar(encoded[got]))
        ++got;
    ok = ok && got == length && DecodeWideText(encoded, stored, decoded, mAllocator);
    const U32 count = stored < capacity ? stored : capacity;
    if (ok && !text)
        text = Allocate<WChar>(KIND_ALLOC, size_t(count) + 1, mAllocator);
    if (ok && text)
    {
        for (U32 i = 0; i < count; ++i)
            text[i] = decoded[i];
        text[count] = 0;
    }
    if (encoded)
        Free(KIND_FREE, encoded, mAllocator);
    if (decoded)
        Free(KIND_FREE, decoded, mAllocator);
    ReadChar(c);
    return ok ? text : nullptr;
}

template <class Char>
const WChar* BasicTextSerializerReader<Char>::SerializeWideCString(const WChar* text) noexcept
{
    WChar none[1];
    ReadWideString(none, 0);
    return text;
}

template <class Char>
WChar* BasicTextSerializerReader<Char>::SerializeWideString(WChar* text, U32 count) noexcept
{
    return ReadWideString(text, count);
}

template <class Char>
const char* BasicTextSerializerReader<Char>::SerializeCString(const char* text) noexcept
{
    // Skipped: read into no room at all.
    char none[1];
    ReadRawString(none, 0);
    return text;
}

template <class Char>
char* BasicTextSerializerReader<Char>::SerializeString(char* text, U32 count) noexcept
{
    return ReadRawString(text, count);
}

template class BasicTextSerializerWriter<char>;
template class BasicTextSerializerWriter<WChar>;
template class BasicTextSerializerReader<char>;
template class BasicTextSerializerReader<WChar>;
} // namespace Vorn
