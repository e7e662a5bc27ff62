#pragma once

#include "nimbral/data/DataContainer.hpp"

namespace nimbral
{
// A world coordinate held as a signed integer over the range ±2.1474e7 with a resolution of about
// 0.01, and the float it was set from. Stream form: a sign bit (1 for negative), then the magnitude
// in 31 bits.
class QuantizedCoordinateMember : public DataMember
{
public:
    static constexpr float RANGE = 2.1474e7f;
    static constexpr S32 MAX_VALUE = 0x7FFFFFFF;
    // A change below this is no change.
    static constexpr float RESOLUTION = 0.01f;

    explicit QuantizedCoordinateMember(DataContainer* owner = nullptr) noexcept;
    QuantizedCoordinateMember& operator=(const QuantizedCoordinateMember& other) noexcept;

    // Stores x unless it is within the resolution of the current float; values at the ends of the
    // range or beyond saturate.
    void Set(float x) noexcept;
    float Get() const noexcept { return mFloat; }
    S32 GetValue() const noexcept { return mValue; }
    U32 GetBitWidth() const noexcept { return mBitWidth; }
    // Copies value, float and width when the other float differs by the resolution or more, and
    // touches the member; false when nothing changed.
    bool AssignIfDifferent(const QuantizedCoordinateMember& other) noexcept;

    void Reset() noexcept override;
    bool Serialize(BitStream& stream) const noexcept override;
    EResult Deserialize(BitStream& stream) noexcept override;

private:
    S32 mValue = 0;
    float mFloat = 0.0f;
    U32 mBitWidth;
};
} // namespace nimbral
