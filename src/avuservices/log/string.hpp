#pragma once

// The library's only text type: an immutable, shared UTF-8 block (copies share it through a
// counted pointer) with two private scratch copies, the Latin-1 form and the UTF-16 form, which the
// accessors rebuild on every call. A change in place first gives the String its own block.

#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/smartPointer.hpp"

#include <cstdint>
#include <iosfwd>

namespace avuservices
{

class String : public RootObject
{
public:
    String();
    String(const char* text);
    String(const char* text, size_t length);
    String(const char16_t* text);
    String(const String& other);
    ~String();

    String& operator=(const String& other);
    String& operator=(const char* text);

    // The shared UTF-8 bytes themselves (never null).
    const char* getUtf8() const noexcept;
    size_t getLength() const noexcept;
    bool isEmpty() const noexcept { return getLength() == 0; }
    // Latin-1 form: each code point below 256 as one byte, any other as "#".
    const char* getAnsi() const;
    const char16_t* getUtf16() const;

    // A library-allocated copy of the UTF-8 text (counted array); give it back with releaseUtf8Copy.
    char* getUtf8Copy() const;
    static void releaseUtf8Copy(char*& copy) noexcept;
    // The same for the UTF-16 form (sized from the UTF-8 length, which is never smaller).
    char16_t* getUtf16Copy() const;
    static void releaseUtf16Copy(char16_t*& copy) noexcept;

    // Byte offset of the first occurrence, -1 when either text is empty or it does not occur.
    int32_t find(const String& other) const;
    int32_t findIgnoreCase(const String& other) const;
    String left(size_t count) const;
    String substringFrom(size_t position) const;
    String replaceFirst(const String& pattern, const String& replacement) const;
    // Inserted text is never searched again; the search text must not be empty.
    String replaceAll(const String& search, const String& replacement) const;
    // ASCII only: every byte above 127 is reported and kept unchanged.
    String toUpper() const;
    String toLower() const;

    // Returns the text before the first `mark` and leaves the text after it in `text`; without a
    // mark the whole text comes back and `text` becomes empty.
    static String split(String& text, const String& mark);

    // Appends at most `count` bytes of the other text.
    void append(const String& other, size_t count);

    int32_t toInt32() const;
    int64_t toInt64() const;

    // Case-folding order (ASCII letters folded, bytes above 127 ordered first); 0 when equal.
    int compare(const String& other) const;
    bool operator<(const String& other) const { return compare(other) < 0; }
    // Exact byte comparisons.
    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    static String formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // True when this String and the other share one text block.
    bool sharesTextWith(const String& other) const noexcept
    {
        return m_internal.get() == other.m_internal.get();
    }

private:
    struct Internal : public RefCountedObject
    {
        explicit Internal(const char* text, size_t length) : text(text, length) {}
        NarrowString text;
    };

    void assign(const char* text, size_t length);
    String changeCase(bool upper) const;
    void detach();
    const NarrowString* text() const noexcept { return m_internal ? &m_internal->text : nullptr; }

    SmartPointer<Internal> m_internal;
    mutable NarrowString m_ansi;
    mutable WideString m_wide;
};

String operator+(const String& left, const String& right);
// Writes the UTF-8 text up to its first zero byte.
std::ostream& operator<<(std::ostream& stream, const String& text);
String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);

} // namespace avuservices
