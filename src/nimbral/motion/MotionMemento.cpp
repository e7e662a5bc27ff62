/*
 * Measures float triples and copies or visits a memento's six quantised members.
 */
#include "nimbral/motion/MotionMemento.hpp"

#include <cmath>

namespace nimbral
{
F32 Float3::Length() const noexcept
{
    return std::sqrt(x * x + y * y + z * z);
}

F32 Distance(const Float3& a, const Float3& b) noexcept
{
    return (a - b).Length();
}

MotionMemento& MotionMemento::operator=(const MotionMemento& other) noexcept
{
    DataContainer::operator=(other);
    for (int i = 0; i < 3; ++i)
    {
        mPosition[i] = other.mPosition[i];
        mVelocity[i] = other.mVelocity[i];
    }
    return *this;
}

// Position comes first, so its x, y, z are members 0 to 2 and velocity's are 3 to 5. Touched masks
// count by this order.
void MotionMemento::Accept(DataVisitor& visitor) noexcept
{
    for (QuantisedFloatMember& member : mPosition)
        member.Accept(visitor);
    for (QuantisedFloatMember& member : mVelocity)
        member.Accept(visitor);
}
} // namespace nimbral
