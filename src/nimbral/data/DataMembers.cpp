/*
 * Moves the values of data members to and from a bit stream, and carries out the setting and
 * copying of text and byte members. Serialize and Deserialize handle the same fields in the same
 * order, and nothing in the stream names them, so both must change together. Text, buffer,
 * optional and bit-count members check the room before their first bit, so a full stream never
 * gets half a value. Deserialize stores without calling Touch(), except that the two optional
 * members touch when an absent value replaces a non-zero one.
 */
#include "nimbral/data/DataMembers.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/stream/BitStream.hpp"

#include <cstring>

namespace nimbral
{
namespace
{
// Relies on the write position never passing the capacity: the difference is unsigned and would
// wrap to a huge value.
bool HasRoom(const BitStream& stream, U64 bits) noexcept
{
    return U64(stream.GetCapacityBits()) - stream.GetWritePosition() >= bits;
}

bool HasUnread(const BitStream& stream, U64 bits) noexcept
{
    return stream.GetUnreadBits() >= bits;
}

bool WriteSentinel(BitStream& stream) noexcept
{
    return stream.WriteU8(DATA_SENTINEL);
}

bool SkipSentinel(BitStream& stream) noexcept
{
    U8 sentinel = 0;
    return stream.ReadU8(sentinel);
}

// The text must end in a zero unit; it is counted to its end before any length limit applies.
template <class Char>
U32 TextLength(const Char* text) noexcept
{
    U32 length = 0;
    while (text[length])
        ++length;
    return length;
}

// The WriteUnit and ReadUnit overloads let one template body serve both character widths.
bool WriteUnit(BitStream& stream, char unit) noexcept
{
    return stream.WriteU8(U8(unit));
}

bool WriteUnit(BitStream& stream, Vorn::WChar unit) noexcept
{
    return stream.WriteU16(U16(unit));
}

// The result of the read is dropped, so the caller must first have checked that the bits are
// there.
void ReadUnit(BitStream& stream, char& unit) noexcept
{
    U8 value = 0;
    stream.ReadU8(value);
    unit = char(value);
}

void ReadUnit(BitStream& stream, Vorn::WChar& unit) noexcept
{
    U16 value = 0;
    stream.ReadU16(value);
    unit = Vorn::WChar(value);
}
} // namespace

template <class Char>
void BasicTextMember<Char>::Set(const Char* text) noexcept
{
    // A null text is handled as an empty one, so it clears the member.
    static const Char empty[1] = {0};
    if (!text)
        text = empty;
    const U32 length = TextLength(text);
    if (length > MAX_LENGTH || mText == text)
        return;
    // Touched only once the new text is stored; a failed assignment is not announced as a change.
    if (mText.Assign(text, length))
        Touch();
}

template <class Char>
bool BasicTextMember<Char>::Serialize(BitStream& stream) const noexcept
{
    const U32 length = mText.Length();
    if (!HasRoom(stream, 16 + 8ull * sizeof(Char) * length))
        return false;
    // The cast loses nothing, because Set and Deserialize keep the text within 160 bytes. Three
    // wide characters give a count of 6 and take 8 + 48 + 8 = 64 bits, the amount checked above.
    stream.WriteU8(U8(sizeof(Char) * length));
    for (U32 i = 0; i < length; ++i)
        WriteUnit(stream, mText[i]);
    return WriteSentinel(stream);
}

template <class Char>
EResult BasicTextMember<Char>::Deserialize(BitStream& stream) noexcept
{
    U8 byteCount = 0;
    // Everything is checked before the text changes: a wide text of 5 bytes is refused as half a
    // character, and the extra 8 bits stand for the sentinel. The unit reads below rest on this
    // check.
    if (!stream.ReadU8(byteCount) || byteCount > MAX_BYTES || byteCount % sizeof(Char) != 0 ||
        !HasUnread(stream, 8ull * byteCount + 8))
        return EResult::Failed;
    // One unit more than the longest text, for the closing zero.
    Char text[MAX_LENGTH + 1];
    const U32 length = byteCount / U32(sizeof(Char));
    for (U32 i = 0; i < length; ++i)
        ReadUnit(stream, text[i]);
    text[length] = 0;
    SkipSentinel(stream);
    if (length == 0)
        mText.Release();
    else if (!mText.Assign(text, length))
        return EResult::Failed;
    return EResult::Ok;
}

template class BasicTextMember<char>;
template class BasicTextMember<Vorn::WChar>;

ByteBufferMember& ByteBufferMember::operator=(const ByteBufferMember& other) noexcept
{
    // Copying from itself would hand memcpy overlapping ranges.
    if (this == &other)
        return *this;
    DataMember::operator=(other);
    if (Resize(other.mLength) && other.mLength)
        std::memcpy(mData, other.mData, other.mLength);
    return *this;
}

// Makes room for length bytes and sets the length, without keeping the old contents when the
// storage changes, so callers fill the bytes afterwards. An empty member asked for 100 bytes uses
// its inline array; asked for 200, it gets a heap block.
bool ByteBufferMember::Resize(U32 length) noexcept
{
    if (length > mCapacity)
    {
        if (length <= INLINE_BYTES)
        {
            // Only an empty member has less room than its own bytes.
            mData = mInline;
            mCapacity = INLINE_BYTES;
        }
        else
        {
            // The new block is obtained before the old one is freed, so a failed allocation leaves
            // data, length and capacity as they were.
            U8* data = static_cast<U8*>(AllocateBytes(length));
            if (!data)
                return false;
            if (mData != mInline)
                FreeBytes(mData);
            mData = data;
            mCapacity = length;
        }
    }
    // Shrinking keeps the capacity: after 200 bytes, a length of 50 and then 180 both reuse the
    // same block.
    mLength = length;
    return true;
}

// Touches even when the bytes are equal; CopyFrom does the comparing before it calls this.
bool ByteBufferMember::Set(const U8* data, U32 length) noexcept
{
    if (!data)
        length = 0;
    if (!Resize(length))
        return false;
    // memmove allows the source to lie inside this member's own storage.
    if (length)
        std::memmove(mData, data, length);
    Touch();
    return true;
}

void ByteBufferMember::Reset() noexcept
{
    if (mData != mInline)
        FreeBytes(mData);
    // Null data with zero capacity makes the next Resize above 0 choose storage afresh.
    mData = nullptr;
    mLength = mCapacity = 0;
}

bool ByteBufferMember::Serialize(BitStream& stream) const noexcept
{
    // The compressed length takes at most 33 bits.
    if (!HasRoom(stream, 2 + 16 + 33 + 8ull * mLength))
        return false;
    // The second bit is written only for a non-empty buffer, so an empty one uses one bit less
    // than was checked.
    stream.WriteBit(HasData());
    if (HasData())
        stream.WriteBit(false);
    WriteSentinel(stream);
    stream.WriteCompressedU32(mLength);
    WriteSentinel(stream);
    return mLength == 0 || stream.WriteBits(mData, 8 * mLength);
}

EResult ByteBufferMember::Deserialize(BitStream& stream) noexcept
{
    bool hasData = false;
    bool unused = false;
    U32 length = 0;
    // The first bit only tells whether a second one follows; the length decides how many bytes are
    // read. Short-circuiting keeps the reads in stream order.
    if (!stream.ReadBit(hasData) || (hasData && !stream.ReadBit(unused)) || !SkipSentinel(stream) ||
        !stream.ReadCompressedU32(length) || !SkipSentinel(stream))
        return EResult::Failed;
    // The length comes from the peer: never allocate more than the stream can still deliver.
    if (!HasUnread(stream, 8ull * length) || !Resize(length))
        return EResult::Failed;
    if (length)
        stream.ReadBits(mData, 8 * length);
    return EResult::Ok;
}

ByteVectorMember& ByteVectorMember::operator=(const ByteVectorMember& other) noexcept
{
    DataMember::operator=(other);
    mCount = other.mCount;
    std::memcpy(mBytes, other.mBytes, mCount);
    return *this;
}

bool ByteVectorMember::Set(const U8* bytes, U32 count) noexcept
{
    // Null is accepted only together with a count of 0.
    if (count > MAX_COUNT || (count && !bytes))
        return false;
    if (count == mCount && (count == 0 || std::memcmp(mBytes, bytes, count) == 0))
        return true;
    mCount = U8(count);
    if (count)
        std::memmove(mBytes, bytes, count);
    Touch();
    return true;
}

// Bytes beyond the count may be left over from a longer value and take no part.
bool ByteVectorMember::operator==(const ByteVectorMember& other) const noexcept
{
    return mCount == other.mCount && std::memcmp(mBytes, other.mBytes, mCount) == 0;
}

bool ByteVectorMember::Serialize(BitStream& stream) const noexcept
{
    return stream.WriteByteArray(mBytes, mCount);
}

EResult ByteVectorMember::Deserialize(BitStream& stream) noexcept
{
    // Read into a local array first, so a failed read leaves the held bytes and count alone.
    U8 bytes[MAX_COUNT];
    U8 count = 0;
    if (!stream.ReadByteArray(bytes, count, MAX_COUNT))
        return EResult::Failed;
    mCount = count;
    std::memcpy(mBytes, bytes, count);
    return EResult::Ok;
}

bool UInt32Member::Serialize(BitStream& stream) const noexcept
{
    return stream.WriteU32(mValue);
}

EResult UInt32Member::Deserialize(BitStream& stream) noexcept
{
    return stream.ReadU32(mValue) ? EResult::Ok : EResult::Failed;
}

bool OptionalUInt32Member::Serialize(BitStream& stream) const noexcept
{
    if (mValue == 0)
        return stream.WriteBit(false);
    // 33 is the presence bit plus the value, checked together so that the bit is never written
    // alone.
    if (!HasRoom(stream, 33))
        return false;
    stream.WriteBit(true);
    return stream.WriteU32(mValue);
}

EResult OptionalUInt32Member::Deserialize(BitStream& stream) noexcept
{
    bool present = false;
    // A missing presence bit is treated like a 0 bit: a held 7 becomes 0, the member is touched
    // and the result is Ok.
    if (stream.ReadBit(present) && present)
        return stream.ReadU32(mValue) ? EResult::Ok : EResult::Failed;
    if (mValue != 0)
    {
        mValue = 0;
        Touch();
    }
    return EResult::Ok;
}

bool OptionalUInt64Member::Serialize(BitStream& stream) const noexcept
{
    if (mValue == 0)
        return stream.WriteBit(false);
    // The presence bit plus 64 value bits.
    if (!HasRoom(stream, 65))
        return false;
    stream.WriteBit(true);
    return stream.WriteU64(mValue);
}

EResult OptionalUInt64Member::Deserialize(BitStream& stream) noexcept
{
    bool present = false;
    if (stream.ReadBit(present) && present)
        return stream.ReadU64(mValue) ? EResult::Ok : EResult::Failed;
    if (mValue != 0)
    {
        mValue = 0;
        Touch();
    }
    return EResult::Ok;
}

// The bit count is not sent, so both ends must be built with the same one. Higher bits are
// dropped: with a count of 3, the value 13 (binary 1101) is sent as 101 and read as 5.
bool BitsUInt32Member::Serialize(BitStream& stream) const noexcept
{
    if (!HasRoom(stream, mBitCount))
        return false;
    // The test comes before the decrement, so the body sees count - 1 down to 0, and a count of 0
    // writes nothing.
    for (U32 bit = mBitCount; bit-- > 0;)
        stream.WriteBit((mValue >> bit) & 1);
    return true;
}

EResult BitsUInt32Member::Deserialize(BitStream& stream) noexcept
{
    if (!HasUnread(stream, mBitCount))
        return EResult::Failed;
    U32 value = 0;
    for (U32 i = 0; i < mBitCount; ++i)
    {
        bool bit = false;
        stream.ReadBit(bit);
        // Earlier bits move up as later ones arrive: 1, 0, 1 builds 1, 2, 5.
        value = (value << 1) | (bit ? 1u : 0u);
    }
    mValue = value;
    return EResult::Ok;
}

bool CompressedUInt32Member::Serialize(BitStream& stream) const noexcept
{
    return stream.WriteCompressedU32(mValue);
}

EResult CompressedUInt32Member::Deserialize(BitStream& stream) noexcept
{
    return stream.ReadCompressedU32(mValue) ? EResult::Ok : EResult::Failed;
}

// Equal contents return early and leave the member untouched. The zero-length test comes first
// because the data pointers may then be null.
void ByteBufferMember::CopyFrom(const ByteBufferMember& other) noexcept
{
    if (mLength == other.mLength && (mLength == 0 || std::memcmp(mData, other.mData, mLength) == 0))
        return;
    Set(other.mData, other.mLength);
}

bool CompressedUInt16Member::Serialize(BitStream& stream) const noexcept
{
    // Split by shifts, so the order does not depend on the machine: 0x0123 gives 0x01, 0x23.
    const U8 bytes[2] = {U8(mValue >> 8), U8(mValue)};
    return stream.WriteCompressed(bytes, 2, true);
}

EResult CompressedUInt16Member::Deserialize(BitStream& stream) noexcept
{
    U8 bytes[2] = {};
    if (!stream.ReadCompressed(bytes, 2, true))
        return EResult::Failed;
    mValue = U16(bytes[0] << 8 | bytes[1]);
    return EResult::Ok;
}

bool CompressedUInt8Member::Serialize(BitStream& stream) const noexcept
{
    // A single byte has no order to arrange, so the value is passed directly.
    return stream.WriteCompressed(&mValue, 1, true);
}

EResult CompressedUInt8Member::Deserialize(BitStream& stream) noexcept
{
    U8 value = 0;
    if (!stream.ReadCompressed(&value, 1, true))
        return EResult::Failed;
    mValue = value;
    return EResult::Ok;
}

bool UInt64Member::Serialize(BitStream& stream) const noexcept
{
    return stream.WriteU64(mValue);
}

EResult UInt64Member::Deserialize(BitStream& stream) noexcept
{
    return stream.ReadU64(mValue) ? EResult::Ok : EResult::Failed;
}

bool CompressedUInt64Member::Serialize(BitStream& stream) const noexcept
{
    U8 bytes[8];
    // The shift runs from 56 down to 0, putting the most significant byte first.
    for (U32 i = 0; i < 8; ++i)
        bytes[i] = U8(mValue >> (56 - 8 * i));
    return stream.WriteCompressed(bytes, 8, true);
}

EResult CompressedUInt64Member::Deserialize(BitStream& stream) noexcept
{
    U8 bytes[8] = {};
    if (!stream.ReadCompressed(bytes, 8, true))
        return EResult::Failed;
    U64 value = 0;
    // Undoes the split: each step moves the earlier bytes up by 8 bits and adds the next below
    // them.
    for (U8 byte : bytes)
        value = value << 8 | byte;
    mValue = value;
    return EResult::Ok;
}

bool BoolMember::Serialize(BitStream& stream) const noexcept
{
    return stream.WriteBit(mValue);
}

EResult BoolMember::Deserialize(BitStream& stream) noexcept
{
    bool value = false;
    const bool read = stream.ReadBit(value);
    // Assigned even when the read fails, so an old true does not survive it.
    mValue = read && value;
    return read ? EResult::Ok : EResult::Failed;
}

bool NameIdMember::Serialize(BitStream& stream) const noexcept
{
    return stream.WriteU32(mValue.GetId());
}

EResult NameIdMember::Deserialize(BitStream& stream) noexcept
{
    U32 id = 0;
    if (!stream.ReadU32(id))
        return EResult::Failed;
    // Reached only after a full read; a failed one keeps the previous name.
    mValue = NameId::FromId(id);
    return EResult::Ok;
}
} // namespace nimbral
