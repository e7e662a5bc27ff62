#pragma once

#include "nimbral/data/QuantizedCoordinateMember.hpp"
#include "nimbral/sonvel/ObjectDescriptor.hpp"

namespace nimbral::sonvel
{
// The descriptor of an object that simulation cameras see: the base members, then the object's
// position as three quantised coordinates.
class SimulationObjectDescriptor : public ObjectDescriptor
{
public:
    NIMBRAL_DYNAMIC_TYPE(SimulationObjectDescriptor, "nimbral::sonvel::SimulationObjectDescriptor",
                         ObjectDescriptor)

    SimulationObjectDescriptor() noexcept = default;

    void Accept(DataVisitor& visitor) noexcept override;
    // The base part first, then each coordinate that moved by the resolution or more.
    void AssignFrom(const DataContainer& other) noexcept override;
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
