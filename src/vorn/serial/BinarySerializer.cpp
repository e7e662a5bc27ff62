/*
 * Writes and reads a flat binary form behind a 20-byte header that gives the byte order. The
 * stream holds no names or types, so a reader must make the same Serialize calls in the same order
 * as the writer did. Numbers are stored in the machine's order, taken as little-endian, and
 * reversed when the header says 'B'; string counts, characters and raw bytes are never reversed.
 * Open comes first, as it leaves the stream just after the header.
 */
#include "vorn/serial/BinarySerializer.hpp"

#include "vorn/base/CString.hpp"
#include "vorn/files/File.hpp"
#include "vorn/memory/Allocation.hpp"
#include "vorn/system/Error.hpp"

#include <bit>
#include <cstring>
#include <type_traits>

namespace Vorn
{
// The shift is done in int and the cast drops what runs over: 0x1234 gives 0x123412, cut to
// 0x3412.
U16 SwapBytes16(U16 value) noexcept
{
    return U16(value >> 8 | value << 8);
}

U32 SwapBytes32(U32 value) noexcept
{
    return __builtin_bswap32(value);
}

U64 SwapBytes64(U64 value) noexcept
{
    return __builtin_bswap64(value);
}

void SwapBytes16(U16* values, U32 count) noexcept
{
    for (U32 i = 0; i < count; ++i)
        values[i] = SwapBytes16(values[i]);
}

void SwapBytes32(U32* values, U32 count) noexcept
{
    for (U32 i = 0; i < count; ++i)
        values[i] = SwapBytes32(values[i]);
}

namespace
{
constexpr U32 HEADER_SIZE = 20;

// Maps a size to the unsigned type of that width. Other sizes than 2, 4 and 8 have no definition,
// so Reverse does not compile for them.
template <size_t Size>
struct BitsOf;
template <>
struct BitsOf<2>
{
    using Type = U16;
};
template <>
struct BitsOf<4>
{
    using Type = U32;
};
template <>
struct BitsOf<8>
{
    using Type = U64;
};

// Swaps the bytes of a number, floats included, by way of its bit pattern and with no numeric
// conversion: 1.0f, 0x3F800000, becomes the pattern 0x0000803F.
template <class T>
auto Reverse(T value)
{
    using Bits = typename BitsOf<sizeof(T)>::Type;
    const Bits bits = std::bit_cast<Bits>(value);
    if constexpr (sizeof(T) == 2)
        return std::bit_cast<T>(SwapBytes16(bits));
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(SwapBytes32(bits));
    else
        return std::bit_cast<T>(SwapBytes64(bits));
}

} // namespace

BinarySerializerWriter::BinarySerializerWriter(bool bigEndian, FileManager* manager,
                                               Allocator* allocator) noexcept
    : Serializer(true), mStream(manager, allocator),
      mAllocator(allocator ? allocator : GetDefaultAllocator()), mBigEndian(bigEndian)
{
    mMajorVersion = SERIALIZER_MAJOR_VERSION;
    mMinorVersion = GetDefaultMinorVersion(SerializerFamily::Binary);
}

bool BinarySerializerWriter::Open(const char* path, U32 flags) noexcept
{
    // A path adds 6, which contains the 4, so this test decides only for a null path.
    if (!(flags & FILE_OPEN_EXISTING))
        flags |= 4;
    if (path)
        flags |= 6;
    if (!mStream.Open(path, flags))
        return false;
    // Tag in bytes 0 to 7, zeros in 8 to 13, order in 14, major version in 15, minor version in 16
    // to 19. The minor version stays in machine order even in a big-endian file, and the reader
    // takes it back the same way.
    U8 header[HEADER_SIZE] = {'<', 'B', 'i', 'n', 'a', 'r', 'y', '>'};
    header[14] = mBigEndian ? 'B' : 'L';
    header[15] = U8(mMajorVersion);
    std::memcpy(header + 16, &mMinorVersion, 4);
    return mStream.Write(header, HEADER_SIZE) == HEADER_SIZE;
}

void BinarySerializerWriter::Close() noexcept
{
    mStream.Close();
}

template <class T>
U32 BinarySerializerWriter::WriteValue(T value) noexcept
{
    if constexpr (sizeof(T) > 1)
        if (mBigEndian)
            value = Reverse(value);
    return mStream.Write(&value, sizeof(T));
}

template <class T>
U32 BinarySerializerWriter::WriteArray(const T* values, U32 count) noexcept
{
    if (!values)
        return 0;
    if (sizeof(T) == 1 || !mBigEndian)
        return mStream.Write(values, U32(count * sizeof(T)));
    U32 written = 0;
    // The array is const and cannot be reversed in place, so each value goes through WriteValue's
    // copy. The sum is in bytes: three U32 values give 12.
    for (U32 i = 0; i < count; ++i)
        written += WriteValue(values[i]);
    return written;
}

const WChar* BinarySerializerWriter::SerializeWideCString(const WChar* text) noexcept
{
    SerializeWideString(const_cast<WChar*>(text), U32(StrLen(text)));
    return text;
}

WChar* BinarySerializerWriter::SerializeWideString(WChar* text, U32 count) noexcept
{
    if (count == ANY_LENGTH)
        count = U32(StrLen(text));
    // The count is in characters, without a terminator, and is not reversed for big-endian files;
    // ReadString relies on both. "abc" takes 4 + 6 bytes here and 4 + 3 in SerializeString.
    mStream.Write4(&count);
    // Wide characters stay little-endian in either byte order.
    mStream.Write(text, count * 2);
    return text;
}

const char* BinarySerializerWriter::SerializeCString(const char* text) noexcept
{
    SerializeString(const_cast<char*>(text), U32(StrLen(text)));
    return text;
}

char* BinarySerializerWriter::SerializeString(char* text, U32 count) noexcept
{
    if (count == ANY_LENGTH)
        count = U32(StrLen(text));
    mStream.Write4(&count);
    mStream.Write(text, count);
    return text;
}

U32 BinarySerializerWriter::SerializeBool(bool& value) noexcept
{
    return mStream.WriteByte(value ? 1 : 0);
}

U32 BinarySerializerWriter::SerializeBoolArray(bool* values, U32 count) noexcept
{
    U32 written = 0;
    // Read as U8 because a bool holding anything but 0 or 1 may not be read as one; a nonzero byte
    // is stored as 1.
    for (U32 i = 0; values && i < count; ++i)
        written += mStream.WriteByte(reinterpret_cast<const U8*>(values)[i] ? 1 : 0);
    return written;
}

// Defines the pair of methods, one value and an array, for a number kind. Its type must have 1, 2,
// 4 or 8 bytes, the sizes WriteValue can handle.
#define VORN_DEFINE_WRITE(Name, T)                                                                           \
    U32 BinarySerializerWriter::Serialize##Name(T& value) noexcept                                           \
    {                                                                                                        \
        return WriteValue(value);                                                                            \
    }                                                                                                        \
    U32 BinarySerializerWriter::Serialize##Name##Array(T* values, U32 count) noexcept                        \
    {                                                                                                        \
        return WriteArray(values, count);                                                                    \
    }
VORN_SERIALIZER_NUMBER_KINDS(VORN_DEFINE_WRITE)
#undef VORN_DEFINE_WRITE

U32 BinarySerializerWriter::SerializeBytes(void* data, U32 count) noexcept
{
    return data ? mStream.Write(data, count) : 0;
}

BinarySerializerReader::BinarySerializerReader(FileManager* manager, Allocator* allocator) noexcept
    : Serializer(false), mStream(manager, allocator),
      mAllocator(allocator ? allocator : GetDefaultAllocator())
{
}

bool BinarySerializerReader::Open(const char* path, U32 flags) noexcept
{
    if (!mStream.Open(path, flags))
        return false;
    U8 header[HEADER_SIZE] = {};
    const U32 got = mStream.Read(header, HEADER_SIZE);
    // A file with a higher major version is refused, a lower one accepted.
    if (got == HEADER_SIZE && std::memcmp(header, "<Binary>", 8) == 0 &&
        (header[14] == 'L' || header[14] == 'B') && header[15] <= SERIALIZER_MAJOR_VERSION)
    {
        mSwap = header[14] == 'B';
        mMajorVersion = header[15];
        std::memcpy(&mMinorVersion, header + 16, 4);
        return true;
    }
    // The other accepted header is also 20 bytes long: an 18-character tag, 'd' and the order. It
    // carries no version, so fixed ones are set.
    if (got == HEADER_SIZE && std::memcmp(header, "<BinarySerializer>", 18) == 0 && header[18] == 'd' &&
        (header[19] == 'L' || header[19] == 'B'))
    {
        mSwap = header[19] == 'B';
        mMajorVersion = 100;
        mMinorVersion = 0;
        return true;
    }
    mStream.Close();
    // Set after Close, so that closing cannot replace the error.
    SetError(ERROR_CORRUPTED);
    return false;
}

void BinarySerializerReader::Close() noexcept
{
    mStream.Close();
}

template <class T>
U32 BinarySerializerReader::ReadValue(T& value) noexcept
{
    T read;
    const U32 got = mStream.Read(&read, sizeof(T));
    if (got != sizeof(T))
        return got; // a short read leaves the value as it was
    if constexpr (sizeof(T) > 1)
        if (mSwap)
            read = Reverse(read);
    value = read;
    return got;
}

template <class T>
U32 BinarySerializerReader::ReadArray(T* values, U32 count) noexcept
{
    if (!values)
        return 0;
    const U32 got = mStream.Read(values, U32(count * sizeof(T)));
    // Only whole elements are reversed: 10 bytes of U32 values make two, and the third holds 2 raw
    // bytes.
    if constexpr (sizeof(T) > 1)
        if (mSwap)
            for (U32 i = 0; i < got / sizeof(T); ++i)
                values[i] = Reverse(values[i]);
    return got;
}

// Keeps at most `capacity` characters; a buffer passed in needs one more for the terminator.
// Stored 10 with capacity 4 reads 4, ends the text at index 4 and skips 6, so the next read starts
// after the string. A null `text` asks for a new block, which the caller owns. Null comes back
// when the count cannot be read, the file is too short or the allocation fails.
template <class Char>
Char* BinarySerializerReader::ReadString(Char* text, U32 capacity) noexcept
{
    U32 stored = 0;
    if (mStream.Read(&stored, 4) != 4)
        return nullptr;
    // 64 bits, because 0xFFFFFFFF wide characters come to 0x1FFFFFFFE bytes, more than a U32
    // holds.
    const U64 bytes = U64(stored) * sizeof(Char);
    if (!mStream.Holds(bytes))
    {
        // A count the file cannot hold: the string takes the rest of the file and nothing is
        // allocated for it.
        mStream.Skip(bytes);
        return nullptr;
    }
    const U32 count = stored < capacity ? stored : capacity;
    if (!text)
    {
        text = Allocate<Char>(KIND_ALLOC, size_t(count) + 1, mAllocator);
        if (!text)
        {
            // Skips the string all the same, so that later reads stay in step.
            mStream.Skip(bytes);
            return nullptr;
        }
    }
    const U32 got = mStream.Read(text, U32(count * sizeof(Char)));
    text[got / sizeof(Char)] = 0;
    mStream.Skip(U64(stored - count) * sizeof(Char));
    return text;
}

const WChar* BinarySerializerReader::SerializeWideCString(const WChar* text) noexcept
{
    // Skipped: read into no room at all.
    WChar none[1];
    ReadString(none, 0);
    return text;
}

WChar* BinarySerializerReader::SerializeWideString(WChar* text, U32 count) noexcept
{
    return ReadString(text, count);
}

const char* BinarySerializerReader::SerializeCString(const char* text) noexcept
{
    // The buffer must not be null, or ReadString would allocate one. With capacity 0 it takes just
    // the terminator.
    char none[1];
    ReadString(none, 0);
    return text;
}

char* BinarySerializerReader::SerializeString(char* text, U32 count) noexcept
{
    return ReadString(text, count);
}

U32 BinarySerializerReader::SerializeBool(bool& value) noexcept
{
    U8 byte = 0;
    if (!mStream.ReadByte(byte))
        return 0;
    value = byte != 0;
    return 1;
}

U32 BinarySerializerReader::SerializeBoolArray(bool* values, U32 count) noexcept
{
    U32 got = 0;
    // `got` grows only after a byte was read, so it counts the values set, and the rest stay
    // untouched.
    for (U8 byte = 0; values && got < count && mStream.ReadByte(byte); ++got)
        values[got] = byte != 0;
    return got;
}

#define VORN_DEFINE_READ(Name, T)                                                                            \
    U32 BinarySerializerReader::Serialize##Name(T& value) noexcept                                           \
    {                                                                                                        \
        return ReadValue(value);                                                                             \
    }                                                                                                        \
    U32 BinarySerializerReader::Serialize##Name##Array(T* values, U32 count) noexcept                        \
    {                                                                                                        \
        return ReadArray(values, count);                                                                     \
    }
VORN_SERIALIZER_NUMBER_KINDS(VORN_DEFINE_READ)
#undef VORN_DEFINE_READ

U32 BinarySerializerReader::SerializeBytes(void* data, U32 count) noexcept
{
    return data ? mStream.Read(data, count) : 0;
}
} // namespace Vorn
