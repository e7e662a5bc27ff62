#pragma once

// A ray shape: a segment (start and displacement) with margin 0, whose contacts are never
// responded to. Its box is made once, padded, and never changes: moving the ray leaves it.

#include "engine/math/tRay.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

namespace Ekr
{
class tRayShape : public tCollisionShape
{
public:
    // The box of the two end points with the pad added on every side.
    tRayShape(const Math::tRayf& ray, f32 pad) noexcept;

    // The start as a point, the displacement as a direction; the box stays as it was.
    void fTransform(const Math::tMat3f& matrix) noexcept override;
    Math::tAabbf fLocalBox() const noexcept override { return mBox; }
    Math::tAabbf fWorldBox() const noexcept override { return fLocalBoxInWorld(); }
    // A line from the world start along the world displacement.
    void fDebugDraw() const override;

    const Math::tRayf& fRay() const noexcept { return mRay; }

private:
    Math::tRayf mRay;
    Math::tAabbf mBox;
};
} // namespace Ekr
