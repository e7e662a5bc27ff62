/*
 * Turns world queries into local ones: a direction goes through the inverse transform, the derived
 * class answers in its own frame, and the answer is carried back out. The defaults suit a shape
 * with vertices, centred on its origin and without flat faces.
 */
#include "engine/physics/support/tSupportMapping.hpp"

namespace Ekr
{
const tSupportMappingClassToken tSupportMapping::cClassToken{"tSupportMapping"};

tSupportMapping* tSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    // The last step of the derived overrides, which hand on tokens that are not their own.
    // Addresses are compared, so an equal name in another token does not match.
    return &token == &cClassToken ? this : nullptr;
}

void tSupportMapping::fSetTransform(const Math::tMat3f& parent) noexcept
{
    mTransform = parent;
}

bool tSupportMapping::fHasVertices() const noexcept
{
    return true;
}

Math::tVec3f tSupportMapping::fLocalCentre() const noexcept
{
    return Math::tVec3f(0.f);
}

void tSupportMapping::fLocalVertex(tSupportPoint&) const noexcept {}

u32 tSupportMapping::fLocalSupportFace(const Math::tVec3f&, Math::tVec3f*, Math::tVec3f&) const noexcept
{
    return 0;
}

u32 tSupportMapping::fSupportFace(const Math::tVec3f& direction, Math::tVec3f* corners,
                                  Math::tVec3f& normal) const noexcept
{
    const u32 count = fLocalSupportFace(mTransform.fInverseXformVector(direction), corners, normal);
    for (u32 i = 0; i < count; ++i)
    {
        corners[i] = mTransform.fXformPoint(corners[i]);
    }
    normal = mTransform.fXformVector(normal);
    return count;
}

tSupportPoint tSupportMapping::fSupport(const Math::tVec3f& direction) const noexcept
{
    tSupportPoint point = fLocalSupport(mTransform.fInverseXformVector(direction));
    point.mPoint = mTransform.fXformPoint(point.mPoint);
    return point;
}

Math::tVec3f tSupportMapping::fCentre() const noexcept
{
    return mTransform.fXformPoint(fLocalCentre());
}

void tSupportMapping::fVertex(tSupportPoint& point) const noexcept
{
    // The local position has to replace the old world one before the transform is applied.
    fLocalVertex(point);
    point.mPoint = mTransform.fXformPoint(point.mPoint);
}
} // namespace Ekr
