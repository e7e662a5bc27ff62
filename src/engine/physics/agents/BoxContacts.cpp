#include "engine/physics/agents/BoxContacts.hpp"

#include "engine/physics/support/tObbSupportMapping.hpp"

#include <cmath>
#include <utility>

#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace Ekr::BoxContacts
{
namespace
{
using Math::tVec3f;

// An edge crossing is taken over the best face normal only when it parts the boxes clearly
// more: by this share of the face's separation and this distance on top.
constexpr f32 cEdgeRelativeTolerance = 0.95f;
constexpr f32 cEdgeAbsoluteTolerance = 0.0025f;
// A's face is taken over B's only when it parts the boxes by this much more, so that two
// equal faces keep one choice from step to step.
constexpr f32 cFaceTolerance = 1e-3f;
// Crossings of edges closer to parallel than this (the sine of their angle) are no axes.
constexpr f32 cParallel = 1e-4f;
// Clipping a face of four corners by four sides leaves at most eight.
constexpr u32 cMaxClipped = 8;

// Four floats worked lane by lane, each lane as a single float would be.
typedef f32 tLanes __attribute__((vector_size(16)));
typedef u32 tLaneBits __attribute__((vector_size(16)));

inline tLanes fSpread(f32 value) noexcept
{
    return tLanes{value, value, value, value};
}

inline tLanes fAbs(const tLanes& value) noexcept
{
    // The sign bit cleared, as fabs does (a cast between vectors of one size keeps the bits).
    return (tLanes)((tLaneBits)value & 0x7FFFFFFFu);
}

inline tLanes fSqrt(const tLanes& value) noexcept
{
#if defined(__SSE__)
    return _mm_sqrt_ps(value);
#else
    return tLanes{std::sqrt(value[0]), std::sqrt(value[1]), std::sqrt(value[2]), std::sqrt(value[3])};
#endif
}

struct tPolygon
{
    tVec3f mCorners[cMaxClipped + 4];
    u32 mCount = 0;
};

// A box in the world, of its whole size: the core grown by the margin on every side.
struct tBox
{
    tVec3f mCentre;
    tVec3f mAxes[3];
    tVec3f mHalf;

    tBox(const Math::tMat3f& frame, const tVec3f& half) noexcept
        : mCentre(frame.fTranslation()), mAxes{frame.fXAxis(), frame.fYAxis(), frame.fZAxis()}, mHalf(half)
    {
    }
    explicit tBox(const tObbSupportMapping& mapping) noexcept
        : tBox(mapping.fTransform(), mapping.fHalfExtents() + tVec3f(mapping.fMargin()))
    {
    }
    // How far the box reaches from its centre along the unit axis.
    f32 fReach(const tVec3f& axis) const noexcept
    {
        return mHalf.x * std::fabs(mAxes[0].fDot(axis)) + mHalf.y * std::fabs(mAxes[1].fDot(axis)) +
               mHalf.z * std::fabs(mAxes[2].fDot(axis));
    }
};

// Keeps the part of the polygon on the inner side of the plane (normal · (p − point) ≤ 0).
void fClip(const tPolygon& in, const tVec3f& normal, const tVec3f& point, tPolygon& out) noexcept
{
    out.mCount = 0;
    // Each corner's side of the plane, measured once for both edges it ends.
    f32 sides[cMaxClipped + 4];
    for (u32 i = 0; i < in.mCount; ++i)
    {
        sides[i] = normal.fDot(in.mCorners[i] - point);
    }
    for (u32 i = 0; i < in.mCount; ++i)
    {
        const u32 j = i + 1 == in.mCount ? 0 : i + 1;
        const tVec3f& a = in.mCorners[i];
        const tVec3f& b = in.mCorners[j];
        const f32 da = sides[i];
        const f32 db = sides[j];
        if (da <= 0.f)
        {
            out.mCorners[out.mCount++] = a;
        }
        if ((da <= 0.f) != (db <= 0.f) && out.mCount < cMaxClipped)
        {
            out.mCorners[out.mCount++] = a + (b - a) * (da / (da - db));
        }
        if (out.mCount == cMaxClipped)
        {
            break;
        }
    }
}

// The signed area of the triangle (a, b, p) seen along the normal, times two.
f32 fArea(const tVec3f& a, const tVec3f& b, const tVec3f& p, const tVec3f& normal) noexcept
{
    return (b - a).fCross(p - a).fDot(normal);
}

// Picks at most four of the contacts: the deepest, the one farthest from it, the one making the
// largest triangle with those two, and the one lying farthest outside that triangle.
u32 fReduce(tNewContact* contacts, u32 count, const tVec3f& normal) noexcept
{
    if (count <= cMaxContacts)
    {
        return count;
    }
    u32 chosen[cMaxContacts];
    chosen[0] = 0;
    for (u32 i = 1; i < count; ++i)
    {
        if (contacts[i].mDepth > contacts[chosen[0]].mDepth)
        {
            chosen[0] = i;
        }
    }
    const tVec3f& first = contacts[chosen[0]].mPoint;
    chosen[1] = chosen[0];
    f32 farthest = -1.f;
    for (u32 i = 0; i < count; ++i)
    {
        const f32 distance = contacts[i].mPoint.fDistanceSquared(first);
        if (distance > farthest)
        {
            farthest = distance;
            chosen[1] = i;
        }
    }
    const tVec3f& second = contacts[chosen[1]].mPoint;
    chosen[2] = chosen[0];
    f32 largest = -1.f;
    for (u32 i = 0; i < count; ++i)
    {
        const f32 area = std::fabs(fArea(first, second, contacts[i].mPoint, normal));
        if (area > largest)
        {
            largest = area;
            chosen[2] = i;
        }
    }
    const tVec3f& third = contacts[chosen[2]].mPoint;
    const tVec3f* corners[3] = {&first, &second, &third};
    const f32 winding = fArea(first, second, third, normal) < 0.f ? -1.f : 1.f;
    u32 kept = 3;
    f32 outside = 0.f;
    for (u32 i = 0; i < count; ++i)
    {
        for (u32 edge = 0; edge < 3; ++edge)
        {
            const f32 area =
                -winding * fArea(*corners[edge], *corners[(edge + 1) % 3], contacts[i].mPoint, normal);
            if (area > outside)
            {
                outside = area;
                chosen[3] = i;
                kept = 4;
            }
        }
    }
    tNewContact picked[cMaxContacts];
    for (u32 i = 0; i < kept; ++i)
    {
        picked[i] = contacts[chosen[i]];
    }
    for (u32 i = 0; i < kept; ++i)
    {
        contacts[i] = picked[i];
    }
    return kept;
}
// The face of the box that faces the direction most: its corners in order round it.
void fFace(const tBox& box, const tVec3f& direction, tPolygon& face) noexcept
{
    u32 axis = 0;
    f32 best = box.mAxes[0].fDot(direction);
    for (u32 i = 1; i < 3; ++i)
    {
        const f32 along = box.mAxes[i].fDot(direction);
        if (std::fabs(along) > std::fabs(best))
        {
            axis = i;
            best = along;
        }
    }
    const u32 u = (axis + 1) % 3;
    const u32 v = (axis + 2) % 3;
    const tVec3f centre = box.mCentre + box.mAxes[axis] * (best < 0.f ? -box.mHalf[axis] : box.mHalf[axis]);
    const tVec3f du = box.mAxes[u] * box.mHalf[u];
    const tVec3f dv = box.mAxes[v] * box.mHalf[v];
    face.mCorners[0] = centre + du + dv;
    face.mCorners[1] = centre - du + dv;
    face.mCorners[2] = centre - du - dv;
    face.mCorners[3] = centre + du - dv;
    face.mCount = 4;
}

// The face contacts when the reference box's face along the axis (towards the other box)
// parts them most; flip: the reference is B.
u32 fFaceContacts(const tBox& reference, const tBox& incident, u32 axis, const tVec3f& towards, bool flip,
                  tNewContact* found) noexcept
{
    const tVec3f normal = reference.mAxes[axis] * (reference.mAxes[axis].fDot(towards) < 0.f ? -1.f : 1.f);
    const tVec3f faceCentre = reference.mCentre + normal * reference.mHalf[axis];
    tPolygon clipped[2];
    fFace(incident, -normal, clipped[0]);
    u32 current = 0;
    for (u32 side = 1; side < 3 && clipped[current].mCount != 0; ++side)
    {
        const u32 other = (axis + side) % 3;
        const tVec3f& along = reference.mAxes[other];
        const f32 half = reference.mHalf[other];
        fClip(clipped[current], along, faceCentre + along * half, clipped[1 - current]);
        current = 1 - current;
        fClip(clipped[current], -along, faceCentre - along * half, clipped[1 - current]);
        current = 1 - current;
    }
    // The contact normal points from B towards A.
    const tVec3f contactNormal = flip ? normal : -normal;
    u32 count = 0;
    u32 nearest = 0;
    f32 nearestApart = 0.f;
    for (u32 i = 0; i < clipped[current].mCount; ++i)
    {
        const tVec3f& corner = clipped[current].mCorners[i];
        const f32 apart = normal.fDot(corner - faceCentre);
        if (i == 0 || apart < nearestApart)
        {
            nearest = i;
            nearestApart = apart;
        }
        if (apart > cReach)
        {
            continue;
        }
        tNewContact& contact = found[count++];
        contact.mNormal = contactNormal;
        contact.mDepth = -apart;
        // On B's surface: the corner itself when B is incident, else taken onto B's face.
        contact.mPoint = flip ? corner - normal * apart : corner;
    }
    if (count == 0 && clipped[current].mCount != 0)
    {
        const tVec3f& corner = clipped[current].mCorners[nearest];
        found[0].mNormal = contactNormal;
        found[0].mDepth = -nearestApart;
        found[0].mPoint = flip ? corner - normal * nearestApart : corner;
        count = 1;
    }
    return fReduce(found, count, contactNormal);
}

// The closest points of two segments, each a centre and a half extent along a unit direction.
void fClosestOnEdges(const tVec3f& centreA, const tVec3f& directionA, f32 halfA, const tVec3f& centreB,
                     const tVec3f& directionB, f32 halfB, tVec3f& onA, tVec3f& onB) noexcept
{
    const tVec3f between = centreB - centreA;
    const f32 cosine = directionA.fDot(directionB);
    const f32 alongA = directionA.fDot(between);
    const f32 alongB = directionB.fDot(between);
    const f32 denominator = 1.f - cosine * cosine;
    f32 s = denominator > 1e-6f ? (alongA - cosine * alongB) / denominator : 0.f;
    s = std::fmax(-halfA, std::fmin(halfA, s));
    const f32 t = std::fmax(-halfB, std::fmin(halfB, cosine * s - alongB));
    s = std::fmax(-halfA, std::fmin(halfA, alongA + cosine * t));
    onA = centreA + directionA * s;
    onB = centreB + directionB * t;
}

// The centre of the box's edge along its axis that lies farthest in the direction.
tVec3f fEdgeCentre(const tBox& box, u32 axis, const tVec3f& direction) noexcept
{
    tVec3f centre = box.mCentre;
    for (u32 i = 0; i < 3; ++i)
    {
        if (i != axis)
        {
            centre += box.mAxes[i] * (box.mAxes[i].fDot(direction) < 0.f ? -box.mHalf[i] : box.mHalf[i]);
        }
    }
    return centre;
}
} // namespace

u32 fFind(const tObbSupportMapping& mappingA, const tObbSupportMapping& mappingB,
          tNewContact* contacts) noexcept
{
    const tBox a(mappingA);
    const tBox b(mappingB);
    const tVec3f between = b.mCentre - a.mCentre;
    // Separations along the axes: positive apart, negative overlapping.
    f32 faceA = -1e30f;
    f32 faceB = -1e30f;
    u32 axisA = 0;
    u32 axisB = 0;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 apartA = std::fabs(between.fDot(a.mAxes[i])) - a.mHalf[i] - b.fReach(a.mAxes[i]);
        if (apartA > faceA)
        {
            faceA = apartA;
            axisA = i;
        }
        const f32 apartB = std::fabs(between.fDot(b.mAxes[i])) - b.mHalf[i] - a.fReach(b.mAxes[i]);
        if (apartB > faceB)
        {
            faceB = apartB;
            axisB = i;
        }
    }
    // The nine crossings of the edges, each of A's edges with B's three at once, each crossing
    // in a lane of its own: the same sums and products, in the same order, as one crossing at a
    // time would take, so the same bits. The fourth lane crosses nothing and is passed by as
    // parallel.
    tLanes axisX[3];
    tLanes axisY[3];
    tLanes axisZ[3];
    tLanes lengths[3];
    tLanes aparts[3];
    const tLanes betweenX = fSpread(between.x);
    const tLanes betweenY = fSpread(between.y);
    const tLanes betweenZ = fSpread(between.z);
    const tLanes vx{b.mAxes[0].x, b.mAxes[1].x, b.mAxes[2].x, 0.f};
    const tLanes vy{b.mAxes[0].y, b.mAxes[1].y, b.mAxes[2].y, 0.f};
    const tLanes vz{b.mAxes[0].z, b.mAxes[1].z, b.mAxes[2].z, 0.f};
    for (u32 group = 0; group < 3; ++group)
    {
        const tLanes ux = fSpread(a.mAxes[group].x);
        const tLanes uy = fSpread(a.mAxes[group].y);
        const tLanes uz = fSpread(a.mAxes[group].z);
        tLanes x = uy * vz - uz * vy;
        tLanes y = uz * vx - ux * vz;
        tLanes z = ux * vy - uy * vx;
        tLanes squared = x * x;
        squared += y * y;
        squared += z * z;
        const tLanes length = fSqrt(squared);
        lengths[group] = length;
        x /= length;
        y /= length;
        z /= length;
        axisX[group] = x;
        axisY[group] = y;
        axisZ[group] = z;
        const auto dot = [&](const tVec3f& w) noexcept
        {
            tLanes sum = fSpread(w.x) * x;
            sum += fSpread(w.y) * y;
            sum += fSpread(w.z) * z;
            return sum;
        };
        const auto reach = [&](const tBox& box) noexcept
        {
            return fSpread(box.mHalf.x) * fAbs(dot(box.mAxes[0])) +
                   fSpread(box.mHalf.y) * fAbs(dot(box.mAxes[1])) +
                   fSpread(box.mHalf.z) * fAbs(dot(box.mAxes[2]));
        };
        tLanes along = betweenX * x;
        along += betweenY * y;
        along += betweenZ * z;
        aparts[group] = fAbs(along) - reach(a) - reach(b);
    }
    f32 edge = -1e30f;
    u32 edgeA = 0;
    u32 edgeB = 0;
    tVec3f edgeAxis(0.f);
    for (u32 k = 0; k < 9; ++k)
    {
        const u32 group = k / 3;
        const u32 lane = k % 3;
        if (lengths[group][lane] < cParallel)
        {
            continue;
        }
        if (aparts[group][lane] > edge)
        {
            edge = aparts[group][lane];
            edgeA = k / 3;
            edgeB = k % 3;
            edgeAxis = tVec3f(axisX[group][lane], axisY[group][lane], axisZ[group][lane]);
        }
    }

    const bool referenceIsB = faceB + cFaceTolerance >= faceA;
    const f32 face = referenceIsB ? faceB : faceA;
    if (edge > cEdgeRelativeTolerance * face + cEdgeAbsoluteTolerance)
    {
        // From A towards B.
        if (edgeAxis.fDot(between) < 0.f)
        {
            edgeAxis = -edgeAxis;
        }
        tVec3f onA;
        tVec3f onB;
        fClosestOnEdges(fEdgeCentre(a, edgeA, edgeAxis), a.mAxes[edgeA], a.mHalf[edgeA],
                        fEdgeCentre(b, edgeB, -edgeAxis), b.mAxes[edgeB], b.mHalf[edgeB], onA, onB);
        contacts[0].mNormal = -edgeAxis;
        contacts[0].mDepth = edgeAxis.fDot(onA - onB);
        contacts[0].mPoint = onB;
        return 1;
    }
    tNewContact found[cMaxClipped];
    const u32 count = referenceIsB ? fFaceContacts(b, a, axisB, -between, true, found)
                                   : fFaceContacts(a, b, axisA, between, false, found);
    for (u32 i = 0; i < count; ++i)
    {
        contacts[i] = found[i];
    }
    return count;
}

