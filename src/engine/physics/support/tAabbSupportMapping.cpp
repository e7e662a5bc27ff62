/*
 * Answers support queries for a box centred on its local origin, from the half extents alone. A
 * corner's id is a three-bit mask with bit i set where axis i is negative: fBoxSupport builds it
 * and fBoxCorner turns it back into the corner, so both must keep the same bit order.
 */
#include "engine/physics/support/tAabbSupportMapping.hpp"

#include <cmath>

namespace Ekr
{
const tSupportMappingClassToken tAabbSupportMapping::cClassToken{"tAabbSupportMapping"};

tSupportMapping* tAabbSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    // Tokens are told apart by address, not by their text; one that does not match goes on to the
    // base class.
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tSupportPoint fBoxSupport(const Math::tVec3f& halfExtents, const Math::tVec3f& direction) noexcept
{
    tSupportPoint corner{halfExtents, 0};
    for (u32 i = 0; i < 3; ++i)
    {
        // A zero component keeps the positive side: direction (-1, 0, 2) gives id 1, the corner
        // (-x, +y, +z).
        if (direction[i] < 0.f)
        {
            corner.mPoint[i] = -corner.mPoint[i];
            corner.mId |= 1 << i;
        }
    }
    return corner;
}

// Writes four corners, so the array needs room for them. The direction need not be unit; a zero
// one gives the +x face.
u32 fBoxFace(const Math::tVec3f& halfExtents, const Math::tVec3f& direction, Math::tVec3f* corners,
             Math::tVec3f& normal) noexcept
{
    // The axis the direction leans on most (the first on a tie), and its side.
    u32 axis = 0;
    for (u32 i = 1; i < 3; ++i)
    {
        if (std::fabs(direction[i]) > std::fabs(direction[axis]))
        {
            axis = i;
        }
    }
    const f32 side = direction[axis] < 0.f ? -1.f : 1.f;
    // Taken cyclically, so that u, v and the axis stay right-handed: the corners run
    // counter-clockwise about the positive axis, on either side.
    const u32 u = (axis + 1) % 3;
    const u32 v = (axis + 2) % 3;
    normal = Math::tVec3f(0.f);
    normal[axis] = side;
    static constexpr f32 cRound[4][2] = {{1.f, 1.f}, {-1.f, 1.f}, {-1.f, -1.f}, {1.f, -1.f}};
    for (u32 i = 0; i < 4; ++i)
    {
        Math::tVec3f corner;
        corner[axis] = side * halfExtents[axis];
        corner[u] = cRound[i][0] * halfExtents[u];
        corner[v] = cRound[i][1] * halfExtents[v];
        corners[i] = corner;
    }
    return 4;
}

Math::tVec3f fBoxCorner(const Math::tVec3f& halfExtents, s32 mask) noexcept
{
    Math::tVec3f corner = halfExtents;
    for (u32 i = 0; i < 3; ++i)
    {
        if ((mask & (1 << i)) != 0)
        {
            corner[i] = -corner[i];
        }
    }
    return corner;
}

tRefCounterPtr<tAabbSupportMapping> tAabbSupportMapping::fCreate(const Math::tVec3f& halfExtents,
                                                                 f32 margin) noexcept
{
    return tRefCounterPtr<tAabbSupportMapping>(new tAabbSupportMapping(halfExtents, margin));
}

tSupportPoint tAabbSupportMapping::fLocalSupport(const Math::tVec3f& direction) const noexcept
{
    return fBoxSupport(mHalfExtents, direction);
}

void tAabbSupportMapping::fLocalVertex(tSupportPoint& point) const noexcept
{
    // Reads only the id; whatever position the point held is overwritten.
    point.mPoint = fBoxCorner(mHalfExtents, point.mId);
}

u32 tAabbSupportMapping::fLocalSupportFace(const Math::tVec3f& direction, Math::tVec3f* corners,
                                           Math::tVec3f& normal) const noexcept
{
    return fBoxFace(mHalfExtents, direction, corners, normal);
}
} // namespace Ekr
