#pragma once

// The bit stream every packet is built and parsed in: the wire format peers share bit for bit. A
// stream owns the buffer it allocated (one given to it stays the giver's); one thread at a time
// writes or reads a stream.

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
    BitStream(U32 sizeInBytes, U8* buffer) noexcept { Attach(sizeInBytes, buffer); }
    // Reads the caller's buffer, which holds readableBits bits.
    BitStream(U32 sizeInBytes, U32 readableBits, U8* buffer) noexcept
    {
        Attach(sizeInBytes, readableBits, buffer);
    }
    // Inline even on the unwinding path, where a call would give the stream's address away.
    [[gnu::always_inline]] virtual ~BitStream() { Release(); }
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    // The set-ups of the constructors; none frees a buffer the stream owns (Release does). The
    // small members are inline, as are the usual fields below: a stream that lives on the stack
    // then stays in registers.
    EResult Allocate(U32 sizeInBytes) noexcept;
    EResult Attach(U32 sizeInBytes, U8* buffer) noexcept
    {
        mData = buffer;
        mCapacityBits = buffer ? sizeInBytes * 8 : 0;
        mReadPosition = mWritePosition = 0;
        mOwnsBuffer = false;
        return EResult::Ok;
    }
    EResult Attach(U32 sizeInBytes, U32 readableBits, U8* buffer) noexcept
    {
        Attach(sizeInBytes, buffer);
        // The readable length can never lie beyond the buffer.
        mWritePosition = readableBits < mCapacityBits ? readableBits : mCapacityBits;
        return EResult::Ok;
    }
    EResult Reset() noexcept
    {
        mData = nullptr;
        mCapacityBits = mReadPosition = mWritePosition = 0;
        mOwnsBuffer = false;
        return EResult::Ok;
    }
    EResult Release() noexcept
    {
        if (mOwnsBuffer)
            FreeOwned(mData);
        return Reset();
    }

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
    // Zeroes the bits after the write position in its byte, so that the whole bytes up to the
    // written end hold only what was written: writes keep the bits they do not cover, and a buffer
    // that was never cleared or held an earlier packet would otherwise send those bits along.
    void ClearUnwrittenTail() noexcept
    {
        if (mWritePosition & 7)
            mData[mWritePosition >> 3] &= U8(0xFF00u >> (mWritePosition & 7));
    }

    bool WriteBit(bool value) noexcept
    {
        if (mWritePosition >= mCapacityBits)
            return false;
        const U8 mask = U8(0x80 >> (mWritePosition & 7));
        U8& byte = mData[mWritePosition >> 3];
        byte = value ? U8(byte | mask) : U8(byte & ~mask);
        ++mWritePosition;
        return true;
    }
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

    bool ReadBit(bool& value) noexcept
    {
        if (mReadPosition >= mWritePosition)
            return false;
        value = (mData[mReadPosition >> 3] & (0x80 >> (mReadPosition & 7))) != 0;
        ++mReadPosition;
        return true;
    }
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
    bool WriteU8(U8 value) noexcept { return WriteField(value); }
    bool WriteU16(U16 value) noexcept { return WriteField(value); }
    bool WriteU32(U32 value) noexcept { return WriteField(value); }
    bool WriteU64(U64 value) noexcept;
    // A run of whole 32-bit fields, the bytes WriteU32 would write field by field; nothing is
    // written when the whole run does not fit.
    bool WriteU32s(const U32* values, U32 count) noexcept;
    // The low `bits` bits (0 to 32) of the value, most significant first; false, writing nothing,
    // when they do not fit.
    bool WriteBitField(U32 value, U32 bits) noexcept { return bits == 0 || WriteCode(value, bits); }
    bool WriteCompressedU16(U16 value) noexcept;
    bool WriteCompressedU32(U32 value) noexcept;
    bool ReadU8(U8& value) noexcept { return ReadField(value); }
    bool ReadU16(U16& value) noexcept { return ReadField(value); }
    bool ReadU32(U32& value) noexcept { return ReadField(value); }
    bool ReadU64(U64& value) noexcept;
    // Reads what WriteBitField wrote; false, reading nothing, when fewer bits are left.
    bool ReadBitField(U32& value, U32 bits) noexcept;
    bool ReadCompressedU16(U16& value) noexcept;
    bool ReadCompressedU32(U32& value) noexcept;

