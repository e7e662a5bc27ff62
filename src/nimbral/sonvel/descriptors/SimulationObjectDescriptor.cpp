#include "nimbral/sonvel/descriptors/SimulationObjectDescriptor.hpp"

#include "nimbral/base/TextUtil.hpp"

#include <cstdio>

namespace nimbral::sonvel
{
Vorn::String SimulationObjectDescriptor::Describe() const noexcept
{
    Vorn::String text;
    DescribeBase(text);
    char position[128];
    std::snprintf(position, sizeof position, " SimPos(%f,%f,%f)", double(mPosition[0].GetLastSet()),
                  double(mPosition[1].GetLastSet()), double(mPosition[2].GetLastSet()));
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
    x = mPosition[0].GetLastSet();
    y = mPosition[1].GetLastSet();
    z = mPosition[2].GetLastSet();
}
} // namespace nimbral::sonvel
