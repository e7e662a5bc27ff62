#pragma once

// The copy-on-write string of the library, narrow and wide. The text lives in a shared buffer taken
// from the string's allocator through the memory manager; copies share it and the last string that
// lets it go frees it. A string object is one thread's at a time, but strings on different threads
// may share a buffer: its count is atomic and a shared buffer is never written.

#include "vorn/memory/Allocation.hpp"

#include <atomic>
#include <cstring>

namespace Vorn
{
// The copy-on-write string of the library, narrow (char) and wide (16-bit). The text lives in a
// shared buffer: an atomic reference count, the length, the capacity (terminator included), then
// the text and its terminator, with 4 spare bytes after the capacity. Copies share the buffer; a
// buffer shared by more than one string is never written, so every change first makes it unshared.
// The empty string has no buffer, or one of length 0; both behave alike. A failed allocation leaves
// the string as it was and the operation answers false.
template <class Char>
class BasicString
{
public:
    // A count of -1 means "to the end of the text".
    static constexpr U32 ALL = ~U32(0);

    BasicString() noexcept = default;
    explicit BasicString(Allocator* allocator, bool ownsMemory = true) noexcept
        : mHandle(allocator, ownsMemory)
    {
    }
    BasicString(const Char* text) noexcept { Assign(text, ALL); }
    BasicString(const Char* text, U32 count) noexcept { Assign(text, count); }
    // A string of one character, in a buffer with room for it and the terminator.
    static BasicString FromChar(Char c) noexcept
    {
        BasicString text;
        text.InitFilled(1, c);
        return text;
    }
    BasicString(const BasicString& other) noexcept : mHandle(other.mHandle), mBuffer(other.mBuffer)
    {
        AddRef();
    }
    BasicString(BasicString&& other) noexcept : mHandle(other.mHandle), mBuffer(other.mBuffer)
    {
        other.mBuffer = nullptr;
    }
    // Most strings (a result's empty error feed) never get a buffer: nothing to call for them.
    ~BasicString()
    {
        if (mBuffer)
            Release();
    }

    // Shares the other's buffer; this string keeps its own allocator and flag.
    BasicString& operator=(const BasicString& other) noexcept;
    BasicString& operator=(BasicString&& other) noexcept;
    BasicString& operator=(const Char* text) noexcept
    {
        Assign(text, ALL);
        return *this;
    }

    // Replaces the text with count characters (-1: measured); null empties the string. The source
    // may lie inside this string's own text.
    bool Assign(const Char* text, U32 count = ALL) noexcept;
    bool Append(const Char* text, U32 count) noexcept
    {
        // Room in an unshared buffer for a text from elsewhere: the common case of building a line.
        if (mBuffer && text && count != ALL && mBuffer->capacity > U64(mBuffer->length) + count &&
            (text < mBuffer->Text() || text >= mBuffer->Text() + mBuffer->capacity) &&
            mBuffer->refs.load(std::memory_order_acquire) == 1)
        {
            std::memcpy(mBuffer->Text() + mBuffer->length, text, size_t(count) * sizeof(Char));
            SetLength(mBuffer->length + count);
            return true;
        }
        return AppendSlow(text, count);
    }
    bool Append(const Char* text) noexcept { return Append(text, ALL); }
    bool Append(const BasicString& other) noexcept;
    bool Append(Char c) noexcept { return Append(&c, 1); }
    BasicString& operator+=(const Char* text) noexcept
    {
        Append(text, ALL);
        return *this;
    }
    BasicString& operator+=(const BasicString& other) noexcept
    {
        Append(other);
        return *this;
    }
    BasicString& operator+=(Char c) noexcept
    {
        Append(&c, 1);
        return *this;
    }

    // Decimal text of an integer; a float with 4 fraction digits, trailing zeros dropped.
    bool AppendInt(S8 value) noexcept;
    bool AppendInt(U8 value) noexcept;
    bool AppendInt(S16 value) noexcept;
    bool AppendInt(U16 value) noexcept;
    bool AppendInt(S32 value) noexcept;
    bool AppendInt(U32 value) noexcept;
    bool AppendInt(S64 value) noexcept;
    bool AppendInt(U64 value) noexcept;
    bool AppendFloat(F32 value) noexcept;
    bool AppendFloat(F64 value) noexcept;

    // printf-style formatting into the string, replacing its text.
    bool Format(const Char* format, ...) noexcept;

