/*
 * Finds the closest points of two convex shapes, or their penetration, by searching the difference
 * A - B for its point nearest the origin. fCompute asks both shapes for their farthest points
 * along the search direction, fAddVertex puts the pair into a simplex of up to four corners, and
 * fSolve keeps the part nearest the origin and sets the next direction. The search ends when mDone
 * is set or the steps run out; fClosestPoints then turns the simplex into points on the shapes.
 * fGetContact reads that result, so it must come after fCompute.
 */
#include "engine/physics/queries/tGjkQuery.hpp"

#include "engine/math/tConvexSeparation.hpp"
#include "engine/physics/queries/GjkDevVars.hpp"

#include <utility>

namespace Ekr
{
namespace
{
using Math::tVec3f;

// Simplex corners this close on every axis are one point.
constexpr f32 cGjkSameTolerance = 1e-5f;
// A triangle of smaller area is treated as a segment.
constexpr f32 cGjkFlatArea = 1e-4f;
// How far below zero a face weight may lie for an edge region of the tetrahedron.
constexpr f32 cGjkEdgeTolerance = 1e-5f;
// Feature-set normals shorter than this (squared) are dropped.
constexpr f32 cGjkNormalTolerance = 1e-5f;

// The weights (of P, of Q) of the origin's projection on the line through P and Q. A segment of
// no length puts all the weight on P.
struct tSegmentWeights
{
    f32 mP;
    f32 mQ;
};

// The weights add up to 1, and a weight of zero or less means the origin projects at or beyond the
// other end. For P (-1, 1, 0) and Q (3, 1, 0) the edge is (4, 0, 0), so P gets 12 / 16 = 0.75 and
// Q gets 4 / 16 = 0.25, which is the point (0, 1, 0).
tSegmentWeights fSegmentWeights(const tVec3f& p, const tVec3f& q) noexcept
{
    const tVec3f edge = q - p;
    const f32 length = fLengthInDouble(edge);
    if (length == 0.f)
    {
        return {1.f, 0.f};
    }
    // Divided twice by the length because its square can round to zero in f32 for a very short
    // edge whose length does not.
    return {q.fDot(edge) / length / length, -p.fDot(edge) / length / length};
}

// The weights of the three corners for the origin's projection on the triangle's plane; a
// triangle of (almost) no area is weighed as its first segment whose ends differ, and three
// coincident corners weigh all on the first.
struct tTriangleWeights
{
    f32 m[3];
};

// Half the length of the cross product, so it does not depend on the winding.
f32 fTriangleArea(const tVec3f& a, const tVec3f& b, const tVec3f& c) noexcept
{
    return 0.5f * (b - a).fCross(c - a).fLength();
}

tTriangleWeights fTriangleWeights(const tVec3f& p0, const tVec3f& p1, const tVec3f& p2) noexcept
{
    const f32 area = fTriangleArea(p0, p1, p2);
    if (area >= -cGjkFlatArea && area <= cGjkFlatArea)
    {
        // The order of the corners decides which segment stands for a flat triangle; fSolveThree
        // and fClosestPoints both pass slot 2 first, so they agree.
        if (p0.fDistanceSquared(p1) > 0.f)
        {
            const tSegmentWeights w = fSegmentWeights(p0, p1);
            return {{w.mP, w.mQ, 0.f}};
        }
        if (p0.fDistanceSquared(p2) > 0.f)
        {
            const tSegmentWeights w = fSegmentWeights(p0, p2);
            return {{w.mP, 0.f, w.mQ}};
        }
        if (p1.fDistanceSquared(p2) > 0.f)
        {
            const tSegmentWeights w = fSegmentWeights(p1, p2);
            return {{0.f, w.mP, w.mQ}};
        }
        return {{1.f, 0.f, 0.f}};
    }
    // Solves t1 · h + t2 · g = c and t1 · g + t2 · k = l for the shares of p1 and p2. For (-1, -1,
    // 2), (3, -1, 2), (-1, 3, 2): h = k = 16, g = 0 and c = l = 4, so both shares are 64 / 256 =
    // 0.25 and p0 keeps 0.5.
    const tVec3f e1 = p1 - p0;
    const tVec3f e2 = p2 - p0;
    const f32 h = e1.fDot(e1);
    const f32 g = e1.fDot(e2);
    const f32 k = e2.fDot(e2);
    const f32 c = -p0.fDot(e1);
    const f32 l = -p0.fDot(e2);
    // The divisor is four times the squared area, which the flat case above has kept away from
    // zero.
    const f32 m = 1.f / (h * k - g * g);
    const f32 t2 = (h * l - c * g) * m;
    const f32 t1 = (c * k - l * g) * m;
    return {{1.f - t1 - t2, t1, t2}};
}

// -(1/6) ((P1 - P0) × (P2 - P0)) · (P3 - P0).
f32 fSignedVolume(const tVec3f& p0, const tVec3f& p1, const tVec3f& p2, const tVec3f& p3) noexcept
{
    return -(1.f / 6.f) * (p1 - p0).fCross(p2 - p0).fDot(p3 - p0);
}

// The plane through a, b, c: normal (b - a) × (c - a), offset -(normal · a). The origin lies in
// front of it when the offset is positive.
struct tGjkPlane
{
    tVec3f mNormal;
    f32 mOffset;

