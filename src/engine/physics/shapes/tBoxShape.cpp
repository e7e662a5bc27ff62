#include "engine/physics/shapes/tBoxShape.hpp"

namespace Ekr
{
tBoxShape::tBoxShape(const Math::tObbf& box) noexcept
    : tCollisionShape(cShapeBox, *fGlobalMargin()), mBox(box)
{
    for (u32 i = 0; i < 3; ++i)
    {
        mBox.mExtents[i] = Math::fMax(mBox.mExtents[i] - mMargin, cMinHalfExtent);
    }
}

void tBoxShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    mBox = mBox.fTransform(matrix);
}

Math::tAabbf tBoxShape::fLocalBox() const noexcept
{
    return mBox.fToAabb().fInflate(mMargin);
}
} // namespace Ekr
