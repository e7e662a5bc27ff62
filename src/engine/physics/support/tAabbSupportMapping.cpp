#include "engine/physics/support/tAabbSupportMapping.hpp"

namespace Ekr
{
const tSupportMappingClassToken tAabbSupportMapping::cClassToken{"tAabbSupportMapping"};

tSupportMapping* tAabbSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tSupportPoint fBoxSupport(const Math::tVec3f& halfExtents, const Math::tVec3f& direction) noexcept
{
    tSupportPoint corner{halfExtents, 0};
    for (u32 i = 0; i < 3; ++i)
    {
        if (direction[i] < 0.f)
        {
            corner.mPoint[i] = -corner.mPoint[i];
            corner.mId |= 1 << i;
        }
    }
    return corner;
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
    point.mPoint = fBoxCorner(mHalfExtents, point.mId);
}
} // namespace Ekr