    tGjkPlane(const tVec3f& a, const tVec3f& b, const tVec3f& c) noexcept
        : mNormal((b - a).fCross(c - a)), mOffset(-mNormal.fDot(a))
    {
    }
    bool fOriginInFront() const noexcept { return mOffset > 0.f; }
};

// b x (c x b): the part of c across b, scaled by b's squared length. With b an edge and c the
// way from one of its points to the origin, the direction from the edge towards the origin.
tVec3f fTripleCross(const tVec3f& b, const tVec3f& c) noexcept
{
    // The result is zero when the line through the edge runs through the origin. For b (2, 0, 0)
    // and c (1, -3, 0) it is 4c - 2b = (0, -12, 0).
    return b.fCross(c.fCross(b));
}

// Divides the plane's normal and offset by the normal's length; the answer is the plane's point
// nearest the origin.
tVec3f fNormalisePlane(tGjkPlane& plane) noexcept
{
    // The normal must not be zero. fSolveThree tests for that first; fSolveFour calls this only
    // for planes with a positive offset, which a zero normal cannot have.
    const f32 length = plane.mNormal.fLength();
    plane.mNormal = plane.mNormal / length;
    plane.mOffset = plane.mOffset / length;
    return -plane.mNormal * plane.mOffset;
}

tVec3f fUnitOrZero(const tVec3f& v) noexcept
{
    const f32 length = v.fLength();
    return Math::fIsNearZero(length) ? tVec3f(0.f) : v / length;
}

// One shape's corners of the final simplex as the separating-axis test takes them: the
// distinct points and the centre, the directions between neighbouring points, and the face
// normals of the points' triangle or tetrahedron.
struct tFeatureSet
{
    // Room for four corners and the centre.
    tVec3f mPoints[5];
    tVec3f mEdges[4];
    tVec3f mNormals[4];
    u32 mPointCount = 0;
    u32 mEdgeCount = 0;
    u32 mNormalCount = 0;

    void fAddPoint(const tVec3f& point) noexcept
    {
        // One corner of a shape can be paired with several corners of the other, so the same point
        // may turn up in more than one simplex slot.
        for (u32 i = 0; i < mPointCount; ++i)
        {
            if (mPoints[i].fEqual(point, cGjkSameTolerance))
            {
                return;
            }
        }
        mPoints[mPointCount++] = point;
    }

    void fAddNormal(const tVec3f& a, const tVec3f& b, const tVec3f& c) noexcept
    {
        const tVec3f normal = (b - a).fCross(c - a);
        if (normal.fLengthSquared() > cGjkNormalTolerance)
        {
            mNormals[mNormalCount++] = normal / normal.fLength();
        }
    }

