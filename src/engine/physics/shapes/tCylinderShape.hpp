#pragma once

// A cylinder shape: its radius and half height are stored shrunk by the margin (never below
// 0.04), and its box is kept.

#include "engine/math/tCylinder.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

namespace Ekr
{
class tCylinderShape : public tCollisionShape
{
public:
    // Takes the global margin.
    explicit tCylinderShape(const Math::tCylinderf& cylinder) noexcept;

    // The centre as a point, the axis as a direction; the box follows at once.
    void fTransform(const Math::tMat3f& matrix) noexcept override;
    void fRefreshBounds() noexcept override;
    Math::tAabbf fLocalBox() const noexcept override { return mBox; }
    Math::tAabbf fWorldBox() const noexcept override { return fLocalBoxInWorld(); }
    // The cylinder in world space, as made (the margin added back), as two rims and four sides.
    void fDebugDraw() const override;

    const Math::tCylinderf& fCylinder() const noexcept { return mCylinder; }
    // Replaces the cylinder in place, shrunk by the margin as at construction, and refreshes the box.
    void fSetCylinder(const Math::tCylinderf& cylinder) noexcept;
    Math::tMat3f fFrame() const noexcept { return fFrame(mCylinder.mCenter, mCylinder.mAxis); }

    // The frame of a shape along a unit axis: the rotation that turns +y onto the axis (about
    // (0, 0, -1) when the axis is parallel to y) and the centre as translation.
    static Math::tMat3f fFrame(const Math::tVec3f& center, const Math::tVec3f& axis) noexcept;

    // The smallest stored radius and half height.
    static constexpr f32 cMinSize = 0.04f;

private:
    Math::tCylinderf mCylinder;
    Math::tAabbf mBox;
};
} // namespace Ekr