bool fFindCapsule(const tObbSupportMapping& mapping, const tVec3f& start, const tVec3f& end, f32 radius,
                  tNewContact& contact) noexcept
{
    const tBox box(mapping);
    const tVec3f& core = mapping.fHalfExtents();
    const tVec3f extent = end - start;
    // The segment's ends and direction in the box's frame.
    tVec3f a(0.f);
    tVec3f d(0.f);
    for (u32 i = 0; i < 3; ++i)
    {
        a[i] = box.mAxes[i].fDot(start - box.mCentre);
        d[i] = box.mAxes[i].fDot(extent);
    }
    // The part of the segment inside the box of those half extents, as fractions; false for none.
    const auto inside = [&](const tVec3f& half, u32 skip, f32& first, f32& last) noexcept
    {
        first = 0.f;
        last = 1.f;
        for (u32 i = 0; i < 3; ++i)
        {
            if (i == skip)
            {
                continue;
            }
            if (std::fabs(d[i]) < 1e-12f)
            {
                if (std::fabs(a[i]) > half[i])
                {
                    return false;
                }
                continue;
            }
            f32 near = (-half[i] - a[i]) / d[i];
            f32 far = (half[i] - a[i]) / d[i];
            if (near > far)
            {
                std::swap(near, far);
            }
            first = std::fmax(first, near);
            last = std::fmin(last, far);
        }
        return first <= last;
    };
    f32 coreFirst = 0.f;
    f32 coreLast = 1.f;
    if (!inside(core, 3, coreFirst, coreLast))
    {
        return false;
    }
    const tVec3f b = a + d;

    // The way out along each face normal, towards the side that is nearer.
    f32 face = 1e30f;
    u32 faceAxis = 0;
    f32 faceSide = 1.f;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 up = box.mHalf[i] - std::fmin(a[i], b[i]);
        const f32 down = std::fmax(a[i], b[i]) + box.mHalf[i];
        if (std::fmin(up, down) < face)
        {
            face = std::fmin(up, down);
            faceAxis = i;
            faceSide = up <= down ? 1.f : -1.f;
        }
    }
    // The way out across each edge direction, for a segment of some length.
    f32 edge = 1e30f;
    u32 edgeAxis = 0;
    tVec3f edgeNormal(0.f);
    const f32 length = d.fLength();
    for (u32 i = 0; length > 1e-6f && i < 3; ++i)
    {
        tVec3f axis = d.fCross(tVec3f(i == 0 ? 1.f : 0.f, i == 1 ? 1.f : 0.f, i == 2 ? 1.f : 0.f));
        const f32 crossing = axis.fLength();
        if (crossing < cParallel * length)
        {
            continue;
        }
        axis /= crossing;
        const f32 along = axis.fDot(a);
        const f32 reach = box.mHalf.x * std::fabs(axis.x) + box.mHalf.y * std::fabs(axis.y) +
                          box.mHalf.z * std::fabs(axis.z);
        const f32 out = reach - std::fabs(along);
        if (out < edge)
        {
            edge = out;
            edgeAxis = i;
            edgeNormal = along < 0.f ? -axis : axis;
        }
    }

    const auto toWorld = [&](const tVec3f& local) noexcept
    { return box.mAxes[0] * local.x + box.mAxes[1] * local.y + box.mAxes[2] * local.z; };
    if (edge < cEdgeRelativeTolerance * face - cEdgeAbsoluteTolerance)
    {
        const tVec3f normal = toWorld(edgeNormal);
        tVec3f onSegment;
        tVec3f onEdge;
        fClosestOnEdges((start + end) * 0.5f, extent / length, length * 0.5f,
                        fEdgeCentre(box, edgeAxis, normal), box.mAxes[edgeAxis], box.mHalf[edgeAxis],
                        onSegment, onEdge);
        contact.mNormal = normal;
        contact.mDepth = normal.fDot(onEdge - onSegment) + radius;
        contact.mPoint = onEdge;
        return true;
    }
    // The part under the face (within its sides), and its deepest end or its middle.
    f32 first = coreFirst;
    f32 last = coreLast;
    if (!inside(box.mHalf, faceAxis, first, last))
    {
        first = coreFirst;
        last = coreLast;
    }
    const tVec3f from = a + d * first;
    const tVec3f to = a + d * last;
    const f32 depthFrom = box.mHalf[faceAxis] - faceSide * from[faceAxis];
    const f32 depthTo = box.mHalf[faceAxis] - faceSide * to[faceAxis];
    constexpr f32 cLevel = 1e-4f;
    const tVec3f deepest = std::fabs(depthFrom - depthTo) <= cLevel ? (from + to) * 0.5f
                           : depthFrom > depthTo                    ? from
                                                                    : to;
    const f32 out = box.mHalf[faceAxis] - faceSide * deepest[faceAxis];
    tVec3f onFace = deepest;
    onFace[faceAxis] = faceSide * box.mHalf[faceAxis];
    contact.mNormal = box.mAxes[faceAxis] * faceSide;
    contact.mDepth = out + radius;
    contact.mPoint = box.mCentre + toWorld(onFace);
    return true;
}