    // An unshared buffer with room for n characters (n more, keeping the text or not).
    bool Reserve(U32 n) noexcept;
    bool ReserveMore(U32 n, bool keepText) noexcept;
    // n copies of the character; 0 gives no buffer.
    bool InitFilled(U32 n, Char c) noexcept;
    // Drops this string's reference; the last one frees the buffer.
    void Release() noexcept;
    void Clear() noexcept { Release(); }

    U32 Length() const noexcept { return mBuffer ? mBuffer->length : 0; }
    U32 Capacity() const noexcept { return mBuffer ? mBuffer->capacity : 0; }
    bool IsEmpty() const noexcept { return !mBuffer || mBuffer->length == 0; }
    // The text; an empty string answers a static empty text.
    const Char* CStr() const noexcept { return mBuffer ? mBuffer->Text() : EmptyText(); }
    // The text, giving a string without a buffer an empty one first (null when that fails).
    const Char* CStrWithBuffer() noexcept;
    // Writable access: makes the buffer unshared first (null when that fails).
    Char* At(U32 pos) noexcept;
    const Char& operator[](U32 pos) const noexcept { return CStr()[pos]; }

    static int Compare(const Char* a, U32 aLength, const Char* b, U32 bLength) noexcept;
    int Compare(const BasicString& other) const noexcept
    {
        return Compare(CStr(), Length(), other.CStr(), other.Length());
    }
    bool operator==(const BasicString& other) const noexcept { return Compare(other) == 0; }
    bool operator!=(const BasicString& other) const noexcept { return Compare(other) != 0; }
    bool operator<(const BasicString& other) const noexcept { return Compare(other) < 0; }
    bool operator==(const Char* text) const noexcept;

    S32 Find(Char c, U32 start = 0) const noexcept;
    S32 Find(const Char* text, U32 start = 0) const noexcept;
    S32 FindLast(Char c, U32 start = 0) const noexcept;
    S32 FindLast(const Char* text, U32 start = 0) const noexcept;

    void Erase(U32 pos, U32 count = ALL) noexcept;
    // Characters start to end - 1 (end -1: the length), on the default allocator.
    BasicString Substring(U32 start, U32 end = ALL) const noexcept;
    BasicString Mid(U32 start, U32 count) const noexcept;
    U32 Replace(Char from, Char to, U32 start = 0) noexcept;
    U32 MoveText(U32 to, U32 from, U32 count) noexcept;
    bool Resize(U32 n, Char fill) noexcept;

    Allocator* GetAllocator() const noexcept { return mHandle.allocator; }
    bool OwnsMemory() const noexcept { return mHandle.ownsMemory; }
    // The number of strings sharing the buffer (0 without one).
    S32 ShareCount() const noexcept { return mBuffer ? mBuffer->refs.load(std::memory_order_relaxed) : 0; }
    const void* BufferAddress() const noexcept { return mBuffer; }

private:
    struct Buffer
    {
        std::atomic<S32> refs;
        U32 length;
        U32 capacity;

        Char* Text() noexcept { return reinterpret_cast<Char*>(this + 1); }
        const Char* Text() const noexcept { return reinterpret_cast<const Char*>(this + 1); }
    };
    static_assert(sizeof(Buffer) == 12);

    static const Char* EmptyText() noexcept
    {
        static const Char empty[1] = {0};
        return empty;
    }

    void AddRef() noexcept
    {
        if (mBuffer)
            mBuffer->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Buffer* NewBuffer(U32 capacity) noexcept;
    void FreeBuffer(Buffer* buffer) noexcept;
    void SetLength(U32 n) noexcept
    {
        mBuffer->length = n;
        mBuffer->Text()[n] = 0;
    }
    bool AppendSlow(const Char* text, U32 count) noexcept;
    bool MakeUnique() noexcept { return mBuffer ? ReserveMore(0, true) : true; }
    template <class T>
    bool AppendNumber(T value) noexcept;

    AllocatorHandle mHandle;
    Buffer* mBuffer = nullptr;
};

template <class Char>
BasicString<Char> operator+(const BasicString<Char>& left, const BasicString<Char>& right) noexcept
{
    BasicString<Char> result(left);
    result.Append(right);
    return result;
}

template <class Char>
BasicString<Char> operator+(const BasicString<Char>& left, const Char* right) noexcept
{
    BasicString<Char> result(left);
    result.Append(right);
    return result;
}

using String = BasicString<char>;
using WString = BasicString<WChar>;

extern template class BasicString<char>;
extern template class BasicString<WChar>;

// Position of the first occurrence of the pattern in the text of the given length, or -1; an empty
// pattern or an empty text answers 0.
S32 FindSubstring(const char* text, U32 length, const char* pattern) noexcept;
} // namespace Vorn