    // Completes the set from its distinct points and the shape's centre.
    void fFinish(const tVec3f& centre) noexcept
    {
        // The count is taken before the centre is appended, so the centre adds no edge and no
        // normal. Call this once, after the last fAddPoint.
        const u32 n = mPointCount;
        const tVec3f* p = mPoints;
        for (u32 i = 1; i < n; ++i)
        {
            mEdges[mEdgeCount++] = fUnitOrZero(p[i - 1] - p[i]);
        }
        // Closes the loop from the last point to the first. Two points have one edge already, and
        // closing it would repeat that edge.
        if (n > 2)
        {
            mEdges[mEdgeCount++] = fUnitOrZero(p[0] - p[n - 1]);
        }
        if (n == 3)
        {
            fAddNormal(p[0], p[1], p[2]);
        }
        else if (n == 4)
        {
            tVec3f q[4] = {p[0], p[1], p[2], p[3]};
            // Puts the fourth point behind the first face, so that the four windings below all
            // give normals pointing out of the tetrahedron.
            if (fSignedVolume(q[0], q[1], q[2], q[3]) < 0.f)
            {
                std::swap(q[0], q[1]);
            }
            fAddNormal(q[0], q[1], q[2]);
            fAddNormal(q[0], q[3], q[1]);
            fAddNormal(q[0], q[2], q[3]);
            fAddNormal(q[3], q[2], q[1]);
        }
        mPoints[mPointCount++] = centre;
    }

