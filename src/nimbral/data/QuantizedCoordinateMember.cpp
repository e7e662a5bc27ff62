#include "nimbral/data/QuantizedCoordinateMember.hpp"

#include "nimbral/stream/BitStream.hpp"

#include <cmath>

namespace nimbral
{
namespace
{
// The smallest width whose largest magnitude, as a float, reaches a hundred times the range.
U32 ComputeBitWidth() noexcept
{
    const float needed = 2.1474e9f;
    U32 width = 0;
    while (width < 31 && static_cast<float>((U64(1) << width) - 1) < needed)
        ++width;
    return width;
}
} // namespace

QuantizedCoordinateMember::QuantizedCoordinateMember(DataContainer* owner) noexcept
    : DataMember(owner), mBitWidth(ComputeBitWidth())
{
    SetTouched(true);
}

QuantizedCoordinateMember&
QuantizedCoordinateMember::operator=(const QuantizedCoordinateMember& other) noexcept
{
    DataMember::operator=(other);
    mValue = other.mValue;
    mFloat = other.mFloat;
    mBitWidth = other.mBitWidth;
    return *this;
}

void QuantizedCoordinateMember::Set(float x) noexcept
{
    if (std::isnan(x) || std::fabs(x - mFloat) < RESOLUTION)
        return;
    if (RANGE - std::fabs(x) < RESOLUTION)
    {
        mValue = x < 0 ? -MAX_VALUE : MAX_VALUE;
        mFloat = x < 0 ? -RANGE : RANGE;
    }
    else
    {
        // Within the range the product stays inside the 32-bit magnitude; it is done in double so
        // that values next to the ends do not round up past it.
        mValue = static_cast<S32>(static_cast<double>(x) * (1.0 / RANGE) * MAX_VALUE);
        mFloat = x;
    }
    Touch();
}

bool QuantizedCoordinateMember::AssignIfDifferent(const QuantizedCoordinateMember& other) noexcept
{
    if (std::fabs(other.mFloat - mFloat) < RESOLUTION)
        return false;
    mValue = other.mValue;
    mFloat = other.mFloat;
    mBitWidth = other.mBitWidth;
    Touch();
    return true;
}

void QuantizedCoordinateMember::Reset() noexcept
{
    mValue = 0;
    mFloat = 0.0f;
}

bool QuantizedCoordinateMember::Serialize(BitStream& stream) const noexcept
{
    return stream.WriteInt32(mValue, 31);
}

EResult QuantizedCoordinateMember::Deserialize(BitStream& stream) noexcept
{
    S32 value = 0;
    if (!stream.ReadInt32(value, 31))
        return EResult::Failed;
    mValue = value;
    mFloat = static_cast<float>(static_cast<double>(value) * RANGE / MAX_VALUE);
    return EResult::Ok;
}
} // namespace nimbral