private:
    // Fields of 8, 16 and 32 bits are written inline while a byte beyond the field lies in the
    // buffer, and read inline while eight written bytes lie ahead; the rest take the general way,
    // which is given the buffer and positions rather than the stream, so that the stream's
    // address never leaves an inline caller and a run of fields keeps the positions in registers. A write
    // merges the field into the first and last bytes it touches (the bytes between are whole field bytes) and
    // stores the first byte apart from the others: the next field's first byte is this field's last, and
    // reading it back from a store that holds it whole costs no stall.
    template <class T>
    bool WriteField(T value) noexcept
    {
        constexpr U32 bits = 8 * sizeof(T);
        const U32 position = mWritePosition;
        if (mCapacityBits - position < bits + 8)
        {
            if (!WriteWholeAt(mData, mCapacityBits, position, bits, value))
                return false;
            mWritePosition = position + bits;
            return true;
        }
        U8* out = mData + (position >> 3);
        const U32 above = position & 7;               // the bits of the first byte before the field
        const U32 keepLow = 0xFFu >> above;           // the bits of the last byte after it
        const U64 placed = U64(value) << (8 - above); // the field in the bits from out[0] on
        // The bytes after the first take the field's low bits and the last byte's own; they do
        // not depend on the first byte, so one field's store never waits on the one before.
        T rest = T(T(placed) | (out[bits / 8] & keepLow));
        if constexpr (bits == 16)
            rest = __builtin_bswap16(rest);
        else if constexpr (bits == 32)
            rest = __builtin_bswap32(rest);
        const U8 first = U8((out[0] & ~keepLow) | U32(placed >> bits));
        __builtin_memcpy(out + 1, &rest, sizeof(T));
        out[0] = first;
        mWritePosition = position + bits;
        return true;
    }
    template <class T>
    bool ReadField(T& value) noexcept
    {
        constexpr U32 bits = 8 * sizeof(T);
        const U32 position = mReadPosition;
        // Eight written bytes from the field's first byte hold the whole field.
        if (((mWritePosition + 7) >> 3) < (position >> 3) + 8)
        {
            U64 wide = 0;
            if (!ReadWholeAt(mData, mWritePosition, position, bits, wide))
                return false;
            value = T(wide);
            mReadPosition = position + bits;
            return true;
        }
        U64 word;
        __builtin_memcpy(&word, mData + (position >> 3), 8);
        value = T((__builtin_bswap64(word) << (position & 7)) >> (64 - bits));
        mReadPosition = position + bits;
        return true;
    }
    bool WriteSigned(S64 value, U32 bitCount, U32 width) noexcept;
    bool ReadSigned(S64& value, U32 bitCount) noexcept;
    template <class T>
    bool ReadNarrow(T& value, U32 bitCount) noexcept;
    // An integer of 8 to 64 whole bits at the position, big-endian; false when it does not fit
    // (writes) or passes the written end (reads).
    static bool WriteWholeAt(U8* data, U32 capacityBits, U32 position, U32 bits, U64 value) noexcept;
    static bool ReadWholeAt(const U8* data, U32 writePosition, U32 position, U32 bits, U64& value) noexcept;
    static U32 CompressedBits(const U8* bytes, U32 byteCount, bool isUnsigned) noexcept;
    // The low `bits` bits of the code (at most 33), most significant first, as one field.
    bool WriteCode(U64 code, U32 bits) noexcept;
    // The 64 bits from the read position (at least 57 of them the stream's), when eight written
    // bytes lie ahead.
    bool PeekWord(U64& word) const noexcept;
    static void ReadAt(const U8* data, U32 writePosition, U32 position, U8* destination, U32 bitCount,
                       bool rightAligned) noexcept;
    static void FreeOwned(U8* data) noexcept;

    U8* mData = nullptr;
    U32 mCapacityBits = 0;
    U32 mReadPosition = 0;
    U32 mWritePosition = 0;
    bool mOwnsBuffer = false;
};
} // namespace nimbral
