#include "engine/physics/shapes/tCapsuleShape.hpp"

namespace Ekr
{
tCapsuleShape::tCapsuleShape(const Math::tCapsulef& capsule) noexcept
    : tCollisionShape(cShapeCapsule, capsule.mRadius), mCapsule(capsule)
{
}

void tCapsuleShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    mCapsule = mCapsule.fTransform(matrix);
}

Math::tAabbf tCapsuleShape::fLocalBox() const noexcept
{
    const Math::tVec3f offset = mCapsule.mAxis * mCapsule.mHalfLength;
    const Math::tVec3f ends[2] = {mCapsule.mCenter - offset, mCapsule.mCenter + offset};
    Math::tAabbf box;
    box.fInvalidate();
    for (const Math::tVec3f& end : ends)
    {
        box.fGrow(end - mCapsule.mRadius);
        box.fGrow(end + mCapsule.mRadius);
    }
    return box;
}
} // namespace Ekr
