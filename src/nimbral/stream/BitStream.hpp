#pragma once

#include "nimbral/base/EResult.hpp"

namespace nimbral
{
// The buffer every packet is built and parsed in: values packed at bit granularity, most
// significant bit first within each byte, multi-byte integers big-endian. This layout is the wire
// format peers share bit for bit.
class BitStream
{
public:
    BitStream() noexcept = default;
    // Allocates and owns a buffer of the size.
    explicit BitStream(U32 sizeInBytes) noexcept;
    // Writes into the caller's buffer.
    BitStream(U32 sizeInBytes, U8* buffer) noexcept;
    // Reads the caller's buffer, which holds readableBits bits.
    BitStream(U32 sizeInBytes, U32 readableBits, U8* buffer) noexcept;
    virtual ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    // The set-ups of the constructors; none frees a buffer the stream owns (Release does).
    EResult Allocate(U32 sizeInBytes) noexcept;
    EResult Attach(U32 sizeInBytes, U8* buffer) noexcept;
    EResult Attach(U32 sizeInBytes, U32 readableBits, U8* buffer) noexcept;
    EResult Reset() noexcept;
    EResult Release() noexcept;

    // Either position may be set anywhere up to the capacity (false beyond it); reads never pass
    // the write position, wherever the read position stands.
    bool SetReadPosition(U32 bits) noexcept;
    bool SetWritePosition(U32 bits) noexcept;
    U32 GetReadPosition() const noexcept { return mReadPosition; }
    U32 GetWritePosition() const noexcept { return mWritePosition; }
    U32 GetCapacityBits() const noexcept { return mCapacityBits; }
    const U8* GetData() const noexcept { return mData; }
    U8* GetData() noexcept { return mData; }
    // The bits between the read and the write position; 0 when the read position has been set past
    // the written end (or the write position moved back below it), where every read fails.
    U32 GetUnreadBits() const noexcept
    {
        return mReadPosition < mWritePosition ? mWritePosition - mReadPosition : 0;
    }

    bool WriteBit(bool value) noexcept;
    // The source bytes in memory order; with right-aligned set a final partial byte gives its low bits.
    bool WriteBits(const U8* source, U32 bitCount, bool rightAligned = true) noexcept;
    // The compressed form: leading bytes equal to the match byte cost one bit each.
    bool WriteCompressed(const U8* bytes, U32 byteCount, bool isUnsigned) noexcept;
    // The text's bytes and its terminator, 8 bits each.
    bool WriteString(const char* text) noexcept;
    bool WriteBitStream(const BitStream& other) noexcept;
    // A compressed one-byte count (at most 255), then the bytes.
    bool WriteByteArray(const U8* bytes, U8 count) noexcept;
    static U32 ByteArrayBitBound(U32 count) noexcept { return 8 * count + 9; }
    // A sign bit, then the low bitCount bits of the magnitude. Nothing is written when the whole
    // field does not fit.
    bool WriteInt8(S8 value, U32 bitCount) noexcept { return WriteSigned(value, bitCount, 8); }
    bool WriteInt16(S16 value, U32 bitCount) noexcept { return WriteSigned(value, bitCount, 16); }
    bool WriteInt32(S32 value, U32 bitCount) noexcept { return WriteSigned(value, bitCount, 32); }
    bool WriteInt64(S64 value, U32 bitCount) noexcept { return WriteSigned(value, bitCount, 64); }

    bool ReadBit(bool& value) noexcept;
    bool ReadBits(U8* destination, U32 bitCount, bool rightAligned = true) noexcept;
    bool ReadCompressed(U8* destination, U32 byteCount, bool isUnsigned) noexcept;
    bool PeekBits(U8* destination, U32 bitCount, bool rightAligned, U32 offsetBits) const noexcept;
    // Up to a zero or maximum - 1 characters, always terminated; a maximum of 0 reads and writes
    // nothing and fails.
    bool ReadString(char* destination, U32 maximumLength) noexcept;
    bool ReadByteArray(U8* bytes, U8& count, U32 capacity) noexcept;
    bool ReadInt8(S8& value, U32 bitCount) noexcept;
    bool ReadInt16(S16& value, U32 bitCount) noexcept;
    bool ReadInt32(S32& value, U32 bitCount) noexcept;
    bool ReadInt64(S64& value, U32 bitCount) noexcept;

    // The usual field conventions: integers big-endian at full width, counts compressed.
    bool WriteU8(U8 value) noexcept { return WriteBits(&value, 8); }
    bool WriteU16(U16 value) noexcept;
    bool WriteU32(U32 value) noexcept;
    bool WriteU64(U64 value) noexcept;
    bool WriteCompressedU32(U32 value) noexcept;
    bool ReadU8(U8& value) noexcept { return ReadBits(&value, 8); }
    bool ReadU16(U16& value) noexcept;
    bool ReadU32(U32& value) noexcept;
    bool ReadU64(U64& value) noexcept;
    bool ReadCompressedU32(U32& value) noexcept;

private:
    bool WriteSigned(S64 value, U32 bitCount, U32 width) noexcept;
    bool ReadSigned(S64& value, U32 bitCount) noexcept;
    template <class T>
    bool ReadNarrow(T& value, U32 bitCount) noexcept;
    // An integer at full width, big-endian.
    template <class T>
    bool WriteWhole(T value) noexcept;
    template <class T>
    bool ReadWhole(T& value) noexcept;
    static U32 CompressedBits(const U8* bytes, U32 byteCount, bool isUnsigned) noexcept;
    void ReadAt(U32 position, U8* destination, U32 bitCount, bool rightAligned) const noexcept;

    U8* mData = nullptr;
    U32 mCapacityBits = 0;
    U32 mReadPosition = 0;
    U32 mWritePosition = 0;
    bool mOwnsBuffer = false;
};
} // namespace nimbral
