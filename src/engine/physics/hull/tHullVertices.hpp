#pragma once

// The corners of a convex hull as hull shapes and point-cloud support mappings read them: a view
// of points that serves a stored hull (a load-in-place record), a hull built at run time, or any
// run of points. It refers to the points; whoever supplied them keeps them alive and unchanged
// while the view is in use.

#include "engine/base/core/Types.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr::lip
{
struct tConvexHull;
} // namespace Ekr::lip

namespace Ekr
{
class tHullVertices
{
public:
    constexpr tHullVertices() noexcept = default;
    constexpr tHullVertices(const Math::tVec3f* points, u32 count) noexcept : mPoints(points), mCount(count)
    {
    }
    explicit tHullVertices(const lip::tConvexHull& hull) noexcept;

    constexpr u32 fCount() const noexcept { return mCount; }
    constexpr const Math::tVec3f* begin() const noexcept { return mPoints; }
    constexpr const Math::tVec3f* end() const noexcept { return mPoints + mCount; }
    constexpr const Math::tVec3f& operator[](u32 index) const noexcept { return mPoints[index]; }

    // The box of the points, grown from minimum (1e10, 1e10, 1e10) and maximum
    // (-1e10, -1e10, -1e10): no points leave that inverted box.
    Math::tAabbf fVertexBounds() const noexcept;
    // The index of the point with the greatest dot product with the direction; equal products
    // keep the lowest index. -1 when there are no points.
    s32 fSupportIndex(const Math::tVec3f& direction) const noexcept;

private:
    const Math::tVec3f* mPoints = nullptr;
    u32 mCount = 0;
};
} // namespace Ekr
