#include "engine/physics/support/tPointSupportMapping.hpp"

namespace Ekr
{
tRefCounterPtr<tPointSupportMapping> tPointSupportMapping::fCreate(const Math::tVec3f& point,
                                                                   f32 margin) noexcept
{
    return tRefCounterPtr<tPointSupportMapping>(new tPointSupportMapping(point, margin));
}

tSupportPoint tPointSupportMapping::fLocalSupport(const Math::tVec3f&) const noexcept
{
    return {mPoint, 0};
}

Math::tVec3f tPointSupportMapping::fLocalCentre() const noexcept
{
    return mPoint;
}

void tPointSupportMapping::fLocalVertex(tSupportPoint& point) const noexcept
{
    point.mPoint = mPoint;
}

void tPointSupportMapping::fSet(const Math::tVec3f& point, f32 margin) noexcept
{
    mPoint = point;
    mMargin = margin;
}
} // namespace Ekr
