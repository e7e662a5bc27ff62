/*
 * Converts between a float and its N-bit integer, which is what the stream carries. Local changes
 * go through Set or CopyFrom and touch the member, while Deserialize does not.
 */
#include "nimbral/motion/QuantisedFloatMember.hpp"

#include "nimbral/stream/BitStream.hpp"

#include <cmath>

namespace nimbral
{
void QuantisedFloatMember::Set(F32 value) noexcept
{
    // NaN needs its own test: its comparisons are all false, so it would reach the integer cast
    // below.
    if (std::isnan(value) || std::fabs(mValue - value) < mMinimumChange)
        return;
    const U32 maximum = MaxOf(mBitCount);
    // The difference is negative beyond the range, so those values are held at the end too.
    if (mRange - std::fabs(value) < mMinimumChange)
    {
        mValue = value >= 0 ? mRange : -mRange;
        mQuantised = value >= 0 ? S32(maximum) : -S32(maximum);
    }
    else
    {
        mQuantised = S32(F64(value) * (1.0 / F64(mRange)) * F64(maximum));
        mValue = value;
    }
    Touch();
}

void QuantisedFloatMember::CopyFrom(const QuantisedFloatMember& other) noexcept
{
    if (std::fabs(mValue - other.mValue) < mMinimumChange)
        return;
    mBitCount = other.mBitCount;
    mValue = other.mValue;
    mQuantised = other.mQuantised;
    Touch();
}

U32 QuantisedFloatMember::BitsFor(F32 range, F32 precision) noexcept
{
    const F32 steps = range / precision;
    U32 bits = 0;
    // Range 1000 with precision 0.001 needs about 1000000 steps: 19 bits reach 524287, so the
    // result is 20.
    while (bits < MAX_BITS && F32(MaxOf(bits)) < steps)
        ++bits;
    return bits;
}

F32 QuantisedFloatMember::Get() const noexcept
{
    const U32 maximum = MaxOf(mBitCount);
    // A bit count of 0 has the maximum 0, which must not become the divisor.
    return maximum ? F32(F64(mQuantised) * F64(mRange) / F64(maximum)) : 0.0f;
}

bool QuantisedFloatMember::Serialize(BitStream& stream) const noexcept
{
    return stream.WriteInt32(mQuantised, mBitCount);
}

EResult QuantisedFloatMember::Deserialize(BitStream& stream) noexcept
{
    S32 quantised = 0;
    if (!stream.ReadInt32(quantised, mBitCount))
        return EResult::Failed;
    // A failed read has returned by now, leaving integer and value as they were.
    mQuantised = quantised;
    mValue = Get();
    return EResult::Ok;
}
} // namespace nimbral
