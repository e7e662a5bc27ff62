#pragma once

// A simulated object's world coordinate as a quantised data member. Used as its container is.

#include "nimbral/motion/QuantisedFloatMember.hpp"

namespace nimbral::sonvel
{
// A world coordinate of a simulated object: ±2.1474e7 with a resolution of 0.01, in 31 bits of
// magnitude behind a sign bit. Constructed touched; its reset sets it back to 0.
class QuantizedCoordinateMember : public QuantisedFloatMember
{
public:
    static constexpr F32 RANGE = 2.1474e7f;
    static constexpr F32 RESOLUTION = 0.01f;

    explicit QuantizedCoordinateMember(DataContainer* owner = nullptr) noexcept
        : QuantisedFloatMember(owner, RANGE, RESOLUTION)
    {
        SetTouched(true);
    }
    void CopyFrom(const QuantizedCoordinateMember& other) noexcept { QuantisedFloatMember::CopyFrom(other); }
    void Reset() noexcept override { Clear(); }
};
} // namespace nimbral::sonvel
