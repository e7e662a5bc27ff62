#pragma once

// The member kinds of data containers and their stream forms. Texts and buffers are followed by the
// sentinel byte 0xAB; readers take it back without looking at it. Each kind's CopyFrom takes the
// value of another member of its kind by the setting rule: only a different value is stored, and
// then the member is touched.
//
// Each member owns its value (a buffer member its block from the library's allocator) and is used
// by the thread that uses its container.

#include "nimbral/base/NameId.hpp"
#include "nimbral/data/DataContainer.hpp"

#include "vorn/text/String.hpp"

namespace nimbral
{
constexpr U8 DATA_SENTINEL = 0xAB;

// A text member. Stream form: an 8-bit byte count (at most 160: 160 narrow or 80 wide characters),
// the characters (wide ones as big-endian 16-bit units), the sentinel.
template <class Char>
class BasicTextMember : public DataMember
{
public:
    static constexpr U32 MAX_BYTES = 160;
    static constexpr U32 MAX_LENGTH = MAX_BYTES / sizeof(Char);

    using DataMember::DataMember;
    BasicTextMember& operator=(const BasicTextMember& other) noexcept
    {
        DataMember::operator=(other);
        mText = other.mText;
        return *this;
    }

    // A longer text is refused; an equal one changes nothing; else the member is touched.
    void Set(const Char* text) noexcept;
    const Vorn::BasicString<Char>& Get() const noexcept { return mText; }
    void CopyFrom(const BasicTextMember& other) noexcept { Set(other.mText.CStr()); }

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    Vorn::BasicString<Char> mText;
};

using TextMember = BasicTextMember<char>;
using WideTextMember = BasicTextMember<Vorn::WChar>;
extern template class BasicTextMember<char>;
extern template class BasicTextMember<Vorn::WChar>;

// A buffer of any length from the library's allocator. Stream form: a has-data bit (then a 0 bit
// when set), the sentinel, the length compressed from its four big-endian bytes, the sentinel, the
// bytes.
class ByteBufferMember : public DataMember
{
public:
    using DataMember::DataMember;
    ~ByteBufferMember() override { Reset(); }
    ByteBufferMember& operator=(const ByteBufferMember& other) noexcept;

    // Copies the bytes and touches the member; a null source or a length of 0 empties it.
    bool Set(const U8* data, U32 length) noexcept;
    const U8* GetData() const noexcept { return mData; }
    U32 GetLength() const noexcept { return mLength; }
    bool HasData() const noexcept { return mLength != 0; }
    // Takes the other's bytes when they differ, touching the member.
    void CopyFrom(const ByteBufferMember& other) noexcept;

    void Reset() noexcept override;
    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

    // Bytes up to this many are held in the member itself (most messages are short): no heap
    // block is made or freed for them.
    static constexpr U32 INLINE_BYTES = 128;

private:
    bool Resize(U32 length) noexcept;

    U8* mData = nullptr;
    U32 mLength = 0;
    U32 mCapacity = 0;
    U8 mInline[INLINE_BYTES];
};

// Up to 255 bytes held in place: a compressed one-byte count, then the bytes.
class ByteVectorMember : public DataMember
{
public:
    static constexpr U32 MAX_COUNT = 255;

    using DataMember::DataMember;
    ByteVectorMember& operator=(const ByteVectorMember& other) noexcept;

    // More than 255 bytes are refused; the same bytes change nothing; else the member is touched.
    bool Set(const U8* bytes, U32 count) noexcept;
    const U8* GetData() const noexcept { return mBytes; }
    U32 GetCount() const noexcept { return mCount; }
    void CopyFrom(const ByteVectorMember& other) noexcept { Set(other.mBytes, other.mCount); }
    bool operator==(const ByteVectorMember& other) const noexcept;

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    U8 mCount = 0;
    U8 mBytes[MAX_COUNT] = {};
};

// An unsigned 32-bit value written in 32 bits, most significant first.
class UInt32Member : public DataMember
{
public:
    using DataMember::DataMember;
    UInt32Member(DataContainer* owner, U32 initial) noexcept : DataMember(owner), mValue(initial) {}
    UInt32Member& operator=(const UInt32Member& other) noexcept
    {
        DataMember::operator=(other);
        mValue = other.mValue;
        return *this;
    }

    // Stores a different value and touches the member.
    void Set(U32 value) noexcept
    {
        if (value == mValue)
            return;
        mValue = value;
        Touch();
    }
    // Stores the value without touching.
    void SetRaw(U32 value) noexcept { mValue = value; }
    U32 Get() const noexcept { return mValue; }
    void CopyFrom(const UInt32Member& other) noexcept { Set(other.mValue); }

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

protected:
    U32 mValue = 0;
};

// A value that is mostly 0: one presence bit, then the 32 bits only when the value is not 0.
class OptionalUInt32Member : public UInt32Member
{
public:
    using UInt32Member::UInt32Member;

