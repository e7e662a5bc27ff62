#include "nimbral/stream/BitStream.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral
{
namespace
{
// The stream is big-endian on the wire: a bit field is handled as the top bits of a 64-bit word
// whose bytes, swapped, are the buffer's bytes in order.
[[gnu::always_inline]] inline U64 LoadBig64(const U8* bytes) noexcept
{
    U64 word;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}

// The n bits (1 to 32) at bit s (0 to 7) of the 8 bytes from `in`, as the top bits of the result.
[[gnu::always_inline]] inline U64 TopBitsAt(const U8* in, U32 s, U32 n) noexcept
{
    return (LoadBig64(in) << s) & (~U64(0) << (64 - n));
}

// Stores the first `count` bytes (0 to 8) of the big-endian word at `out`, with at most two
// stores that may overlap.
[[gnu::always_inline]] inline void StoreBig(U8* out, U64 word, U32 count) noexcept
{
    const U64 bytes = __builtin_bswap64(word); // the first byte lowest
    if (count >= 4)
    {
        const U32 head = U32(bytes);
        const U32 tail = U32(bytes >> (8 * (count - 4)));
        std::memcpy(out, &head, 4);
        std::memcpy(out + count - 4, &tail, 4);
    }
    else if (count >= 2)
    {
        const U16 head = U16(bytes);
        const U16 tail = U16(bytes >> (8 * (count - 2)));
        std::memcpy(out, &head, 2);
        std::memcpy(out + count - 2, &tail, 2);
    }
    else if (count == 1)
    {
        out[0] = U8(bytes);
    }
}

// Writes the top n bits of `bits` (n from 1 to 57 - s) at bit s (0 to 7) of `out`, keeping the other
// bits of the first and last bytes it touches; no other byte is read or written. A field that starts
// inside a byte merges into that byte on its own: the byte was just stored by the field before, and
// keeping it apart lets the rest of this field's store go ahead without waiting for that one.
[[gnu::always_inline]] inline void PutTopBits(U8* out, U32 s, U64 bits, U32 n) noexcept
{
    const U32 end = s + n;
    const U32 touched = (end + 7) >> 3;
    const U64 field = (~U64(0) << (64 - n)) >> s;
    U64 word = (bits >> s) & field;
    if ((end & 7) != 0)
        word |= (U64(out[touched - 1]) << (64 - 8 * touched)) & ~field;
    if (s == 0)
    {
        StoreBig(out, word, touched);
        return;
    }
    const U8 first = U8(word >> 56);
    const U8 firstField = U8(field >> 56);
    if (touched == 1)
    {
        out[0] = U8((out[0] & ~firstField) | first);
        return;
    }
    StoreBig(out + 1, word << 8, touched - 1);
    out[0] = U8((out[0] & ~firstField) | first);
}
} // namespace

BitStream::BitStream(U32 sizeInBytes) noexcept
{
    Allocate(sizeInBytes);
}

EResult BitStream::Allocate(U32 sizeInBytes) noexcept
{
    mData = static_cast<U8*>(AllocateBytes(sizeInBytes));
    mCapacityBits = mData ? sizeInBytes * 8 : 0;
    mReadPosition = mWritePosition = 0;
    mOwnsBuffer = mData != nullptr;
    return EResult::Ok;
}

void BitStream::FreeOwned(U8* data) noexcept
{
    FreeBytes(data);
}

bool BitStream::SetReadPosition(U32 bits) noexcept
{
    if (bits > mCapacityBits)
        return false;
    mReadPosition = bits;
    return true;
}

bool BitStream::SetWritePosition(U32 bits) noexcept
{
    if (bits > mCapacityBits)
        return false;
    mWritePosition = bits;
    return true;
}

bool BitStream::WriteBits(const U8* source, U32 bitCount, bool rightAligned) noexcept
{
    if (bitCount > mCapacityBits - mWritePosition)
        return false;
    const U32 s = mWritePosition & 7;
    U8* out = mData + (mWritePosition >> 3);
    mWritePosition += bitCount;
    if (s == 0)
    {
        const U32 whole = bitCount >> 3;
        std::memcpy(out, source, whole);
        out += whole;
        source += whole;
        bitCount &= 7;
    }
    else
    {
        // A long run goes seven whole bytes of the field a step, taken from eight source bytes and
        // stored with one eight-byte store whose last byte the next step writes again: the steps
        // stop before that byte would be the field's last one, or the load would pass the source.
        // The loops below then go on from the last source byte taken, writing it again unchanged.
        const U32 sourceBytes = (bitCount + 7) >> 3;
        const U32 lastByte = (s + bitCount - 1) >> 3;
        if (lastByte > 8 && sourceBytes >= 8)
        {
            out[0] = U8((out[0] & ~(0xFFu >> s)) | (source[0] >> s));
            // Step k stores from byte 1 + 7k: while 8 + 7k < lastByte and 8 + 7k <= sourceBytes.
            const U32 byField = (lastByte - 2) / 7;
            const U32 bySource = (sourceBytes - 1) / 7;
            const U32 steps = byField < bySource ? byField : bySource;
            const U8* from = source;
            U8* to = out + 1;
            for (U32 k = 0; k < steps; ++k, from += 7, to += 7)
            {
                const U64 bytes = __builtin_bswap64(LoadBig64(from) << (8 - s));
                std::memcpy(to, &bytes, 8);
            }
            const U32 next = 1 + 7 * steps;
            out += next - 1;
            source += next - 1;
            bitCount -= 8 * (next - 1);
        }
        for (; bitCount >= 32; bitCount -= 32, out += 4, source += 4)
        {
            U32 word;
            std::memcpy(&word, source, 4);
            PutTopBits(out, s, U64(__builtin_bswap32(word)) << 32, 32);
        }
        for (; bitCount >= 8; bitCount -= 8, ++out)
            PutTopBits(out, s, U64(*source++) << 56, 8);
    }
    if (bitCount)
    {
        U8 b = *source;
        if (rightAligned)
            b = U8(b << (8 - bitCount));
        PutTopBits(out, s, U64(b) << 56, bitCount);
    }
    return true;
}

void BitStream::ReadAt(const U8* data, U32 writePosition, U32 position, U8* destination, U32 bitCount,
                       bool rightAligned) noexcept
{
    const U32 s = position & 7;
    const U8* in = data + (position >> 3);
    if (s == 0)
    {
        const U32 whole = bitCount >> 3;
        std::memcpy(destination, in, whole);
        destination += whole;
        in += whole;
        bitCount &= 7;
    }
    else
    {
        // Whole words while eight bytes of the written part lie ahead, then byte by byte. Long runs
        // take seven bytes a step with one eight-byte store, whose last byte the next step writes
        // again, while the destination has room for eight.
        const U8* wordEnd = data + ((writePosition + 7) >> 3);
        // Step k loads from in + 7k: while 64 + 56k bits are left and 8 + 7k bytes lie ahead.
        const U64 ahead = wordEnd > in ? U64(wordEnd - in) : 0;
        const U64 byBits = bitCount >= 64 ? (bitCount - 64) / 56 + 1 : 0;
        const U64 byBytes = ahead >= 8 ? (ahead - 8) / 7 + 1 : 0;
        const U32 steps = U32(byBits < byBytes ? byBits : byBytes);
        for (U32 k = 0; k < steps; ++k, in += 7, destination += 7)
        {
            const U64 bytes = __builtin_bswap64(LoadBig64(in) << s);
            std::memcpy(destination, &bytes, 8);
        }
        bitCount -= 56 * steps;
        for (; bitCount >= 32 && wordEnd - in >= 8; bitCount -= 32, in += 4, destination += 4)
        {
            const U32 word = __builtin_bswap32(U32(TopBitsAt(in, s, 32) >> 32));
            std::memcpy(destination, &word, 4);
        }
        for (; bitCount >= 8; bitCount -= 8, ++in)
            *destination++ = U8(U8(in[0] << s) | (in[1] >> (8 - s)));
    }
    if (bitCount)
    {
        U8 b = U8(in[0] << s);
        if (s + bitCount > 8)
            b = U8(b | (in[1] >> (8 - s)));
        if (rightAligned)
            b = U8(b >> (8 - bitCount));
        *destination = b;
    }
}

bool BitStream::ReadBits(U8* destination, U32 bitCount, bool rightAligned) noexcept
{
    if (bitCount > GetUnreadBits())
        return false;
    ReadAt(mData, mWritePosition, mReadPosition, destination, bitCount, rightAligned);
    mReadPosition += bitCount;
    return true;
}

bool BitStream::PeekBits(U8* destination, U32 bitCount, bool rightAligned, U32 offsetBits) const noexcept
{
    const U64 start = U64(mReadPosition) + offsetBits;
    if (start + bitCount > mWritePosition)
        return false;
    ReadAt(mData, mWritePosition, U32(start), destination, bitCount, rightAligned);
    return true;
}

U32 BitStream::CompressedBits(const U8* bytes, U32 byteCount, bool isUnsigned) noexcept
{
    if (byteCount == 0)
        return 0;
    U32 bits = isUnsigned ? 0 : 1;
    const U8 match = !isUnsigned && bytes[0] == 0xFF ? 0xFF : 0x00;
    for (U32 i = 0; i + 1 < byteCount; ++i)
    {
        if (bytes[i] != match)
            return bits + 1 + 8 * (byteCount - i);
        ++bits;
    }
    return bits + ((bytes[byteCount - 1] & 0xF0) == (match & 0xF0) ? 5 : 9);
}

bool BitStream::WriteCompressed(const U8* bytes, U32 byteCount, bool isUnsigned) noexcept
{
    if (byteCount == 0 || CompressedBits(bytes, byteCount, isUnsigned) > mCapacityBits - mWritePosition)
        return false;
    U8 match = 0x00;
    if (!isUnsigned)
    {
        match = bytes[0] == 0xFF ? 0xFF : 0x00;
        WriteBit(match == 0xFF);
    }
    for (U32 i = 0; i + 1 < byteCount; ++i)
    {
        if (bytes[i] == match)
        {
            WriteBit(true);
            continue;
        }
        WriteBit(false);
        return WriteBits(bytes + i, 8 * (byteCount - i), true);
    }
    const U8 last = bytes[byteCount - 1];
    if ((last & 0xF0) == (match & 0xF0))
    {
        WriteBit(true);
        const U8 nibble = last & 0x0F;
        return WriteBits(&nibble, 4, true);
    }
    WriteBit(false);
    return WriteBits(&last, 8, true);
}

bool BitStream::ReadCompressed(U8* destination, U32 byteCount, bool isUnsigned) noexcept
{
    if (byteCount == 0)
        return false;
    U8 match = 0x00;
    bool bit = false;
    if (!isUnsigned)
    {
        if (!ReadBit(bit))
            return false;
        match = bit ? 0xFF : 0x00;
    }
    for (U32 i = 0; i + 1 < byteCount; ++i)
    {
        if (!ReadBit(bit))
            return false;
        if (bit)
        {
            destination[i] = match;
            continue;
        }
        return ReadBits(destination + i, 8 * (byteCount - i), true);
    }
    if (!ReadBit(bit))
        return false;
    if (!bit)
        return ReadBits(destination + byteCount - 1, 8, true);
    U8 nibble = 0;
    if (!ReadBits(&nibble, 4, true))
        return false;
    destination[byteCount - 1] = U8((match & 0xF0) | nibble);
    return true;
}

bool BitStream::WriteString(const char* text) noexcept
{
    if (!text)
        text = "";
    const size_t length = std::strlen(text) + 1;
    if (length * 8 > mCapacityBits - mWritePosition)
        return false;
    return WriteBits(reinterpret_cast<const U8*>(text), U32(length * 8), true);
}

bool BitStream::ReadString(char* destination, U32 maximumLength) noexcept
{
    if (!destination || maximumLength == 0)
        return false;
    U32 count = 0;
    while (count + 1 < maximumLength)
    {
        U8 c = 0;
        if (!ReadBits(&c, 8, true))
        {
            destination[count] = 0;
            return false;
        }
        destination[count] = char(c);
        if (c == 0)
            return true;
        ++count;
    }
    destination[count] = 0;
    return true;
}

bool BitStream::WriteBitStream(const BitStream& other) noexcept
{
    if (other.mWritePosition == 0)
        return true;
    return WriteBits(other.mData, other.mWritePosition, false);
}

bool BitStream::WriteByteArray(const U8* bytes, U8 count) noexcept
{
    if (CompressedBits(&count, 1, true) + 8u * count > mCapacityBits - mWritePosition)
        return false;
    WriteCompressed(&count, 1, true);
    return count == 0 || WriteBits(bytes, 8u * count, true);
}

bool BitStream::ReadByteArray(U8* bytes, U8& count, U32 capacity) noexcept
{
    U8 n = 0;
    if (!ReadCompressed(&n, 1, true) || n > capacity)
        return false;
    count = n;
    return n == 0 || ReadBits(bytes, 8u * n, true);
}

bool BitStream::WriteSigned(S64 value, U32 bitCount, U32 width) noexcept
{
    if (bitCount > width)
        bitCount = width;
    if (bitCount + 1 > mCapacityBits - mWritePosition)
        return false;
    const U64 magnitude = value < 0 ? U64(0) - U64(value) : U64(value);
    WriteBit(value < 0);
    // The low bits of the magnitude, most significant first.
    U8 bytes[8];
    const U64 top = bitCount ? magnitude << (64 - bitCount) : 0;
    for (int i = 0; i < 8; ++i)
        bytes[i] = U8(top >> (56 - 8 * i));
    return WriteBits(bytes, bitCount, false);
}

bool BitStream::ReadSigned(S64& value, U32 bitCount) noexcept
{
    bool negative = false;
    if (!ReadBit(negative))
        return false;
    U8 bytes[8] = {};
    if (bitCount > 64 || !ReadBits(bytes, bitCount, false))
        return false;
    U64 top = 0;
    for (int i = 0; i < 8; ++i)
        top = top << 8 | bytes[i];
    const U64 magnitude = bitCount ? top >> (64 - bitCount) : 0;
    value = negative ? S64(U64(0) - magnitude) : S64(magnitude);
    return true;
}

template <class T>
bool BitStream::ReadNarrow(T& value, U32 bitCount) noexcept
{
    S64 wide = 0;
    if (!ReadSigned(wide, bitCount > 8 * sizeof(T) ? U32(8 * sizeof(T)) : bitCount))
        return false;
    value = T(wide);
    return true;
}

bool BitStream::ReadInt8(S8& value, U32 bitCount) noexcept
{
    return ReadNarrow(value, bitCount);
}

bool BitStream::ReadInt16(S16& value, U32 bitCount) noexcept
{
    return ReadNarrow(value, bitCount);
}

bool BitStream::ReadInt32(S32& value, U32 bitCount) noexcept
{
    return ReadNarrow(value, bitCount);
}

bool BitStream::ReadInt64(S64& value, U32 bitCount) noexcept
{
    return ReadSigned(value, bitCount > 64 ? 64 : bitCount);
}

namespace
{
template <class T>
T FromBigEndian(const U8* bytes) noexcept
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = T(value << 8 | bytes[i]);
    return value;
}
} // namespace

