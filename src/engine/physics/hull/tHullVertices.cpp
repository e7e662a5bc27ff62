/*
 * Wraps a stored hull's points without copying them, and scans that view for its bounding box and
 * for the point farthest along a direction.
 */
#include "engine/physics/hull/tHullVertices.hpp"

#include "engine/resource/lip/tConvexHull.hpp"

namespace Ekr
{
tHullVertices::tHullVertices(const lip::tConvexHull& hull) noexcept
    : mPoints(hull.mVerts.fBegin()), mCount(hull.mVerts.fCount())
{
}

Math::tAabbf tHullVertices::fVertexBounds() const noexcept
{
    Math::tAabbf box;
    box.fInvalidate();
    for (const Math::tVec3f& point : *this)
    {
        box.fGrow(point);
    }
    return box;
}

s32 tHullVertices::fSupportIndex(const Math::tVec3f& direction) const noexcept
{
    if (mCount == 0)
    {
        return -1;
    }
    // Starting from point 0 instead of a fixed low value gives a right answer even when every
    // product is negative.
    u32 best = 0;
    f32 bestDot = mPoints[0].fDot(direction);
    for (u32 i = 1; i < mCount; ++i)
    {
        const f32 dot = mPoints[i].fDot(direction);
        if (dot > bestDot)
        {
            bestDot = dot;
            best = i;
        }
    }
    return static_cast<s32>(best);
}
} // namespace Ekr
