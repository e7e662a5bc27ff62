#pragma once

// Routines on zero-terminated character arrays, narrow and wide: lengths, copies, appends,
// comparisons (plain, case-blind, and of paths, where "/" and "\" are one), searches, case changes
// and wildcard matches. Sizes are buffer sizes in characters, terminator included; counts are
// maximum numbers of characters. Narrow characters compare as signed 8-bit values (bytes from 0x80
// up sort below ASCII), wide ones as unsigned. They touch only the caller's buffers, keep no state
// and never allocate: any thread may call them.

#include "vorn/base/CharTables.hpp"

#include <cstring>

namespace Vorn
{
namespace Detail
{
inline int CompareUnit(char c) noexcept
{
    return static_cast<signed char>(c);
}
inline int CompareUnit(WChar c) noexcept
{
    return static_cast<U16>(c);
}
template <class Char>
inline Char FoldPath(Char c) noexcept
{
    return c == '/' ? Char('\\') : c;
}
template <class Char>
inline Char FoldPathAscii(Char c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<Char>(c + ('a' - 'A'));
    return FoldPath(c);
}

// The three-way walk of every comparison: -1, 0 or 1; the counted forms stop after count characters.
template <class Char, class Map>
int CompareWith(const Char* a, const Char* b, size_t count, Map map) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        if (a[i] == 0 && b[i] == 0)
            return 0;
        const int x = CompareUnit(map(a[i]));
        const int y = CompareUnit(map(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
constexpr size_t kUnbounded = ~size_t(0);

// Whether text begins with the ASCII word (an empty word begins every text).
template <class Char>
bool StartsWithAscii(const Char* text, const char* word) noexcept
{
    for (; *word; ++word, ++text)
    {
        if (*text != static_cast<Char>(*word))
            return false;
    }
    return true;
}
} // namespace Detail

template <class Char>
size_t StrLen(const Char* text, size_t count = Detail::kUnbounded) noexcept
{
    if (!text)
        return 0;
    size_t length = 0;
    while (length < count && text[length])
        ++length;
    return length;
}

template <class Char>
size_t StrCopy(Char* destination, const Char* source) noexcept
{
    size_t i = 0;
    for (; source[i]; ++i)
        destination[i] = source[i];
    destination[i] = 0;
    return i;
}

// At most min(count, size - 1) characters, always terminated; nothing at all for size 0.
template <class Char>
size_t StrNCopy(Char* destination, const Char* source, size_t count, size_t size) noexcept
{
    if (size == 0)
        return 0;
    const size_t limit = count < size - 1 ? count : size - 1;
    size_t i = 0;
    for (; i < limit && source[i]; ++i)
        destination[i] = source[i];
    destination[i] = 0;
    return i;
}

template <class Char>
size_t StrCopy(Char* destination, const Char* source, size_t size) noexcept
{
    return StrNCopy(destination, source, Detail::kUnbounded, size);
}

template <class Char>
size_t StrCat(Char* destination, const Char* source) noexcept
{
    return StrCopy(destination + StrLen(destination), source);
}

// Appends at most count characters so that the text, terminator included, stays within size.
template <class Char>
size_t StrNCat(Char* destination, const Char* source, size_t count, size_t size) noexcept
{
    const size_t used = StrLen(destination, size);
    if (used >= size)
        return 0;
    return StrNCopy(destination + used, source, count, size - used);
}

template <class Char>
size_t StrCat(Char* destination, const Char* source, size_t size) noexcept
{
    return StrNCat(destination, source, Detail::kUnbounded, size);
}

template <class Char>
int StrCmp(const Char* a, const Char* b) noexcept
{
    return Detail::CompareWith(a, b, Detail::kUnbounded, [](Char c) { return c; });
}
template <class Char>
int StrNCmp(const Char* a, const Char* b, size_t count) noexcept
{
    return Detail::CompareWith(a, b, count, [](Char c) { return c; });
}
template <class Char>
int StrICmp(const Char* a, const Char* b) noexcept
{
    return Detail::CompareWith(a, b, Detail::kUnbounded, [](Char c) { return ToLower(c); });
}
template <class Char>
int StrNICmp(const Char* a, const Char* b, size_t count) noexcept
{
    return Detail::CompareWith(a, b, count, [](Char c) { return ToLower(c); });
}
// Paths: "/" is taken as "\" on both sides; the I forms also fold ASCII letters only.
template <class Char>
int PathCmp(const Char* a, const Char* b) noexcept
{
    return Detail::CompareWith(a, b, Detail::kUnbounded, Detail::FoldPath<Char>);
}
template <class Char>
int PathNCmp(const Char* a, const Char* b, size_t count) noexcept
{
    return Detail::CompareWith(a, b, count, Detail::FoldPath<Char>);
}
template <class Char>
int PathICmp(const Char* a, const Char* b) noexcept
{
    return Detail::CompareWith(a, b, Detail::kUnbounded, Detail::FoldPathAscii<Char>);
}
template <class Char>
int PathNICmp(const Char* a, const Char* b, size_t count) noexcept
{
    return Detail::CompareWith(a, b, count, Detail::FoldPathAscii<Char>);
}

// First occurrence of a character; the zero character finds the terminator in the narrow form and
// gives null in the wide form.
inline const char* StrChr(const char* text, char c) noexcept
{
    return std::strchr(text, c);
}
inline const WChar* StrChr(const WChar* text, WChar c) noexcept
{
    if (c == 0)
        return nullptr;
    for (; *text; ++text)
    {
        if (*text == c)
            return text;
    }
    return nullptr;
}

template <class Char>
const Char* StrRChr(const Char* text, Char c) noexcept
{
    const Char* found = nullptr;
    for (; *text; ++text)
    {
        if (*text == c)
            found = text;
    }
    return found;
}

// Searches backwards from end - 1 down to begin.
template <class Char>
const Char* StrRChr(const Char* begin, const Char* end, Char c) noexcept
{
    while (end > begin)
    {
        if (*--end == c)
            return end;
    }
    return nullptr;
}

// First occurrence of the pattern; null for an empty pattern.
template <class Char>
const Char* StrStr(const Char* text, const Char* pattern) noexcept
{
    if (!pattern[0])
        return nullptr;
    for (; *text; ++text)
    {
        size_t i = 0;
        while (pattern[i] && text[i] == pattern[i])
            ++i;
        if (!pattern[i])
            return text;
    }
    return nullptr;
}

template <class Char>
size_t StrUpper(Char* text) noexcept
{
    size_t i = 0;
    for (; text[i]; ++i)
        text[i] = ToUpper(text[i]);
    return i;
}

template <class Char>
size_t StrUpper(Char* destination, const Char* source) noexcept
{
    size_t i = 0;
    for (; source[i]; ++i)
        destination[i] = ToUpper(source[i]);
    destination[i] = 0;
    return i;
}

inline char* StrReplaceChar(char* text, char from, char to) noexcept
{
    for (char* p = text; *p; ++p)
    {
        if (*p == from)
            *p = to;
    }
    return text;
}

// The position just past the last "\" or "/", or the start.
inline const char* GetFileName(const char* path) noexcept
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
    {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    return name;
}

// "*" and "?" pattern match, case-insensitive unless asked.
bool WildcardMatch(const char* pattern, const char* text, bool caseSensitive = false) noexcept;

// -1, 0 or 1 by the first differing byte, taken unsigned.
inline int MemCompare(const void* a, const void* b, size_t bytes) noexcept
{
    const int result = bytes ? std::memcmp(a, b, bytes) : 0;
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// True when the count characters at the position equal the text.
template <class Char>
bool TextAt(const Char* buffer, size_t position, const Char* text, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        if (buffer[position + i] != text[i])
            return false;
    }
    return true;
}

template <class Char>
bool CharAt(const Char* buffer, size_t position, Char c) noexcept
{
    return buffer[position] == c;
}
} // namespace Vorn
