#pragma once

// The axis-aligned box of the points p with mMin <= p <= mMax per axis: bounds of meshes, entities
// and quadtree nodes, culling and proximity queries. Bounds are inclusive everywhere: a point on
// the surface is inside and touching boxes intersect.

#include "engine/math/tRay.hpp"
#include "engine/math/tTriangle.hpp"

namespace Ekr::Math
{
template <class t>
struct tObb;
template <class t>
struct tSphere;

template <class t>
struct tAabb
{
    tVector3<t> mMin;
    tVector3<t> mMax;

    tAabb() = default;
    // The corners are copied as given, not sorted.
    constexpr tAabb(const tVector3<t>& min, const tVector3<t>& max) noexcept : mMin(min), mMax(max) {}
    static constexpr tAabb fFromCenterSize(const tVector3<t>& center, const tVector3<t>& size) noexcept
    {
        const tVector3<t> half = size * t(0.5);
        return tAabb(center - half, center + half);
    }
    constexpr explicit tAabb(const tTriangle<t>& tri) noexcept
        : mMin(fMin(tri.mA.x, tri.mB.x, tri.mC.x), fMin(tri.mA.y, tri.mB.y, tri.mC.y),
               fMin(tri.mA.z, tri.mB.z, tri.mC.z)),
          mMax(fMax(tri.mA.x, tri.mB.x, tri.mC.x), fMax(tri.mA.y, tri.mB.y, tri.mC.y),
               fMax(tri.mA.z, tri.mB.z, tri.mC.z))
    {
    }
    // The box of the ray's two end points.
    constexpr explicit tAabb(const tRay<t>& ray) noexcept
    {
        fInvalidate();
        fGrow(ray.mOrigin);
        fGrow(ray.fEnd());
    }
    // The box of the eight corners.
    explicit tAabb(const tObb<t>& box) noexcept;
    explicit tAabb(const tSphere<t>& sphere) noexcept;

    // Measurements ------------------------------------------------------------------------------

    // mMin = +1e10 and mMax = -1e10: growing by any point makes it the box of that point.
    constexpr void fInvalidate() noexcept
    {
        mMin = tVector3<t>(static_cast<t>(cInfinity));
        mMax = tVector3<t>(static_cast<t>(-cInfinity));
    }
    // A flat box is valid.
    constexpr bool fIsValid() const noexcept
    {
        return mMax.x >= mMin.x && mMax.y >= mMin.y && mMax.z >= mMin.z;
    }
    bool fIsNan() const noexcept { return mMin.fIsNan() || mMax.fIsNan(); }
    constexpr tVector3<t> fComputeCenter() const noexcept { return (mMin + mMax) * t(0.5); }
    constexpr tVector3<t> fComputeDiagonal() const noexcept { return mMax - mMin; }
    constexpr t fWidth() const noexcept { return mMax.x - mMin.x; }
    constexpr t fHeight() const noexcept { return mMax.y - mMin.y; }
    constexpr t fDepth() const noexcept { return mMax.z - mMin.z; }
    constexpr t fMaxSideLength() const noexcept { return fComputeDiagonal().fMaxAbsComponent(); }
    constexpr t fMinSideLength() const noexcept { return fComputeDiagonal().fMinAbsComponent(); }
    constexpr t fSurfaceArea() const noexcept
    {
        const t w = fWidth(), h = fHeight(), d = fDepth();
        return t(2) * (w * h + h * d + d * w);
    }

    // Corner 0 to 7: bit 0 selects x, bit 1 y, bit 2 z; a set bit takes mMin, a clear bit mMax
    // (corner 0 is mMax, corner 7 is mMin).
    constexpr tVector3<t> fCorner(int index) const noexcept
    {
        return tVector3<t>((index & 1) ? mMin.x : mMax.x, (index & 2) ? mMin.y : mMax.y,
                           (index & 4) ? mMin.z : mMax.z);
    }
    // The corner furthest along the direction (a zero component picks mMax).
    constexpr tVector3<t> fSupport(const tVector3<t>& direction) const noexcept
    {
        return tVector3<t>(direction.x >= t(0) ? mMax.x : mMin.x, direction.y >= t(0) ? mMax.y : mMin.y,
                           direction.z >= t(0) ? mMax.z : mMin.z);
    }
    constexpr tVector3<t> fSupportOpposite(const tVector3<t>& direction) const noexcept
    {
        return tVector3<t>(direction.x >= t(0) ? mMin.x : mMax.x, direction.y >= t(0) ? mMin.y : mMax.y,
                           direction.z >= t(0) ? mMin.z : mMax.z);
    }
    // Corners at mMin + f · (mMax − mMin) per axis for the two fractions, not reordered.
    constexpr tAabb fSubBox(const tVector3<t>& fromFractions, const tVector3<t>& toFractions) const noexcept
    {
        const tVector3<t> size = fComputeDiagonal();
        return tAabb(mMin + fromFractions.fComponentProduct(size),
                     mMin + toFractions.fComponentProduct(size));
    }

