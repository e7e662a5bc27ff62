#pragma once

// A camera's replicated state and the message that applies a camera shape to a type of object. Data
// containers used as their objects' agents use them, on the network thread.

#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "nimbral/motion/QuantisedFloatMember.hpp"

namespace nimbral::sonvel
{
// A camera's replicated state: position, orientation as three angles (radians), velocity, whether
// it is active and its default shape. Positions and velocities take 31 bits of magnitude (range
// 2.1474e7, steps of 0.01), angles 16 (range 360).
class SimulationCameraMemento : public DataContainerOf<SimulationCameraMemento>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SimulationCameraMemento, "nimbral::sonvel::SimulationCameraMemento", DataContainer)

    static constexpr F32 POSITION_RANGE = 2.1474e7f;
    static constexpr F32 ANGLE_RANGE = 360.0f;
    static constexpr F32 PRECISION = 0.01f;

    auto Members() noexcept
    {
        return std::tie(position[0], position[1], position[2], angles[0], angles[1], angles[2], velocity[0],
                        velocity[1], velocity[2], active, shape);
    }

    QuantisedFloatMember position[3] = {{this, POSITION_RANGE, PRECISION},
                                        {this, POSITION_RANGE, PRECISION},
                                        {this, POSITION_RANGE, PRECISION}};
    QuantisedFloatMember angles[3] = {
        {this, ANGLE_RANGE, PRECISION}, {this, ANGLE_RANGE, PRECISION}, {this, ANGLE_RANGE, PRECISION}};
    QuantisedFloatMember velocity[3] = {{this, POSITION_RANGE, PRECISION},
                                        {this, POSITION_RANGE, PRECISION},
                                        {this, POSITION_RANGE, PRECISION}};
    BoolMember active{this};
    NameIdMember shape{this};
};

// Which camera shape a camera applies to one type of replicated object.
class ObjectShapeMessage : public DataContainerOf<ObjectShapeMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(ObjectShapeMessage, "nimbral::sonvel::ObjectShapeMessage", DataContainer)

    ObjectShapeMessage() noexcept
    {
        objectType.Touch();
        shape.Touch();
    }
    auto Members() noexcept { return std::tie(objectType, shape); }

    NameIdMember objectType{this};
    NameIdMember shape{this};
};
} // namespace nimbral::sonvel
