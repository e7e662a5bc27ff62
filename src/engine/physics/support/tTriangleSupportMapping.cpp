/*
 * Answers a convex query for a triangle by testing its three corners, with no search beyond them.
 * The corners can be overwritten in place, so one mapping can serve many triangles in turn.
 */
#include "engine/physics/support/tTriangleSupportMapping.hpp"

namespace Ekr
{
const tSupportMappingClassToken tTriangleSupportMapping::cClassToken{"tTriangleSupportMapping"};

// Tokens are matched by address, not by their text, so a second token with the same name would not
// match.
tSupportMapping* tTriangleSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tRefCounterPtr<tTriangleSupportMapping> tTriangleSupportMapping::fCreate(const Math::tVec3f& a,
                                                                         const Math::tVec3f& b,
                                                                         const Math::tVec3f& c,
                                                                         f32 margin) noexcept
{
    return tRefCounterPtr<tTriangleSupportMapping>(new tTriangleSupportMapping(a, b, c, margin));
}

tSupportPoint tTriangleSupportMapping::fLocalSupport(const Math::tVec3f& direction) const noexcept
{
    const f32 d0 = mVertices[0].fDot(direction);
    const f32 d1 = mVertices[1].fDot(direction);
    const f32 d2 = mVertices[2].fDot(direction);
    s32 id;
    // Products of 2, 5 and 5 fail both tests and give corner 2; a zero direction makes all three
    // equal and also gives corner 2.
    if (d0 > d1)
    {
        id = d0 > d2 ? 0 : 2;
    }
    else
    {
        id = d1 > d2 ? 1 : 2;
    }
    return {mVertices[id], id};
}

Math::tVec3f tTriangleSupportMapping::fLocalCentre() const noexcept
{
    return (mVertices[0] + mVertices[1] + mVertices[2]) / 3.f;
}

void tTriangleSupportMapping::fLocalVertex(tSupportPoint& point) const noexcept
{
    point.mPoint = point.mId >= 0 && point.mId <= 2 ? mVertices[point.mId] : Math::tVec3f(0.f);
}

void tTriangleSupportMapping::fSetVertices(const Math::tVec3f& a, const Math::tVec3f& b,
                                           const Math::tVec3f& c) noexcept
{
    // Only the corners change; the margin given at creation stays.
    mVertices[0] = a;
    mVertices[1] = b;
    mVertices[2] = c;
}
} // namespace Ekr
