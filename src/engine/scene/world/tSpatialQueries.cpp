/*
 * Decides whether a world-aligned box and an oriented box overlap by looking for one axis on which
 * their projections leave a gap.
 */
#include "engine/scene/world/tSpatialQueries.hpp"

namespace Ekr
{
bool fOverlaps(const Math::tAabbf& a, const Math::tObbf& obb) noexcept
{
    const Math::tVec3f centerA = a.fComputeCenter();
    const Math::tVec3f halfA = a.fComputeDiagonal() * 0.5f;
    const Math::tVec3f d = centerA - obb.mCenter;
    // The spheres enclose the boxes, so a miss here is final, while a hit still needs the axis
    // tests.
    const f32 radii = halfA.fLength() + obb.mExtents.fLength();
    if (radii * radii < d.fLengthSquared())
    {
        return false;
    }
    const Math::tObbf boxA(a);
    // Only a positive gap separates: centres 1.5 apart on x with half extents 0.5 and 1 give 0, so
    // touching boxes overlap.
    const auto separated = [&](const Math::tVec3f& axis)
    { return Math::fAbs(d.fDot(axis)) - (boxA.fProjectedRadius(axis) + obb.fProjectedRadius(axis)) > 0.0f; };
    const Math::tVec3f world[3] = {Math::tVec3f::cXAxis, Math::tVec3f::cYAxis, Math::tVec3f::cZAxis};
    for (const Math::tVec3f& axis : world)
    {
        if (separated(axis))
        {
            return false;
        }
    }
    for (const Math::tVec3f& axis : obb.mAxes)
    {
        if (separated(axis))
        {
            return false;
        }
    }
    for (const Math::tVec3f& w : world)
    {
        for (const Math::tVec3f& o : obb.mAxes)
        {
            Math::tVec3f axis = w.fCross(o);
            const f32 length = axis.fLength();
            // Avoids dividing by a length near zero; the y axis already failed to separate the
            // boxes above, so retesting it cannot change the answer.
            axis = Math::fAbs(length) <= 1e-6f ? Math::tVec3f::cYAxis : axis / length;
            if (separated(axis))
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace Ekr