    // Points ------------------------------------------------------------------------------------

    // Limited to mMax first, then to mMin.
    constexpr tVector3<t> fClosestPoint(const tVector3<t>& p) const noexcept
    {
        return tVector3<t>(fClamp(p.x, mMin.x, mMax.x), fClamp(p.y, mMin.y, mMax.y),
                           fClamp(p.z, mMin.z, mMax.z));
    }
    // 0 for a point inside.
    t fDistance(const tVector3<t>& p) const noexcept
    {
        t sum = t(0);
        for (int i = 0; i < 3; ++i)
        {
            if (p[i] < mMin[i])
                sum += fSquare(mMin[i] - p[i]);
            else if (p[i] > mMax[i])
                sum += fSquare(p[i] - mMax[i]);
        }
        return fSqrtSingle(sum);
    }
    constexpr bool fContains(const tVector3<t>& p) const noexcept
    {
        return p.x >= mMin.x && p.x <= mMax.x && p.y >= mMin.y && p.y <= mMax.y && p.z >= mMin.z &&
               p.z <= mMax.z;
    }
    constexpr bool fContainsXZ(const tVector3<t>& p) const noexcept
    {
        return p.x >= mMin.x && p.x <= mMax.x && p.z >= mMin.z && p.z <= mMax.z;
    }
    constexpr bool fContains(const tAabb& box) const noexcept
    {
        return fContains(box.mMin) && fContains(box.mMax);
    }
    // A ray crossing the box with both ends outside gives false.
    constexpr bool fContainsEitherEnd(const tRay<t>& ray) const noexcept
    {
        return fContains(ray.mOrigin) || fContains(ray.fEnd());
    }

    // Changed copies and growth -----------------------------------------------------------------

    constexpr tAabb fInflate(t amount) const noexcept { return tAabb(mMin - amount, mMax + amount); }
    constexpr tAabb fTranslate(const tVector3<t>& offset) const noexcept
    {
        return tAabb(mMin + offset, mMax + offset);
    }
    // The box enclosing the transformed box, element by element.
    constexpr tAabb fTransform(const tMatrix3<t>& m) const noexcept
    {
        tAabb r(m.fTranslation(), m.fTranslation());
        for (int i = 0; i < 3; ++i)
        {
            const tVector4<t>& row = m[i];
            for (int j = 0; j < 3; ++j)
            {
                const t a = row[j] * mMin[j];
                const t b = row[j] * mMax[j];
                r.mMin[i] += fMin(a, b);
                r.mMax[i] += fMax(a, b);
            }
        }
        return r;
    }
    constexpr tAabb& fGrow(const tVector3<t>& p) noexcept
    {
        mMin = tVector3<t>(fMin(mMin.x, p.x), fMin(mMin.y, p.y), fMin(mMin.z, p.z));
        mMax = tVector3<t>(fMax(mMax.x, p.x), fMax(mMax.y, p.y), fMax(mMax.z, p.z));
        return *this;
    }
    constexpr tAabb& fGrow(const tAabb& box) noexcept
    {
        fGrow(box.mMin);
        return fGrow(box.mMax);
    }
    tAabb& fGrow(const tObb<t>& box) noexcept;

    // The matrix m × P, where P places the cube [-1, 1]³ on this box inflated by `inflation`
    // (scaled along the box diagonal's direction).
    tMatrix3<t> fUnitCubeMatrix(const tMatrix3<t>& m, t inflation) const noexcept;

    // Intersections ------------------------------------------------------------------------------

