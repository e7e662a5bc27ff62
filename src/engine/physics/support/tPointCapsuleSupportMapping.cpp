/*
 * Reduces a capsule to the two ends of its core segment, held as plus and minus one half axis in a
 * frame whose y axis is the capsule's. The radius does not enter the support points; it is kept as
 * the margin. fRebuild leaves the placed transform alone, so fSetTransform has to follow both
 * creation and a rebuild before world queries match the capsule.
 */
#include "engine/physics/support/tPointCapsuleSupportMapping.hpp"

#include "engine/physics/shapes/tCylinderShape.hpp"

namespace Ekr
{
const tSupportMappingClassToken tPointCapsuleSupportMapping::cClassToken{"tPointCapsuleSupportMapping"};

tSupportMapping* tPointCapsuleSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tRefCounterPtr<tPointCapsuleSupportMapping>
tPointCapsuleSupportMapping::fCreate(const Math::tCapsulef& capsule) noexcept
{
    return tRefCounterPtr<tPointCapsuleSupportMapping>(new tPointCapsuleSupportMapping(capsule));
}

void tPointCapsuleSupportMapping::fSetTransform(const Math::tMat3f& parent) noexcept
{
    mTransform = parent * mLocalTransform;
}

tSupportPoint tPointCapsuleSupportMapping::fLocalSupport(const Math::tVec3f& direction) const noexcept
{
    // Strictly less, so a zero direction also gets the + end.
    if (direction.fDot(mHalfAxis) < 0.f)
    {
        return {-mHalfAxis, 1};
    }
    return {mHalfAxis, 0};
}

void tPointCapsuleSupportMapping::fLocalVertex(tSupportPoint& point) const noexcept
{
    point.mPoint = point.mId == 0 ? mHalfAxis : -mHalfAxis;
}

void tPointCapsuleSupportMapping::fRebuild(const Math::tCapsulef& capsule) noexcept
{
    mMargin = capsule.mRadius;
    mHalfAxis = Math::tVec3f(0.f, capsule.mHalfLength, 0.f);
    mLocalTransform = tCylinderShape::fFrame(capsule.mCenter, capsule.mAxis);
}
} // namespace Ekr
