/*
 * Keeps an oriented box as a core shrunk by the margin, with its bounds cached beside it. The
 * setter and the transform both rebuild those bounds, so the box queries only read them. The
 * margin comes off once, in fSetBox: a half extent of 1 is stored as 0.95, and a transform by 2
 * gives 1.9, reaching 1.95.
 */
#include "engine/physics/shapes/tBoxShape.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr
{
tBoxShape::tBoxShape(const Math::tObbf& box) noexcept : tCollisionShape(cShapeBox, *fGlobalMargin())
{
    fSetBox(box);
}

void tBoxShape::fSetBox(const Math::tObbf& box) noexcept
{
    mBox = box;
    for (u32 i = 0; i < 3; ++i)
    {
        mBox.mExtents[i] = Math::fMax(mBox.mExtents[i] - mMargin, cMinHalfExtent);
    }
    mLocalBox = mBox.fToAabb().fInflate(mMargin);
}

void tBoxShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    mBox = mBox.fTransform(matrix);
    mLocalBox = mBox.fToAabb().fInflate(mMargin);
}

Math::tAabbf tBoxShape::fLocalBox() const noexcept
{
    return mLocalBox;
}

void tBoxShape::fDebugDraw() const
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    const Math::tMat3f& world = fOwnerWorldMatrix();
    Math::tObbf drawn;
    drawn.mCenter = world.fXformPoint(mBox.mCenter);
    for (int i = 0; i < 3; ++i)
    {
        // The half extent goes through the matrix with its axis, so the owner's scale ends up in
        // the length. An axis of almost no length stays undivided.
        Math::tVec3f axis = world.fXformVector(mBox.mAxes[i] * mBox.mExtents[i]);
        const f32 length = axis.fLength();
        if (length > 0.000001f)
        {
            axis /= length;
        }
        drawn.mAxes[i] = axis;
        drawn.mExtents[i] = length + mMargin + 0.0001f;
    }
    geometry->fAddShapeRenderable(drawn, cDebugColour);
}
} // namespace Ekr