bool BitStream::WriteWholeAt(U8* data, U32 capacityBits, U32 position, U32 bits, U64 value) noexcept
{
    if (bits > capacityBits - position)
        return false;
    const U32 s = position & 7;
    U8* out = data + (position >> 3);
    const U64 top = value << (64 - bits);
    if (bits > 32)
    {
        PutTopBits(out, s, top, 32);
        PutTopBits(out + 4, s, top << 32, bits - 32);
    }
    else
    {
        PutTopBits(out, s, top, bits);
    }
    return true;
}

bool BitStream::ReadWholeAt(const U8* data, U32 writePosition, U32 position, U32 bits, U64& value) noexcept
{
    if (position >= writePosition || bits > writePosition - position)
        return false;
    const U32 s = position & 7;
    const U8* in = data + (position >> 3);
    // One load per 32 bits while eight bytes of the written part lie ahead of it.
    const U8* wordEnd = data + ((writePosition + 7) >> 3);
    if (wordEnd - in >= (bits > 32 ? 12 : 8))
    {
        if (bits > 32)
            value = (TopBitsAt(in, s, 32) | TopBitsAt(in + 4, s, bits - 32) >> 32) >> (64 - bits);
        else
            value = TopBitsAt(in, s, bits) >> (64 - bits);
    }
    else
    {
        U8 bytes[8] = {};
        ReadAt(data, writePosition, position, bytes, bits, true);
        value = 0;
        for (U32 i = 0; i < bits / 8; ++i)
            value = value << 8 | bytes[i];
    }
    return true;
}

