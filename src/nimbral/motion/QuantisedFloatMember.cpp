#include "nimbral/motion/QuantisedFloatMember.hpp"

#include "nimbral/stream/BitStream.hpp"

#include <cmath>

namespace nimbral
{
void QuantisedFloatMember::Set(F32 value) noexcept
{
    if (std::isnan(value) || std::fabs(mValue - value) < MINIMUM_CHANGE)
        return;
    const U32 maximum = MaxOf(mBitCount);
    if (RANGE - std::fabs(value) < MINIMUM_CHANGE)
    {
        mValue = value >= 0 ? RANGE : -RANGE;
        mQuantised = value >= 0 ? S32(maximum) : -S32(maximum);
    }
    else
    {
        mQuantised = S32(F64(value) * 0.001 * F64(maximum));
        mValue = value;
    }
    Touch();
}

F32 QuantisedFloatMember::Get() const noexcept
{
    const U32 maximum = MaxOf(mBitCount);
    return maximum ? F32(F64(mQuantised) * 1000.0 / F64(maximum)) : 0.0f;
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
    mQuantised = quantised;
    mValue = Get();
    return EResult::Ok;
}
} // namespace nimbral
