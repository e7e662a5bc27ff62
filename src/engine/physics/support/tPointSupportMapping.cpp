/*
 * Answers every direction with the one stored point and id 0, leaving the margin to give it size.
 * The point is kept in the mapping's own frame, so the base transform is applied on top of it in
 * world queries.
 */
#include "engine/physics/support/tPointSupportMapping.hpp"

namespace Ekr
{
const tSupportMappingClassToken tPointSupportMapping::cClassToken{"tPointSupportMapping"};

tSupportMapping* tPointSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tRefCounterPtr<tPointSupportMapping> tPointSupportMapping::fCreate(const Math::tVec3f& point,
                                                                   f32 margin) noexcept
{
    return tRefCounterPtr<tPointSupportMapping>(new tPointSupportMapping(point, margin));
}

tSupportPoint tPointSupportMapping::fLocalSupport(const Math::tVec3f&) const noexcept
{
    return {mPoint, 0};
}

// Overridden because the base class answers the origin, while this point may lie anywhere.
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
