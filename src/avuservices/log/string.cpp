#include "avuservices/log/string.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/log/stringEncoding.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string_view>

namespace avuservices
{
namespace
{

const char kEmptyText[] = "";

size_t lengthOf(const char16_t* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

int fold(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z')
        return byte - 'a' + 'A';
    if (byte >= 0x80)
        return static_cast<int>(static_cast<signed char>(byte));
    return byte;
}

} // namespace

String::String()
{
    assign(kEmptyText, 0);
}

String::String(const char* text)
{
    assign(text ? text : kEmptyText, text ? std::strlen(text) : 0);
}

String::String(const char* text, size_t length)
{
    assign(text ? text : kEmptyText, text ? length : 0);
}

String::String(const char16_t* text)
{
    if (!text)
    {
        assign(kEmptyText, 0);
        return;
    }
    const NarrowString utf8 = convertUtf16ToUtf8(text, lengthOf(text));
    assign(utf8.data(), utf8.size());
}

String::String(const String& other) : RootObject(), m_internal(other.m_internal) {}

String::~String() = default;

String& String::operator=(const String& other)
{
    m_internal = other.m_internal;
    return *this;
}

String& String::operator=(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (!text)
        text = kEmptyText;
    detach();
    if (m_internal)
        m_internal->text.assign(text, length);
    else
        assign(text, length);
    return *this;
}

void String::assign(const char* text, size_t length)
{
    m_internal.reset(AVU_NEW Internal(text, length));
}

void String::detach()
{
    Internal* internal = m_internal.get();
    if (internal && internal->getReferenceCount() >= 2)
        assign(internal->text.data(), internal->text.size());
}

const char* String::getUtf8() const noexcept
{
    const NarrowString* stored = text();
    return stored ? stored->c_str() : kEmptyText;
}

size_t String::getLength() const noexcept
{
    const NarrowString* stored = text();
    return stored ? stored->size() : 0;
}

const char* String::getAnsi() const
{
    m_ansi = convertUtf8ToLatin1(getUtf8(), getLength());
    return m_ansi.c_str();
}

const char16_t* String::getUtf16() const
{
    convertUtf8ToUtf16(getUtf8(), getLength(), m_wide);
    return m_wide.c_str();
}

char* String::getUtf8Copy() const
{
    const size_t length = getLength();
    char* copy = allocateArray<char>(length + 1, 1, __FILE__, __LINE__);
    if (copy)
        std::memcpy(copy, getUtf8(), length + 1);
    return copy;
}

void String::releaseUtf8Copy(char*& copy) noexcept
{
    deleteArray(copy, __FILE__, __LINE__);
}

char16_t* String::getUtf16Copy() const
{
    const size_t length = getLength();
    char16_t* copy = allocateArray<char16_t>(length + 1, alignof(char16_t), __FILE__, __LINE__);
    if (!copy)
        return nullptr;
    const char16_t* wide = getUtf16();
    std::memcpy(copy, wide, (m_wide.size() + 1) * sizeof(char16_t));
    return copy;
}

void String::releaseUtf16Copy(char16_t*& copy) noexcept
{
    deleteArray(copy, __FILE__, __LINE__);
}

int32_t String::find(const String& other) const
{
    if (isEmpty() || other.isEmpty())
        return -1;
    const char* found = std::strstr(getUtf8(), other.getUtf8());
    return found ? static_cast<int32_t>(found - getUtf8()) : -1;
}

int32_t String::findIgnoreCase(const String& other) const
{
    return toUpper().find(other.toUpper());
}

String String::left(size_t count) const
{
    return String(getUtf8(), count < getLength() ? count : getLength());
}

String String::substringFrom(size_t position) const
{
    if (position >= getLength())
        return String();
    return String(getUtf8() + position, getLength() - position);
}

String String::replaceFirst(const String& pattern, const String& replacement) const
{
    const int32_t position = find(pattern);
    if (position < 0)
        return *this;
    return left(static_cast<size_t>(position)) + replacement +
           substringFrom(static_cast<size_t>(position) + pattern.getLength());
}

String String::replaceAll(const String& search, const String& replacement) const
{
    if (search.isEmpty())
        return *this;
    const std::string_view source(getUtf8(), getLength());
    const std::string_view needle(search.getUtf8(), search.getLength());
    NarrowString result;
    size_t position = 0;
    for (;;)
    {
        const size_t found = source.find(needle, position);
        if (found == std::string_view::npos)
            break;
        result.append(source.data() + position, found - position);
        result.append(replacement.getUtf8(), replacement.getLength());
        position = found + needle.size();
    }
    result.append(source.data() + position, source.size() - position);
    return String(result.data(), result.size());
}

String String::changeCase(bool upper) const
{
    NarrowString copy(getUtf8(), getLength());
    for (char& c : copy)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        AVU_ASSERT(byte < 0x80, "Only ASCII charset allows this operation");
        if (upper && byte >= 'a' && byte <= 'z')
            c = static_cast<char>(byte - 'a' + 'A');
        else if (!upper && byte >= 'A' && byte <= 'Z')
            c = static_cast<char>(byte - 'A' + 'a');
    }
    return String(copy.data(), copy.size());
}

String String::toUpper() const
{
    return changeCase(true);
}

String String::toLower() const
{
    return changeCase(false);
}

String String::split(String& text, const String& mark)
{
    const int32_t position = text.find(mark);
    if (position < 0)
    {
        String whole = text;
        text = String();
        return whole;
    }
    String head = text.left(static_cast<size_t>(position));
    text = text.substringFrom(static_cast<size_t>(position) + mark.getLength());
    return head;
}

void String::append(const String& other, size_t count)
{
    const size_t taken = count < other.getLength() ? count : other.getLength();
    if (taken == 0)
        return;
    const String keep = other; // the other may be this String's own block
    detach();
    if (m_internal)
        m_internal->text.append(keep.getUtf8(), taken);
}

int32_t String::toInt32() const
{
    return isEmpty() ? 0 : std::atoi(getUtf8());
}

int64_t String::toInt64() const
{
    return isEmpty() ? 0 : std::atoll(getUtf8());
}

int String::compare(const String& other) const
{
    if (*this == other)
        return 0;
    const auto* own = reinterpret_cast<const unsigned char*>(getUtf8());
    const auto* theirs = reinterpret_cast<const unsigned char*>(other.getUtf8());
    const size_t ownLength = getLength();
    const size_t theirLength = other.getLength();
    for (size_t i = 0;; ++i)
    {
        const unsigned char ownByte = i < ownLength ? own[i] : 0;
        const unsigned char theirByte = i < theirLength ? theirs[i] : 0;
        const int a = fold(ownByte);
        const int b = fold(theirByte);
        if (a != b)
            return a - b;
        if (ownByte == 0)
            return 0;
    }
}

bool String::operator==(const String& other) const
{
    return getLength() == other.getLength() && std::memcmp(getUtf8(), other.getUtf8(), getLength()) == 0;
}

bool String::operator==(const char* text) const
{
    return std::strcmp(getUtf8(), text ? text : kEmptyText) == 0;
}

String String::formatText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
    {
        va_end(arguments);
        return String();
    }
    NarrowString buffer(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    return String(buffer.data(), static_cast<size_t>(length));
}

String operator+(const String& left, const String& right)
{
    NarrowString joined(left.getUtf8(), left.getLength());
    joined.append(right.getUtf8(), right.getLength());
    return String(joined.data(), joined.size());
}

std::ostream& operator<<(std::ostream& stream, const String& text)
{
    return stream << text.getUtf8();
}

String operator+(const String& left, const char* right)
{
    return left + String(right);
}

String operator+(const char* left, const String& right)
{
    return String(left) + right;
}

} // namespace avuservices
