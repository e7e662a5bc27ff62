#pragma once

// A view volume as six planes whose normals point out of it: a point is inside a plane when its
// signed value is <= 0. The camera code that builds a frustum fixes the order of the planes.
// The box and sphere tests are the usual conservative plane tests: an object is rejected only
// when it lies wholly beyond one plane.

#include "engine/math/tAabb.hpp"
#include "engine/math/tPlane.hpp"
#include "engine/math/tSphere.hpp"

namespace Ekr::Math
{
template <class t>
using tPlaneArray = tPlane<t>[6];

template <class t>
struct tFrustum
{
    static constexpr int cPlaneCount = 6;

    tPlaneArray<t> mPlanes;

    // Normalises every plane whose normal is not (near) zero.
    void fNormalize() noexcept
    {
        for (tPlane<t>& plane : mPlanes)
            plane.fNormalizeSafe();
    }

    constexpr bool fContains(const tVector3<t>& p) const noexcept { return fContains(p, -1); }
    // As fContains, ignoring the plane with the given index.
    constexpr bool fContains(const tVector3<t>& p, int skippedPlane) const noexcept
    {
        for (int i = 0; i < cPlaneCount; ++i)
            if (i != skippedPlane && mPlanes[i].fSignedDistance(p) > t(0))
                return false;
        return true;
    }

    constexpr bool fIntersects(const tSphere<t>& sphere) const noexcept
    {
        for (const tPlane<t>& plane : mPlanes)
            if (plane.fSignedDistance(sphere.mCenter) > sphere.mRadius)
                return false;
        return true;
    }
    // outFullyInside is cleared when the sphere is outside or crosses a plane (a sphere touching
    // a plane exactly still counts as inside it).
    constexpr bool fIntersects(const tSphere<t>& sphere, bool& outFullyInside) const noexcept
    {
        outFullyInside = true;
        for (const tPlane<t>& plane : mPlanes)
        {
            const t distance = plane.fSignedDistance(sphere.mCenter);
            if (distance > sphere.mRadius)
            {
                outFullyInside = false;
                return false;
            }
            if (sphere.mRadius > fAbs(distance))
                outFullyInside = false;
        }
        return true;
    }

    // Rejected when, for some plane, the corner least far along its normal is outside it.
    constexpr bool fIntersects(const tAabb<t>& box) const noexcept
    {
        for (const tPlane<t>& plane : mPlanes)
            if (plane.fSignedDistance(box.fSupportOpposite(plane.fNormal())) > t(0))
                return false;
        return true;
    }
    // outFullyInside is cleared when the box is rejected or when the corner furthest along some
    // plane's normal is outside that plane.
    constexpr bool fIntersects(const tAabb<t>& box, bool& outFullyInside) const noexcept
    {
        outFullyInside = true;
        for (const tPlane<t>& plane : mPlanes)
        {
            const tVector3<t> normal = plane.fNormal();
            if (plane.fSignedDistance(box.fSupportOpposite(normal)) > t(0))
            {
                outFullyInside = false;
                return false;
            }
            if (plane.fSignedDistance(box.fSupport(normal)) > t(0))
                outFullyInside = false;
        }
        return true;
    }

    // Appends every point where the segment p0 → p1 crosses a plane strictly between its ends
    // and lies inside the other five planes. The ends themselves are never appended. The output
    // is any array with fPushBack (the engine's growable array); it is never cleared.
    template <class tPointArray>
    void fClipSegment(const tVector3<t>& p0, const tVector3<t>& p1, tPointArray& outPoints) const
    {
        const tVector3<t> d = p1 - p0;
        for (int i = 0; i < cPlaneCount; ++i)
        {
            const t denominator = mPlanes[i].fNormal().fDot(d);
            if (denominator == t(0))
                continue;
            const t s = -mPlanes[i].fSignedDistance(p0) / denominator;
            if (!(s > t(0) && s < t(1)))
                continue;
            const tVector3<t> q = p0 + d * s;
            if (fContains(q, i))
                outPoints.fPushBack(q);
        }
    }

    // Appends the crossings of the box's twelve edges with the frustum's surface, then the box
    // corners inside the frustum. Frustum corners inside the box are not collected and no
    // duplicate is removed.
    template <class tPointArray>
    void fClipAabb(const tAabb<t>& box, tPointArray& outPoints) const
    {
        const tVector3<t>& lo = box.mMin;
        const tVector3<t>& hi = box.mMax;
        const tVector3<t> corners[8] = {
            {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z},
            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
        };
        // The twelve edges as pairs of the corners above, in the order they are clipped.
        static constexpr int cEdges[12][2] = {{3, 2}, {0, 1}, {3, 0}, {2, 1}, {5, 6}, {4, 7},
                                              {7, 6}, {4, 5}, {3, 4}, {2, 5}, {1, 6}, {0, 7}};
        for (const auto& edge : cEdges)
            fClipSegment(corners[edge[0]], corners[edge[1]], outPoints);
        for (const tVector3<t>& corner : corners)
            if (fContains(corner))
                outPoints.fPushBack(corner);
    }
};

using tFrustumf = tFrustum<f32>;
using tFrustumd = tFrustum<f64>;

static_assert(std::is_standard_layout_v<tFrustumf> && std::is_trivially_copyable_v<tFrustumf>);
static_assert(sizeof(tFrustumf) == 96 && alignof(tFrustumf) == 4 && sizeof(tFrustumd) == 192);
} // namespace Ekr::Math