bool BitStream::WriteU64(U64 value) noexcept
{
    if (!WriteWholeAt(mData, mCapacityBits, mWritePosition, 64, value))
        return false;
    mWritePosition += 64;
    return true;
}

bool BitStream::WriteU32s(const U32* values, U32 count) noexcept
{
    const U32 position = mWritePosition;
    if (position > mCapacityBits || U64(count) * 32 > mCapacityBits - position)
        return false;
    if (count == 0)
        return true;
    U8* out = mData + (position >> 3);
    const U32 above = position & 7;
    if (above == 0)
    {
        for (U32 i = 0; i < count; ++i)
        {
            const U32 word = __builtin_bswap32(values[i]);
            std::memcpy(out + 4 * i, &word, 4);
        }
    }
    else
    {
        // The bits before the run in its first byte, then each field's low bits, wait in
        // `pending` for the next whole output word: a field's bits leave in one 32-bit store.
        const U32 keep = (1u << above) - 1;
        U32 pending = U32(out[0] >> (8 - above));
        for (U32 i = 0; i < count; ++i)
        {
            const U32 word = __builtin_bswap32(U32((U64(pending) << 32 | values[i]) >> above));
            std::memcpy(out + 4 * i, &word, 4);
            pending = values[i] & keep;
        }
        // The last byte keeps its own bits after the run.
        U8& last = out[4 * U64(count)];
        last = U8((pending << (8 - above)) | (last & (0xFFu >> above)));
    }
    mWritePosition = position + 32 * count;
    return true;
}

