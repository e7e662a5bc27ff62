#include "vorn/text/String.hpp"

#include "vorn/base/FormatString.hpp"
#include "vorn/base/NumberText.hpp"

#include <cstring>

namespace Vorn
{
namespace
{
template <class Char>
U32 Measure(const Char* text)
{
    U32 length = 0;
    while (text[length])
        ++length;
    return length;
}

inline int Unit(char c)
{
    return static_cast<signed char>(c);
}
inline int Unit(WChar c)
{
    return static_cast<U16>(c);
}
} // namespace

template <class Char>
typename BasicString<Char>::Buffer* BasicString<Char>::NewBuffer(U32 capacity) noexcept
{
    // Header, the capacity's characters and 4 spare bytes, so that a word-wise reader may read the
    // whole word that holds the terminator.
    const size_t bytes = sizeof(Buffer) + size_t(capacity) * sizeof(Char) + 4;
    void* block = mHandle.AllocateBytes(bytes);
    if (!block)
        return nullptr;
    auto* buffer = new (block) Buffer;
    buffer->refs.store(1, std::memory_order_relaxed);
    buffer->length = 0;
    buffer->capacity = capacity;
    buffer->Text()[0] = 0;
    return buffer;
}

template <class Char>
void BasicString<Char>::FreeBuffer(Buffer* buffer) noexcept
{
    buffer->~Buffer();
    mHandle.Deallocate(buffer);
}

template <class Char>
void BasicString<Char>::Release() noexcept
{
    Buffer* buffer = mBuffer;
    mBuffer = nullptr;
    if (buffer && buffer->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeBuffer(buffer);
}

template <class Char>
BasicString<Char>& BasicString<Char>::operator=(const BasicString& other) noexcept
{
    if (mBuffer != other.mBuffer)
    {
        Buffer* shared = other.mBuffer;
        if (shared)
            shared->refs.fetch_add(1, std::memory_order_relaxed);
        Release();
        mBuffer = shared;
    }
    return *this;
}

template <class Char>
BasicString<Char>& BasicString<Char>::operator=(BasicString&& other) noexcept
{
    if (this != &other)
    {
        Release();
        mHandle = other.mHandle;
        mBuffer = other.mBuffer;
        other.mBuffer = nullptr;
    }
    return *this;
}

template <class Char>
bool BasicString<Char>::ReserveMore(U32 n, bool keepText) noexcept
{
    const U32 length = Length();
    if (mBuffer && mBuffer->refs.load(std::memory_order_acquire) == 1 && mBuffer->capacity > U64(length) + n)
        return true;
    const U64 wanted = U64(length) + n + 1;
    if (wanted > 0xFFFFFFF0u)
        return false;
    U64 capacity = wanted;
    // Growing an unshared buffer doubles it, so that repeated appends stay linear.
    if (mBuffer && mBuffer->refs.load(std::memory_order_acquire) == 1 && n > 0)
    {
        const U64 grown = U64(mBuffer->capacity) * 2;
        if (grown > capacity && grown <= 0xFFFFFFF0u)
            capacity = grown;
    }
    Buffer* fresh = NewBuffer(static_cast<U32>(capacity));
    if (!fresh)
        return false;
    if (mBuffer)
    {
        if (keepText)
            std::memcpy(fresh->Text(), mBuffer->Text(), size_t(length) * sizeof(Char));
        fresh->length = keepText ? length : 0;
        fresh->Text()[fresh->length] = 0;
        Release();
    }
    mBuffer = fresh;
    return true;
}

template <class Char>
bool BasicString<Char>::Reserve(U32 n) noexcept
{
    if (!mBuffer)
    {
        mBuffer = NewBuffer(n + 1);
        return mBuffer != nullptr;
    }
    if (mBuffer->capacity <= n)
        return ReserveMore(n - mBuffer->length, true);
    return MakeUnique();
}

template <class Char>
bool BasicString<Char>::Assign(const Char* text, U32 count) noexcept
{
    if (!text)
    {
        Release();
        return true;
    }
    if (count == ALL)
        count = Measure(text);
    if (!mBuffer)
    {
        if (count == 0)
            return true;
        Buffer* fresh = NewBuffer(count + 1);
        if (!fresh)
            return false;
        std::memcpy(fresh->Text(), text, size_t(count) * sizeof(Char));
        mBuffer = fresh;
        SetLength(count);
        return true;
    }
    const Char* begin = mBuffer->Text();
    const bool inside = text >= begin && text < begin + mBuffer->length;
    if (inside && mBuffer->refs.load(std::memory_order_acquire) == 1)
    {
        // Our own text, in an unshared buffer: move it down in place.
        std::memmove(mBuffer->Text(), text, size_t(count) * sizeof(Char));
        SetLength(count);
        return true;
    }
    if (inside)
    {
        // Shared: the source stays alive in the other strings' buffer while we take a new one.
        Buffer* old = mBuffer;
        old->refs.fetch_add(1, std::memory_order_relaxed);
        const bool done =
            ReserveMore(count, false) && (std::memcpy(mBuffer->Text(), text, count * sizeof(Char)), true);
        if (done)
            SetLength(count);
        if (old->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            FreeBuffer(old);
        return done;
    }
    const U32 length = mBuffer->length;
    if (mBuffer->refs.load(std::memory_order_acquire) != 1 || mBuffer->capacity <= count)
    {
        if (!ReserveMore(count > length ? count - length : 0, false))
            return false;
    }
    std::memcpy(mBuffer->Text(), text, size_t(count) * sizeof(Char));
    SetLength(count);
    return true;
}

template <class Char>
bool BasicString<Char>::AppendSlow(const Char* text, U32 count) noexcept
{
    if (!text)
        return true;
    if (count == ALL)
        count = Measure(text);
    if (count == 0)
        return true;
    if (!mBuffer)
        return Assign(text, count);
    const Char* begin = mBuffer->Text();
    const bool inside = text >= begin && text < begin + mBuffer->capacity;
    const size_t offset = static_cast<size_t>(text - begin);
    // Keep the source alive while the buffer may be replaced.
    Buffer* old = mBuffer;
    if (inside)
        old->refs.fetch_add(1, std::memory_order_relaxed);
    const bool room = ReserveMore(count, true);
    if (room)
    {
        const Char* source = inside ? old->Text() + offset : text;
        std::memmove(mBuffer->Text() + mBuffer->length, source, size_t(count) * sizeof(Char));
        SetLength(mBuffer->length + count);
    }
    if (inside && old->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeBuffer(old);
    return room;
}

template <class Char>
bool BasicString<Char>::Append(const BasicString& other) noexcept
{
    if (other.IsEmpty())
        return true;
    if (!mBuffer)
    {
        *this = other;
        return true;
    }
    // Appending a string to itself reads from the shared buffer, which Append keeps alive.
    return Append(other.CStr(), other.Length());
}

template <class Char>
bool BasicString<Char>::InitFilled(U32 n, Char c) noexcept
{
    Release();
    if (n == 0)
        return true;
    mBuffer = NewBuffer(n + 1);
    if (!mBuffer)
        return false;
    for (U32 i = 0; i < n; ++i)
        mBuffer->Text()[i] = c;
    SetLength(n);
    return true;
}

template <class Char>
const Char* BasicString<Char>::CStrWithBuffer() noexcept
{
    if (!mBuffer && !Reserve(1))
        return nullptr;
    return mBuffer->Text();
}

template <class Char>
Char* BasicString<Char>::At(U32 pos) noexcept
{
    if (!mBuffer || !MakeUnique())
        return nullptr;
    return mBuffer->Text() + pos;
}

template <class Char>
int BasicString<Char>::Compare(const Char* a, U32 aLength, const Char* b, U32 bLength) noexcept
{
    if (aLength == 0)
        return bLength == 0 ? 0 : -1;
    const U32 common = aLength < bLength ? aLength : bLength;
    for (U32 i = 0; i < common; ++i)
    {
        if (a[i] != b[i])
            return Unit(a[i]) - Unit(b[i]);
    }
    if (aLength == bLength)
        return 0;
    return aLength > bLength ? 1 : -1;
}

template <class Char>
bool BasicString<Char>::operator==(const Char* text) const noexcept
{
    return Compare(CStr(), Length(), text ? text : EmptyText(), text ? Measure(text) : 0) == 0;
}

template <class Char>
S32 BasicString<Char>::Find(Char c, U32 start) const noexcept
{
    const Char* text = CStr();
    for (U32 i = start; i < Length(); ++i)
    {
        if (text[i] == c)
            return static_cast<S32>(i);
    }
    return -1;
}

template <class Char>
S32 BasicString<Char>::Find(const Char* pattern, U32 start) const noexcept
{
    const U32 patternLength = Measure(pattern);
    if (patternLength == 0)
        return static_cast<S32>(start);
    const U32 length = Length();
    if (start >= length || patternLength > length - start)
        return -1;
    const Char* text = CStr();
    for (U32 i = start; i + patternLength <= length; ++i)
    {
        if (std::memcmp(text + i, pattern, size_t(patternLength) * sizeof(Char)) == 0)
            return static_cast<S32>(i);
    }
    return -1;
}

template <class Char>
S32 BasicString<Char>::FindLast(Char c, U32 start) const noexcept
{
    const Char* text = CStr();
    for (U32 i = Length(); i > start; --i)
    {
        if (text[i - 1] == c)
            return static_cast<S32>(i - 1);
    }
    return -1;
}

template <class Char>
S32 BasicString<Char>::FindLast(const Char* pattern, U32 start) const noexcept
{
    const U32 patternLength = Measure(pattern);
    const U32 length = Length();
    if (!mBuffer)
        return patternLength == 0 ? 0 : -1;
    if (start > length)
        return -1;
    if (patternLength == 0)
        return static_cast<S32>(start);
    if (patternLength > length - start)
        return -1;
    const Char* text = CStr();
    for (U32 i = length - patternLength + 1; i > start; --i)
    {
        if (std::memcmp(text + i - 1, pattern, size_t(patternLength) * sizeof(Char)) == 0)
            return static_cast<S32>(i - 1);
    }
    return -1;
}

template <class Char>
void BasicString<Char>::Erase(U32 pos, U32 count) noexcept
{
    const U32 length = Length();
    if (length == 0 || count == 0 || pos > length || !MakeUnique())
        return;
    if (count == ALL || count >= length - pos)
    {
        SetLength(pos);
        return;
    }
    Char* text = mBuffer->Text();
    std::memmove(text + pos, text + pos + count, size_t(length - pos - count) * sizeof(Char));
    SetLength(length - count);
}

template <class Char>
BasicString<Char> BasicString<Char>::Substring(U32 start, U32 end) const noexcept
{
    const U32 length = Length();
    if (end == ALL || end > length)
        end = length;
    BasicString result;
    if (start < end)
        result.Assign(CStr() + start, end - start);
    return result;
}

template <class Char>
BasicString<Char> BasicString<Char>::Mid(U32 start, U32 count) const noexcept
{
    const U32 length = Length();
    if (start >= length)
        return BasicString();
    if (count > length - start)
        count = length - start;
    return Substring(start, start + count);
}

template <class Char>
U32 BasicString<Char>::Replace(Char from, Char to, U32 start) noexcept
{
    const U32 length = Length();
    if (length == 0 || from == to || start >= length)
        return 0;
    U32 replaced = 0;
    for (U32 i = start; i < length; ++i)
    {
        if (mBuffer->Text()[i] != from)
            continue;
        if (replaced == 0 && !MakeUnique())
            return 0;
        mBuffer->Text()[i] = to;
        ++replaced;
    }
    return replaced;
}

template <class Char>
U32 BasicString<Char>::MoveText(U32 to, U32 from, U32 count) noexcept
{
    const U32 length = Length();
    if (to == from || to >= length || from >= length)
        return 0;
    const U32 highest = to > from ? to : from;
    if (count > length - highest)
        count = length - highest;
    if (count == 0 || !MakeUnique())
        return 0;
    std::memmove(mBuffer->Text() + to, mBuffer->Text() + from, size_t(count) * sizeof(Char));
    return count;
}

template <class Char>
bool BasicString<Char>::Resize(U32 n, Char fill) noexcept
{
    if (!mBuffer)
        return InitFilled(n, fill);
    if (n == 0)
    {
        Release();
        return true;
    }
    const U32 length = mBuffer->length;
    if (n == length)
        return true;
    Buffer* fresh = NewBuffer(n + 1);
    if (!fresh)
        return false;
    const U32 kept = length < n ? length : n;
    std::memcpy(fresh->Text(), mBuffer->Text(), size_t(kept) * sizeof(Char));
    for (U32 i = kept; i < n; ++i)
        fresh->Text()[i] = fill;
    Release();
    mBuffer = fresh;
    SetLength(n);
    return true;
}

template <class Char>
template <class T>
bool BasicString<Char>::AppendNumber(T value) noexcept
{
    Char text[64];
    ToString(value, text, 64);
    return Append(text, ALL);
}

#define VORN_STRING_APPEND_INT(T)                                                                            \
    template <class Char>                                                                                    \
    bool BasicString<Char>::AppendInt(T value) noexcept                                                      \
    {                                                                                                        \
        return AppendNumber(value);                                                                          \
    }
VORN_STRING_APPEND_INT(S8)
VORN_STRING_APPEND_INT(U8)
VORN_STRING_APPEND_INT(S16)
VORN_STRING_APPEND_INT(U16)
VORN_STRING_APPEND_INT(S32)
VORN_STRING_APPEND_INT(U32)
VORN_STRING_APPEND_INT(S64)
VORN_STRING_APPEND_INT(U64)
#undef VORN_STRING_APPEND_INT

template <class Char>
bool BasicString<Char>::AppendFloat(F32 value) noexcept
{
    Char text[32];
    FloatToString(value, text, 32, 4, false);
    return Append(text, ALL);
}

template <class Char>
bool BasicString<Char>::AppendFloat(F64 value) noexcept
{
    Char text[32];
    FloatToString(value, text, 32, 4, false);
    return Append(text, ALL);
}

template <class Char>
bool BasicString<Char>::Format(const Char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    S32 length;
    if constexpr (sizeof(Char) == 1)
        length = FormatStringV(nullptr, 0, format, args);
    else
        length = FormatStringWV(nullptr, 0, format, args);
    va_end(args);
    if (length <= 0)
    {
        Release();
        return length == 0;
    }
    if (!ReserveMore(static_cast<U32>(length) > Length() ? static_cast<U32>(length) - Length() : 0, false))
        return false;
    va_start(args, format);
    if constexpr (sizeof(Char) == 1)
        FormatStringV(mBuffer->Text(), static_cast<U32>(length) + 1, format, args);
    else
        FormatStringWV(mBuffer->Text(), static_cast<U32>(length) + 1, format, args);
    va_end(args);
    mBuffer->length = static_cast<U32>(length);
    return true;
}

template class BasicString<char>;
template class BasicString<WChar>;

S32 FindSubstring(const char* text, U32 length, const char* pattern) noexcept
{
    const size_t patternLength = std::strlen(pattern);
    if (patternLength == 0 || length == 0)
        return 0;
    for (U32 i = 0; i + patternLength <= length; ++i)
    {
        if (std::memcmp(text + i, pattern, patternLength) == 0)
            return static_cast<S32>(i);
    }
    return -1;
}
} // namespace Vorn