    // Touching boxes intersect.
    constexpr bool fIntersects(const tAabb& other) const noexcept
    {
        return !(mMin.x > other.mMax.x || mMin.y > other.mMax.y || mMin.z > other.mMax.z ||
                 other.mMin.x > mMax.x || other.mMin.y > mMax.y || other.mMin.z > mMax.z);
    }
    // True when the ray starts or ends inside, or enters or leaves the box within [0, 1].
    constexpr bool fTestRay(const tRay<t>& ray) const noexcept
    {
        if (fContainsEitherEnd(ray))
            return true;
        t entry, exit;
        return fSlabs(ray, entry, exit) && (fInBounds(entry, t(0), t(1)) || fInBounds(exit, t(0), t(1)));
    }
    // Writes the entry parameter when it lies in [0, 1], else the exit parameter when that does;
    // otherwise writes 1 when the ray starts or ends inside. False when none applies.
    constexpr bool fIntersectRay(const tRay<t>& ray, t& outS) const noexcept
    {
        if (fIntersectRaySlabs(ray, outS))
            return true;
        if (!fContainsEitherEnd(ray))
            return false;
        outS = t(1);
        return true;
    }
    // The slab intersection alone: the entry parameter, else the exit parameter, within [0, 1].
    constexpr bool fIntersectRaySlabs(const tRay<t>& ray, t& outS) const noexcept
    {
        t entry, exit;
        if (!fSlabs(ray, entry, exit))
            return false;
        if (fInBounds(entry, t(0), t(1)))
            outS = entry;
        else if (fInBounds(exit, t(0), t(1)))
            outS = exit;
        else
            return false;
        return true;
    }

    // Appends the entry and the exit point of the segment p0 → p1 through the box (two equal
    // points when it only touches; p0 and p1 when it lies inside), or nothing when it misses.
    // The output is any array with fPushBack (the engine's growable array); it is never cleared.
    template <class tPointArray>
    void fClipSegment(const tVector3<t>& p0, const tVector3<t>& p1, tPointArray& outPoints) const
    {
        const tVector3<t> d = p1 - p0;
        t low = t(0), high = t(1);
        for (int i = 0; i < 3; ++i)
        {
            if (d[i] == t(0))
            {
                if (p0[i] > mMax[i] || p0[i] < mMin[i])
                    return;
                continue;
            }
            t t1 = (mMin[i] - p0[i]) / d[i];
            t t2 = (mMax[i] - p0[i]) / d[i];
            if (t1 > t2)
                fSwap(t1, t2);
            low = fMax(low, t1);
            high = fMin(high, t2);
        }
        if (low > high)
            return;
        outPoints.fPushBack(p0 + d * low);
        outPoints.fPushBack(p0 + d * high);
    }

    // Tolerant (1e-5) per component.
    friend constexpr bool operator==(const tAabb& l, const tAabb& r) noexcept
    {
        return l.mMin == r.mMin && l.mMax == r.mMax;
    }
    friend constexpr bool operator!=(const tAabb& l, const tAabb& r) noexcept { return !(l == r); }

private:
    // Entry and exit parameters of the ray's line through the three slabs; false when the slabs do
    // not overlap. A zero direction component uses 1e10 in place of its reciprocal.
    constexpr bool fSlabs(const tRay<t>& ray, t& outNear, t& outFar) const noexcept
    {
        const tVector3<t> inv = ray.mExtent.fReciprocal();
        t nearAxis[3], farAxis[3];
        for (int i = 0; i < 3; ++i)
        {
            const bool backwards = inv[i] < t(0);
            nearAxis[i] = ((backwards ? mMax[i] : mMin[i]) - ray.mOrigin[i]) * inv[i];
            farAxis[i] = ((backwards ? mMin[i] : mMax[i]) - ray.mOrigin[i]) * inv[i];
        }
        if (nearAxis[0] > farAxis[1] || nearAxis[1] > farAxis[0])
            return false;
        t nearest = fMax(nearAxis[0], nearAxis[1]);
        t farthest = fMin(farAxis[0], farAxis[1]);
        if (nearest > farAxis[2] || nearAxis[2] > farthest)
            return false;
        outNear = fMax(nearest, nearAxis[2]);
        outFar = fMin(farthest, farAxis[2]);
        return true;
    }
};

using tAabbf = tAabb<f32>;
using tAabbd = tAabb<f64>;

static_assert(std::is_standard_layout_v<tAabbf> && std::is_trivially_copyable_v<tAabbf>);
static_assert(sizeof(tAabbf) == 24 && alignof(tAabbf) == 4 && offsetof(tAabbf, mMin) == 0 &&
              offsetof(tAabbf, mMax) == 12);
static_assert(sizeof(tAabbd) == 48 && offsetof(tAabbd, mMax) == 24);
} // namespace Ekr::Math