bool BitStream::WriteCode(U64 code, U32 bits) noexcept
{
    const U32 position = mWritePosition;
    if (bits > mCapacityBits - position)
        return false;
    U8* out = mData + (position >> 3);
    const U32 s = position & 7;
    const U64 top = code << (64 - bits);
    if ((position >> 3) + 8 <= (mCapacityBits >> 3))
    {
        // Eight bytes of the buffer from the field's first: the field merged into them at once
        // (the bits around it stored again as they were).
        const U64 field = (~U64(0) << (64 - bits)) >> s;
        const U64 word = __builtin_bswap64((LoadBig64(out) & ~field) | (top >> s));
        std::memcpy(out, &word, 8);
    }
    else
    {
        PutTopBits(out, s, top, bits);
    }
    mWritePosition = position + bits;
    return true;
}

bool BitStream::ReadBitField(U32& value, U32 bits) noexcept
{
    if (bits == 0)
    {
        value = 0;
        return true;
    }
    U64 word = 0;
    if (PeekWord(word))
    {
        value = U32(word >> (64 - bits));
        mReadPosition += bits;
        return true;
    }
    if (bits > GetUnreadBits())
        return false;
    U32 read = 0;
    for (U32 i = 0; i < bits; ++i)
    {
        bool bit = false;
        ReadBit(bit);
        read = read << 1 | (bit ? 1u : 0u);
    }
    value = read;
    return true;
}