    tConvexHullData fData() const noexcept
    {
        return {mNormalCount, mNormals, mEdgeCount, mEdges, mPointCount, mPoints};
    }
};
} // namespace

bool tGjkSnapshot::operator==(const tGjkSnapshot& other) const noexcept
{
    if (mCount != other.mCount)
    {
        return false;
    }
    // Compares the corners' ids slot by slot, so the same corners in another order count as
    // different. The search direction and the closest point are not compared.
    for (u32 i = 0; i < mCount; ++i)
    {
        if (mSimplex[i].mPointA.mId != other.mSimplex[i].mPointA.mId ||
            mSimplex[i].mPointB.mId != other.mSimplex[i].mPointB.mId)
        {
            return false;
        }
    }
    return true;
}

// The null checks let a query be built without shapes, but both must be there before it runs,
// since the support step uses them untested.
tGjkQuery::tGjkQuery(tSupportMapping* shapeA, tSupportMapping* shapeB) noexcept
    : mShapeA(shapeA), mShapeB(shapeB), mBothHaveVertices(shapeA != nullptr && shapeB != nullptr &&
                                                          shapeA->fHasVertices() && shapeB->fHasVertices())
{
}

tGjkVertex tGjkQuery::fSupportVertex(const tVec3f& direction) const noexcept
{
    tGjkVertex vertex;
    // The farthest point of A - B along a direction is A's farthest point along it minus B's
    // farthest point the opposite way.
    vertex.mPointA = mShapeA->fSupport(direction);
    vertex.mPointB = mShapeB->fSupport(-direction);
    vertex.mW = vertex.mPointA.mPoint - vertex.mPointB.mPoint;
    return vertex;
}

void tGjkQuery::fReset() noexcept
{
    for (tGjkVertex& vertex : mSimplex)
    {
        vertex = tGjkVertex();
    }
    // The start along y is arbitrary; the first corner alone is the closest point so far, and the
    // search goes from it towards the origin.
    mSimplex[0] = fSupportVertex(tVec3f::cYAxis);
    mCount = 1;
    mClosest = mSimplex[0].mW;
    // The first progress test measures against this distance.
    mLastDistSq = mClosest.fLengthSquared();
    mPenetrationDepth = 0.f;
    mPenetrationNormal = tVec3f::cYAxis;
    mSearchDir = -mClosest;
    mOverlap = false;
    mDone = false;
}

void tGjkQuery::fRefresh() noexcept
{
    // Ids can only be looked up again when both shapes have vertices; otherwise the old simplex
    // cannot follow the shapes and the search starts afresh.
    if (!mBothHaveVertices)
    {
        fReset();
        return;
    }
    for (u32 i = 0; i < mCount; ++i)
    {
        tGjkVertex& vertex = mSimplex[i];
        mShapeA->fVertex(vertex.mPointA);
        mShapeB->fVertex(vertex.mPointB);
        vertex.mW = vertex.mPointA.mPoint - vertex.mPointB.mPoint;
    }
    mOverlap = false;
    mDone = false;
    // After a move the closest point may be farther away than before. Against the old distance
    // fAccept would see no progress and drop a corner; against infinity it takes any finite
    // distance.
    mLastDistSq = Math::cInfinity;
    fSolve();
}

void tGjkQuery::fCompute() noexcept
{
    if (mCount == 0)
    {
        fReset();
    }
    // A refreshed simplex may already be finished, for example when it still encloses the origin;
    // then only the closest points are worked out anew.
    if (!mDone)
    {
        mHistory.fSetCount(0);
        const u32 steps = GjkDevVars::gMaxIterations.fValue();
        for (u32 step = 0; step < steps && !mDone; ++step)
        {
            // A zero direction means the origin lies on the segment or triangle itself, so there
            // is no way towards it and fEncloseOrigin has to choose one.
            if (Math::fIsNearZero(fLengthInDouble(mSearchDir)) && (mCount == 2 || mCount == 3))
            {
                fEncloseOrigin();
                continue;
            }
            // With a unit direction the gain test in fAddVertex measures a distance; without it
            // the gain is scaled by the direction's length.
            if (GjkDevVars::gNormalizeSearch)
            {
                const f32 length = fLengthInDouble(mSearchDir);
                if (!Math::fIsNearZero(length))
                {
                    mSearchDir /= length;
                }
            }
            fAddVertex(fSupportVertex(mSearchDir));
        }
    }
    fClosestPoints();
}

bool tGjkQuery::fIsDuplicate(const tGjkVertex& vertex) const noexcept
{
    for (u32 i = 0; i < mCount; ++i)
    {
        const tGjkVertex& used = mSimplex[i];
        // Ids match exactly whatever the shapes' size. Shapes without vertices can return slightly
        // different points for one spot, so those are compared by position.
        const bool duplicate = mBothHaveVertices ? used.mPointA.mId == vertex.mPointA.mId &&
                                                       used.mPointB.mId == vertex.mPointB.mId
                                                 : used.mW.fEqual(vertex.mW, cGjkSameTolerance);
        if (duplicate)
        {
            return true;
        }
    }
    return false;
}

// Expects the origin on the current segment or triangle and grows it to a tetrahedron, one corner
// at a time. If it cannot grow, the search ends without overlap and the simplex gives touching
// points.
void tGjkQuery::fEncloseOrigin() noexcept
{
    while (mCount == 2 || mCount == 3)
    {
        const tVec3f edge = mSimplex[1].mW - mSimplex[0].mW;
        const tVec3f across = mCount == 2 ? edge : edge.fCross(mSimplex[2].mW - mSimplex[0].mW);
        if (Math::fIsNearZero(across.fLength()))
        {
            mDone = true;
            return;
        }
        // Off the segment's line, or off the triangle's plane; both run through the origin.
        const tVec3f direction = mCount == 2 ? across.fPerpendicular() : across / across.fLength();
        bool added = false;
        // Either side will do, so both are tried. The new corner must lie beyond the origin by
        // more than the tolerance, or the simplex would gain no thickness that way.
        for (const f32 side : {1.f, -1.f})
        {
            const tGjkVertex vertex = fSupportVertex(direction * side);
            if (!fIsDuplicate(vertex) && (direction * side).fDot(vertex.mW) > cGjkSameTolerance)
            {
                mSimplex[mCount++] = vertex;
                added = true;
                break;
            }
        }
        if (!added)
        {
            // The difference is flat there: the origin lies on its surface.
            mDone = true;
            return;
        }
    }
    // Reached only with four corners, so this runs the tetrahedron case, which decides on overlap.
    fSolve();
}

void tGjkQuery::fAddVertex(const tGjkVertex& vertex) noexcept
{
    if (fIsDuplicate(vertex))
    {
        mDone = true;
        return;
    }
    // The newest support point is the farthest the difference reaches along the direction. If it
    // gains next to nothing over the closest point, no other point can gain more.
    if (GjkDevVars::gChristerToleranceDo &&
        GjkDevVars::gChristerTolerance.fValue() > mSearchDir.fDot(vertex.mW - mClosest))
    {
        mDone = true;
        return;
    }
    if (mCount == 4)
    {
        // A tetrahedron that no region matched: there is no room for a fifth corner.
        mDone = true;
        return;
    }
    // The new corner takes the last slot; fAccept and the tests for the newest corner count on
    // that.
    mSimplex[mCount++] = vertex;
    fSolve();

    if (GjkDevVars::gDebug && !mDone && mCount < 4 && mHistory.fCount() >= 2 &&
        mHistory[mHistory.fCount() - 1] == mHistory[mHistory.fCount() - 2])
    {
        mSimplex[mCount++] = vertex;
        fSolve();
    }
}

bool tGjkQuery::fAccept(const tVec3f& closest) noexcept
{
    if (!GjkDevVars::gToleranceDo)
    {
        return true;
    }
    const f32 tolerance = GjkDevVars::gTolerance.fValue();
    const f32 distanceSquared = closest.fLengthSquared();
    // A rise in distance fails as well, since the fall is then negative. With a tolerance of
    // 0.001, going from 4 to 1 is a fall of 3 and passes.
    if (tolerance * tolerance > mLastDistSq - distanceSquared)
    {
        // Takes the newest corner back out. mClosest and mSearchDir stay as they were, so they
        // still belong to the corners that remain.
        mSimplex[--mCount] = tGjkVertex();
        mDone = true;
        return false;
    }
    mLastDistSq = distanceSquared;
    return true;
}

void tGjkQuery::fTake(const tVec3f& closest, const tVec3f& searchDir, const u32* slots, u32 count) noexcept
{
    // Copied first because the slots may change order: with {2, 0}, writing slot 0 in place would
    // destroy the corner that slot 1 needs.
    tGjkVertex old[4];
    for (u32 i = 0; i < 4; ++i)
    {
        old[i] = mSimplex[i];
    }
    for (u32 i = 0; i < 4; ++i)
    {
        mSimplex[i] = i < count ? old[slots[i]] : tGjkVertex();
    }
    mCount = count;
    mClosest = closest;
    mSearchDir = searchDir;
}

// Called where the region found leaves out the newest corner.
void tGjkQuery::fDegenerate() noexcept
{
    if (GjkDevVars::gDegenerateTerm)
    {
        mDone = true;
    }
}

void tGjkQuery::fSolve() noexcept
{
    switch (mCount)
    {
        case 1:
        {
            // One corner is solved only after fRefresh, since fAddVertex has at least two by the
            // time it gets here.
            const tVec3f v = mSimplex[0].mW;
            static constexpr u32 cSlots[] = {0};
            if (fAccept(v))
            {
                fTake(v, -v, cSlots, 1);
            }
            break;
        }
        case 2:
            fSolveTwo();
            break;
        case 3:
            fSolveThree();
            break;
        case 4:
            fSolveFour();
            break;
        default:
            break;
    }
    if (GjkDevVars::gDebug)
    {
        tGjkSnapshot snapshot;
        for (u32 i = 0; i < 4; ++i)
        {
            snapshot.mSimplex[i] = mSimplex[i];
        }
        snapshot.mCount = mCount;
        snapshot.mSearchDir = mSearchDir;
        snapshot.mClosest = mClosest;
        mHistory.fPushBack(snapshot);
    }
}

void tGjkQuery::fSolveTwo() noexcept
{
    const tVec3f w0 = mSimplex[0].mW;
    const tVec3f w1 = mSimplex[1].mW;
    // mP belongs to w1, the newer corner, and mQ to w0. If w1 has no weight, the origin lies
    // beyond w0 and w0 alone is kept.
    const tSegmentWeights w = fSegmentWeights(w1, w0);
    if (w.mP <= 0.f)
    {
        static constexpr u32 cSlots[] = {0};
        if (fAccept(w0))
        {
            fTake(w0, -w0, cSlots, 1);
        }
        fDegenerate();
    }
    else if (w.mQ <= 0.f)
    {
        static constexpr u32 cSlots[] = {1};
        if (fAccept(w1))
        {
            fTake(w1, -w1, cSlots, 1);
        }
    }
    else
    {
        static constexpr u32 cSlots[] = {0, 1};
        // For w0 (-1, 2, 0) and w1 (3, 2, 0) the weights are 0.25 for w1 and 0.75 for w0. The
        // closest point is (0, 2, 0) and the search direction (0, -32, 0), straight at the origin.
        const tVec3f v = w1 * w.mP + w0 * w.mQ;
        if (fAccept(v))
        {
            fTake(v, fTripleCross(w1 - w0, -w0), cSlots, 2);
        }
    }
}

void tGjkQuery::fSolveThree() noexcept
{
    const tVec3f w0 = mSimplex[0].mW;
    const tVec3f w1 = mSimplex[1].mW;
    const tVec3f w2 = mSimplex[2].mW;
    const tSegmentWeights a = fSegmentWeights(w2, w1);       // (a2, a1)
    const tSegmentWeights b = fSegmentWeights(w1, w0);       // (b1, b0)
    const tSegmentWeights c = fSegmentWeights(w0, w2);       // (c0, c2)
    const tTriangleWeights t = fTriangleWeights(w2, w1, w0); // (t2, t1, t0)

    const auto vertex = [this](const tVec3f& v, u32 slot)
    {
        const u32 slots[] = {slot};
        if (fAccept(v))
        {
            fTake(v, -v, slots, 1);
        }
    };
    const auto edge = [this](const tVec3f& v, const tVec3f& from, const tVec3f& to, u32 first, u32 second)
    {
        const u32 slots[] = {first, second};
        if (fAccept(v))
        {
            fTake(v, fTripleCross(to - from, -from), slots, 2);
        }
    };

    // Corners are tried first, then edges, then the face. A corner wins when both of its edges
    // give their other end no weight; a tie at zero goes to the smaller feature.
    if (a.mQ <= 0.f && c.mP <= 0.f)
    {
        vertex(w2, 2);
    }
    else if (a.mP <= 0.f && b.mQ <= 0.f)
    {
        vertex(w1, 1);
        fDegenerate();
    }
    else if (b.mP <= 0.f && c.mQ <= 0.f)
    {
        vertex(w0, 0);
        fDegenerate();
    }
    else if (t.m[2] <= 0.f && a.mP > 0.f && a.mQ > 0.f)
    {
        edge(w2 * a.mP + w1 * a.mQ, w1, w2, 1, 2);
    }
    else if (t.m[1] <= 0.f && c.mP > 0.f && c.mQ > 0.f)
    {
        edge(w0 * c.mP + w2 * c.mQ, w2, w0, 2, 0);
    }
    else if (t.m[0] <= 0.f && b.mP > 0.f && b.mQ > 0.f)
    {
        edge(w1 * b.mP + w0 * b.mQ, w0, w1, 0, 1);
        fDegenerate();
    }
    else
    {
        tGjkPlane plane(w2, w1, w0);
        if (plane.mNormal.fLengthSquared() == 0.f)
        {
            // Three corners on one line that no edge region took: nothing nearer can be found.
            mDone = true;
            return;
        }
        const tVec3f v = fNormalisePlane(plane);
        const f32 offset = plane.mOffset;
        // Orders the corners so that the plane through new slots 2, 1, 0 has the origin in front
        // or on it. A fourth corner on that side then gives fSolveFour a positive volume.
        const u32 slots[] = {offset <= 0.f ? 1u : 0u, offset <= 0.f ? 0u : 1u, 2u};
        if (fAccept(v))
        {
            fTake(v, -v, slots, 3);
        }
    }
}

void tGjkQuery::fSolveFour() noexcept
{
    // Fixes the winding so that the four planes below face outwards. Only slots 0 and 1 change
    // places, so the newest corner stays in slot 3, where fAccept would remove it.
    if (fSignedVolume(mSimplex[3].mW, mSimplex[2].mW, mSimplex[1].mW, mSimplex[0].mW) < 0.f)
    {
        std::swap(mSimplex[0], mSimplex[1]);
    }
    const tVec3f w0 = mSimplex[0].mW;
    const tVec3f w1 = mSimplex[1].mW;
    const tVec3f w2 = mSimplex[2].mW;
    const tVec3f w3 = mSimplex[3].mW;

    tGjkPlane planes[4] = {tGjkPlane(w3, w2, w1), tGjkPlane(w3, w0, w2), tGjkPlane(w3, w1, w0),
                           tGjkPlane(w0, w1, w2)};
    // The origin is in front of none of the outward planes, so it is inside or on the surface. All
    // four corners are kept for fPenetration.
    if (!planes[0].fOriginInFront() && !planes[1].fOriginInFront() && !planes[2].fOriginInFront() &&
        !planes[3].fOriginInFront())
    {
        mOverlap = true;
        mDone = true;
        return;
    }

    const tSegmentWeights s32 = fSegmentWeights(w3, w2);
    const tSegmentWeights s31 = fSegmentWeights(w3, w1);
    const tSegmentWeights s30 = fSegmentWeights(w3, w0);
    const tSegmentWeights s10 = fSegmentWeights(w1, w0);
    const tSegmentWeights s12 = fSegmentWeights(w1, w2);
    const tSegmentWeights s02 = fSegmentWeights(w0, w2);

    const auto vertex = [this](const tVec3f& v, u32 slot)
    {
        const u32 slots[] = {slot};
        if (fAccept(v))
        {
            fTake(v, -v, slots, 1);
        }
    };
    // A corner wins when all three edges leaving it give their other ends no weight.
    if (s32.mQ <= 0.f && s31.mQ <= 0.f && s30.mQ <= 0.f)
    {
        vertex(w3, 3);
        return;
    }
    if (s32.mP <= 0.f && s02.mP <= 0.f && s12.mP <= 0.f)
    {
        vertex(w2, 2);
        fDegenerate();
        return;
    }
    if (s10.mQ <= 0.f && s31.mP <= 0.f && s12.mQ <= 0.f)
    {
        vertex(w1, 1);
        fDegenerate();
        return;
    }
    if (s10.mP <= 0.f && s02.mQ <= 0.f && s30.mP <= 0.f)
    {
        vertex(w0, 0);
        fDegenerate();
        return;
    }

    // Weights come in the order of the arguments: fb.m[1], for example, belongs to w0, the corner
    // across from edge 3-2 in that face.
    const tTriangleWeights fa = fTriangleWeights(w3, w2, w1); // (3, 2, 1)
    const tTriangleWeights fb = fTriangleWeights(w3, w0, w2); // (3, 0, 2)
    const tTriangleWeights fc = fTriangleWeights(w3, w1, w0); // (3, 1, 0)
    const tTriangleWeights fd = fTriangleWeights(w0, w1, w2); // (0, 1, 2)

    // Edge regions: both segment weights positive and, in the two faces at the edge, the third
    // corner's weight at most just above zero.
    struct tEdgeRegion
    {
        bool mTaken;
        tSegmentWeights mWeights;
        u32 mFirst;
        u32 mSecond;
        bool mDegenerate;
    };
    const auto inside = [](const tSegmentWeights& w, f32 third1, f32 third2)
    { return w.mP > 0.f && w.mQ > 0.f && third1 <= cGjkEdgeTolerance && third2 <= cGjkEdgeTolerance; };
    const tEdgeRegion edges[] = {
        {inside(s32, fa.m[2], fb.m[1]), s32, 3, 2, false}, {inside(s31, fa.m[1], fc.m[2]), s31, 3, 1, false},
        {inside(s30, fc.m[1], fb.m[2]), s30, 3, 0, false}, {inside(s12, fa.m[0], fd.m[0]), s12, 1, 2, true},
        {inside(s10, fc.m[0], fd.m[2]), s10, 1, 0, true},  {inside(s02, fb.m[0], fd.m[1]), s02, 0, 2, true},
    };
    // The order of each edge's slots in the new simplex.
    static constexpr u32 cEdgeSlots[6][2] = {{2, 3}, {1, 3}, {0, 3}, {2, 1}, {0, 1}, {2, 0}};
    // The first region that matches is used and ends the solve, so the order of the table settles
    // ties.
    for (u32 i = 0; i < 6; ++i)
    {
        const tEdgeRegion& region = edges[i];
        if (!region.mTaken)
        {
            continue;
        }
        const tVec3f& first = mSimplex[region.mFirst].mW;
        const tVec3f& second = mSimplex[region.mSecond].mW;
        const tVec3f v = first * region.mWeights.mP + second * region.mWeights.mQ;
        const tVec3f search = fTripleCross(second - first, -first);
        if (fAccept(v))
        {
            fTake(v, search, cEdgeSlots[i], 2);
        }
        if (region.mDegenerate)
        {
            fDegenerate();
        }
        return;
    }

    // Face regions: the corner not on the face goes.
    static constexpr u32 cFaceSlots[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    const tTriangleWeights* weights[4] = {&fa, &fb, &fc, &fd};
    for (u32 i = 0; i < 4; ++i)
    {
        const tTriangleWeights& w = *weights[i];
        // The face must have the origin outside it and the origin's projection within its three
        // edges.
        if (!planes[i].fOriginInFront() || Math::fMin(w.m[0], w.m[1], w.m[2]) < 0.f)
        {
            continue;
        }
        const tVec3f v = fNormalisePlane(planes[i]);
        u32 slots[3] = {cFaceSlots[i][0], cFaceSlots[i][1], cFaceSlots[i][2]};
        if (planes[i].mOffset <= 0.f)
        {
            std::swap(slots[0], slots[1]);
        }
        if (fAccept(v))
        {
            fTake(v, -v, slots, 3);
        }
        if (i == 3)
        {
            fDegenerate();
        }
        return;
    }
}

void tGjkQuery::fClosestPoints() noexcept
{
    switch (mCount)
    {
        case 1:
            mClosestA = mSimplex[0].mPointA.mPoint;
            mClosestB = mSimplex[0].mPointB.mPoint;
            break;
        case 2:
        {
            // The weights that place the closest point on the simplex also place it on each shape,
            // because each corner is a point of A minus a point of B. Corner order must match that
            // of fSolveTwo.
            const tSegmentWeights w = fSegmentWeights(mSimplex[1].mW, mSimplex[0].mW);
            mClosestA = mSimplex[1].mPointA.mPoint * w.mP + mSimplex[0].mPointA.mPoint * w.mQ;
            mClosestB = mSimplex[1].mPointB.mPoint * w.mP + mSimplex[0].mPointB.mPoint * w.mQ;
            break;
        }
        case 3:
        {
            const tTriangleWeights t = fTriangleWeights(mSimplex[2].mW, mSimplex[1].mW, mSimplex[0].mW);
            mClosestA = mSimplex[2].mPointA.mPoint * t.m[0] + mSimplex[1].mPointA.mPoint * t.m[1] +
                        mSimplex[0].mPointA.mPoint * t.m[2];
            mClosestB = mSimplex[2].mPointB.mPoint * t.m[0] + mSimplex[1].mPointB.mPoint * t.m[1] +
                        mSimplex[0].mPointB.mPoint * t.m[2];
            break;
        }
        case 4:
            fPenetration();
            break;
        default:
            break;
    }
}

// Runs the separating-axis test on the simplex corners and the shapes' centres only, not on the
// whole shapes.
void tGjkQuery::fPenetration() noexcept
{
    tFeatureSet setA;
    tFeatureSet setB;
    for (u32 i = 0; i < 4; ++i)
    {
        setA.fAddPoint(mSimplex[i].mPointA.mPoint);
        setB.fAddPoint(mSimplex[i].mPointB.mPoint);
    }
    setA.fFinish(mShapeA->fCentre());
    setB.fFinish(mShapeB->fCentre());

    tConvexSeparation separation;
    separation.mShapeA = setA.fData();
    separation.mShapeB = setB.fData();
    separation.mPoint = tVec3f(0.f);
    separation.mNormal = tVec3f::cXAxis;
    separation.mDepth = 0.f;
    separation.fCompute(true);

    mClosestB = separation.mPoint;
    // A's point lies the depth behind B's, against the normal. With point (0, 1, 0), normal +y and
    // depth 0.2 it is (0, 0.8, 0).
    mClosestA = separation.mPoint - separation.mNormal * separation.mDepth;
    mPenetrationDepth = separation.mDepth;
    mPenetrationNormal = separation.mNormal;
}

tNewContact tGjkQuery::fGetContact(const tVec3f* normal) const noexcept
{
    // The distance search ignores the margins, so they are added here: the contact lies between
    // the shapes widened by them.
    const f32 margins = mShapeA->fMargin() + mShapeB->fMargin();
    tNewContact contact;
    if (mOverlap)
    {
        contact.mDepth = mPenetrationDepth + margins;
        contact.mNormal = mPenetrationNormal;
    }
    else
    {
        const tVec3f delta = mClosestA - mClosestB;
        const f32 length = fLengthInDouble(delta);
        // Touching points give no direction, so +y stands in. Otherwise the normal runs from B to
        // A.
        contact.mNormal = Math::fIsNearZero(length) ? tVec3f::cYAxis : delta / length;
        // Positive once the gap is smaller than both margins together: margins of 0.1 and a gap of
        // 0.04 give 0.06, a gap of 0.3 gives -0.2.
        contact.mDepth = margins - length;
    }
    if (normal != nullptr)
    {
        // A normal from the caller replaces the direction but not the depth, and it also moves the
        // point set below.
        contact.mNormal = *normal;
    }
    contact.mPoint = mClosestB + contact.mNormal * mShapeB->fMargin();
    return contact;
}
} // namespace Ekr