bool fCastRay(const tObbSupportMapping& box, const Math::tRayf& segment, tNewContact& hit) noexcept
{
    return fCastRay(box.fTransform(), box.fHalfExtents() + tVec3f(box.fMargin()), segment, hit);
}

bool fCastRay(const Math::tMat3f& frame, const Math::tVec3f& half, const Math::tRayf& segment,
              tNewContact& hit) noexcept
{
    const tBox box(frame, half);
    const tVec3f start = segment.mOrigin - box.mCentre;
    f32 enter = -1e30f;
    f32 leave = 1e30f;
    u32 enterAxis = 0;
    f32 enterSide = 1.f;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 origin = box.mAxes[i].fDot(start);
        const f32 along = box.mAxes[i].fDot(segment.mExtent);
        const f32 half = box.mHalf[i];
        if (along == 0.f)
        {
            if (origin < -half || origin > half)
            {
                return false;
            }
            continue;
        }
        // Entering through the face that faces the segment's start.
        const f32 side = along < 0.f ? 1.f : -1.f;
        const f32 near = (side * half - origin) / along;
        const f32 far = (-side * half - origin) / along;
        if (near > enter)
        {
            enter = near;
            enterAxis = i;
            enterSide = side;
        }
        leave = std::fmin(leave, far);
    }
    if (enter < 0.f || enter > 1.f || enter > leave)
    {
        return false;
    }
    hit.mPoint = segment.mOrigin + segment.mExtent * enter;
    hit.mNormal = box.mAxes[enterAxis] * enterSide;
    hit.mDepth = enter;
    return true;
}
} // namespace Ekr::BoxContacts
