#include "engine/physics/agents/FaceContacts.hpp"

#include "engine/physics/support/tSupportMapping.hpp"

#include <cmath>

namespace Ekr::FaceContacts
{
namespace
{
using Math::tVec3f;

// How much farther apart along its normal A's face must lie to be taken over B's.
constexpr f32 cTieTolerance = 1e-3f;
// Clipping a face of four corners by four sides leaves at most eight.
constexpr u32 cMaxClipped = 2 * tSupportMapping::cMaxFaceCorners;

struct tPolygon
{
    tVec3f mCorners[cMaxClipped + tSupportMapping::cMaxFaceCorners];
    u32 mCount = 0;
};

// Keeps the part of the polygon on the inner side of the plane (normal · (p − point) ≤ 0).
void fClip(const tPolygon& in, const tVec3f& normal, const tVec3f& point, tPolygon& out) noexcept
{
    out.mCount = 0;
    for (u32 i = 0; i < in.mCount; ++i)
    {
        const tVec3f& a = in.mCorners[i];
        const tVec3f& b = in.mCorners[(i + 1) % in.mCount];
        const f32 da = normal.fDot(a - point);
        const f32 db = normal.fDot(b - point);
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
} // namespace

u32 fFind(const tSupportMapping& shapeA, const tSupportMapping& shapeB, const Math::tVec3f& normal,
          tNewContact* contacts) noexcept
{
    tPolygon faceA;
    tPolygon faceB;
    tVec3f normalA;
    tVec3f normalB;
    faceA.mCount = shapeA.fSupportFace(-normal, faceA.mCorners, normalA);
    faceB.mCount = shapeB.fSupportFace(normal, faceB.mCorners, normalB);
    if (faceA.mCount < 3 || faceB.mCount < 3)
    {
        return 0;
    }
    const f32 alignA = -normalA.fDot(normal);
    const f32 alignB = normalB.fDot(normal);
    if (alignA < cFaceCosine && alignB < cFaceCosine)
    {
        return 0;
    }
    // The reference is the face whose plane the other shape reaches least far through (the
    // separating axis of the two faces' normals): a box tilted on the ground stands on its
    // edge on the ground's face, never the ground on the box's tilted face. B's face is taken
    // unless A's is clearly better, so that two equal faces keep one choice from step to step.
    const f32 apartA = normalA.fDot(shapeB.fSupport(-normalA).mPoint - faceA.mCorners[0]);
    const f32 apartB = normalB.fDot(shapeA.fSupport(-normalB).mPoint - faceB.mCorners[0]);
    const bool referenceIsB =
        alignB >= cFaceCosine && (alignA < cFaceCosine || apartB + cTieTolerance >= apartA);
    const tPolygon& reference = referenceIsB ? faceB : faceA;
    const tPolygon& incident = referenceIsB ? faceA : faceB;
    const tVec3f referenceNormal = referenceIsB ? normalB : normalA;
    // The contact normal points from B towards A.
    const tVec3f contactNormal = referenceIsB ? normalB : -normalA;
    const f32 marginSum = shapeA.fMargin() + shapeB.fMargin();
    const f32 marginB = shapeB.fMargin();

    tVec3f centre(0.f);
    for (u32 i = 0; i < reference.mCount; ++i)
    {
        centre += reference.mCorners[i];
    }
    centre /= static_cast<f32>(reference.mCount);
    tPolygon clipped[2];
    clipped[0] = incident;
    u32 current = 0;
    for (u32 i = 0; i < reference.mCount && clipped[current].mCount != 0; ++i)
    {
        const tVec3f& a = reference.mCorners[i];
        const tVec3f& b = reference.mCorners[(i + 1) % reference.mCount];
        tVec3f side = (b - a).fCross(referenceNormal);
        if (side.fDot(centre - a) > 0.f)
        {
            side = -side;
        }
        fClip(clipped[current], side, a, clipped[1 - current]);
        current = 1 - current;
    }

    tNewContact found[cMaxClipped];
    u32 count = 0;
    const tVec3f& onReference = reference.mCorners[0];
    for (u32 i = 0; i < clipped[current].mCount; ++i)
    {
        const tVec3f& corner = clipped[current].mCorners[i];
        // How far the incident core lies out of the reference core's face.
        const f32 apart = referenceNormal.fDot(corner - onReference);
        const f32 depth = marginSum - apart;
        if (depth < -cReach)
        {
            continue;
        }
        tNewContact& contact = found[count++];
        contact.mNormal = contactNormal;
        contact.mDepth = depth;
        // On B's surface: the incident corner taken onto B's face when B is the reference, the
        // corner itself (on B's core) otherwise, then out by B's margin.
        contact.mPoint =
            referenceIsB ? corner - contactNormal * (apart - marginB) : corner + contactNormal * marginB;
    }
    count = fReduce(found, count, contactNormal);
    for (u32 i = 0; i < count; ++i)
    {
        contacts[i] = found[i];
    }
    return count;
}
} // namespace Ekr::FaceContacts
