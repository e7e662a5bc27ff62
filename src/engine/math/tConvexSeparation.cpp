/*
 * Finds the axis along which two convex vertex sets overlap least and turns it into a normal, a
 * depth and a contact point. fCompute projects both shapes onto one candidate axis after another
 * and keeps only the best axis and its index. That index later tells whether the axis came from
 * A's faces, B's faces or an edge pair, which decides how the point is built. The result fields
 * are written last, so an early return leaves them as they were.
 */
#include "engine/math/tConvexSeparation.hpp"

#include "engine/math/LinePlaneIntersection.hpp"

namespace Ekr
{
using Math::tVec2f;
using Math::tVec3f;

tVec3f tConvexHullData::fCentroid() const noexcept
{
    tVec3f sum(0.f);
    for (u32 i = 0; i < mVertexCount; ++i)
        sum += mVertices[i];
    return sum / static_cast<f32>(mVertexCount);
}

tVec3f tConvexHullData::fSupportMin(const tVec3f& direction) const noexcept
{
    if (mVertexCount == 0)
        return tVec3f(0.f);
    u32 best = 0;
    f32 bestDot = mVertices[0].fDot(direction);
    for (u32 i = 1; i < mVertexCount; ++i)
    {
        const f32 dot = mVertices[i].fDot(direction);
        if (dot < bestDot)
        {
            bestDot = dot;
            best = i;
        }
    }
    return mVertices[best];
}

tVec2f tConvexHullData::fProject(const tVec3f& direction) const noexcept
{
    // The inverted start lets the first vertex set both ends. Without vertices the range stays
    // inverted, which fCompute reads as a gap.
    tVec2f range(Math::cInfinity, -Math::cInfinity);
    for (u32 i = 0; i < mVertexCount; ++i)
    {
        const f32 dot = mVertices[i].fDot(direction);
        range.x = Math::fMin(range.x, dot);
        range.y = Math::fMax(range.y, dot);
    }
    return range;
}

void tConvexSeparation::fCompute(bool full) noexcept
{
    constexpr f32 cMargin = 0.01f;
    constexpr f32 cEpsilon = 1e-5f;

    const tConvexHullData& a = mShapeA;
    const tConvexHullData& b = mShapeB;
    const u32 facesA = a.mFaceNormalCount;
    const u32 facesB = b.mFaceNormalCount;
    const u32 edgesB = b.mEdgeDirectionCount;
    const u32 axisCount = facesA + facesB + a.mEdgeDirectionCount * edgesB;

    // Each axis's depth is measured and compared as it comes, so no axis list is kept; the
    // smallest normalised depth wins and the earlier axis wins ties.
    mOverlap = 1;
    bool found = false;
    u32 bestIndex = 0;
    tVec3f bestAxis(0.f);
    f32 bestDepth = 0.f;
    for (u32 index = 0; index < axisCount; ++index)
    {
        tVec3f axis;
        if (index < facesA)
            axis = a.mFaceNormals[index];
        else if (index < facesA + facesB)
            axis = b.mFaceNormals[index - facesA];
        else
        {
            // B's edges run fastest: with edgesB = 3, edge 5 pairs A's direction 1 with B's
            // direction 2. With edgesB = 0 there are no pairs, so this division is not reached.
            const u32 edge = index - facesA - facesB;
            axis = a.mEdgeDirections[edge / edgesB].fCross(b.mEdgeDirections[edge % edgesB]);
        }
        // Parallel edges have a cross product near zero. An axis shorter than about 0.003 is
        // skipped before the division by its length below.
        if (axis.fLengthSquared() < cEpsilon)
            continue;

        const tVec2f rangeA = a.fProject(axis);
        const tVec2f rangeB = b.fProject(axis);
        const f32 gapAB = rangeA.x - (rangeB.y + cMargin + cEpsilon);
        const f32 gapBA = rangeB.x - (rangeA.y + cMargin + cEpsilon);
        f32 depth;
        if (gapAB > 0.f || gapBA > 0.f)
        {
            depth = -Math::fMax(gapAB, gapBA);
            mOverlap = 0;
            if (!full)
                return;
        }
        else if ((rangeA.y > rangeB.y && rangeA.x < rangeB.x) || (rangeA.y < rangeB.y && rangeA.x > rangeB.x))
        {
            // One interval holds the other: the shorter way out.
            depth = Math::fMin(rangeB.y - rangeA.x, rangeA.y - rangeB.x);
        }
        else
        {
            // Partial overlap: [0, 1] against [0.9, 1.9] gives 1 - 0.9 = 0.1. A gap within the
            // margin comes out negative.
            depth = Math::fMin(rangeA.y, rangeB.y) - Math::fMax(rangeA.x, rangeB.x);
        }

        // Projections scale with the axis length, so depths of different axes compare only after
        // this division.
        const f32 length = axis.fLength();
        axis /= length;
        depth /= length;
        if (!found || depth < bestDepth)
        {
            found = true;
            bestIndex = index;
            bestAxis = axis;
            bestDepth = depth;
        }
    }

    if (!found)
    {
        // Every candidate axis was degenerate: there is no normal to report.
        mOverlap = 0;
        return;
    }

    tVec3f normal = bestAxis;
    if (normal.fDot(b.fCentroid() - a.fCentroid()) > 0.f)
        normal = -normal;

    tVec3f point;
    if (bestIndex < facesA)
    {
        // B's vertex furthest along the normal, the one deepest in A.
        point = b.fSupportMin(-normal);
    }
    else if (bestIndex < facesA + facesB)
    {
        // A's deepest vertex, moved along the normal by the depth, lands level with B's face.
        point = a.fSupportMin(normal) + normal * bestDepth;
    }
    else
    {
        const u32 edge = bestIndex - facesA - facesB;
        const tVec3f& edgeA = a.mEdgeDirections[edge / edgesB];
        const tVec3f& edgeB = b.mEdgeDirections[edge % edgesB];
        if (!fLinePlaneIntersection(a.fSupportMin(normal), edgeA, b.fSupportMin(-normal), edgeB, normal,
                                    point))
        {
            mOverlap = 0;
            return;
        }
    }

    mPoint = point;
    mNormal = normal;
    mDepth = bestDepth;
}
} // namespace Ekr