    bool Serialize(BitStream& stream) const noexcept override;
    // An absent value reads as 0 (touching the member when it was not 0 already).
    EResult Deserialize(BitStream& stream) noexcept override;
};

// The value's lowest N bits (N from 0 to 32), most significant first.
class BitsUInt32Member : public UInt32Member
{
public:
    BitsUInt32Member(DataContainer* owner, U32 bitCount) noexcept
        : UInt32Member(owner), mBitCount(bitCount > 32 ? 32 : bitCount)
    {
    }

    U32 GetBitCount() const noexcept { return mBitCount; }
    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    U32 mBitCount;
};

// The value in the bit stream's compressed unsigned form of its four big-endian bytes.
class CompressedUInt32Member : public UInt32Member
{
public:
    using UInt32Member::UInt32Member;

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;
};

// An unsigned 16-bit value in the compressed form of its two big-endian bytes: 6 bits up to 0xF,
// 10 up to 0xFF, else 17.
class CompressedUInt16Member : public DataMember
{
public:
    using DataMember::DataMember;
    CompressedUInt16Member(DataContainer* owner, U16 initial) noexcept : DataMember(owner), mValue(initial) {}

    void Set(U16 value) noexcept
    {
        if (value == mValue)
            return;
        mValue = value;
        Touch();
    }
    U16 Get() const noexcept { return mValue; }
    void CopyFrom(const CompressedUInt16Member& other) noexcept { Set(other.mValue); }

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    U16 mValue = 0;
};

// An unsigned 8-bit value in the compressed form of its byte: 5 bits below 16, else 9.
class CompressedUInt8Member : public DataMember
{
public:
    using DataMember::DataMember;
    CompressedUInt8Member(DataContainer* owner, U8 initial) noexcept : DataMember(owner), mValue(initial) {}

    void Set(U8 value) noexcept
    {
        if (value == mValue)
            return;
        mValue = value;
        Touch();
    }
    U8 Get() const noexcept { return mValue; }
    void CopyFrom(const CompressedUInt8Member& other) noexcept { Set(other.mValue); }

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    U8 mValue = 0;
};

// An unsigned 64-bit value written in 64 bits, most significant first.
class UInt64Member : public DataMember
{
public:
    using DataMember::DataMember;
    UInt64Member(DataContainer* owner, U64 initial) noexcept : DataMember(owner), mValue(initial) {}

    void Set(U64 value) noexcept
    {
        if (value == mValue)
            return;
        mValue = value;
        Touch();
    }
    U64 Get() const noexcept { return mValue; }
    void CopyFrom(const UInt64Member& other) noexcept { Set(other.mValue); }

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

protected:
    U64 mValue = 0;
};

// The value in the compressed unsigned form of its eight big-endian bytes: 12 to 65 bits.
class CompressedUInt64Member : public UInt64Member
{
public:
    using UInt64Member::UInt64Member;

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;
};

// A 64-bit value that is mostly 0: one presence bit, then the 64 bits only when the value is not 0.
class OptionalUInt64Member : public UInt64Member
{
public:
    using UInt64Member::UInt64Member;

    bool Serialize(BitStream& stream) const noexcept override;
    // An absent value (or a missing presence bit) reads as 0, touching the member when it was not 0.
    EResult Deserialize(BitStream& stream) noexcept override;
};

// One bit, 1 for true. A read that finds no bit leaves the value false and fails.
class BoolMember : public DataMember
{
public:
    using DataMember::DataMember;
    BoolMember(DataContainer* owner, bool initial) noexcept : DataMember(owner), mValue(initial) {}

    void Set(bool value) noexcept
    {
        if (value == mValue)
            return;
        mValue = value;
        Touch();
    }
    bool Get() const noexcept { return mValue; }
    void CopyFrom(const BoolMember& other) noexcept { Set(other.mValue); }

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    bool mValue = false;
};

// A name id (a reason, for instance): the 32-bit id travels, and the reader finds the text the name
// registry holds for it. Ids are compared; the default is the empty name's id 0xFFFFFFFF.
class NameIdMember : public DataMember
{
public:
    using DataMember::DataMember;

    void Set(const NameId& value) noexcept
    {
        if (value.GetId() == mValue.GetId())
            return;
        mValue = value;
        Touch();
    }
    const NameId& Get() const noexcept { return mValue; }
    void CopyFrom(const NameIdMember& other) noexcept { Set(other.mValue); }

    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    NameId mValue;
};
} // namespace nimbral
