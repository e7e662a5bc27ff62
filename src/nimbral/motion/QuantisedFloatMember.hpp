#pragma once

// A data member holding a float in a fixed range as an integer of N bits, the precision its stream
// form carries. Used as its container is.

#include "nimbral/data/DataContainer.hpp"

namespace nimbral
{
// A float in -range ... +range kept as a signed integer of N bits of magnitude:
// value × (1 / range) × max(N), truncated toward zero, where max(N) is the largest value of N bits.
// Stream form: a sign bit and the N low bits of the magnitude. Changes smaller than the precision
// are not taken.
class QuantisedFloatMember : public DataMember
{
public:
    static constexpr F32 RANGE = 1000.0f;
    static constexpr F32 MINIMUM_CHANGE = 0.001f;
    // The quantised value is a signed 32-bit integer: 31 bits of magnitude is the most it holds.
    static constexpr U32 MAX_BITS = 31;

    QuantisedFloatMember(DataContainer* owner, U32 bitCount) noexcept
        : DataMember(owner), mBitCount(bitCount > MAX_BITS ? MAX_BITS : bitCount)
    {
    }
    // The bit count is the smallest whose largest value reaches range / precision.
    QuantisedFloatMember(DataContainer* owner, F32 range, F32 precision) noexcept
        : DataMember(owner), mBitCount(BitsFor(range, precision)), mRange(range), mMinimumChange(precision)
    {
    }
    QuantisedFloatMember& operator=(const QuantisedFloatMember& other) noexcept
    {
        DataMember::operator=(other);
        mQuantised = other.mQuantised;
        mValue = other.mValue;
        return *this;
    }
    // A value that differs by the precision or more, with its integer.
    void CopyFrom(const QuantisedFloatMember& other) noexcept;
    static U32 BitsFor(F32 range, F32 precision) noexcept;

    // The largest value of the bit count.
    static U32 MaxOf(U32 bitCount) noexcept { return bitCount >= 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1; }

    // A change below 0.001 (or a NaN) changes nothing; values at or beyond the range's ends are held
    // at the ends. A change touches the member.
    void Set(F32 value) noexcept;
    // The dequantised value.
    F32 Get() const noexcept;
    S32 GetQuantised() const noexcept { return mQuantised; }
    // The value last set (or read), not the dequantised one.
    F32 GetLastSet() const noexcept { return mValue; }
    U32 GetBitCount() const noexcept { return mBitCount; }
    F32 GetRange() const noexcept { return mRange; }

    bool Serialize(BitStream& stream) const noexcept override;
    // The value last set becomes the dequantised one.
    EResult Deserialize(BitStream& stream) noexcept override;

protected:
    // Sets value and integer to 0 without touching the member.
    void Clear() noexcept
    {
        mQuantised = 0;
        mValue = 0.0f;
    }

private:
    S32 mQuantised = 0;
    F32 mValue = 0.0f;
    U32 mBitCount;
    F32 mRange = RANGE;
    F32 mMinimumChange = MINIMUM_CHANGE;
};
} // namespace nimbral
