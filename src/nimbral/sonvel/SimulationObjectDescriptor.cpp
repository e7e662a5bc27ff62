#include "nimbral/sonvel/SimulationObjectDescriptor.hpp"

#include "nimbral/base/TextUtil.hpp"

#include <cstdio>

namespace nimbral::sonvel
{
void SimulationObjectDescriptor::Accept(DataVisitor& visitor) noexcept
{
    ObjectDescriptor::Accept(visitor);
    for (QuantizedCoordinateMember& coordinate : mPosition)
        coordinate.Accept(visitor);
}

void SimulationObjectDescriptor::AssignFrom(const DataContainer& other) noexcept
{
    ObjectDescriptor::AssignFrom(other);
    const auto& source = static_cast<const SimulationObjectDescriptor&>(other);
    for (U32 axis = 0; axis < 3; ++axis)
        mPosition[axis].AssignIfDifferent(source.mPosition[axis]);
}

Vorn::String SimulationObjectDescriptor::Describe() const noexcept
{
    Vorn::String text;
    DescribeBase(text);
    char position[128];
    std::snprintf(position, sizeof position, " SimPos(%f,%f,%f)", double(mPosition[0].Get()),
                  double(mPosition[1].Get()), double(mPosition[2].Get()));
    text << position;
    return text;
}

void SimulationObjectDescriptor::SetPosition(float x, float y, float z) noexcept
{
    mPosition[0].Set(x);
    mPosition[1].Set(y);
    mPosition[2].Set(z);
}

void SimulationObjectDescriptor::GetPosition(float& x, float& y, float& z) const noexcept
{
    x = mPosition[0].Get();
    y = mPosition[1].Get();
    z = mPosition[2].Get();
}
} // namespace nimbral::sonvel