// The unsigned compressed forms of 16- and 32-bit values, each as one field: a one bit for every
// leading zero byte, then a zero bit and the bytes from the first other one on, or, when only the
// last byte is left and its high nibble is zero, a one bit and that nibble.
bool BitStream::WriteCompressedU16(U16 value) noexcept
{
    if (value <= 0xF)
        return WriteCode(0x30u | value, 6);
    if (value <= 0xFF)
        return WriteCode(0x200u | value, 10);
    return WriteCode(value, 17);
}

bool BitStream::WriteCompressedU32(U32 value) noexcept
{
    if (value <= 0xF)
        return WriteCode(0xF0u | value, 8);
    if (value <= 0xFF)
        return WriteCode(0xE00u | value, 12);
    if (value <= 0xFFFF)
        return WriteCode(U64(0x6) << 16 | value, 19);
    if (value <= 0xFFFFFF)
        return WriteCode(U64(0x2) << 24 | value, 26);
    return WriteCode(value, 33);
}

bool BitStream::ReadU64(U64& value) noexcept
{
    if (!ReadWholeAt(mData, mWritePosition, mReadPosition, 64, value))
        return false;
    mReadPosition += 64;
    return true;
}

bool BitStream::PeekWord(U64& word) const noexcept
{
    const U32 position = mReadPosition;
    if (((mWritePosition + 7) >> 3) < (position >> 3) + 8)
        return false;
    word = LoadBig64(mData + (position >> 3)) << (position & 7);
    return true;
}

bool BitStream::ReadCompressedU16(U16& value) noexcept
{
    // The whole form read at once while eight written bytes lie ahead (at least 49 unread bits,
    // more than the longest form); near the end the general way, which stops at the written end.
    U64 word = 0;
    if (PeekWord(word))
    {
        const U32 bits = word >> 63 == 0 ? 17 : word >> 62 == 2 ? 10 : 6;
        value = U16((word >> (64 - bits)) & (bits == 17 ? 0xFFFF : bits == 10 ? 0xFF : 0xF));
        mReadPosition += bits;
        return true;
    }
    U8 bytes[2] = {};
    if (!ReadCompressed(bytes, 2, true))
        return false;
    value = U16((bytes[0] << 8) | bytes[1]);
    return true;
}

bool BitStream::ReadCompressedU32(U32& value) noexcept
{
    U64 word = 0;
    if (PeekWord(word))
    {
        // The leading one bits, up to four, give the form.
        static constexpr U8 kOnes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4};
        static constexpr U8 kBits[5] = {33, 26, 19, 12, 8};
        static constexpr U32 kMask[5] = {0xFFFFFFFF, 0xFFFFFF, 0xFFFF, 0xFF, 0xF};
        const U32 form = kOnes[word >> 60];
        const U32 bits = kBits[form];
        value = U32(word >> (64 - bits)) & kMask[form];
        mReadPosition += bits;
        return true;
    }
    U8 bytes[4];
    if (!ReadCompressed(bytes, 4, true))
        return false;
    value = FromBigEndian<U32>(bytes);
    return true;
}
} // namespace nimbral
