#pragma once

// The binary family of serializers: writers of either byte order and a reader of both, over a
// buffered stream each owns with its file, and the byte reversals they use. A reader allocates
// strings only for counts the file can still hold. One thread at a time uses a serializer, as its
// stream and id map are not locked.

#include "vorn/serial/BufferedStream.hpp"
#include "vorn/serial/Serializer.hpp"

namespace Vorn
{
class FileManager;

// Byte reversal of 16-, 32- and 64-bit values and of 16- and 32-bit arrays in place.
U16 SwapBytes16(U16 value) noexcept;
U32 SwapBytes32(U32 value) noexcept;
U64 SwapBytes64(U64 value) noexcept;
void SwapBytes16(U16* values, U32 count) noexcept;
void SwapBytes32(U32* values, U32 count) noexcept;

// Writes the binary form: a 20-byte header ("<Binary>", 6 zero bytes, "L" or "B", the major version
// as one byte, the minor version as 32 bits), then each value in the writer's byte order. Strings
// are a 32-bit little-endian count and the characters (wide ones 2 bytes each, little-endian), in
// either byte order. Names are not written.
class BinarySerializerWriter : public Serializer
{
public:
    explicit BinarySerializerWriter(FileManager* manager = nullptr, Allocator* allocator = nullptr) noexcept
        : BinarySerializerWriter(false, manager, allocator)
    {
    }
    ~BinarySerializerWriter() override { Close(); }

    // Creates the file anew unless flags hold 16 (open an existing file instead).
    bool Open(const char* path, U32 flags = 0) noexcept override;
    void Close() noexcept override;

    VORN_SERIALIZER_VALUE_OVERRIDES
    void SetNextNameW(const WChar*) noexcept override {}
    void SetNextName(const char*) noexcept override {}
    Allocator* GetAllocator() const noexcept override { return mAllocator; }

    bool IsBigEndian() const noexcept { return mBigEndian; }

protected:
    BinarySerializerWriter(bool bigEndian, FileManager* manager, Allocator* allocator) noexcept;

private:
    template <class T>
    U32 WriteValue(T value) noexcept;
    template <class T>
    U32 WriteArray(const T* values, U32 count) noexcept;

    BufferedStreamWriter mStream;
    Allocator* mAllocator;
    bool mBigEndian;
};

class BinarySerializerWriterBE : public BinarySerializerWriter
{
public:
    explicit BinarySerializerWriterBE(FileManager* manager = nullptr, Allocator* allocator = nullptr) noexcept
        : BinarySerializerWriter(true, manager, allocator)
    {
    }
};

// Reads either byte order (and the older "<BinarySerializer>" header, as major version 100),
// reversing multi-byte values of a big-endian file. A string longer than the caller's capacity
// yields its first characters and the rest is skipped, so the next value reads from its own start.
class BinarySerializerReader : public Serializer
{
public:
    explicit BinarySerializerReader(FileManager* manager = nullptr, Allocator* allocator = nullptr) noexcept;
    ~BinarySerializerReader() override { Close(); }

    // False with Corrupted as the current error for an unknown header.
    bool Open(const char* path, U32 flags = 1) noexcept override;
    void Close() noexcept override;

    VORN_SERIALIZER_VALUE_OVERRIDES
    void SetNextNameW(const WChar*) noexcept override {}
    void SetNextName(const char*) noexcept override {}
    Allocator* GetAllocator() const noexcept override { return mAllocator; }

    bool IsBigEndian() const noexcept { return mSwap; }

private:
    template <class T>
    U32 ReadValue(T& value) noexcept;
    template <class T>
    U32 ReadArray(T* values, U32 count) noexcept;
    // The stored count, checked against what the file still holds before anything is allocated.
    template <class Char>
    Char* ReadString(Char* text, U32 capacity) noexcept;

    BufferedStreamReader mStream;
    Allocator* mAllocator;
    bool mSwap = false;
};
} // namespace Vorn
