#pragma once

// The descriptor of an object that simulation cameras see: the base members and its position. A
// data container used as any object descriptor is.

#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"
#include "nimbral/sonvel/descriptors/QuantizedCoordinateMember.hpp"

namespace nimbral::sonvel
{
// The descriptor of an object that simulation cameras see: the base members, then the object's
// position as three quantised coordinates.
class SimulationObjectDescriptor : public DataContainerOf<SimulationObjectDescriptor, ObjectDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SimulationObjectDescriptor, "nimbral::sonvel::SimulationObjectDescriptor",
                         ObjectDescriptor)

    SimulationObjectDescriptor() noexcept = default;

    // Assign copies the base part first, then each coordinate that moved by the resolution or more.
    auto Members() noexcept { return std::tie(mPosition[0], mPosition[1], mPosition[2]); }
    // The base description and ' SimPos(x,y,z)'.
    Vorn::String Describe() const noexcept override;

    void SetPosition(float x, float y, float z) noexcept;
    void GetPosition(float& x, float& y, float& z) const noexcept;
    QuantizedCoordinateMember& Coordinate(U32 axis) noexcept { return mPosition[axis < 3 ? axis : 2]; }

private:
    QuantizedCoordinateMember mPosition[3] = {
        QuantizedCoordinateMember(this), QuantizedCoordinateMember(this), QuantizedCoordinateMember(this)};
};
} // namespace nimbral::sonvel
