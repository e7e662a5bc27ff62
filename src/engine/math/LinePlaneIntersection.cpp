/*
 * Solves the plane equation for the line parameter, taking the unnormalised cross product of the
 * edges as the normal.
 */
#include "engine/math/LinePlaneIntersection.hpp"

namespace Ekr
{
bool fLinePlaneIntersection(const Math::tVec3f& point, const Math::tVec3f& direction,
                            const Math::tVec3f& planePoint, const Math::tVec3f& edge1,
                            const Math::tVec3f& edge2, Math::tVec3f& outPoint) noexcept
{
    const Math::tVec3f normal = edge1.fCross(edge2);
    const f32 along = direction.fDot(normal);
    // Longer edges or directions enlarge this value, so the tolerance is not a fixed angle.
    if (Math::fAbs(along) < 1e-5f)
        return false;
    const f32 s = (normal.fDot(planePoint) - normal.fDot(point)) / along;
    outPoint = point + direction * s;
    return true;
}
} // namespace Ekr
